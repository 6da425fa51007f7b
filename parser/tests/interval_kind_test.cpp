/*
 * Tests parseIntervalKind, which reads one unit word at the current token and, on success, sets an
 * IntervalKind and moves past that token. readUnit lexes a text, runs the parser from token 0 and
 * records whether it matched, the resulting kind, the token index afterwards and the words the
 * parser listed as expected. The tests check that every word in the table maps to its kind, that
 * letter case is ignored, that failure changes neither the kind nor the position, and that a
 * failure lists all 52 words in table order.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/parser_interval_kind.h"

namespace vexo::sql
{
namespace
{

using Kind = IntervalKind::Kind;

// One parse outcome: the match flag, the kind after the call, the token index after the call, and
// the expected words as strings.
struct UnitResult
{
    bool matched = false;
    IntervalKind kind;
    size_t index_after = 0;
    std::vector<std::string> expected;
};

// The kind is preset to start before parsing, so a failed parse can be seen to leave it untouched.
UnitResult readUnit(const std::string & text, IntervalKind start = Kind::Quarter)
{
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;
    UnitResult result;
    result.kind = start;
    result.matched = parseIntervalKind(pos, expected, result.kind);
    // The token index, not a byte offset, so one consumed word gives 1.
    result.index_after = pos.GetIndex();
    // Copies the variants the parser recorded, for the syntax-error check.
    for (const char * variant : expected._variants)
        result.expected.emplace_back(variant);
    return result;
}

TEST(IntervalKindTest, EveryWordOfTheTable)
{
    struct Row
    {
        Kind kind;
        std::vector<const char *> words;
    };
    // Eleven kinds with 4, 4, 4 and then eight times 5 words each: 12 + 40 = 52 words in all.
    const Row rows[] = {
        {Kind::Nanosecond, {"NANOSECOND", "NANOSECONDS", "SQL_TSI_NANOSECOND", "NS"}},
        {Kind::Microsecond, {"MICROSECOND", "MICROSECONDS", "SQL_TSI_MICROSECOND", "MCS"}},
        {Kind::Millisecond, {"MILLISECOND", "MILLISECONDS", "SQL_TSI_MILLISECOND", "MS"}},
        {Kind::Second, {"SECOND", "SECONDS", "SQL_TSI_SECOND", "SS", "S"}},
        {Kind::Minute, {"MINUTE", "MINUTES", "SQL_TSI_MINUTE", "MI", "N"}},
        {Kind::Hour, {"HOUR", "HOURS", "SQL_TSI_HOUR", "HH", "H"}},
        {Kind::Day, {"DAY", "DAYS", "SQL_TSI_DAY", "DD", "D"}},
        {Kind::Week, {"WEEK", "WEEKS", "SQL_TSI_WEEK", "WK", "WW"}},
        {Kind::Month, {"MONTH", "MONTHS", "SQL_TSI_MONTH", "MM", "M"}},
        {Kind::Quarter, {"QUARTER", "QUARTERS", "SQL_TSI_QUARTER", "QQ", "Q"}},
        {Kind::Year, {"YEAR", "YEARS", "SQL_TSI_YEAR", "YYYY", "YY"}},
    };
    size_t words = 0;
    for (const auto & row : rows)
        for (const char * word : row.words)
        {
            ++words;
            /// The starting kind differs from every row's kind for the check to mean something.
            auto result = readUnit(std::string(word) + " rest", row.kind == Kind::Second ? Kind::Year : Kind::Second);
            EXPECT_TRUE(result.matched) << word;
            EXPECT_EQ(result.kind, row.kind) << word;
            EXPECT_EQ(result.index_after, 1u) << word;
        }
    // Confirms that the loop visited all 52 words of the table.
    EXPECT_EQ(words, 52u);
}

TEST(IntervalKindTest, LetterCaseIsIgnored)
{
    // Each spelling of Day in mixed case, from the long form down to the one-letter form.
    for (const char * word : {"day", "Days", "sql_tsi_day", "dd", "d"})
    {
        auto result = readUnit(word);
        EXPECT_TRUE(result.matched) << word;
        EXPECT_EQ(result.kind, Kind::Day) << word;
    }
}

TEST(IntervalKindTest, NonUnitsLeaveEverythingAsItWas)
{
    // A quoted string, a number, an unknown word, a known word with an extra letter, a back-quoted
    // name and an empty text. "DAYZ" shows that a word must match whole, not by prefix.
    for (const char * text : {"'DAY'", "1", "FORTNIGHT", "DAYZ", "`DAY`", ""})
    {
        auto result = readUnit(text, Kind::Quarter);
        EXPECT_FALSE(result.matched) << text;
        EXPECT_EQ(result.kind, Kind::Quarter) << text;
        EXPECT_EQ(result.index_after, 0u) << text;
    }
}

TEST(IntervalKindTest, SyntaxErrorListsTheWordsInTableOrder)
{
    // Index 4 is MICROSECOND because the Nanosecond row fills indices 0 to 3. The last word is YY,
    // the last word of the Year row.
    auto bare_word = readUnit("FORTNIGHT");
    ASSERT_EQ(bare_word.expected.size(), 52u);
    EXPECT_EQ(bare_word.expected.front(), "NANOSECOND");
    EXPECT_EQ(bare_word.expected[4], "MICROSECOND");
    EXPECT_EQ(bare_word.expected.back(), "YY");
}

}
}
