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

// For each ASCII byte and each secret word k, bit j: letter j of word k is
// this byte (ASCII capitals; a small letter is looked up as its capital).
constexpr std::array<std::array<std::uint32_t, kSecretWords.size()>, 128> kLetterPlaces = [] {
    std::array<std::array<std::uint32_t, kSecretWords.size()>, 128> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
        for (size_t j = 0; j < kSecretWords[k].size(); ++j)
            out[static_cast<unsigned char>(kSecretWords[k][j])][k] |= std::uint32_t(1) << j;
    return out;
}();

// For each secret word, the bit that says all its letters were fed.
constexpr std::array<std::uint32_t, kSecretWords.size()> kDone = [] {
    std::array<std::uint32_t, kSecretWords.size()> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
        out[k] = std::uint32_t(1) << kSecretWords[k].size();
    return out;
}();

// For each ASCII byte, whether a secret word begins with it.
constexpr std::array<bool, 128> kFirstLetters = [] {
    std::array<bool, 128> out{};
    for (std::string_view word : kSecretWords)
        out[static_cast<unsigned char>(word[0])] = true;
    return out;
}();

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

bool WordMatcher::feed(char c)
{
    feedUrl(c);
    const bool high = IsHighByte(c);
    const auto letter = static_cast<unsigned char>(AsciiUpper(c)) & 0x7F;
    if (!active_ && !high && !kFirstLetters[letter])
        return false; // no word begun, none begins here
    std::array<std::uint32_t, kSecretWords.size()> next{};
    if (high)
    {
        // One more letter, or more of the last one when it was a high byte too.
        const std::uint32_t same = afterHighByte_ ? ~std::uint32_t(0) : 0;
        for (size_t k = 0; k < next.size(); ++k)
            next[k] = ((reach_[k] | 1) << 1) | (reach_[k] & same);
    }
    else
    {
        for (size_t k = 0; k < next.size(); ++k)
            next[k] = ((reach_[k] | 1) & kLetterPlaces[letter][k]) << 1;
    }
    std::uint32_t any = 0, ended = 0;
    for (size_t k = 0; k < next.size(); ++k)
    {
        ended |= (next[k] & kDone[k]) != 0 ? std::uint32_t(1) << k : 0;
        reach_[k] = next[k] & (kDone[k] - 1);
        any |= reach_[k];
    }
    words_ = static_cast<std::uint8_t>(words_ | ended);
    active_ = any != 0;
    afterHighByte_ = high;
    return ended != 0;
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
