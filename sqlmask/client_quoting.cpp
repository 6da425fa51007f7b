// The quotings a client may read a script with (see client_quoting.h).

#include "sqlmask/client_quoting.h"

#include <array>
#include <algorithm>
#include <cstdint>

#include "sqlmask/ascii.h"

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
    for (const char c : bytes)
        if (isLeadByte(quoting.charset, static_cast<unsigned char>(c)))
            return true;
    return false;
}

} // namespace sqlmask
