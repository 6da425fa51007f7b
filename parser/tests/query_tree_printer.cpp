/*
 * Turns query-statement nodes into SQL-like text for the test tree printer. printQueryNode
 * switches on the node kind, casts the node to the matching type and hands it to a helper. Each
 * helper writes its own keywords and calls printTree for every child, so nested nodes come back
 * through this switch. Optional parts go through clause(), which writes nothing for an unset
 * child, and keyword variants come from static text tables indexed by enum values.
 */
#include "parser/tests/query_tree_printer.h"

#include <vector>

#include "parser/ast_delete_query.h"
#include "parser/ast_explain_query.h"
#include "parser/ast_insert_query.h"
#include "parser/ast_sample_ratio.h"
#include "parser/ast_select_query.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/ast_set_query.h"
#include "parser/ast_table_reference.h"
#include "parser/ast_tables_in_select_query.h"
#include "parser/ast_update_query.h"
#include "parser/ast_with_element.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_literal.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

/// Appends " WORD text" when the child is set.
void clause(std::string & out, const char * word, const ASTPtr & child)
{
    // An unset child adds nothing, not even the space, so optional clauses simply drop out of the
    // text.
    if (child)
        out += std::string(" ") + word + " " + printTree(child);
}

// Produces a parenthesised, comma-separated list: {"a", "b"} gives "(a, b)", and an empty list
// gives "()".
std::string names(const std::vector<std::string> & list)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + list[i];
    return "(" + out + ")";
}

// Digits come from repeated division by ten, each inserted at the front: 120 yields 0, then 2,
// then 1, giving "120". Zero is handled first because the loop would not run and would return an
// empty string.
std::string bigNum(ASTSampleRatio::BigNum value)
{
    if (value == 0)
        return "0";
    std::string digits;
    for (; value != 0; value /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    return digits;
}

// An offset alone gives "OFFSET o". A length gives "LIMIT l", or "LIMIT o, l" when an offset is
// set too. Both callers reach this only when at least one of the two is set.
std::string limitText(const ASTPtr & offset, const ASTPtr & length)
{
    if (!length)
        return "OFFSET " + printTree(offset);
    return "LIMIT " + (offset ? printTree(offset) + ", " : std::string()) + printTree(length);
}

// Clauses come out in SQL order, from WITH first to SETTINGS last, each one only when its member
// is set.
std::string printSelect(const ASTSelectQuery & s)
{
    std::string out;
    if (s._with_expr)
        out += "WITH " + printTree(s._with_expr) + " ";
    out += "SELECT";
    if (s._distinct)
        out += " DISTINCT";
    out += " " + printTree(s._select_expr);
    clause(out, "FROM", s._table_expr);
    clause(out, "PREWHERE", s._prewhere_expr);
    clause(out, "WHERE", s._where_expr);
    // "GROUP BY ALL" takes precedence over a group expression. The ROLLUP, CUBE and TOTALS flags
    // below print on their own, even with no GROUP BY.
    if (s._group_expr || s._group_by_all)
    {
        out += " GROUP BY ";
        if (s._group_by_with_grouping_sets)
            out += "GROUPING SETS ";
        out += s._group_by_all ? "ALL" : printTree(s._group_expr);
    }
    if (s._group_by_with_rollup)
        out += " WITH ROLLUP";
    if (s._group_by_with_cube)
        out += " WITH CUBE";
    if (s._group_by_with_totals)
        out += " WITH TOTALS";
    clause(out, "HAVING", s._having_expr);
    clause(out, "WINDOW", s._window_expr);
    // The ALL flag only changes the keyword; as with every clause, nothing is printed unless
    // _order_expr is set.
    clause(out, s._order_by_all ? "ORDER BY ALL" : "ORDER BY", s._order_expr);
    clause(out, "INTERPOLATE", s._interpolate_expr);
    // LIMIT ... BY is written before the plain limit, e.g. "LIMIT 2 BY a LIMIT 10".
    if (s._limit_by_length)
        out += " " + limitText(s._limit_by_offset, s._limit_by_length) + " BY " + printTree(s._limit_by_expr);
    if (s._limit_length || s._limit_offset)
        out += " " + limitText(s._limit_offset, s._limit_length);
    if (s._limit_with_ties)
        out += " WITH TIES";
    clause(out, "SETTINGS", s._settings);
    return out;
}

const char * unionModeText(SelectUnionMode mode)
{
    static const char * texts[]
        = {"UNION",     "UNION ALL",     "UNION DISTINCT",    "EXCEPT", "EXCEPT ALL", "EXCEPT DISTINCT",
           "INTERSECT", "INTERSECT ALL", "INTERSECT DISTINCT"};
    // The mode indexes the table directly, and a value past its end prints "<mode>".
    return static_cast<size_t>(mode) < std::size(texts) ? texts[mode] : "<mode>";
}

// Braces mark the union, and mode i-1 sits between parts i-1 and i. Parts A and B with modes
// [UNION ALL] print "{A UNION ALL B}", and a part with no mode of its own gets "<?>".
std::string printUnion(const ASTSelectWithUnionQuery & u)
{
    if (!u._list_selects)
        return "{<no parts>}";
    const auto & parts = u._list_selects->Cast<ASTExpressionList>()._children;
    std::string out = "{";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            out += std::string(" ") + (i - 1 < u._list_of_modes.size() ? unionModeText(u._list_of_modes[i - 1]) : "<?>")
                + " ";
        out += printTree(parts[i]);
    }
    return out + "}";
}

std::string joinWords(const ASTTableJoin & j)
{
    // A comma join prints as a bare ",", which the T_TablesInSelect case uses to attach it to the
    // table before it.
    if (j._kind == JoinKind::Comma)
        return ",";
    // The first entry of each table is empty, so the default locality or strictness adds no word
    // before the kind.
    static const char * localities[] = {"", "LOCAL ", "GLOBAL "};
    static const char * strictnesses[] = {"", "RIGHT_ANY ", "ANY ", "ALL ", "ASOF ", "SEMI ", "ANTI "};
    return std::string(localities[static_cast<int>(j._locality)]) + strictnesses[static_cast<int>(j._strictness)]
        + toString(j._kind) + " JOIN";
}

std::string joinCondition(const ASTTableJoin & j)
{
    std::string out;
    clause(out, "ON", j._on_expression);
    clause(out, "USING", j._using_expression_list);
    return out;
}

std::string printElement(const ASTTablesInSelectQueryElement & e)
{
    // An ARRAY JOIN element prints alone, and a table without a join prints as its table
    // expression. Otherwise the element prints as the join words, the table, then the ON or USING
    // condition.
    if (e._array_join)
        return printTree(e._array_join);
    if (!e._table_join)
        return printTree(e._table_expression);
    const auto & join = e._table_join->Cast<ASTTableJoin>();
    return joinWords(join) + " " + printTree(e._table_expression) + joinCondition(join);
}

std::string printTableExpression(const ASTTableExpression & t)
{
    std::string out;
    // A subquery takes precedence over a table function, and a table function over a plain name.
    // FINAL, SAMPLE and OFFSET follow.
    if (t._subquery)
        out = printTree(t._subquery);
    else if (t._table_function)
        out = printTree(t._table_function);
    else
        out = printTree(t._database_and_table_name);
    if (t._final)
        out += " FINAL";
    clause(out, "SAMPLE", t._sample_size);
    clause(out, "OFFSET", t._sample_offset);
    return out;
}

std::string printSet(const ASTSetQuery & s)
{
    // Changes come first, then DEFAULT settings, then query parameters as "{name} = 'text'". The
    // word "SET " appears only for a standalone query.
    std::vector<std::string> items;
    for (const auto & change : s._changes)
    {
        // Each change's value is wrapped in a new literal node so it prints the way any literal in
        // the tree does.
        ASTPtr value = std::make_shared<ASTLiteral>(change._value);
        items.push_back(change._name + " = " + printTree(value));
    }
    for (const auto & name : s._default_settings)
        items.push_back(name + " = DEFAULT");
    for (const auto & [name, text] : s._query_parameters)
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): test output
        items.push_back("{" + name + "} = '" + text + "'");
    std::string out = s._is_standalone ? "SET " : "";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out;
}

const char * hintText(ASTTableFactorIndexHint::HintType type)
{
    static const char * texts[] = {"USE INDEX FOR JOIN",    "USE INDEX FOR ORDER BY",    "USE INDEX FOR GROUP BY",
                                   "USE KEY FOR JOIN",      "USE KEY FOR ORDER BY",      "USE KEY FOR GROUP BY",
                                   "IGNORE INDEX FOR JOIN", "IGNORE INDEX FOR ORDER BY", "IGNORE INDEX FOR GROUP BY",
                                   "IGNORE KEY FOR JOIN",   "IGNORE KEY FOR ORDER BY",   "IGNORE KEY FOR GROUP BY",
                                   "FORCE INDEX FOR JOIN",  "FORCE INDEX FOR ORDER BY",  "FORCE INDEX FOR GROUP BY",
                                   "FORCE KEY FOR JOIN",    "FORCE KEY FOR ORDER BY",    "FORCE KEY FOR GROUP BY",
                                   "<unknown hint>"};
    // The hint type indexes the table directly. The table holds eighteen USE, IGNORE and FORCE
    // forms for INDEX or KEY with JOIN, ORDER BY or GROUP BY, then "<unknown hint>" last.
    return texts[type];
}

std::string printTableIdent(const ASTTableFactorTableIdent & t)
{
    std::string out = printTree(t._tbl_name);
    if (!t._partition_names.empty())
        out += " PARTITION " + names(t._partition_names);
    if (!t._alias.empty())
        out += " AS " + t._alias;
    if (t._index_hint_list)
        for (const auto & hint : t._index_hint_list->Cast<ASTExpressionList>()._children)
            out += " " + printTree(hint);
    return out;
}

std::string printTableFactor(const ASTTableFactor & f)
{
    // Without references the factor prints as its table ident, or "<empty>" when there is none.
    // With references the whole factor is parenthesised, and the ident follows the references.
    if (!f._references)
        return f._table_ident ? printTree(f._table_ident) : "<empty>";
    return "(" + printTree(f._references) + (f._table_ident ? " " + printTree(f._table_ident) : "") + ")";
}

std::string printJoinedTable(const ASTJoinedTable & j)
{
    static const char * types[] = {"NATURAL JOIN", "NATURAL RIGHT JOIN", "NATURAL LEFT JOIN", "JOIN",
                                   "CROSS JOIN",   "RIGHT JOIN",         "LEFT JOIN",         "STRAIGHT JOIN"};
    // A joined table is always bracketed, e.g. "(t1 JOIN t2 ON a)". The right side prints its
    // table factor when set and the right reference otherwise.
    std::string out = "(" + printTree(j._left_reference) + " " + types[j._joined_type] + " ";
    out += j._right_table_factor ? printTree(j._right_table_factor) : printTree(j._right_reference);
    clause(out, "ON", j._on_expr);
    clause(out, "USING", j._using_list);
    return out + ")";
}

std::string printInsert(const ASTInsert & i)
{
    // The last entry is empty, so the default priority adds no word.
    static const char * priorities[] = {" LOW_PRIORITY", " DELAYED", " HIGH_PRIORITY", ""};
    std::string out;
    if (i._with_expr)
        out += "WITH " + printTree(i._with_expr) + " ";
    out += std::string("INSERT") + priorities[i._insert_type] + (i._is_ignore ? " IGNORE" : "") + " INTO "
        + printTree(i._tbl_name);
    if (!i._partition_names.empty())
        out += " PARTITION " + names(i._partition_names);
    // Column names follow the table, then the VALUES, SET, alias, TABLE and SELECT sources, and
    // finally ON DUPLICATE KEY UPDATE, each only when set.
    if (!i._col_names.empty())
        out += " " + names(i._col_names);
    clause(out, "VALUES", i._value_list);
    clause(out, "SET", i._set_stmt);
    if (!i._alias.empty())
        out += " AS " + i._alias + (i._col_alias.empty() ? "" : " " + names(i._col_alias));
    clause(out, "TABLE", i._insert_tbl_name);
    if (i._select_stmt)
        out += " " + printTree(i._select_stmt);
    clause(out, "ON DUPLICATE KEY UPDATE", i._update_list);
    return out;
}

// Shared by DELETE and UPDATE. The third direction is empty, so it adds no ASC or DESC word, and a
// row count of zero prints no LIMIT.
template <typename Node>
void orderAndLimit(std::string & out, const Node & n)
{
    static const char * directions[] = {" ASC", " DESC", ""};
    if (n._order_by_stmt)
        out += " ORDER BY " + printTree(n._order_by_stmt) + directions[n._order_by_type];
    if (n._limit_row_count)
        out += " LIMIT " + std::to_string(n._limit_row_count);
}

std::string printDelete(const ASTDelete & d)
{
    static const char * types[] = {" LOW_PRIORITY", "", " QUICK", " IGNORE"};
    std::string out;
    if (d._with_expr)
        out += "WITH " + printTree(d._with_expr) + " ";
    out += std::string("DELETE") + types[d._delete_type];
    // A target that is an expression list marks the multi-table form, printed as the targets, then
    // FROM and the table references. A single target prints as FROM t, and its table references
    // then go into a USING clause.
    const bool multi_table = d._tbl_name && d._tbl_name->_kind == T_ExpressionList;
    out += multi_table ? " " + printTree(d._tbl_name) + " FROM " + printTree(d._table_references)
                       : " FROM " + printTree(d._tbl_name);
    if (!d._alias.empty())
        out += " AS " + d._alias;
    if (!d._partition_names.empty())
        out += " PARTITION " + names(d._partition_names);
    if (!multi_table)
        clause(out, "USING", d._table_references);
    clause(out, "WHERE", d._where_stmt);
    orderAndLimit(out, d);
    return out;
}

std::string printUpdate(const ASTUpdate & u)
{
    std::string out;
    if (u._with_expr)
        out += "WITH " + printTree(u._with_expr) + " ";
    // Only U_LowPriority adds a priority word, and the table references follow directly.
    out += std::string("UPDATE") + (u._update_type == ASTUpdate::U_LowPriority ? " LOW_PRIORITY" : "")
        + (u._is_ignore ? " IGNORE" : "") + " " + printTree(u._tbl_references);
    clause(out, "SET", u._set_stmt);
    clause(out, "WHERE", u._where_stmt);
    orderAndLimit(out, u);
    return out;
}

std::string printExplain(const ASTExplainQuery & e)
{
    static const char * kinds[]
        = {"AST", "SYNTAX", "QUERY TREE", "PLAN", "PIPELINE", "ESTIMATE", "TABLE OVERRIDE", "CURRENT TRANSACTION"};
    // The explain kind indexes the text table, and the settings and the inner query follow when
    // present.
    std::string out = std::string("EXPLAIN ") + kinds[e._ep_kind];
    if (e._ast_settings)
        out += " " + printTree(e._ast_settings);
    if (e._query)
        out += " " + printTree(e._query);
    return out;
}

}

std::optional<std::string> printQueryNode(const IAST & node)
{
    // Each case casts the node to the type matching its kind; every other kind returns no value.
    switch (node._kind)
    {
        case T_Select:
            return printSelect(node.Cast<ASTSelectQuery>());
        case T_SelectWithUnion:
            return printUnion(node.Cast<ASTSelectWithUnionQuery>());
        case T_TablesInSelect:
        {
            const auto & children = node.Cast<ASTTablesInSelectQuery>()._children;
            std::string out;
            for (size_t i = 0; i < children.size(); ++i)
            {
                const std::string element = printTree(children[i]);
                // Elements after the first are separated by a space unless they start with ",", so
                // "t1" followed by ", t2" gives "t1, t2".
                out += (i == 0 ? "" : element.starts_with(",") ? "" : " ") + element;
            }
            return out;
        }
        case T_TablesInSelectQueryElement:
            return printElement(node.Cast<ASTTablesInSelectQueryElement>());
        case T_TableExpression:
            return printTableExpression(node.Cast<ASTTableExpression>());
        case T_TableJoin:
        {
            const auto & join = node.Cast<ASTTableJoin>();
            return joinWords(join) + joinCondition(join);
        }
        case T_ArrayJoin:
        {
            const auto & a = node.Cast<ASTArrayJoin>();
            return std::string(a._kind == ASTArrayJoin::Kind::Left ? "LEFT " : "") + "ARRAY JOIN "
                + printTree(a._expression_list);
        }
        case T_SampleRatio:
        {
            const auto & r = node.Cast<ASTSampleRatio>()._ratio;
            // The numerator and denominator print as decimal digits with a slash between them.
            return bigNum(r.numerator) + "/" + bigNum(r.denominator);
        }
        case T_WithElement:
        {
            const auto & w = node.Cast<ASTWithElement>();
            return w._name + " AS " + printTree(w._subquery);
        }
        case T_ExplainQuery:
            return printExplain(node.Cast<ASTExplainQuery>());
        case T_SetQuery:
            return printSet(node.Cast<ASTSetQuery>());
        case T_TableReference:
        {
            const auto & r = node.Cast<ASTTableReference>();
            // A joined table, when set, is printed instead of the table factor.
            return r._joined_table ? printTree(r._joined_table) : printTree(r._table_factor);
        }
        case T_TableFactor:
            return printTableFactor(node.Cast<ASTTableFactor>());
        case T_TableFactorTableIdent:
            return printTableIdent(node.Cast<ASTTableFactorTableIdent>());
        case T_TableFactorIndexHint:
        {
            const auto & h = node.Cast<ASTTableFactorIndexHint>();
            return std::string(hintText(h._hint_type)) + " " + names(h._index_list);
        }
        case T_JoinedTable:
            return printJoinedTable(node.Cast<ASTJoinedTable>());
        case T_Insert:
            return printInsert(node.Cast<ASTInsert>());
        case T_Delete:
            return printDelete(node.Cast<ASTDelete>());
        case T_Update:
            return printUpdate(node.Cast<ASTUpdate>());
        default:
            return std::nullopt;
    }
}

}
