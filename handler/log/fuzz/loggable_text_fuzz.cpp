/// Feeds arbitrary bytes to the log's secret masking: the first byte picks
/// where the text begins (a set of LogTextStart bits), the rest is the
/// text. Checks that every part kept is found in the text, in order, and
/// that the text ends in at least one place; the sanitizers check every
/// read. Build and run like the other fuzz targets (see "Fuzzing" in
/// README.md):
///     build/fuzz/handler/fuzz_loggable_text_fuzz CORPUS -max_len=4096

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "handler/log/loggable_text.h"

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

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    if (size == 0)
        return 0;
    const auto start = static_cast<uint8_t>(data[0]);
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string logged = loggableText(text, start);
    if (!keepsInOrder(text, logged))
        std::abort();
    const uint8_t end = loggableTextEnd(text, start);
    if (end == 0 || (end & 0x80) != 0)
        std::abort();
    return 0;
}
