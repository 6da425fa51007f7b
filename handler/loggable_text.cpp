#include "handler/loggable_text.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "parser/mysql/password_mask.h"

namespace
{

/// Whether `text` at `at` begins with `word` (lower case), letter case aside.
bool wordAt(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i])
            return false;
    }
    return true;
}

/// What `mayHoldSecrets` looks for at a byte: nothing, one of its words
/// (by index into `words`), or the first character of a comment marker.
constexpr uint8_t NO_SECRET = 0;
constexpr uint8_t COMMENT_START = 4;
constexpr std::string_view words[] = {"", "password", "identified", "challenge_response"};

constexpr std::array<uint8_t, 256> secretStarts()
{
    std::array<uint8_t, 256> res{};
    for (size_t word = 1; word < std::size(words); ++word)
    {
        const auto first = static_cast<unsigned char>(words[word][0]);
        res[first] = static_cast<uint8_t>(word);
        res[first - 'a' + 'A'] = static_cast<uint8_t>(word);
    }
    for (const unsigned char c : std::string_view("#/-"))
        res[c] = COMMENT_START;
    return res;
}

/// Whether masking could change `text`: only a statement that names
/// IDENTIFIED, CHALLENGE_RESPONSE or a ...PASSWORD word has secrets, and
/// only deeply nested comments are masked on their own. A text with none of
/// these words and no comment comes out of maskPasswords unchanged, so the
/// usual request is not lexed a second time for its log line.
bool mayHoldSecrets(std::string_view text)
{
    static constexpr std::array<uint8_t, 256> starts = secretStarts();
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const uint8_t what = starts[static_cast<unsigned char>(c)];
        if (what == NO_SECRET)
            continue;
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (what == COMMENT_START)
        {
            if (c == '#' || (c == '/' && (next == '*' || next == '/')) || (c == '-' && next == '-'))
                return true;
        }
        /// Most words that start with one of these letters go no further than the second.
        else if ((next | 0x20) == words[what][1] && wordAt(text, i, words[what]))
            return true;
    }
    return false;
}

}

std::string loggableText(std::string_view text)
{
    if (!mayHoldSecrets(text))
        return std::string(text);
    return vexo::sql::myparser::maskPasswords(text);
}
