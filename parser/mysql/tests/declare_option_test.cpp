/*
 * Checks the table-driven option list parser, which takes rows of keyword, map key and value
 * parser and reads options into a node keyed by the second column. The true template form keeps
 * trying rows until none matches, the false form tries each row once, and OptionCommas::Left
 * leaves commas unread. Tests cover keyword matching, first-value-wins duplicates, separators,
 * rollback on failure, the expected-token report, rows with no keyword, exceptions and depth
 * limits. They also cover copy, clone and lookup on the resulting node and its map.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/tests/internal_error.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql::myparser
{
namespace
{

using testing::printTree;
using testing::printWithRest;

/// A small table in the manner of the table and column options.
OptionDescribes sampleRows()
{
    // Two keywords feed character_set and two feed is_null, so the duplicate tests reach one key
    // through different words. The NULL, NOT NULL and VISIBLE rows read no tokens and give 1 or 0.
    return {
        {"ENGINE", "engine", std::make_shared<ParserIdentifier>()},
        {"CHARSET", "character_set", std::make_shared<ParserIdentifier>()},
        {"DEFAULT CHARACTER SET", "character_set", std::make_shared<ParserIdentifier>()},
        {"KEY_BLOCK_SIZE", "key_block_size", std::make_shared<ParserLiteral>()},
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"NULL", "is_null", std::make_shared<ParserAlwaysTrue>()},
        {"NOT NULL", "is_null", std::make_shared<ParserAlwaysFalse>()},
        {"VISIBLE", "visible", std::make_shared<ParserAlwaysTrue>()},
    };
}

std::string withCommas(const std::string & text)
{
    ParserDeclareOptionImpl<true> parser(sampleRows());
    return printWithRest(parser, text);
}

std::string withoutCommas(const std::string & text)
{
    // With Left, a comma ends the list and stays in the rest.
    ParserDeclareOptionImpl<true> parser(sampleRows(), OptionCommas::Left);
    return printWithRest(parser, text);
}

TEST(OptionList, ReadsOptionsInAnyOrderKeepingTheOrderWritten)
{
    // Keywords match in any letter case, the '=' after a keyword and commas between options are
    // optional, and a back-quoted identifier value prints without quotes.
    testing::expectPrinted(
        withCommas,
        {
            {"ENGINE = InnoDB", "{engine: InnoDB}"},
            {"COMMENT 'x' ENGINE InnoDB", "{comment: 'x', engine: InnoDB}"},
            {"engine=InnoDB, Comment='x' key_block_size 8", "{engine: InnoDB, comment: 'x', key_block_size: 8}"},
            {"KEY_BLOCK_SIZE 8", "{key_block_size: 8}"},
            {"KEY_BLOCK_SIZE = 8", "{key_block_size: 8}"},
            {"ENGINE `InnoDB`", "{engine: InnoDB}"},
        });
}

TEST(OptionList, FirstValuePerKeyWinsAndLaterOnesAreConsumed)
{
    // A later option for a key already set is still read, so nothing is left over, but its value
    // is dropped. This holds across the two keywords that share character_set.
    testing::expectPrinted(withCommas,
                           {
                               {"ENGINE = InnoDB ENGINE = MyISAM", "{engine: InnoDB}"},
                               {"CHARSET latin1 DEFAULT CHARACTER SET utf8", "{character_set: latin1}"},
                               {"DEFAULT CHARACTER SET utf8 CHARSET latin1", "{character_set: utf8}"},
                               {"NULL NOT NULL", "{is_null: 1}"},
                               {"NOT NULL NULL", "{is_null: 0}"},
                               {"COMMENT 'a' ENGINE e COMMENT 'b'", "{comment: 'a', engine: e}"},
                           });
}

TEST(OptionList, SeparatorsAndWhatStaysUnread)
{
    // One comma after an option is consumed even when no option follows, but a second comma stays
    // unread. A flag row reads no value, so after VISIBLE's '=' the 1 stays unread.
    testing::expectPrinted(withCommas,
                           {
                               {"ENGINE = InnoDB,", "{engine: InnoDB}"},
                               {"ENGINE = InnoDB,, COMMENT 'x'", "{engine: InnoDB} | , COMMENT 'x'"},
                               {"VISIBLE = 1", "{visible: 1} | 1"},
                               {"ENGINE = InnoDB, ADD COLUMN c INT", "{engine: InnoDB} | ADD COLUMN c INT"},
                           });
    // In Left mode the comma stops the list even when another option follows it.
    testing::expectPrinted(withoutCommas,
                           {
                               {"NOT NULL, b INT", "{is_null: 0} | , b INT"},
                               {"NOT NULL, COMMENT 'x'", "{is_null: 0} | , COMMENT 'x'"},
                               {"NOT NULL COMMENT 'x'", "{is_null: 0, comment: 'x'}"},
                           });
}

TEST(OptionList, KeywordsAreWholeBareWords)
{
    // A keyword must be made of bare words matching whole tokens. A back-quoted ENGINE, two words
    // run together, or a multi-word keyword missing its last word does not match. Empty input and
    // a non-keyword first word fail too.
    testing::expectPrinted(withCommas,
                           {
                               {"`ENGINE` = InnoDB", "<failed>"},
                               {"DEFAULTCHARACTER SET utf8", "<failed>"},
                               {"DEFAULT CHARACTER utf8", "<failed>"},
                               {"", "<failed>"},
                               {"b INT", "<failed>"},
                           });
}

TEST(OptionList, AValueThatFailsUndoesTheWholeList)
{
    testing::expectPrinted(withCommas,
                           {
                               {"ENGINE = InnoDB COMMENT bare", "<failed>"},
                               {"ENGINE 'InnoDB'", "<failed>"},
                               {"COMMENT 'x', KEY_BLOCK_SIZE =", "<failed>"},
                           });

    ParserDeclareOptionImpl<true> parser(sampleRows());
    const std::string text = "ENGINE = InnoDB COMMENT bare";
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;
    // The node starts non-null so the test can see parse clear it on failure.
    ASTPtr node = std::make_shared<ASTLiteral>(FieldVal(UInt64(7)));
    EXPECT_FALSE(parser.parse(pos, node, expected));
    // The position goes back to the first token even though ENGINE = InnoDB was read before the
    // bad COMMENT value.
    EXPECT_EQ(pos.GetIndex(), 0u);
    EXPECT_EQ(node, nullptr);
}

TEST(OptionList, SyntaxErrorsListEveryKeywordAfterTheLastOption)
{
    ParserDeclareOptionImpl<true> parser(sampleRows());
    // The list matches ENGINE = InnoDB and stops at ')'. The expected set at that token names the
    // checked keywords, the multi-word one in full.
    auto outcome = testing::runRule(parser, "ENGINE = InnoDB )");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(outcome.expected_at, ")");
    for (const char * word : {"ENGINE", "CHARSET", "DEFAULT CHARACTER SET", "COMMENT", "NOT NULL", "VISIBLE"})
        EXPECT_TRUE(testing::expects(outcome, word)) << word;

    // When no option matches at the start, the report names the rule itself instead of its
    // keywords.
    auto start = testing::runRule(parser, ")");
    EXPECT_FALSE(start.matched);
    EXPECT_TRUE(testing::expects(start, "option declaration"));
}

TEST(OptionList, RowsWithoutKeywordAreTriedDirectly)
{
    // A row with an empty keyword hands the current token straight to its value parser. Here 2 is
    // read by the number row after 1 already set the key, so it is consumed and dropped.
    OptionDescribes rows = {
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"", "number", std::make_shared<ParserNumber>()},
    };
    ParserDeclareOptionImpl<true> parser(std::move(rows), OptionCommas::Left);
    EXPECT_EQ(printWithRest(parser, "1 COMMENT 'x' 2"), "{number: 1, comment: 'x'}");
}

/// A keyword-less row whose value parser reads nothing would match at the
/// same position for ever; it ends the list instead.
TEST(OptionList, KeywordlessRowThatReadsNothingEndsTheList)
{
    OptionDescribes rows = {
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"", "flag", std::make_shared<ParserAlwaysTrue>()},
    };
    ParserDeclareOptionImpl<true> parser(std::move(rows));
    // The flag row matches without reading, and then the list ends. So the comment and the flag
    // both appear and 'rest' stays unread. With ', , rest' the commas are not consumed, because
    // the list ends right after the flag.
    EXPECT_EQ(printWithRest(parser, "COMMENT 'x' rest"), "{comment: 'x', flag: 1} | rest");
    EXPECT_EQ(printWithRest(parser, "rest"), "{flag: 1} | rest");
    EXPECT_EQ(printWithRest(parser, ", , rest"), "{flag: 1} | , , rest");
}

TEST(OptionList, SinglePassFormTriesEachRowOnce)
{
    // Rows are tried once in table order, and ENGINE comes before COMMENT in the table, so writing
    // COMMENT first leaves ENGINE e unread.
    ParserDeclareOptionImpl<false> parser(sampleRows());
    EXPECT_EQ(printWithRest(parser, "ENGINE e COMMENT 'x'"), "{engine: e, comment: 'x'}");
    EXPECT_EQ(printWithRest(parser, "COMMENT 'x' ENGINE e"), "{comment: 'x'} | ENGINE e");
}

TEST(OptionList, ExceptionsPassThrough)
{
    ParserDeclareOptionImpl<true> parser(sampleRows());
    // A depth limit of 1 makes the parse throw, and the list rule lets the error out rather than
    // reporting no match.
    EXPECT_EQ(test_support::internalErrorOf([&] { testing::runRule(parser, "COMMENT 'x'", 1); }),
              "Maximum parse depth (1) exceeded. Consider rising max_parser_depth parameter.");
}

/// What a rule run gives, as one text: its tree, where it stopped, the
/// furthest token it looked at, or the error it threw.
std::string outcomeText(IParser & rule, const std::string & text, uint32_t max_depth, bool recording)
{
    std::string result;
    const auto error = test_support::internalErrorOf([&] {
        const auto out = testing::runRule(rule, text, max_depth, recording);
        // Putting the tree, the stop point and the look-ahead in one string lets a single equality
        // compare two runs completely.
        result = (out.matched ? printTree(out.node) : "no match") + " | end " + std::to_string(out.end_index)
            + " | examined " + std::to_string(out.examined_index);
    });
    return error ? "throws " + *error : result;
}

/// A parse that records nothing passes over keyword rows whose first letter
/// is not the token's; it must read, stop and throw exactly as trying every
/// row does, in any letter case, at tokens that are no words, next to
/// keyword-less rows and at every depth limit.
TEST(OptionList, RowsPassedOverInASilentParseChangeNothing)
{
    OptionDescribes with_number = sampleRows();
    with_number.push_back({"", "number", std::make_shared<ParserNumber>()});
    ParserDeclareOptionImpl<true> keywords_only(sampleRows(), OptionCommas::Left);
    ParserDeclareOptionImpl<true> with_keywordless_row(std::move(with_number), OptionCommas::Left);
    // The inputs mix letter cases, quoted words, a leading number or parenthesis, an
    // underscore-led word, a non-ASCII word, cut-short lists and empty text. Depth 0 is included.
    for (IParser * parser : {static_cast<IParser *>(&keywords_only), static_cast<IParser *>(&with_keywordless_row)})
        for (const char * text :
             {"engine InnoDB comment 'x' 7", "Not Null nULL Visible", "default character set utf8", "DEFAULT CHARSET x",
              "`ENGINE` e", "'ENGINE' e", "8 key_block_size 9 kEY_BLOCK_SIZE 1", "ENGINE = e, COMMENT", "NOT", "",
              "( ENGINE e", "_ENGINE e", "échec"})
            for (uint32_t depth : {0U, 1U, 2U, 3U, 4U, 8U})
                EXPECT_EQ(outcomeText(*parser, text, depth, false), outcomeText(*parser, text, depth, true))
                    << text << " at depth limit " << depth;
}

TEST(OptionList, LongListsAreReadInALoop)
{
    std::string text;
    // Alternating COMMENT and ENGINE 20000 times under a depth limit of 100 must still parse in
    // full, and only the first value of each key remains.
    for (int i = 0; i < 20000; ++i)
        text += i % 2 ? "ENGINE = e, " : "COMMENT 'c' ";
    ParserDeclareOptionImpl<true> parser(sampleRows());
    auto outcome = testing::runRule(parser, text, 100);
    ASSERT_TRUE(outcome.consumed_all);
    EXPECT_EQ(printTree(outcome.node), "{comment: 'c', engine: e}");
}

TEST(FlagParsers, GiveOneOrZeroWithoutMoving)
{
    ParserAlwaysTrue yes;
    ParserAlwaysFalse no;
    EXPECT_STREQ(yes.getName(), "always true");
    EXPECT_STREQ(no.getName(), "always false");
    for (auto [rule, value] : {std::pair<IParser *, UInt64>{&yes, 1}, {&no, 0}})
    {
        // Each flag parser must match at the first token without consuming it.
        auto outcome = testing::runRule(*rule, "x");
        ASSERT_TRUE(outcome.matched);
        EXPECT_EQ(outcome.end_index, 0u);
        const auto & literal = outcome.node->Cast<ASTLiteral>();
        EXPECT_EQ(literal._value.getType(), FieldVal::Types::UInt64);
        EXPECT_EQ(literal._value.get<UInt64>(), value);
        // The literal carries no origin text and no begin or end token.
        EXPECT_FALSE(literal._origin_str || literal._begin || literal._end);
    }
}

TEST(DeclareOptions, CopySharesValuesCloneCopiesThem)
{
    ParserDeclareOptionImpl<true> parser(sampleRows());
    auto outcome = testing::runRule(parser, "COMMENT 'x' ENGINE InnoDB NOT NULL");
    ASSERT_TRUE(outcome.matched);
    const auto & source = outcome.node->Cast<ASTDeclareOptions>();
    EXPECT_EQ(source._kind, T_DeclareOptions);
    // The node kind's numeric value is pinned at 78.
    EXPECT_EQ(T_DeclareOptions, 78);
    EXPECT_STREQ(parser.getName(), "option declaration");

    // A copy shares each value pointer with the source. Since it lives on the stack rather than in
    // a shared_ptr, weak_from_this is expired.
    ASTDeclareOptions copy(source);
    EXPECT_EQ(copy._changes.at("engine"), source._changes.at("engine"));
    EXPECT_TRUE(copy.weak_from_this().expired());

    ASTPtr clone = source.clone();
    auto & cloned = clone->Cast<ASTDeclareOptions>();
    EXPECT_EQ(printTree(clone), printTree(outcome.node));
    for (const auto & [key, value] : source._changes)
        EXPECT_NE(cloned._changes.at(key), value) << key;
    // Renaming the clone's engine identifier must leave the source printing InnoDB, which shows
    // the values were duplicated.
    cloned._changes.at("engine")->Cast<ASTIdentifier>()._full_name = "changed";
    EXPECT_EQ(printTree(outcome.node), "{comment: 'x', engine: InnoDB, is_null: 0}");
}

TEST(DeclareOptions, LookupByKey)
{
    ParserDeclareOptionImpl<true> parser(sampleRows());
    auto outcome = testing::runRule(parser, "ENGINE InnoDB");
    const auto & options = outcome.node->Cast<ASTDeclareOptions>();
    EXPECT_TRUE(options._changes.contains("engine"));
    EXPECT_EQ(options._changes.count("comment"), 0u);
    EXPECT_EQ(options._changes.find("comment"), options._changes.end());
    // get returns null for a missing key, while at throws an internal error, and Cast to the wrong
    // node type throws a mismatch error.
    EXPECT_EQ(options._changes.get("comment"), nullptr);
    EXPECT_EQ(getIdentifierName(options._changes.get("engine")), "InnoDB");
    EXPECT_EQ(test_support::internalErrorOf([&] { options._changes.at("engine")->Cast<ASTLiteral>(); }),
              "Failed to cast statement to type - statement type mismatch");
    EXPECT_TRUE(test_support::internalErrorOf([&] { options._changes.at("comment"); }));

    OptionMap map;
    // emplace never replaces an existing key and returns the entry already there, while tryEmplace
    // reports success as a bool. begin yields b, the first key inserted, not the alphabetically
    // first a.
    EXPECT_TRUE(map.emplace("b", std::make_shared<ASTIdentifier>("first")).second);
    EXPECT_TRUE(map.tryEmplace("a", std::make_shared<ASTIdentifier>("second")));
    auto [entry, added] = map.emplace("b", std::make_shared<ASTIdentifier>("third"));
    EXPECT_FALSE(added);
    EXPECT_EQ(getIdentifierName(entry->second), "first");
    EXPECT_EQ(map.begin()->first, "b");
    EXPECT_EQ(map.size(), 2u);
}

}
}
