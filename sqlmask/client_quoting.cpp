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

using MultiByte = ClientQuoting::MultiByte;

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
    {true, true, &kBig5},
    {true, true, &kGbk},
    {true, true, &kSjis},
    {true, false, nullptr},
    {false, false, nullptr},
}};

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
    if (quoting.multiByte == nullptr)
        return false;
    for (const char c : bytes)
        if ((quoting.multiByte->bytes[static_cast<unsigned char>(c)] & MultiByte::kLead) != 0)
            return true;
    return false;
}

} // namespace sqlmask
