/*
 * Turns a MySQL ALTER TABLE syntax tree into one line of text that tests can compare.
 * printAlterTree switches on the node kind and hands each alter node type to its own printer. Each
 * printer builds its text with Parts, which joins only the pieces that are present. Nested nodes
 * go back through printAlterTree, and kinds it does not handle fall through to the generic
 * printTree. Enum values become words through static name tables indexed by the enum value.
 */
#include "parser/mysql/tests/alter_tree_printer.h"

#include <vector>

#include "parser/ast_expression_list.h"
#include "parser/mysql/ast_alter_table.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

using namespace vexo::sql::myparser;

/// Collects the parts of one printed node, separated by `separator`.
class Parts
{
public:
    // Only the pointer is kept, so the separator must outlive the object; every caller here passes
    // a string literal.
    explicit Parts(const char * separator = " ") : _separator(separator) { }

    Parts & add(const std::string & part)
    {
        // The separator goes only between parts, so add("ADD COLUMN") then add("c1") gives "ADD
        // COLUMN c1". An empty part added to non-empty text still appends the separator, and an
        // empty first part leaves the text empty, so the next part gets no separator.
        _text += (_text.empty() ? "" : _separator) + part;
        return *this;
    }
    // The part string is built before the call even when the condition is false, so any table
    // lookup inside it runs either way.
    Parts & addIf(bool condition, const std::string & part) { return condition ? add(part) : *this; }
    Parts & addNode(const char * head, const ASTPtr & node)
    {
        // A null node is skipped here rather than printed as "<null>". An empty head adds no
        // leading space, so addNode("OPTIONS", n) gives "OPTIONS " followed by the node's text,
        // while addNode("", n) gives just the node's text.
        return node ? add(std::string(head) + (*head ? " " : "") + printAlterTree(node)) : *this;
    }
    const std::string & text() const { return _text; }

private:
    const char * _separator;
    std::string _text;
};

std::string joinNames(const std::vector<String> & names)
{
    std::string out;
    for (const auto & name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

const char * modeName(AlterMode mode)
{
    static const char * names[] = {"ADD", "DROP", "CHANGE", "RENAME", "MODIFY", "ALTER"};
    // The table is indexed by the enum value, so its entries follow AlterMode's order up to
    // C_Alter; any larger value prints "?".
    return mode <= C_Alter ? names[mode] : "?";
}

std::string printColumn(const ASTAlterColumnOption & c)
{
    Parts parts;
    parts.add(std::string(modeName(c._column_mode)) + " COLUMN");
    // A rename prints as "old TO new", and each name appears only when it is non-empty.
    parts.addIf(!c._column_name.empty(), c._column_name).addIf(!c._new_column_name.empty(), "TO " + c._new_column_name);
    parts.addNode("", c._column_option);
    parts.addIf(c._add_column_type == ASTAlterColumnOption::A_First, "FIRST");
    parts.addIf(c._add_column_type == ASTAlterColumnOption::A_After, "AFTER " + c._add_column_name);
    // The expression default and the literal default are printed independently, so if both are
    // set, "SET DEFAULT" appears twice.
    parts.addNode("SET DEFAULT", c._expr).addNode("SET DEFAULT", c._default_literal);
    return parts.addIf(!c._is_visible, "INVISIBLE").addIf(c._drop_default, "DROP DEFAULT").text();
}

std::string printCheck(const ASTAlterCheckOption & c)
{
    Parts parts;
    parts.add(std::string(modeName(c._check_mode)) + " CHECK")
        .addIf(!c._constraint_symbol.empty(), c._constraint_symbol);
    return parts.addNode("", c._check_expr).addIf(!c._is_enforced, "NOT ENFORCED").text();
}

std::string printConstraint(const ASTAlterConstraintOption & c)
{
    Parts parts;
    parts.add(std::string(modeName(c._constraint_mode)) + " CONSTRAINT " + c._symbol_name);
    return parts.addIf(!c._is_enforced, "NOT ENFORCED").text();
}

const char * keyTypeName(ASTAlterKeyOption::AlterKeyType type)
{
    static const char * names[]
        = {"INDEX",   "KEY",         "FULLTEXT_INDEX", "FULLTEXT_KEY", "FULLTEXT", "SPATIAL_INDEX", "SPATIAL_KEY",
           "SPATIAL", "PRIMARY_KEY", "UNIQUE_INDEX",   "UNIQUE_KEY",   "UNIQUE",   "FOREIGN_KEY"};
    // The names follow AlterKeyType's order up to A_ForeignKey; any larger value prints "?".
    return type <= ASTAlterKeyOption::A_ForeignKey ? names[type] : "?";
}

std::string printReference(const ASTAlterKeyOption & k)
{
    static const char * matches[] = {"", "MATCH FULL", "MATCH PARTIAL", "MATCH SIMPLE"};
    static const char * actions[] = {"", "RESTRICT", "CASCADE", "SET NULL", "NO ACTION", "SET DEFAULT"};
    Parts parts;
    parts.addNode("REFERENCES", k._reference_tbl)
        .addIf(!k._reference_col_names.empty(), "(" + joinNames(k._reference_col_names) + ")");
    // The undefined match type and the undefined update and delete actions are left out. Every
    // other value indexes its table directly.
    parts.addIf(k._reference_match_type != ASTAlterKeyOption::R_Match_Undef, matches[k._reference_match_type]);
    parts.addIf(k._fk_update_option != ASTAlterKeyOption::F_Option_Undef,
                std::string("ON UPDATE ") + actions[k._fk_update_option]);
    parts.addIf(k._fk_delete_option != ASTAlterKeyOption::F_Option_Undef,
                std::string("ON DELETE ") + actions[k._fk_delete_option]);
    return parts.text();
}

std::string printKey(const ASTAlterKeyOption & k)
{
    Parts parts;
    parts.add(std::string(modeName(k._key_mode)) + " " + keyTypeName(k._key_type));
    parts.addIf(!k._index_name.empty(), k._index_name).addIf(!k._new_index_name.empty(), "TO " + k._new_index_name);
    parts.addIf(k._index_type == ASTAlterKeyOption::I_Btree, "USING BTREE");
    parts.addIf(k._index_type == ASTAlterKeyOption::I_Hash, "USING HASH");
    parts.addNode("", k._key_parts).addNode("OPTIONS", k._index_option);
    parts.addIf(!k._constraint_symbol.empty(), "SYMBOL " + k._constraint_symbol);
    parts.addIf(!k._col_names.empty(), "(" + joinNames(k._col_names) + ")");
    parts.addIf(!k._fk_symbol.empty(), "FK " + k._fk_symbol);
    // The reference text is always added, so a key without a reference still gets its separator
    // followed by an empty string.
    return parts.add(printReference(k)).addIf(!k._is_visible, "INVISIBLE").text();
}

std::string printPartition(const ASTAlterPartitionOption & p)
{
    static const char * names[]
        = {"ADD",     "DROP",  "DISCARD",  "IMPORT",  "TRUNCATE", "COALESCE", "REORGANIZE", "EXCHANGE",
           "ANALYZE", "CHECK", "OPTIMIZE", "REBUILD", "REPAIR",   "REMOVE",   "UNKNOWN"};
    // E_WithDefault is never printed (see the return), so only the other exchange types reach this
    // table.
    static const char * exchanges[] = {"WITH VALIDATION", "WITHOUT VALIDATION", ""};
    Parts parts;
    parts.add(std::string(p._partition_type <= ASTAlterPartitionOption::P_Unknown ? names[p._partition_type] : "?")
              + " PARTITION");
    parts.addIf(!p._partition_names.empty(), "(" + joinNames(p._partition_names) + ")");
    // A partition count of zero is treated as absent and omitted.
    parts.addIf(p._partition_nums != 0, std::to_string(p._partition_nums));
    parts.addNode("INTO", p._options).addNode("WITH TABLE", p._tbl_name);
    return parts.addIf(p._exchange_type != ASTAlterPartitionOption::E_WithDefault, exchanges[p._exchange_type]).text();
}

std::string printItem(const ASTAlterOption & o)
{
    static const char * locks[] = {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE"};
    static const char * algorithms[] = {"DEFAULT", "INSTANT", "INPLACE", "COPY"};
    // Items are joined with "; " and wrapped in braces, for example "{LOCK SHARED; FORCE}".
    Parts parts("; ");
    // A missing option list prints "<no options list>", an empty list prints nothing, and only a
    // non-empty list is printed through printTree.
    const auto * options = o._table_option ? &o._table_option->Cast<ASTExpressionList>() : nullptr;
    parts.addIf(!options, "<no options list>")
        .addIf(options && !options->empty(), "options " + printTree(o._table_option));
    parts.addNode("", o._option);
    parts.addNode(o._table_type == ASTAlterOption::R_As ? "RENAME AS" : "RENAME TO", o._tbl_name);
    parts.addIf(!o._col_names.empty(), "ORDER BY " + joinNames(o._col_names));
    // A value of 1 means WITHOUT and 2 means WITH; any other value prints neither.
    parts.addIf(o._is_validation == 1, "WITHOUT VALIDATION").addIf(o._is_validation == 2, "WITH VALIDATION");
    // L_None is omitted; every other lock type indexes the locks table directly.
    parts.addIf(o._lock_type != ASTAlterOption::L_None, std::string("LOCK ") + locks[o._lock_type]);
    parts.addIf(o._algorith_type != ASTAlterOption::A_Default,
                std::string("ALGORITHM ") + algorithms[o._algorith_type]);
    parts.addIf(o._is_force, "FORCE").addIf(o._is_default, "DEFAULT").addIf(o._is_convert, "CONVERT");
    parts.addIf(!o._charset.empty(), "CHARACTER SET " + o._charset).addIf(!o._collate.empty(), "COLLATE " + o._collate);
    parts.addIf(o._is_enable_keys, "ENABLE KEYS").addIf(o._is_import_tablespace, "IMPORT TABLESPACE");
    return "{" + parts.text() + "}";
}

std::string printStatement(const ASTAlterTable & a)
{
    Parts parts;
    parts.add("ALTER TABLE " + printTree(a._tbl_name));
    // Each alter item is printed recursively and the items are joined with spaces, then any
    // partition options are added after them.
    if (a._alter_options)
    {
        std::string items;
        for (const auto & item : a._alter_options->Cast<ASTExpressionList>()._children)
            items += (items.empty() ? "" : " ") + printAlterTree(item);
        parts.add(items);
    }
    return parts.addNode("", a._partition_options).text();
}

}

std::string printAlterTree(const ASTPtr & node)
{
    // A null node at the top or inside a list prints "<null>", unlike Parts::addNode, which skips
    // it.
    if (!node)
        return "<null>";
    switch (node->_kind)
    {
        case T_AlterTable:
            return printStatement(node->Cast<ASTAlterTable>());
        case T_AlterOption:
            return printItem(node->Cast<ASTAlterOption>());
        case T_AlterColumnOption:
            return printColumn(node->Cast<ASTAlterColumnOption>());
        case T_AlterCheckOption:
            return printCheck(node->Cast<ASTAlterCheckOption>());
        case T_AlterConstraintOption:
            return printConstraint(node->Cast<ASTAlterConstraintOption>());
        case T_AlterKeyOption:
            return printKey(node->Cast<ASTAlterKeyOption>());
        case T_AlterPartitionOption:
            return printPartition(node->Cast<ASTAlterPartitionOption>());
        // Children of a list are printed through this function, so alter nodes inside a list keep
        // the alter format. The result is comma-separated inside brackets, for example "[a, b]".
        case T_ExpressionList:
        {
            std::string out;
            for (const auto & child : node->Cast<ASTExpressionList>()._children)
                out += (out.empty() ? "" : ", ") + printAlterTree(child);
            return "[" + out + "]";
        }
        default:
            return printTree(node);
    }
}

}
