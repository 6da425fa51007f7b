#include "handler/log/loggable_text.h"

#include <algorithm>
#include <vector>

#include "handler/log/secret_reader.h"
#include "handler/log/secret_words.h"

namespace
{

using sqlmask::ServerPlace;
using sqlmask::ServerStates;

/// The flags of a start.
constexpr uint8_t MAYBE_CUT = 1;
constexpr uint8_t PARSER_SECRET = 2;

/// The quote places of the parser's reading, in the order they are read from.
constexpr uint8_t PARSER_QUOTES[] = {IN_APOSTROPHES, IN_DOUBLE_QUOTES, IN_BACKQUOTES, IN_DOLLAR_QUOTES};

/// The server's quote places.
constexpr ServerPlace SERVER_QUOTES[]
    = {ServerPlace::Apostrophes, ServerPlace::DoubleQuotes, ServerPlace::Backquotes, ServerPlace::Brackets};

/// Reads the text of `reader` as the parser does from `start`: with one
/// lexer and, where it differs from the parser's, with a fresh lexer after
/// each ';'; and each part after a ';' byte alone, unless every ';' byte
/// was a ';' token. Returns whether a statement was secret.
bool readAsParser(SecretReader & reader, std::string_view text, const LogTextStart & start)
{
    const SecretReader::Reading reading = reader.read(IN_SQL, start.parserSecret(), false);
    if (reading.semicolon_in_exec_comment)
        reader.read(IN_SQL, start.parserSecret(), true);
    if (reading.semicolons != static_cast<size_t>(std::count(text.begin(), text.end(), ';')))
        reader.readPieces(start.parserSecret());
    return reader.secretRead();
}

/// The server's states inside each quote that `ends` leaves open, after a secret word.
ServerStates openQuotes(const ServerStates & ends)
{
    ServerStates res;
    for (const ServerPlace place : SERVER_QUOTES)
        for (const bool executable : {false, true})
            if (ends.has(place, executable, false) || ends.has(place, executable, true))
                res.add(place, executable, true);
    return res;
}

/// The server's reading of `text` from `server`: the database of its
/// statements is not known, so an account table named alone counts where
/// the statement writes rows.
sqlmask::ServerReading serverReading(std::string_view text, ServerStates server, bool one_statement = false)
{
    sqlmask::ServerReadOptions options;
    options.accountTables = sqlmask::UnqualifiedAccountTables::WhenWriting;
    options.start = server;
    options.oneStatement = one_statement;
    return sqlmask::ReadAsServer(text, options);
}

/// serverReading with its spans added to `spans`; returns where it ends.
ServerStates readAsServer(std::string_view text, ServerStates server, std::vector<sqlmask::MaskSpan> & spans,
                          bool one_statement = false)
{
    const sqlmask::ServerReading reading = serverReading(text, server, one_statement);
    spans.insert(spans.end(), reading.spans.begin(), reading.spans.end());
    return reading.ends;
}

/// Reads the text of `reader` as beginning inside each quote that the
/// parser's reading (`reader` so far) or the server's (`ends`) leaves open
/// at its end, after a secret word.
void readCut(SecretReader & reader, std::string_view text, const ServerStates & ends,
             std::vector<sqlmask::MaskSpan> & spans)
{
    const uint8_t open = reader.openAtEnd();
    for (const uint8_t place : PARSER_QUOTES)
        if ((open & place) != 0)
            reader.read(place, true, false);
    const ServerStates cut = openQuotes(ends);
    if (!cut.empty())
        readAsServer(text, cut, spans);
}

/// Spans few enough to sort at once: those of a usual statement.
constexpr size_t FEW_SPANS = 32;

bool byBegin(const sqlmask::MaskSpan & a, const sqlmask::MaskSpan & b)
{
    return a.begin < b.begin;
}

/// Sorts `spans`, added by readings in runs that end at each of `ends` (the
/// last at the vector's end): most runs come in order, so the work is
/// linear in the spans but for a run out of order.
void sortRuns(std::vector<sqlmask::MaskSpan> & spans, std::initializer_list<size_t> ends)
{
    size_t begin = 0;
    for (const size_t end : ends)
    {
        const auto first = spans.begin() + static_cast<ptrdiff_t>(begin);
        const auto last = spans.begin() + static_cast<ptrdiff_t>(std::min(end, spans.size()));
        if (!std::is_sorted(first, last, byBegin))
            std::sort(first, last, byBegin);
        if (begin > 0)
            std::inplace_merge(spans.begin(), first, last, byBegin);
        begin = std::min(end, spans.size());
    }
}

/// Merges the spans of `spans`, in order, that overlap or touch.
void mergeSorted(std::vector<sqlmask::MaskSpan> & spans)
{
    size_t kept = 0;
    for (const sqlmask::MaskSpan & span : spans)
    {
        if (kept > 0 && span.begin <= spans[kept - 1].end)
            spans[kept - 1].end = std::max(spans[kept - 1].end, span.end);
        else
            spans[kept++] = span;
    }
    spans.resize(kept);
}

/// Sorts and merges `spans`, added in runs as sortRuns takes them; a few
/// are sorted at once, without the buffer that merging runs takes.
void mergeRuns(std::vector<sqlmask::MaskSpan> & spans, std::initializer_list<size_t> ends)
{
    if (spans.size() <= FEW_SPANS)
        std::sort(spans.begin(), spans.end(), byBegin);
    else
        sortRuns(spans, ends);
    mergeSorted(spans);
}

/// Whether `span` lies wholly before `begin`: "***" put in at `begin` does not.
bool before(const sqlmask::MaskSpan & span, size_t begin)
{
    return span.end < begin || (span.end == begin && span.begin < begin);
}

}

LogTextStart LogTextStart::socketRequest()
{
    return LogTextStart(MAYBE_CUT, ServerStates::plain());
}

LogTextStart LogTextStart::anywhere()
{
    return LogTextStart(PARSER_SECRET, ServerStates::anywhere());
}

LogTextStart LogTextStart::secretStatement()
{
    ServerStates server;
    server.add(ServerPlace::Sql, false, true);
    return LogTextStart(PARSER_SECRET, server);
}

bool LogTextStart::parserSecret() const
{
    return (flags_ & PARSER_SECRET) != 0;
}

bool LogTextStart::maybeCut() const
{
    return (flags_ & MAYBE_CUT) != 0;
}

bool LogTextStart::plainOnly() const
{
    return !parserSecret() && server_.isPlain();
}

bool mayHoldSecret(std::string_view text)
{
    return sqlmask::MayHoldSecret(text);
}

std::vector<sqlmask::MaskSpan> secretSpans(std::string_view text, const LogTextStart & start)
{
    std::vector<sqlmask::MaskSpan> spans;
    /// Only a text that names a secret word, or a literal that may spell one, has secrets.
    if (start.plainOnly() && !mayHoldSecret(text))
        return spans;
    spans.reserve(FEW_SPANS); /// both readings' spans of a usual statement, in one allocation
    SecretReader reader(text, spans);
    const bool parser_secret = readAsParser(reader, text, start);
    const size_t parser_spans = spans.size();
    const ServerStates ends = readAsServer(text, start.server(), spans);
    const size_t server_spans = spans.size();
    /// A text that holds a secret may be cut out of a longer one, and begin
    /// inside a quote that a reading leaves open at its end.
    if (start.maybeCut() && (parser_secret || spans.size() > parser_spans))
        readCut(reader, text, ends, spans);
    mergeRuns(spans, {parser_spans, server_spans, spans.size()});
    return spans;
}

std::vector<sqlmask::MaskSpan> clientStatementSpans(std::string_view text)
{
    std::vector<sqlmask::MaskSpan> spans;
    if (!mayHoldSecret(text))
        return spans;
    spans.reserve(FEW_SPANS);
    SecretReader reader(text, spans);
    readAsParser(reader, text, LogTextStart());
    const size_t parser_spans = spans.size();
    readAsServer(text, ServerStates::plain(), spans, true);
    mergeRuns(spans, {parser_spans, spans.size()});
    return spans;
}

void appendPartSpans(const std::vector<sqlmask::MaskSpan> & spans, size_t size, size_t begin, size_t end, size_t shift,
                     std::vector<sqlmask::MaskSpan> & out)
{
    auto span = std::partition_point(spans.begin(), spans.end(),
                                     [&](const sqlmask::MaskSpan & s) { return before(s, begin); });
    for (; span != spans.end() && (span->begin < end || (span->begin == end && end == size)); ++span)
        out.push_back({std::max(span->begin, begin) - begin + shift, std::min(span->end, end) - begin + shift});
}

std::string maskedPart(std::string_view text, const std::vector<sqlmask::MaskSpan> & spans, size_t begin, size_t end)
{
    end = std::min(end, text.size());
    begin = std::min(begin, end);
    std::vector<sqlmask::MaskSpan> part;
    appendPartSpans(spans, text.size(), begin, end, 0, part);
    return renderMerged(text.substr(begin, end - begin), part);
}

void mergeSpans(std::vector<sqlmask::MaskSpan> & spans)
{
    std::sort(spans.begin(), spans.end(), byBegin);
    mergeSorted(spans);
}

std::string renderMerged(std::string_view text, const std::vector<sqlmask::MaskSpan> & spans)
{
    constexpr std::string_view MASKED = "***";
    std::string out;
    out.reserve(text.size() + MASKED.size() * spans.size());
    size_t copied = 0;
    for (const sqlmask::MaskSpan & span : spans)
    {
        const size_t begin = std::clamp(span.begin, copied, text.size());
        out.append(text.substr(copied, begin - copied));
        out += MASKED;
        copied = std::clamp(span.end, begin, text.size());
    }
    out.append(text.substr(copied));
    return out;
}

std::string loggableText(std::string_view text, const LogTextStart & start)
{
    const std::vector<sqlmask::MaskSpan> spans = secretSpans(text, start);
    if (spans.empty())
        return std::string(text);
    return renderMerged(text, spans);
}

std::string loggableStatement(std::string_view text, std::string_view)
{
    return loggableText(text);
}

bool readsASecret(std::string_view text)
{
    std::vector<sqlmask::MaskSpan> spans;
    SecretReader reader(text, spans);
    return readAsParser(reader, text, LogTextStart()) || !serverReading(text, ServerStates::plain()).spans.empty();
}
