/*
 * Parses EXPLAIN [kind] [settings] [query] into an ASTExplainQuery. Only the EXPLAIN keyword is
 * required. The kind defaults to QueryPlan, and a settings list and an explained SELECT are each
 * attached only when they parse. Once EXPLAIN matches, the parse succeeds.
 */
#include "parser/parser_explain_query.h"

#include "parser/ast_explain_query.h"
#include "parser/common_parsers.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_set_query.h"

namespace vexo::sql
{

namespace
{

struct ExplainKindWord
{
    StaticText keyword;
    ASTExplainQuery::ExplainKind kind;
};

/// Tried in this order; the first match wins.
constexpr ExplainKindWord explain_kind_words[] = {
    {"AST", ASTExplainQuery::ParsedAST},
    {"SYNTAX", ASTExplainQuery::AnalyzedSyntax},
    {"QUERY TREE", ASTExplainQuery::QueryTree},
    {"PIPELINE", ASTExplainQuery::QueryPipeline},
    {"PLAN", ASTExplainQuery::QueryPlan},
    {"ESTIMATE", ASTExplainQuery::QueryEstimates},
    {"TABLE OVERRIDE", ASTExplainQuery::TableOverride},
    {"CURRENT TRANSACTION", ASTExplainQuery::CurrentTransaction},
};

}

const char * ParserExplainQuery::getName() const
{
    return "explain";
}

/// EXPLAIN [kind] [name = value, ...] [query]
bool ParserExplainQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserKeyword("EXPLAIN").ignore(pos, expected))
        return false;

    auto kind = ASTExplainQuery::QueryPlan;
    for (const auto & word : explain_kind_words)
    {
        // Words are tried in table order and the first match ends the search; when none matches,
        // the QueryPlan default stays.
        if (ParserKeyword(word.keyword).ignore(pos, expected))
        {
            kind = word.kind;
            break;
        }
    }

    auto explain = std::make_shared<ASTExplainQuery>(kind);

    ASTPtr settings;
    // Settings are optional: a failed settings parse leaves _ast_settings unset and the parse goes
    // on.
    if (ParserSetQuery(true).parse(pos, settings, expected))
        explain->_ast_settings = std::move(settings);

    /// The explained query, when one follows: (EXPLAIN AST SELECT 1).
    ASTPtr query;
    if (ParserSelectWithUnionQuery().parse(pos, query, expected))
        explain->_query = std::move(query);

    node = std::move(explain);
    // Nothing after EXPLAIN can fail the parse, so (EXPLAIN) alone also gives a QueryPlan node
    // without a query.
    return true;
}

}
