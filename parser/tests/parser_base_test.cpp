/*
 * Tests the base pieces every rule builds on: ParserKeyword and ParserToken matching, how
 * IParserBase restores position and node on failure and counts depth, the check and look-ahead
 * helpers of IParser, the Expected list of descriptions, and the privilege keyword table. Input
 * bundles a text with its Tokens and a Pos, so each case starts at token 0 with an empty Expected.
 * ParserThreeThenFail moves the position and then fails, and ParserNested recurses a set number of
 * times, to show what the base does around parseImpl.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/tests/internal_error.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/iparser_base.h"

namespace vexo::sql
{
namespace
{

/// A text with its token array and a position over it.
struct Input
{
    // Members are initialised in declaration order: text first, then tokens over text's buffer,
    // then pos over tokens. Reordering the fields would build tokens before text holds the input.
    explicit Input(std::string_view text_, uint32_t max_depth = 0)
        : text(text_)
        , tokens(text.data(), text.data() + text.size())
        , pos(tokens, max_depth)
    { }

    /// Byte offset of the current token.
    size_t offset() { return static_cast<size_t>(pos->_begin - text.data()); }
    size_t offsetOf(const char * p) const { return static_cast<size_t>(p - text.data()); }

    std::string text;
    Tokens tokens;
    IParser::Pos pos;
    Expected expected;
};

// Copies the recorded descriptions into strings so that EXPECT_EQ compares them by content.
std::vector<std::string> variants(const Expected & expected)
{
    return {expected._variants.begin(), expected._variants.end()};
}

/// Reads three tokens and a node, then fails.
class ParserThreeThenFail : public IParserBase
{
public:
    const char * getName() const override { return "three then fail"; }

protected:
    // Moves three tokens and sets a node before failing, so a test can see that the base undoes
    // both.
    bool parseImpl(Pos & pos, ASTPtr & node, Expected &) override
    {
        node = std::make_shared<ASTIdentifier>("partial");
        ++pos;
        ++pos;
        ++pos;
        return false;
    }
};

/// Calls itself `levels` more times, then reads one token.
class ParserNested : public IParserBase
{
public:
    explicit ParserNested(int levels) : _levels(levels) { }
    const char * getName() const override { return "nested"; }

protected:
    // Each level goes through parse, which counts one more depth, so ParserNested(n) makes n+1
    // nested parse calls.
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        if (_levels > 0)
            return ParserNested(_levels - 1).parse(pos, node, expected);
        ++pos;
        node = std::make_shared<ASTIdentifier>("leaf");
        return true;
    }

private:
    int _levels;
};

TEST(ParserKeyword, SeveralWordsInAnyCaseAcrossBlanksAndComments)
{
    // The words match in any letter case, with blanks and comments between them, and pos ends on
    // the next token.
    for (const char * text : {"IF NOT EXISTS x", "if not exists x", "If /* c */ Not\n-- d\n exists x"})
    {
        Input in(text);
        EXPECT_TRUE(ParserKeyword("IF NOT EXISTS").ignore(in.pos, in.expected)) << text;
        EXPECT_EQ(std::string(in.pos->_begin, in.pos->_end), "x");
    }
}

TEST(ParserKeyword, RefusesOtherTokens)
{
    // An underscored word, quoted or backquoted words, glued words, too few words and empty input
    // are all refused, and the position stays at token 0.
    for (const char * text : {"IF_NOT_EXISTS", "`IF` NOT EXISTS", "'IF' NOT EXISTS", "IFNOT EXISTS", "IF NOT", ""})
    {
        Input in(text);
        EXPECT_FALSE(ParserKeyword("IF NOT EXISTS").ignore(in.pos, in.expected)) << text;
        EXPECT_EQ(in.pos.GetIndex(), 0u);
    }
}

TEST(ParserKeyword, PartialMatchRecordsTheRestOfTheKeyword)
{
    Input in("IF other");
    ASTPtr node;
    EXPECT_FALSE(ParserKeyword("IF NOT EXISTS").parse(in.pos, node, in.expected));
    // Matching stops after IF, so pos is restored to 0. The remaining words "NOT EXISTS" are still
    // recorded, at byte 3, where the match stopped.
    EXPECT_EQ(in.pos.GetIndex(), 0u);
    EXPECT_EQ(variants(in.expected), std::vector<std::string>{"NOT EXISTS"});
    EXPECT_EQ(in.offsetOf(in.expected._max_parsed_pos), 3u);
}

TEST(ParserKeyword, DescriptionIsTheWholeText)
{
    Input in("ORDER x");
    // getName gives the whole keyword, while the recorded description is only the part not yet
    // matched. When no word matches, it is the whole text.
    EXPECT_STREQ(ParserKeyword("ORDER BY").getName(), "ORDER BY");
    EXPECT_FALSE(ParserKeyword("ORDER BY").ignore(in.pos, in.expected));
    EXPECT_EQ(variants(in.expected), std::vector<std::string>{"BY"});

    Input other("GROUP");
    EXPECT_FALSE(ParserKeyword("ORDER BY").ignore(other.pos, other.expected));
    EXPECT_EQ(variants(other.expected), std::vector<std::string>{"ORDER BY"});
}

TEST(ParserToken, MatchesOneTokenOrRecordsTheTypeName)
{
    Input in("( x");
    EXPECT_TRUE(ParserToken(TokenType::OpeningRoundBracket).ignore(in.pos, in.expected));
    EXPECT_EQ(in.pos.GetIndex(), 1u);
    EXPECT_FALSE(ParserToken(TokenType::Comma).ignore(in.pos, in.expected));
    EXPECT_EQ(in.pos.GetIndex(), 1u);
    // A failed token match leaves pos at 1 and records the generic "token" and the type name.
    EXPECT_EQ(variants(in.expected), (std::vector<std::string>{"token", "Comma"}));
}

TEST(IParserBase, FailureRestoresPositionAndEmptiesNode)
{
    Input in("a b c d");
    ASTPtr node = std::make_shared<ASTIdentifier>("before");
    // The base puts pos back to 0, balances the depth and empties node, even though parseImpl
    // moved three tokens and set a node.
    EXPECT_FALSE(ParserThreeThenFail().parse(in.pos, node, in.expected));
    EXPECT_EQ(in.pos.GetIndex(), 0u);
    EXPECT_EQ(in.pos._depth, 0u);
    EXPECT_EQ(node, nullptr);
    /// The tokens it looked at still count as examined.
    EXPECT_EQ(std::string(in.tokens.max()._begin, in.tokens.max()._end), "a");
}

TEST(IParserBase, DepthLimit)
{
    {
        Input in("a", 2);
        ASTPtr node;
        // ParserNested(2) makes three nested parse calls, one more than the limit of 2, so it
        // throws.
        EXPECT_EQ(test_support::internalErrorOf([&] { ParserNested(2).parse(in.pos, node, in.expected); }),
                  "Maximum parse depth (2) exceeded. Consider rising max_parser_depth parameter.");
    }
    {
        Input in("a", 2);
        ASTPtr node;
        // Two calls fit within the limit, and the depth is back at 0 after the return.
        EXPECT_TRUE(ParserNested(1).parse(in.pos, node, in.expected));
        EXPECT_EQ(in.pos._depth, 0u);
    }
    {
        Input in("a", 0);
        ASTPtr node;
        // A limit of 0 lets 501 nested calls through.
        EXPECT_TRUE(ParserNested(500).parse(in.pos, node, in.expected));
    }
}

TEST(IParserBase, UnbalancedDepthIsALogicError)
{
    Input in("a");
    // Decreasing the depth below zero is reported as a logic error.
    EXPECT_EQ(test_support::internalErrorOf([&] { in.pos.decreaseDepth(); }),
              "Logical error in parser: incorrect calculation of parse depth");
}

TEST(IParser, CheckIgnoreAndLookAhead)
{
    Input in("SELECT 1");
    ParserKeyword select("SELECT");
    // checkWithoutMoving reports a match but leaves pos. check moves only when it matches.
    EXPECT_TRUE(select.checkWithoutMoving(in.pos, in.expected));
    EXPECT_EQ(in.pos.GetIndex(), 0u);
    EXPECT_FALSE(ParserKeyword("INSERT").check(in.pos, in.expected));
    EXPECT_EQ(in.pos.GetIndex(), 0u);
    EXPECT_TRUE(select.check(in.pos, in.expected));
    EXPECT_EQ(in.pos.GetIndex(), 1u);

    /// ignore without Expected records nothing.
    Input quiet("x");
    EXPECT_FALSE(select.ignore(quiet.pos));
    EXPECT_TRUE(quiet.expected._variants.empty());
}

TEST(Expected, KeepsTheFurthestPositionAndUniquePointers)
{
    Input in("a b");
    const char * first = in.text.data();
    const char * second = in.text.data() + 2;
    in.expected.add(first, "early");
    in.expected.add(second, "x");
    in.expected.add(second, "y");
    in.expected.add(second, "x");
    in.expected.add(first, "late but earlier");
    // Only descriptions at the furthest position are kept. One at an earlier pointer is ignored
    // once a later one is seen, and a repeated description is listed once.
    EXPECT_EQ(variants(in.expected), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(in.expected._max_parsed_pos, second);

    /// More than seven descriptions spill to the heap and keep their order.
    static constexpr StaticText many[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (auto text : many)
        in.expected.add(second, text);
    // The two earlier descriptions plus nine more give 11, with the last one added at the back.
    EXPECT_EQ(in.expected._variants.size(), 11u);
    EXPECT_STREQ(in.expected._variants.back(), "9");
}

TEST(Expected, ManyDescriptionsAtOneTokenStayUniqueAndInOrder)
{
    /// More descriptions than the list keeps inline, each recorded twice and
    /// interleaved: each is listed once, in the order of first recording.
    static constexpr char texts[100][4] = {};
    Input in("a");
    for (int round = 0; round < 2; ++round)
        for (const auto & text : texts)
            in.expected.add(in.pos, StaticText::fromStaticStorage(text));
    ASSERT_EQ(in.expected._variants.size(), 100u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(in.expected._variants[i], texts[i]);

    /// A further token starts the list afresh.
    Input two("a b");
    two.expected.add(two.pos, "first");
    ++two.pos;
    two.expected.add(two.pos, "second");
    two.expected.add(two.pos, "second");
    // Recording at token 1 drops what was kept for token 0.
    EXPECT_EQ(variants(two.expected), (std::vector<std::string>{"second"}));
}

TEST(Expected, SilentKeepsNothingButTheRulesExamineTheSameTokens)
{
    for (const char * text : {"IF NOT x", "IF NOT EXISTS x", "other"})
    {
        Input loud(text);
        Input quiet(text);
        // A silent Expected must not change parsing. Both inputs match or fail alike, end at the
        // same token and read the same tokens, and only the loud one keeps descriptions.
        quiet.expected = Expected::silent();
        const bool matched = ParserKeyword("IF NOT EXISTS").ignore(loud.pos, loud.expected);
        EXPECT_EQ(ParserKeyword("IF NOT EXISTS").ignore(quiet.pos, quiet.expected), matched) << text;
        EXPECT_EQ(quiet.pos.GetIndex(), loud.pos.GetIndex()) << text;
        EXPECT_EQ(quiet.tokens.lastAccessedIndex(), loud.tokens.lastAccessedIndex()) << text;
        EXPECT_FALSE(loud.expected._variants.empty()) << text;
        EXPECT_TRUE(quiet.expected._variants.empty()) << text;
        EXPECT_EQ(quiet.expected._max_parsed_pos, nullptr) << text;
    }

    /// A copy keeps the setting, as rules that save and restore `Expected` need.
    Input in("a b");
    in.expected = Expected::silent();
    // Copying keeps silent mode, so adding to the copy records neither a description nor a
    // position.
    Expected saved = in.expected;
    saved.add(in.pos, "x");
    EXPECT_FALSE(saved.reaches(in.pos->_begin));
    EXPECT_TRUE(saved._variants.empty());
}

TEST(PrivilegeKeywords, ExactTextsOnly)
{
    // Only exact upper-case texts with single spaces match. Lower or mixed case, underscores in
    // place of spaces and doubled spaces are refused.
    for (const char * yes : {"LOCK TABLES", "ALL PRIVILEGES", "ALL", "PROXY", "BACKUP_ADMIN", "PASSWORDLESS_USER_ADMIN",
                             "CREATE TEMPORARY TABLES", "XA_RECOVER_ADMIN", "USAGE"})
        EXPECT_TRUE(isPrivilegeKeyword(yes)) << yes;
    for (const char * no : {"select", "LOCK_TABLES", "ALL PRIVILEGE", "", "ALL_PRIVILEGE", "Proxy", "LOCK  TABLES"})
        EXPECT_FALSE(isPrivilegeKeyword(no)) << no;

    const auto & mapping = PrivilegeKeywordToStringConverter::instance().mapping;
    // The mapping has 71 entries indexed by the enum value, so XA_RECOVER_ADMIN at 70 takes its
    // last slot.
    ASSERT_EQ(mapping.size(), 71u);
    EXPECT_EQ(mapping[static_cast<size_t>(PrivilegeKeyword::USAGE)], "USAGE");
    EXPECT_EQ(static_cast<int>(PrivilegeKeyword::USAGE), 34);
    EXPECT_EQ(mapping[static_cast<size_t>(PrivilegeKeyword::APPLICATION_PASSWORD_ADMIN)], "APPLICATION_PASSWORD_ADMIN");
    EXPECT_EQ(static_cast<int>(PrivilegeKeyword::XA_RECOVER_ADMIN), 70);
}

}
}
