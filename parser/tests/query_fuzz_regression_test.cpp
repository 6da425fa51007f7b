#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/parse_query.h"
#include "parser/tests/query_statement_parser.h"

using namespace vexo::sql;

namespace
{

/// Parses a request with the query statements; returns the success flags.
std::vector<bool> parseRequest(const std::string & query)
{
    vexo::sql::testing::QueryStatementParser parser;
    std::vector<ParserResType> results;
    parseMultiQueryForCorvane(parser, query, query.size(), results);
    std::vector<bool> flags;
    for (const auto & result : results)
    {
        flags.push_back(std::get<2>(result));
        if (const auto & tree = std::get<0>(result))
            tree->clone();
    }
    return flags;
}

TEST(QueryRequests, StatementsOneAfterAnother)
{
    EXPECT_EQ(parseRequest("SELECT 1; INSERT INTO t VALUES (1); DELETE FROM t; UPDATE t SET a = 1; SET a = 1"),
              (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(parseRequest("SELECT 1; SELEC 2; SELECT 3"), (std::vector<bool>{true, false}));
}

/// Deep nesting through every recursive path ends cleanly: a parse or a
/// failed statement, never an exhausted stack.
TEST(QueryRequests, DeepNestingFailsCleanly)
{
    const size_t depth = 10000;
    auto repeat = [](const std::string & s, size_t n)
    {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };

    const std::string requests[] = {
        "SELECT " + repeat("(SELECT ", depth) + "1" + repeat(")", depth),
        "SELECT * FROM " + repeat("(SELECT * FROM ", depth) + "t" + repeat(")", depth),
        repeat("(", depth) + "SELECT 1" + repeat(")", depth),
        "SELECT " + repeat("(", depth) + "1" + repeat(")", depth),
        "UPDATE " + repeat("(", depth) + "t" + repeat(")", depth) + " SET a = 1",
        "DELETE FROM t USING " + repeat("(", depth) + "t" + repeat(")", depth),
        "INSERT INTO t " + repeat("(SELECT ", depth) + "1" + repeat(")", depth),
        "SELECT * FROM " + repeat("(EXPLAIN AST ", depth),
        "SELECT 1 " + repeat("UNION SELECT 1 ", depth),
        "UPDATE t0 " + repeat("JOIN t ON a ", depth) + "SET a = 1",
    };
    for (const auto & request : requests)
        EXPECT_EQ(parseRequest(request).size(), 1u) << request.substr(0, 40);
}

}
