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
// outside its text, and a text read from plain SQL that the quick look
// passes but a reading masks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "sqlmask/server_reading.h"

namespace sqlmask_fuzz
{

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
