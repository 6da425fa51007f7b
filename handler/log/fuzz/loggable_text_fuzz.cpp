/// Feeds arbitrary bytes to the log's secret masking. The first byte picks
/// where the text begins (plain SQL, a socket request, anywhere, a set of
/// the server's states, a log record's start decoded from the text's first
/// bytes, or where a second text leaves the next), the rest is the text,
/// also cut at every ';' into standard-input pieces (a piece refused now
/// and then). Every text is read from a heap array of its exact size.
/// Checks that every part kept is found in the text, in order, that the
/// quick look misses nothing a close reading masks, that a start survives
/// its encoding, and that every text ends in at least one state; the
/// sanitizers check every read.
/// Build and run like the other fuzz targets (see "Fuzzing" in README.md):
///     build/fuzz/handler/fuzz_loggable_text_fuzz CORPUS -max_len=4096

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "handler/log/loggable_text.h"
#include "handler/log/secret_words.h"
#include "sqlmask/server_reading.h"

namespace
{

constexpr std::string_view MASK = "***";

/// Whether each part of `logged` between masks is found in `text`, in order.
bool keepsInOrder(std::string_view text, std::string_view logged)
{
    size_t from = 0;
    size_t at = 0;
    while (true)
    {
        const size_t mask = logged.find(MASK, at);
        const std::string_view kept = logged.substr(at, mask == std::string_view::npos ? logged.npos : mask - at);
        /// A kept '*' next to a mask makes the cut between them ambiguous.
        if (kept.find('*') == std::string_view::npos)
        {
            from = text.find(kept, from);
            if (from == std::string_view::npos)
                return false;
            from += kept.size();
        }
        if (mask == std::string_view::npos)
            return true;
        at = mask + MASK.size();
    }
}

/// `text` in a heap array of its exact size.
std::unique_ptr<char[]> exactCopy(std::string_view text)
{
    auto copy = std::make_unique<char[]>(std::max<size_t>(text.size(), 1));
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

/// Masks `text` from `start` out of a heap array of its exact size; aborts
/// on a broken result, on a quick look that misses what a close reading
/// from plain SQL masks, or on a start that does not survive its encoding. Returns where
/// the text after it begins.
LogTextStart check(std::string_view text, const LogTextStart & start)
{
    const auto copy = exactCopy(text);
    const std::string_view exact(copy.get(), text.size());
    if (!keepsInOrder(exact, loggableText(exact, start)))
        std::abort();
    if (!mayHoldSecret(exact) && (readsASecret(exact) || holdsSecretWord(exact)))
        std::abort();
    if (LogTextStart::decoded(start.encoded()) != start)
        std::abort();
    LogTextStart end = loggableTextEnd(exact, start);
    if (end.server().empty())
        std::abort();
    return end;
}

/// The start a log record's bytes give: the first bytes of `text`, a
/// record of any length, in a heap array of its exact size.
LogTextStart recordStart(std::string_view text, uint8_t pick)
{
    const std::string_view bytes = text.substr(0, pick % (LogTextStart::ENCODED_SIZE + 2));
    const auto copy = exactCopy(bytes);
    return LogTextStart::decoded(std::string_view(copy.get(), bytes.size()));
}

LogTextStart startOf(uint8_t pick, std::string_view text)
{
    switch (pick % 6)
    {
        case 0:
            return LogTextStart();
        case 1:
            return LogTextStart::socketRequest();
        case 2:
            return LogTextStart::anywhere();
        case 3:
            return LogTextStart::piece(sqlmask::ServerStates::fromBits(std::uint64_t{pick} * 0x9E3779B97F4A7C15ull));
        case 4:
            return recordStart(text, static_cast<uint8_t>(pick >> 3));
        default:
            /// Where the first half of the text leaves the next piece.
            return loggableTextEnd(text.substr(0, text.size() / 2), LogTextStart::socketRequest());
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    check(text, startOf(pick, text));
    /// Standard input: the text cut after each ';', a piece refused where
    /// the pick's bits say.
    LoggablePieces pieces;
    size_t begin = 0;
    unsigned index = 0;
    while (begin < text.size())
    {
        const size_t semicolon = text.find(';', begin);
        const size_t end = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        const std::string_view piece = text.substr(begin, end - begin);
        if (((pick >> (index++ % 8)) & 1) != 0 && index % 5 == 0)
            pieces.refused();
        else
            check(piece, pieces.next(piece));
        begin = end;
    }
    return 0;
}
