/*
 * Tests the quoted-string readers, the quoting writers, the checked unsigned integer reader,
 * seeking in memory read buffers, and the growth and finalization of write buffers. Most tests run
 * a table of cases in a loop under SCOPED_TRACE, so a failure names the input. InternalException
 * failures are turned into their message text by test_support::internalErrorOf, which lets one
 * case compare the error text, the decoded value and the cursor position together.
 */
#include <cstdio>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "common/buffer/read_buffer_from_memory.h"
#include "common/buffer/write_buffer.h"
#include "common/exception.h"
#include "common/read_helpers.h"
#include "common/write_helpers.h"

namespace vexo::sql
{
namespace
{

// Builds the full what() text expected from an InternalException: a JSON object with type INTERNAL
// and the message, with no extra keys. The message is inserted without escaping, so it only
// matches messages that contain no quote, backslash or control byte.
String internalJson(const String & message)
{
    return R"({"exception_type":"INTERNAL","exception_message":")" + message + "\"}";
}

// Plain runs readQuotedString, Try runs tryReadQuotedString, and the others run the SQL-style
// reader for that quote.
enum class Reader
{
    SqlSingle,
    SqlDouble,
    SqlBack,
    Plain,
    Try,
};

struct QuotedCase
{
    Reader reader;
    String input;
    String value;    /// decoded text (also what was decoded before a failure)
    size_t consumed; /// cursor position afterwards
    // Any other non-empty text is the message of the InternalException that the call is expected
    // to throw.
    String error;    /// empty: success; "false": tryReadQuotedString fails
};

// NOLINTNEXTLINE(cert-err58-cpp): a short literal; only start-up allocation could fail
const String closing_error = "Cannot parse quoted string: expected closing quote";
// NOLINTNEXTLINE(cert-err58-cpp): a short literal; only start-up allocation could fail
const String escape_error = "Cannot parse escape sequence, error_code: -1";
// NOLINTNEXTLINE(cert-err58-cpp): a short literal; only start-up allocation could fail
const String short_hex_error = "Cannot parse escape sequence, error_code: -2";

TEST(QuotedReaders, ValuesCursorAndErrors)
{
    // Traced examples: Plain on 'it''s' stops at the quote at index 3, giving "it" with 4 bytes
    // consumed. In '\x4'z' the \x takes "4'", which is not hex, so it stays as written; the text
    // closes at index 6 and the cursor ends at 7. A failure leaves in `value` what was decoded up
    // to that point.
    const QuotedCase cases[] = {
        {Reader::SqlSingle, "'it''s'", "it's", 7, ""},
        {Reader::Plain, "'it''s'", "it", 4, ""},
        {Reader::Try, "'it''s'", "it", 4, ""},
        {Reader::SqlSingle, "'abc' tail", "abc", 5, ""},
        {Reader::SqlSingle, "''", "", 2, ""},
        {Reader::SqlSingle, "''''", "'", 4, ""},
        {Reader::SqlSingle, "'a\\nb'", "a\nb", 6, ""},
        {Reader::SqlSingle, "'100\\%'", "100\\%", 7, ""},
        {Reader::SqlSingle, "'\\_\\d'", "\\_\\d", 6, ""},
        {Reader::SqlSingle, "'a\\'b'", "a'b", 6, ""},
        {Reader::SqlSingle, "'a\\/b\\=c'", "a/b=c", 9, ""},
        {Reader::SqlSingle, "'\\\\\\\"\\`'", "\\\"`", 8, ""},
        {Reader::SqlSingle, "'\\0\\a\\b\\e\\f\\r\\t\\v'", String("\0\a\b\x1b\f\r\t\v", 8), 18, ""},
        {Reader::SqlSingle, "'\\\x01'", "\x01", 4, ""},
        {Reader::SqlSingle, "'\\\xc3\xa9'", "\\\xc3\xa9", 5, ""},
        {Reader::SqlSingle, "'a\\Nb'", "ab", 6, ""},
        /// \x takes the next two bytes, whatever they are: two hexadecimal
        /// digits make one byte, any other pair stays as written; fewer than
        /// two bytes is an escape error, and a quote taken as the second byte
        /// no longer closes the text.
        {Reader::SqlSingle, "'\\x41\\x7e\\x00'", String("A~\0", 3), 14, ""},
        {Reader::SqlSingle, "'\\xfF'", "\xff", 6, ""},
        {Reader::SqlSingle, "'\\xg1'", "\\xg1", 6, ""},
        {Reader::SqlSingle, "'\\x4'", "\\x4'", 5, closing_error},
        {Reader::SqlSingle, "'\\x4'z'", "\\x4'z", 7, ""},
        {Reader::SqlSingle, "'\\x'", "", 4, short_hex_error},
        {Reader::SqlSingle, "'\\x4", "", 4, short_hex_error},
        {Reader::Try, "'\\x4", "", 4, "false"},
        {Reader::SqlDouble, "\"a\"\"b\" x", "a\"b", 6, ""},
        {Reader::SqlDouble, "\"it's\"", "it's", 6, ""},
        {Reader::SqlBack, "`col``x`", "col`x", 8, ""},
        {Reader::SqlBack, "`a\\`b`", "a`b", 6, ""},
        {Reader::SqlSingle, "'abc", "abc", 4, closing_error},
        {Reader::SqlSingle, "'ab\\", "ab", 4, escape_error},
        {Reader::SqlSingle, "", "", 0, "Cannot parse quoted string: expected opening quote ''', got 'EOF'"},
        {Reader::SqlSingle, "abc", "", 0, "Cannot parse quoted string: expected opening quote ''', got 'a'"},
        {Reader::SqlDouble, "'a'", "", 0, "Cannot parse quoted string: expected opening quote '\"', got '''"},
        {Reader::SqlBack, "\"a\"", "", 0, "Cannot parse quoted string: expected opening quote '`', got '\"'"},
        {Reader::Plain, "'abc", "abc", 4, closing_error},
        {Reader::Try, "abc", "", 0, "false"},
        {Reader::Try, "", "", 0, "false"},
        {Reader::Try, "'abc", "abc", 4, "false"},
        {Reader::Try, "'ab\\", "ab", 4, "false"},
        {Reader::Try, "'a\\tb'", "a\tb", 6, ""},
    };

    for (const auto & c : cases)
    {
        SCOPED_TRACE(c.input);
        ReadBufferFromMemory buf(c.input);
        // Starts non-empty, so every case also checks that the reader clears the output, even when
        // it fails at the opening quote.
        String out = "previous";
        // Stays empty when the call succeeds, so value_or("") matches the empty error of the
        // success cases.
        std::optional<String> error;
        if (c.reader == Reader::Try)
        {
            // The Try reader never throws; a false return is recorded as the text "false" so it
            // compares like the other errors.
            if (!tryReadQuotedString(out, buf))
                error = "false";
        }
        else
        {
            // As used here, this returns the message of a thrown InternalException, or nothing
            // when the lambda returns normally.
            error = test_support::internalErrorOf([&] {
                switch (c.reader)
                {
                    case Reader::SqlSingle:
                        readQuotedStringWithSQLStyle(out, buf);
                        break;
                    case Reader::SqlDouble:
                        readDoubleQuotedStringWithSQLStyle(out, buf);
                        break;
                    case Reader::SqlBack:
                        readBackQuotedStringWithSQLStyle(out, buf);
                        break;
                    default:
                        readQuotedString(out, buf);
                        break;
                }
            });
        }
        EXPECT_EQ(error.value_or(""), c.error);
        EXPECT_EQ(out, c.value);
        // count() is the number of bytes consumed from the start, so it checks where the cursor
        // stopped.
        EXPECT_EQ(buf.count(), c.consumed);
    }
}

TEST(QuotedReaders, WholeMessageOfTheEscapeError)
{
    // One quote and then a backslash with no byte after it, so the escape itself is cut off.
    ReadBufferFromMemory buf(std::string_view("'\\"));
    String out;
    try
    {
        readQuotedStringWithSQLStyle(out, buf);
        FAIL();
    }
    catch (const InternalException & e)
    {
        // Compares the whole JSON what() text, not only the message part.
        EXPECT_STREQ(e.what(), internalJson("Cannot parse escape sequence, error_code: -1").c_str());
    }
}

// The body is 100 'x' bytes with index 37 set to a quote, and then a second quote is inserted at
// 37, giving 101 bytes with a doubled quote at 37 and 38. Read back, it gives 100 bytes with one
// quote at 37, and the whole 103-byte input is consumed.
TEST(QuotedReaders, LongTextCrossesTheSixteenByteScan)
{
    String body(100, 'x');
    body[37] = '\'';
    body.insert(37, 1, '\'');
    const String input = "'" + body + "'";
    ReadBufferFromMemory buf(input);
    String out;
    readQuotedStringWithSQLStyle(out, buf);
    String expected(100, 'x');
    expected[37] = '\'';
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(buf.eof());
}

// The single-quote writer escapes the single quote, the backslash, NUL and \b \t \n \f \r, and
// leaves the double quote raw. The double-quote writer mirrors this. Other control bytes, 0x7f and
// high bytes are written raw by both.
TEST(EscapingWriters, SingleDoubleAndBackQuote)
{
    struct Case
    {
        String input;
        String single;
        String double_quoted;
    };
    const Case cases[] = {
        {"", "''", "\"\""},
        {"plain", "'plain'", "\"plain\""},
        {String("\0", 1), "'\\0'", "\"\\0\""},
        {"\b\t\n\f\r", "'\\b\\t\\n\\f\\r'", "\"\\b\\t\\n\\f\\r\""},
        {"'", "'\\''", "\"'\""},
        {"\"", "'\"'", "\"\\\"\""},
        {"\\", "'\\\\'", "\"\\\\\""},
        {"\x01\x0b\x1b\x7f\xc3\xa9", "'\x01\x0b\x1b\x7f\xc3\xa9'", "\"\x01\x0b\x1b\x7f\xc3\xa9\""},
        {String(40, 'a') + "'" + String(40, 'b'), "'" + String(40, 'a') + "\\'" + String(40, 'b') + "'",
         "\"" + String(40, 'a') + "'" + String(40, 'b') + "\""},
    };
    for (const auto & c : cases)
    {
        WriteBufferFromOwnString single, double_quoted;
        writeQuotedString(c.input, single);
        writeDoubleQuotedString(c.input, double_quoted);
        EXPECT_EQ(single.str(), c.single);
        EXPECT_EQ(double_quoted.str(), c.double_quoted);
    }
    WriteBufferFromOwnString back;
    // The back-quote writer escapes the backtick and leaves both other quotes raw.
    writeBackQuotedString("a`b'\"", back);
    EXPECT_EQ(back.str(), "`a\\`b'\"`");
}

TEST(EscapingWriters, RoundTripThroughTheReader)
{
    // Every byte value from 0 to 255, NUL included, so each escape path of the writer is taken.
    String all_bytes;
    for (int i = 0; i < 256; ++i)
        all_bytes.push_back(static_cast<char>(i));
    WriteBufferFromOwnString out;
    writeQuotedString(all_bytes, out);
    ReadBufferFromMemory in(out.str());
    String back;
    readQuotedStringWithSQLStyle(back, in);
    /// Raw control bytes and the other quotes lose nothing; a backslash before
    /// an ordinary byte is never written, so the text comes back unchanged.
    EXPECT_EQ(back, all_bytes);
}

TEST(QuotedReaders, ArbitraryBytesNeverReadPastTheInput)
{
    /// Texts made of the bytes that steer the reader, in random order; every
    /// outcome is a value or an InternalException, with the cursor inside the input.
    std::mt19937 rng(2024);
    // The bytes that open, close or escape text, the \x and \N escape letters, hex and non-hex
    // digits, the other quotes, NUL and a plain letter. The fixed seed makes every run use the
    // same inputs.
    const char alphabet[] = {'\'', '\\', 'x', 'N', '4', 'f', 'g', '"', '`', '\0', 'a'};
    for (int i = 0; i < 5000; ++i)
    {
        String input;
        // Lengths from 0 to 39, so empty and unterminated inputs occur often.
        const size_t size = rng() % 40;
        for (size_t j = 0; j < size; ++j)
            input.push_back(alphabet[rng() % sizeof(alphabet)]);
        // The explicit size keeps NUL bytes inside the input as part of it.
        ReadBufferFromMemory buf(input.data(), input.size());
        String out;
        try
        {
            readQuotedStringWithSQLStyle(out, buf);
        }
        catch (const InternalException &)
        { }
        // ASSERT ends the test at the first input that moves the cursor past its end.
        ASSERT_LE(buf.count(), input.size());

        ReadBufferFromMemory again(input.data(), input.size());
        // The result is ignored; only the cursor bound is checked for the non-throwing reader.
        tryReadQuotedString(out, again);
        ASSERT_LE(again.count(), input.size());
    }
}

TEST(ReadIntText, UnsignedWithOverflowCheck)
{
    struct Case
    {
        String input;
        bool ok;
        UInt64 value;
        size_t consumed;
    };
    // Traced examples: in "++7" the first plus is consumed and the second fails without moving, so
    // 1 byte is consumed. "18446744073709551616" overflows on its 20th digit after 19 bytes. " 1"
    // succeeds with 0 and consumes nothing, because a blank is not skipped.
    const Case cases[] = {
        {"123abc", true, 123, 3},
        {"+7", true, 7, 2},
        {"++7", false, 0, 1},
        {"-7", false, 0, 0},
        {"7-", true, 7, 1},
        {"7+1", true, 7, 1},
        {"0", true, 0, 1},
        {"007", true, 7, 3},
        {"18446744073709551615", true, 18446744073709551615ULL, 20},
        {"18446744073709551616", false, 0, 19},
        {"99999999999999999999", false, 0, 19},
        {"abc", true, 0, 0},
        {"+", false, 0, 1},
        {"+x", false, 0, 1},
        {"", false, 0, 0},
        {" 1", true, 0, 0},
    };
    for (const auto & c : cases)
    {
        SCOPED_TRACE(c.input);
        ReadBufferFromMemory buf(c.input);
        // 42 marks a value that must survive every failing case untouched.
        UInt64 value = 42;
        const bool ok = readIntTextImpl<UInt64, bool, CHECK_OVERFLOW>(value, buf);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 42);
        EXPECT_EQ(buf.count(), c.consumed);
    }
}

TEST(ReadBuffers, SeekBoundsAndModes)
{
    struct Case
    {
        off_t offset;
        int whence;
        off_t start; /// cursor before the seek
        std::optional<off_t> result;
        String error;
    };
    // Max is the text size, 10, and offset 10 (the end) is allowed. For SEEK_CUR cases starting at
    // 3, -3 reaches 0, -4 would reach -1 and 8 would reach 11. The error reports the offset
    // argument, not the target. The INT64_MAX and INT64_MIN cases require a refusal instead of a
    // wrapped sum.
    const Case cases[] = {
        {0, SEEK_SET, 3, 0, ""},
        {10, SEEK_SET, 0, 10, ""},
        {11, SEEK_SET, 0, std::nullopt, "Seek position is out of bounds. Offset: 11, Max: 10"},
        {-1, SEEK_SET, 0, std::nullopt, "Seek position is out of bounds. Offset: -1, Max: 10"},
        {2, SEEK_CUR, 3, 5, ""},
        {-3, SEEK_CUR, 3, 0, ""},
        {-4, SEEK_CUR, 3, std::nullopt, "Seek position is out of bounds. Offset: -4, Max: 10"},
        {8, SEEK_CUR, 3, std::nullopt, "Seek position is out of bounds. Offset: 8, Max: 10"},
        {INT64_MAX, SEEK_CUR, 3, std::nullopt, "Seek position is out of bounds. Offset: 9223372036854775807, Max: 10"},
        {INT64_MIN, SEEK_CUR, 3, std::nullopt, "Seek position is out of bounds. Offset: -9223372036854775808, Max: 10"},
        {0, SEEK_END, 0, std::nullopt, "Only SEEK_SET and SEEK_CUR seek modes allowed."},
    };
    const String text = "0123456789";
    for (const auto & c : cases)
    {
        ReadBufferFromMemory buf(text);
        // Places the cursor before each tested seek, so SEEK_CUR cases start from c.start.
        buf.seek(c.start, SEEK_SET);
        off_t result = -100;
        auto error = test_support::internalErrorOf([&] { result = buf.seek(c.offset, c.whence); });
        if (c.result)
        {
            EXPECT_FALSE(error) << *error;
            EXPECT_EQ(result, *c.result);
            EXPECT_EQ(buf.getPosition(), *c.result);
        }
        else
        {
            EXPECT_EQ(error, c.error);
            // A refused seek must leave the cursor where it was.
            EXPECT_EQ(buf.getPosition(), c.start);
        }
    }
}

TEST(ReadBuffers, SeekAfterEndOfInputReadsAgain)
{
    ReadBufferFromMemory buf(std::string_view("ab"));
    char chunk[4];
    // readBig returns the number of bytes copied: 2 of the 4 requested.
    EXPECT_EQ(buf.readBig(chunk, 4), 2u);
    EXPECT_TRUE(buf.eof());
    // Seeking back after end of input makes the remaining bytes readable again.
    EXPECT_EQ(buf.seek(1, SEEK_SET), 1);
    EXPECT_FALSE(buf.eof());
    char c = 0;
    EXPECT_TRUE(buf.read(c));
    EXPECT_EQ(c, 'b');
    // A zero-length readBig is allowed and returns 0.
    EXPECT_EQ(buf.readBig(chunk, 0), 0u);
}

TEST(ReadBuffers, DefaultsOfTheSeekableInterface)
{
    // Checks the defaults of the seekable interface as seen through ReadBufferFromOwnString: two
    // methods throw "not implemented", it reports itself seekable, offers no readAt, and gives an
    // empty log description.
    ReadBufferFromOwnString buf(String("abc"));
    EXPECT_EQ(test_support::internalErrorOf([&] { buf.getFileOffsetOfBufferEnd(); }),
              "Method getFileOffsetOfBufferEnd() not implemented");
    char to[1];
    EXPECT_EQ(test_support::internalErrorOf([&] { buf.readBigAt(to, 1, 0, nullptr); }),
              "Method readBigAt() not implemented");
    EXPECT_TRUE(buf.checkIfActuallySeekable());
    EXPECT_FALSE(buf.supportsReadAt());
    EXPECT_EQ(buf.getInfoForLog(), "");
}

TEST(WriteBuffers, GrowthAndFinalization)
{
    std::string target;
    {
        WriteBufferFromVector<std::string> buf(target);
        // Attaching to the string resizes it to 32 bytes at once; the 33-byte write then grows it
        // to 64.
        EXPECT_EQ(target.size(), 32u);
        const String data(33, 'z');
        buf.write(data.data(), data.size());
        EXPECT_EQ(target.size(), 64u);
        EXPECT_EQ(buf.count(), 33u);
        // finalize trims the target to the bytes written; after it, writes throw and a second
        // finalize does not.
        buf.finalize();
        EXPECT_EQ(target, data);
        EXPECT_EQ(test_support::internalErrorOf([&] { buf.write('x'); }), "Cannot write to finalized buffer");
        EXPECT_EQ(test_support::internalErrorOf([&] { buf.write("xy", 2); }), "Cannot write to finalized buffer");
        buf.finalize();
    }
    EXPECT_EQ(target, String(33, 'z'));
}

TEST(WriteBuffers, OverwritesTheCallersStringAndFinalizesOnDestruction)
{
    // Prior contents are not kept: the buffer writes from the start, and its destruction without
    // an explicit finalize still trims "abcdef" to "xy".
    std::string target = "abcdef";
    {
        WriteBufferFromVector<std::string> buf(target);
        buf.write("xy", 2);
    }
    EXPECT_EQ(target, "xy");
}

TEST(WriteBuffers, SizesAcrossManyGrowths)
{
    // Sizes around the 32 and 64 byte boundaries plus large ones; one bulk write and byte-by-byte
    // writes must give the same text.
    for (size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 65u, 1000u, 70000u})
    {
        String data;
        for (size_t i = 0; i < size; ++i)
            data.push_back(static_cast<char>('a' + i % 26));
        WriteBufferFromOwnString one_piece, byte_by_byte;
        one_piece.write(data.data(), data.size());
        for (char c : data)
            byte_by_byte.write(c);
        EXPECT_EQ(one_piece.str(), data);
        EXPECT_EQ(byte_by_byte.str(), data);
    }
}

TEST(WriteBuffers, FixedBufferRefusesToOverflow)
{
    char memory[4];
    // A buffer over caller memory does not grow: the fifth byte throws. A null, zero-size buffer
    // throws on its first byte.
    WriteBuffer buf(memory, sizeof(memory));
    buf.write("abcd", 4);
    EXPECT_EQ(test_support::internalErrorOf([&] { buf.write('e'); }), "Cannot write after end of buffer.");

    WriteBuffer empty(nullptr, 0);
    EXPECT_EQ(test_support::internalErrorOf([&] { empty.write('e'); }), "Cannot write after end of buffer.");
}

TEST(WriteBuffers, MessageBuildingOperators)
{
    WriteBufferFromOwnString buf;
    // Covers each operator<< overload used to build messages; a bool is written as "true" and the
    // double 0.5 as "0.5".
    buf << "at " << String("pos") << ' ' << 42 << ' ' << UInt64(7) << ' ' << -3L << ' ' << 0.5 << ' ' << true;
    EXPECT_EQ(buf.str(), "at pos 42 7 -3 0.5 true");
}

}
}
