/*
 * Parses the FROM part of a SELECT as an ASTTablesInSelectQuery whose children are
 * ASTTablesInSelectQueryElement nodes. The first element is a bare table expression. Each later
 * element is an ARRAY JOIN, a comma join or a keyword join, and a join element carries its table
 * expression plus an ASTTableJoin with locality, strictness, kind and condition. Join words are
 * read silently, then checkJoinKind fills in the default kind and rejects contradictory words
 * before JOIN itself is required.
 */
#include "parser/parser_tables_in_select_query.h"

#include "common/exception.h"
#include "parser/ast_tables_in_select_query.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/keyword_check.h"
#include "parser/parser_sample_ratio.h"

namespace vexo::sql
{

namespace
{

/// One alternative of a table expression, with its optional alias.
bool parseWithAlias(IParser && element, bool allow_alias_without_as_keyword, IParser::Pos & pos, ASTPtr & node,
                    Expected & expected)
{
    return ParserWithOptionalAlias(element, allow_alias_without_as_keyword).parse(pos, node, expected);
}

struct JoinKindWord
{
    StaticText keyword;
    JoinKind kind;
};

constexpr JoinKindWord join_kind_words[] = {
    {"INNER", JoinKind::Inner}, {"LEFT", JoinKind::Left},   {"RIGHT", JoinKind::Right},
    {"FULL", JoinKind::Full},   {"CROSS", JoinKind::Cross}, {"PASTE", JoinKind::Paste},
};

/// [GLOBAL | LOCAL] [strictness] [kind] [strictness] [OUTER], all read silently.
/// Returns whether a kind word was written.
bool parseJoinWords(IParser::Pos & pos, ASTTableJoin & join)
{
    // GLOBAL or LOCAL may only come first, and neither is required.
    if (parseKeywordSilently(pos, "GLOBAL"))
        join._locality = JoinLocality::Global;
    else if (parseKeywordSilently(pos, "LOCAL"))
        join._locality = JoinLocality::Local;

    // Strictness is read both before and after the kind, so ANY LEFT JOIN and LEFT ANY JOIN give
    // the same result; when both places hold a word, the later one wins.
    ParserTablesInSelectQueryElement::parseJoinStrictness(pos, join);

    bool kind_given = false;
    // Only the first matching kind word is taken.
    for (const auto & word : join_kind_words)
    {
        if (parseKeywordSilently(pos, word.keyword))
        {
            join._kind = word.kind;
            kind_given = true;
            break;
        }
    }

    ParserTablesInSelectQueryElement::parseJoinStrictness(pos, join);

    // OUTER is consumed only after LEFT, RIGHT or FULL; after any other kind OUTER is left in
    // place, and JOIN is then not found.
    if (kind_given && (join._kind == JoinKind::Left || join._kind == JoinKind::Right || join._kind == JoinKind::Full))
        parseKeywordSilently(pos, "OUTER");
    return kind_given;
}

/// Defaults the kind and rejects contradictory strictness words.
void checkJoinKind(ASTTableJoin & join, bool kind_given)
{
    const bool semi_or_anti = join._strictness == JoinStrictness::Semi || join._strictness == JoinStrictness::Anti;
    if (!kind_given)
    {
        // Without a kind word, SEMI or ANTI imply LEFT and anything else INNER, so ANTI JOIN t
        // becomes a left anti join; nothing is rejected in this case.
        join._kind = semi_or_anti ? JoinKind::Left : JoinKind::Inner;
        return;
    }
    if (join._strictness == JoinStrictness::Unspecified)
        return;
    // The checks below apply only when both a kind and a strictness were written; for example ANY
    // CROSS JOIN and SEMI FULL JOIN throw.
    if (join._kind == JoinKind::Cross || join._kind == JoinKind::Paste)
        throw InternalException("You must not specify ANY or ALL for %s JOIN.", toString(join._kind));
    if (semi_or_anti && join._kind != JoinKind::Left && join._kind != JoinKind::Right)
        throw InternalException("SEMI|ANTI JOIN should be LEFT or RIGHT.");
}

/// USING (list) | USING list | ON expression
bool parseJoinCondition(IParser::Pos & pos, ASTTableJoin & join, Expected & expected)
{
    if (keyword("USING", pos, expected))
    {
        // USING accepts its list with or without brackets, but an opening bracket requires the
        // closing one after the list.
        const bool bracketed = ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected);
        if (!ParserExpressionList(false, false, false).parse(pos, join._using_expression_list, expected))
            return false;
        return !bracketed || ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected);
    }
    if (keyword("ON", pos, expected))
        return ParserExpression(false).parse(pos, join._on_expression, expected);
    // Neither USING nor ON is present; the caller fails the element, since it only asks for a
    // condition when one is required.
    return false;
}

}

const char * ParserTablesInSelectQuery::getName() const
{
    return "table, table function, subquery or list of joined tables";
}

/// table_expression { , table_expression | join | ARRAY JOIN ... }
bool ParserTablesInSelectQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto tables = std::make_shared<ASTTablesInSelectQuery>();

    ASTPtr element;
    // The first element is parsed in first mode, so it can only be a table expression, never a
    // comma, JOIN or ARRAY JOIN.
    if (!ParserTablesInSelectQueryElement(true, _allow_alias_without_as_keyword).parse(pos, element, expected))
        return false;
    tables->_children.push_back(std::move(element));

    // Later elements are read until one fails; each successful parse assigns element anew after
    // the previous node was moved out.
    while (ParserTablesInSelectQueryElement(false, _allow_alias_without_as_keyword).parse(pos, element, expected))
        tables->_children.push_back(std::move(element));

    node = std::move(tables);
    return true;
}

const char * ParserTablesInSelectQueryElement::getName() const
{
    return "table, table function, subquery or list of joined tables";
}

void ParserTablesInSelectQueryElement::parseJoinStrictness(Pos & pos, ASTTableJoin & table_join)
{
    struct StrictnessWord
    {
        StaticText keyword;
        JoinStrictness strictness;
    };
    static constexpr StrictnessWord words[] = {
        {"ANY", JoinStrictness::Any},   {"ALL", JoinStrictness::All},   {"ASOF", JoinStrictness::Asof},
        {"SEMI", JoinStrictness::Semi}, {"ANTI", JoinStrictness::Anti}, {"ONLY", JoinStrictness::Anti},
    };
    for (const auto & word : words)
    {
        if (parseKeywordSilently(pos, word.keyword))
        {
            table_join._strictness = word.strictness;
            return;
        }
    }
}

/// first: table_expression
/// further: ARRAY JOIN ... | , table_expression | [locality] [strictness] [kind] JOIN table_expression [condition]
bool ParserTablesInSelectQueryElement::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto element = std::make_shared<ASTTablesInSelectQueryElement>();

    if (_is_first)
    {
        if (!ParserTableExpression(_allow_alias_without_as_keyword).parse(pos, element->_table_expression, expected))
            return false;
        node = std::move(element);
        return true;
    }

    // ARRAY JOIN is tried before the join words, so LEFT ARRAY JOIN is not consumed as a LEFT join
    // that then lacks JOIN.
    if (ParserArrayJoin().parse(pos, element->_array_join, expected))
    {
        node = std::move(element);
        return true;
    }

    auto join = std::make_shared<ASTTableJoin>();
    // A comma is checked on the raw token and skipped directly; it sets the Comma kind and needs
    // no JOIN keyword.
    if (pos->_type == TokenType::Comma)
    {
        join->_kind = JoinKind::Comma;
        ++pos;
    }
    else
    {
        const bool kind_given = parseJoinWords(pos, *join);
        // The kind check runs before JOIN is required, so contradictory words such as ANY CROSS
        // throw even when no JOIN follows.
        checkJoinKind(*join, kind_given);
        if (!keyword("JOIN", pos, expected))
            return false;
    }

    if (!ParserTableExpression(_allow_alias_without_as_keyword).parse(pos, element->_table_expression, expected))
        return false;

    // Cross, comma and paste joins take no ON or USING; every other kind must have one.
    const bool needs_condition
        = join->_kind != JoinKind::Cross && join->_kind != JoinKind::Comma && join->_kind != JoinKind::Paste;
    if (needs_condition && !parseJoinCondition(pos, *join, expected))
        return false;

    element->_table_join = std::move(join);
    node = std::move(element);
    return true;
}

const char * ParserTableExpression::getName() const
{
    return "table or subquery or table function";
}

/// ( subquery ) | function(...) | [db.]table | 'table', each [alias], then [FINAL] [SAMPLE r [OFFSET r]]
bool ParserTableExpression::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto table = std::make_shared<ASTTableExpression>();
    const bool alias_flag = _allow_alias_without_as_keyword;

    // Alternatives are tried in this order; a function call comes before a plain identifier, so a
    // name followed by brackets is read as a table function rather than as a table name with
    // leftover brackets.
    if (!parseWithAlias(ParserSubquery(), alias_flag, pos, table->_subquery, expected)
        && !parseWithAlias(ParserFunction(false, true), alias_flag, pos, table->_table_function, expected)
        && !parseWithAlias(ParserCompoundIdentifier(true), alias_flag, pos, table->_database_and_table_name, expected)
        && !parseWithAlias(ParserTableAsStringLiteralIdentifier(), alias_flag, pos, table->_database_and_table_name,
                           expected))
        return false;

    // FINAL must come before SAMPLE, and OFFSET is read only after a SAMPLE ratio.
    if (keyword("FINAL", pos, expected))
        table->_final = true;

    if (keyword("SAMPLE", pos, expected))
    {
        if (!ParserSampleRatio().parse(pos, table->_sample_size, expected))
            return false;
        if (keyword("OFFSET", pos, expected) && !ParserSampleRatio().parse(pos, table->_sample_offset, expected))
            return false;
    }

    node = std::move(table);
    return true;
}

const char * ParserArrayJoin::getName() const
{
    return "array join";
}

/// LEFT ARRAY JOIN list | [INNER] ARRAY JOIN list
bool ParserArrayJoin::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto array_join = std::make_shared<ASTArrayJoin>();

    if (keyword("LEFT ARRAY JOIN", pos, expected))
        array_join->_kind = ASTArrayJoin::Kind::Left;
    else
    {
        // INNER is optional and sets nothing, so the kind keeps its default; only LEFT ARRAY JOIN
        // sets Left.
        keyword("INNER", pos, expected);
        if (!keyword("ARRAY JOIN", pos, expected))
            return false;
    }

    if (!ParserExpressionList(false, false, false).parse(pos, array_join->_expression_list, expected))
        return false;

    node = std::move(array_join);
    return true;
}

}
