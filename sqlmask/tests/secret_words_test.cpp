// Which names, comments and decoded literal texts hold a secret word: PREPARE
// and EXECUTE only as whole words, bytes above 0x7F at most one letter per
// character in names and no letters in a literal's decoded text.

#include <gtest/gtest.h>

#include <string>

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
        // Bytes above 0x7F: one character may stand for one letter of a name,
        // a run of them for that one letter; never two letters of one word.
        {"PA\xC3\x9FSWORD", true, false},
        {"PA\xC3\x9F\xC3\x9FSWORD", true, false},
        {"IDENTIFI\xC3\x89"
         "D",
         true, false},
        {"IDENTIFI\xC3\x89\xC3\x89", false, false},
        {"P\xC3\x81SSW\xC3\x93RD", false, false},
        {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89", false, false},                 // ÉÉÉÉ
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false, false},             // 日本語
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD", false, false},             // 東京都
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false, false}, // Привет
        {"\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7", false, false},                 // gbk, four characters
        {"PASSWO\x80"
         "D",
         true, false},                    // a byte that begins no character
        {"PASSWO\x80\x80", false, false}, // two letters from two of them
        // 城市的名称，例如北京市: eleven characters, as many letters as PASSWORD has and more
        {"\xE5\x9F\x8E\xE5\xB8\x82\xE7\x9A\x84\xE5\x90\x8D\xE7\xA7\xB0\xEF\xBC\x8C\xE4\xBE\x8B\xE5\xA6\x82"
         "\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82",
         false, false},
        {"PR\xC3\x89PARE", false, false}, // no letters of a whole word
        // In a literal's decoded text, only ASCII letters.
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

} // namespace
} // namespace sqlmask
