/// Feeds arbitrary bytes to the log's secret masking. The first byte picks
/// where the text begins (plain SQL, a socket request, anywhere), the rest
/// is the text: masked whole, each part of it between two ';' shown as a
/// part of the whole request, and the text cut at every ';' into pieces of
/// standard input fed to its log (a statement length limit from the first
/// byte, so that some statements pass it). Every text is read from a heap
/// array of its exact size. Checks that every part kept is found in the
/// text, in order, and that the quick look misses nothing a close reading
/// masks; the sanitizers check every read.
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
#include "handler/log/request_log.h"
#include "handler/log/standard_input_log.h"
#include "handler/log/secret_words.h"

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

/// Masks `text` from `start` out of a heap array of its exact size, whole
/// and each part between two ';' as a part of the whole; aborts on a broken
/// result or on a quick look that misses what a close reading from plain
/// SQL masks.
void check(std::string_view text, const LogTextStart & start)
{
    const auto copy = exactCopy(text);
    const std::string_view exact(copy.get(), text.size());
    if (!keepsInOrder(exact, loggableText(exact, start)))
        std::abort();
    if (!mayHoldSecret(exact) && (readsASecret(exact) || holdsSecretWord(exact)))
        std::abort();
    TextMask mask(exact, start);
    std::string storage;
    for (size_t begin = 0; begin < exact.size();)
    {
        const size_t semicolon = exact.find(';', begin);
        const size_t end = semicolon == std::string_view::npos ? exact.size() : semicolon + 1;
        const std::string_view part = exact.substr(begin, end - begin);
        if (!keepsInOrder(part, std::string(mask.shown(part, storage))))
            std::abort();
        begin = end;
    }
}

LogTextStart startOf(uint8_t pick)
{
    switch (pick % 3)
    {
        case 0:
            return LogTextStart();
        case 1:
            return LogTextStart::socketRequest();
        default:
            return LogTextStart::anywhere();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    check(text, startOf(pick));
    /// Standard input: the text cut after each ';', each piece fed and shown.
    StandardInputLog input(16 + pick * 16);
    size_t begin = 0;
    while (begin < text.size())
    {
        const size_t semicolon = text.find(';', begin);
        const size_t end = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        const auto copy = exactCopy(text.substr(begin, end - begin));
        const std::string_view piece(copy.get(), end - begin);
        input.feed(piece);
        input.begin(piece);
        input.line(asynclog::LogLevel::INFO, LOG_SITE, "", piece, "");
        input.release();
        begin = end;
    }
    input.finish();
    return 0;
}
