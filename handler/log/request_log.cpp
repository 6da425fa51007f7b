#include "handler/log/request_log.h"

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

std::string_view TextMask::shown(std::string_view part, std::string & storage)
{
    const auto at = reinterpret_cast<uintptr_t>(part.data());
    const auto text_at = reinterpret_cast<uintptr_t>(text_.data());
    const bool inside = at >= text_at && at - text_at <= text_.size() && part.size() <= text_.size() - (at - text_at);
    if (!inside)
    {
        storage = loggableText(part, LogTextStart::anywhere());
        return storage;
    }
    if (read_ == Read::Not)
    {
        spans_ = secretSpans(text_, start_);
        read_ = spans_.empty() ? Read::Clear : Read::Masked;
    }
    if (read_ == Read::Clear)
        return part;
    const auto begin = static_cast<size_t>(part.data() - text_.data());
    storage = maskedPart(text_, spans_, begin, begin + part.size());
    return storage;
}

void WholeRequestLog::line(asynclog::LogLevel level, const LogSite & site, std::string_view prefix,
                           std::string_view part, std::string_view suffix)
{
    if (asynclog::is_logged(level))
        logShown(level, site, prefix, mask_.shown(part, storage_), suffix);
}
