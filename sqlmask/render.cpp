// A text with its masked parts shown as "***".

#include <algorithm>

#include "sqlmask/server_reading.h"

namespace sqlmask
{

std::string RenderMasked(std::string_view text, std::vector<MaskSpan> spans)
{
    constexpr std::string_view kMasked = "***";
    for (MaskSpan & span : spans)
    {
        // Clamping keeps every substr below in range: over a 6-byte text, a span {4, 99} becomes
        // {4, 6}, and {9, 12} becomes the empty {6, 6}.
        span.end = std::min(span.end, text.size());
        span.begin = std::min(span.begin, span.end);
    }
    // Sorted and merged, each span begins after the one before ends, so begin - copied cannot
    // wrap; "abcdef" with {2, 4} gives "ab***ef".
    MergeSpans(spans);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (const MaskSpan & span : spans)
    {
        out.append(text.substr(copied, span.begin - copied));
        out += kMasked;
        copied = span.end;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace sqlmask
