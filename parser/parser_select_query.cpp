/*
 * Parses one SELECT block clause by clause in a fixed order. Each clause's subtree is collected in
 * a SelectClauses and moved into the ASTSelectQuery only after every clause has been read. Flags
 * such as DISTINCT, WITH TIES, ROLLUP or TOTALS are set on the node as soon as they are met.
 * Helpers for DISTINCT, TOP, GROUP BY, ORDER BY and the LIMIT family each read their part and may
 * rewrite others: DISTINCT ON becomes LIMIT 1 BY, and TOP becomes the LIMIT length. A helper
 * returning false fails the block, while clauses that parse but cannot stand together throw an
 * InternalException.
 */
#include "parser/parser_select_query.h"

#include "common/exception.h"
#include "common/string_util.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_order_by_element.h"
#include "parser/ast_select_query.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/keyword_check.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_set_query.h"
#include "parser/parser_tables_in_select_query.h"
#include "parser/parser_with_element.h"

namespace vexo::sql
{

namespace
{

/// The clause values read so far; stored into the node once every clause is read.
struct SelectClauses
{
    ASTPtr with;
    ASTPtr tables;
    ASTPtr select_list;
    ASTPtr prewhere;
    ASTPtr where;
    ASTPtr group_by;
    ASTPtr having;
    ASTPtr window;
    ASTPtr order_by;
    ASTPtr interpolate;
    // Set only by parseDistinct, and emptied by parseLimits when it turns into LIMIT 1 BY; until
    // then parseFirstLimit reads it to detect conflicts.
    ASTPtr distinct_on;
    // Kept separate until parseLimits has checked it against LIMIT; then it is copied into
    // limit_length.
    ASTPtr top_length;
    ASTPtr limit_length;
    ASTPtr limit_offset;
    ASTPtr limit_by_length;
    ASTPtr limit_by_offset;
    ASTPtr limit_by_list;
    ASTPtr settings;
};

// Conflicting clauses end the parse with this exception instead of a false return.
[[noreturn]] void throwClauseConflict(const char * message)
{
    throw InternalException(message);
}

/// One value of WHERE, HAVING, LIMIT ...: an expression, an alias only after AS.
bool parseSingleExpression(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserExpressionWithOptionalAlias(false, false, false).parse(pos, node, expected);
}

/// A non-empty comma-separated expression list without aliases (GROUP BY, LIMIT BY, DISTINCT ON).
bool parsePlainList(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserNotEmptyExpressionList(false, false, false).parse(pos, node, expected);
}

/// WITH element, ...   (at least one element)
bool parseWithList(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserList list(std::make_unique<ParserWithElement>(), std::make_unique<ParserToken>(TokenType::Comma), true, ',');
    if (!list.parse(pos, node, expected))
        return false;
    // The list rule can succeed with no elements; an empty list is turned into a failure here, so
    // WITH followed by no element fails the block.
    return !node->Cast<ASTExpressionList>().empty();
}

/// [ALL] [DISTINCT ON (list) | DISTINCT] [ALL]
bool parseDistinct(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses)
{
    bool has_all = keyword("ALL", pos, expected);

    // DISTINCT ON is tried before plain DISTINCT so that the longer keyword wins; DISTINCT ON
    // leaves select._distinct unset.
    if (keyword("DISTINCT ON", pos, expected))
    {
        if (!token(TokenType::OpeningRoundBracket, pos, expected))
            return false;
        if (!parsePlainList(pos, clauses.distinct_on, expected))
            return false;
        if (!token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
    }
    else if (keyword("DISTINCT", pos, expected))
        select._distinct = true;

    // ALL may stand before or after the DISTINCT part. Once one ALL is read, a second is not
    // looked for.
    if (!has_all && keyword("ALL", pos, expected))
        has_all = true;

    // ALL together with DISTINCT or DISTINCT ON fails, for example SELECT ALL DISTINCT x; ALL
    // alone or DISTINCT alone passes.
    return !(has_all && (select._distinct || clauses.distinct_on));
}

/// TOP n | TOP (n), then [WITH TIES]
bool parseTop(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses)
{
    if (!keyword("TOP", pos, expected))
        return true;

    ParserNumber number;
    // Both TOP 5 and TOP (5) take only a number literal, never an expression.
    if (token(TokenType::OpeningRoundBracket, pos, expected))
    {
        if (!number.parse(pos, clauses.top_length, expected))
            return false;
        if (!token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
    }
    else if (!number.parse(pos, clauses.top_length, expected))
        return false;

    if (keyword("WITH TIES", pos, expected))
        select._limit_with_ties = true;
    return true;
}

/// WITH [CASCADED | LOCAL] CHECK OPTION stands at the position, and the caller
/// reads it. Nothing is recorded for syntax errors: the view rule records its own.
bool isViewCheckOption(const IParser::Pos & pos, bool leave_view_check_option)
{
    if (!leave_view_check_option)
        return false;
    Expected unused;
    return ParserKeyword("WITH CHECK OPTION").checkWithoutMoving(pos, unused)
        || ParserKeyword("WITH CASCADED CHECK OPTION").checkWithoutMoving(pos, unused)
        || ParserKeyword("WITH LOCAL CHECK OPTION").checkWithoutMoving(pos, unused);
}

/// GROUP BY [ROLLUP | CUBE | GROUPING SETS | ALL] ..., WITH ROLLUP|CUBE|TOTALS, WITH TOTALS
bool parseGroupBy(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses,
                  bool leave_view_check_option)
{
    if (keyword("GROUP BY", pos, expected))
    {
        if (keyword("ROLLUP", pos, expected))
            select._group_by_with_rollup = true;
        else if (keyword("CUBE", pos, expected))
            select._group_by_with_cube = true;
        else if (keyword("GROUPING SETS", pos, expected))
            select._group_by_with_grouping_sets = true;
        else if (keyword("ALL", pos, expected))
            select._group_by_all = true;

        // Only ROLLUP, CUBE and GROUPING SETS wrap their list in brackets. GROUP BY ALL reads no
        // list at all and leaves group_by null.
        const bool bracketed
            = select._group_by_with_rollup || select._group_by_with_cube || select._group_by_with_grouping_sets;
        if (bracketed && !token(TokenType::OpeningRoundBracket, pos, expected))
            return false;

        if (select._group_by_with_grouping_sets)
        {
            if (!ParserGroupingSetsExpressionList().parse(pos, clauses.group_by, expected))
                return false;
        }
        else if (!select._group_by_all)
        {
            if (!parsePlainList(pos, clauses.group_by, expected))
                return false;
        }

        if (bracketed && !token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
    }

    /// The check option of a view definition (CREATE VIEW ... AS SELECT ... WITH CHECK OPTION)
    /// follows the SELECT: when asked, it is left for the view rule.
    if (isViewCheckOption(pos, leave_view_check_option))
        return true;

    // This step runs whether or not GROUP BY was present, so SELECT x WITH TOTALS parses. Any word
    // after WITH other than ROLLUP, CUBE or TOTALS fails the block, including a check option when
    // it is not being left.
    if (keyword("WITH", pos, expected))
    {
        if (keyword("ROLLUP", pos, expected))
            select._group_by_with_rollup = true;
        else if (keyword("CUBE", pos, expected))
            select._group_by_with_cube = true;
        else if (keyword("TOTALS", pos, expected))
            select._group_by_with_totals = true;
        else
            return false;
    }

    // A second WITH may only add TOTALS, as in GROUP BY a WITH ROLLUP WITH TOTALS; WITH TOTALS
    // twice returns false.
    if (!isViewCheckOption(pos, leave_view_check_option) && keyword("WITH", pos, expected))
    {
        if (select._group_by_with_totals || !keyword("TOTALS", pos, expected))
            return false;
        select._group_by_with_totals = true;
    }
    return true;
}

/// ORDER BY list [INTERPOLATE [(list)]]; ORDER BY ALL sets the flag.
bool parseOrderBy(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses)
{
    if (!keyword("ORDER BY", pos, expected))
        return true;
    if (!ParserOrderByExpressionList().parse(pos, clauses.order_by, expected))
        return false;

    // INTERPOLATE is looked for only when at least one ORDER BY element has WITH FILL; INTERPOLATE
    // without a bracket stores an empty list.
    const auto & elements = clauses.order_by->Cast<ASTExpressionList>()._children;
    bool has_with_fill = false;
    for (const auto & element : elements)
        has_with_fill = has_with_fill || element->Cast<ASTOrderByElement>()._with_fill;

    if (has_with_fill)
    {
        if (keyword("INTERPOLATE", pos, expected))
        {
            if (token(TokenType::OpeningRoundBracket, pos, expected))
            {
                if (!ParserInterpolateExpressionList().parse(pos, clauses.interpolate, expected))
                    return false;
                if (!token(TokenType::ClosingRoundBracket, pos, expected))
                    return false;
            }
            else
                clauses.interpolate = std::make_shared<ASTExpressionList>();
        }
    }
    else if (elements.size() == 1)
    {
        const auto & expr = elements.front()->Cast<ASTOrderByElement>()._expr_elem;
        if (expr && expr->_kind == ASTIdentifier::KIND && ToUpper(expr->Cast<ASTIdentifier>().name()) == "ALL")
            select._order_by_all = true;
    }
    return true;
}

/// How the first LIMIT clause ended; decides whether FETCH may follow.
enum class LimitForm
{
    None,       /// no LIMIT clause
    Plain,      /// LIMIT n, LIMIT m, n, LIMIT n BY ...
    WithOffset, /// LIMIT n OFFSET m: FETCH is not tried
};

/// LIMIT n | LIMIT m, n | LIMIT n OFFSET m, [WITH TIES], [BY list]
bool parseFirstLimit(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses,
                     LimitForm & form)
{
    form = LimitForm::None;
    if (!keyword("LIMIT", pos, expected))
        return true;
    form = LimitForm::Plain;

    if (!parseSingleExpression(pos, clauses.limit_length, expected))
        return false;

    bool with_ties = false;
    if (token(TokenType::Comma, pos, expected))
    {
        // In LIMIT m, n the value read first is the offset: LIMIT 10, 5 keeps 10 as the offset and
        // 5 as the length.
        clauses.limit_offset = clauses.limit_length;
        if (!parseSingleExpression(pos, clauses.limit_length, expected))
            return false;
        with_ties = keyword("WITH TIES", pos, expected);
    }
    else if (keyword("OFFSET", pos, expected))
    {
        if (!parseSingleExpression(pos, clauses.limit_offset, expected))
            return false;
        // After LIMIT n OFFSET m, WITH TIES is not tried, and parseLimits skips FETCH.
        form = LimitForm::WithOffset;
    }
    else
        with_ties = keyword("WITH TIES", pos, expected);

    // distinct_on is still set at this point because parseLimits converts it only after this call.
    if (with_ties)
    {
        select._limit_with_ties = true;
        if (clauses.distinct_on)
            throwClauseConflict("Can not use WITH TIES alongside LIMIT BY/DISTINCT ON");
    }

    if (keyword("BY", pos, expected))
    {
        if (with_ties)
            throwClauseConflict("Can not use WITH TIES alongside LIMIT BY/DISTINCT ON");
        if (clauses.distinct_on)
            throwClauseConflict("Can not use DISTINCT ON alongside LIMIT BY");

        // LIMIT n BY list moves the length and offset read so far into the LIMIT BY slots. This
        // frees the plain slots for a second LIMIT, as in LIMIT 1 BY a LIMIT 10.
        clauses.limit_by_length = std::move(clauses.limit_length);
        clauses.limit_by_offset = std::move(clauses.limit_offset);
        clauses.limit_length.reset();
        clauses.limit_offset.reset();
        if (!parsePlainList(pos, clauses.limit_by_list, expected))
            return false;
    }

    // After a BY the plain length is empty again, so TOP together with LIMIT n BY passes this
    // check.
    if (clauses.top_length && clauses.limit_length)
        throwClauseConflict("Can not use TOP and LIMIT together");
    return true;
}

/// ROW | ROWS, never both. Returns whether either was written.
bool parseRowOrRows(IParser::Pos & pos, Expected & expected)
{
    // Both keywords are tried one after the other, so ROW directly followed by ROWS throws.
    const bool row = keyword("ROW", pos, expected);
    const bool rows = keyword("ROWS", pos, expected);
    if (row && rows)
        throwClauseConflict("Can not use ROW and ROWS together");
    return row || rows;
}

/// FETCH FIRST|NEXT n ROW|ROWS ONLY|WITH TIES
bool parseFetch(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses)
{
    if (!keyword("FETCH", pos, expected))
        return true;
    // FETCH without ORDER BY throws rather than returning false.
    if (!clauses.order_by)
        throwClauseConflict("Can not use OFFSET FETCH clause without ORDER BY");

    if (keyword("FIRST", pos, expected))
    {
        if (keyword("NEXT", pos, expected))
            throwClauseConflict("Can not use FIRST and NEXT together");
    }
    else if (!keyword("NEXT", pos, expected))
        return false;

    // The FETCH count becomes the plain LIMIT length, and any OFFSET read before it stays as its
    // offset.
    if (!parseSingleExpression(pos, clauses.limit_length, expected))
        return false;

    if (keyword("ROW", pos, expected))
    {
        if (keyword("ROWS", pos, expected))
            throwClauseConflict("Can not use ROW and ROWS together");
    }
    else if (!keyword("ROWS", pos, expected))
        return false;

    // ONLY clears a WITH TIES flag set earlier, for example by TOP n WITH TIES.
    if (keyword("WITH TIES", pos, expected))
        select._limit_with_ties = true;
    else if (keyword("ONLY", pos, expected))
        select._limit_with_ties = false;
    else
        return false;
    return true;
}

/// The LIMIT clauses, OFFSET ... FETCH, DISTINCT ON and TOP, in their fixed order.
bool parseLimits(IParser::Pos & pos, Expected & expected, ASTSelectQuery & select, SelectClauses & clauses)
{
    LimitForm form;
    if (!parseFirstLimit(pos, expected, select, clauses, form))
        return false;

    // Cases: LIMIT n OFFSET m never tries FETCH. A bare OFFSET m tries it only if ROW or ROWS
    // followed. Both no LIMIT without OFFSET and a LIMIT without OFFSET try it.
    bool try_fetch = form != LimitForm::WithOffset;
    if (form == LimitForm::None && keyword("OFFSET", pos, expected))
    {
        if (!parseSingleExpression(pos, clauses.limit_offset, expected))
            return false;
        try_fetch = parseRowOrRows(pos, expected);
    }

    if (try_fetch && !parseFetch(pos, expected, select, clauses))
        return false;

    /// DISTINCT ON (list) is LIMIT 1 BY list.
    if (clauses.distinct_on)
    {
        // parseFirstLimit has already thrown when LIMIT BY and DISTINCT ON were both written, so
        // no existing LIMIT BY list is replaced here.
        clauses.limit_by_list = std::move(clauses.distinct_on);
        clauses.distinct_on.reset();
        clauses.limit_by_length = std::make_shared<ASTLiteral>(FieldVal(UInt64(1)));
    }

    // TOP 5 ends up as LIMIT 5; TOP together with a plain LIMIT was already rejected in
    // parseFirstLimit.
    if (clauses.top_length)
        clauses.limit_length = clauses.top_length;

    /// LIMIT n BY x LIMIT m
    if (keyword("LIMIT", pos, expected))
    {
        // A second LIMIT is accepted only after a LIMIT BY and while no plain length exists.
        // SELECT DISTINCT ON (a) x ... LIMIT 10 passes because DISTINCT ON became LIMIT 1 BY just
        // above, while a length from TOP or FETCH makes it fail.
        if (!clauses.limit_by_length || clauses.limit_length)
            return false;
        if (!parseSingleExpression(pos, clauses.limit_length, expected))
            return false;
        if (token(TokenType::Comma, pos, expected))
        {
            clauses.limit_offset = clauses.limit_length;
            if (!parseSingleExpression(pos, clauses.limit_length, expected))
                return false;
        }
        else if (keyword("OFFSET", pos, expected))
        {
            if (!parseSingleExpression(pos, clauses.limit_offset, expected))
                return false;
        }
        if (keyword("WITH TIES", pos, expected))
            select._limit_with_ties = true;
    }

    // This one check covers WITH TIES whether it came from TOP, LIMIT, FETCH or the second LIMIT.
    if (!clauses.order_by && select._limit_with_ties)
        throwClauseConflict("Can not use WITH TIES without ORDER BY");
    return true;
}

// distinct_on and top_length are not moved here because parseLimits has already folded them into
// the limit fields.
void storeClauses(ASTSelectQuery & select, SelectClauses & clauses)
{
    select._with_expr = std::move(clauses.with);
    select._select_expr = std::move(clauses.select_list);
    select._table_expr = std::move(clauses.tables);
    select._prewhere_expr = std::move(clauses.prewhere);
    select._where_expr = std::move(clauses.where);
    select._group_expr = std::move(clauses.group_by);
    select._having_expr = std::move(clauses.having);
    select._window_expr = std::move(clauses.window);
    select._order_expr = std::move(clauses.order_by);
    select._limit_by_offset = std::move(clauses.limit_by_offset);
    select._limit_by_length = std::move(clauses.limit_by_length);
    select._limit_by_expr = std::move(clauses.limit_by_list);
    select._limit_offset = std::move(clauses.limit_offset);
    select._limit_length = std::move(clauses.limit_length);
    select._settings = std::move(clauses.settings);
    select._interpolate_expr = std::move(clauses.interpolate);
}

/// KEYWORD expression: an optional clause whose value must follow its keyword.
bool parseOptionalExpressionClause(StaticText word, IParser::Pos & pos, ASTPtr & value, Expected & expected)
{
    // A missing keyword is no error, but a keyword without a following expression fails the block.
    if (!keyword(word, pos, expected))
        return true;
    return parseSingleExpression(pos, value, expected);
}

}

const char * ParserSelectQuery::getName() const
{
    return "select query";
}

/// [WITH list] [FROM tables] SELECT [ALL] [DISTINCT [ON (list)]] [TOP n [WITH TIES]] list
/// [FROM tables] [PREWHERE e] [WHERE e] [GROUP BY ...] [WITH ...] [HAVING e] [WINDOW ...]
/// [ORDER BY ... [INTERPOLATE ...]] [LIMIT ...] [OFFSET ... FETCH ...] [LIMIT ...] [SETTINGS ...]
bool ParserSelectQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Opens the outcome table for union subqueries on this token array, or joins the one already
    // active, so a bracketed subquery met anywhere in this block is parsed once for each start
    // token.
    SelectWithUnionOutcomes subquery_outcomes(pos._tokens);

    auto select = std::make_shared<ASTSelectQuery>();
    SelectClauses clauses;

    if (keyword("WITH", pos, expected) && !parseWithList(pos, clauses.with, expected))
        return false;

    // A FROM written before SELECT fills tables, and the FROM after the select list is then not
    // looked for.
    if (keyword("FROM", pos, expected) && !ParserTablesInSelectQuery(false).parse(pos, clauses.tables, expected))
        return false;

    if (!keyword("SELECT", pos, expected))
        return false;
    if (!parseDistinct(pos, expected, *select, clauses))
        return false;
    if (!parseTop(pos, expected, *select, clauses))
        return false;
    // The select list must hold at least one expression.
    if (!ParserNotEmptyExpressionList(true, false, true).parse(pos, clauses.select_list, expected))
        return false;

    if (!clauses.tables && keyword("FROM", pos, expected)
        && !ParserTablesInSelectQuery(true).parse(pos, clauses.tables, expected))
        return false;

    // Clauses are tried only in this order. A clause written out of order is left unread, and the
    // caller meets it as the next token.
    if (!parseOptionalExpressionClause("PREWHERE", pos, clauses.prewhere, expected))
        return false;
    if (!parseOptionalExpressionClause("WHERE", pos, clauses.where, expected))
        return false;
    if (!parseGroupBy(pos, expected, *select, clauses, _leave_view_check_option))
        return false;
    if (!parseOptionalExpressionClause("HAVING", pos, clauses.having, expected))
        return false;
    if (keyword("WINDOW", pos, expected) && !ParserWindowList().parse(pos, clauses.window, expected))
        return false;
    if (!parseOrderBy(pos, expected, *select, clauses))
        return false;
    if (!parseLimits(pos, expected, *select, clauses))
        return false;
    if (keyword("SETTINGS", pos, expected) && !ParserSetQuery(true).parse(pos, clauses.settings, expected))
        return false;

    // Subtrees reach the node only here, after every check and conversion; an earlier false return
    // drops the partly filled node.
    storeClauses(*select, clauses);
    node = std::move(select);
    return true;
}

}
