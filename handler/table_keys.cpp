/*
 * Builds the corvane pieces that go with a table definition: the primary-key constraint line,
 * unique constraints, AUTO_INCREMENT alterations, CREATE INDEX statements and column comments.
 * keyedColumns gathers each declared column with its keys once. The other builders take that list,
 * the table's column-and-index list and its names, and append to strings owned by the caller.
 * Names derived from index names stay within 62 characters: past that an index gets no name, and a
 * unique constraint gets the table name with random characters. Expression key parts and
 * AUTO_INCREMENT starts that are not unsigned integers throw NotConvertible.
 */
#include "handler/table_keys.h"

#include <algorithm>
#include <vector>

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

/// The key-part nodes of an index, each checked to be an IndexKeyPart that
/// names a column; throws NotConvertible for expression key parts.
const ASTPtrs & keyParts(const ASTDeclareIndex & index)
{
    // Every part is checked before any is used, so a caller never writes half an index before the
    // throw.
    const ASTPtrs & parts = listChildren(index._index_columns);
    for (const auto & node : parts)
        if (!node || node->_kind != T_IndexKeyPart || node->Cast<IndexKeyPart>()._column_name.empty())
            throw NotConvertible("expression key part");
    return parts;
}

/// The primary-key constraint line of a table up to its column list.
void appendPrimaryKeyHead(String & out, const String & table)
{
    // For table orders this gives "\tCONSTRAINT `orders_pkey` PRIMARY KEY (", with backquotes in
    // the name escaped, and the caller closes the list.
    out += "\tCONSTRAINT `";
    appendEscaped(out, table, '`');
    out += "_pkey` PRIMARY KEY (";
}

/// The key-part lines of an index statement, then ");\n".
void appendKeyPartLines(String & out, const ASTPtrs & parts)
{
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const auto & part = parts[i]->Cast<IndexKeyPart>();
        // The first part opens with a tab, each later one with a comma, a newline and a tab.
        out += i ? ",\n\t" : "\t";
        // A prefix length becomes a call to left: the key part name(10) is written as left(name,
        // 10), with the name as appendIdentifier writes it.
        if (!part._column_len)
        {
            appendIdentifier(out, part._column_name);
            continue;
        }
        out += "left(";
        appendIdentifier(out, part._column_name);
        out += ", ";
        appendDecimal(out, part._column_len);
        out += ")";
    }
    out += ");\n";
}

/// Appends the statement head of one index declaration; nothing for modes
/// corvane skips. False when a unique constraint cannot be named.
bool appendIndexHead(String & out, const TableNames & names, const ASTDeclareIndex & index)
{
    // Every other mode, primary keys included (toCorvaneDialectPKDesc writes those), appends
    // nothing and returns true; the caller notices this because the output size is unchanged.
    switch (index._index_mode)
    {
        case ASTDeclareIndex::I_Index:
        case ASTDeclareIndex::I_Key:
            appendCreateIndexHead(out, names, index._index_name);
            return true;
        case ASTDeclareIndex::I_UniqueKey:
        case ASTDeclareIndex::I_UniqueIndex:
        {
            const String name = uniqueConstraintName(names.table, index._index_name);
            // An empty name means that the table name alone is too long for a derived name.
            if (name.empty())
                return false;
            append(out, "ALTER TABLE ", names.qualified, " ADD CONSTRAINT ");
            appendIdentifier(out, name);
            out += " UNIQUE (\n";
            return true;
        }
        default:
            return true;
    }
}

}

void appendColumnComment(String & out, const String & qualified, const String & column, std::string_view text)
{
    append(out, "COMMENT ON COLUMN ", qualified, ".");
    appendIdentifier(out, column);
    out += " IS ";
    appendString(out, text);
    out += ";\n";
}

void appendColumnUnique(String & out, const TableNames & names, const String & column)
{
    // The constraint is named <table>_<column>, and unlike uniqueConstraintName this does no
    // length check; the statement ends with ");" and no newline.
    append(out, "ALTER TABLE ", names.qualified, " ADD CONSTRAINT `");
    appendEscaped(out, names.table, '`');
    out.push_back('_');
    appendEscaped(out, column, '`');
    out += "` UNIQUE (";
    appendIdentifier(out, column);
    out += ");";
}

void appendAutoIncrement(String & out, const String & qualified, const String & column)
{
    append(out, "ALTER TABLE ", qualified, " ALTER COLUMN ");
    appendIdentifier(out, column);
    // The statement is left open, so the caller can add START WITH before its terminator.
    out += " ADD AUTO_INCREMENT";
}

void appendCreateIndexHead(String & out, const TableNames & names, const String & index_name)
{
    constexpr std::string_view infix = "_idx_";
    // Lengths are counted on the unescaped names: for table orders and index by_customer, 6 + 5 +
    // 11 = 22, which gives CREATE INDEX `orders_idx_by_customer`. An unnamed index, or one that
    // would pass 62 characters, falls back to CREATE INDEX ON without a name.
    const size_t length = names.table.size() + infix.size() + index_name.size();
    if (index_name.empty() || length > MAX_DERIVED_NAME)
    {
        append(out, "CREATE INDEX ON ", names.qualified, " (\n");
        return;
    }
    out += "CREATE INDEX `";
    appendEscaped(out, names.table, '`');
    out += infix;
    appendEscaped(out, index_name, '`');
    append(out, "` ON ", names.qualified, " (\n");
}

String uniqueConstraintName(const String & table, const String & key_name)
{
    // Table t and key k give t_unique_k; a longer result, or an empty key name, falls through to
    // the generated name.
    if (!key_name.empty())
    {
        String named = concat(table, "_unique_", key_name);
        if (named.size() <= MAX_DERIVED_NAME)
            return named;
    }
    String generated = table + "_";
    if (generated.size() > MAX_DERIVED_NAME)
        return {};
    // Takes at most RANDOM_DIGITS characters of random_string(), and fewer when MAX_NAME leaves
    // less room after the prefix.
    generated += random_string().substr(0, std::min(RANDOM_DIGITS, MAX_NAME - generated.size()));
    return generated;
}

std::vector<KeyedColumn> keyedColumns(const ASTPtr & columns_list)
{
    // One entry for each declared column, in declaration order, with the keys columnKeys finds;
    // the last field starts false.
    const ASTPtrs & nodes = listChildren(nodeAs<ASTCreateDefines>(columns_list)._columns);
    std::vector<KeyedColumn> columns;
    columns.reserve(nodes.size());
    for (const auto & node : nodes)
    {
        const auto & column = nodeAs<ASTDeclareColumn>(node);
        columns.push_back({&column, columnKeys(column), false});
    }
    return columns;
}

String toCorvaneDialectPKDesc(const TableNames & names, const ASTPtr & columns_list,
                              const std::vector<KeyedColumn> & columns, String & unique)
{
    const auto & defines = nodeAs<ASTCreateDefines>(columns_list);
    String res;
    // Each PRIMARY KEY declaration in the index list appends a constraint line. The column-level
    // primary key below is used only while res is still empty, so only the first such column
    // counts.
    for (const auto & node : listChildren(defines._indices))
    {
        const auto & index = nodeAs<ASTDeclareIndex>(node);
        if (index._index_mode != ASTDeclareIndex::I_PrimaryKey)
            continue;
        const ASTPtrs & parts = keyParts(index);
        appendPrimaryKeyHead(res, names.table);
        for (size_t i = 0; i < parts.size(); ++i)
        {
            if (i)
                res += ", ";
            appendIdentifier(res, parts[i]->Cast<IndexKeyPart>()._column_name);
        }
        res.push_back(')');
    }
    for (const auto & keyed : columns)
    {
        if (res.empty() && keyed.keys.primary_key)
        {
            appendPrimaryKeyHead(res, names.table);
            appendIdentifier(res, keyed.column->_name);
            res.push_back(')');
        }
        // Column-level unique keys go into `unique` whether or not a primary key was written.
        if (keyed.keys.unique_key)
            appendColumnUnique(unique, names, keyed.column->_name);
    }
    return res;
}

void toCorvaneDialectAutoIncDesc(const String & qualified, const std::vector<KeyedColumn> & columns,
                                 const ASTPtr & table_options, String & out)
{
    ASTPtr start;
    // The table's auto_increment option, when it is present, adds START WITH to every
    // AUTO_INCREMENT column: AUTO_INCREMENT=100 gives " (START WITH 100)".
    if (table_options)
        start = table_options->Cast<ASTDeclareOptions>()._changes.get("auto_increment");
    for (const auto & keyed : columns)
    {
        if (!keyed.keys.auto_increment)
            continue;
        appendAutoIncrement(out, qualified, keyed.column->_name);
        if (start)
        {
            const auto & value = start->Cast<ASTLiteral>()._value;
            if (value.getType() != FieldVal::Types::UInt64)
                throw NotConvertible("AUTO_INCREMENT start value");
            append(out, " (START WITH ", std::to_string(value.get<UInt64>()), ")");
        }
        out += ";\n";
    }
}

bool toCorvaneDialectIndexNonPK(const TableNames & names, const ASTPtr & columns_list,
                                const std::vector<KeyedColumn> & columns, String & out)
{
    const auto & defines = nodeAs<ASTCreateDefines>(columns_list);
    for (const auto & node : listChildren(defines._indices))
    {
        const auto & index = nodeAs<ASTDeclareIndex>(node);
        // The size before the head tells afterwards whether appendIdentifier's caller wrote a
        // head, and so whether key-part lines are needed.
        const size_t before = out.size();
        if (!appendIndexHead(out, names, index))
        {
            // Returns true at once; the index statements already appended stay in out.
            LOG_CRIT << "create table name " << names.table << " is too long, can't conv unique constraint name";
            return true;
        }
        if (out.size() != before)
            appendKeyPartLines(out, keyParts(index));
    }
    // Column comments come after all the index statements, one COMMENT ON COLUMN for each
    // commented column.
    for (const auto & keyed : columns)
        if (keyed.keys.comment)
            appendColumnComment(out, names.qualified, keyed.column->_name,
                                stringLiteralText(*keyed.keys.comment, "column comment"));
    return false;
}

}
