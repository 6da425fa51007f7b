#include "handler/log/secret_words.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "sqlmask/secret_words.h"

namespace
{

/// How many words the parser's quick look searches for: the secret words,
/// the account tables, the escapes that may spell a letter in a quoted text
/// ("\x", "\N") and the "://" of a credential URL.
constexpr size_t PARSER_WORDS = sqlmask::kSecretWords.size() + sqlmask::kAccountTables.size() + 3;

/// The words of the quick looks: the parser's, then the beginnings of the
/// hexadecimal and bit strings that the server's reading decodes. Each is
/// two or more bytes long.
constexpr std::array<std::string_view, PARSER_WORDS + 4> quickWords()
{
    std::array<std::string_view, PARSER_WORDS + 4> res{};
    size_t at = 0;
    for (const std::string_view word : sqlmask::kSecretWords)
        res[at++] = word;
    for (const std::string_view word : sqlmask::kAccountTables)
        res[at++] = word;
    for (const std::string_view word : {"\\X", "\\N", "://", "X'", "B'", "0X", "0B"})
        res[at++] = word;
    return res;
}

constexpr auto QUICK_WORDS = quickWords();
using WordBits = uint32_t;
static_assert(QUICK_WORDS.size() <= sizeof(WordBits) * 8);

/// Whose quick look: the parser's alone, or the parser's and the server's.
enum class Look : uint8_t
{
    Parser,
    Both,
};

template <Look look>
constexpr size_t WORD_COUNT = look == Look::Parser ? PARSER_WORDS : QUICK_WORDS.size();

template <Look look>
constexpr WordBits WORD_SET = (WordBits{1} << WORD_COUNT<look>)-1;

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// A byte that may begin a secret by itself, for the server's reading: a
/// backslash (an escape may spell a letter), or a byte above 0x7F (a
/// collation may take it for a letter).
template <Look look>
bool singleByte(char c)
{
    return look == Look::Both && (c == '\\' || sqlmask::IsHighByte(c));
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

/// Whether a quick word or byte begins at one of [from, to), each at least
/// one byte before `end`.
template <Look look>
bool quickWordIn(const char * from, const char * to, const char * end)
{
    for (const char * p = from; p < to; ++p)
    {
        if (singleByte<look>(p[0]))
            return true;
        const WordBits words = FIRST_LETTERS[static_cast<unsigned char>(p[0])]
            & SECOND_LETTERS[static_cast<unsigned char>(p[1])] & WORD_SET<look>;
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
/// becomes a small letter, and '\\', ':', '/', '\'' and digits stay apart
/// from letters.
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

/// Whether any of the sixteen bytes at `p` may begin a quick word or byte.
/// Reads the eighteen bytes at `p`.
template <Look look>
bool mayBeginWord(const char * p)
{
    const Bytes16 a = loadSmall(p);
    const Bytes16 b = loadSmall(p + 1);
    const Bytes16 c = loadSmall(p + 2);
    Bytes16 hits = anyWordBegins(a, b, c, std::make_index_sequence<WORD_COUNT<look>>{});
    /// '\\' | 0x20 is '|': a byte '|' passes too, which costs only a closer look.
    if constexpr (look == Look::Both)
    {
        const auto single = (a == small('\\')) | (a > 0x7f);
        hits |= reinterpret_cast<const Bytes16 &>(single);
    }
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

/// The quick look: whether a quick word or byte begins anywhere in `text`.
template <Look look>
bool quickLook(std::string_view text)
{
    const char * p = text.data();
    const char * end = p + text.size();
    /// Sixteen places at a time, where the two bytes after them are there to read.
    for (; static_cast<size_t>(end - p) >= LANES + 2; p += LANES)
        if (mayBeginWord<look>(p) && quickWordIn<look>(p, p + LANES, end))
            return true;
    if (end - p > 1 && quickWordIn<look>(p, end - 1, end))
        return true;
    return end > p && singleByte<look>(end[-1]);
}

/// Whether `text` holds `word` (upper case), ASCII letter case aside.
bool holdsWord(std::string_view text, std::string_view word)
{
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
    {
        if (lower(text[i]) != lower(word[0]))
            continue;
        size_t j = 1;
        while (j < word.size() && lower(text[i + j]) == lower(word[j]))
            ++j;
        if (j == word.size())
            return true;
    }
    return false;
}

/// Whether a quoted name holds an escape that the parser may decode to a
/// letter, or to nothing: "\x41", "\N".
bool holdsLetterEscape(std::string_view name)
{
    for (size_t i = name.find('\\'); i != std::string_view::npos && i + 1 < name.size(); i = name.find('\\', i + 2))
    {
        const char next = lower(name[i + 1]);
        if (next == 'x' || next == 'n')
            return true;
    }
    return false;
}

}

bool holdsSecretWord(std::string_view text)
{
    return quickLook<Look::Parser>(text);
}

bool mayHoldSecretForAnyReading(std::string_view text)
{
    return quickLook<Look::Both>(text);
}

bool isSecretName(std::string_view name, bool quoted)
{
    if (!holdsSecretWord(name))
        return false;
    for (const std::string_view word : sqlmask::kSecretWords)
        if (holdsWord(name, word))
            return true;
    return quoted && holdsLetterEscape(name);
}

bool isAccountTable(std::string_view name, bool qualified, bool writes)
{
    if (nameIs(name, "GLOBAL_PRIV"))
        return true;
    return (qualified || writes) && sqlmask::IsAccountTableName(name);
}

bool decodedHoldsSecret(std::string_view decoded)
{
    return sqlmask::HoldsSecretWord(decoded) || sqlmask::HoldsCredentialUrl(decoded);
}

bool nameIs(std::string_view name, std::string_view word)
{
    return name.size() == word.size() && holdsWord(name, word);
}
