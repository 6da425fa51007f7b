#include "sqlmask/secret_words.h"

#include <array>
#include <cstdint>

#include "sqlmask/ascii.h"
#include "sqlmask/server_reading.h"

namespace sqlmask
{
namespace
{

// A word to look for in any ASCII letter case, with the places of each
// capital letter in it.
struct Needle
{
    std::string_view word;
    std::array<std::uint64_t, 128> places{}; // bit j: the word's letter j is this byte

    constexpr Needle() = default;
    explicit constexpr Needle(std::string_view w) : word(w)
    {
        for (size_t j = 0; j < w.size(); ++j)
            places[static_cast<unsigned char>(w[j])] |= std::uint64_t(1) << j;
    }
};

// kSecretWords as needles.
constexpr std::array<Needle, kSecretWords.size()> kSecretNeedles = [] {
    std::array<Needle, kSecretWords.size()> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
        out[k] = Needle(kSecretWords[k]);
    return out;
}();
constexpr Needle kPassword("PASSWORD");

// Whether `text` holds the needle's word in any ASCII letter case. A run of
// bytes above 0x7F may stand for one to as many letters as it has bytes: a
// collation may take a letter with an accent for the plain one.
bool holds(std::string_view text, const Needle & needle)
{
    const size_t n = needle.word.size();
    const std::uint64_t done = std::uint64_t(1) << n;
    std::uint64_t reach = 1; // bit j: the word's first j letters end here
    for (size_t i = 0; i < text.size();)
    {
        std::uint64_t next = 0;
        if (IsHighByte(text[i]))
        {
            size_t run = i;
            while (run < text.size() && IsHighByte(text[run]))
                ++run;
            for (size_t k = 1; k <= run - i && k <= n; ++k)
                next |= reach << k;
            i = run;
        }
        else
        {
            next = (reach & needle.places[static_cast<unsigned char>(AsciiUpper(text[i]))]) << 1;
            ++i;
        }
        if ((next & done) != 0)
            return true;
        reach = (next & (done - 1)) | 1;
    }
    return false;
}

// Every word looked for: the secret words, then the account tables' names.
constexpr std::array<std::string_view, kSecretWords.size() + kAccountTables.size()> kLookedFor = [] {
    std::array<std::string_view, kSecretWords.size() + kAccountTables.size()> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
        out[k] = kSecretWords[k];
    for (size_t k = 0; k < kAccountTables.size(); ++k)
        out[kSecretWords.size() + k] = kAccountTables[k];
    return out;
}();
using WordSet = std::uint16_t; // bits of kLookedFor
constexpr WordSet kSecretWordSet = (WordSet(1) << kSecretWords.size()) - 1;
constexpr WordSet kEveryWordSet = (WordSet(1) << kLookedFor.size()) - 1;

// A byte's place in the alphabet (either case); 26 for any other ASCII byte,
// 27 for a byte above 0x7F.
constexpr size_t kOther = 26, kHighByte = 27;

struct LetterIndex
{
    std::array<std::uint8_t, 256> of{};

    constexpr LetterIndex()
    {
        for (size_t c = 0; c < 256; ++c)
        {
            const char u = AsciiUpper(static_cast<char>(c));
            of[c] = c >= 0x80 ? kHighByte : (u >= 'A' && u <= 'Z' ? static_cast<std::uint8_t>(u - 'A') : kOther);
        }
    }
    constexpr size_t operator()(char c) const { return of[static_cast<unsigned char>(c)]; }
};
constexpr LetterIndex kLetterIndex;

// For each pair of letters, which of the words looked for open with it.
struct Openings
{
    std::array<std::array<WordSet, 28>, 28> words{};

    constexpr Openings()
    {
        constexpr LetterIndex index;
        for (size_t k = 0; k < kLookedFor.size(); ++k)
            words[index(kLookedFor[k][0])][index(kLookedFor[k][1])] |= static_cast<WordSet>(1u << k);
    }
};
constexpr Openings kOpenings;

bool equalsUpperAt(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t j = 0; j < word.size(); ++j)
        if (AsciiUpper(text[at + j]) != word[j])
            return false;
    return true;
}

// Whether `text` holds one of the words of `set` (bits of kLookedFor),
// letter case aside; a byte above 0x7F may be part of one (see holds).
bool holdsAnyOf(std::string_view text, WordSet set)
{
    if (text.empty())
        return false;
    size_t letter = kLetterIndex(text[0]);
    for (size_t i = 0; letter != kHighByte; ++i)
    {
        if (i + 1 == text.size())
            return false;
        const size_t next = kLetterIndex(text[i + 1]);
        WordSet open = kOpenings.words[letter][next] & set;
        for (size_t k = 0; open != 0; ++k, open >>= 1)
            if ((open & 1) != 0 && equalsUpperAt(text, i, kLookedFor[k]))
                return true;
        letter = next;
    }
    return true; // a byte above 0x7F
}

} // namespace

bool HoldsSecretWord(std::string_view name)
{
    if (!holdsAnyOf(name, kSecretWordSet))
        return false;
    for (const Needle & word : kSecretNeedles)
        if (holds(name, word))
            return true;
    return false;
}

bool HoldsPassword(std::string_view name)
{
    return holds(name, kPassword);
}

bool MayHoldSecret(std::string_view text)
{
    return holdsAnyOf(text, kEveryWordSet);
}

bool IsAccountTableName(std::string_view name)
{
    for (std::string_view table : kAccountTables)
        if (EqualsIgnoreCase(name, table))
            return true;
    return false;
}

} // namespace sqlmask
