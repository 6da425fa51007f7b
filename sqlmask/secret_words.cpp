#include "sqlmask/secret_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sqlmask/ascii.h"
#include "sqlmask/word_matcher.h"

namespace sqlmask
{
namespace
{

// The secret words side by side in two 64-bit registers, a bit for each
// letter (Shift-And): bit i of a register says that the bytes fed so far end
// with the letters of its word up to the one at bit i.
struct Layout
{
    std::array<unsigned, kSecretWords.size()> half{};           // the register of word k
    std::array<unsigned, kSecretWords.size()> offset{};         // the bit of its first letter
    std::array<std::uint64_t, 2> starts{}, ends{};              // each word's first and last letter
    std::array<std::uint64_t, 2> wholeStarts{};                 // the first letters of the whole words
    std::array<std::uint64_t, 2> wholeEnds{};                   // their last letters
    std::array<std::uint64_t, 2> highLetters{};                 // the letters a high byte may stand for
    std::array<std::uint64_t, 2> startsInWord{};                // the first letters that may follow a word byte
    std::array<std::array<std::uint8_t, 64>, 2> wordEndingAt{}; // the word whose last letter a bit is
    std::uint8_t wholeWords = 0;                                // bit k: word k counts only whole

    constexpr Layout()
    {
        std::array<unsigned, 2> used{};
        for (size_t k = 0; k < kSecretWords.size(); ++k)
        {
            const unsigned h = used[0] + kSecretWords[k].size() <= 64 ? 0 : 1;
            half[k] = h;
            offset[k] = used[h];
            used[h] += static_cast<unsigned>(kSecretWords[k].size());
            const std::uint64_t first = std::uint64_t(1) << offset[k];
            const std::uint64_t last = std::uint64_t(1) << (offset[k] + kSecretWords[k].size() - 1);
            starts[h] |= first;
            ends[h] |= last;
            wordEndingAt[h][offset[k] + kSecretWords[k].size() - 1] = static_cast<std::uint8_t>(k);
            if (OnlyAsWholeWord(kSecretWords[k]))
            {
                wholeStarts[h] |= first;
                wholeEnds[h] |= last;
                wholeWords = static_cast<std::uint8_t>(wholeWords | 1u << k);
            }
            else
                highLetters[h] |= (last << 1) - first;
        }
        for (size_t h = 0; h < 2; ++h)
            startsInWord[h] = starts[h] & ~wholeStarts[h];
    }
};
constexpr Layout kLayout;

// For each ASCII byte, the letters of the words it is (capitals; a small
// letter is looked up as its capital).
constexpr std::array<std::array<std::uint64_t, 2>, 128> kLetters = [] {
    std::array<std::array<std::uint64_t, 2>, 128> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
        for (size_t j = 0; j < kSecretWords[k].size(); ++j)
            out[static_cast<unsigned char>(kSecretWords[k][j])][kLayout.half[k]] |= std::uint64_t(1)
                << (kLayout.offset[k] + j);
    return out;
}();

// Every word looked for by the quick test below: the secret words, the
// account tables' names, the words that mask a whole statement, then the
// program tables' names (only as whole ASCII words).
constexpr size_t kLookedForCount
    = kSecretWords.size() + kAccountTables.size() + kWholeStatementWords.size() + kProgramTables.size();
constexpr size_t kFirstWholeOnly = kLookedForCount - kProgramTables.size();
constexpr std::array<std::string_view, kLookedForCount> kLookedFor = [] {
    std::array<std::string_view, kLookedForCount> out{};
    size_t n = 0;
    for (std::string_view word : kSecretWords)
        out[n++] = word;
    for (std::string_view word : kAccountTables)
        out[n++] = word;
    for (std::string_view word : kWholeStatementWords)
        out[n++] = word;
    for (std::string_view word : kProgramTables)
        out[n++] = word;
    return out;
}();
static_assert(kLookedForCount <= 32, "a bit each in kBeginningWith");

bool equalsUpperAt(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t j = 0; j < word.size(); ++j)
        if (AsciiUpper(text[at + j]) != word[j])
            return false;
    return true;
}

// Whether secret word `word` is at `at` in `text`, whole where it must be.
bool secretWordAt(std::string_view text, size_t at, std::string_view word)
{
    if (!equalsUpperAt(text, at, word))
        return false;
    const size_t end = at + word.size();
    return !OnlyAsWholeWord(word)
        || ((at == 0 || !IsAsciiWordByte(text[at - 1])) && (end == text.size() || !IsAsciiWordByte(text[end])));
}

// For each byte, the secret words whose letter at `at` it is (a bit each;
// a small letter as its capital).
constexpr std::array<std::uint8_t, 256> wordsWithLetterAt(size_t at)
{
    std::array<std::uint8_t, 256> out{};
    for (size_t k = 0; k < kSecretWords.size(); ++k)
    {
        const auto letter = static_cast<unsigned char>(kSecretWords[k][at]);
        out[letter] |= static_cast<std::uint8_t>(1u << k);
        if (letter >= 'A' && letter <= 'Z')
            out[letter - 'A' + 'a'] |= static_cast<std::uint8_t>(1u << k);
    }
    return out;
}
constexpr std::array<std::uint8_t, 256> kFirstLetters = wordsWithLetterAt(0);
constexpr std::array<std::uint8_t, 256> kSecondLetters = wordsWithLetterAt(1);

// Whether `text` holds a byte above 0x7F, eight bytes at a time.
bool holdsHighByte(std::string_view text)
{
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
    {
        std::uint64_t bytes;
        std::memcpy(&bytes, text.data() + i, 8);
        if ((bytes & 0x8080808080808080u) != 0)
            return true;
    }
    for (; i < text.size(); ++i)
        if (IsHighByte(text[i]))
            return true;
    return false;
}

// Whether `text` holds a secret word as it is (ASCII letter case aside);
// sets `high` instead when it holds a byte above 0x7F, which may stand for
// a letter of one. Only a place whose first two bytes begin a word is
// looked at closely.
bool holdsWordAsIs(std::string_view text, bool & high)
{
    static constexpr size_t kShortest = [] {
        size_t out = kSecretWords[0].size();
        for (std::string_view word : kSecretWords)
            out = std::min(out, word.size());
        return out;
    }();
    if (holdsHighByte(text))
    {
        high = true;
        return false;
    }
    for (size_t i = 0; i + kShortest <= text.size(); ++i)
        for (unsigned words = kFirstLetters[static_cast<unsigned char>(text[i])]
                 & kSecondLetters[static_cast<unsigned char>(text[i + 1])];
             words != 0; words &= words - 1)
            if (secretWordAt(text, i, kSecretWords[static_cast<size_t>(std::countr_zero(words))]))
                return true;
    return false;
}

} // namespace

bool WordMatcher::feed(char c)
{
    if (url_ != 0 || c == ':')
        feedUrl(c);
    const bool wordByte = IsAsciiWordByte(c);
    endedBefore_ = pending_ != 0 && !wordByte; // a whole word ends before a byte that cannot go on it
    endedHere_ = false;
    if (endedBefore_)
        words_ = static_cast<std::uint8_t>(words_ | pending_);
    pending_ = 0;
    const bool high = IsHighByte(c);
    const bool letters = high && names_;
    const bool same = letters && sameCharacter(static_cast<unsigned char>(c));
    const auto letter = static_cast<unsigned char>(AsciiUpper(c)) & 0x7F;
    // A whole word begins after no word byte.
    const std::array<std::uint64_t, 2> & starts = afterWordByte_ ? kLayout.startsInWord : kLayout.starts;
    afterWordByte_ = wordByte;
    if (markLead_ != 0)
        endMarkLead(same && IsCombiningMark(markLead_, static_cast<unsigned char>(c)));
    if (!active_ && !letters && (kLetters[letter][0] & starts[0]) == 0 && (kLetters[letter][1] & starts[1]) == 0)
    {
        afterHighByte_ = high;
        return endedBefore_; // no word begun, none begins here
    }
    const bool markLead = letters && !same && MayLeadCombiningMark(c);
    std::uint8_t ends = 0;
    for (size_t h = 0; h < 2; ++h)
    {
        const std::uint64_t from = (reach_[h] << 1) | starts[h];
        // In a name one character above 0x7F may stand for one letter of a
        // word (but of a whole word), a run of them for that one letter; its
        // further bytes leave the reach as it is. The first byte of what may
        // be a combining mark keeps the reach of the letter before it until
        // the next byte tells (endMarkLead).
        if (!high)
        {
            reach_[h] = from & kLetters[letter][h];
            reachAccented_[h] = (reachAccented_[h] << 1) & kLetters[letter][h];
        }
        else if (!names_)
            reach_[h] = reachAccented_[h] = 0;
        else if (!same)
        {
            reachAccented_[h] = (from | (afterHighByte_ ? reachAccented_[h] : 0)) & kLayout.highLetters[h];
            reach_[h] = markLead ? reach_[h] : 0;
        }
        for (std::uint64_t last = ((markLead ? 0 : reach_[h]) | reachAccented_[h]) & kLayout.ends[h]; last != 0;
             last &= last - 1)
            ends = static_cast<std::uint8_t>(
                ends | 1u << kLayout.wordEndingAt[h][static_cast<size_t>(std::countr_zero(last))]);
    }
    active_ = (reach_[0] | reach_[1] | reachAccented_[0] | reachAccented_[1]) != 0;
    afterHighByte_ = high;
    markLead_ = markLead ? static_cast<std::uint8_t>(c) : 0;
    pending_ = static_cast<std::uint8_t>(ends & kLayout.wholeWords);
    const auto others = static_cast<std::uint8_t>(ends & ~kLayout.wholeWords);
    words_ = static_cast<std::uint8_t>(words_ | others);
    endedHere_ = others != 0;
    return endedHere_ || endedBefore_;
}

// The character whose first byte was markLead_ ends or goes on with the
// byte being fed: a combining mark (`mark`) goes on the letter before it,
// which becomes the word's accented letter; the reach of that letter as a
// plain one ends either way.
void WordMatcher::endMarkLead(bool mark)
{
    for (size_t h = 0; h < 2; ++h)
    {
        if (mark)
            reachAccented_[h] |= reach_[h] & kLayout.highLetters[h];
        reach_[h] = 0;
    }
    markLead_ = 0;
}

// Whether the byte above 0x7F `c` goes on the UTF-8 character before it
// (else it begins one, or is one alone).
bool WordMatcher::sameCharacter(unsigned char c)
{
    const bool same = afterHighByte_ && continuation_ != 0 && (c & 0xC0) == 0x80;
    continuation_
        = same ? static_cast<std::uint8_t>(continuation_ - 1) : static_cast<std::uint8_t>(Utf8ContinuationBytes(c));
    return same;
}

// "scheme://", then ':', then '@': a user and a password before a host, in
// one run without a blank (a URL's user and password hold none: a blank ends
// the URL, and text such as "see https://host/faq a: b @ c" is none).
void WordMatcher::feedUrl(char c)
{
    if (url_ == kUrl)
        return;
    if (url_ < 3) // nothing, ':', ":/"
        url_ = c == ':' ? 1 : (c == '/' && url_ != 0) ? static_cast<std::uint8_t>(url_ + 1) : 0;
    else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
        url_ = 0;
    else if (url_ == 3) // "://"
        url_ = c == ':' ? 4 : 3;
    else if (c == '@') // "://" ... ':'
        url_ = kUrl;
}

namespace
{

WordMatcher matched(std::string_view text, HighBytes high)
{
    WordMatcher words(high);
    for (char c : text)
        words.feed(c);
    return words;
}

} // namespace

bool HoldsSecretWord(std::string_view text)
{
    bool high = false;
    return holdsWordAsIs(text, high) || (high && matched(text, HighBytes::LetterPerCharacter).foundWord());
}

bool LiteralHoldsSecretWord(std::string_view decoded)
{
    return matched(decoded, HighBytes::LetterPerCharacter).foundWord();
}

bool LiteralHoldsSecret(std::string_view decoded)
{
    return matched(decoded, HighBytes::LetterPerCharacter).found();
}

bool HoldsCredentialUrl(std::string_view text)
{
    return matched(text, HighBytes::NoLetters).foundUrl();
}

bool HoldsPassword(std::string_view name)
{
    static_assert(kSecretWords[0] == "PASSWORD");
    bool high = false;
    return (holdsWordAsIs(name, high) || high) && matched(name, HighBytes::LetterPerCharacter).foundWord(0);
}

bool IsAccountTableName(std::string_view name)
{
    // Each has a length of its own: one comparison at most.
    static_assert(kAccountTables[0].size() == 4 && kAccountTables[1].size() == 11 && kAccountTables[2].size() == 7
                  && kAccountTables[3].size() == 17);
    switch (name.size())
    {
        case 4:
            return EqualsIgnoreCase(name, kAccountTables[0]);
        case 11:
            return EqualsIgnoreCase(name, kAccountTables[1]);
        case 7:
            return EqualsIgnoreCase(name, kAccountTables[2]);
        case 17:
            return EqualsIgnoreCase(name, kAccountTables[3]);
        default:
            return false;
    }
}

TablePlace TablePlaceAmong(std::string_view word, std::uint64_t candidates)
{
    for (std::uint64_t words = candidates; words != 0; words &= words - 1)
    {
        const auto k = static_cast<size_t>(std::countr_zero(words));
        if (k < kBeforeTable.size() ? EqualsIgnoreCase(word, kBeforeTable[k])
                                    : EqualsIgnoreCase(word, kNoTables[k - kBeforeTable.size()]))
            return k < kBeforeTable.size() ? TablePlace::BeforeTable : TablePlace::NoTables;
    }
    return TablePlace::None;
}

bool HoldsLookedForWordAt(std::string_view text, size_t at)
{
    // The words looked for that begin with each ASCII byte (a bit each).
    static constexpr std::array<std::uint32_t, 128> kBeginningWith = [] {
        std::array<std::uint32_t, 128> out{};
        for (size_t k = 0; k < kLookedFor.size(); ++k)
            out[static_cast<unsigned char>(kLookedFor[k][0])] |= std::uint32_t(1) << k;
        return out;
    }();
    if (at >= text.size() || IsHighByte(text[at]))
        return false;
    for (std::uint32_t words = kBeginningWith[static_cast<unsigned char>(AsciiUpper(text[at]))]; words != 0;
         words &= words - 1)
    {
        const auto k = static_cast<size_t>(std::countr_zero(words));
        if (!equalsUpperAt(text, at, kLookedFor[k]))
            continue;
        const size_t end = at + kLookedFor[k].size();
        if (k < kFirstWholeOnly
            || ((at == 0 || !IsAsciiWordByte(text[at - 1])) && (end == text.size() || !IsAsciiWordByte(text[end]))))
            return true;
    }
    return false;
}

} // namespace sqlmask
