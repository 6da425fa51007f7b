#include "handler/log/async_log.h"
#include "handler/rewrite/column_writer.h"
#include "handler/rewrite/corvane_text.h"
#include "handler/node_access.h"
#include "handler/rewrite/rewrite_partition.h"
#include "handler/sql_handler.h"
#include "handler/rewrite/table_keys.h"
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
using corvane::listChildren;
using corvane::nodeAs;
using corvane::NotConvertible;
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

/// `t` or `db`.`t`. A name of more parts names no table corvane knows.
TableNames targetNames(const ASTPtr & node)
{
    const auto & name = nodeAs<ASTIdentifier>(node);
    /// The text first: it refuses a name it cannot write.
    String qualified = corvane::tableNameText(name);
    return {name._name_parts.back(), std::move(qualified)};
}

/// The altered table: its names, and what its column texts depend on
/// (which points into the names, so a target stays where it is built).
struct AlterTarget
{
    explicit AlterTarget(TableNames table) : names(std::move(table))
    {
        columns.qualified_name = names.qualified;
        columns.table = names.table;
    }
    AlterTarget(const AlterTarget &) = delete;
    AlterTarget & operator=(const AlterTarget &) = delete;

    TableNames names;
    ColumnContext columns;
    /// Every name the statement makes up, so that no two meet.
    corvane::GeneratedNames generated{names.table};
};

/// The text of a COMMENT value.
const String & commentText(const ASTPtr & value)
{
    return corvane::stringLiteralText(value, "comment that is not a string");
}

/// DROP [COLUMN] c: the name bare when it is a plain word, else between backquotes.
void appendDropColumn(String & out, const AlterTarget & target, const String & name)
{
    corvane::append(out, "ALTER TABLE ", target.names.qualified, " DROP COLUMN IF EXISTS ", corvane::bareOrQuoted(name),
                    ";\n");
}

/// Appends the statements that follow an added or modified column's
/// clause: its comment, its ON UPDATE CURRENT_TIMESTAMP and, for an added
/// column, its AUTO_INCREMENT and UNIQUE. Keys corvane cannot add this way
/// refuse it.
void appendColumnFollowers(String & out, AlterTarget & target, const ASTDeclareColumn & column, bool on_update,
                           bool added)
{
    const corvane::ColumnKeys keys = corvane::columnKeys(column);
    if (keys.primary_key || (!added && (keys.auto_increment || keys.unique_key)))
        throw NotConvertible("key on an altered column");
    const String & table = target.names.qualified;
    if (keys.comment)
        corvane::appendColumnComment(out, table, column._name, commentText(*keys.comment));
    if (on_update)
        corvane::appendOnUpdateStatement(out, table, column._name);
    if (keys.auto_increment)
    {
        corvane::appendAutoIncrement(out, table, column._name);
        out += ";\n";
    }
    if (keys.unique_key)
    {
        corvane::appendColumnUnique(out, target.names, target.generated, column._name);
        out += "\n";
    }
}

/// One column of ADD or MODIFY as its own statement: its enumeration type,
/// "ALTER TABLE t ", the clause head ("ADD COLUMN IF NOT EXISTS " or "ALTER
/// COLUMN `c` TYPE ") and its column text, ";\n", then the statements that
/// follow its clause.
void appendColumnStatement(String & out, AlterTarget & target, const ASTPtr & node, bool added)
{
    const auto & column = nodeAs<ASTDeclareColumn>(node);
    bool on_update = false;
    corvane::toCorvaneDialectEnumType(target.columns, node, target.generated, out);
    if (added)
        corvane::append(out, "ALTER TABLE ", target.names.qualified, " ADD COLUMN IF NOT EXISTS ");
    else
        corvane::append(out, "ALTER TABLE ", target.names.qualified, " ALTER COLUMN ",
                        corvane::identifier(column._name), " TYPE ");
    corvane::toCorvaneDialectTypeDesc(node, added, target.columns, on_update, false, out);
    out += ";\n";
    appendColumnFollowers(out, target, column, on_update, added);
}

/// ADD (column, ...): the enumeration types of all columns, one statement
/// adding them all, then what follows each column's clause.
void appendAddColumns(String & out, AlterTarget & target, const ASTPtrs & columns)
{
    if (columns.empty())
        throw NotConvertible("empty column list");
    String clauses;
    String followers;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto & column = nodeAs<ASTDeclareColumn>(columns[i]);
        bool on_update = false;
        corvane::toCorvaneDialectEnumType(target.columns, columns[i], target.generated, out);
        clauses += i ? ",ADD COLUMN IF NOT EXISTS " : "ADD COLUMN IF NOT EXISTS ";
        corvane::toCorvaneDialectTypeDesc(columns[i], true, target.columns, on_update, false, clauses);
        appendColumnFollowers(followers, target, column, on_update, true);
    }
    corvane::append(out, "ALTER TABLE ", target.names.qualified, " ", clauses, ";\n", followers);
}

/// ADD [COLUMN] column [FIRST | AFTER c] | ADD [COLUMN] (column, ...)
void appendAddColumn(String & out, AlterTarget & target, const ASTPtr & node)
{
    if (!node)
        IAST::throwCastError();
    if (node->_kind == T_ExpressionList)
        appendAddColumns(out, target, listChildren(node));
    else
        appendColumnStatement(out, target, node, true);
}

void appendColumnClause(String & out, AlterTarget & target, const ASTAlterColumnOption & clause)
{
    switch (clause._column_mode)
    {
        case myparser::C_Add:
            return appendAddColumn(out, target, clause._column_option);
        case myparser::C_Modify: /// MODIFY [COLUMN] column
            return appendColumnStatement(out, target, clause._column_option, false);
        case myparser::C_Drop:
            return appendDropColumn(out, target, clause._column_name);
        default: /// CHANGE, RENAME COLUMN, ALTER COLUMN
            throw NotConvertible("column change");
    }
}

/// The key-part lines of an added key, each on its own line with the comma
/// leading the next, then ");\n". Prefix lengths are not written.
void appendKeyPartLines(String & out, const ASTPtr & parts)
{
    const ASTPtrs & children = listChildren(parts);
    if (children.empty())
        throw NotConvertible("key without key parts");
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto & node = children[i];
        if (!node || node->_kind != T_IndexKeyPart || node->Cast<IndexKeyPart>()._column_name.empty())
            throw NotConvertible("expression key part");
        corvane::append(out, i ? ",\t" : "\t", corvane::identifier(node->Cast<IndexKeyPart>()._column_name), "\n");
    }
    out += ");\n";
}

/// ADD INDEX | KEY [name] (key parts)
void appendIndex(String & out, AlterTarget & target, const ASTAlterKeyOption & key)
{
    corvane::appendCreateIndexHead(out, target.names, target.generated, key._index_name);
    appendKeyPartLines(out, key._key_parts);
}

/// ADD [CONSTRAINT [s]] UNIQUE [INDEX | KEY] [name] (key parts)
void appendUnique(String & out, AlterTarget & target, const ASTAlterKeyOption & key)
{
    if (!corvane::appendUniqueHead(out, target.names, target.generated, key._index_name))
    {
        LOG_INFO << "alter table name " << target.names.table << " is too long, so fail";
        throw NotConvertible("table name too long for a constraint name");
    }
    appendKeyPartLines(out, key._key_parts);
}

void appendKeyClause(String & out, AlterTarget & target, const ASTAlterKeyOption & key)
{
    /// ALTER INDEX i VISIBLE | INVISIBLE only steers MySQL's optimizer.
    if (key._key_mode == myparser::C_Alter)
        return;
    if (key._key_mode != myparser::C_Add)
        throw NotConvertible("key change");
    switch (key._key_type)
    {
        case ASTAlterKeyOption::A_Index:
        case ASTAlterKeyOption::A_Key:
            return appendIndex(out, target, key);
        case ASTAlterKeyOption::A_UniqueIndex:
        case ASTAlterKeyOption::A_UniqueKey:
        case ASTAlterKeyOption::A_Unique:
            return appendUnique(out, target, key);
        default: /// FULLTEXT, SPATIAL, PRIMARY KEY, FOREIGN KEY
            throw NotConvertible("key type");
    }
}

/// ADD PARTITION (partition, ...): one child table per partition, each
/// range starting where the previous added one ends. Subpartitions of an
/// added partition are not written, so a partition declaring some is refused.
void appendAddedPartitions(String & out, AlterTarget & target, const ASTAlterPartitionOption & clause)
{
    const ASTPtrs & partitions = listChildren(clause._options);
    if (partitions.empty())
        throw NotConvertible("ADD PARTITION without partition definitions");
    if (partitions.size() > corvane::MAX_PARTITIONS)
        throw NotConvertible("too many partitions");
    corvane::PartitionBounds bounds;
    for (const auto & partition : partitions)
    {
        if (!corvane::dealPartitionIndexImpl(target.names, partition, target.generated, out, bounds)
                 .subpartitions.empty())
            throw NotConvertible("subpartitions of an added partition");
        out += ";\n";
    }
}

void appendPartitionClause(String & out, AlterTarget & target, const ASTAlterPartitionOption & clause)
{
    switch (clause._partition_type)
    {
        case ASTAlterPartitionOption::P_Add:
            return appendAddedPartitions(out, target, clause);
        /// Maintenance of the storage: nothing changes in the table.
        case ASTAlterPartitionOption::P_Analyze:
        case ASTAlterPartitionOption::P_Check:
        case ASTAlterPartitionOption::P_Optimize:
        case ASTAlterPartitionOption::P_Rebuild:
        case ASTAlterPartitionOption::P_Repair:
        case ASTAlterPartitionOption::P_Discard:
        case ASTAlterPartitionOption::P_Import:
            return;
        default: /// DROP, TRUNCATE, COALESCE, REORGANIZE, EXCHANGE, REMOVE PARTITIONING
            throw NotConvertible("partition change");
    }
}

/// The clause of one item, by the kind of its node.
void appendClause(String & out, AlterTarget & target, const ASTPtr & clause)
{
    switch (clause->_kind)
    {
        case T_AlterColumnOption:
            return appendColumnClause(out, target, clause->Cast<ASTAlterColumnOption>());
        case T_AlterKeyOption:
            return appendKeyClause(out, target, clause->Cast<ASTAlterKeyOption>());
        case T_AlterPartitionOption:
            return appendPartitionClause(out, target, clause->Cast<ASTAlterPartitionOption>());
        default: /// CHECK and CONSTRAINT items
            throw NotConvertible("check or constraint");
    }
}

/// COMMENT = 'text' among the item's table options; the other table
/// options only set storage details.
void appendTableOptions(String & out, const AlterTarget & target, const ASTPtr & options)
{
    for (const auto & group : listChildren(options))
    {
        const auto & changes = nodeAs<ASTDeclareOptions>(group)._changes;
        const auto comment = changes.find("comment");
        if (comment != changes.end() && comment->second)
            corvane::append(out, "COMMENT ON TABLE ", target.names.qualified, " IS ",
                            corvane::stringLiteral(commentText(comment->second)), ";\n");
    }
}

/// One item: its clause, then its table options.
void appendItem(String & out, AlterTarget & target, const ASTPtr & node)
{
    const auto & item = nodeAs<ASTAlterOption>(node);
    if (item._tbl_name || item._table_type != ASTAlterOption::R_Unknown)
        throw NotConvertible("RENAME TO");
    /// CONVERT TO CHARACTER SET changes the collation of every text column.
    if (item._is_convert)
        throw NotConvertible("CONVERT TO CHARACTER SET");
    if (item._option)
        appendClause(out, target, item._option);
    appendTableOptions(out, target, item._table_option);
}

/// The whole text of the statement, appended to `out`; throws when it cannot be converted.
void appendAlterTable(String & out, const ASTAlterTable & alter)
{
    if (alter._partition_options)
        throw NotConvertible("PARTITION BY");
    AlterTarget target(targetNames(alter._tbl_name));
    for (const auto & item : listChildren(alter._alter_options))
        appendItem(out, target, item);
}

}

bool SqlHandler::rewriteAlterTableSql(ASTPtr & ast, corvane::Buffer & res)
{
    String out;
    try
    {
        /// Room for a few dozen items, grown by doubling past that.
        out.reserve(4096);
        appendAlterTable(out, ast->Cast<ASTAlterTable>());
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
