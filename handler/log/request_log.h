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
    /// Logs "<prefix><rewritten>", where `rewritten` is the rewrite of the
    /// statement `part` (a part of the text begun): the rewrite's own text,
    /// read alone where the unit's reading masks nothing of `part`, and as
    /// after a secret word (every literal masked) where it masks any of it,
    /// since the rewrite writes out the statement's literals again.
    virtual void rewriteLine(asynclog::LogLevel level, const LogSite & site, std::string_view prefix,
                             std::string_view part, std::string_view rewritten)
        = 0;
};

/// Hands the line "<prefix><shown><suffix>" to the logger (or the thread's hold).
void logShown(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view shown,
              std::string_view suffix);

/// Hands the line "<prefix><rewritten>" to the logger (or the thread's
/// hold): the rewrite of a statement that its unit's reading masks
/// (`secret`) with every literal masked, any other read alone.
void logRewrite(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view rewritten,
                bool secret);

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
    /// Whether the reading masks any of `part` (a part that does not lie in
    /// the text: yes).
    bool masks(std::string_view part);

private:
    /// Where `part` begins in the text, or npos where it does not lie in it.
    size_t placeOf(std::string_view part) const;
    /// Reads the text, the first time.
    void read();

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
    void rewriteLine(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view part,
                     std::string_view rewritten) override;

private:
    LogTextStart start_;
    TextMask mask_;
    std::string storage_;
};
