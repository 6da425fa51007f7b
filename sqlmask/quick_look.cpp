// The quick look: whether a text may hold anything that a reading from plain
// SQL masks, without reading its tokens.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#include <string_view>

#include "sqlmask/ascii.h"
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

// Whether the byte at `at` begins something that may hide a secret word from
// a plain search, or may be one:
// - a secret word or an account table's name;
// - a byte above 0x7F (it may stand for a letter);
// - a backslash before a letter or such a byte (an escape inside a word);
// - a hexadecimal or bit value (x'..', b'..', 0x.., 0b..);
// - "://" (a credential URL);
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
    if (c == ':' && text.substr(at).starts_with("://"))
        return true;
    return isQuote(c) && (isQuote(next) ? next != c : mayJoinAfter(text, at));
}

// Sixteen bytes, compared all at once.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t kLanes = sizeof(Bytes16);

Bytes16 load(const char * p)
{
    Bytes16 out;
    std::memcpy(&out, p, kLanes);
    return out;
}

// Which of the sixteen bytes at `p` may be suspect (see suspectAt), a bit
// each; reads the eighteen bytes at `p`.
unsigned maySuspect(const char * p)
{
    const Bytes16 raw = load(p), rawNext = load(p + 1);
    const Bytes16 a = raw | 0x20, b = rawNext | 0x20, c = load(p + 2) | 0x20;
    const auto words = ((a == 'p') & (((b == 'a') & (c == 's')) | ((b == 'r') & (c == 'e'))))
        | ((a == 'i') & (b == 'd') & (c == 'e'))
        | ((a == 'c') & (((b == 'h') & (c == 'a')) | ((b == 'o') & (c == 'n'))))
        | ((a == 'a') & (b == 'u') & (c == 't'))
        | ((a == 's') & (((b == 's') & (c == 't')) | ((b == 'e') & (c == 'r'))))
        | ((a == 'e') & (b == 'x') & (c == 'e')) | ((a == 'u') & (b == 's') & (c == 'e'))
        | ((a == 'g') & (b == 'l') & (c == 'o')) | ((a == 's') & (b == 'l') & (c == 'a'));
    const auto quote = (raw == '\'') | (raw == '"');
    const auto afterQuote = (rawNext == ' ') | (rawNext == '\t') | (rawNext == '\n') | (rawNext == '\r')
        | (rawNext == '/') | (rawNext == '#') | (rawNext == '-') | (rawNext == '\'') | (rawNext == '"')
        | (rawNext == '\f') | (rawNext == '\v');
    const auto others = (raw >= 0x80) | (raw == '\\') | (((a == 'x') | (a == 'b')) & (rawNext == '\''))
        | ((raw == '0') & ((b == 'x') | (b == 'b'))) | ((raw == ':') & (rawNext == '/')) | (quote & afterQuote);
    return static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(words | others)));
}

} // namespace

bool MayHoldSecret(std::string_view text)
{
    size_t at = 0;
    // Sixteen bytes at a time while eighteen can be read: only the bytes
    // that may be suspect are looked at closely.
    for (; at + kLanes + 2 <= text.size(); at += kLanes)
        for (unsigned lanes = maySuspect(text.data() + at); lanes != 0; lanes &= lanes - 1)
            if (suspectAt(text, at + static_cast<size_t>(std::countr_zero(lanes))))
                return true;
    for (; at < text.size(); ++at)
        if (suspectAt(text, at))
            return true;
    return false;
}

} // namespace sqlmask
