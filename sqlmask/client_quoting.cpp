// The quotings a client may read a script with (see client_quoting.h).

#include "sqlmask/client_quoting.h"

#include <array>
#include <algorithm>
#include <cstdint>

#include "sqlmask/ascii.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

// The lead and trail bytes of a character set.
struct MultiByte
{
    static constexpr std::uint8_t kLead = 1;
    static constexpr std::uint8_t kTrail = 2;
    std::array<std::uint8_t, 256> bytes; // kLead | kTrail
};

struct Range
{
    unsigned first, last;
};

// The lead and trail bytes of a character set (the server's tables).
constexpr MultiByte multiByte(std::initializer_list<Range> leads, std::initializer_list<Range> trails)
{
    MultiByte set{};
    for (const Range & range : leads)
        for (unsigned c = range.first; c <= range.last; ++c)
            set.bytes[c] |= MultiByte::kLead;
    for (const Range & range : trails)
        for (unsigned c = range.first; c <= range.last; ++c)
            set.bytes[c] |= MultiByte::kTrail;
    return set;
}

constexpr MultiByte kBig5 = multiByte({{0xA1, 0xF9}}, {{0x40, 0x7E}, {0xA1, 0xFE}});
constexpr MultiByte kGbk = multiByte({{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}});
constexpr MultiByte kSjis = multiByte({{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}});

// The default escapes with each character set, then ANSI_QUOTES and
// NO_BACKSLASH_ESCAPES with single bytes.
constexpr std::array<ClientQuoting, 5> kQuotings{{
    {true, true, ClientCharset::Big5},
    {true, true, ClientCharset::Gbk},
    {true, true, ClientCharset::Sjis},
    {true, false, ClientCharset::SingleByte},
    {false, false, ClientCharset::SingleByte},
}};

std::uint8_t kindOf(ClientCharset charset, unsigned char c)
{
    switch (charset)
    {
        case ClientCharset::Big5:
            return kBig5.bytes[c];
        case ClientCharset::Gbk:
            return kGbk.bytes[c];
        case ClientCharset::Sjis:
            return kSjis.bytes[c];
        case ClientCharset::SingleByte:
            break;
    }
    return 0;
}

// Whether `bytes` name one of `words` (ASCII letter case aside).
bool namesAny(std::string_view bytes, std::initializer_list<std::string_view> words)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        for (const std::string_view word : words)
            if (bytes.size() - i >= word.size() && AsciiUpper(bytes[i]) == word[0]
                && std::equal(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                              [](char w, char b) { return AsciiUpper(b) == w; }))
                return true;
    return false;
}

// The size of the UTF-8 character of two to four bytes that `bytes` begin
// with, or 0 when they begin with none.
size_t utf8Size(std::string_view bytes)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned first = at(0);
    size_t size = 0;
    unsigned low = 0x80;  // the second byte's range: overlong forms and
    unsigned high = 0xBF; // surrogates are out
    if (first >= 0xC2 && first <= 0xDF)
        size = 2;
    else if (first >= 0xE0 && first <= 0xEF)
    {
        size = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    }
    else if (first >= 0xF0 && first <= 0xF4)
    {
        size = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    }
    if (size == 0 || bytes.size() < size || at(1) < low || at(1) > high)
        return 0;
    for (size_t i = 2; i < size; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return size;
}

} // namespace

bool isLeadByte(ClientCharset charset, unsigned char c)
{
    return (kindOf(charset, c) & MultiByte::kLead) != 0;
}

bool isTrailByte(ClientCharset charset, unsigned char c)
{
    return (kindOf(charset, c) & MultiByte::kTrail) != 0;
}

std::span<const ClientQuoting> otherClientQuotings()
{
    return kQuotings;
}

bool mayReadOtherwise(const ClientQuoting & quoting, std::string_view bytes)
{
    if (!quoting.apostropheEscapes)
        return namesAny(bytes, {"NO_BACKSLASH_ESCAPES"});
    if (!quoting.doubleQuoteEscapes) // the modes that hold ANSI_QUOTES
        return namesAny(bytes, {"ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB"});
    const bool lead = std::any_of(bytes.begin(), bytes.end(),
                                  [&](char c) { return isLeadByte(quoting.charset, static_cast<unsigned char>(c)); });
    return lead && !isUtf8(bytes);
}

bool restsInStep(const ClientQuoting & quoting)
{
    return quoting.charset != ClientCharset::SingleByte;
}

bool resetsMode(const ClientQuoting & quoting, std::string_view bytes)
{
    if (quoting.charset != ClientCharset::SingleByte || mayReadOtherwise(quoting, bytes))
        return false;
    constexpr std::string_view kName = "SQL_MODE";
    for (size_t at = 0; at + kName.size() <= bytes.size(); ++at)
    {
        if (!EqualsIgnoreCase(bytes.substr(at, kName.size()), kName))
            continue;
        std::string_view rest = bytes.substr(at + kName.size());
        const auto skipBlanks = [&] { rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\r\n"))); };
        skipBlanks();
        if (rest.starts_with(":"))
            rest.remove_prefix(1);
        if (!rest.starts_with("="))
            continue;
        rest.remove_prefix(1);
        skipBlanks();
        constexpr std::string_view kDefault = "DEFAULT";
        if (EqualsIgnoreCase(rest.substr(0, kDefault.size()), kDefault)
            && (rest.size() == kDefault.size() || !IsAsciiWordByte(rest[kDefault.size()])))
            return true;
        if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"') && rest.find(rest[0], 1) != std::string_view::npos)
            return true;
    }
    return false;
}

bool isUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size())
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        const size_t size = utf8Size(bytes.substr(i));
        if (size == 0)
            return false;
        i += size;
    }
    return true;
}

} // namespace sqlmask
