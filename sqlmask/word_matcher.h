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

class WordMatcher
{
public:
    // Feeds the next byte of the decoded text; true when a secret word ends
    // with it.
    bool feed(char c);
    // Whether a secret word or "scheme://user:password@" has been fed.
    bool found() const { return words_ != 0 || url_ == kUrl; }
    // Whether secret word k (of kSecretWords) has been fed.
    bool foundWord(size_t k) const { return (words_ >> k & 1) != 0; }
    bool foundWord() const { return words_ != 0; }
    bool foundUrl() const { return url_ == kUrl; }

    auto operator<=>(const WordMatcher &) const = default;

private:
    // The words' letters side by side (see kLayout in secret_words.cpp):
    // bit i, the text fed so far ends with its word's letters up to bit i.
    std::array<std::uint64_t, 2> reach_{};
    // How far "://", then ':', then '@' have been fed.
    static constexpr std::uint8_t kUrl = 5;
    std::uint8_t url_ = 0;
    bool afterHighByte_ = false;
    bool active_ = false;    // some reach_ is not zero
    std::uint8_t words_ = 0; // bit k: secret word k found

    void feedUrl(char c);
};

// Whether a secret word or an account table's name begins at `at`, ASCII
// letter case aside.
bool HoldsLookedForWordAt(std::string_view text, size_t at);

} // namespace sqlmask
