#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "parser/mysql/tests/account_tree_printer.h"
#include "parser/tests/expression_test_support.h"

/// Table checks of the account statement tests.
namespace vexo::sql::testing
{

/// Each input through parseAccount with a fresh parser must print as given.
template <typename Parser>
void expectAccountTrees(Parser && parser, std::initializer_list<PrintCase> cases)
{
    for (const auto & c : cases)
        EXPECT_EQ(parseAccount(parser, c.input), c.printed) << "input: " << c.input;
}

}
