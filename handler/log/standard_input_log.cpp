#include "handler/log/standard_input_log.h"

#include <algorithm>
#include <utility>

namespace
{

/// The place of a line that shows no part of the piece: read alone.
constexpr uint64_t ALONE = UINT64_MAX;

/// Open statements longer than this give their memory back when they end.
constexpr size_t KEPT_CAPACITY = 1 << 20;


}

StandardInputLog::StandardInputLog(size_t statement_limit) : limit_(statement_limit)
{ }

StandardInputLog::~StandardInputLog()
{
    finish();
}

void StandardInputLog::feed(std::string_view bytes)
{
    ends_.clear();
    client_.read(bytes, ends_);
    size_t at = 0;
    for (const uint64_t end : ends_)
    {
        const auto upto = static_cast<size_t>(end - fed_);
        keepOpen(bytes.substr(at, upto - at));
        endStatement(end);
        at = upto;
    }
    keepOpen(bytes.substr(at));
    fed_ += bytes.size();
    if (open_too_long_)
        release();
}

void StandardInputLog::keepOpen(std::string_view bytes)
{
    if (open_too_long_ || bytes.empty())
        return;
    if (bytes.size() > limit_ - std::min(limit_, open_bytes_.size()))
    {
        /// Past the limit the statement is not kept: what shows it is masked as secret.
        open_too_long_ = true;
        open_bytes_ = std::string();
        return;
    }
    open_bytes_ += bytes;
}

void StandardInputLog::endStatement(uint64_t end)
{
    Statement statement;
    statement.begin = open_begin_;
    statement.end = end;
    statement.too_long = open_too_long_;
    if (!open_too_long_)
        statement.spans = clientStatementSpans(open_bytes_);
    /// A statement with nothing to mask changes no line.
    if (statement.too_long || !statement.spans.empty())
        ended_.push_back(std::move(statement));
    open_begin_ = end;
    open_too_long_ = false;
    open_bytes_.clear();
    if (open_bytes_.capacity() > KEPT_CAPACITY)
        open_bytes_ = std::string();
}

void StandardInputLog::begin(std::string_view piece)
{
    piece_offset_ = fed_ - std::min<uint64_t>(fed_, piece.size());
    piece_data_ = piece.data();
    piece_size_ = piece.size();
    release();
}

void StandardInputLog::line(asynclog::LogLevel level, const LogSite & site, std::string_view prefix,
                            std::string_view part, std::string_view suffix)
{
    if (!asynclog::is_logged(level))
        return;
    Held held;
    held.record = asynclog::LogLine(level, site.file, site.function, site.line);
    held.record << prefix;
    held.shows = true;
    held.offset = placeOf(part);
    if (held_.empty() && shown(held.offset, part.size()))
    {
        held.record << masked(part, held.offset) << suffix;
        asynclog::handOff(std::move(held.record));
        return;
    }
    held.text = part;
    held.suffix = suffix;
    held_.push_back(std::move(held));
}

void StandardInputLog::rewriteLine(asynclog::LogLevel level, const LogSite & site, std::string_view prefix,
                                   std::string_view part, std::string_view rewritten)
{
    if (!asynclog::is_logged(level))
        return;
    const uint64_t offset = placeOf(part);
    if (held_.empty() && shown(offset, part.size()))
    {
        logRewrite(level, site, prefix, rewritten, masks(offset, part.size()));
        return;
    }
    Held held;
    held.record = asynclog::LogLine(level, site.file, site.function, site.line);
    held.record << prefix;
    held.shows = true;
    held.offset = offset;
    held.text = part;
    held.rewrite = true;
    held.rewritten = rewritten;
    held_.push_back(std::move(held));
}

uint64_t StandardInputLog::placeOf(std::string_view part) const
{
    const auto at = reinterpret_cast<uintptr_t>(part.data());
    const auto piece_at = reinterpret_cast<uintptr_t>(piece_data_);
    const bool inside = at >= piece_at && at - piece_at <= piece_size_ && part.size() <= piece_size_ - (at - piece_at);
    return inside ? piece_offset_ + (at - piece_at) : ALONE;
}

void StandardInputLog::hold(asynclog::LogLine && logline)
{
    if (held_.empty())
    {
        asynclog::handOff(std::move(logline));
        return;
    }
    Held held;
    held.record = std::move(logline);
    held_.push_back(std::move(held));
}

bool StandardInputLog::ready(const Held & held, bool all) const
{
    return all || !held.shows || shown(held.offset, held.text.size());
}

bool StandardInputLog::shown(uint64_t offset, size_t size) const
{
    return offset == ALONE || offset + size <= open_begin_ || open_too_long_ || openIsBlank();
}

bool StandardInputLog::partSpans(uint64_t begin, size_t size, std::vector<sqlmask::MaskSpan> & spans) const
{
    const uint64_t end = begin + size;
    /// A line that shows the open statement (at the end of the input, or
    /// past the limit), or no known part of the input, is masked as secret.
    if (begin == ALONE || (end > open_begin_ && !openIsBlank()))
        return true;
    for (const Statement & statement : ended_)
    {
        if (statement.end <= begin || statement.begin >= end)
            continue;
        if (statement.too_long)
            return true;
        const uint64_t from = std::max(begin, statement.begin);
        appendPartSpans(statement.spans, statement.end - statement.begin, from - statement.begin,
                        std::min(end, statement.end) - statement.begin, from - begin, spans);
    }
    return false;
}

std::string StandardInputLog::masked(std::string_view text, uint64_t begin) const
{
    std::vector<sqlmask::MaskSpan> spans;
    if (partSpans(begin, text.size(), spans))
        return loggableText(text, LogTextStart::anywhere());
    if (spans.empty())
        return std::string(text);
    return renderMerged(text, spans);
}

bool StandardInputLog::masks(uint64_t begin, size_t size) const
{
    std::vector<sqlmask::MaskSpan> spans;
    return partSpans(begin, size, spans) || !spans.empty();
}

void StandardInputLog::send(Held & held)
{
    if (held.rewrite)
    {
        /// A rewrite read alone is masked by the writer thread.
        if (masks(held.offset, held.text.size()))
            held.record << loggableText(held.rewritten, LogTextStart::secretStatement());
        else
            held.record << asynclog::transformed_text_t{held.rewritten, loggableStatement, {}};
    }
    else if (held.shows)
        held.record << masked(held.text, held.offset) << held.suffix;
    asynclog::handOff(std::move(held.record));
}

void StandardInputLog::releaseFront(bool all)
{
    while (!held_.empty() && ready(held_.front(), all))
    {
        send(held_.front());
        held_.pop_front();
    }
}

void StandardInputLog::release()
{
    releaseFront(false);
    /// Statements before the first line still held, and before the piece
    /// being handled, are shown by no line to come.
    uint64_t keep_from = piece_offset_;
    for (const Held & held : held_)
        if (held.shows && held.offset != ALONE)
        {
            keep_from = std::min(keep_from, held.offset);
            break;
        }
    while (!ended_.empty() && ended_.front().end <= keep_from)
        ended_.pop_front();
}

void StandardInputLog::finish(bool input_ended)
{
    /// The statement left open may have been cut before its secret word:
    /// it is read as after one (every literal masked), unless the input
    /// ended outside a quoted text and comment: then it is whole, read as one.
    if (!openIsBlank() && !open_too_long_)
    {
        Statement statement;
        statement.begin = open_begin_;
        statement.end = fed_;
        if (input_ended && !client_.inQuoteOrComment())
            statement.spans = clientStatementSpans(open_bytes_);
        else
            statement.spans = secretSpans(open_bytes_, LogTextStart::secretStatement());
        ended_.push_back(std::move(statement));
        open_begin_ = fed_;
        open_bytes_ = std::string();
    }
    releaseFront(true);
    ended_.clear();
}
