#include "handler/table_keys.h"

#include <algorithm>

#include <fmt/format.h>

#include "handler/async_log.h"
#include "handler/node_access.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_option.h"

namespace corvane
{

using namespace vexo::sql;
using myparser::ASTCreateDefines;
using myparser::ASTDeclareColumn;
using myparser::ASTDeclareIndex;
using myparser::ASTDeclareOptions;
using myparser::IndexKeyPart;

namespace
{

/// The longest name derived from a declared index name.
constexpr size_t MAX_DERIVED_NAME = 62;
/// Random digits of a generated unique-constraint name.
constexpr size_t RANDOM_DIGITS = 10;

/// The key parts of an index; throws NotConvertible for expression key parts.
std::vector<const IndexKeyPart *> keyParts(const ASTDeclareIndex & index)
{
    std::vector<const IndexKeyPart *> parts;
    if (!index._index_columns)
        return parts;
    for (const auto & node : index._index_columns->Cast<ASTExpressionList>()._children)
    {
        if (!node || node->_kind != T_IndexKeyPart || node->Cast<IndexKeyPart>()._column_name.empty())
            throw NotConvertible("expression key part");
        parts.push_back(&node->Cast<IndexKeyPart>());
    }
    return parts;
}

String primaryKeyLine(const String & table, const std::vector<String> & columns)
{
    String res = concat("\tCONSTRAINT ", quoteIdentifier(table + "_pkey"), " PRIMARY KEY (");
    for (size_t i = 0; i < columns.size(); ++i)
        res += (i ? ", " : "") + quoteIdentifier(columns[i]);
    return res + ")";
}

/// The key-part lines of an index statement, then ");\n".
String keyPartLines(const std::vector<const IndexKeyPart *> & parts)
{
    String res;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            res += ",\n";
        if (parts[i]->_column_len)
            res += concat("\tleft(", quoteIdentifier(parts[i]->_column_name), ", ",
                          std::to_string(parts[i]->_column_len), ")");
        else
            res += "\t" + quoteIdentifier(parts[i]->_column_name);
    }
    return res + ");\n";
}

/// The statement head of one index declaration; empty for modes corvane skips.
/// `failed` is set when a unique constraint cannot be named.
String indexHead(const TableNames & names, const ASTDeclareIndex & index, bool & failed)
{
    switch (index._index_mode)
    {
        case ASTDeclareIndex::I_Index:
        case ASTDeclareIndex::I_Key:
            return createIndexHead(names, index._index_name);
        case ASTDeclareIndex::I_UniqueKey:
        case ASTDeclareIndex::I_UniqueIndex:
        {
            String name = uniqueConstraintName(names.table, index._index_name);
            if (name.empty())
            {
                failed = true;
                return {};
            }
            return concat("ALTER TABLE ", names.qualified, " ADD CONSTRAINT ", quoteIdentifier(name), " UNIQUE (\n");
        }
        default:
            return {};
    }
}

}

String columnCommentStatement(const String & qualified, const String & column, const String & text)
{
    return concat("COMMENT ON COLUMN ", qualified, ".", quoteIdentifier(column), " IS ", quoteString(text), ";\n");
}

String columnUniqueStatement(const TableNames & names, const String & column)
{
    return concat("ALTER TABLE ", names.qualified, " ADD CONSTRAINT ", quoteIdentifier(names.table + "_" + column),
                  " UNIQUE (", quoteIdentifier(column), ");");
}

String createIndexHead(const TableNames & names, const String & index_name)
{
    const String name = index_name.empty() ? String() : names.table + "_idx_" + index_name;
    if (name.empty() || name.size() > MAX_DERIVED_NAME)
        return concat("CREATE INDEX ON ", names.qualified, " (\n");
    return concat("CREATE INDEX ", quoteIdentifier(name), " ON ", names.qualified, " (\n");
}

String uniqueConstraintName(const String & table, const String & key_name)
{
    if (!key_name.empty())
    {
        String named = table + "_unique_" + key_name;
        if (named.size() <= MAX_DERIVED_NAME)
            return named;
    }
    String generated = table + "_";
    if (generated.size() > MAX_DERIVED_NAME)
        return {};
    return generated + random_string().substr(0, std::min(RANDOM_DIGITS, MAX_NAME - generated.size()));
}

String toCorvaneDialectPKDesc(const TableNames & names, const ASTPtr & columns_list, String & unique)
{
    const auto & defines = nodeAs<ASTCreateDefines>(columns_list);
    String res;
    for (const auto & node : listChildren(defines._indices))
    {
        const auto & index = nodeAs<ASTDeclareIndex>(node);
        if (index._index_mode != ASTDeclareIndex::I_PrimaryKey)
            continue;
        std::vector<String> columns;
        for (const auto * part : keyParts(index))
            columns.push_back(part->_column_name);
        res += primaryKeyLine(names.table, columns);
    }
    for (const auto & node : listChildren(defines._columns))
    {
        const auto & column = nodeAs<ASTDeclareColumn>(node);
        if (res.empty() && columnOption(column, "primary_key"))
            res = primaryKeyLine(names.table, {column._name});
        if (columnOption(column, "unique_key"))
            unique += columnUniqueStatement(names, column._name);
    }
    return res;
}

void toCorvaneDialectAutoIncDesc(const String & qualified, const ASTPtr & columns_list, const ASTPtr & table_options,
                                 String & out)
{
    if (!columns_list)
        return;
    ASTPtr start;
    if (table_options)
        start = table_options->Cast<ASTDeclareOptions>()._changes.get("auto_increment");
    for (const auto & node : listChildren(nodeAs<ASTCreateDefines>(columns_list)._columns))
    {
        const auto & column = nodeAs<ASTDeclareColumn>(node);
        if (!columnOption(column, "auto_increment"))
            continue;
        out += fmt::format("ALTER TABLE {} ALTER COLUMN {} ADD AUTO_INCREMENT", qualified,
                           quoteIdentifier(column._name));
        if (start)
        {
            const auto & value = start->Cast<ASTLiteral>()._value;
            if (value.getType() != FieldVal::Types::UInt64)
                throw NotConvertible("AUTO_INCREMENT start value");
            out += fmt::format(" (START WITH {})", value.get<UInt64>());
        }
        out += ";\n";
    }
}

bool toCorvaneDialectIndexNonPK(const TableNames & names, const ASTPtr & columns_list, String & out)
{
    const auto & defines = nodeAs<ASTCreateDefines>(columns_list);
    for (const auto & node : listChildren(defines._indices))
    {
        const auto & index = nodeAs<ASTDeclareIndex>(node);
        bool failed = false;
        const String head = indexHead(names, index, failed);
        if (failed)
        {
            LOG_CRIT << "create table name " << names.table << " is too long, can't conv unique constraint name";
            return true;
        }
        if (!head.empty())
            out += head + keyPartLines(keyParts(index));
    }
    for (const auto & node : listChildren(defines._columns))
    {
        const auto & column = nodeAs<ASTDeclareColumn>(node);
        if (const ASTPtr comment = columnOption(column, "comment"))
            out += columnCommentStatement(names.qualified, column._name, stringLiteralText(comment, "column comment"));
    }
    return false;
}

}
