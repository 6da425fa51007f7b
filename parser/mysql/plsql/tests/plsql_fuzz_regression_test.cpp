#include <gtest/gtest.h>

#include <bitset>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parser/fuzz/plsql_rules_entry.h"
#include "parser/my_parser_query.h"
#include "parser/parse_query.h"
#include "parser/tests/expression_test_support.h"

/// Replays the seeds and every saved finding of the stored-program fuzz
/// target through the same entry the fuzzer ran. A seed ("seed_" in its
/// name) is a real stored program its rule must accept; a finding only has
/// to end cleanly.

namespace
{

using vexo::sql::testing::repeat;

bool replay(const std::string & bytes)
{
    return vexo::sql::fuzz::parsePlSqlRule(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

std::string readFile(const std::filesystem::path & path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Every rule has a seed, every seed parses, and no input crashes.
TEST(PlSqlFuzzRegressions, SavedInputs)
{
    constexpr size_t rule_count = std::size(vexo::sql::fuzz::PLSQL_RULES);
    std::bitset<rule_count> seeded;
    for (const auto & entry : std::filesystem::directory_iterator(PLSQL_FUZZ_SEEDS))
    {
        const std::string name = entry.path().filename().string();
        const std::string bytes = readFile(entry.path());
        const bool matched = replay(bytes);
        if (name.starts_with("seed_") && !bytes.empty())
        {
            EXPECT_TRUE(matched) << name;
            seeded.set(static_cast<uint8_t>(bytes[0]) % rule_count);
        }
    }
    EXPECT_TRUE(seeded.all()) << seeded;
}

/// Empty input, no text, and nesting far beyond the depth limit through
/// each recursive path of the grammar end cleanly.
TEST(PlSqlFuzzRegressions, EdgeInputs)
{
    for (const std::string & input :
         {std::string(), std::string(1, '\0'), std::string("\x01"), "\x1f" + std::string(5000, '('),
          "\x01" + repeat("BEGIN ", 100000), "\x06" + repeat("IF a THEN ", 100000),
          "\x07" + repeat("CASE WHEN a THEN ", 100000), "\x03" + repeat("REPEAT WHILE a DO LOOP ", 30000),
          "\x0a" + repeat("DECLARE EXIT HANDLER FOR NOT FOUND BEGIN ", 30000),
          "\x18" + repeat("CREATE PROCEDURE p() ", 100000),
          "\x1f" + repeat("CREATE EVENT e ON SCHEDULE AT 1 DO ", 50000)})
        EXPECT_FALSE(replay(input));
}

/// Nested brackets that open subqueries in the expressions of statements
/// that keep no subquery outcomes of their own (a function's RETURN, an IF
/// condition, an event schedule, a column default): each bracket was read
/// both as a subquery and as a bracketed expression, and the text inside
/// was parsed again for each reading (exponential time).
TEST(PlSqlFuzzRegressions, NestedSubqueryBracketsInStatementExpressions)
{
    const std::string nested = repeat("((SELECT ", 40);
    for (const std::string & request :
         {"CREATE FUNCTION f() RETURNS INT RETURN " + nested,
          "CREATE PROCEDURE p() BEGIN IF " + nested + " THEN LEAVE l; END IF; END",
          "CREATE EVENT e ON SCHEDULE AT " + nested, "CREATE TABLE t (a INT DEFAULT (" + nested + "))"})
    {
        vexo::sql::MyParserQuery parser;
        std::vector<vexo::sql::ParserResType> results;
        vexo::sql::parseMultiQueryForCorvane(parser, request, request.size(), results);
        ASSERT_EQ(results.size(), 1u) << request;
        EXPECT_FALSE(std::get<2>(results[0])) << request;
    }
}

}
