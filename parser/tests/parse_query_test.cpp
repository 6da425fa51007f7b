/*
 * Tests the entry points that parse whole requests. parseMultiQueryForCorvane and
 * parseEachStatement split a request into statements, tryParseQuery and parseQueryAndMovePosition
 * parse one statement and build syntax error texts, and queryToString is checked too. A small
 * grammar stands in for real SQL: TestQuery tries TestSelect and then TestCreate, and TestValue
 * nests through brackets so that deep input can test the depth limits and the large-stack runner.
 * RecordingWatch wraps TestQuery to log whether each parse it is given records expectations. This
 * shows that a failing statement is parsed once silently, and a second time with recording only
 * when an error text is wanted.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/tests/internal_error.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/parse_query.h"
#include "parser/query_to_string.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

/// A one-token word or number, as an identifier node holding its text.
bool parseWord(IParser::Pos & pos, ASTPtr & node, TokenType type)
{
    // Reads one token of the given type without recording anything in Expected. Callers that want
    // an error description must add it themselves, as TestCreate does.
    if (pos->_type != type)
        return false;
    node = std::make_shared<ASTIdentifier>(String(pos->_begin, pos->_end));
    ++pos;
    return true;
}

/// value := number | '(' value ')'
class TestValue : public IParserBase
{
public:
    const char * getName() const override { return "value"; }

protected:
    // Each bracket level goes through parse again, which counts one more level of depth. This is
    // what lets the deep-nesting tests reach the depth limit and need large stacks.
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        if (parseWord(pos, node, TokenType::Number))
            return true;
        if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
            return false;
        if (!TestValue().parse(pos, node, expected))
            return false;
        return ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected);
    }
};

/// select := SELECT value [FROM word]
class TestSelect : public IParserBase
{
public:
    const char * getName() const override { return "select statement"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        if (!ParserKeyword("SELECT").ignore(pos, expected) || !TestValue().parse(pos, node, expected))
            return false;
        /// An optional clause: when its value fails, it is skipped and the statement ends before FROM.
        Pos before_from = pos;
        ASTPtr table;
        if (!ParserKeyword("FROM").ignore(pos, expected) || !parseWord(pos, table, TokenType::BareWord))
            pos = before_from;
        return true;
    }
};

/// create := CREATE TABLE word
class TestCreate : public IParserBase
{
public:
    const char * getName() const override { return "create statement"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        if (!ParserKeyword("CREATE TABLE").ignore(pos, expected))
            return false;
        // Recorded before parseWord because parseWord records nothing. Without it, a missing name
        // would give no "Expected table name" in the error.
        expected.add(pos, "table name");
        return parseWord(pos, node, TokenType::BareWord);
    }
};

/// Stands in for the service's statement parser.
class TestQuery : public IParserBase
{
public:
    // This name heads the syntax error texts and the expected lists checked below.
    const char * getName() const override { return "mysql sql query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        // This order is the order of the expected list in error texts: select statement and SELECT
        // come before create statement and CREATE TABLE.
        return TestSelect().parse(pos, node, expected) || TestCreate().parse(pos, node, expected);
    }
};

struct Entry
{
    std::string tree; /// printed, "" when none
    std::string text;
    // Whether the statement parsed; the tree is empty when it did not.
    bool ok;

    // Defaulted equality lets EXPECT_EQ compare whole vectors of entries, and the operator below
    // prints any that differ.
    bool operator==(const Entry &) const = default;
};

std::ostream & operator<<(std::ostream & out, const Entry & e)
{
    return out << "{" << e.tree << " | " << e.text << " | " << e.ok << "}";
}

struct Outcome
{
    bool ok;
    std::vector<Entry> entries;
};

Outcome parseRequest(const std::string & request)
{
    TestQuery parser;
    std::vector<ParserResType> res;
    Outcome outcome;
    // The full size is passed as the length, so the whole request is parsed.
    outcome.ok = parseMultiQueryForCorvane(parser, request, request.size(), res);
    for (const auto & [ast, text, ok] : res)
        outcome.entries.push_back({ast ? testing::printTree(ast) : "", text, ok});
    return outcome;
}

struct RequestCase
{
    std::string request;
    bool ok;
    std::vector<Entry> entries;
};

TEST(ParseMultiQuery, SplitsRequestsIntoStatements)
{
    // As the cases show, a statement's text runs to the furthest token its rules examined. "SELECT
    // 1;" includes the ';' the FROM test looked at, while "SELECT 1 FROM t" and "CREATE TABLE t"
    // stop at their last word. Extra ';' after a statement are skipped, but one before any
    // statement fails the request. A failing statement ends the loop, and its text runs to the end
    // of the request.
    const RequestCase cases[] = {
        {"SELECT 1; SELECT 2", true, {{"1", "SELECT 1;", true}, {"2", "SELECT 2", true}}},
        {"SELECT 1;;  ;", true, {{"1", "SELECT 1;", true}}},
        {";SELECT 1", false, {{"", ";SELECT 1", false}}},
        {"SELECT 1; SELECT x; SELECT 3", false, {{"1", "SELECT 1;", true}, {"", "SELECT x; SELECT 3", false}}},
        {"CREATE TABLE t; garbage", false, {{"t", "CREATE TABLE t", true}, {"", "garbage", false}}},
        /// Text after a parsed statement that is not ';' fails it.
        {"SELECT 1 garbage; SELECT 2", false, {{"", "SELECT 1 garbage; SELECT 2", false}}},
        {"SELECT 1; SELECT 2 FROM 5", false, {{"1", "SELECT 1;", true}, {"", "SELECT 2 FROM 5", false}}},
        {"SELECT 1 FROM t; SELECT (2)", true, {{"1", "SELECT 1 FROM t", true}, {"2", "SELECT (2)", true}}},
        /// A tail of blanks and comments ends the request.
        {"SELECT 1; -- note", true, {{"1", "SELECT 1;", true}}},
        {"SELECT 1; /* a */ -- b\n  ", true, {{"1", "SELECT 1;", true}}},
        {"SELECT 1 -- note", true, {{"1", "SELECT 1 -- note", true}}},
        /// A request without any statement still fails.
        {"-- note", false, {{"", "-- note", false}}},
        {"   ", false, {{"", "   ", false}}},
        {";", false, {{"", ";", false}}},
        /// Executable comments hold SQL; a comment for a newer server is a blank.
        {"/*!40101 SELECT 1 */; /*!99999 SELECT 2 */", true, {{"1", "/*!40101 SELECT 1 */;", true}}},
        /// Lexical errors fail like syntax errors.
        {"SELECT 1; SELECT 'oops", false, {{"1", "SELECT 1;", true}, {"", "SELECT 'oops", false}}},
    };
    for (const auto & c : cases)
    {
        Outcome outcome = parseRequest(c.request);
        EXPECT_EQ(outcome.ok, c.ok) << c.request;
        EXPECT_EQ(outcome.entries, c.entries) << c.request;
    }
}

TEST(ParseMultiQuery, LengthLimitsTheRequest)
{
    TestQuery parser;
    std::vector<ParserResType> res;
    const std::string query = "SELECT 1; SELECT 2";
    // A length of 0 is a success with no entries, unlike a request of blanks, which fails.
    EXPECT_TRUE(parseMultiQueryForCorvane(parser, query, 0, res));
    EXPECT_TRUE(res.empty());

    // Eight bytes cover exactly "SELECT 1", so only that statement is seen and its text has no
    // ';'.
    EXPECT_TRUE(parseMultiQueryForCorvane(parser, query, 8, res));
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(std::get<1>(res[0]), "SELECT 1");

    /// A length beyond the string is cut to the string.
    res.clear();
    EXPECT_TRUE(parseMultiQueryForCorvane(parser, query, 1000, res));
    EXPECT_EQ(res.size(), 2u);
}

TEST(ParseMultiQuery, DeepNestingIsAFailedStatementNotACrash)
{
    const auto nested
        = [](size_t depth) { return "SELECT 1; SELECT " + std::string(depth, '(') + "7" + std::string(depth, ')'); };

    // 900 bracket levels still parse on the default path.
    Outcome shallow = parseRequest(nested(900));
    EXPECT_TRUE(shallow.ok);
    ASSERT_EQ(shallow.entries.size(), 2u);
    EXPECT_EQ(shallow.entries[1].tree, "7");

    const std::string deep = nested(100000);
    // 100000 levels fail the second statement without a crash, and the first statement still
    // counts as parsed.
    Outcome outcome = parseRequest(deep);
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(outcome.entries.size(), 2u);
    EXPECT_TRUE(outcome.entries[0].ok);
    EXPECT_FALSE(outcome.entries[1].ok);
    // substr(10) skips "SELECT 1; ", the first statement and its blank, so the failed entry holds
    // the whole nested statement.
    EXPECT_EQ(outcome.entries[1].text, deep.substr(10));
}

TEST(ParseMultiQuery, OneRunnerServesRequestAfterRequest)
{
    const std::string deep = "SELECT " + std::string(100000, '(') + "7" + std::string(100000, ')');
    // The same runner serves a failing deep request and a normal one, three times over, so a
    // failure must leave it ready for the next request.
    LargeStackRunner runner;
    TestQuery parser;
    for (int i = 0; i < 3; ++i)
    {
        std::vector<ParserResType> res;
        EXPECT_FALSE(parseMultiQueryForCorvane(runner, parser, deep, deep.size(), res));
        ASSERT_EQ(res.size(), 1u);
        EXPECT_FALSE(std::get<2>(res[0]));
        res.clear();
        // 20 is the full length of the text.
        EXPECT_TRUE(parseMultiQueryForCorvane(runner, parser, "SELECT 1; SELECT (2)", 20, res));
        EXPECT_EQ(res.size(), 2u);
    }
}

TEST(ParseEachStatement, HandsOverEachStatementInOrder)
{
    const std::string request = "SELECT 1; SELECT 2 FROM t;\n SELECT x";
    TestQuery parser;
    std::vector<Entry> seen;
    // The receiver gets each statement's tree as an rvalue, its text as a view and whether it
    // parsed. The result is false because the last statement fails.
    const bool ok = parseEachStatement(parser, request, [&](ASTPtr && ast, std::string_view text, bool parsed) {
        seen.push_back({ast ? testing::printTree(ast) : "", std::string(text), parsed});
    });
    EXPECT_FALSE(ok);
    const std::vector<Entry> expected
        = {{"1", "SELECT 1;", true}, {"2", "SELECT 2 FROM t", true}, {"", "SELECT x", false}};
    EXPECT_EQ(seen, expected);
}

TEST(ParseEachStatement, AnExceptionOfTheReceiverEndsTheLoop)
{
    TestQuery parser;
    int calls = 0;
    // The receiver's exception leaves parseEachStatement as it is, so the third statement is never
    // handed over.
    EXPECT_THROW(parseEachStatement(parser, "SELECT 1; SELECT 2; SELECT 3",
                                    [&](ASTPtr &&, std::string_view, bool) {
                                        if (++calls == 2)
                                            throw std::runtime_error("no room");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
}

/// The error text of tryParseQuery over the whole of `text`.
std::string errorOf(const std::string & text, bool allow_multi_statements = false, size_t max_depth = 0)
{
    TestQuery parser;
    const char * pos = text.data();
    String error;
    // Multi-statement mode is off by default, so text left after the statement fails it. Only the
    // depth tests pass a nonzero max_depth.
    ASTPtr ast = tryParseQuery(parser, pos, text.data() + text.size(), error, parser.getName(), allow_multi_statements,
                               0, max_depth);
    EXPECT_EQ(ast, nullptr) << text;
    return error;
}

TEST(SyntaxError, Texts)
{
    // Positions count from 1. In "SELECT (1;" the ';' is byte 9 and is reported at position 10,
    // and "CREATE TABLE", 12 bytes, fails at 13, the end of the query. The expected list holds
    // every description recorded at the furthest token, rule names and keywords alike.
    EXPECT_EQ(errorOf("SELEC"),
              "Syntax Error (mysql sql query): failed at position 1 ('SELEC'): SELEC. Expected one "
              "of: mysql sql query, select statement, SELECT, create statement, CREATE TABLE");
    EXPECT_EQ(errorOf("CREATE TABLE"),
              "Syntax Error (mysql sql query): failed at position 13 (end of query): . Expected table name");
    EXPECT_EQ(errorOf("SELECT (1;"),
              "Syntax Error (mysql sql query): failed at position 10 (end of query): ;. Expected one of: token, "
              "ClosingRoundBracket");
    // For trailing text only FROM is listed, since the optional FROM test is what recorded at that
    // token.
    EXPECT_EQ(errorOf("SELECT 1 garbage"),
              "Syntax Error (mysql sql query): failed at position 10 ('garbage'): garbage. Expected FROM");
    EXPECT_EQ(errorOf(""), "Empty query");
    // A text whose first statement is empty before a ';' is reported as empty, even though a
    // statement follows.
    EXPECT_EQ(errorOf(" -- x\n ; SELECT 1"), "Empty query");
}

TEST(SyntaxError, PositionCountsFromTheStatementAndExcerptIsCut)
{
    const std::string tail(300, 'z');
    const std::string text = "SELECT 1; SELECT " + tail;
    TestQuery parser;
    // Parsing starts at byte 10, so the failing token at byte 17 of the text is position 8 of the
    // statement. The excerpt in brackets is the whole token, while the one after the colon is cut
    // to 160 bytes. An empty name drops the bracketed name after Syntax Error.
    const char * pos = text.data() + 10;
    String error;
    EXPECT_EQ(tryParseQuery(parser, pos, text.data() + text.size(), error, "", false, 0, 0), nullptr);
    EXPECT_EQ(error,
              "Syntax Error: failed at position 8 ('" + tail + "'): " + tail.substr(0, 160)
                  + ". Expected one of: value, token, OpeningRoundBracket");
}

TEST(SyntaxError, MultiStatementModeAcceptsTrailingText)
{
    TestQuery parser;
    const std::string text = "SELECT 1 garbage";
    const char * pos = text.data();
    String error;
    // With multi-statement mode on, trailing text is left to the caller instead of failing the
    // statement.
    ASTPtr ast = tryParseQuery(parser, pos, text.data() + text.size(), error, "", true, 0, 0);
    ASSERT_NE(ast, nullptr);
    EXPECT_EQ(std::string(text.data(), pos), "SELECT 1 garbage"); /// the FROM test looked at it
}

TEST(ParseQueryAndMovePosition, ThrowsTheErrorText)
{
    TestQuery parser;
    const std::string text = "SELECT 1; SELECT";
    const char * pos = text.data();
    // On success pos moves past the statement, here up to and including the ';'.
    ASTPtr first = parseQueryAndMovePosition(parser, pos, text.data() + text.size(), "", true, 0, 0);
    EXPECT_EQ(testing::printTree(first), "1");
    EXPECT_EQ(std::string(text.data(), pos), "SELECT 1;");
    // Skips the blank so the next call starts at the second SELECT.
    ++pos;
    // On failure the error text is thrown. Position 7 is the end of the six-byte "SELECT".
    EXPECT_EQ(test_support::internalErrorOf(
                  [&] { parseQueryAndMovePosition(parser, pos, text.data() + text.size(), "", true, 0, 0); }),
              "Syntax Error: failed at position 7 (end of query): . Expected one of: value, token, "
              "OpeningRoundBracket");
}

TEST(ParseQuery, DepthLimitPassesThrough)
{
    TestQuery parser;
    const std::string text = "SELECT ((((1))))";
    const char * pos = text.data();
    String error;
    // Four brackets under TestQuery, TestSelect and TestValue go past a limit of 4. The limit
    // surfaces as an InternalException, not as text in error.
    EXPECT_THROW(tryParseQuery(parser, pos, text.data() + text.size(), error, "", false, 0, 4), InternalException);
}

/// TestQuery that notes, for each parse it is asked for, whether the
/// `Expected` it got keeps what it records.
class RecordingWatch : public IParserBase
{
public:
    const char * getName() const override { return "mysql sql query"; }

    std::vector<bool> runs;

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        // _recording is read before delegating, so each entry stands for one parse that
        // tryParseQuery or the loop asked for.
        runs.push_back(expected._recording);
        return TestQuery().parse(pos, node, expected);
    }
};

/// The text of the syntax error that one recording parse of `text` gives.
std::string errorOfOneRecordingParse(const std::string & text)
{
    TestQuery parser;
    // A Pos with max_depth 0 and a default Expected give one recording parse, whose furthest token
    // and descriptions make the error text to compare with.
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;
    ASTPtr ast;
    parser.parse(pos, ast, expected);
    return getSyntaxErrorMessage(text.data(), text.data() + text.size(), tokens.max(), expected, parser.getName());
}

TEST(SyntaxError, OnlyAWantedMessageCostsASecondRecordingParse)
{
    struct Case
    {
        std::string text;
        std::vector<bool> runs; /// recording on or off, per parse
    };
    // A statement that parses fully costs one silent parse. Each failing one is parsed silently
    // and then again with recording to build the message.
    const Case cases[] = {
        {"SELECT (1) FROM t", {false}},
        /// The rules fail, or the statement stops before other text.
        {"SELECT (1 FROM t", {false, true}},
        {"SELECT 1 garbage", {false, true}},
        {"CREATE TABLE 5", {false, true}},
    };
    for (const auto & c : cases)
    {
        RecordingWatch parser;
        const char * pos = c.text.data();
        String error;
        const ASTPtr ast
            = tryParseQuery(parser, pos, c.text.data() + c.text.size(), error, parser.getName(), false, 0, 0);
        EXPECT_EQ(parser.runs, c.runs) << c.text;
        if (ast)
            continue;
        /// The silent parse changes nothing of what the error reports.
        EXPECT_EQ(error, errorOfOneRecordingParse(c.text)) << c.text;

        /// The multi-statement loop drops the message: one silent parse.
        RecordingWatch quiet;
        EXPECT_FALSE(parseEachStatement(quiet, c.text, [](ASTPtr &&, std::string_view, bool) {}));
        EXPECT_EQ(quiet.runs, std::vector<bool>{false}) << c.text;
    }
}

TEST(SyntaxError, DepthLimitThrowsFromTheFirstParseWhetherItWouldMatchOrNot)
{
    // Whether the text would match, fail or leave trailing text, each throws during the first,
    // silent parse at depth 5, so no recording parse follows.
    for (const std::string text : {"SELECT ((((1))))", "SELECT ((((1)))", "SELECT ((((1)))) garbage"})
    {
        RecordingWatch parser;
        const char * pos = text.data();
        String error;
        EXPECT_EQ(test_support::internalErrorOf(
                      [&] { tryParseQuery(parser, pos, text.data() + text.size(), error, "", false, 0, 5); }),
                  "Maximum parse depth (5) exceeded. Consider rising max_parser_depth parameter.")
            << text;
        EXPECT_EQ(parser.runs, std::vector<bool>{false}) << text;
    }
    /// Within the limit the same texts fail or match as without one.
    EXPECT_EQ(errorOf("SELECT ((((1)))", false, 50), errorOf("SELECT ((((1)))"));
    EXPECT_EQ(errorOf("SELECT ((((1)))) garbage", false, 50), errorOf("SELECT ((((1)))) garbage"));
}

TEST(QueryToString, AlwaysEmpty)
{
    // queryToString returns empty text for both the pointer and the reference form.
    EXPECT_EQ(queryToString(std::make_shared<ASTIdentifier>("a")), "");
    EXPECT_EQ(queryToString(ASTIdentifier("a")), "");
}

}
}
