#include "handler/log/secret_words.h"

#include <array>
#include <bit>
#include <cstdint>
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

/// Whether one of the secret words `words` (bits) begins at `p`, letter case aside.
bool secretWordAt(const char * p, const char * end, uint8_t words)
{
    /// Most words that start with one of these letters go no further than the second.
    if (p + 1 < end)
        words &= SECOND_LETTERS[static_cast<unsigned char>(p[1])];
    else
        words = 0;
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

}

bool holdsSecretWord(std::string_view text)
{
    const char * end = text.data() + text.size();
    for (const char * p = text.data(); p < end; ++p)
    {
        const uint8_t words = FIRST_LETTERS[static_cast<unsigned char>(*p)];
        if (words != 0 && secretWordAt(p, end, words))
            return true;
    }
    return false;
}
