#pragma once
// Looks for the secret words (kSecretWords) and a credential URL in a text
// fed one byte at a time, as a reading decodes a quoted literal: the bytes
// of adjacent literals that the server joins, escapes decoded.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sqlmask/secret_words.h"

namespace sqlmask
{

// Whether a UTF-8 character that begins with `lead` may be a combining
// diacritical mark (U+0300 to U+036F: CC 80 to CD AF).
inline constexpr bool MayLeadCombiningMark(char lead)
{
    return lead == '\xCC' || lead == '\xCD';
}
// Whether the two bytes `lead`, `next` are a combining diacritical mark.
inline constexpr bool IsCombiningMark(unsigned char lead, unsigned char next)
{
    return (lead == 0xCC && next >= 0x80 && next <= 0xBF) || (lead == 0xCD && next >= 0x80 && next <= 0xAF);
}

// How a WordMatcher takes the bytes above 0x7F.
enum class HighBytes : std::uint8_t
{
    NoLetters,          // a literal's decoded text: keywords match in ASCII only
    LetterPerCharacter, // a name or comment: a character may stand for a letter,
                        // a combining mark after a letter goes on that letter
};

class WordMatcher
{
public:
    explicit WordMatcher(HighBytes high = HighBytes::NoLetters) : names_(high == HighBytes::LetterPerCharacter) { }

    // Feeds the next byte of the text; true when a secret word ends with it
    // (endedHere) or a whole word ended right before it (endedBefore).
    bool feed(char c);
    bool endedHere() const { return endedHere_; }
    bool endedBefore() const { return endedBefore_; }
    // Whether a whole word ends with the last byte fed (found if the text
    // ends there).
    bool wholeWordPending() const { return pending_ != 0; }
    // Whether a secret word or "scheme://user:password@" has been fed, the
    // text taken as ending after the last byte fed.
    bool found() const { return foundWord() || url_ == kUrl; }
    // Whether secret word k (of kSecretWords) has been fed.
    bool foundWord(size_t k) const { return ((words_ | pending_) >> k & 1) != 0; }
    bool foundWord() const { return (words_ | pending_) != 0; }
    bool foundUrl() const { return url_ == kUrl; }

    auto operator<=>(const WordMatcher &) const = default;

private:
    // The words' letters side by side (see kLayout in secret_words.cpp):
    // bit i, the text fed so far ends with its word's letters up to bit i.
    std::array<std::uint64_t, 2> reach_{};
    // The same, where one letter of the word so far was a character above
    // 0x7F: a name may stand for a word with one accented letter, never for
    // one spelt in another script.
    std::array<std::uint64_t, 2> reachAccented_{};
    // How far "://", then ':', then '@' have been fed.
    static constexpr std::uint8_t kUrl = 5;
    std::uint8_t url_ = 0;
    std::uint8_t continuation_ = 0; // bytes still due of a UTF-8 character
    // The first byte of a character that may be a combining mark, fed last
    // (reach_ kept for the letter before it), else 0.
    std::uint8_t markLead_ = 0;
    bool names_; // HighBytes::LetterPerCharacter
    bool afterHighByte_ = false;
    bool afterWordByte_ = false; // the last byte may go on a word
    bool active_ = false;        // some reach_ is not zero
    bool endedHere_ = false, endedBefore_ = false;
    std::uint8_t words_ = 0;   // bit k: secret word k found
    std::uint8_t pending_ = 0; // bit k: whole word k ends with the last byte

    void feedUrl(char c);
    bool sameCharacter(unsigned char c);
    void endMarkLead(bool mark);
};

// Whether a secret word or an account table's name begins at `at`, ASCII
// letter case aside.
bool HoldsLookedForWordAt(std::string_view text, size_t at);

} // namespace sqlmask
