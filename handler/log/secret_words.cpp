#include "handler/log/secret_words.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{

/// The secret words, in lower case.
constexpr std::string_view SECRET_WORDS[] = {"password", "identified", "challenge_response", "connection"};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// For each byte, the secret words (bits by index into SECRET_WORDS) whose
/// letter at `at` it is, in either case.
constexpr std::array<uint8_t, 256> lettersAt(size_t at)
{
    std::array<uint8_t, 256> res{};
    for (size_t i = 0; i < std::size(SECRET_WORDS); ++i)
    {
        const auto letter = static_cast<unsigned char>(SECRET_WORDS[i][at]);
        res[letter] |= static_cast<uint8_t>(1u << i);
        res[letter - 'a' + 'A'] |= static_cast<uint8_t>(1u << i);
    }
    return res;
}

constexpr std::array<uint8_t, 256> FIRST_LETTERS = lettersAt(0);
constexpr std::array<uint8_t, 256> SECOND_LETTERS = lettersAt(1);

/// Whether one of the secret words `words` (bits), whose first two letters
/// begin at `p`, begins there whole, letter case aside.
bool secretWordAt(const char * p, const char * end, uint8_t words)
{
    for (; words != 0; words &= static_cast<uint8_t>(words - 1))
    {
        const std::string_view word = SECRET_WORDS[std::countr_zero(words)];
        if (static_cast<size_t>(end - p) < word.size())
            continue;
        size_t i = 2;
        while (i < word.size() && lower(p[i]) == word[i])
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

/// Whether a secret word begins at one of [from, to), each at least one byte before `end`.
bool secretWordIn(const char * from, const char * to, const char * end)
{
    for (const char * p = from; p < to; ++p)
    {
        const uint8_t words
            = FIRST_LETTERS[static_cast<unsigned char>(p[0])] & SECOND_LETTERS[static_cast<unsigned char>(p[1])];
        if (words != 0 && secretWordAt(p, end, words))
            return true;
    }
    return false;
}

/// Sixteen bytes, compared all at once.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t LANES = sizeof(Bytes16);

/// The sixteen bytes at `p`, ASCII capitals made small; no other byte
/// becomes a small letter.
Bytes16 loadSmall(const char * p)
{
    Bytes16 res;
    std::memcpy(&res, p, LANES);
    return res | 0x20;
}

/// Whether any of the sixteen bytes at `p` may begin a secret word: the
/// first two letters of one (pa, id, ch, co, as SECRET_WORDS begin) begin
/// there, in either case.
bool mayBeginWord(const char * p)
{
    const Bytes16 first = loadSmall(p);
    const Bytes16 second = loadSmall(p + 1);
    const auto hits = ((first == 'p') & (second == 'a')) | ((first == 'i') & (second == 'd'))
        | ((first == 'c') & ((second == 'h') | (second == 'o')));
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

}

bool holdsSecretWord(std::string_view text)
{
    const char * p = text.data();
    const char * end = p + text.size();
    /// Sixteen places at a time, where the byte after them is there to read.
    for (; static_cast<size_t>(end - p) > LANES; p += LANES)
        if (mayBeginWord(p) && secretWordIn(p, p + LANES, end))
            return true;
    return end - p > 1 && secretWordIn(p, end - 1, end);
}
