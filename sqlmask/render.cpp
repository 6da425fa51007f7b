// A text with its masked parts shown as "***".

#include <algorithm>

#include "sqlmask/server_reading.h"

namespace sqlmask
{

std::string RenderMasked(std::string_view text, std::vector<MaskSpan> spans)
{
    constexpr std::string_view kMasked = "***";
    std::sort(spans.begin(), spans.end(), [](const MaskSpan & a, const MaskSpan & b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t k = 0; k < spans.size();)
    {
        // One run: this span and every later one that overlaps or touches it.
        const size_t begin = std::max(std::min(spans[k].begin, text.size()), copied);
        size_t end = std::max(std::min(spans[k].end, text.size()), begin);
        for (++k; k < spans.size() && spans[k].begin <= end; ++k)
            end = std::max(end, std::min(spans[k].end, text.size()));
        out.append(text.substr(copied, begin - copied));
        out += kMasked;
        copied = end;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace sqlmask
