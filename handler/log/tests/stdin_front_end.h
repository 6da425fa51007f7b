#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/log/standard_input_log.h"

/// The standard-input front end as its log sees it: each read() of the
/// input is cut after every ';' outside apostrophes (every apostrophe
/// counted), each part fed to the log as it comes; a piece (the input from
/// one such ';' to the next, or to the input's end) is shown in a line when
/// it is more than a lone ';', and the log lets go what has ended after each
/// ';'. Every part is fed from a heap array of its exact size; the piece is
/// shown from another, as the front end shows its pending buffer.

namespace quistor_testing
{

/// `text` copied into a heap array of its exact size, no byte after it.
inline std::unique_ptr<char[]> exactBytes(std::string_view text)
{
    auto copy = std::make_unique<char[]>(std::max<size_t>(text.size(), 1));
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

/// The lines' level: CRIT reaches the log file at once.
constexpr asynclog::LogLevel FRONT_END_LEVEL = asynclog::LogLevel::CRIT;

/// Feeds `input` to `log` as the front end does when read() returns the
/// parts that `cuts` (ascending offsets inside the input) separate, shows
/// each piece in a line of `level`, and finishes the log as at the input's
/// end. The log's lines go to the calling thread's hold while this runs.
inline void feedAsFrontEnd(StandardInputLog & log, std::string_view input, const std::vector<size_t> & cuts,
                           asynclog::LogLevel level = FRONT_END_LEVEL)
{
    const StandardInputLog::Holding holding(log);
    std::string pending;
    const auto show = [&] {
        const auto copy = exactBytes(pending);
        const std::string_view piece(copy.get(), pending.size());
        log.begin(piece);
        log.line(level, LOG_SITE, "recv sql: ", piece, "");
    };
    const auto feed = [&](std::string_view part) {
        const auto copy = exactBytes(part);
        log.feed(std::string_view(copy.get(), part.size()));
        pending += part;
    };
    bool in_quote = false;
    size_t from = 0;
    for (size_t c = 0; c <= cuts.size(); ++c)
    {
        const size_t to = c < cuts.size() ? std::min(cuts[c], input.size()) : input.size();
        if (to < from)
            continue;
        const std::string_view chunk = input.substr(from, to - from);
        from = to;
        size_t run = 0;
        for (size_t i = 0; i < chunk.size(); ++i)
        {
            if (chunk[i] == '\'')
                in_quote = !in_quote;
            else if (chunk[i] != ';' || in_quote)
                continue;
            else
            {
                feed(chunk.substr(run, i + 1 - run));
                run = i + 1;
                if (pending.size() > 1)
                    show();
                pending.clear();
                log.release();
            }
        }
        feed(chunk.substr(run));
    }
    if (!pending.empty())
        show();
    log.finish(true);
}

/// The cuts of a front end that reads `chunk` bytes at a time.
inline std::vector<size_t> everyChunk(size_t size, size_t chunk)
{
    std::vector<size_t> cuts;
    for (size_t at = chunk; at < size; at += chunk)
        cuts.push_back(at);
    return cuts;
}

}
