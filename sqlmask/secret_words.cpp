#include "sqlmask/secret_words.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "sqlmask/ascii.h"
#include "sqlmask/word_matcher.h"

namespace sqlmask
{
namespace
{

// For each byte, bit j of entry k: letter j of secret word k is this byte
// (ASCII capitals; a small letter is looked up as its capital).
struct LetterPlaces
{
    std::array<std::array<std::uint32_t, 128>, kSecretWords.size()> of{};

    constexpr LetterPlaces()
    {
        for (size_t k = 0; k < kSecretWords.size(); ++k)
            for (size_t j = 0; j < kSecretWords[k].size(); ++j)
                of[k][static_cast<unsigned char>(kSecretWords[k][j])] |= std::uint32_t(1) << j;
    }
};
constexpr LetterPlaces kLetterPlaces;

// Every word looked for by the quick test below: the secret words, then the
// account tables' names.
constexpr std::array<std::string_view, kSecretWords.size() + kAccountTables.size()> kLookedFor = [] {
    std::array<std::string_view, kSecretWords.size() + kAccountTables.size()> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
        out[k] = kSecretWords[k];
    for (size_t k = 0; k < kAccountTables.size(); ++k)
        out[kSecretWords.size() + k] = kAccountTables[k];
    return out;
}();

bool equalsUpperAt(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t j = 0; j < word.size(); ++j)
        if (AsciiUpper(text[at + j]) != word[j])
            return false;
    return true;
}

// Whether `text` may hold a secret word: it holds one as it is, or a byte
// above 0x7F that may stand for a letter of one.
bool mayHoldSecretWord(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (IsHighByte(text[i]))
            return true;
        for (std::string_view word : kSecretWords)
            if (AsciiUpper(text[i]) == word[0] && equalsUpperAt(text, i, word))
                return true;
    }
    return false;
}

} // namespace

void WordMatcher::feed(char c)
{
    feedUrl(c);
    const bool high = IsHighByte(c);
    for (size_t k = 0; k < kSecretWords.size(); ++k)
    {
        const std::uint32_t done = std::uint32_t(1) << kSecretWords[k].size();
        const std::uint32_t from = reach_[k] | 1; // a word may begin here
        std::uint32_t next = 0;
        if (high) // one more letter, or more of the last one when it was a high byte too
            next = (from << 1) | (afterHighByte_ ? reach_[k] : 0);
        else
            next = (from & kLetterPlaces.of[k][static_cast<unsigned char>(AsciiUpper(c)) & 0x7F]) << 1;
        if ((next & done) != 0)
            words_ = static_cast<std::uint8_t>(words_ | 1u << k);
        reach_[k] = next & (done - 1);
    }
    afterHighByte_ = high;
}

// "scheme://", then ':', then '@': a user and a password before a host.
void WordMatcher::feedUrl(char c)
{
    if (url_ == kUrl)
        return;
    if (url_ < 3) // nothing, ':', ":/"
        url_ = c == ':' ? 1 : (c == '/' && url_ != 0) ? static_cast<std::uint8_t>(url_ + 1) : 0;
    else if (url_ == 3) // "://"
        url_ = c == ':' ? 4 : 3;
    else if (c == '@') // "://" ... ':'
        url_ = kUrl;
}

namespace
{

WordMatcher matched(std::string_view text)
{
    WordMatcher words;
    for (char c : text)
        words.feed(c);
    return words;
}

} // namespace

bool HoldsSecretWord(std::string_view text)
{
    return mayHoldSecretWord(text) && matched(text).foundWord();
}

bool HoldsCredentialUrl(std::string_view text)
{
    return matched(text).foundUrl();
}

bool HoldsPassword(std::string_view name)
{
    static_assert(kSecretWords[0] == "PASSWORD");
    return mayHoldSecretWord(name) && matched(name).foundWord(0);
}

bool IsAccountTableName(std::string_view name)
{
    for (std::string_view table : kAccountTables)
        if (EqualsIgnoreCase(name, table))
            return true;
    return false;
}

bool HoldsLookedForWordAt(std::string_view text, size_t at)
{
    for (std::string_view word : kLookedFor)
        if (equalsUpperAt(text, at, word))
            return true;
    return false;
}

} // namespace sqlmask
