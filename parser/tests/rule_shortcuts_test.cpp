#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "common/exception.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_operators.h"

namespace vexo::sql
{
namespace
{

/// What one way of reading an operator did: the row found, where the
/// position and the furthest examined token ended, what `Expected` holds.
struct Reading
{
    bool threw = false;
    const Operator * found = nullptr;
    size_t end_index = 0;
    size_t last_accessed = 0;
    std::vector<const char *> variants;
    std::optional<size_t> expected_at;

    bool operator==(const Reading &) const = default;
};

/// Reads at the first token of `text`; with `seen_further`, `Expected`
/// already holds a description at the second token; `depth` is the
/// position's depth under a limit of 100.
template <typename Find>
Reading read(const std::string & text, bool seen_further, uint32_t depth, Find find)
{
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 100);
    pos._depth = depth;
    Expected expected;
    if (seen_further)
    {
        IParser::Pos second = pos;
        ++second;
        expected.add(second, "something further");
    }
    Reading out;
    try
    {
        out.found = find(pos, expected);
    }
    catch (const Exception &)
    {
        out.threw = true;
    }
    out.end_index = pos.GetIndex();
    out.last_accessed = tokens.lastAccessedIndex();
    out.variants.assign(expected._variants.begin(), expected._variants.end());
    if (expected._max_parsed_pos)
        out.expected_at = static_cast<size_t>(expected._max_parsed_pos - text.data());
    return out;
}

std::string lower(std::string text)
{
    for (char & c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// Every row's text as written and in lower case, alone and followed by
/// more input, every row's text cut before its last word and followed by
/// a word that breaks it, and tokens that start like no row or like a row.
std::vector<std::string> inputsFor(std::span<const OperatorRow> table)
{
    std::vector<std::string> inputs
        = {"",      "x",     "x + 1",    "AS total", ",",   "(",   ")", "isnull", "NOTE",
           "NOT x", "IS x",  "GLOBAL x", "<=x",      "= =", "'s'", "1", "`IN`",   "IN PARTITION p",
           "->",    "::int", "...",      "@@v",      ";"};
    for (const auto & row : table)
    {
        const std::string text(row.text.view());
        for (const std::string & spelled : {text, lower(text)})
        {
            inputs.push_back(spelled);
            inputs.push_back(spelled + " b");
            inputs.push_back(spelled + spelled);
            const size_t last_blank = spelled.rfind(' ');
            if (last_blank != std::string::npos)
                inputs.push_back(spelled.substr(0, last_blank) + " zzz");
        }
    }
    return inputs;
}

void expectIndexReadsAsTheTable(std::span<const OperatorRow> table, const OperatorIndex & index)
{
    for (const std::string & input : inputsFor(table))
        for (bool seen_further : {false, true})
            for (uint32_t depth : {0U, 99U, 100U})
            {
                SCOPED_TRACE("input '" + input + "', seen further " + std::to_string(seen_further) + ", depth "
                             + std::to_string(depth));
                const Reading linear = read(input, seen_further, depth, [&](IParser::Pos & pos, Expected & expected) {
                    return findOperatorLinear(table, pos, expected);
                });
                const Reading indexed = read(input, seen_further, depth, [&](IParser::Pos & pos, Expected & expected) {
                    return index.find(pos, expected);
                });
                EXPECT_TRUE(linear == indexed);
            }
}

TEST(OperatorIndex, BinaryOperatorsReadAsTheLinearScanReadsThem)
{
    expectIndexReadsAsTheTable(binaryOperatorTable(), binaryOperatorIndex());
}

TEST(OperatorIndex, UnaryOperatorsReadAsTheLinearScanReadsThem)
{
    expectIndexReadsAsTheTable(unaryOperatorTable(), unaryOperatorIndex());
}

TEST(OperatorIndex, EveryRowIsFoundByItsOwnText)
{
    for (auto table : {binaryOperatorTable(), unaryOperatorTable()})
    {
        const OperatorIndex index(table);
        for (const auto & row : table)
        {
            const std::string text(row.text.view());
            const Reading reading = read(
                text, false, 0, [&](IParser::Pos & pos, Expected & expected) { return index.find(pos, expected); });
            ASSERT_NE(reading.found, nullptr) << text;
            /// The first row with this text wins ("-" of the table before any later "-").
            const OperatorRow * first = nullptr;
            for (const auto & candidate : table)
                if (!first && candidate.text.view() == row.text.view())
                    first = &candidate;
            EXPECT_EQ(reading.found, &first->op) << text;
        }
    }
}

/// The keyword reader without the rule does what the rule does.
TEST(ParserKeyword, ParseKeywordReadsAndRecordsAsTheRule)
{
    const std::vector<std::string> inputs
        = {"", "x", "order", "ORDER BY x", "order by", "ORDER x", "order\n/* c */ BY", "ORDERBY", "BY", "(", "'a'"};
    for (StaticText keyword :
         {StaticText("ORDER BY"), StaticText("ORDER"), StaticText("WITH ROLLUP"), StaticText("IS NOT DISTINCT FROM")})
        for (const std::string & input : inputs)
            for (bool seen_further : {false, true})
                for (uint32_t depth : {0U, 100U})
                {
                    SCOPED_TRACE(std::string(keyword.view()) + " at '" + input + "'");
                    auto matched = [](bool ok) { return ok ? &binaryOperatorTable()[0].op : nullptr; };
                    const Reading rule = read(input, seen_further, depth, [&](IParser::Pos & pos, Expected & e) {
                        return matched(ParserKeyword(keyword).ignore(pos, e));
                    });
                    const Reading direct = read(input, seen_further, depth, [&](IParser::Pos & pos, Expected & e) {
                        return matched(parseKeyword(pos, keyword, e));
                    });
                    EXPECT_TRUE(rule == direct);
                }
}

/// At a word that starts no literal, the literal rule's failure is recorded
/// without the rule, exactly as the rule records it.
TEST(ParserLiteral, FailureAtOnceIsRecordedAsTheRuleRecordsIt)
{
    auto matched = [](bool ok) { return ok ? &binaryOperatorTable()[0].op : nullptr; };
    for (const std::string input : {"abc", "Zeta + 1", "_x", "order", "x.y", "users"})
        for (bool seen_further : {false, true})
        {
            SCOPED_TRACE(input);
            Tokens tokens(input.data(), input.data() + input.size());
            ASSERT_TRUE(ParserLiteral::failsAtOnce(tokens[0]));
            const Reading rule = read(input, seen_further, 0, [&](IParser::Pos & pos, Expected & expected) {
                ASTPtr node;
                return matched(ParserLiteral().parse(pos, node, expected));
            });
            const Reading recorded = read(input, seen_further, 0, [&](IParser::Pos & pos, Expected & expected) {
                ParserLiteral::recordFailure(pos, expected);
                return matched(false);
            });
            EXPECT_TRUE(rule == recorded);
        }
    for (const std::string input : {"NULL", "null", "true", "FALSE", "inf", "Infinity", "nan", "nope", "trx", "fx", "1",
                                    "'s'", "`q`", "(", "-1", ""})
    {
        Tokens tokens(input.data(), input.data() + input.size());
        EXPECT_FALSE(ParserLiteral::failsAtOnce(tokens[0])) << input;
    }
}

}
}
