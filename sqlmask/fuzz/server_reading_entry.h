#pragma once
// The entry point of the server reading's fuzz target, shared with the
// regression test that replays saved findings
// (sqlmask/tests/fuzz_regressions_test.cpp).
//
// Input: one byte of settings (bits 0-1: the account-table rule), then the
// text, read from a heap buffer of its exact size. A crash, hang, sanitizer
// report or runaway allocation is the finding; so is a text that the quick
// look passes but the reading masks, and a span outside the text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "sqlmask/server_reading.h"

namespace sqlmask_fuzz
{

inline void ServerReadingEntry(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const uint8_t flags = input[0];
    const std::span<const uint8_t> body = input.subspan(1);
    auto copy = std::make_unique<char[]>(body.size());
    if (!body.empty())
        std::memcpy(copy.get(), body.data(), body.size());
    const std::string_view text(copy.get(), body.size());

    sqlmask::ServerReadOptions options;
    options.accountTables = static_cast<sqlmask::UnqualifiedAccountTables>((flags & 3) % 3);
    const sqlmask::ServerReading reading = sqlmask::ReadAsServer(text, options);
    for (const sqlmask::MaskSpan & span : reading.spans)
        if (span.begin > span.end || span.end > text.size())
            __builtin_trap();
    if (!reading.spans.empty() && !sqlmask::MayHoldSecret(text))
        __builtin_trap();
    (void)sqlmask::RenderMasked(text, reading.spans);
}

} // namespace sqlmask_fuzz
