#include "handler/rewrite/table_keys.h"

#include <algorithm>
#include <vector>

#include "handler/log/async_log.h"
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
/// How often random digits are drawn again when they give a name the
/// statement has already: only a table name close to the limit leaves so
/// few digits that this happens at all.
constexpr int RANDOM_DRAWS = 32;

/// What the constraints and indexes are called in log lines.
constexpr std::string_view PRIMARY_KEY = "primary key constraint";
constexpr std::string_view UNIQUE_CONSTRAINT = "unique constraint";
constexpr std::string_view INDEX = "index";

/// Between the table name and the declared name of a unique key.
constexpr std::string_view UNIQUE_INFIX = "_unique_";

/// Whether a unique key is named after its declared name: it has one, and
/// the table name, UNIQUE_INFIX and it fit in a derived name.
bool declaredUniqueNameFits(std::string_view table, std::string_view key_name)
{
    return !key_name.empty() && table.size() + UNIQUE_INFIX.size() + key_name.size() <= MAX_DERIVED_NAME;
}

/// The table name, "_" and random hexadecimal digits, as many as fit in a
/// name: drawn again while they give a name that meets one of `generated`
/// (the last draw is kept then, and refused when it is recorded). Empty when
/// not even one digit fits.
String randomConstraintName(const String & table, const GeneratedNames & generated)
{
    String name = table + "_";
    if (name.size() > MAX_DERIVED_NAME)
        return {};
    const size_t stem = name.size();
    const size_t digits = std::min(RANDOM_DIGITS, MAX_NAME - stem);
    for (int draw = 0; draw < RANDOM_DRAWS; ++draw)
    {
        name.replace(stem, String::npos, random_string(), 0, digits);
        if (!generated.meets(name, RELATION_NAME))
            break;
    }
    return name;
}

/// The key-part nodes of an index, each checked to be an IndexKeyPart that
/// names a column; throws NotConvertible for expression key parts.
const ASTPtrs & keyParts(const ASTDeclareIndex & index)
{
    const ASTPtrs & parts = listChildren(index._index_columns);
    for (const auto & node : parts)
        if (!node || node->_kind != T_IndexKeyPart || node->Cast<IndexKeyPart>()._column_name.empty())
            throw NotConvertible("expression key part");
    return parts;
}

/// The primary-key constraint line of a table up to its column list; its
/// name is recorded in `generated`.
void appendPrimaryKeyHead(String & out, const String & table, GeneratedNames & generated)
{
    constexpr std::string_view suffix = "_pkey";
    generated.add(PRIMARY_KEY, RELATION_NAME, table, suffix);
    append(out, "\tCONSTRAINT `", escaped(table), suffix, "` PRIMARY KEY (");
}

/// The key-part lines of an index statement, then ");\n".
void appendKeyPartLines(String & out, const ASTPtrs & parts)
{
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const auto & part = parts[i]->Cast<IndexKeyPart>();
        const std::string_view lead = i ? ",\n\t" : "\t";
        if (!part._column_len)
            append(out, lead, identifier(part._column_name));
        else
            append(out, lead, "left(", identifier(part._column_name), ", ", Decimal(part._column_len), ")");
    }
    out += ");\n";
}

/// Appends the statement head of one index declaration; nothing for modes
/// corvane skips. False when a unique constraint cannot be named.
bool appendIndexHead(String & out, const TableNames & names, GeneratedNames & generated, const ASTDeclareIndex & index)
{
    switch (index._index_mode)
    {
        case ASTDeclareIndex::I_Index:
        case ASTDeclareIndex::I_Key:
            appendCreateIndexHead(out, names, generated, index._index_name);
            return true;
        case ASTDeclareIndex::I_UniqueKey:
        case ASTDeclareIndex::I_UniqueIndex:
            return appendUniqueHead(out, names, generated, index._index_name);
        default:
            return true;
    }
}

}

void appendColumnComment(String & out, const String & qualified, const String & column, std::string_view text)
{
    append(out, "COMMENT ON COLUMN ", qualified, ".", identifier(column), " IS ", stringLiteral(text), ";\n");
}

void appendColumnUnique(String & out, const TableNames & names, GeneratedNames & generated, const String & column)
{
    generated.add(UNIQUE_CONSTRAINT, RELATION_NAME, names.table, "_", column);
    append(out, "ALTER TABLE ", names.qualified, " ADD CONSTRAINT `", escaped(names.table), "_", escaped(column),
           "` UNIQUE (", identifier(column), ");");
}

void appendAutoIncrement(String & out, const String & qualified, const String & column)
{
    append(out, "ALTER TABLE ", qualified, " ALTER COLUMN ", identifier(column), " ADD AUTO_INCREMENT");
}

void appendCreateIndexHead(String & out, const TableNames & names, GeneratedNames & generated,
                           const String & index_name)
{
    constexpr std::string_view infix = "_idx_";
    const size_t length = names.table.size() + infix.size() + index_name.size();
    if (index_name.empty() || length > MAX_DERIVED_NAME)
    {
        append(out, "CREATE INDEX ON ", names.qualified, " (\n");
        return;
    }
    generated.add(INDEX, RELATION_NAME, names.table, infix, index_name);
    append(out, "CREATE INDEX `", escaped(names.table), infix, escaped(index_name), "` ON ", names.qualified, " (\n");
}

bool appendUniqueHead(String & out, const TableNames & names, GeneratedNames & generated, const String & key_name)
{
    /// The usual declared name is written in place; the others are made first.
    if (declaredUniqueNameFits(names.table, key_name))
    {
        generated.add(UNIQUE_CONSTRAINT, RELATION_NAME, names.table, UNIQUE_INFIX, key_name);
        append(out, "ALTER TABLE ", names.qualified, " ADD CONSTRAINT `", escaped(names.table), UNIQUE_INFIX,
               escaped(key_name), "` UNIQUE (\n");
        return true;
    }
    const String name = randomConstraintName(names.table, generated);
    if (name.empty())
        return false;
    generated.add(UNIQUE_CONSTRAINT, RELATION_NAME, name);
    append(out, "ALTER TABLE ", names.qualified, " ADD CONSTRAINT ", identifier(name), " UNIQUE (\n");
    return true;
}

KeyedColumns keyedColumns(const ASTPtr & columns_list)
{
    const ASTPtrs & nodes = listChildren(nodeAs<ASTCreateDefines>(columns_list)._columns);
    KeyedColumns columns;
    columns.reserve(nodes.size());
    for (const auto & node : nodes)
    {
        const auto & column = nodeAs<ASTDeclareColumn>(node);
        columns.push_back({&column, columnKeys(column), false});
    }
    return columns;
}

bool hasPrimaryKey(const ASTPtr & columns_list, const KeyedColumns & columns)
{
    for (const auto & node : listChildren(nodeAs<ASTCreateDefines>(columns_list)._indices))
        if (nodeAs<ASTDeclareIndex>(node)._index_mode == ASTDeclareIndex::I_PrimaryKey)
            return true;
    return std::any_of(columns.begin(), columns.end(),
                       [](const KeyedColumn & keyed) { return keyed.keys.primary_key; });
}

void appendPrimaryKeyLine(String & out, const TableNames & names, GeneratedNames & generated,
                          const ASTPtr & columns_list, const KeyedColumns & columns)
{
    const size_t before = out.size();
    for (const auto & node : listChildren(nodeAs<ASTCreateDefines>(columns_list)._indices))
    {
        const auto & index = nodeAs<ASTDeclareIndex>(node);
        if (index._index_mode != ASTDeclareIndex::I_PrimaryKey)
            continue;
        const ASTPtrs & parts = keyParts(index);
        appendPrimaryKeyHead(out, names.table, generated);
        for (size_t i = 0; i < parts.size(); ++i)
            append(out, i ? ", " : "", identifier(parts[i]->Cast<IndexKeyPart>()._column_name));
        out.push_back(')');
    }
    if (out.size() == before)
    {
        const auto keyed = std::find_if(columns.begin(), columns.end(),
                                        [](const KeyedColumn & column) { return column.keys.primary_key; });
        if (keyed == columns.end())
            return;
        appendPrimaryKeyHead(out, names.table, generated);
        append(out, identifier(keyed->column->_name), ")");
    }
    out.push_back('\n');
}

void appendColumnUniques(String & out, const TableNames & names, GeneratedNames & generated,
                         const KeyedColumns & columns)
{
    const size_t before = out.size();
    for (const auto & keyed : columns)
        if (keyed.keys.unique_key)
            appendColumnUnique(out, names, generated, keyed.column->_name);
    if (out.size() != before)
        out.push_back('\n');
}

void toCorvaneDialectAutoIncDesc(const String & qualified, const KeyedColumns & columns, const ASTPtr & table_options,
                                 String & out)
{
    const ASTPtr * start = nullptr;
    if (table_options)
    {
        const auto & changes = table_options->Cast<ASTDeclareOptions>()._changes;
        const auto it = changes.find("auto_increment");
        if (it != changes.end() && it->second)
            start = &it->second;
    }
    for (const auto & keyed : columns)
    {
        if (!keyed.keys.auto_increment)
            continue;
        appendAutoIncrement(out, qualified, keyed.column->_name);
        if (start)
        {
            const auto & value = (*start)->Cast<ASTLiteral>()._value;
            if (value.getType() != FieldVal::Types::UInt64)
                throw NotConvertible("AUTO_INCREMENT start value");
            append(out, " (START WITH ", Decimal(value.get<UInt64>()), ")");
        }
        out += ";\n";
    }
}

bool toCorvaneDialectIndexNonPK(const TableNames & names, const ASTPtr & columns_list, const KeyedColumns & columns,
                                GeneratedNames & generated, String & out)
{
    const auto & defines = nodeAs<ASTCreateDefines>(columns_list);
    for (const auto & node : listChildren(defines._indices))
    {
        const auto & index = nodeAs<ASTDeclareIndex>(node);
        const size_t before = out.size();
        if (!appendIndexHead(out, names, generated, index))
        {
            LOG_CRIT << "create table name " << names.table << " is too long, can't conv unique constraint name";
            return true;
        }
        if (out.size() != before)
            appendKeyPartLines(out, keyParts(index));
    }
    for (const auto & keyed : columns)
        if (keyed.keys.comment)
            appendColumnComment(out, names.qualified, keyed.column->_name,
                                stringLiteralText(*keyed.keys.comment, "column comment"));
    return false;
}

}
