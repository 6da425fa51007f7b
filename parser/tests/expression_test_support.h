#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "parser/ast_asterisk.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_subquery.h"
#include "parser/iparser_base.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

/// Helpers of the expression grammar tests and benchmarks.
namespace vexo::sql::testing
{

/// The tree, followed by " <stopped at: REST>" when the rule stopped before the end.
inline std::string parseTree(IParser & parser, std::string_view text, uint32_t max_depth = 0)
{
    const RuleOutcome outcome = runRule(parser, text, max_depth);
    if (!outcome.matched)
        return "<failed>";
    std::string out = printTree(outcome.node);
    if (!outcome.consumed_all)
        out += " <stopped at: " + outcome.rest + ">";
    return out;
}

/// One input and the text it must print as.
struct PrintCase
{
    const char * input;
    const char * printed;
};

/// Each input through parseAndPrint: a rule that stops early prints only the unread rest.
inline void checkPrinted(IParser & parser, const PrintCase & c)
{
    EXPECT_EQ(parseAndPrint(parser, c.input), c.printed) << "input: " << c.input;
}

inline void checkPrinted(IParser & parser, std::initializer_list<PrintCase> cases)
{
    for (const auto & c : cases)
        checkPrinted(parser, c);
}

/// Each input through parseTree: a rule that stops early prints its tree and the unread rest.
inline void expectTrees(IParser & parser, std::initializer_list<PrintCase> cases)
{
    for (const auto & c : cases)
        EXPECT_EQ(parseTree(parser, c.input), c.printed) << "input: " << c.input;
}

inline std::string repeat(std::string_view piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

/// The argument list of a function node.
inline ASTPtrs & functionArgumentList(const ASTPtr & function)
{
    return function->Cast<ASTFunction>()._func_info->_arguments->Cast<ASTExpressionList>()._children;
}

inline const ASTPtrs & functionArguments(const ASTPtr & function)
{
    return functionArgumentList(function);
}

inline const ASTPtr & asteriskExpression(const ASTPtr & asterisk)
{
    return asterisk->Cast<ASTAsterisk>()._expression;
}

/// The sub-nodes an expression tree owns (function information members,
/// list elements, identifier parameters, subquery children).
inline std::vector<ASTPtr *> childSlots(const ASTPtr & node)
{
    std::vector<ASTPtr *> slots;
    auto add_list = [&slots](ASTPtrs & list) {
        for (auto & child : list)
            slots.push_back(&child);
    };
    switch (node->_kind)
    {
        case T_Function:
            if (auto & info = node->Cast<ASTFunction>()._func_info)
                for (ASTPtr * slot :
                     {&info->_arguments, &info->_parameters, &info->_filter_expr, &info->_window_definition})
                    slots.push_back(slot);
            break;
        case T_ExpressionList:
            add_list(node->Cast<ASTExpressionList>()._children);
            break;
        case T_Identifier:
            add_list(node->Cast<ASTIdentifier>()._name_params);
            break;
        case T_Subquery:
            add_list(node->Cast<ASTSubquery>()._children);
            break;
        case T_Asterisk:
            slots.push_back(&node->Cast<ASTAsterisk>()._transformers);
            break;
        default:
            break;
    }
    return slots;
}

/// Every node of the tree, by address.
inline void collectNodes(const ASTPtr & root, std::set<const IAST *> & nodes)
{
    std::vector<ASTPtr> stack{root};
    while (!stack.empty())
    {
        ASTPtr node = std::move(stack.back());
        stack.pop_back();
        if (!node || !nodes.insert(node.get()).second)
            continue;
        for (ASTPtr * slot : childSlots(node))
            stack.push_back(*slot);
    }
}

/// Takes a very deep tree apart without recursion, so that releasing it does
/// not run one destructor inside another for every level.
inline void releaseDeepTree(ASTPtr root)
{
    std::vector<ASTPtr> stack;
    stack.push_back(std::move(root));
    while (!stack.empty())
    {
        ASTPtr node = std::move(stack.back());
        stack.pop_back();
        if (!node)
            continue;
        for (ASTPtr * slot : childSlots(node))
            stack.push_back(std::move(*slot));
        if (node->_kind == T_ExpressionList)
            node->Cast<ASTExpressionList>()._children.clear();
    }
}

}
