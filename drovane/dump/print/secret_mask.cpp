#include "dump/print/secret_mask.h"

#include "dump/ascii_text.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"

namespace dump
{
namespace
{

// How the statement of one event is read: as one statement (the server
// logged it as one, so no ';' in it ends what a secret word began); an
// account table named without its database is one where the default
// database `schema` is mysql (the server folds a database name's letter
// case), and may be one where the event names none (empty).
sqlmask::ServerReadOptions statementReading(std::string_view schema)
{
    sqlmask::ServerReadOptions options;
    options.oneStatement = true;
    if (schema.empty())
        options.accountTables = sqlmask::UnqualifiedAccountTables::WhenWriting;
    else if (EqualsIgnoreCase(schema, "mysql"))
        options.accountTables = sqlmask::UnqualifiedAccountTables::Always;
    else
        options.accountTables = sqlmask::UnqualifiedAccountTables::Never;
    return options;
}

} // namespace

std::string MaskQueryStatement(std::string_view statement, std::string_view schema)
{
    return sqlmask::MaskAsServer(statement, statementReading(schema));
}

std::string MaskAnnotateStatement(std::string_view statement)
{
    return sqlmask::MaskAsServer(statement, statementReading({}));
}

std::string MaskAllLiterals(std::string_view statement)
{
    sqlmask::ServerReadOptions options = statementReading({});
    options.start = sqlmask::ServerStates();
    options.start.add(sqlmask::ServerPlace::Sql, false, true);
    return sqlmask::MaskAsServer(statement, options);
}

bool IsAccountTable(std::string_view db, std::string_view table)
{
    return EqualsIgnoreCase(db, "mysql") && sqlmask::IsAccountTableName(table);
}

bool IsProgramTableName(std::string_view name)
{
    return EqualsIgnoreCase(name, "proc") || EqualsIgnoreCase(name, "event");
}

bool HoldsSecretRows(std::string_view db, std::string_view table)
{
    return EqualsIgnoreCase(db, "mysql") && (sqlmask::IsAccountTableName(table) || IsProgramTableName(table));
}

} // namespace dump
