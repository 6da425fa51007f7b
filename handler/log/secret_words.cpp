#include "handler/log/secret_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "sqlmask/secret_words.h"

namespace
{

/// The words the quick look searches for: the secret words, the account
/// tables, the escapes that may spell a letter in a quoted text ("\x",
/// "\N") and the "://" of a credential URL. Each is two or more bytes long.
constexpr std::array<std::string_view, sqlmask::kSecretWords.size() + sqlmask::kAccountTables.size() + 3> quickWords()
{
    std::array<std::string_view, sqlmask::kSecretWords.size() + sqlmask::kAccountTables.size() + 3> res{};
    size_t at = 0;
    for (const std::string_view word : sqlmask::kSecretWords)
        res[at++] = word;
    for (const std::string_view word : sqlmask::kAccountTables)
        res[at++] = word;
    for (const std::string_view word : {"\\X", "\\N", "://"})
        res[at++] = word;
    return res;
}

constexpr auto QUICK_WORDS = quickWords();
using WordBits = uint32_t;
static_assert(QUICK_WORDS.size() <= sizeof(WordBits) * 8);

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// For each byte, the quick words (bits by index into QUICK_WORDS) whose
/// byte at `at` it is, letters in either case.
constexpr std::array<WordBits, 256> lettersAt(size_t at)
{
    std::array<WordBits, 256> res{};
    for (size_t i = 0; i < QUICK_WORDS.size(); ++i)
    {
        const auto letter = static_cast<unsigned char>(lower(QUICK_WORDS[i][at]));
        res[letter] |= WordBits{1} << i;
        if (letter >= 'a' && letter <= 'z')
            res[letter - 'a' + 'A'] |= WordBits{1} << i;
    }
    return res;
}

constexpr std::array<WordBits, 256> FIRST_LETTERS = lettersAt(0);
constexpr std::array<WordBits, 256> SECOND_LETTERS = lettersAt(1);

/// Whether one of the quick words `words` (bits), whose first two bytes
/// begin at `p`, begins there whole, letter case aside.
bool quickWordAt(const char * p, const char * end, WordBits words)
{
    for (; words != 0; words &= words - 1)
    {
        const std::string_view word = QUICK_WORDS[static_cast<size_t>(std::countr_zero(words))];
        if (static_cast<size_t>(end - p) < word.size())
            continue;
        size_t i = 2;
        while (i < word.size() && lower(p[i]) == lower(word[i]))
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

/// Whether a quick word begins at one of [from, to), each at least one byte before `end`.
bool quickWordIn(const char * from, const char * to, const char * end)
{
    for (const char * p = from; p < to; ++p)
    {
        const WordBits words
            = FIRST_LETTERS[static_cast<unsigned char>(p[0])] & SECOND_LETTERS[static_cast<unsigned char>(p[1])];
        if (words != 0 && quickWordAt(p, end, words))
            return true;
    }
    return false;
}

/// Sixteen bytes, compared all at once.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t LANES = sizeof(Bytes16);

/// A byte as loadSmall makes it.
constexpr unsigned char small(char c)
{
    return static_cast<unsigned char>(c) | 0x20;
}

/// The sixteen bytes at `p`, ASCII capitals made small; no other byte
/// becomes a small letter, and '\\', ':' and '/' stay apart from letters.
Bytes16 loadSmall(const char * p)
{
    Bytes16 res;
    std::memcpy(&res, p, LANES);
    return res | 0x20;
}

/// The lanes where quick word `I`'s first three bytes (two for a word of
/// two) begin, given the bytes at each lane and the two after it.
template <size_t I>
Bytes16 wordBegins(const Bytes16 & a, const Bytes16 & b, const Bytes16 & c)
{
    constexpr std::string_view word = QUICK_WORDS[I];
    auto hit = (a == small(word[0])) & (b == small(word[1]));
    if constexpr (word.size() > 2)
        hit &= c == small(word[2]);
    return reinterpret_cast<Bytes16 &>(hit);
}

template <size_t... I>
Bytes16 anyWordBegins(const Bytes16 & a, const Bytes16 & b, const Bytes16 & c, std::index_sequence<I...>)
{
    return (wordBegins<I>(a, b, c) | ...);
}

/// Whether any of the sixteen bytes at `p` may begin a quick word: its
/// first three bytes (two for an escape) begin there, letters in either
/// case. Reads the eighteen bytes at `p`. '\\' | 0x20 is '|': a byte '|'
/// passes too, which costs only a closer look.
bool mayBeginWord(const char * p)
{
    const Bytes16 hits = anyWordBegins(loadSmall(p), loadSmall(p + 1), loadSmall(p + 2),
                                       std::make_index_sequence<QUICK_WORDS.size()>{});
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

/// Whether a quoted name holds an escape that the parser may decode to a
/// letter, or to nothing: "\x41", "\N". Exactly those two, in that letter
/// case: "\n" is a newline and "\X41" is kept as written.
bool holdsLetterEscape(std::string_view name)
{
    for (size_t i = name.find('\\'); i != std::string_view::npos && i + 1 < name.size(); i = name.find('\\', i + 2))
        if (name[i + 1] == 'x' || name[i + 1] == 'N')
            return true;
    return false;
}

}

bool holdsSecretWord(std::string_view text)
{
    const char * p = text.data();
    const char * end = p + text.size();
    /// Sixteen places at a time, where the two bytes after them are there to read.
    for (; static_cast<size_t>(end - p) >= LANES + 2; p += LANES)
        if (mayBeginWord(p) && quickWordIn(p, p + LANES, end))
            return true;
    return end - p > 1 && quickWordIn(p, end - 1, end);
}

bool isSecretName(std::string_view name, bool quoted)
{
    return sqlmask::HoldsSecretWord(name) || (quoted && holdsLetterEscape(name));
}

bool isAccountTable(std::string_view name, bool qualified, bool writes)
{
    if (nameIs(name, "GLOBAL_PRIV"))
        return true;
    return (qualified || writes) && sqlmask::IsAccountTableName(name);
}

bool decodedHoldsSecret(std::string_view decoded)
{
    return sqlmask::LiteralHoldsSecret(decoded);
}

bool nameIs(std::string_view name, std::string_view word)
{
    return name.size() == word.size()
        && std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) { return lower(a) == lower(b); });
}
