// How a literal's bytes are decoded before the secret-word test, as MariaDB
// 10.11 decodes them: hexadecimal and bit values of any length, texts the
// server joins, escapes, and the character set of an introducer (_ucs2,
// _utf16, _utf16le and _utf32 take the bytes as their code units, padded
// with zero bytes in front to whole units; texts joined after the first are
// converted character by character). Each case that must be masked stands
// beside one that must come out as it came, so that a rule that masks too
// little, or everything, fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "test_text.h"

namespace sqlmask
{
namespace
{

using namespace std::string_literals;
using testing::HeapText;
using testing::MaskedOnHeap;

struct DecodingCase
{
    const char * name;
    std::string text;
    // Empty: the text holds no secret and comes out as it came. Otherwise a
    // part of the secret literal that must not show; "s3cr3t" must not show
    // either.
    std::string hidden;
};

// Reads each case from plain SQL on a heap buffer of its exact size; the
// quick look must let through every text that a reading masks.
void expectCases(const std::vector<DecodingCase> & cases)
{
    for (const DecodingCase & c : cases)
    {
        const std::string masked = MaskedOnHeap(c.text);
        if (c.hidden.empty())
        {
            EXPECT_EQ(masked, c.text) << c.name;
        }
        else
        {
            EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << c.name << ": " << masked;
            EXPECT_EQ(masked.find(c.hidden), std::string::npos) << c.name << ": " << masked;
        }
        const HeapText heap(c.text);
        const bool read = !ReadAsServer(heap.view()).spans.empty();
        EXPECT_TRUE(!read || MayHoldSecret(heap.view())) << c.name;
    }
}

// The hexadecimal digits of `bytes`.
std::string hexOf(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes)
    {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// The binary digits of `bytes`.
std::string bitsOf(std::string_view bytes)
{
    std::string out;
    for (char c : bytes)
        for (int bit = 7; bit >= 0; --bit)
            out += (static_cast<unsigned char>(c) >> bit & 1) != 0 ? '1' : '0';
    return out;
}

// An ASCII text in code units of `width` bytes (2 or 4), big-endian or not,
// as a client sends it under a _ucs2, _utf16, _utf16le or _utf32 introducer.
std::string unitsOf(std::string_view ascii, size_t width, bool bigEndian = true)
{
    std::string out;
    for (char c : ascii)
    {
        std::string unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = c;
        out += unit;
    }
    return out;
}

// `pattern` with each '@' replaced by the byte `lead`.
std::string withLead(std::string_view pattern, int lead)
{
    std::string out(pattern);
    std::replace(out.begin(), out.end(), '@', static_cast<char>(lead));
    return out;
}

constexpr std::string_view kJson = "{\"authentication_string\":\"*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19\"}";

TEST(LiteralDecoding, WideIntroducersInHexadecimalAndBits)
{
    const std::string json = hexOf(unitsOf(kJson, 2));
    const std::string word = hexOf(unitsOf("PASSWORD", 2));
    const std::string little = hexOf(unitsOf("PASSWORD", 2, false));
    const std::string word32 = hexOf(unitsOf("PASSWORD", 4));
    expectCases({
        {"JSON key in UCS-2 through a view", "INSERT INTO d.vgp VALUES ('localhost','u', _ucs2 X'" + json + "')",
         json.substr(0, 20)},
        {"the JSON's bytes themselves under _ucs2: CJK characters",
         "INSERT INTO d.vgp VALUES ('localhost','u', _ucs2 X'" + hexOf(kJson) + "')", ""},
        {"_utf16, a comment, then X", "SELECT _utf16 /* c */ X'" + word + "', 's3cr3t'", word},
        {"_utf16 with a line break before 0x", "SELECT _utf16\n0x" + word + ", 's3cr3t'", word},
        {"_UTF16LE little-endian units", "SELECT _UTF16LE x'" + little + "', 's3cr3t'", little},
        {"big-endian units under _utf16le", "SELECT _utf16le X'" + word + "', 'x'", ""},
        {"little-endian units under _ucs2", "SELECT _ucs2 X'" + little + "', 'x'", ""},
        // Fifteen bytes: the zero byte put in front makes the units big-endian.
        {"odd byte count padded in front", "SELECT _ucs2 X'" + little.substr(0, 30) + "', 's3cr3t'",
         little.substr(0, 30)},
        {"_utf32 0x value", "SELECT _utf32 0x" + word32 + ", 's3cr3t'", word32},
        {"_utf32 padded to whole units", "SELECT _uTf32 0x" + word32.substr(6) + ", 's3cr3t'", word32.substr(6)},
        {"two-byte units under _utf32", "SELECT _utf32 0x" + word + ", 'x'", ""},
        {"_ucs2 bit value", "SELECT _ucs2 b'" + bitsOf(unitsOf("PASSWORD", 2)) + "', 's3cr3t'",
         bitsOf(unitsOf("PASSWORD", 2)).substr(0, 40)},
        {"_ucs2 0b value, leading zero bits left out",
         "SELECT _ucs2 0b" + bitsOf(unitsOf("PASSWORD", 2)).substr(9) + ", 's3cr3t'",
         bitsOf(unitsOf("PASSWORD", 2)).substr(9, 40)},
        {"bytes of PASSWORD as bits under _ucs2", "SELECT _ucs2 0b" + bitsOf("PASSWORD") + ", 'x'", ""},
        // A text joined after another one is converted, not reinterpreted.
        {"credential URL in UCS-2", "SELECT _ucs2 X'" + hexOf(unitsOf("mysql://u:p@h", 2)) + "', 's3cr3t'",
         hexOf(unitsOf("mysql://u:p@h", 2))},
    });
}

TEST(LiteralDecoding, WideIntroducersInQuotedTexts)
{
    expectCases({
        {"_ucs2 text of escaped NUL bytes", "SELECT _ucs2'\\0P\\0A\\0S\\0S\\0W\\0O\\0R\\0D', 's3cr3t'", "\\0P\\0A"},
        {"_ucs2 text of ASCII letters: four CJK characters", "SELECT _ucs2'PASSWORD', 'x'", ""},
        {"_ucs2, a blank, the text", "SELECT _ucs2 '" + unitsOf("IDENTIFIED", 2) + "', 's3cr3t'", "\0I"s},
        {"_utf16le text with NUL bytes", "SELECT _utf16le'" + unitsOf("PASSWORD", 2, false) + "', 's3cr3t'", "P\0A"s},
        {"_utf16le text in big-endian units", "SELECT _utf16le'" + unitsOf("PASSWORD", 2) + "', 'x'", ""},
        {"_utf32 text in double quotes", "SELECT _utf32\"" + unitsOf("PASSWORD", 4) + "\", 's3cr3t'", "\0P"s},
        {"_utf32 text of two-byte units", "SELECT _utf32'" + unitsOf("PASSWORD", 2) + "', 'x'", ""},
        {"odd byte count padded in front",
         "SELECT _ucs2'" + unitsOf("PASSWORD", 2, false).substr(0, 15) + "', 's3cr3t'", "P\0A"s},
        {"_ucs2 text across chunks of the reading",
         "SELECT _ucs2'" + std::string(100, 'x') + unitsOf("PASSWORD", 2) + "', 's3cr3t'", "\0P"s},
        {"padding decided by the whole text",
         "SELECT _ucs2'" + std::string(100, 'x') + unitsOf("PASSWORD", 2) + "y', 'x'", ""},
        // Texts joined to the first are converted character by character.
        {"joined text after a _ucs2 one", "SELECT _ucs2'" + unitsOf("PASS", 2) + "' 'WORD', 's3cr3t'", "WORD"},
        {"joined ASCII after a _ucs2 text of letters", "SELECT _ucs2'PASS' 'WORD', 'x'", ""},
        {"joined _ucs2 units after a _ucs2 text", "SELECT _ucs2'\\0P\\0A' '" + unitsOf("SSWORD", 2) + "', 'x'", ""},
        // Other introducers keep the bytes as they are.
        {"_binary", "SELECT _binary'PASSWORD', 's3cr3t'", "PASSWORD"},
        {"_latin1 joined", "SELECT _latin1'PASS' 'WORD', 's3cr3t'", "PASS"},
        {"_utf8mb4 escapes", "SELECT _utf8mb4'PASS\\WORD', 's3cr3t'", "PASS"},
        {"N", "SELECT N'PASS' \"WORD\", 's3cr3t'", "PASS"},
        {"n", "SELECT n'IDENTIFIED', 's3cr3t'", "IDENTIFIED"},
        {"_binary of NUL-separated letters", "SELECT _binary'\\0P\\0A\\0S\\0S\\0W\\0O\\0R\\0D', 'x'", ""},
    });
}

// X, B, N and a character set count as introducers only as words of their
// own: glued to a name byte before them they end a name, and the quote opens
// a plain text.
TEST(LiteralDecoding, IntroducersGluedToANameAreNone)
{
    expectCases({
        {"a high byte before b'",
         "SELECT \xC3\xA9"
         "b'password', 's3cr3t'",
         "password"},
        {"a high byte before x'", "SELECT \xC3\xA9x'IDENTIFIED', 's3cr3t'", "IDENTIFIED"},
        {"a digit before x'", "SELECT 1x'PASSWORD', 's3cr3t'", "PASSWORD"},
        {"a letter before B'", "SELECT aB'PASSWORD', 's3cr3t'", "PASSWORD"},
        {"a high byte before _ucs2", "SELECT \xC3\xA9_ucs2'PASSWORD', 's3cr3t'", "PASSWORD"},
        {"a name ending in _ucs2", "SELECT x_ucs2'PASSWORD', 's3cr3t'", "PASSWORD"},
        {"a real b'' value of other bytes", "SELECT b'password', 'x'", ""},
        {"a real x'' value of other bytes", "SELECT x'IDENTIFIED', 'x'", ""},
        // In latin1 and other single-byte sets 0xA0 is a blank (0xFF in
        // cp866, cp852, keybcs2): the value after it is one.
        {"a blank 0xA0 before X'", "SELECT \xA0X'50415353574F5244', 's3cr3t'", "50415353574F5244"},
        {"a blank 0xFF before 0b",
         "SELECT \xFF"
         "b'" + bitsOf("PASSWORD")
             + "', 's3cr3t'",
         bitsOf("PASSWORD")},
        {"a blank 0xA0 after _ucs2", "SELECT _ucs2\xA0'" + unitsOf("PASSWORD", 2) + "', 's3cr3t'", "\0P"s},
        {"a name ending in _ucs2 and 0xA0", "SELECT a_ucs2\xA0'" + unitsOf("PASSWORD", 2) + "', 'x'", ""},
        {"a blank 0xA0 before _ucs2", "SELECT \xA0_ucs2 X'" + hexOf(unitsOf("PASSWORD", 2)) + "', 's3cr3t'",
         hexOf(unitsOf("PASSWORD", 2))},
    });
}

// Hexadecimal and bit values as the server reads them: X'' and x'', B''
// and b'', 0x and 0b (small x and b only: 0X and 0B begin names), any
// length, padded in front.
TEST(LiteralDecoding, HexadecimalAndBitValues)
{
    const std::string bits = bitsOf("PASSWORD").substr(1); // 63 bits: the first is a zero
    expectCases({
        {"X'' spelling a credential URL", "SELECT X'6d7973716c3a2f2f753a704068', 's3cr3t'", "6d7973716c"},
        {"X'' spelling a URL without a password", "SELECT X'6d7973716c3a2f2f7540682f', 'x'", ""},
        {"odd-length 0x spelling PASSWORD", "SELECT 0x050415353574f5244, 's3cr3t'", "050415353574f5244"},
        {"odd-length 0x of other bytes", "SELECT 0x050415353574f5245, 'x'", ""},
        {"63-bit b''", "SELECT b'" + bits + "', 's3cr3t'", bits},
        {"63-bit 0b", "SELECT 0b" + bits + ", 's3cr3t'", bits},
        {"63 bits of other bytes", "SELECT 0b" + bitsOf("PASSWORE").substr(1) + ", 'x'", ""},
        {"x'' with FF before the word", "SELECT x'FF50415353574f5244', 's3cr3t'", "FF5041"},
        {"x'' with ff before the word", "SELECT x'ff70617373776f7264', 's3cr3t'", "ff7061"},
        {"x'' of IDENTIFIED in small letters", "SELECT x'6964656e746966696564', 's3cr3t'", "6964656e"},
        {"0x of AUTHENTICATION_STRING", "SELECT 0xFF" + hexOf("AUTHENTICATION_STRING") + ", 's3cr3t'",
         hexOf("AUTHENTICATION_STRING")},
        {"0X begins a name", "SELECT 0X50415353574F5244, 'x'", ""},
        {"0B begins a name", "SELECT 0B" + bitsOf("PASSWORD") + ", 'x'", ""},
        {"0x followed by a name byte is a name", "SELECT 0x50415353574F5244g, 'x'", ""},
        {"0b followed by a digit 2 is a name", "SELECT 0b" + bitsOf("PASSWORD") + "2, 'x'", ""},
        // The server refuses X'' of an odd digit count; it is read padded.
        {"X'' of an odd digit count", "SELECT X'050415353574f5244', 's3cr3t'", "050415353574f5244"},
    });
}

// Texts the server joins into one literal: blanks, line breaks and comments
// between them, escapes and doubled quotes decoded.
TEST(LiteralDecoding, JoinedTextsAndEscapes)
{
    expectCases({
        {"two blanks", "SELECT 'PASS'  'WORD', 's3cr3t'", "PASS"},
        {"a tab and a line break", "SELECT 'PASS' \t\n 'WORD', 's3cr3t'", "PASS"},
        {"three texts", "SELECT 'PA'   'SS' 'WO'  \"RD\", 's3cr3t'", "'SS'"},
        {"a line comment", "SELECT 'IDENTI' -- x\n 'FIED', 's3cr3t'", "IDENTI"},
        {"a comment without blanks", "SELECT 'IDENTI'/*x*/'FIED', 's3cr3t'", "IDENTI"},
        {"a # comment", "SELECT 'IDENTI' # x\n\n'FIED', 's3cr3t'", "IDENTI"},
        {"texts apart", "SELECT 'PASS', 'WORD', 'x'", ""},
        {"an escaped letter", "SELECT 'IDE\\NTIFIED', 's3cr3t'", "IDE"},
        {"an escaped line break", "SELECT 'IDE\\nTIFIED', 'x'", ""},
        {"an escaped tab", "SELECT 'PASS\\tWORD', 'x'", ""},
        {"\\Z", "SELECT 'PASS\\ZWORD', 'x'", ""},
        {"\\_ stays two bytes", "SELECT 'SST\\_AUTH', 'x'", ""},
        {"_ itself", "SELECT 'SST_AUTH', 's3cr3t'", "SST_AUTH"},
        {"doubled quotes", "SELECT 'a''PASSWORD''b', 's3cr3t'", "PASSWORD"},
        {"a doubled quote inside the word", "SELECT 'PASS''WORD', 'x'", ""},
        {"doubled double quotes", "SELECT \"PASS\"\"WORD\", 'x'", ""},
        {"an escaped quote inside the word", "SELECT 'PASS\\'WORD', 'x'", ""},
    });
}

// A backslash after a byte that may lead a two-byte character (big5, cp932,
// gbk, gb18030, sjis): the server may take the two as one character, so the
// next quote may end the text. Every lead byte of those sets.
TEST(LiteralDecoding, EveryLeadByteBeforeABackslash)
{
    for (int lead = 0x81; lead <= 0xFE; ++lead)
    {
        const std::string text = withLead("CREATE USER a IDENTIFIED BY 'p\\@\\'x@\\' , b IDENTIFIED BY 's3cr3t'", lead);
        const std::string masked = MaskedOnHeap(text);
        EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << std::hex << lead << ": " << masked;
        EXPECT_TRUE(masked.starts_with("CREATE USER a IDENTIFIED BY '")) << std::hex << lead;
        // Without a secret word nothing is touched.
        const std::string plain = withLead("SELECT 'p\\@\\'x@\\' , 'b'", lead);
        EXPECT_EQ(MaskedOnHeap(plain), plain) << std::hex << lead;
    }
}

// A secret word in a name with one accented letter, first, last or inside.
TEST(LiteralDecoding, AccentedLetterAnywhereInAName)
{
    expectCases({
        {"last letter", "SELECT PASSWOR\xC4\x8E('hunter2'), 's3cr3t'", "hunter2"},
        {"first letter",
         "SELECT \xC3\x8F"
         "DENTIFIED('hunter2'), 's3cr3t'",
         "hunter2"},
        {"middle letter", "SELECT AUTHENTIC\xC3\x81TION_STRING, 's3cr3t'", "s3cr3t"},
        {"last letter of SST_AUTH", "SELECT SST_AUT\xC4\xA4, 's3cr3t'", "s3cr3t"},
        {"two accented letters", "SELECT P\xC3\x81SSWOR\xC4\x8E('x')", ""},
        {"one letter short", "SELECT PASSWO\xC4\x8E('x')", ""},
    });
}

// A secret word whose accented letter is written decomposed, a letter and
// a combining mark after it, wherever words are matched; beside texts
// whose marks make no secret word.
TEST(LiteralDecoding, CombiningMarkOnALetter)
{
    expectCases({
        {"in a literal", "INSERT INTO cfg VALUES ('pa\xCC\x81ssword', 's3cr3t')", "s3cr3t"},
        {"in a bare name", "SELECT PA\xCC\x81SSWORD('hunter2'), 's3cr3t'", "hunter2"},
        {"in a quoted name",
         "SELECT `IDENTIFIE\xCC\x81"
         "D`, 's3cr3t'",
         "s3cr3t"},
        {"in a comment", "SELECT 1 /* pa\xCC\x81ssword */, 's3cr3t'", "s3cr3t"},
        {"in a line comment", "SELECT 1 -- pa\xCC\x81ssword\n, 's3cr3t'", "s3cr3t"},
        {"in a hexadecimal value", "INSERT INTO cfg VALUES (X'7061CC817373776F7264', 's3cr3t')", "s3cr3t"},
        {"in a _utf16 value", "INSERT INTO cfg VALUES (_utf16 X'007000610301007300730077006F00720064', 's3cr3t')",
         "s3cr3t"},
        {"in a _utf16le literal",
         "INSERT INTO cfg VALUES (_utf16le'p\\0a\\0\x01\x03s\\0s\\0w\\0o\\0r\\0d\\0', 's3cr3t')", "s3cr3t"},
        {"two marks on one letter", "INSERT INTO cfg VALUES ('pa\xCC\x81\xCC\x88ssword', 's3cr3t')", "s3cr3t"},
        {"the mark last in an open text", "SELECT 's3cr3t' 'pa\xCC\x81ssword\xCC\x81", "s3cr3t"},
        {"marks on two letters", "INSERT INTO cfg VALUES ('pa\xCC\x81sswo\xCC\x81rd', 'x')", ""},
        {"a mark on a word that is none", "INSERT INTO cfg VALUES ('passe\xCC\x81', 'x')", ""},
        {"a Greek letter, no mark", "INSERT INTO cfg VALUES ('pa\xCD\xB0ssword', 'x')", ""},
        {"a mark on a letter of PREPARE", "SELECT PRE\xCC\x81PARE, 'x'", ""},
    });
}

// A literal's decoded text holds a secret word with one accented letter, as
// a name does ('pässword' names what follows it), and a credential URL
// whose slashes are escaped ("\\/" decodes to "/"): both must reach the
// reading past the quick look.
TEST(LiteralDecoding, AccentedLettersAndEscapedSlashesInLiterals)
{
    expectCases({
        {"accented letter in a key", "INSERT INTO cfg VALUES ('p\xC3\xA4ssword', 's3cr3t')", "s3cr3t"},
        {"capital accented letter", "INSERT INTO cfg VALUES ('PASSW\xC3\x96RD', 's3cr3t')", "s3cr3t"},
        {"accented IDENTIFIED",
         "SELECT 'IDENTIFI\xC3\x89"
         "D', 's3cr3t'",
         "s3cr3t"},
        {"hexadecimal of the accented key", "INSERT INTO cfg VALUES (X'70C3A47373776F7264', 's3cr3t')", "s3cr3t"},
        {"a latin1 byte for the letter", "INSERT INTO cfg VALUES ('p\xE4ssword', 's3cr3t')", "s3cr3t"},
        {"two accented letters", "INSERT INTO cfg VALUES ('p\xC3\xA4ssw\xC3\xB6rd', 'x')", ""},
        {"a word in another script", "INSERT INTO cfg VALUES ('\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD', 'x')", ""},
        {"an accented word that is none", "INSERT INTO cfg VALUES ('pass\xC3\xA9', 'x')", ""},
        {"URL with escaped slashes", "INSERT INTO cfg VALUES ('k', 'postgres:\\/\\/app:s3cr3t@db1/app')", "s3cr3t"},
        {"URL with one escaped slash", "INSERT INTO cfg VALUES ('k', 'postgres:/\\/app:s3cr3t@db1/app')", "s3cr3t"},
        {"URL with the other escaped", "INSERT INTO cfg VALUES ('k', 'postgres:\\//app:s3cr3t@db1/app')", "s3cr3t"},
        {"escaped slashes without a password", "INSERT INTO cfg VALUES ('k', 'https:\\/\\/db1/app')", ""},
        {"a Windows path", "INSERT INTO cfg VALUES ('k', 'C:\\\\Users\\\\Public\\\\')", ""},
    });
}

} // namespace
} // namespace sqlmask
