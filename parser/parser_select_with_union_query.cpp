#include "parser/parser_select_with_union_query.h"

#include "parser/ast_expression_list.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/expression_list_parsers.h"
#include "parser/query_depth_guard.h"

namespace vexo::sql
{

namespace
{

/// element { (UNION | EXCEPT | INTERSECT) [ALL | DISTINCT] element }
bool parseUnion(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserUnionList union_list;
    ASTPtr list_node;
    if (!union_list.parse(pos, list_node, expected))
        return false;

    auto & list = list_node->Cast<ASTExpressionList>();

    /// A bracketed union standing alone is returned as it is, without a new level.
    if (list._children.size() == 1 && list._children.front()->_kind == ASTSelectWithUnionQuery::KIND)
    {
        node = list._children.front();
        return true;
    }

    auto query = std::make_shared<ASTSelectWithUnionQuery>();
    query->_list_selects = std::move(list_node);
    query->_list_of_modes = union_list.getUnionModes();
    node = std::move(query);
    return true;
}

}

thread_local SelectWithUnionOutcomes * SelectWithUnionOutcomes::current = nullptr;

SelectWithUnionOutcomes::SelectWithUnionOutcomes(const Tokens * tokens) : _previous(current)
{
    if (!current || current->_tokens != tokens)
    {
        _tokens = tokens;
        current = this;
    }
}

SelectWithUnionOutcomes::~SelectWithUnionOutcomes()
{
    current = _previous;
}

const SelectWithUnionOutcomes::Outcome * SelectWithUnionOutcomes::find(size_t index) const
{
    auto it = _outcomes.find(index);
    return it == _outcomes.end() ? nullptr : &it->second;
}

void SelectWithUnionOutcomes::remember(size_t index, Outcome outcome)
{
    _outcomes[index] = std::move(outcome);
}

const char * ParserSelectWithUnionQuery::getName() const
{
    return "select query, possibly with union";
}

bool ParserSelectWithUnionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// Queries nest through subqueries; stop before the stack runs out.
    checkQueryNestingDepth();

    SelectWithUnionOutcomes scope(pos._tokens);
    auto & outcomes = SelectWithUnionOutcomes::active();
    const size_t begin_index = pos.GetIndex();

    if (const auto * known = outcomes.find(begin_index))
    {
        if (!known->matched)
            return false;
        node = known->node->clone();
        while (pos.GetIndex() < known->end_index)
            ++pos;
        return true;
    }

    /// The table keeps the very tree it returns here and only reads it from
    /// then on; a later lookup gets a copy. No rule changes a query tree it
    /// was given, and keeping a copy instead would cost a clone of every
    /// query and subquery parsed.
    const bool matched = parseUnion(pos, node, expected);
    outcomes.remember(begin_index, {matched, matched ? node : ASTPtr{}, pos.GetIndex()});
    return matched;
}

}
