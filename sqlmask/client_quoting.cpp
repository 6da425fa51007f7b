// The quotings a client may read a script with (see client_quoting.h).

#include "sqlmask/client_quoting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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
// Its trail bytes hold ASCII letters (no '\\' or '`'): a letter delimiter
// after a lead is part of its character.
constexpr MultiByte kEuckr = multiByte({{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}});

// The default escapes with each character set, then ANSI_QUOTES and
// NO_BACKSLASH_ESCAPES with single bytes.
constexpr std::array<ClientQuoting, 6> kQuotings{{
    {true, true, ClientCharset::Big5},
    {true, true, ClientCharset::Gbk},
    {true, true, ClientCharset::Sjis},
    {true, true, ClientCharset::Euckr},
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
        case ClientCharset::Euckr:
            return kEuckr.bytes[c];
        case ClientCharset::SingleByte:
            break;
    }
    return 0;
}

// The size of the UTF-8 character of two to four bytes that `bytes` begin
// with, or 0 when they begin with none.
size_t utf8Size(std::string_view bytes)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned first = at(0);
    const size_t size = Utf8ContinuationBytes(static_cast<unsigned char>(first)) + 1;
    /// The second byte's range: overlong forms, surrogates and code points
    /// past U+10FFFF are out.
    const unsigned low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
    const unsigned high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
    if (size == 1 || bytes.size() < size || at(1) < low || at(1) > high)
        return 0;
    for (size_t i = 2; i < size; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return size;
}

// The last bytes of big5, gbk, sjis, cp932 and euckr, in either letter case.
constexpr std::array<bool, 256> kNameEnds = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : {'k', 'K', '5', 's', 'S', '2', 'r', 'R'})
        ends[c] = true;
    return ends;
}();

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

bool mayReadOtherwise(const ClientQuoting & quoting, std::string_view bytes, const ScriptSoFar & script)
{
    if (quoting.charset == ClientCharset::SingleByte)
        return script.mayHaveSetMode && bytes.find('\\') != std::string_view::npos;
    return script.mayBeMultiByte() && std::any_of(bytes.begin(), bytes.end(), [&](char c) {
               return isLeadByte(quoting.charset, static_cast<unsigned char>(c));
           });
}

bool MultiByteNames::read(std::string_view bytes)
{
    /// The names end in k, 5, s, 2 or r: only there are the bytes before looked at.
    const auto lower = [](unsigned char b) { return b >= 'A' && b <= 'Z' ? b | 0x20U : b; };
    bool found = false;
    for (size_t i = 0; i < bytes.size() && !found; ++i)
    {
        if (!kNameEnds[static_cast<unsigned char>(bytes[i])])
            continue;
        std::uint32_t last = last_;
        for (size_t j = i >= 3 ? i - 3 : 0; j <= i; ++j)
            last = (last << 8) | lower(static_cast<unsigned char>(bytes[j]));
        found = (last & 0xFFFFFFU) == 0x67626BU /* gbk */ || last == 0x62696735U /* big5 */
            || last == 0x736A6973U /* sjis */ || last == 0x70393332U /* p932 */ || last == 0x75636B72U /* uckr */;
    }
    for (size_t j = bytes.size() >= 4 ? bytes.size() - 4 : 0; j < bytes.size(); ++j)
        last_ = (last_ << 8) | lower(static_cast<unsigned char>(bytes[j]));
    return found;
}

void ScriptSoFar::read(std::string_view bytes)
{
    if (!notUtf8)
    {
        /// A read may end inside a character: it is checked whole with the next.
        const std::string_view text = utf8Cut_.join(bytes);
        notUtf8 = !isUtf8(utf8Cut_.keep(text, CutCharacterBytes(text)));
    }
    multiByteNamed = multiByteNamed || names_.read(bytes);
    mayHaveSetMode = modes_.read(bytes);
}

bool isUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size())
    {
        /// ASCII eight bytes at a time.
        std::uint64_t word = 0;
        if (bytes.size() - i >= sizeof word)
        {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0)
            {
                i += sizeof word;
                continue;
            }
        }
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
