// Value text: float forms and the quoting of strings and bytes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <utf8proc.h>

#include "dump/decode/value_text.h"

namespace dump
{
namespace
{

TEST(ValueTextTest, ShortestFloatText)
{
    struct
    {
        double value;
        int bits;
        const char * expected;
    } cases[] = {
        {1e6, 64, "1e+06"},
        {123456, 64, "123456"},
        {0.0001, 64, "0.0001"},
        {1.5e-7, 64, "1.5e-07"},
        {0, 64, "0"},
        {-2.5, 64, "-2.5"},
        {1234567, 64, "1.234567e+06"},
        {0.1, 64, "0.1"},
        {1e21, 64, "1e+21"},
        {1.7976931348623157e308, 64, "1.7976931348623157e+308"},
        {5e-324, 64, "5e-324"},
        {100, 64, "100"},
        {0.00012, 64, "0.00012"},
        {0.1f, 32, "0.1"},
        {3.4028234663852886e38, 32, "3.4028235e+38"},
        {16777216, 32, "1.6777216e+07"},
        {999999, 32, "999999"},
        {1e-5, 64, "1e-05"},
        {0.1429, 64, "0.1429"},
        {1e15, 64, "1e+15"},
        {999999999999999, 64, "9.99999999999999e+14"},
        {0.1 + 0.2, 64, "0.30000000000000004"},
        {-0.0, 64, "-0"},
        {9007199254740993.0, 64, "9.007199254740992e+15"},
    };
    for (const auto & c : cases)
    {
        EXPECT_EQ(FloatText(c.value, c.bits), c.expected) << c.expected;
        std::string out = "x";
        AppendFloatText(c.value, c.bits, out);
        EXPECT_EQ(out, std::string("x") + c.expected);
    }
    struct
    {
        double value;
        const char * expected;
    } specials[] = {
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto & c : specials)
        EXPECT_EQ(FloatText(c.value, 64), c.expected);
}

// The significant digits of a number's text: no sign, point, exponent or
// leading and trailing zeros.
std::string significantDigits(std::string_view text)
{
    std::string digits;
    for (char c : text.substr(0, text.find('e')))
        if (c >= '0' && c <= '9')
            digits += c;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// No two decimals of at most 15 significant digits read back to the same
// double, so such a decimal must come back digit for digit; a longer one
// must still read back to its double.
TEST(ValueTextTest, FloatTextReadsBackWithTheFewestDigits)
{
    std::mt19937_64 rng(3);
    for (int round = 0; round < 100000; ++round)
    {
        const int length = 1 + static_cast<int>(rng() % 17);
        std::string mantissa;
        for (int k = 0; k < length; ++k)
            mantissa += static_cast<char>('0' + rng() % 10);
        const std::string decimal = (rng() % 2 ? "-" : "") + mantissa + "e" + std::to_string(int(rng() % 44) - 30);
        const double value = std::strtod(decimal.c_str(), nullptr);
        const std::string text = FloatText(value, 64);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << decimal << " gave " << text;
        if (significantDigits(mantissa).size() <= 15)
        {
            ASSERT_EQ(significantDigits(text), significantDigits(mantissa)) << decimal << " gave " << text;
        }
    }
}

// Plain ASCII is tested eight bytes at a time (a short text as one padded
// word); a byte that needs escaping must be found at every position of a
// text of every length around a word's.
TEST(ValueTextTest, EscapesAnywhereInLongPlainRuns)
{
    struct
    {
        std::string byte;
        const char * escaped;
    } cases[] = {
        {std::string(1, '\0'), "\\x00"},
        {"\x1f", "\\x1f"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\x7f", "\\x7f"},
        {"\xff", "\\xff"},
        {"\n", "\\n"},
        {"\xc3\xa9", "\xc3\xa9"},
        {" ", " "},
        {"~", "~"},
        {"!", "!"},
        {"#", "#"},
        {"[", "["},
        {"]", "]"},
    };
    const std::string plain = "abcdefghijklmnopqrstuvwxyz0123";
    for (const auto & c : cases)
    {
        for (size_t length = 0; length <= plain.size(); ++length)
        {
            for (size_t at = 0; at <= length; ++at)
            {
                const std::string before = plain.substr(0, at), after = plain.substr(at, length - at);
                std::string out;
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): test input
                AppendQuoted(before + c.byte + after, out);
                // NOLINTNEXTLINE(performance-inefficient-string-concatenation): test expectation
                EXPECT_EQ(out, "\"" + before + c.escaped + after + "\"")
                    << c.escaped << " at " << at << " of " << length;
            }
        }
    }
}

TEST(ValueTextTest, QuotesLikeTheControllerExpects)
{
    struct
    {
        std::string in;
        const char * expected;
    } cases[] = {
        {"abc", "\"abc\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\a\b\f\n\r\t\v", "\"\\a\\b\\f\\n\\r\\t\\v\""},
        {std::string("\0\x1f\x7f", 3), "\"\\x00\\x1f\\x7f\""},
        {"h\xc3\xa9llo \xe4\xb8\xad", "\"h\xc3\xa9llo \xe4\xb8\xad\""}, // printable UTF-8 kept
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},                   // emoji (symbol) kept
        {"\xff\xfe", "\"\\xff\\xfe\""},                                 // not UTF-8
        {"\xc3", "\"\\xc3\""},                                          // cut sequence
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},                        // surrogate
        {"\xc2\xa0", "\"\\u00a0\""},                                    // no-break space
        {"\xc2\x85", "\"\\u0085\""},                                    // C1 control
        {"\xe2\x80\x8b", "\"\\u200b\""},                                // format character
        {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},                        // tag character
        {"", "\"\""},
    };
    for (const auto & c : cases)
    {
        std::string out;
        AppendQuoted(c.in, out);
        EXPECT_EQ(out, c.expected);
    }
}

// The quoting rules written the plain way, one character at a time through
// utf8proc: the quoted text must be the same for every character and for
// any bytes.
std::string ReferenceQuoted(std::string_view bytes)
{
    std::string out = "\"";
    auto * p = reinterpret_cast<const utf8proc_uint8_t *>(bytes.data());
    size_t left = bytes.size();
    char hex[16];
    while (left > 0)
    {
        utf8proc_int32_t cp = -1;
        utf8proc_ssize_t width = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(left), &cp);
        if (width <= 0 || cp < 0)
        {
            std::snprintf(hex, sizeof hex, "\\x%02x", *p);
            out += hex;
            ++p;
            --left;
            continue;
        }
        const utf8proc_category_t cat = utf8proc_category(cp);
        const char * named = nullptr;
        switch (cp)
        {
            case '"':
                named = "\\\"";
                break;
            case '\\':
                named = "\\\\";
                break;
            case '\a':
                named = "\\a";
                break;
            case '\b':
                named = "\\b";
                break;
            case '\f':
                named = "\\f";
                break;
            case '\n':
                named = "\\n";
                break;
            case '\r':
                named = "\\r";
                break;
            case '\t':
                named = "\\t";
                break;
            case '\v':
                named = "\\v";
                break;
        }
        if (named != nullptr)
            out += named;
        else if (cp == ' ' || (cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_SO))
            out.append(reinterpret_cast<const char *>(p), size_t(width));
        else if (cp < 0x20 || cp == 0x7f)
            out += (std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(cp)), hex);
        else if (cp < 0x10000)
            out += (std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(cp)), hex);
        else
            out += (std::snprintf(hex, sizeof hex, "\\U%08x", unsigned(cp)), hex);
        p += width;
        left -= size_t(width);
    }
    return out + "\"";
}

TEST(ValueTextTest, QuotedTextMatchesTheCharacterByCharacterRules)
{
    // Every code point, and the surrogates' and beyond-range byte forms.
    std::string all;
    for (uint32_t cp = 0; cp <= 0x10ffff; ++cp)
    {
        utf8proc_uint8_t buf[4];
        if (cp >= 0xd800 && cp <= 0xdfff)
            continue;
        all.append(reinterpret_cast<char *>(buf), size_t(utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf)));
        if (all.size() > 4096 || cp == 0x10ffff)
        {
            std::string out;
            AppendQuoted(all, out);
            ASSERT_EQ(out, ReferenceQuoted(all)) << "code points up to " << cp;
            all.clear();
        }
    }
    // Random bytes, mostly from the ranges where UTF-8 goes wrong.
    std::mt19937 random(7);
    const unsigned char picks[] = {0x00, 0x1f, 0x22, 0x41, 0x5c, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf,
                                   0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int round = 0; round < 20000; ++round)
    {
        std::string bytes(random() % 12, '\0');
        for (char & b : bytes)
            b = static_cast<char>(random() % 3 == 0 ? random() % 256 : picks[random() % sizeof picks]);
        std::string out;
        AppendQuoted(bytes, out);
        ASSERT_EQ(out, ReferenceQuoted(bytes));
    }
}

// Long values are escaped a few kilobytes at a time: a character across the
// place where one part ends, and a character cut by the end of the value,
// read from a buffer of the value's exact size.
TEST(ValueTextTest, LongValuesKeepCharactersAcrossTheirParts)
{
    const std::string characters[] = {"\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xf3\xa0\x80\x81",
                                      "\xc2\x85", "\xe2\x80\x8b", "\xf0\x9f\x98",     "\xff\\\n"};
    for (const std::string & character : characters)
    {
        for (size_t before = 4088; before <= 4100; ++before)
        {
            for (const std::string & tail : {std::string(), std::string("x\xf0\x9f")})
            {
                std::string value(before, '\xff');
                value.append(character).append(tail);
                auto exact = std::make_unique<char[]>(value.size());
                std::copy(value.begin(), value.end(), exact.get());
                std::string out = "kept";
                AppendQuoted(std::string_view(exact.get(), value.size()), out);
                ASSERT_EQ(out, "kept" + ReferenceQuoted(value)) << before << " bytes before " << character.size();
            }
        }
    }
}

TEST(ValueTextTest, NumbersAndNull)
{
    std::string out;
    AppendValueText(RowValue{}, 3, false, out);
    AppendValueText(RowValue{ValueKind::Signed, -5, 0, 0, ""}, 3, false, out);
    AppendValueText(RowValue{ValueKind::Unsigned, 0, std::numeric_limits<uint64_t>::max(), 0, ""}, 8, false, out);
    EXPECT_EQ(out, "<nil>-518446744073709551615");
}

} // namespace
} // namespace dump
