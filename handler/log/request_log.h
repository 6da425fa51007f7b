#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/log/loggable_text.h"

/// Where a log call stands in the source, as the LOG_ macros record it.
struct LogSite
{
    const char * file;
    const char * function;
    uint32_t line;
};

#define LOG_SITE (LogSite{__FILE__, __func__, __LINE__})

/// The log lines that show all or part of a text the service was sent: each
/// is masked with the reading of the unit its text belongs to, never read
/// alone. The unit is the socket request (WholeRequestLog) or, on standard
/// input, the client statement (StandardInputLog).
class RequestLog
{
public:
    virtual ~RequestLog() = default;

    /// A request (socket) or piece (standard input) is handled next: the
    /// lines after this show parts of `text`.
    virtual void begin(std::string_view text) = 0;
    /// Logs "<prefix><part><suffix>" at `level`; `part` lies in the text begun.
    virtual void line(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view part,
                      std::string_view suffix)
        = 0;
};

/// Hands the line "<prefix><shown><suffix>" to the logger (or the thread's hold).
void logShown(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view shown,
              std::string_view suffix);

/// One text read once, as a whole, by both readings (secretSpans), the
/// first time a part of it is shown and only when the quick look finds
/// something: any part of it is then shown with the spans that meet it.
class TextMask
{
public:
    explicit TextMask(std::string_view text = {}, const LogTextStart & start = LogTextStart::socketRequest())
        : text_(text)
        , start_(start)
    { }

    /// `part` as the log shows it: a view of the text itself, or of
    /// `storage` holding it masked. A part that does not lie in the text is
    /// read alone, from anywhere.
    std::string_view shown(std::string_view part, std::string & storage);

private:
    enum class Read : uint8_t
    {
        Not,
        Clear,
        Masked,
    };

    std::string_view text_;
    LogTextStart start_;
    Read read_ = Read::Not;
    std::vector<sqlmask::MaskSpan> spans_;
};

/// The socket's unit: the request. Every line is masked with the spans of
/// the whole request's reading, read from `start` (on the socket, as a
/// request cut out of a longer text reads).
class WholeRequestLog final : public RequestLog
{
public:
    explicit WholeRequestLog(const LogTextStart & start = LogTextStart::socketRequest()) : start_(start) { }

    void begin(std::string_view text) override { mask_ = TextMask(text, start_); }
    void line(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view part,
              std::string_view suffix) override;

private:
    LogTextStart start_;
    TextMask mask_;
    std::string storage_;
};
