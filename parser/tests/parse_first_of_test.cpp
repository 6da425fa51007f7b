#include <gtest/gtest.h>

#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/parse_first_of.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

/// A rule that reads the words of its text one token at a time and names its node after itself.
template <const char * Name, const char * Words>
class WordsRule : public IParserBase
{
public:
    const char * getName() const override { return Name; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        if (!ParserKeyword(StaticText::fromStaticStorage(Words)).ignore(pos, expected))
            return false;
        node = std::make_shared<ASTIdentifier>(Name);
        return true;
    }
};

constexpr char short_name[] = "short";
constexpr char short_words[] = "CREATE";
constexpr char long_name[] = "long";
constexpr char long_words[] = "CREATE TABLE";
constexpr char other_name[] = "other";
constexpr char other_words[] = "DROP";

using Short = WordsRule<short_name, short_words>;
using Long = WordsRule<long_name, long_words>;
using Other = WordsRule<other_name, other_words>;

template <typename... Members>
class Dispatcher : public IParserBase
{
public:
    const char * getName() const override { return "dispatcher"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        return parseFirstOf<Members...>(pos, node, expected);
    }
};

TEST(ParseFirstOf, TheFirstMemberThatMatchesWinsEvenWhenALaterOneReadsMore)
{
    Dispatcher<Other, Short, Long> short_first;
    auto outcome = runRule(short_first, "CREATE TABLE t");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(printTree(outcome.node), "short");
    EXPECT_EQ(outcome.rest, "TABLE t");

    Dispatcher<Other, Long, Short> long_first;
    outcome = runRule(long_first, "CREATE TABLE t");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(printTree(outcome.node), "long");
    EXPECT_EQ(outcome.rest, "t");
}

TEST(ParseFirstOf, AFailedMemberLeavesTheNextOneTheSameStart)
{
    /// "long" reads CREATE and fails at VIEW; "short" still starts at CREATE.
    Dispatcher<Long, Short> dispatcher;
    auto outcome = runRule(dispatcher, "CREATE VIEW v");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(printTree(outcome.node), "short");
    EXPECT_EQ(outcome.rest, "VIEW v");
}

TEST(ParseFirstOf, NoMatchLeavesNothingAndRecordsEveryMember)
{
    Dispatcher<Long, Other> dispatcher;
    auto outcome = runRule(dispatcher, "SHOW TABLES");
    EXPECT_FALSE(outcome.matched);
    EXPECT_EQ(outcome.node, nullptr);
    EXPECT_EQ(outcome.end_index, 0u);
    EXPECT_EQ(outcome.expected, (std::vector<std::string>{"dispatcher", "long", "CREATE TABLE", "other", "DROP"}));

    Dispatcher<> empty;
    EXPECT_FALSE(runRule(empty, "CREATE TABLE t").matched);
}

TEST(ParseFirstOf, ASilentParseSkipsMembersByTheirFirstWordsOnly)
{
    /// Listed under a word it does not start with, "long" shows whether it was tried.
    Dispatcher<StartsWith<Long, "DROP">, Short> dispatcher;
    const std::string text = "CREATE TABLE t";

    auto silent = runRule(dispatcher, text, 0, false);
    ASSERT_TRUE(silent.matched);
    EXPECT_EQ(printTree(silent.node), "short");

    /// A recording parse tries every member, in order.
    auto recording = runRule(dispatcher, text);
    ASSERT_TRUE(recording.matched);
    EXPECT_EQ(printTree(recording.node), "long");

    /// Near the depth limit a silent parse tries every member as well.
    auto near_limit = runRule(dispatcher, text, FIRST_WORD_DEPTH_MARGIN, false);
    ASSERT_TRUE(near_limit.matched);
    EXPECT_EQ(printTree(near_limit.node), "long");
    auto roomy = runRule(dispatcher, text, FIRST_WORD_DEPTH_MARGIN + 1, false);
    ASSERT_TRUE(roomy.matched);
    EXPECT_EQ(printTree(roomy.node), "short");

    /// Words match in any letter case; a member whose word matches is tried.
    Dispatcher<StartsWith<Long, "drop", "Create">, Short> listed;
    auto tried = runRule(listed, text, 0, false);
    ASSERT_TRUE(tried.matched);
    EXPECT_EQ(printTree(tried.node), "long");
}

}
