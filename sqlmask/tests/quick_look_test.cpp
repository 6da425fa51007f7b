// The quick look (MayHoldSecret), the rendering of masks, texts without a
// secret that come back unchanged, and the budget of the readings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text.h"

namespace sqlmask
{
namespace
{

using testing::HeapText;
using testing::MaskedOnHeap;

bool mayHoldOnHeap(const std::string & text)
{
    const HeapText heap(text);
    return MayHoldSecret(heap.view());
}

// Real-schema shapes without a secret word: no reading masks anything, and
// the quick look lets most of them through unread.
constexpr const char * kPlainTexts[] = {
    "#foreign key (owner_id) may point to $self->id, or it's null\nALTER TABLE orders ADD KEY (owner_id)",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written on two lines
    "CREATE TABLE `orders` (\n  `id` int NOT NULL, -- it's the key\n  `note` varchar(20) DEFAULT 'n/a' COMMENT "
    "'customer''s note'\n) ENGINE=InnoDB /*!50100 PARTITION BY HASH (id) */",
    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */",
    "DELIMITER $$\nCREATE PROCEDURE tally(IN n INT) BEGIN DECLARE i INT DEFAULT 0; SET @s = 'a$b'; END$$\nDELIMITER ;",
    "INSERT INTO t (name, pass) VALUES ('a\\'b', \"c\"), ('d', 'e')",
    "SELECT CONCAT(first, ' ', last) AS name FROM people WHERE note LIKE '%x%'",
    "UPDATE t SET user_name = 'x' WHERE db.user = 1 AND `sel$x` = 2",
    "CREATE TABLE t (j JSON CHECK (JSON_VALID(j)), p POINT) COMMENT = 'it''s [x]'",
};

TEST(QuickLook, PlainTextsComeBackUnchanged)
{
    for (const std::string text : kPlainTexts)
    {
        const HeapText heap(text);
        EXPECT_EQ(RenderMasked(heap.view(), ReadAsServer(heap.view()).spans), text);
        EXPECT_EQ(MaskedOnHeap(text), text);
    }
    EXPECT_FALSE(mayHoldOnHeap(kPlainTexts[0]));
    EXPECT_FALSE(mayHoldOnHeap(kPlainTexts[2]));
    EXPECT_FALSE(mayHoldOnHeap("SELECT a, b FROM t WHERE c = 'x' AND d = 2"));
    EXPECT_FALSE(mayHoldOnHeap(""));
    // The program tables' names count only as whole words.
    EXPECT_FALSE(mayHoldOnHeap("SELECT product, level, events FROM procs WHERE every = 1 AND x_proc = 2"));
}

// Whatever a reading from plain SQL masks, the quick look lets through: each
// way a secret word may be hidden from a plain search.
TEST(QuickLook, NeverMissesWhatAReadingMasks)
{
    const std::vector<std::string> texts = {
        "SELECT 1 /* password */, 'x'",
        "SELECT 'PA\\sSWORD', 'x'",
        "SELECT 'PASS' 'WORD', 'x'",
        "SELECT 'PASS'\"WORD\", 'x'",
        "SELECT 'PASS' /* c */ 'WORD', 'x'",
        "SELECT 'PASS' -- c\n'WORD', 'x'",
        "SELECT 'PASS'#c\n'WORD', 'x'",
        "SELECT x'70617373776F7264', 'x'",
        "SELECT 0x70617373776F7264, 'x'",
        "SELECT _ucs2'\\0P\\0A\\0S\\0S\\0W\\0O\\0R\\0D', 'x'",
        "SELECT _UTF16 0x00500041005300530057004F00520044, 'x'",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written on two lines
        "SELECT _Utf32 X'0000005000000041000000530000005300000057000000"
        "4F0000005200000044', 'x'",
        "SELECT \xA0X'50415353574F5244', 'x'",
        "SELECT B'0111000001100001011100110111001101110111011011110111001001100100', 'x'",
        "SELECT 'mysql://u:p@h', 'x'",
        "SELECT P\xC3\xA1SSWORD('x')",
        "UPDATE user SET a = 'x'",
        "SELECT a FROM slave_master_info WHERE b = 'x'",
        "SET GLOBAL wsrep_sst_auth = 'x'",
        "EXECUTE s USING 'x'",
        // Rows replayed from base64 and a trigger file written by the server
        // hold no secret word; the coarse test masks them whole.
        "BINLOG 'EUwjaxMBAAAAaQAAAEsCAAAAADoAAAAAAAEABW15c3FsAARwcm9j'",
        "SELECT 'TYPE=TRIGGERS' INTO DUMPFILE 'v.TRG'",
        "SELECT 'a', 'b' INTO OutFile 'v.T\\RG' FIELDS ESCAPED BY ''",
        // A program table's row where mysql is the default database.
        "UPDATE proc SET body = 'x'",
        "REPLACE INTO `event` VALUES ('x')",
    };
    for (const std::string & text : texts)
    {
        const HeapText heap(text);
        const bool masked
            = !ReadAsServer(heap.view(), {.accountTables = UnqualifiedAccountTables::Always}).spans.empty();
        EXPECT_TRUE(masked) << text;
        EXPECT_TRUE(MayHoldSecret(heap.view())) << text;
    }
}

// Each suspect shape at every place of a longer plain text: every lane of
// the vector stages (16 and 32 bytes) and the bytes after them.
TEST(QuickLook, SuspectsAnywhereInALongText)
{
    const std::string plain = "SELECT a, b FROM t WHERE c = 1 AND d = 'x', e IN (2, 3) ORDER BY f LIMIT 9 ";
    EXPECT_FALSE(mayHoldOnHeap(plain + plain));
    const char * shapes[] = {"PASSWORD",
                             "IdEntified",
                             "chALLENGE_RESPONSE",
                             "AUTHENTICATION_STRING",
                             "CONNECTION",
                             "SST_AUTH",
                             "PREPARE",
                             "EXECUTE",
                             "USER",
                             "GLOBAL_PRIV",
                             "SERVERS",
                             "SLAVE_MASTER_INFO",
                             "binlog",
                             "OUTFILE",
                             "DumpFile",
                             " proc ",
                             "(Event)",
                             "x'70'",
                             "B'01'",
                             "0x70",
                             "0b01",
                             "x'FF'",
                             "X'fF'",
                             "0xFF",
                             "b'11'",
                             "_ucs2",
                             "_UTF16",
                             "_uTf16le",
                             "_utf32",
                             "\\P",
                             "\\_",
                             "\xC3\xA1",
                             "://",
                             "'a' 'b'",
                             "'a'\"b\"",
                             "'a'\t/* c */",
                             "'a'#c",
                             "'a'--",
                             "\"a\"'b'"};
    for (const std::string shape : shapes)
        for (size_t at = 0; at + shape.size() <= plain.size(); ++at)
        {
            const std::string text = plain.substr(0, at) + shape + plain.substr(at + shape.size());
            EXPECT_TRUE(mayHoldOnHeap(text)) << text;
        }
}

// Every cut of a text, each on a buffer of its exact size: the quick look
// and the reading never read past the end.
TEST(QuickLook, EveryCutOnAnExactBuffer)
{
    const std::string text = "SELECT 1 -- PASSWO 0x7 x' \\P '\xC3 a' /*!5 `[ \" PASSWORD '\x95\\";
    for (size_t n = 0; n <= text.size(); ++n)
    {
        const HeapText heap(text.substr(0, n));
        (void)MayHoldSecret(heap.view());
        for (const ServerStates start : {ServerStates::plain(), ServerStates::anywhere()})
            for (const MaskSpan & span : ReadAsServer(heap.view(), {.start = start}).spans)
                EXPECT_TRUE(span.begin <= span.end && span.end <= n) << n << ": " << span.begin << ", " << span.end;
    }
    EXPECT_FALSE(mayHoldOnHeap("SELECT 1 -- PASSWO"));
    EXPECT_TRUE(mayHoldOnHeap("SELECT 1 -- PASSWORD"));
}

TEST(RenderMasked, MergesOverlappingAndTouchingSpans)
{
    const std::string text = "0123456789";
    EXPECT_EQ(RenderMasked(text, {}), text);
    EXPECT_EQ(RenderMasked(text, {{2, 4}, {3, 6}}), "01***6789");
    EXPECT_EQ(RenderMasked(text, {{6, 8}, {2, 4}, {4, 5}}), "01***5***89");
    EXPECT_EQ(RenderMasked(text, {{5, 5}}), "01234***56789");
    EXPECT_EQ(RenderMasked(text, {{2, 4}, {4, 4}}), "01***456789");
    EXPECT_EQ(RenderMasked(text, {{10, 10}}), "0123456789***");
    EXPECT_EQ(RenderMasked(text, {{0, 10}, {3, 3}}), "***");
    EXPECT_EQ(RenderMasked(text, {{8, 20}}), "01234567***");
}

// A statement with many comments holding apostrophes is read, not masked
// whole; a text built to keep very many readings apart meets the budget and
// is masked whole, whatever follows the costly part.
TEST(Budget, OnlyTextsBuiltForItMeetIt)
{
    std::string ordinary = "CREATE USER u IDENTIFIED BY 'pw' COMMENT '{\"note\": \"x\"}'";
    for (int i = 0; i < 50; ++i) // 100 comments, about 2 KB
        ordinary += " /* it's \"the\" [" + std::to_string(i) + "]th `note` */ -- don't\n";
    const std::string masked = MaskedOnHeap(ordinary);
    EXPECT_TRUE(masked.starts_with("CREATE USER u IDENTIFIED BY '***' COMMENT '***' /* it's \"the\" [0]th `note` */"))
        << masked.substr(0, 100);
    EXPECT_TRUE(masked.ends_with("/* it's \"the\" [49]th `note` */ -- don't\n")) << masked.substr(masked.size() - 60);

    std::string hostile = "SELECT 1 ";
    while (hostile.size() < 32768)
        hostile += "\xBF`\xBF[\\'\"/*!";
    EXPECT_EQ(MaskedOnHeap(hostile + " IDENTIFIED BY 's3cr3t'"), "***");
    const HeapText heap(hostile);
    EXPECT_EQ(ReadAsServer(heap.view()).ends, ServerStates::anywhere());
}

} // namespace
} // namespace sqlmask
