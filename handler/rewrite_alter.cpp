#include <algorithm>

#include <fmt/format.h>

#include "handler/async_log.h"
#include "handler/column_writer.h"
#include "handler/corvane_text.h"
#include "handler/rewrite_partition.h"
#include "handler/sql_handler.h"
#include "handler/table_keys.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/mysql/ast_alter_table.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_option.h"

/// ALTER TABLE into the corvane dialect. An item corvane cannot follow
/// (CHANGE, RENAME, DROP INDEX, a partition change, ...) makes the whole
/// statement unconverted: a statement is never converted with an item left
/// out. Items that only set storage details (ENGINE, ALGORITHM, LOCK, ...)
/// write nothing.

using namespace vexo::sql;
using corvane::ColumnContext;
using corvane::NotConvertible;
using corvane::quoteIdentifier;
using corvane::quoteString;
using corvane::String;
using corvane::TableNames;
using myparser::ASTAlterColumnOption;
using myparser::ASTAlterKeyOption;
using myparser::ASTAlterOption;
using myparser::ASTAlterPartitionOption;
using myparser::ASTAlterTable;
using myparser::ASTDeclareColumn;
using myparser::ASTDeclareOptions;
using myparser::IndexKeyPart;

namespace
{

/// The longest generated name corvane keeps.
constexpr size_t MAX_NAME = 63;
/// The longest name derived from a declared key name.
constexpr size_t MAX_DERIVED_NAME = 62;
/// Random digits of a generated unique-constraint name.
constexpr size_t RANDOM_DIGITS = 10;

/// The altered table: its names, and what its column texts depend on.
struct AlterTarget
{
    TableNames names;
    ColumnContext columns;
};

/// `t` or `db`.`t`. A name of more parts names no table corvane knows.
AlterTarget targetOf(const ASTPtr & node)
{
    if (!node)
        IAST::throwCastError();
    const auto & name = node->Cast<ASTIdentifier>();
    const auto & parts = name._name_parts;
    if (parts.empty() || parts.size() > 2 || !name._name_params.empty()
        || std::any_of(parts.begin(), parts.end(), [](const String & part) { return part.empty(); }))
        throw NotConvertible("table name");
    AlterTarget target;
    target.names.table = parts.back();
    target.names.qualified = parts.size() == 1 ? quoteIdentifier(parts[0]) : corvane::qualifiedName(parts[0], parts[1]);
    target.columns.qualified_name = target.names.qualified;
    return target;
}

const ASTPtrs & childrenOf(const ASTPtr & list)
{
    static const ASTPtrs none;
    return list ? list->Cast<ASTExpressionList>()._children : none;
}

const ASTDeclareColumn & columnOf(const ASTPtr & node)
{
    if (!node)
        IAST::throwCastError();
    return node->Cast<ASTDeclareColumn>();
}

/// The value of a column option, or empty.
ASTPtr columnOption(const ASTDeclareColumn & column, std::string_view key)
{
    if (!column._column_options)
        return {};
    return column._column_options->Cast<ASTDeclareOptions>()._changes.get(key);
}

/// The text of a COMMENT value.
String commentText(const ASTPtr & value)
{
    if (!value)
        IAST::throwCastError();
    const auto & literal = value->Cast<ASTLiteral>()._value;
    if (literal.getType() != FieldVal::Types::String)
        throw NotConvertible("comment that is not a string");
    return literal.get<String>();
}

/// A name written bare when it is a plain word, else between backquotes.
String plainName(const String & name)
{
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    });
    return plain ? name : quoteIdentifier(name);
}

/// The statements that follow an added or modified column's clause: its
/// comment, its ON UPDATE CURRENT_TIMESTAMP and, for an added column, its
/// AUTO_INCREMENT and UNIQUE. Keys corvane cannot add this way refuse it.
String columnFollowers(const AlterTarget & target, const ASTDeclareColumn & column, bool on_update, bool added)
{
    const bool auto_increment = columnOption(column, "auto_increment") != nullptr;
    const bool unique = columnOption(column, "unique_key") != nullptr;
    if (columnOption(column, "primary_key") || (!added && (auto_increment || unique)))
        throw NotConvertible("key on an altered column");
    const String & table = target.names.qualified;
    const String name = quoteIdentifier(column._name);
    String res;
    if (const ASTPtr comment = columnOption(column, "comment"))
        res += fmt::format("COMMENT ON COLUMN {}.{} IS {};\n", table, name, quoteString(commentText(comment)));
    if (on_update)
        res += fmt::format("ALTER TABLE {} ALTER COLUMN {} SET (on_update_current_timestamp = true);\n", table, name);
    if (auto_increment)
        res += fmt::format("ALTER TABLE {} ALTER COLUMN {} ADD AUTO_INCREMENT;\n", table, name);
    if (unique)
        res += fmt::format("ALTER TABLE {} ADD CONSTRAINT {} UNIQUE ({});\n", table,
                           quoteIdentifier(target.names.table + "_" + column._name), name);
    return res;
}

/// One column of ADD or MODIFY: its enumeration type, its column text and
/// the statements that follow its clause.
struct ColumnPieces
{
    String types;
    String text;
    String followers;
};

ColumnPieces columnPieces(const AlterTarget & target, const ASTPtr & node, bool added)
{
    const auto & column = columnOf(node);
    bool on_update = false;
    ColumnPieces pieces;
    pieces.types = corvane::toCorvaneDialectEnumType(target.names.qualified, node);
    pieces.text = corvane::toCorvaneDialectTypeDesc(node, added, target.columns, on_update, false);
    pieces.followers = columnFollowers(target, column, on_update, added);
    return pieces;
}

/// ADD [COLUMN] column [FIRST | AFTER c] | ADD [COLUMN] (column, ...)
String addColumnText(const AlterTarget & target, const ASTPtr & node)
{
    if (!node)
        IAST::throwCastError();
    const String head = fmt::format("ALTER TABLE {} ", target.names.qualified);
    if (node->_kind != T_ExpressionList)
    {
        const ColumnPieces column = columnPieces(target, node, true);
        return column.types + head + "ADD COLUMN IF NOT EXISTS " + column.text + ";\n" + column.followers;
    }
    const ASTPtrs & columns = childrenOf(node);
    if (columns.empty())
        throw NotConvertible("empty column list");
    String types;
    String clauses;
    String followers;
    for (const auto & child : columns)
    {
        const ColumnPieces column = columnPieces(target, child, true);
        types += column.types;
        clauses += (clauses.empty() ? "" : ",") + ("ADD COLUMN IF NOT EXISTS " + column.text);
        followers += column.followers;
    }
    return types + head + clauses + ";\n" + followers;
}

/// MODIFY [COLUMN] column
String modifyColumnText(const AlterTarget & target, const ASTPtr & node)
{
    const ColumnPieces column = columnPieces(target, node, false);
    return column.types
        + fmt::format("ALTER TABLE {} ALTER COLUMN {} TYPE {};\n", target.names.qualified,
                      quoteIdentifier(columnOf(node)._name), column.text)
        + column.followers;
}

String columnClauseText(const AlterTarget & target, const ASTAlterColumnOption & clause)
{
    switch (clause._column_mode)
    {
        case myparser::C_Add:
            return addColumnText(target, clause._column_option);
        case myparser::C_Modify:
            return modifyColumnText(target, clause._column_option);
        case myparser::C_Drop:
            return fmt::format("ALTER TABLE {} DROP COLUMN IF EXISTS {};\n", target.names.qualified,
                               plainName(clause._column_name));
        default: /// CHANGE, RENAME COLUMN, ALTER COLUMN
            throw NotConvertible("column change");
    }
}

/// The key-part lines of an added key, each on its own line with the comma
/// leading the next, then ");\n". Prefix lengths are not written.
String keyPartLines(const ASTPtr & parts)
{
    const ASTPtrs & children = childrenOf(parts);
    if (children.empty())
        throw NotConvertible("key without key parts");
    String res;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto & node = children[i];
        if (!node || node->_kind != T_IndexKeyPart || node->Cast<IndexKeyPart>()._column_name.empty())
            throw NotConvertible("expression key part");
        res += (i ? ",\t" : "\t") + quoteIdentifier(node->Cast<IndexKeyPart>()._column_name) + "\n";
    }
    return res + ");\n";
}

/// ADD INDEX | KEY [name] (key parts)
String indexText(const AlterTarget & target, const ASTAlterKeyOption & key)
{
    const String name = key._index_name.empty() ? String() : target.names.table + "_idx_" + key._index_name;
    if (name.empty() || name.size() > MAX_DERIVED_NAME)
        return fmt::format("CREATE INDEX ON {} (\n", target.names.qualified) + keyPartLines(key._key_parts);
    return fmt::format("CREATE INDEX {} ON {} (\n", quoteIdentifier(name), target.names.qualified)
        + keyPartLines(key._key_parts);
}

/// The name of an added unique constraint: from the key's name when it
/// fits, else the table name, "_" and random digits.
String uniqueName(const TableNames & names, const String & key_name)
{
    if (!key_name.empty())
    {
        String named = names.table + "_unique_" + key_name;
        if (named.size() <= MAX_DERIVED_NAME)
            return named;
    }
    String generated = names.table + "_";
    if (generated.size() > MAX_DERIVED_NAME)
    {
        LOG_INFO << "alter table name " << names.table << " is too long, so fail";
        throw NotConvertible("table name too long for a constraint name");
    }
    return generated + corvane::random_string().substr(0, std::min(RANDOM_DIGITS, MAX_NAME - generated.size()));
}

/// ADD [CONSTRAINT [s]] UNIQUE [INDEX | KEY] [name] (key parts)
String uniqueText(const AlterTarget & target, const ASTAlterKeyOption & key)
{
    const String name = uniqueName(target.names, key._index_name);
    const String parts = keyPartLines(key._key_parts);
    return fmt::format("ALTER TABLE {} ADD CONSTRAINT {} UNIQUE (\n", target.names.qualified, quoteIdentifier(name))
        + parts;
}

String keyClauseText(const AlterTarget & target, const ASTAlterKeyOption & key)
{
    /// ALTER INDEX i VISIBLE | INVISIBLE only steers MySQL's optimizer.
    if (key._key_mode == myparser::C_Alter)
        return {};
    if (key._key_mode != myparser::C_Add)
        throw NotConvertible("key change");
    switch (key._key_type)
    {
        case ASTAlterKeyOption::A_Index:
        case ASTAlterKeyOption::A_Key:
            return indexText(target, key);
        case ASTAlterKeyOption::A_UniqueIndex:
        case ASTAlterKeyOption::A_UniqueKey:
        case ASTAlterKeyOption::A_Unique:
            return uniqueText(target, key);
        default: /// FULLTEXT, SPATIAL, PRIMARY KEY, FOREIGN KEY
            throw NotConvertible("key type");
    }
}

/// ADD PARTITION (partition, ...): one child table per partition, each
/// range starting where the previous added one ends. Subpartitions of an
/// added partition are not written, so a partition declaring some is refused.
String addedPartitionsText(const AlterTarget & target, const ASTAlterPartitionOption & clause)
{
    const ASTPtrs & partitions = childrenOf(clause._options);
    if (partitions.empty())
        throw NotConvertible("ADD PARTITION without partition definitions");
    if (partitions.size() > corvane::MAX_PARTITIONS)
        throw NotConvertible("too many partitions");
    corvane::PartitionBounds bounds;
    String res;
    for (const auto & partition : partitions)
    {
        if (!corvane::dealPartitionIndexImpl(target.names, partition, res, bounds).subpartitions.empty())
            throw NotConvertible("subpartitions of an added partition");
        res += ";\n";
    }
    return res;
}

String partitionClauseText(const AlterTarget & target, const ASTAlterPartitionOption & clause)
{
    switch (clause._partition_type)
    {
        case ASTAlterPartitionOption::P_Add:
            return addedPartitionsText(target, clause);
        /// Maintenance of the storage: nothing changes in the table.
        case ASTAlterPartitionOption::P_Analyze:
        case ASTAlterPartitionOption::P_Check:
        case ASTAlterPartitionOption::P_Optimize:
        case ASTAlterPartitionOption::P_Rebuild:
        case ASTAlterPartitionOption::P_Repair:
        case ASTAlterPartitionOption::P_Discard:
        case ASTAlterPartitionOption::P_Import:
            return {};
        default: /// DROP, TRUNCATE, COALESCE, REORGANIZE, EXCHANGE, REMOVE PARTITIONING
            throw NotConvertible("partition change");
    }
}

/// The clause of one item, by the kind of its node.
String clauseText(const AlterTarget & target, const ASTPtr & clause)
{
    switch (clause->_kind)
    {
        case T_AlterColumnOption:
            return columnClauseText(target, clause->Cast<ASTAlterColumnOption>());
        case T_AlterKeyOption:
            return keyClauseText(target, clause->Cast<ASTAlterKeyOption>());
        case T_AlterPartitionOption:
            return partitionClauseText(target, clause->Cast<ASTAlterPartitionOption>());
        default: /// CHECK and CONSTRAINT items
            throw NotConvertible("check or constraint");
    }
}

/// COMMENT = 'text' among the item's table options; the other table
/// options only set storage details.
String tableOptionsText(const AlterTarget & target, const ASTPtr & options)
{
    String res;
    for (const auto & group : childrenOf(options))
    {
        if (!group)
            IAST::throwCastError();
        if (const ASTPtr comment = group->Cast<ASTDeclareOptions>()._changes.get("comment"))
            res += fmt::format("COMMENT ON TABLE {} IS {};\n", target.names.qualified,
                               quoteString(commentText(comment)));
    }
    return res;
}

/// One item: its clause, then its table options.
String itemText(const AlterTarget & target, const ASTPtr & node)
{
    if (!node)
        IAST::throwCastError();
    const auto & item = node->Cast<ASTAlterOption>();
    if (item._tbl_name || item._table_type != ASTAlterOption::R_Unknown)
        throw NotConvertible("RENAME TO");
    /// CONVERT TO CHARACTER SET changes the collation of every text column.
    if (item._is_convert)
        throw NotConvertible("CONVERT TO CHARACTER SET");
    String res = item._option ? clauseText(target, item._option) : String();
    return res + tableOptionsText(target, item._table_option);
}

/// The whole text of the statement; throws when it cannot be converted.
String alterTableText(const ASTAlterTable & alter)
{
    if (alter._partition_options)
        throw NotConvertible("PARTITION BY");
    const AlterTarget target = targetOf(alter._tbl_name);
    String res;
    for (const auto & item : childrenOf(alter._alter_options))
        res += itemText(target, item);
    return res;
}

}

bool SqlHandler::rewriteAlterTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    String out;
    try
    {
        out = alterTableText(ast->Cast<ASTAlterTable>());
    }
    catch (const std::exception &)
    {
        return true;
    }
    /// Nothing for corvane to do: the MySQL text must not go on as corvane text.
    if (out.empty())
        return true;
    res.Write(out.data(), out.size());
    return false;
}
