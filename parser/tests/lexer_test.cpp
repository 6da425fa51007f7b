/*
 * Tests the Lexer one token at a time and Tokens, the array of significant tokens lexed on demand
 * for TokenIterator. lexAll renders every token as "Type:text", so each case pins both token
 * boundaries and types. The cases cover numbers against dots, comments including executable ones,
 * quotes, here-docs, operators, multi-byte blanks, repeated end tokens and the query-size limit.
 * Tokens tests check that insignificant tokens are dropped and that lexing happens only as far as
 * it is read. They also check that tokens keep their text as the array grows, and that a
 * random-text run stays within bounds and ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "parser/lexer.h"
#include "parser/token_iterator.h"

namespace vexo::sql
{
namespace
{

/// Every token up to EndOfStream as "Type:text", blank-separated; blanks and
/// comments included. An Error token that runs beyond the lexer's resume
/// point shows its whole range.
std::string lexAll(std::string_view text, size_t max_query_size = 0)
{
    Lexer lexer(text.data(), text.data() + text.size(), max_query_size);
    std::string out;
    // A cap of 100 tokens, so a lexer that never reaches the end still returns, marked
    // "<runaway>".
    for (int i = 0; i < 100; ++i)
    {
        Token token = lexer.nextToken();
        if (token.isEnd())
            return out;
        if (!out.empty())
            out += ' ';
        out += getTokenName(token._type);
        out += ':';
        out.append(token._begin, token.size());
        // Output stops at the size error, so text after it is never shown, as
        // MaxQuerySizeEndsTheArray expects.
        if (token._type == TokenType::ErrorMaxQuerySizeExceeded)
            return out;
    }
    return out + " <runaway>";
}

struct LexCase
{
    std::string_view text;
    std::string_view tokens;
};

// Each mismatch reports the source text, so a failing case can be found.
void checkCases(std::initializer_list<LexCase> cases)
{
    for (const auto & c : cases)
        EXPECT_EQ(lexAll(c.text), c.tokens) << "text: " << c.text;
}

TEST(Lexer, DotVersusNumber)
{
    // Whether a dot starts a number depends on what precedes it. After a word, a closing bracket
    // or a dot, "." is Dot, and following digits form a separate Number, so "x.1.2" gives two
    // numbers. After "+" or at the start, ".5" is one Number. "SELECT .5" splits into Dot and
    // Number:5. "t.1e5" gives a BareWord after the dot.
    checkCases({
        {"a.b", "BareWord:a Dot:. BareWord:b"},
        {"x.1.2", "BareWord:x Dot:. Number:1 Dot:. Number:2"},
        {"1 + .5", "Number:1 Whitespace:  Plus:+ Whitespace:  Number:.5"},
        {"SELECT .5", "BareWord:SELECT Whitespace:  Dot:. Number:5"},
        {".", "Number:."},
        {".5", "Number:.5"},
        {"a .", "BareWord:a Whitespace:  Dot:."},
        {"(1).2", "OpeningRoundBracket:( Number:1 ClosingRoundBracket:) Dot:. Number:2"},
        {"t.1e5", "BareWord:t Dot:. BareWord:1e5"},
        {"x.1_2.3", "BareWord:x Dot:. Number:1_2 Dot:. Number:3"},
    });
}

TEST(Lexer, NumberForms)
{
    // A single underscore between digits is allowed, but a doubled, trailing or leading underscore
    // makes a BareWord. "1e" followed by a blank is a Number, yet at the end of text it is a
    // BareWord. Letters after a fraction or exponent give ErrorWrongNumber, while "123abc" is a
    // BareWord. "1..2" is Number "1.", then Dot, then 2.
    checkCases({
        {"1.5e-3", "Number:1.5e-3"},
        {"0x1F", "Number:0x1F"},
        {"0x1.8p3", "Number:0x1.8p3"},
        {"0b101", "Number:0b101"},
        {"1_000", "Number:1_000"},
        {"1__0", "BareWord:1__0"},
        {"1_", "BareWord:1_"},
        {"0x_1", "BareWord:0x_1"},
        {"1e ", "Number:1e Whitespace: "},
        {"1e", "BareWord:1e"},
        {"1e+", "Number:1e Plus:+"},
        {"1e+5", "Number:1e+5"},
        {"1.5abc", "ErrorWrongNumber:1.5abc"},
        {"1e-3x", "ErrorWrongNumber:1e-3x"},
        {"123abc", "BareWord:123abc"},
        {"1.", "Number:1."},
        {"1..2", "Number:1. Dot:. Number:2"},
        {"1.2.3", "Number:1.2 Dot:. Number:3"},
    });
}

TEST(Lexer, Comments)
{
    checkCases({
        {"/* a /* b */ c */", "Comment:/* a /* b */ c */"},
        {"/* a /* b */", "ErrorMultilineCommentIsNotClosed:/* a /* b */"},
        {"/**/x", "Comment:/**/ BareWord:x"},
        {"/*/", "ErrorMultilineCommentIsNotClosed:/*/"},
        {"-- a\nb", "Comment:-- a Whitespace:\n BareWord:b"},
        {"// a", "Comment:// a"},
        {"#!x", "Comment:#!x"},
        {"# x\ny", "Comment:# x Whitespace:\n BareWord:y"},
        {"#x", "Error:# BareWord:x"},
        {"#", "Error:#"},
        {"a->b", "BareWord:a Arrow:-> BareWord:b"},
        {"a-b", "BareWord:a Minus:- BareWord:b"},
        {"a/b", "BareWord:a Slash:/ BareWord:b"},
    });
}

TEST(Lexer, ExecutableComments)
{
    checkCases({
        {"/*!80026 SELECT 1 */", "Whitespace:  BareWord:SELECT Whitespace:  Number:1 Whitespace: "},
        {"/*!40101 SET x=1 */;",
         "Whitespace:  BareWord:SET Whitespace:  BareWord:x Equals:= Number:1 Whitespace:  "
         "Semicolon:;"},
        {"/*!90000 SELECT 1 */ x", "Comment:/*!90000 SELECT 1 */ Whitespace:  BareWord:x"},
        {"/*!80027 a /* b */ c */d", "Comment:/*!80027 a /* b */ c */ BareWord:d"},
        {"/*! SELECT 1 */", "Whitespace:  BareWord:SELECT Whitespace:  Number:1 Whitespace: "},
        {"/*!8002 x", "Error:/*!8002 x Whitespace:  BareWord:x"},
        {"/*!", ""},
        {"/*!*/x", "BareWord:x"},
        {"/*!90000 abc", "Error:c"},
        {"/*!90000 ab*/", "Comment:/*!90000 ab*/"},
        {"/*!a", "Error:a"},
        {"/*!ab", "BareWord:ab"},
        {"/*!x */ */", "BareWord:x Whitespace:  Whitespace:  Asterisk:* Slash:/"},
    });
}

TEST(Lexer, StringsAndQuotes)
{
    // A quote is escaped by doubling it or by a backslash. x'...' and b'...' are StringLiteral
    // tokens. A digit not allowed in them turns the token into ErrorSingleQuoteIsNotClosed running
    // to the end of text.
    checkCases({
        {"'it''s'", "StringLiteral:'it''s'"},
        {"'it\\'s'", "StringLiteral:'it\\'s'"},
        {"\"a\"\"b\"", "QuotedIdentifier:\"a\"\"b\""},
        {"`a`.`b`", "QuotedIdentifier:`a` Dot:. QuotedIdentifier:`b`"},
        {"'abc", "ErrorSingleQuoteIsNotClosed:'abc"},
        {"'abc\\", "ErrorSingleQuoteIsNotClosed:'abc\\"},
        {"a \"b", "BareWord:a Whitespace:  ErrorDoubleQuoteIsNotClosed:\"b"},
        {"`b", "ErrorBackQuoteIsNotClosed:`b"},
        {"x'1F'", "StringLiteral:x'1F'"},
        {"X''", "StringLiteral:X''"},
        {"b'0101'", "StringLiteral:b'0101'"},
        {"b'012'", "ErrorSingleQuoteIsNotClosed:b'012'"},
        {"x'1G' y", "ErrorSingleQuoteIsNotClosed:x'1G' y"},
        {"xy", "BareWord:xy"},
    });
    /// A lone quote after x with fewer than three bytes is a bare word then an unclosed quote.
    EXPECT_EQ(lexAll("x'"), "BareWord:x ErrorSingleQuoteIsNotClosed:'");
}

TEST(Lexer, HereDocsAndDollars)
{
    // $tag$ opens a here-doc that ends at the first matching $tag$, so in "$a$ x $a$ y $a$" the
    // last "$a$" is a plain BareWord. "$" followed by a digit forms a word, and a "$" followed by
    // a blank stands alone as DollarSign.
    checkCases({
        {"$$abc$$", "HereDoc:$$abc$$"},
        {"$q$a$b$q$", "HereDoc:$q$a$b$q$"},
        {"$1", "BareWord:$1"},
        {"$ x", "DollarSign:$ Whitespace:  BareWord:x"},
        {"$", "DollarSign:$"},
        {"$1 + $2", "BareWord:$1 Whitespace:  Plus:+ Whitespace:  BareWord:$2"},
        {"$a$ x $a$ y $a$", "HereDoc:$a$ x $a$ Whitespace:  BareWord:y Whitespace:  BareWord:$a$"},
        {"a$b", "BareWord:a$b"},
        /// A '$' before another '$' opens no word: without a closing delimiter it stands alone.
        {"$$x", "DollarSign:$ BareWord:$x"},
        {"$$", "DollarSign:$ DollarSign:$"},
        {"a $$", "BareWord:a Whitespace:  DollarSign:$ DollarSign:$"},
    });
}

TEST(Lexer, OperatorsAndPunctuation)
{
    // "==" and "=" are both Equals, and "<>" and "!=" are both NotEquals. A lone "!" is its own
    // error type. "\G" is VerticalDelimiter, but a backslash before any other letter is an Error.
    checkCases({
        {"<=> <= <> < >= > == = != !",
         "Spaceship:<=> Whitespace:  LessOrEquals:<= Whitespace:  NotEquals:<> "
         "Whitespace:  Less:< Whitespace:  GreaterOrEquals:>= Whitespace:  Greater:> "
         "Whitespace:  Equals:== Whitespace:  Equals:= Whitespace:  NotEquals:!= "
         "Whitespace:  ErrorSingleExclamationMark:!"},
        {":: : @@ @ || |",
         "DoubleColon::: Whitespace:  Colon:: Whitespace:  DoubleAt:@@ Whitespace:  At:@ "
         "Whitespace:  Concatenation:|| Whitespace:  PipeMark:|"},
        {"\\G\\x", "VerticalDelimiter:\\G Error:\\ BareWord:x"},
        {"()[]{},;*+%?",
         "OpeningRoundBracket:( ClosingRoundBracket:) OpeningSquareBracket:[ "
         "ClosingSquareBracket:] OpeningCurlyBrace:{ ClosingCurlyBrace:} Comma:, Semicolon:; "
         "Asterisk:* Plus:+ Percent:% QuestionMark:?"},
        {"&^~", "Error:& Error:^ Error:~"},
    });
}

TEST(Lexer, UnicodeSpacesAndMinus)
{
    // The multi-byte sequences the lexer knows come out as Whitespace, or as Minus between two
    // numbers. A lead byte without its continuation, or an unknown sequence, gives one Error per
    // byte.
    checkCases({
        {"a\xC2\xA0"
         "b",
         "BareWord:a Whitespace:\xC2\xA0 BareWord:b"},
        {"a\xE3\x80\x80\xE2\x80\xAF b", "BareWord:a Whitespace:\xE3\x80\x80\xE2\x80\xAF  BareWord:b"},
        {"\xEF\xBB\xBFx", "Whitespace:\xEF\xBB\xBF BareWord:x"},
        {"\xC2x", "Error:\xC2 BareWord:x"},
        {"1\xE2\x88\x92"
         "2",
         "Number:1 Minus:\xE2\x88\x92 Number:2"},
        {"\xE2\x88", "Error:\xE2 Error:\x88"},
        {"\xC3\xA9", "Error:\xC3 Error:\xA9"},
    });
    const char * text = "a\xE2\x80\x8B b";
    // The text is "a", a three-byte blank, a space and "b". Skipping from offset 1 to 6 passes the
    // three bytes and the space and stops at offset 5, on "b".
    EXPECT_EQ(skipWhitespacesUTF8(text + 1, text + 6), text + 5);
    /// A multi-byte space counts only when all its bytes lie before the end.
    EXPECT_EQ(skipWhitespacesUTF8(text + 1, text + 3), text + 1);
}

// Once the text is used up, every later call gives an EndOfStream token that is empty and sits at
// the end of the text.
TEST(Lexer, EndOfStreamRepeats)
{
    std::string_view text = "a";
    Lexer lexer(text.data(), text.data() + text.size());
    EXPECT_EQ(lexer.nextToken()._type, TokenType::BareWord);
    for (int i = 0; i < 3; ++i)
    {
        Token token = lexer.nextToken();
        EXPECT_TRUE(token.isEnd());
        EXPECT_EQ(token._begin, text.data() + 1);
        EXPECT_EQ(token._end, text.data() + 1);
    }
}

TEST(Lexer, MaxQuerySizeEndsTheArray)
{
    // With a limit of 10, "abc" covers bytes 0 to 3 and the blank byte 3, while "defghij" spans
    // bytes 4 to 11 and crosses the limit. That word becomes ErrorMaxQuerySizeExceeded and "klm"
    // is never lexed.
    EXPECT_EQ(lexAll("abc defghij klm", 10), "BareWord:abc Whitespace:  ErrorMaxQuerySizeExceeded:defghij");

    std::string_view text = "abc defghij klm";
    Tokens tokens(text.data(), text.data() + text.size(), 10);
    // Tokens drops the blank, leaving "abc" and the size error, and the error acts as the final
    // element.
    EXPECT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1]._type, TokenType::ErrorMaxQuerySizeExceeded);
    EXPECT_EQ(tokens[5]._type, TokenType::ErrorMaxQuerySizeExceeded); /// never beyond the last element
}

TEST(Lexer, TokenNames)
{
    EXPECT_STREQ(getTokenName(TokenType::BareWord), "BareWord");
    EXPECT_STREQ(getTokenName(TokenType::ClosingRoundBracket), "ClosingRoundBracket");
    EXPECT_STREQ(getTokenName(TokenType::ErrorMaxQuerySizeExceeded), "ErrorMaxQuerySizeExceeded");
    // Pins the numeric values of two enumerators, so reordering TokenType breaks this test.
    EXPECT_EQ(static_cast<int>(TokenType::EndOfStream), 38);
    EXPECT_EQ(static_cast<int>(TokenType::ErrorMaxQuerySizeExceeded), 47);
}

TEST(Tokens, InsignificantTokens)
{
    std::string_view empty;
    Tokens none(empty.data(), empty.data());
    // An empty text still holds one element, the end token.
    EXPECT_TRUE(none[0].isEnd());
    EXPECT_EQ(none.size(), 1u);

    std::string_view blanks = "  -- c\n /* d */ ";
    Tokens skipped(blanks.data(), blanks.data() + blanks.size());
    EXPECT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(skipped[0].isEnd());

    /// Kept: a leading run is dropped and a run keeps only its first token.
    std::string_view text = " a -- c\n b";
    // In " a -- c\n b", the leading blank is dropped and the run of blank, comment and blank keeps
    // only its first Whitespace. With "a", "b" and the end, that gives 4 tokens.
    Tokens kept(text.data(), text.data() + text.size(), 0, false);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0]._type, TokenType::BareWord);
    EXPECT_EQ(kept[1]._type, TokenType::Whitespace);
    EXPECT_EQ(kept[2]._type, TokenType::BareWord);
    EXPECT_TRUE(kept[3].isEnd());
}

TEST(Tokens, OnDemandLexingRecordsTheFurthestToken)
{
    std::string_view text = "a b c d";
    Tokens tokens(text.data(), text.data() + text.size());
    // Before anything is read, max() is the first token.
    EXPECT_EQ(tokens.max()._begin, text.data());
    TokenIterator it(tokens);
    ++it;
    ++it;
    EXPECT_EQ(it.max()._begin, text.data()); /// moving is not looking
    EXPECT_EQ(std::string(it->_begin, it->_end), "c");
    // Dereferencing the iterator at "c" lexes up to it, and max() then stays at "c" after the
    // iterator moves back.
    EXPECT_EQ(std::string(tokens.max()._begin, tokens.max()._end), "c");
    --it;
    EXPECT_EQ(std::string(it->_begin, it->_end), "b");
    EXPECT_EQ(std::string(tokens.max()._begin, tokens.max()._end), "c");
    EXPECT_TRUE(it.isValid());

    /// A token reads the same after more tokens are lexed.
    const Token first = tokens[0];
    for (size_t i = 0; i < 10; ++i)
        (void)tokens[i];
    EXPECT_EQ(tokens[0]._begin, first._begin);
    EXPECT_EQ(tokens[0]._end, first._end);
    EXPECT_TRUE(tokens.max().isEnd());
    // The text has four words, so index 4 is the end token. Reads at indices up to 9 leave
    // lastAccessedIndex at 4, which shows reads past the end stop at the final element.
    EXPECT_EQ(tokens.lastAccessedIndex(), 4u);
}

TEST(Tokens, LongArraysKeepEveryTokenInPlace)
{
    /// A few thousand tokens: every index gives its own token, however far
    /// the array has grown since the token was first read.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "w" + std::to_string(i) + " ";
    Tokens tokens(text.data(), text.data() + text.size());
    const Token first = tokens[0];
    const Token last_word = tokens[2999];
    EXPECT_EQ(std::string(last_word._begin, last_word._end), "w2999");
    for (size_t i : {size_t{255}, size_t{256}, size_t{257}, size_t{1024}, size_t{2047}})
        EXPECT_EQ(std::string(tokens[i]._begin, tokens[i]._end), "w" + std::to_string(i));
    EXPECT_EQ(first._begin, text.data());
    EXPECT_EQ(tokens[0]._end, first._end);
    EXPECT_EQ(tokens.lastAccessedIndex(), 2999u);
    // Index 5000 lies past the 3000 words and gives the end token at index 3000.
    EXPECT_TRUE(tokens[5000].isEnd()); /// beyond the end: the final token
    EXPECT_EQ(tokens.lastAccessedIndex(), 3000u);
    // 3000 words plus the end token.
    EXPECT_EQ(tokens.size(), 3001u);
}

TEST(Tokens, LongTokensAndLongArraysKeepTheirText)
{
    /// Strings of 64 KiB and more, between short tokens, in an array long
    /// enough to leave the first chunks: every token gives back its own text.
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i)
    {
        // For i = 7, 5007, 10007 and 15007 the token is a quoted run of 65534 plus (i % 3) x's.
        // For i = 7 that is 65535 x's inside the quotes. Every other token is a short word.
        std::string token = i % 5000 == 7 ? "'" + std::string(65534 + i % 3, 'x') + "'" : "w" + std::to_string(i);
        text += token + " ";
        expected.push_back(std::move(token));
    }
    Tokens tokens(text.data(), text.data() + text.size());
    // One element per token plus the end token.
    ASSERT_EQ(tokens.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(std::string(tokens[i]._begin, tokens[i]._end), expected[i]) << i;
    EXPECT_EQ(tokens[7]._type, TokenType::StringLiteral);
    EXPECT_TRUE(tokens[expected.size()].isEnd());
    // The end token begins exactly at the end of the text.
    EXPECT_EQ(tokens[expected.size()]._begin, text.data() + text.size());
}

TEST(Tokens, ManyDollarsLexQuickly)
{
    /// Every '$' opens a different tag that never closes: the closing search
    /// must not rescan the rest of the text for each one.
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "$" + std::to_string(i) + " ";
    Tokens tokens(text.data(), text.data() + text.size());
    EXPECT_EQ(tokens.size(), 50001u);
    EXPECT_EQ(tokens[0]._type, TokenType::BareWord);
}

}
}

namespace vexo::sql
{
namespace
{

/// Random texts over the bytes the lexer treats specially, each in a buffer
/// of exactly its size so that any read past the end is caught by ASan.
TEST(Lexer, RandomTextsStayInBoundsAndTerminate)
{
    // Letters, digits and punctuation with special lexing rules, plus control bytes and parts of
    // multi-byte sequences, so random texts hit the lexer's branches and byte boundaries.
    const std::string alphabet
        = "aZ_$09.xXbBeEpP'\"`\\/*!#-+<>=:@|;()[]{}, \t\n\x01\x7f\xc2\xa0\xe2\x88\x92\x80\x8b\xef\xbb\xbf";
    // An xorshift generator with a fixed seed, so every run tests the same 20000 texts.
    uint64_t seed = 88172645463325252ULL;
    auto next_random = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int round = 0; round < 20000; ++round)
    {
        // Lengths from 0 to 39, so the empty text is covered too.
        const size_t length = next_random() % 40;
        std::vector<char> buffer(length);
        for (auto & c : buffer)
            c = alphabet[next_random() % alphabet.size()];
        const char * begin = buffer.data();
        const char * end = begin + length;

        Lexer lexer(begin, end);
        size_t steps = 0;
        for (Token token = lexer.nextToken(); !token.isEnd(); token = lexer.nextToken())
        {
            ASSERT_LE(begin, token._begin);
            ASSERT_LE(token._begin, token._end);
            ASSERT_LE(token._end, end);
            // Each token must stay inside the buffer. The step bound catches a lexer that keeps
            // returning tokens without advancing.
            ASSERT_LT(++steps, 2 * length + 2) << std::string(begin, end);
        }

        /// The on-demand array gives the lexer's significant tokens.
        Tokens tokens(begin, end);
        Lexer again(begin, end);
        size_t index = 0;
        for (Token token = again.nextToken();; token = again.nextToken())
        {
            // The array holds only significant tokens, so blanks and comments are skipped before
            // comparing.
            if (!token.isSignificant())
                continue;
            ASSERT_EQ(tokens[index]._begin, token._begin);
            ASSERT_EQ(tokens[index]._type, token._type);
            ++index;
            // The end token is compared too, and then the walk stops.
            if (token.isEnd())
                break;
        }
    }
}

}
}
