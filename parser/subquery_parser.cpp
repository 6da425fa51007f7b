// Bracketed subqueries: a SELECT (possibly a union) or an EXPLAIN, which
// becomes SELECT * FROM viewExplain(kind, settings[, query]).

#include "common/exception.h"
#include "parser/ast_asterisk.h"
#include "parser/ast_explain_query.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_literal.h"
#include "parser/ast_select_query.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/ast_set_query.h"
#include "parser/ast_subquery.h"
#include "parser/ast_tables_in_select_query.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/parser_explain_query.h"
#include "parser/parser_select_with_union_query.h"

namespace vexo::sql
{

namespace
{

/// Indexed by ASTExplainQuery::ExplainKind.
const char * const explain_kind_texts[] = {
    "EXPLAIN AST",      "EXPLAIN SYNTAX",   "EXPLAIN QUERY TREE",     "EXPLAIN",
    "EXPLAIN PIPELINE", "EXPLAIN ESTIMATE", "EXPLAIN TABLE OVERRIDE", "EXPLAIN CURRENT TRANSACTION",
};

// Makes the query the only child of a new ASTSubquery; ParserUnionQueryElement reads it back with
// front().
ASTPtr makeSubquery(ASTPtr query)
{
    auto subquery = std::make_shared<ASTSubquery>();
    subquery->_children.push_back(std::move(query));
    return subquery;
}

// The tree of SELECT * FROM f.
ASTPtr buildSelectFromTableFunction(const std::shared_ptr<ASTFunction> & function)
{
    // Builds the tree from the inside out. The function goes into a table expression, that into a
    // FROM element, and that into the table list. The select list holds a single asterisk, and the
    // single SELECT is wrapped in a one-element union list.
    auto table_expression = std::make_shared<ASTTableExpression>();
    table_expression->_table_function = function;

    auto element = std::make_shared<ASTTablesInSelectQueryElement>();
    element->_table_expression = table_expression;

    auto tables = std::make_shared<ASTTablesInSelectQuery>();
    tables->_children.push_back(element);

    auto select_list = std::make_shared<ASTExpressionList>();
    select_list->_children.push_back(std::make_shared<ASTAsterisk>());

    auto select = std::make_shared<ASTSelectQuery>();
    select->_select_expr = select_list;
    select->_table_expr = tables;

    auto selects = std::make_shared<ASTExpressionList>();
    selects->_children.push_back(select);

    auto query = std::make_shared<ASTSelectWithUnionQuery>();
    query->_list_selects = selects;
    return query;
}

// EXPLAIN [kind] [settings], turned into the query over viewExplain
bool parseExplainAsQuery(IParser::Pos & pos, ASTPtr & query, Expected & expected)
{
    ASTPtr node;
    if (!ParserExplainQuery(nullptr, false, true).parse(pos, node, expected))
        return false;

    const auto & explain = node->Cast<ASTExplainQuery>();
    // A subquery EXPLAIN is expressed only through the arguments of viewExplain, so forms that
    // carry a table function or a table override are rejected by throwing rather than by returning
    // false.
    if (explain._table_function || explain._table_override)
        throw InternalException("EXPLAIN in a subquery cannot have a table function or table override");
    if (explain._ast_settings && explain._ast_settings->_kind != T_SetQuery)
        throw InternalException("EXPLAIN settings must be a SET query");

    // ExplainKind indexes explain_kind_texts directly, so a kind beyond its eight entries throws
    // instead of reading past the end of the array.
    const auto kind_index = static_cast<size_t>(explain._ep_kind);
    if (kind_index >= std::size(explain_kind_texts))
        throw InternalException("Unknown EXPLAIN kind in a subquery");

    auto kind_literal = std::make_shared<ASTLiteral>(FieldVal(String(explain_kind_texts[kind_index])));
    // The settings argument is an empty string literal; the SET node checked above does not appear
    // in the built call.
    auto settings_literal = std::make_shared<ASTLiteral>(FieldVal(String()));

    std::shared_ptr<ASTFunction> function;
    // With a query, viewExplain gets it as a third, bracketed argument. For example, (EXPLAIN
    // SYNTAX SELECT 1) becomes viewExplain('EXPLAIN SYNTAX', '', (SELECT 1)).
    if (explain._query)
        function = makeASTFunction("viewExplain", kind_literal, settings_literal, makeSubquery(explain._query));
    else
        function = makeASTFunction("viewExplain", kind_literal, settings_literal);

    query = buildSelectFromTableFunction(function);
    return true;
}

}

// ( select query ) | ( EXPLAIN ... )
bool ParserSubquery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Any token other than an opening bracket fails at once, with pos left where it was.
    if (pos->_type != TokenType::OpeningRoundBracket)
        return false;
    ++pos;

    ASTPtr query;
    // SELECT is tried first; the failed rule's parse restores pos, so EXPLAIN is then tried from
    // just after the bracket.
    if (!ParserSelectWithUnionQuery().parse(pos, query, expected) && !parseExplainAsQuery(pos, query, expected))
        return false;

    // A missing closing bracket fails the rule, and the outer parse call restores pos to before
    // the opening bracket.
    if (pos->_type != TokenType::ClosingRoundBracket)
        return false;
    ++pos;

    // The result is the same ASTSubquery shape for both SELECT and EXPLAIN, so callers unwrap it
    // the same way.
    node = makeSubquery(std::move(query));
    return true;
}

}
