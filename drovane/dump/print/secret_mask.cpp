#include "dump/print/secret_mask.h"

#include "dump/ascii_text.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"

namespace dump
{

std::string MaskQueryStatement(std::string_view statement, std::string_view schema)
{
    sqlmask::ServerReadOptions options;
    options.accountTables = EqualsIgnoreCase(schema, "mysql") ? sqlmask::UnqualifiedAccountTables::Always
                                                              : sqlmask::UnqualifiedAccountTables::Never;
    return sqlmask::MaskAsServer(statement, options);
}

std::string MaskAnnotateStatement(std::string_view statement)
{
    sqlmask::ServerReadOptions options;
    options.accountTables = sqlmask::UnqualifiedAccountTables::WhenWriting;
    return sqlmask::MaskAsServer(statement, options);
}

bool IsAccountTable(std::string_view db, std::string_view table)
{
    return EqualsIgnoreCase(db, "mysql") && sqlmask::IsAccountTableName(table);
}

} // namespace dump
