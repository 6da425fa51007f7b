// The quick look: whether a text may hold anything that a reading from plain
// SQL masks, without reading its tokens.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include <string_view>

#include "sqlmask/ascii.h"
#include "sqlmask/readings.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"
#include "sqlmask/word_matcher.h"

namespace sqlmask
{
namespace
{

bool isAsciiLetter(char c)
{
    const char u = AsciiUpper(c);
    return u >= 'A' && u <= 'Z';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isQuote(char c)
{
    return c == '\'' || c == '"';
}

// Whether the quote at `at` may be joined to a text after it: blanks, then a
// quote or a comment (not looked into: a comment is rare there).
bool mayJoinAfter(std::string_view text, size_t at)
{
    size_t next = at + 1;
    while (next < text.size() && isBlank(text[next]))
        ++next;
    const std::string_view rest = text.substr(next);
    return rest.starts_with('\'') || rest.starts_with('"') || rest.starts_with("/*") || rest.starts_with('#')
        || rest.starts_with("--");
}

// Whether the two bytes at `at` may begin the digits of a hexadecimal
// (`hex`) or bit value long enough to spell a word.
bool mayBeValueDigits(std::string_view text, size_t at, bool hex)
{
    if (text.size() < at + 2)
        return false;
    for (size_t i = at; i < at + 2; ++i)
    {
        const char c = static_cast<char>(text[i] | 0x20);
        if (!(c == '0' || c == '1' || (hex && ((c >= '2' && c <= '9') || (c >= 'a' && c <= 'f')))))
            return false;
    }
    return true;
}

// Whether "://" is at `at`, each slash written as it is or escaped ("\\/",
// which a quoted text decodes to "/").
bool urlSchemeEndAt(std::string_view text, size_t at)
{
    size_t i = at + 1;
    for (int slash = 0; slash < 2; ++slash)
    {
        if (i < text.size() && text[i] == '\\')
            ++i;
        if (i >= text.size() || text[i] != '/')
            return false;
        ++i;
    }
    return true;
}

// Whether "_ucs2", "_utf16" or "_utf32" (which "_utf16le" begins with) is
// at `at`, letter case aside.
bool widerUnitsAt(std::string_view text, size_t at)
{
    const std::string_view rest = text.substr(at);
    return EqualsIgnoreCase(rest.substr(0, 5), "_ucs2") || EqualsIgnoreCase(rest.substr(0, 6), "_utf16")
        || EqualsIgnoreCase(rest.substr(0, 6), "_utf32");
}

// Whether the byte at `at` begins something that may hide a secret word from
// a plain search, or may be one:
// - a secret word, an account table's name, a word that masks a whole
//   statement (kWholeStatementWords) or a program table's name as a whole
//   word (kProgramTables);
// - a byte above 0x7F (it may stand for a letter);
// - a backslash before a letter or such a byte (an escape inside a word);
// - a hexadecimal or bit value (x'..', b'..', 0x.., 0b..);
// - "://" (a credential URL), a slash of it maybe escaped;
// - an introducer of wider code units (_ucs2, _utf16, _utf16le, _utf32):
//   its literal's letters are apart;
// - a quote that ends a text the server may join to the next one.
bool suspectAt(std::string_view text, size_t at)
{
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    const char lower = static_cast<char>(c | 0x20), nextLower = static_cast<char>(next | 0x20);
    if (IsHighByte(c) || HoldsLookedForWordAt(text, at))
        return true;
    if (c == '\\')
        return isAsciiLetter(next) || next == '_' || IsHighByte(next);
    if ((lower == 'x' || lower == 'b') && next == '\'')
        return mayBeValueDigits(text, at + 2, lower == 'x');
    if (c == '0' && (nextLower == 'x' || nextLower == 'b'))
        return mayBeValueDigits(text, at + 2, nextLower == 'x');
    if (c == ':' && urlSchemeEndAt(text, at))
        return true;
    if (c == '_')
        return widerUnitsAt(text, at);
    return isQuote(c) && (isQuote(next) ? next != c : mayJoinAfter(text, at));
}

// N bytes compared all at once: 16, or 32 where the processor has AVX2.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Bytes32 = unsigned char __attribute__((vector_size(32)));
template <size_t N>
struct VectorOf;
template <>
struct VectorOf<16>
{
    using Type = Bytes16;
};
template <>
struct VectorOf<32>
{
    using Type = Bytes32;
};
template <size_t N>
using Bytes = typename VectorOf<N>::Type;

// The N bytes at `p` (lowercase: each byte with 0x20 set), without a
// vector in a signature (its ABI would depend on the processor).
template <size_t N>
[[gnu::always_inline]] inline void load(const char * p, Bytes<N> & out, bool lowercase = false)
{
    std::memcpy(&out, p, N);
    if (lowercase)
        out |= 0x20;
}

// The top bit of each lane, a bit each.
template <size_t N>
[[gnu::always_inline]] inline std::uint32_t topBits(const void * v)
{
    std::uint32_t out = 0;
    for (size_t h = 0; h < N / 16; ++h)
    {
        __m128i half;
        std::memcpy(&half, static_cast<const char *>(v) + 16 * h, 16);
        out |= static_cast<std::uint32_t>(_mm_movemask_epi8(half)) << (16 * h);
    }
    return out;
}

// Which of the N bytes at `p` may be suspect (see suspectAt), a bit each;
// reads the N + 2 bytes at `p`. Cheap rather than exact: a word is looked
// for by its first three letters, a quote by the byte after it, and
// suspectAt looks at each lane found.
template <size_t N>
[[gnu::always_inline]] inline std::uint32_t maySuspect(const char * p)
{
    Bytes<N> raw, rawNext, c;
    load<N>(p, raw);
    load<N>(p + 1, rawNext);
    load<N>(p + 2, c, true);
    const Bytes<N> a = raw | 0x20, b = rawNext | 0x20;
    const auto nextX = b == 'x', nextQuote = rawNext == '\'', nextSlash = rawNext == '/';
    const auto words = ((a == 'p') & (((b == 'a') & (c == 's')) | ((b == 'r') & (c == 'e'))))
        | ((a == 'i') & (b == 'd') & (c == 'e'))
        | ((a == 'c') & (((b == 'h') & (c == 'a')) | ((b == 'o') & (c == 'n'))))
        | ((a == 'a') & (b == 'u') & (c == 't'))
        | ((a == 's') & (((b == 's') & (c == 't')) | ((b == 'e') & (c == 'r')) | ((b == 'l') & (c == 'a'))))
        | ((a == 'e') & nextX & (c == 'e')) | ((a == 'u') & (b == 's') & (c == 'e'))
        | ((a == 'g') & (b == 'l') & (c == 'o')) | ((a == 'b') & (b == 'i') & (c == 'n'))
        | ((a == 'o') & (b == 'u') & (c == 't')) | ((a == 'd') & (b == 'u') & (c == 'm'))
        | ((a == 'p') & (b == 'r') & (c == 'o')) | ((a == 'e') & (b == 'v') & (c == 'e'));
    // A quote before a blank or control byte, a quote or a comment's start.
    const auto afterQuote
        = (rawNext <= 0x20) | nextSlash | (rawNext == '#') | (rawNext == '-') | nextQuote | (rawNext == '"');
    const auto wider = (raw == '_') & (b == 'u') & ((c == 'c') | (c == 't'));
    const auto others = wider | (raw == '\\') | (((a == 'x') | (a == 'b')) & nextQuote)
        | ((raw == '0') & (nextX | (b == 'b'))) | ((raw == ':') & (nextSlash | (rawNext == '\\')))
        | (((raw == '\'') | (raw == '"')) & afterQuote);
    // The bytes above 0x7F are the lanes whose top bit is set.
    const auto suspect = words | others;
    return topBits<N>(&suspect) | topBits<N>(&raw);
}

// Whether `at(text, i)` holds for some byte i of `text`, looked at N bytes
// at a time: only the bytes whose bit `lanes` sets (it reads the N + 2
// bytes at its argument) are looked at closely. The last bytes are looked at
// the same way on a copy with NUL bytes after them (`at` itself reads only
// the text).
template <size_t N, std::uint32_t (*lanes)(const char *), bool (*at)(std::string_view, size_t)>
[[gnu::always_inline]] inline bool anyLane(std::string_view text)
{
    size_t from = 0;
    for (; from + N + 2 <= text.size(); from += N)
        for (std::uint32_t found = lanes(text.data() + from); found != 0; found &= found - 1)
            if (at(text, from + static_cast<size_t>(std::countr_zero(found))))
                return true;
    for (; from < text.size(); from += N)
    {
        char rest[N + 2] = {};
        std::memcpy(rest, text.data() + from, std::min(text.size() - from, N + 2));
        const size_t n = std::min(text.size() - from, N);
        const std::uint32_t inText = n == 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << n) - 1;
        for (std::uint32_t found = lanes(rest) & inText; found != 0; found &= found - 1)
            if (at(text, from + static_cast<size_t>(std::countr_zero(found))))
                return true;
    }
    return false;
}

// Whether some byte of `text` is suspect (suspectAt).
template <size_t N>
[[gnu::always_inline]] inline bool anySuspect(std::string_view text)
{
    return anyLane<N, maySuspect<N>, suspectAt>(text);
}

__attribute__((target("avx2"))) bool anySuspectAvx2(std::string_view text)
{
    return anySuspect<32>(text);
}

// Whether an account table's name (kAccountTables) begins at `at`, letter
// case aside.
bool accountTableAt(std::string_view text, size_t at)
{
    const std::string_view rest = text.substr(at);
    for (std::string_view table : kAccountTables)
        if (rest.size() >= table.size() && AsciiUpper(rest[0]) == table[0] && AsciiUpper(rest[1]) == table[1]
            && EqualsIgnoreCase(rest.substr(0, table.size()), table))
            return true;
    return false;
}

// Which of the N bytes at `p` may begin an account table's name ("use",
// "ser", "glo", "sla", letter case aside), a bit each; reads the N + 2 bytes
// at `p`.
template <size_t N>
[[gnu::always_inline]] inline std::uint32_t mayBeginAccountTable(const char * p)
{
    Bytes<N> a, b, c;
    load<N>(p, a, true);
    load<N>(p + 1, b, true);
    load<N>(p + 2, c, true);
    const auto lanes = ((a == 'u') & (b == 's') & (c == 'e')) | ((a == 's') & (b == 'e') & (c == 'r'))
        | ((a == 'g') & (b == 'l') & (c == 'o')) | ((a == 's') & (b == 'l') & (c == 'a'));
    return topBits<N>(&lanes);
}

// Whether an account table's name begins in `text`.
template <size_t N>
[[gnu::always_inline]] inline bool anyAccountTable(std::string_view text)
{
    return anyLane<N, mayBeginAccountTable<N>, accountTableAt>(text);
}

__attribute__((target("avx2"))) bool anyAccountTableAvx2(std::string_view text)
{
    return anyAccountTable<32>(text);
}

} // namespace

bool MayNameAccountTable(std::string_view text)
{
    return __builtin_cpu_supports("avx2") ? anyAccountTableAvx2(text) : anyAccountTable<16>(text);
}

bool MayHoldSecret(std::string_view text)
{
    return __builtin_cpu_supports("avx2") ? anySuspectAvx2(text) : anySuspect<16>(text);
}

} // namespace sqlmask
