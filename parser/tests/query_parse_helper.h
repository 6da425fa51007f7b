#pragma once

#include <string>
#include <string_view>

#include "parser/iparser_base.h"
#include "parser/token_iterator.h"

/// Runs one grammar rule over a whole text, the way the statement tests need it.

namespace vexo::sql::testing
{

struct RuleResult
{
    bool matched = false;
    ASTPtr node;
    std::string rest; /// the text the rule left unread, from its first token on
};

inline RuleResult parseWithRule(IParser & rule, std::string_view text)
{
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;
    RuleResult result;
    result.matched = rule.parse(pos, result.node, expected);
    const char * rest_begin = pos->_begin ? pos->_begin : text.data() + text.size();
    result.rest.assign(rest_begin, text.data() + text.size());
    return result;
}

/// True when the rule matched and read the whole text.
inline bool parsesWhole(IParser & rule, std::string_view text, ASTPtr * node = nullptr)
{
    auto result = parseWithRule(rule, text);
    if (node)
        *node = result.node;
    return result.matched && result.rest.empty();
}

}

#include "common/tests/internal_error.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

/// Each case's input through `print` must give its printed form (PrintCase
/// comes from expression_test_support.h).
template <typename Print, typename Cases>
void expectPrinted(Print && print, const Cases & cases)
{
    for (const PrintCase & c : cases)
        EXPECT_EQ(print(c.input), c.printed) << c.input;
}

template <typename Print>
void expectPrinted(Print && print, std::initializer_list<PrintCase> cases)
{
    expectPrinted<Print, std::initializer_list<PrintCase>>(std::forward<Print>(print), cases);
}

/// The printed tree, then " | " and the unread text when the rule stopped
/// early; "<failed>" when it did not match.
inline std::string printWithRest(IParser & rule, std::string_view text)
{
    auto result = parseWithRule(rule, text);
    if (!result.matched)
        return "<failed>";
    return printTree(result.node) + (result.rest.empty() ? "" : " | " + result.rest);
}

/// printWithRest with a rule of type `Rule` made for the call.
template <typename Rule>
std::string printWithRule(std::string_view text)
{
    Rule rule;
    return printWithRest(rule, text);
}

/// The message of the internal error that parsing `text` with a rule of type
/// `Rule` raises; "<no error>" when it raises none.
template <typename Rule>
std::string internalErrorOfRule(std::string_view text)
{
    return test_support::internalErrorOf([&] {
               Rule rule;
               parseWithRule(rule, text);
           })
        .value_or("<no error>");
}

}
