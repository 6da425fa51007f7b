/*
 * Feeds multi-statement requests through the query statement parser and checks the success flags
 * it reports for each statement. parseRequest collects one flag per reported statement and clones
 * each tree. The tests cover three cases: statement sequences, very deep nesting along each
 * recursive rule, and bracketed subqueries whose possible readings multiply with depth. A failed
 * statement is the last one reported, so the length of the returned vector also shows where
 * parsing stopped.
 */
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
        // Each built tree is cloned too, so the deep trees below go through clone and not only
        // through the parser; the check skips statements that left no tree.
        if (const auto & tree = std::get<0>(result))
            tree->clone();
    }
    return flags;
}

TEST(QueryRequests, StatementsOneAfterAnother)
{
    EXPECT_EQ(parseRequest("SELECT 1; INSERT INTO t VALUES (1); DELETE FROM t; UPDATE t SET a = 1; SET a = 1"),
              (std::vector<bool>{true, true, true, true, true}));
    // The misspelled second statement fails and nothing is reported after it, so "SELECT 3" never
    // appears and the vector stops at {true, false}.
    EXPECT_EQ(parseRequest("SELECT 1; SELEC 2; SELECT 3"), (std::vector<bool>{true, false}));
}

/// Deep nesting through every recursive path ends cleanly: a parse or a
/// failed statement, never an exhausted stack.
TEST(QueryRequests, DeepNestingFailsCleanly)
{
    // Ten thousand levels, with each request below driving a different recursive rule.
    const size_t depth = 10000;
    auto repeat = [](const std::string & s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };

    // Most requests close every bracket they open. The EXPLAIN AST one never closes, and the UNION
    // and JOIN ones grow long rather than deep.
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
    // Exactly one flag, true or false, means the single statement ended with a result. The message
    // shows only the first 40 characters of the huge request.
    for (const auto & request : requests)
        EXPECT_EQ(parseRequest(request).size(), 1u) << request.substr(0, 40);
}

/// Nested brackets that open subqueries: each bracket can be read as a
/// subquery or as a bracketed expression, and the query inside was parsed
/// again for every way of reading the brackets around it (exponential time).
TEST(QueryRequests, NestedSubqueryBracketsParseInPolynomialTime)
{
    // The length is passed explicitly so all 225 bytes are kept exactly as written.
    const std::string found_by_fuzzing(
        "\x57\x49\x54\x48\x20\x20\x78\x28\x28\x28\x28\x28\x28\x28\x28\x28\x53\x45\x4c\x45\x43\x54\x20\x28\x28\x28\x28"
        "\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28"
        "\x28\x53\x45\x4c\x45\x43\x54\x28\x28\x28\x28\x28\x28\x28\x28\x28\x53\x45\x4c\x45\x43\x54\x20\x28\x28\x28\x28"
        "\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28"
        "\x28\x53\x45\x4c\x45\x43\x54\x20\xcc\xdf\x74\x75\x70\x6c\x46\x52\x4f\x4d\x20\x28\xe2\x88\x92\x45\x58\x50\x20"
        "\x32\x4d\x5c\x20\x50\x49\xc2\x50\x45\x4c\x49\x4e\x45\xfa\x20\x68\x65\x61\x64\x65\x72\x20\xff\xff\xff\xff\xff"
        "\xff\xff\x45\x43\x54\x20\x20\xcc\xdf\x74\x75\x70\x6c\x46\x52\x4f\x4d\x20\x28\xe2\x88\x92\x45\x58\x50\x20\x32"
        "\x4d\x5c\x20\x50\x49\xc2\x50\x45\x4c\x49\x4e\x45\xfa\x20\x68\x65\x61\x64\x65\x72\x20\xff\xff\xff\xff\xff\xff"
        "\xff\x45\x43\x54\x20\x40\x4e\x20\x20",
        225);
    EXPECT_EQ(parseRequest(found_by_fuzzing).size(), 1u);

    std::string nested = "SELECT ";
    std::string with_prefix = "WITH";
    // At 40 levels, each "((SELECT " adds two brackets that can each be a subquery or an
    // expression, so reparsing every reading would take on the order of 2^40 attempts; with_prefix
    // puts four brackets at each level.
    for (int i = 0; i < 40; ++i)
    {
        nested += "((SELECT ";
        with_prefix += "((((SELECT ";
    }
    // None of these close their brackets, so each must fail, and must do so quickly.
    EXPECT_EQ(parseRequest(nested), std::vector<bool>{false});
    EXPECT_EQ(parseRequest(with_prefix), std::vector<bool>{false});
    // substr(4) drops "WITH", which puts the bare bracket chain where SET, INSERT VALUES and
    // UPDATE expect a value.
    EXPECT_EQ(parseRequest("SET a = 1, b = SELECT" + with_prefix.substr(4)), std::vector<bool>{false});
    EXPECT_EQ(parseRequest("INSERT INTO t VALUES (" + with_prefix.substr(4)), std::vector<bool>{false});
    EXPECT_EQ(parseRequest("UPDATE t SET a = " + with_prefix.substr(4)), std::vector<bool>{false});

    // This closed variant reads "SELECT ((SELECT 1 + ((SELECT 1 + ... 1) + 1) + 1)". At each level
    // the inner bracket ends the subquery and the outer one wraps it plus one, so the whole
    // request must parse.
    std::string closed = "SELECT ";
    for (int i = 0; i < 40; ++i)
        closed += "((SELECT 1 + ";
    closed += "1";
    for (int i = 0; i < 40; ++i)
        closed += ") + 1)";
    EXPECT_EQ(parseRequest(closed), std::vector<bool>{true});
}

}
