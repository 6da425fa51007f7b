#include "handler/rewrite/column_writer.h"
#include "handler/rewrite/corvane_text.h"
#include "handler/node_access.h"
#include "handler/rewrite/rewrite_partition.h"
#include "handler/sql_handler.h"
#include "handler/rewrite/table_keys.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/mysql/ast_create_table.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"

/// CREATE DATABASE and CREATE TABLE into the corvane dialect.

using namespace vexo::sql;
using namespace std::string_view_literals;
using corvane::ColumnContext;
using corvane::NotConvertible;
using corvane::String;
using corvane::TableNames;
using myparser::ASTCreateDefines;
using myparser::ASTCreateTable;
using myparser::ASTDeclareColumn;
using myparser::ASTDeclareOptions;

namespace
{

/// The name held by a name-valued table option (a name or a quoted string).
const String & optionName(const ASTPtr & value)
{
    if (value->_kind == T_Literal)
    {
        const auto & literal = value->Cast<ASTLiteral>()._value;
        if (literal.getType() != FieldVal::Types::String)
            throw NotConvertible("table option name");
        return literal.get<String>();
    }
    return value->Cast<ASTIdentifier>().name();
}

const String & optionString(const ASTPtr & value)
{
    return corvane::stringLiteralText(value, "table option text");
}

UInt64 optionNumber(const ASTPtr & value)
{
    const auto & literal = value->Cast<ASTLiteral>()._value;
    if (literal.getType() != FieldVal::Types::UInt64)
        throw NotConvertible("table option number");
    return literal.get<UInt64>();
}

/// What the table options give the rewrite.
struct TableOptions
{
    String with;                      /// the WITH clause, or empty
    const String * comment = nullptr; /// the table comment, when there is one
};

/// Appends one item (its pieces) to the WITH clause.
template <typename... Pieces>
void addWithItem(String & with, const Pieces &... item)
{
    corvane::append(with, with.empty() ? "WITH (" : ", ", item...);
}

/// Reads the table options into `options` and the table's collation and
/// character set into `context`.
void readTableOptions(const ASTPtr & node, TableOptions & options, ColumnContext & context)
{
    if (!node)
        return;
    for (const auto & [key, value] : node->Cast<ASTDeclareOptions>()._changes)
    {
        if (!value)
            continue;
        if (key == "engine"sv)
        {
            const String & engine = optionName(value);
            if (corvane::equalsUpper(engine, "ROCKSDB"))
                addWithItem(options.with, "ENGINE=", engine);
        }
        else if (key == "column_family"sv)
            addWithItem(options.with, "COLUMN_FAMILY=", corvane::stringLiteral(optionString(value)));
        else if (key == "table_path"sv)
            addWithItem(options.with, "TABLE_PATH=", corvane::stringLiteral(optionString(value)));
        else if (key == "tablegroup"sv)
            addWithItem(options.with, "TABLEGROUP=", corvane::stringLiteral(optionString(value)));
        else if (key == "shard"sv)
            addWithItem(options.with, "SHARD=", corvane::Decimal(optionNumber(value)));
        else if (key == "comment"sv)
            options.comment = &optionString(value);
        else if (key == "collate"sv)
            context.collation = optionName(value);
        else if (key == "character_set"sv)
            context.charset = optionName(value);
    }
    if (!options.with.empty())
        options.with += ")";
}

const ASTPtrs & columnsOf(const ASTPtr & columns_list)
{
    return corvane::listChildren(columns_list->Cast<ASTCreateDefines>()._columns);
}

/// Appends the column lines of `columns` (the declarations `keyed` reads);
/// marks in `keyed` the columns that say ON UPDATE CURRENT_TIMESTAMP.
void appendColumnLines(String & out, const ASTPtrs & columns, corvane::KeyedColumns & keyed,
                       const ColumnContext & context, bool keep_last_comma)
{
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const bool comma = i + 1 < columns.size() || keep_last_comma;
        out += '\t';
        corvane::toCorvaneDialectTypeDesc(columns[i], true, context, keyed[i].on_update, comma, out);
        out += '\n';
    }
}

/// The ON UPDATE statements of the columns marked by appendColumnLines.
void appendOnUpdateStatements(String & out, const String & qualified, const corvane::KeyedColumns & keyed)
{
    for (const auto & column : keyed)
        if (column.on_update)
            corvane::appendOnUpdateStatement(out, qualified, column.column->_name);
}

/// Appends the tag block of the tag flavour, standing where the column list closes.
void appendTagBlock(String & out, const ASTCreateTable & create, const ColumnContext & context)
{
    if (!create._td_tags)
    {
        out += ")";
        return;
    }
    const ASTPtrs & tags = columnsOf(create._td_tags);
    if (tags.empty())
        return;
    out += ",\n";
    String names;
    for (size_t i = 0; i < tags.size(); ++i)
    {
        bool updates = false;
        out += '\t';
        corvane::toCorvaneDialectTypeDesc(tags[i], true, context, updates, i + 1 < tags.size(), out);
        out += '\n';
        if (i)
            names += ',';
        corvane::appendIdentifier(names, tags[i]->Cast<ASTDeclareColumn>()._name);
    }
    const UInt64 partitions = create._td_partitions ? create._td_partitions : 64;
    corvane::append(out, ") PARTITION BY HASH(", names, ") partitions ", std::to_string(partitions));
}

/// CREATE [TEMPORARY] TABLE [IF NOT EXISTS] name, then `tail`.
void appendTableHead(String & out, const ASTCreateTable & create, const String & qualified, std::string_view tail)
{
    corvane::append(out, "CREATE ", create._temporary ? "TEMPORARY " : "", "TABLE ",
                    create._if_not_exists ? "IF NOT EXISTS " : "", qualified, tail);
}

void appendLikeText(String & out, const ASTCreateTable & create, const String & qualified)
{
    const String source = corvane::tableNameText(create._like_table->Cast<ASTIdentifier>());
    appendTableHead(out, create, qualified, " (\t\nLIKE ");
    corvane::append(out, source, ");");
}

/// The whole rewrite of a CREATE TABLE with a column list; true when it cannot be converted.
bool createTableText(const ASTCreateTable & create, const String & qualified, bool tag_flavour, String & out)
{
    const TableNames names{create._table, qualified};
    ColumnContext context;
    context.qualified_name = names.qualified;
    context.table = names.table;
    context.tag_flavour = tag_flavour;
    TableOptions options;
    readTableOptions(create._table_options, options, context);
    /// Every name the statement makes up, so that no two meet.
    corvane::GeneratedNames generated(names.table);

    /// The enumeration types come first; the statement text follows them in `out`.
    corvane::toCorvaneDialectCreateType(context, create._columns_list, generated, out);
    auto keyed_columns = corvane::keyedColumns(create._columns_list);
    const bool primary_key = corvane::hasPrimaryKey(create._columns_list, keyed_columns);

    appendTableHead(out, create, names.qualified, " (\t\n");
    appendColumnLines(out, columnsOf(create._columns_list), keyed_columns, context, primary_key);
    /// The tag flavour keeps the primary key inside the column list, before the tags.
    corvane::appendPrimaryKeyLine(out, names, generated, create._columns_list, keyed_columns);
    if (tag_flavour)
        appendTagBlock(out, create, context);
    if (!options.with.empty())
        corvane::append(out, tag_flavour ? " " : ") ", options.with);
    else if (!tag_flavour)
        out += ")";
    if (create._partition_options)
    {
        /// The tag block already partitions the table by its tags.
        if (tag_flavour && create._td_tags)
            throw NotConvertible("tag partitioning beside PARTITION BY");
        corvane::toCorvaneDialectPartitionDesc(names, create._partition_options, generated, out);
        out += "\n";
    }
    else
        out += ";\n";
    appendOnUpdateStatements(out, names.qualified, keyed_columns);
    corvane::toCorvaneDialectAutoIncDesc(names.qualified, keyed_columns, create._table_options, out);
    /// The constraints of UNIQUE columns are named before the random names
    /// of unique keys are drawn, which then avoid them; they are written last.
    String column_uniques;
    corvane::appendColumnUniques(column_uniques, names, generated, keyed_columns);
    if (corvane::toCorvaneDialectIndexNonPK(names, create._columns_list, keyed_columns, generated, out))
        return true;
    out += column_uniques;
    if (options.comment)
        corvane::append(out, "COMMENT ON TABLE ", names.qualified, " IS ", corvane::stringLiteral(*options.comment),
                        ";\n");
    return false;
}

}

bool SqlHandler::rewriteCreateDbSql(ASTPtr & ast, corvane::Buffer & res)
{
    const auto & create = ast->Cast<ASTCreateDatabase>();
    const String text
        = corvane::concat("CREATE ", create._is_schema ? "SCHEMA " : "DATABASE ",
                          create._is_not_exists ? "IF NOT EXISTS " : "", corvane::identifier(create._db_name), ";");
    res.Write(text.data(), text.size());
    return false;
}

bool SqlHandler::rewriteCreateTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    String out;
    try
    {
        const auto & create = ast->Cast<ASTCreateTable>();
        /// The grammar leaves the name empty when it has more than two parts.
        if (create._table.empty())
            return true;
        const String qualified = corvane::qualifiedName(create._database, create._table);
        if (create._like_table)
            appendLikeText(out, create, qualified);
        else if (!create._columns_list)
            return true;
        else
        {
            /// Room for a typical table's text, grown by doubling past that.
            out.reserve(4096);
            if (createTableText(create, qualified, sql_type_ == 't', out))
                return true;
        }
    }
    catch (const std::exception &)
    {
        return true;
    }
    res.Write(out.data(), out.size());
    return false;
}
