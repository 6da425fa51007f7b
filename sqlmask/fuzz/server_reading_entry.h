#pragma once
// The entry point of the server reading's fuzz target, shared with the
// regression test that replays saved findings
// (sqlmask/tests/fuzz_regressions_test.cpp).
//
// Input: a byte of settings (bits 0-1: the account-table rule; bit 2: the
// text is cut into pieces after each ';', each read from where the one
// before ended; bit 3: four bytes of start states follow), then the text.
// Each piece is read from a heap buffer of its exact size. A crash, hang,
// sanitizer report or runaway allocation is the finding; so is a span
// outside its text, a text read from plain SQL that the quick look passes
// but a reading masks, and a simple text's literal after a secret word that
// is not masked (CheckPlainReading).

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"

namespace sqlmask_fuzz
{

// Whether [begin, end) lies within the spans.
inline bool Covered(const std::vector<sqlmask::MaskSpan> & spans, size_t begin, size_t end)
{
    std::vector<sqlmask::MaskSpan> merged = spans;
    sqlmask::MergeSpans(merged);
    for (const sqlmask::MaskSpan & span : merged)
        if (span.begin <= begin && end <= span.end)
            return true;
    return false;
}

// A text that every dialect reads alike (no backslash, double quote,
// bracket, comment or byte above 0x7F), read plainly: after a word holding
// a secret word, each text in apostrophes must be masked. (Weaker than the
// rule: no account tables, no stored programs, no joined texts.)
inline void CheckPlainReading(std::string_view text, const std::vector<sqlmask::MaskSpan> & spans)
{
    for (char c : text)
        if (c == '\\' || c == '"' || c == '[' || c == '#' || c == '/' || c == '-' || c == '`'
            || static_cast<unsigned char>(c) >= 0x80)
            return;
    bool secret = false;
    bool afterConnection = false; // the text after CONNECTION [=] keeps all but a URL's password
    for (size_t at = 0; at < text.size();)
    {
        const char c = text[at];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')
        {
            const size_t begin = at;
            while (at < text.size()
                   && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_' || text[at] == '$'))
                ++at;
            secret = secret || sqlmask::HoldsSecretWord(text.substr(begin, at - begin));
            afterConnection = at - begin == 10 && sqlmask::HoldsSecretWord(text.substr(begin, at - begin))
                && (text[begin] | 0x20) == 'c';
            const char letter = static_cast<char>(text[begin] | 0x20);
            if (at == begin + 1 && (letter == 'x' || letter == 'b') && at < text.size() && text[at] == '\'')
                at = std::min(text.find('\'', at + 1), text.size() - 1) + 1; // a hexadecimal or bit value
        }
        else if (c == '\'')
        {
            size_t end = at + 1;
            while (end < text.size() && !(text[end] == '\'' && (end + 1 >= text.size() || text[end + 1] != '\'')))
                end += text[end] == '\'' ? 2 : 1;
            end = std::min(end, text.size());
            if (secret && !afterConnection && !Covered(spans, at + 1, end))
                __builtin_trap();
            afterConnection = false;
            at = end + 1;
        }
        else
        {
            secret = secret && c != ';';
            afterConnection = afterConnection && (c == '=' || std::isspace(static_cast<unsigned char>(c)));
            ++at;
        }
    }
}

// Reads one piece on an exact-size copy; returns where it ends.
inline sqlmask::ServerStates ReadPiece(std::span<const uint8_t> piece, const sqlmask::ServerReadOptions & options)
{
    auto copy = std::make_unique<char[]>(piece.size());
    if (!piece.empty())
        std::memcpy(copy.get(), piece.data(), piece.size());
    const std::string_view text(copy.get(), piece.size());
    const sqlmask::ServerReading reading = sqlmask::ReadAsServer(text, options);
    for (const sqlmask::MaskSpan & span : reading.spans)
        if (span.begin > span.end || span.end > text.size())
            __builtin_trap();
    if (options.start.isPlain() && !reading.spans.empty() && !sqlmask::MayHoldSecret(text))
        __builtin_trap();
    if (reading.spans.empty() && sqlmask::RenderMasked(text, reading.spans) != text)
        __builtin_trap();
    if (options.start.isPlain())
        CheckPlainReading(text, reading.spans);
    return reading.ends;
}

inline void ServerReadingEntry(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const uint8_t flags = input[0];
    std::span<const uint8_t> text = input.subspan(1);
    sqlmask::ServerReadOptions options;
    options.accountTables = static_cast<sqlmask::UnqualifiedAccountTables>((flags & 3) % 3);
    if ((flags & 8) != 0 && text.size() >= 4)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, text.data(), 4);
        options.start = sqlmask::ServerStates::fromBits(bits);
        text = text.subspan(4);
    }
    if ((flags & 4) == 0)
    {
        ReadPiece(text, options);
        return;
    }
    while (!text.empty())
    {
        size_t cut = 0;
        while (cut < text.size() && text[cut] != ';')
            ++cut;
        cut = cut < text.size() ? cut + 1 : cut;
        options.start = ReadPiece(text.first(cut), options);
        text = text.subspan(cut);
    }
}

} // namespace sqlmask_fuzz
