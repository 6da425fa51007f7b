// Which names, comments and decoded literal texts hold a secret word: PREPARE
// and EXECUTE only as whole words, bytes above 0x7F at most one letter per
// character in names and no letters in a literal's decoded text.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "sqlmask/literal_words.h"
#include "sqlmask/secret_words.h"
#include "test_text.h"

namespace sqlmask
{
namespace
{

using testing::HeapText;
using testing::MaskedOnHeap;

struct WordCase
{
    std::string text;
    bool inName;    // HoldsSecretWord
    bool inLiteral; // LiteralHoldsSecretWord
};

TEST(SecretWords, WholeWordsStemsAndHighBytes)
{
    const WordCase cases[] = {
        // PREPARE and EXECUTE: the keyword itself, in any letter case.
        {"PREPARE", true, true},
        {"execute", true, true},
        {"PREPARE s FROM @q", true, true},
        {"EXECUTE IMMEDIATE 'x'", true, true},
        {"x;EXECUTE s USING @a", true, true},
        {"prepared_by", false, false},
        {"executed", false, false},
        {"execute_it", false, false},
        {"job executed fine", false, false},
        {"reprepare", false, false},
        {"$execute", false, false},
        {"EXECUTE1", false, false},
        // The other words are held anywhere.
        {"wsrep_sst_auth", true, true},
        {"VALIDATE_PASSWORD_STRENGTH", true, true},
        {"1password", true, true},
        {"my_connections", true, true},
        // Bytes above 0x7F: one character may stand for one letter of a name
        // or of a literal's decoded text,
        // a run of them for that one letter; never two letters of one word.
        {"PA\xC3\x9FSWORD", true, true},
        {"PA\xC3\x9F\xC3\x9FSWORD", true, true},
        {"IDENTIFI\xC3\x89"
         "D",
         true, true},
        {"IDENTIFI\xC3\x89\xC3\x89", false, false},
        {"P\xC3\x81SSW\xC3\x93RD", false, false},
        {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89", false, false},                 // ÉÉÉÉ
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false, false},             // 日本語
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD", false, false},             // 東京都
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false, false}, // Привет
        {"\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7", false, false},                 // gbk, four characters
        {"PASSWO\x80"
         "D",
         true, true},                     // a byte that begins no character
        {"PASSWO\x80\x80", false, false}, // two letters from two of them
        // 城市的名称，例如北京市: eleven characters, as many letters as PASSWORD has and more
        {"\xE5\x9F\x8E\xE5\xB8\x82\xE7\x9A\x84\xE5\x90\x8D\xE7\xA7\xB0\xEF\xBC\x8C\xE4\xBE\x8B\xE5\xA6\x82"
         "\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82",
         false, false},
        {"PR\xC3\x89PARE", false, false}, // no letters of a whole word
        // The accented letter first, last or inside.
        {"\xC3\x8F"
         "DENTIFIED",
         true, true},
        {"PASSWOR\xC4\x8E", true, true},
        {"SST_AUT\xC4\xA4", true, true},
        {"AUTHENTIC\xC3\x81TION_STRING", true, true},
        {"PASSWO\xC4\x8E", false, false},
        // A literal's decoded text as a name: one accented letter at most.
        {"password", true, true},
        {"CREATE USER u IDENTIFIED BY 'x'", true, true},
    };
    for (const WordCase & c : cases)
    {
        const HeapText heap(c.text);
        EXPECT_EQ(HoldsSecretWord(heap.view()), c.inName) << c.text;
        EXPECT_EQ(LiteralHoldsSecretWord(heap.view()), c.inLiteral) << c.text;
    }
}

// A combining mark (U+0300 to U+036F) right after a letter goes on that
// letter: "pa" U+0301 "ssword" is 'pássword' decomposed, and that letter is
// the one accented letter a word may have, whichever way it is written.
// Two marks on one letter are still one accented letter; a mark on a
// second letter, or on a letter of PREPARE or EXECUTE, makes no word. Each
// text ends on a heap buffer of its exact size, some with the mark last.
TEST(SecretWords, CombiningMarkGoesOnTheLetterBeforeIt)
{
    const WordCase cases[] = {
        {"pa\xCC\x81ssword", true, true},
        {"P\xCC\x81"
         "ASSWORD",
         true, true},
        {"IDENTIFIE\xCC\x81"
         "D",
         true, true},
        {"sst_au\xCC\x88th", true, true},
        {"pa\xCC\x81\xCC\x88ssword", true, true},    // two marks on one letter
        {"pa\xCD\xAFssword", true, true},            // U+036F, the last mark
        {"pa\xCC\x80ssword", true, true},            // U+0300, the first
        {"pa\xCC\x81\xC3\xA4ssword", true, true},    // a run of characters after the letter
        {"PASSWORD\xCC\x81", true, true},            // the mark last in the text
        {"pa\xCC\x81sswo\xCC\x81rd", false, false},  // marks on two letters
        {"p\xC3\xA4sswo\xCC\x81rd", false, false},   // a mark on a second accented letter
        {"pa\xCC\x81sswor", false, false},           // one letter short
        {"passe\xCC\x81", false, false},             // passé
        {"pa\xCD\xB0ssword", false, false},          // U+0370, a Greek letter, no mark
        {"pa\xCC", false, false},                    // a mark cut after its first byte
        {"pa\xCC\x81", false, false},                // the mark last in the text
        {"PRE\xCC\x81PARE s FROM @q", false, false}, // no accent in a whole word
        {"EXECUTE\xCC\x81", true, true},             // the word ends before the mark
    };
    for (const WordCase & c : cases)
    {
        const HeapText heap(c.text);
        EXPECT_EQ(HoldsSecretWord(heap.view()), c.inName) << c.text;
        EXPECT_EQ(LiteralHoldsSecretWord(heap.view()), c.inLiteral) << c.text;
    }
}

// A combining mark after each letter of each secret word, in a name and in
// a literal the reading masks (the quick look letting it through). A mark
// on a letter of a whole word makes no word; one after its last letter
// follows the word, which ends before it as before any byte above 0x7F.
TEST(SecretWords, CombiningMarkAfterEveryLetter)
{
    const std::string mark = "\xCD\x85"; // U+0345, in the second byte range of the marks
    for (const std::string_view word : kSecretWords)
        for (size_t i = 0; i < word.size(); ++i)
        {
            const std::string marked = std::string(word.substr(0, i + 1)) + mark + std::string(word.substr(i + 1));
            const bool secret = !OnlyAsWholeWord(word) || i + 1 == word.size();
            const HeapText heap(marked);
            EXPECT_EQ(HoldsSecretWord(heap.view()), secret) << marked;
            EXPECT_EQ(LiteralHoldsSecretWord(heap.view()), secret) << marked;
            const std::string statement = "INSERT INTO cfg VALUES ('" + marked + "', 's3cr3t')";
            const HeapText text(statement);
            EXPECT_EQ(MaskedOnHeap(statement).find("s3cr3t") == std::string::npos, secret) << marked;
            EXPECT_TRUE(MayHoldSecret(text.view())) << marked;
        }
}

// Statements without a secret word print exactly as they came.
TEST(SecretWords, OrdinaryStatementsComeOutAsTheyCame)
{
    const std::string texts[] = {
        "INSERT INTO t VALUES ('\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E', 5)",
        "INSERT INTO t VALUES ('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82', 5)",
        std::string("INSERT INTO t VALUES ('\xD0\xA1\xD0\xB0\xD0\xBD\xD0\xBA\xD1\x82-\xD0\x9F\xD0\xB5\xD1\x82")
            + "\xD0\xB5\xD1\x80\xD0\xB1\xD1\x83\xD1\x80\xD0\xB3', 5)",
        "UPDATE t SET a='\xC3\x89\xC3\x89\xC3\x89\xC3\x89', b='x'",
        "CREATE TABLE t_gbk (a INT) COMMENT '\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xC4\xE3\xBA\xC3'",
        "CREATE TABLE \xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD (a INT DEFAULT 5)",
        std::string("CREATE TABLE `\xE5\x9F\x8E\xE5\xB8\x82` (`\xE5\x90\x8D` varchar(20) DEFAULT 'x' COMMENT ")
            + "'\xE5\x9F\x8E\xE5\xB8\x82\xE7\x9A\x84\xE5\x90\x8D\xE5\xAD\x97')",
        "INSERT INTO orders (id, prepared_by, total) VALUES (1,'bob',9.5)",
        "INSERT INTO log VALUES (1, 'job executed fine', 'x')",
        "SELECT execute_it, 'a' FROM executed WHERE prepared = 'b'",
        "INSERT INTO t VALUES (x'6578656375746564', 'y')", // x'..' spells "executed"
    };
    for (const std::string & text : texts)
        EXPECT_EQ(MaskedOnHeap(text), text);
}

// PREPARE and EXECUTE as keywords, and in literals the server reads as SQL.
TEST(SecretWords, PrepareAndExecuteStatementsAreMasked)
{
    const std::string texts[] = {
        "PREPARE s FROM 'SET @a = ''pw'''",
        "EXECUTE IMMEDIATE 'SET @a = ''pw'''",
        "SET @q = 'EXECUTE s', @b = 'pw'",
        "SET @q = 'x;prepare s FROM @y', @b = 'pw'",
        "EXECUTE s USING 'pw'",
        "SET @q = x'45584543555445', @b = 'pw'", // "EXECUTE"
    };
    for (const std::string & text : texts)
        EXPECT_EQ(MaskedOnHeap(text).find("pw"), std::string::npos) << text;
}

// A value's bytes in the code units of an introducer: a unit that is an
// ASCII code point stands for a letter, and one other unit of a word may
// stand for its one accented letter; zero bytes go in front of a value
// that is not a whole number of units.
TEST(SecretWords, ValuesInWiderCodeUnits)
{
    using namespace std::string_literals;
    const struct
    {
        std::string bytes;
        CodeUnits units;
        bool secret;
    } cases[] = {
        {"PASSWORD", CodeUnits::Bytes, true},
        {"PASSWORD", CodeUnits::Utf16, false},
        {"\0P\0A\0S\0S\0W\0O\0R\0D"s, CodeUnits::Utf16, true},
        {"\0P\0A\0S\0S\0W\0O\0R\0D"s, CodeUnits::Utf16le, false},
        {"P\0A\0S\0S\0W\0O\0R\0D\0"s, CodeUnits::Utf16le, true},
        {"P\0A\0S\0S\0W\0O\0R\0D"s, CodeUnits::Utf16, true}, // one zero byte in front
        // U+FF50, a fullwidth p, stands for the one letter a word may have accented.
        {"\xFFP\0A\0S\0S\0W\0O\0R\0D"s, CodeUnits::Utf16, true},
        {"\xFFP\xFF"
         "A\0S\0S\0W\0O\0R\0D"s,
         CodeUnits::Utf16, false},
        {"\0\0\0P\0\0\0A\0\0\0S\0\0\0S\0\0\0W\0\0\0O\0\0\0R\0\0\0D"s, CodeUnits::Utf32, true},
        {"P\0\0\0A\0\0\0S\0\0\0S\0\0\0W\0\0\0O\0\0\0R\0\0\0D"s, CodeUnits::Utf32, true},
        {"\0P\0A\0S\0S\0W\0O\0R\0D"s, CodeUnits::Utf32, false},
        {"\0\x01\0P\0A\0S\0S\0W\0O\0R\0D"s, CodeUnits::Utf32, false},
        // U+0301, a combining mark, goes on the letter before it; U+0370 is
        // a letter of its own.
        {"\0p\0a\x03\x01\0s\0s\0w\0o\0r\0d"s, CodeUnits::Utf16, true},
        {"p\0a\0\x01\x03s\0s\0w\0o\0r\0d\0"s, CodeUnits::Utf16le, true},
        {"\0\0\0p\0\0\0a\0\0\x03\x01\0\0\0s\0\0\0s\0\0\0w\0\0\0o\0\0\0r\0\0\0d"s, CodeUnits::Utf32, true},
        {"p\0a\x03\x01\0s\0s\0w\0o\0r\0d"s, CodeUnits::Utf16, true}, // one zero byte in front
        {"\0p\0a\x03\x70\0s\0s\0w\0o\0r\0d"s, CodeUnits::Utf16, false},
        {"\0p\0a\x03\x01\0s\0s\0w\0o\x03\x01\0r\0d"s, CodeUnits::Utf16, false},
        {"\0m\0y\0:\0/\0/\0u\0:\0p\0@"s, CodeUnits::Utf16, true},
        {"\0m\0y\0:\0/\0/\0u\0@"s, CodeUnits::Utf16, false},
    };
    for (const auto & c : cases)
    {
        const HeapText heap(c.bytes);
        EXPECT_EQ(ValueHoldsSecret(heap.view(), c.units), c.secret) << static_cast<int>(c.units) << " " << c.bytes;
    }
    EXPECT_EQ(CodeUnitsOfIntroducer("_UCS2"), CodeUnits::Utf16);
    EXPECT_EQ(CodeUnitsOfIntroducer("_utf16"), CodeUnits::Utf16);
    EXPECT_EQ(CodeUnitsOfIntroducer("_Utf16LE"), CodeUnits::Utf16le);
    EXPECT_EQ(CodeUnitsOfIntroducer("_utf32"), CodeUnits::Utf32);
    EXPECT_EQ(CodeUnitsOfIntroducer("_utf8mb4"), CodeUnits::Bytes);
    EXPECT_EQ(CodeUnitsOfIntroducer("ucs2"), CodeUnits::Bytes);
    EXPECT_EQ(CodeUnitsOfIntroducer("_ucs2x"), CodeUnits::Bytes);
}

// A credential URL's scheme, user, password and '@' stand in one run without
// a blank: a URL's user and password hold none (a blank ends a URL), so text
// that merely mentions a URL, a ':' and an '@' is none. Where a blank ends a
// run, the next "://" begins afresh.
TEST(SecretWords, ACredentialUrlIsOneRun)
{
    const std::pair<std::string, bool> cases[] = {
        {"mysql://fed:pw@h/app/t", true},
        {"see mysql://fed:pw@h/app/t here", true},
        {"https://u:p@h", true},
        {"://u:p@", true},
        {"see https://host/faq a: b @ c", false},
        {"https://u :p@h", false},
        {"https://u: p@h", false},
        {"https://u:p @h", false},
        {"https://u\t:p@h", false},
        {"https://u:\np@h", false},
        {"https://u:p\r@h", false},
        {"see https://x a b https://u:p@h", true},
        {"https://host/faq a: b @ c https://u:p@h", true},
        {"https://u@h", false},
    };
    for (const auto & [text, url] : cases)
    {
        const HeapText heap(text);
        EXPECT_EQ(HoldsCredentialUrl(heap.view()), url) << text;
        EXPECT_EQ(LiteralHoldsSecret(heap.view()), url) << text;
    }
    const std::string faq = "INSERT INTO notes VALUES ('see https://host/faq a: b @ c', 'x')";
    EXPECT_EQ(MaskedOnHeap(faq), faq);
    EXPECT_EQ(MaskedOnHeap("INSERT INTO notes VALUES ('mysql://fed:pw@h/app/t', 'x')"),
              "INSERT INTO notes VALUES ('***', '***')");
}

} // namespace
} // namespace sqlmask
