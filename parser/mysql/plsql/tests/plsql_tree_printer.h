#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "parser/iast.h"
#include "parser/iparser_base.h"
#include "parser/tests/expression_test_support.h"

/// Test helper: prints stored-program trees as text that reads like the
/// program. A block prints as "[label: ]KIND ..." with its body as a list
/// [item, item]; IF and CASE branches print in the order the tree keeps
/// them. Other kinds go through the shared printer.
/// The expect helpers check a table of inputs against their printed trees.

namespace vexo::sql::testing
{

std::string printPlSql(const ASTPtr & node);

/// The tree of `text` parsed with `rule`, then " | " and the unread text when
/// the rule stopped early; "<failed>" when it did not match.
std::string printPlSqlRule(IParser & rule, std::string_view text);

/// printPlSqlRule with the top statement rule, so that the order in which
/// the dispatchers try their members is part of the outcome.
std::string printPlSqlStatement(std::string_view text);

/// A reader function of the grammar that is no rule class of its own.
using PlSqlReader = bool (*)(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// printPlSqlRule for a reader, run as a rule: the position is restored when it fails.
std::string printPlSqlReader(PlSqlReader reader, std::string_view text);

/// Each case through printPlSqlRule, with a new Rule(args...) for each.
template <typename Rule, typename... Args>
void expectPlSqlRule(std::initializer_list<PrintCase> cases, const Args &... args)
{
    for (const PrintCase & c : cases)
    {
        Rule rule(args...);
        EXPECT_EQ(printPlSqlRule(rule, c.input), c.printed) << c.input;
    }
}

/// Each case through printPlSqlStatement.
void expectPlSqlStatements(std::initializer_list<PrintCase> cases);

}
