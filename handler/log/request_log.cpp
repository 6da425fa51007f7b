#include "handler/log/request_log.h"

#include <algorithm>
#include <cstdint>

void logShown(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view shown,
              std::string_view suffix)
{
    if (!asynclog::is_logged(level))
        return;
    asynclog::LogLine record(level, site.file, site.function, site.line);
    record << prefix << shown << suffix;
    asynclog::LogHandoff() == record;
}

void logRewrite(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view rewritten,
                bool secret)
{
    if (!asynclog::is_logged(level))
        return;
    asynclog::LogLine record(level, site.file, site.function, site.line);
    record << prefix;
    /// A rewrite read alone is masked by the writer thread.
    if (secret)
        record << loggableText(rewritten, LogTextStart::secretStatement());
    else
        record << asynclog::transformed_text_t{rewritten, loggableStatement, {}};
    asynclog::LogHandoff() == record;
}

size_t TextMask::placeOf(std::string_view part) const
{
    const auto at = reinterpret_cast<uintptr_t>(part.data());
    const auto text_at = reinterpret_cast<uintptr_t>(text_.data());
    const bool inside = at >= text_at && at - text_at <= text_.size() && part.size() <= text_.size() - (at - text_at);
    return inside ? static_cast<size_t>(at - text_at) : std::string_view::npos;
}

void TextMask::read()
{
    if (read_ != Read::Not)
        return;
    spans_ = secretSpans(text_, start_);
    read_ = spans_.empty() ? Read::Clear : Read::Masked;
}

std::string_view TextMask::shown(std::string_view part, std::string & storage)
{
    const size_t begin = placeOf(part);
    if (begin == std::string_view::npos)
    {
        storage = loggableText(part, LogTextStart::anywhere());
        return storage;
    }
    read();
    if (read_ == Read::Clear)
        return part;
    storage = maskedPart(text_, spans_, begin, begin + part.size());
    return storage;
}

bool TextMask::masks(std::string_view part)
{
    const size_t begin = placeOf(part);
    if (begin == std::string_view::npos)
        return true;
    read();
    const size_t end = begin + part.size();
    /// The spans are sorted and apart: the first that ends after `begin` decides.
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), begin,
                                        [](size_t at, const sqlmask::MaskSpan & span) { return at < span.end; });
    return after != spans_.end() && (after->begin < end || (after->begin == end && after->begin == after->end));
}

void WholeRequestLog::line(asynclog::LogLevel level, const LogSite & site, std::string_view prefix,
                           std::string_view part, std::string_view suffix)
{
    if (asynclog::is_logged(level))
        logShown(level, site, prefix, mask_.shown(part, storage_), suffix);
}

void WholeRequestLog::rewriteLine(asynclog::LogLevel level, const LogSite & site, std::string_view prefix,
                                  std::string_view part, std::string_view rewritten)
{
    if (asynclog::is_logged(level))
        logRewrite(level, site, prefix, rewritten, mask_.masks(part));
}
