/*
 * Pins down how exceptions render as JSON and how their messages are formatted. For an internal
 * error, what() is a JSON object with the fixed keys exception_type and exception_message, and
 * internalJson builds the expected form of it. Most tests run a table of cases and stream the case
 * text into the failure output, so a failure names its input. Other tests cover the table that
 * maps exception types to names, the rule of one row per type, printf-style argument formatting
 * with its failure reports (read through test_support::internalErrorOf), and case mapping that
 * touches ASCII letters only.
 */
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "common/exception.h"
#include "common/string_util.h"

namespace vexo::sql
{
namespace
{

// The message must already be escaped, because it is pasted between the quotes unchanged; only the
// type INTERNAL is fixed here.
String internalJson(const String & message)
{
    return R"({"exception_type":"INTERNAL","exception_message":")" + message + "\"}";
}

TEST(ExceptionJson, MessageEscapes)
{
    struct Case
    {
        String message;
        String escaped;
    };
    const Case cases[] = {
        {"x", "x"},
        {"", ""},
        {"a\tb", R"(a\tb)"},
        {"say \"hi\"", R"(say \"hi\")"},
        {"back\\slash", R"(back\\slash)"},
        {"\b\f\n\r", R"(\b\f\n\r)"},
        {String("nul\0here", 8), R"(nul\u0000here)"},
        {"\x01\x1f", R"(\u0001\u001f)"},
        {"\x7f", "\x7f"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
    };
    for (const auto & c : cases)
        EXPECT_EQ(InternalException(c.message).what(), internalJson(c.escaped)) << c.escaped;
}

TEST(ExceptionJson, TypeNames)
{
    struct Case
    {
        ExceptionType type;
        const char * name;
    };
    // NETWORK gets the fallback name "Unknown", the same name as the out-of-range value 99, so a
    // name alone cannot tell the two apart.
    const Case cases[] = {
        {ExceptionType::INVALID, "Invalid"},
        {ExceptionType::OUT_OF_RANGE, "Out of Range"},
        {ExceptionType::INVALID_TYPE, "Invalid type"},
        {ExceptionType::TRANSACTION, "TransactionContext"},
        {ExceptionType::NOT_IMPLEMENTED, "Not implemented"},
        {ExceptionType::BINDER, "Binder"},
        {ExceptionType::PARSER, "Parser"},
        {ExceptionType::NETWORK, "Unknown"},
        {ExceptionType::NULL_POINTER, "NullPointer"},
        {ExceptionType::INTERRUPT, "INTERRUPT"},
        {ExceptionType::MISSING_EXTENSION, "Missing Extension"},
        {ExceptionType::HTTP, "HTTP"},
        {ExceptionType::AUTOLOAD, "Extension Autoloading"},
        {ExceptionType::SEQUENCE, "Sequence"},
        {static_cast<ExceptionType>(99), "Unknown"},
    };
    for (const auto & c : cases)
    {
        EXPECT_EQ(Exception::ExceptionTypeToString(c.type), c.name);
        // ToJSON puts the same name under exception_type and leaves the short message "m"
        // unescaped.
        EXPECT_EQ(Exception::ToJSON(c.type, "m"),
                  String(R"({"exception_type":")") + c.name + R"(","exception_message":"m"})");
    }
}

TEST(ExceptionJson, EveryTypeButNetworkHasOneRow)
{
    // Counts the EXCEPTION_MAP rows for each id from 0 to 41. Every id must appear exactly once,
    // except NETWORK, which has no row; this matches its "Unknown" name above.
    for (int type = 0; type <= 41; ++type)
    {
        int rows = 0;
        for (const auto & entry : EXCEPTION_MAP)
            rows += entry.type == static_cast<ExceptionType>(type);
        EXPECT_EQ(rows, type == static_cast<int>(ExceptionType::NETWORK) ? 0 : 1) << type;
    }
}

TEST(ExceptionJson, ExtraPairsFollowTheFixedKeys)
{
    // Extra pairs come after the two fixed keys, and their keys and values are escaped the same
    // way as the message: the quote in the key and the newline in the value.
    EXPECT_EQ(StringUtil::ToJSONMap("T", "m", {{"k\"", "v\n"}}),
              R"({"exception_type":"T","exception_message":"m","k\"":"v\n"})");
}

TEST(ExceptionJson, InterruptAndRawMessage)
{
    InterruptException interrupt;
    EXPECT_STREQ(interrupt.what(), R"({"exception_type":"INTERRUPT","exception_message":"Interrupted"})");
    // raw_message keeps the text as given, unescaped, while what() holds the escaped JSON.
    InternalException internal("a\"b");
    EXPECT_EQ(internal.type, ExceptionType::INTERNAL);
    EXPECT_EQ(internal.raw_message, "a\"b");
}

// A scoped enum with a non-default value, used to show that %d prints its numeric value, 3.
enum class Color
{
    Red = 3
};

TEST(ExceptionFormat, Arguments)
{
    const String name = "tbl";
    const std::string_view view = "view";
    char mutable_text[] = "mutable";
    EXPECT_EQ(InternalException("Maximum parse depth (%d) exceeded. Consider rising max_parser_depth parameter.", 1000u)
                  .raw_message,
              "Maximum parse depth (1000) exceeded. Consider rising max_parser_depth parameter.");
    EXPECT_EQ(InternalException("Seek position is out of bounds. Offset: %ld, Max: %s", -1L, String("10")).raw_message,
              "Seek position is out of bounds. Offset: -1, Max: 10");
    EXPECT_EQ(InternalException("%s, error_code: %d", "Cannot parse escape sequence", -2).raw_message,
              "Cannot parse escape sequence, error_code: -2");
    EXPECT_EQ(InternalException("%s %s %s", name, view, mutable_text).raw_message, "tbl view mutable");
    EXPECT_EQ(InternalException("Bad get: has %s, requested %d", view, Color::Red).raw_message,
              "Bad get: has view, requested 3");
    // The test expects UINT64_MAX under %d to print as -1, that is, the same 64 bits read as
    // signed.
    EXPECT_EQ(InternalException("%d %d", INT64_MIN, UINT64_MAX).raw_message, "-9223372036854775808 -1");
    // 2.25 is exact in binary, so this is a true tie; the test expects it to round to the even
    // digit, giving 2.2.
    EXPECT_EQ(InternalException("%.1f", 2.25).raw_message, "2.2");
    EXPECT_EQ(InternalException("%s", String("a\0b", 3)).raw_message, String("a\0b", 3));
    /// A finished message is not a format.
    EXPECT_EQ(InternalException("100%").raw_message, "100%");
}

TEST(ExceptionFormat, FailuresNameBothFormatAndError)
{
    const String prefix = "Primary exception: ";
    const String middle = "\nSecondary exception in ExceptionFormatValue: ";
    struct Case
    {
        const char * format;
        std::function<void()> raise;
    };
    // Each case breaks formatting in a different way: too few arguments, a string under %d, an
    // unknown conversion, and null const and non-const char pointers under %s.
    const Case cases[] = {
        {"%s and %s", [] { throw InternalException("%s and %s", "one"); }},
        {"%d", [] { throw InternalException("%d", "text"); }},
        {"%q", [] { throw InternalException("%q", 1); }},
        {"null %s", [] { throw InternalException("null %s", static_cast<const char *>(nullptr)); }},
        {"null %s", [] { throw InternalException("null %s", static_cast<char *>(nullptr)); }},
    };
    for (const auto & c : cases)
    {
        // If nothing is thrown, value_or turns the result into an empty message, which then fails
        // the prefix check below.
        const String message = test_support::internalErrorOf(c.raise).value_or("");
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): test expectation
        EXPECT_EQ(message.rfind(prefix + c.format + middle, 0), 0u) << message;
        // Being strictly longer than the prefix plus the middle means some error text follows the
        // middle.
        EXPECT_GT(message.size(), prefix.size() + std::strlen(c.format) + middle.size()) << message;
    }
}

TEST(StringCase, AsciiOnly)
{
    struct Case
    {
        String input;
        String upper;
        String lower;
    };
    // Only ASCII letters change case. Bytes at 0x80 and above stay as they are, and so do the
    // punctuation marks next to the letter ranges ('@', '[', '`', '{'). The case with an embedded
    // NUL checks that letters after the zero are still mapped.
    const Case cases[] = {
        {"aBc\xe9", "ABC\xe9", "abc\xe9"},
        {"", "", ""},
        {"Select_1 `x`", "SELECT_1 `X`", "select_1 `x`"},
        {String("a\0Z", 3), String("A\0Z", 3), String("a\0z", 3)},
        {"\xc3\xa4@[`{", "\xc3\xa4@[`{", "\xc3\xa4@[`{"},
    };
    for (const auto & c : cases)
    {
        EXPECT_EQ(ToUpper(c.input), c.upper);
        EXPECT_EQ(toLower(c.input), c.lower);
    }
}

}
}
