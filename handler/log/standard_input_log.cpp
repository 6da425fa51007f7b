#include "handler/log/standard_input_log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <utility>

#include "sqlmask/client_quoting.h"

namespace
{

/// The place of a line that shows no part of the piece: read alone.
constexpr uint64_t ALONE = UINT64_MAX;

/// Open statements longer than this give their memory back when they end.
constexpr size_t KEPT_CAPACITY = 1 << 20;

/// Live forks at most, and dropped parts of one statement at most (more:
/// masked as after a secret word).
constexpr size_t MAX_FORKS = 8;
constexpr size_t MAX_DROPPED = 16;

std::vector<sqlmask::MaskSpan> secretStatementSpans(std::string_view text)
{
    return secretSpans(text, LogTextStart::secretStatement());
}

/// Adds `span` (of a text whose byte i came from `origin[i]`) at its origin.
void addAtOrigin(const sqlmask::MaskSpan & span, const std::vector<size_t> & origin,
                 std::vector<sqlmask::MaskSpan> & spans)
{
    if (span.begin >= span.end || span.end > origin.size())
        return;
    spans.push_back({origin[span.begin], origin[span.end - 1] + 1});
}

/// A command line as a POSIX shell reads it: its words without the quotes
/// the shell removes ('...', "...", a backslash outside them, and inside
/// "..." one before $ ` " \ or a line's end), each byte's place in the
/// line, and the values of the password options among its words: `-p...`
/// or a bundle of short options from its `p` on (`-Bppw`; not after u, h,
/// P or S, whose value is the rest of the word; `-p pw` is no password:
/// the mariadb client takes pw as the database), and
/// NAME=value where NAME holds PAS or PWD in any letter case
/// (`--password=`, `--pas=`, `--loose-password=`, `MYSQL_PWD=`).
struct ShellWords
{
    std::string text;
    std::vector<size_t> origin;
    std::vector<sqlmask::MaskSpan> passwords;
};

void passwordValue(const ShellWords & words, size_t word, std::vector<sqlmask::MaskSpan> & spans)
{
    const std::string_view text = std::string_view(words.text).substr(word);
    size_t value = std::string_view::npos;
    if (text.size() > 2 && text[0] == '-' && text[1] != '-')
    {
        /// (A user, host, port or socket takes the rest of the word.)
        const size_t p = text.find_first_of("puhPS");
        value = p == std::string_view::npos || text[p] != 'p' ? std::string_view::npos : p + 1;
    }
    else if (const size_t equals = text.find('='); equals != std::string_view::npos)
    {
        std::string name(text.substr(0, equals));
        for (char & c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.find("pas") != std::string::npos || name.find("pwd") != std::string::npos)
            value = equals + 1;
    }
    if (value < text.size())
        spans.push_back({word + value, words.text.size()});
}

ShellWords shellWords(std::string_view line)
{
    ShellWords words;
    words.text.reserve(line.size());
    words.origin.reserve(line.size());
    char quote = 0;
    bool in_word = false;
    size_t word = 0;
    const auto keep = [&](size_t at) {
        if (!in_word)
            in_word = true, word = words.text.size();
        words.text += line[at];
        words.origin.push_back(at);
    };
    const auto endWord = [&] {
        if (in_word)
            passwordValue(words, word, words.passwords);
        in_word = false;
    };
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        const bool last = i + 1 == line.size();
        if (quote == '\'')
        {
            if (c == '\'')
                quote = 0;
            else
                keep(i);
        }
        else if (quote == '"')
        {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && !last && std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos)
                keep(++i);
            else
                keep(i);
        }
        else if (c == '\'' || c == '"')
        {
            if (!in_word)
                in_word = true, word = words.text.size();
            quote = c;
        }
        else if (c == '\\')
        {
            if (!last)
                keep(++i);
        }
        else if (c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '|' || c == '&')
        {
            /// (A word ends at a blank or an operator; the operator is kept as text.)
            endWord();
            words.text += c;
            words.origin.push_back(i);
        }
        else
            keep(i);
    }
    endWord();
    return words;
}

/// The spans of a shell's command line: read as a statement as it stands,
/// and as a shell unquotes it (once and twice: `sh -c "... \"...\""`),
/// with the values of its password options.
std::vector<sqlmask::MaskSpan> shellLineSpans(std::string_view line)
{
    std::vector<sqlmask::MaskSpan> spans = clientStatementSpans(line);
    const ShellWords once = shellWords(line);
    for (const sqlmask::MaskSpan & span : once.passwords)
        addAtOrigin(span, once.origin, spans);
    for (const sqlmask::MaskSpan & span : clientStatementSpans(once.text))
        addAtOrigin(span, once.origin, spans);
    ShellWords twice = shellWords(once.text);
    for (size_t & at : twice.origin)
        at = once.origin[at];
    for (const sqlmask::MaskSpan & span : twice.passwords)
        addAtOrigin(span, twice.origin, spans);
    for (const sqlmask::MaskSpan & span : clientStatementSpans(twice.text))
        addAtOrigin(span, twice.origin, spans);
    mergeSpans(spans);
    return spans;
}

/// How many of `bytes`' first bytes are ASCII but a line's end and a
/// backslash (eight at a time while they are).
size_t plainBytes(std::string_view bytes)
{
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    constexpr uint64_t HIGHS = 0x8080808080808080ULL;
    size_t i = 0;
    for (; bytes.size() - i >= sizeof(uint64_t); i += sizeof(uint64_t))
    {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        const uint64_t line = word ^ (ONES * '\n');
        const uint64_t backslash = word ^ (ONES * '\\');
        /// (A byte of zero in `line` or `backslash` sets its high bit here.)
        if (((line - ONES) & ~line & HIGHS) != 0 || ((backslash - ONES) & ~backslash & HIGHS) != 0
            || (word & HIGHS) != 0)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80 && bytes[i] != '\n' && bytes[i] != '\\')
        ++i;
    return i;
}

bool sameQuoting(const sqlmask::ClientQuoting & a, const sqlmask::ClientQuoting & b)
{
    return a.apostropheEscapes == b.apostropheEscapes && a.doubleQuoteEscapes == b.doubleQuoteEscapes
        && a.charset == b.charset;
}


}

StandardInputLog::StandardInputLog(size_t statement_limit) : limit_(statement_limit), readings_(1)
{
    readings_.front().active = true;
    for (const sqlmask::ClientQuoting & quoting : sqlmask::otherClientQuotings())
        readings_.emplace_back().client.useQuoting(quoting);
    for (Reading & reading : readings_)
        reading.client.stopAtDoubts(true);
}

StandardInputLog::~StandardInputLog()
{
    finish();
}

void StandardInputLog::feed(std::string_view bytes)
{
    kept_ += bytes;
    fed_ += bytes.size();
    read_.clear();
    std::string joined;
    if (!unread_.empty())
    {
        joined = std::move(unread_);
        unread_.clear();
        joined += bytes;
        bytes = joined;
    }
    /// The part is read in runs that end just after a line's end (a doubtful
    /// line is decided by then) or a backslash (a mode's reading may start
    /// before it) and before a byte a character set's may start at (a byte
    /// of a character that is not UTF-8, or once the script held one or
    /// named a multi-byte set, a byte above 0x7F, is a run of its own), and
    /// the readings start, rest and rejoin only at a run's end that no cut
    /// moves (after a line's end, a backslash or a run of its own; not just
    /// before a run of its own, where read() may cut the input or not):
    /// wherever read() cuts the input, they do so at the same places.
    while (!bytes.empty())
    {
        if (static_cast<unsigned char>(bytes[0]) >= 0x80 && (script_.mayBeMultiByte() || utf8Character(bytes) == 0))
        {
            run_not_utf8_ = !script_.mayBeMultiByte();
            readRun(bytes.substr(0, 1), true);
            run_not_utf8_ = false;
            bytes.remove_prefix(1);
            continue;
        }
        size_t size = 0;
        bool at_turn = false;
        bool cut = false;
        /// The run's bytes looked at for a multi-byte set's name so far.
        sqlmask::MultiByteNames names = script_.names();
        size_t named = 0;
        while (size < bytes.size() && !at_turn && !cut)
        {
            size += plainBytes(bytes.substr(size));
            if (size == bytes.size())
                break;
            const char c = bytes[size];
            if (c == '\n' || c == '\\')
            {
                ++size;
                at_turn = true;
            }
            else if (static_cast<unsigned char>(c) < 0x80)
                ++size;
            else if (script_.mayBeMultiByte())
                break;
            else
            {
                /// (A run that names such a set ends before its next byte
                /// above 0x7F, which is then a run of its own.)
                if (names.read(bytes.substr(named, size - named)))
                    break;
                named = size;
                /// (The run before a byte of a run of its own ends at no
                /// turn: read() may have cut the input just before it.)
                const int length = utf8Character(bytes.substr(size));
                if (length == 0)
                    break;
                cut = length < 0;
                size += static_cast<size_t>(std::max(length, 0));
            }
        }
        if (size > 0)
            readRun(bytes.substr(0, size), at_turn);
        bytes.remove_prefix(size);
        /// Whether its character is UTF-8 is told by bytes still to come.
        if (cut)
        {
            unread_.assign(bytes);
            break;
        }
    }
    bool too_long = false;
    for (Reading & reading : readings_)
    {
        if (!reading.active)
            continue;
        /// Past the limit the statement is not kept: what shows it is masked as secret.
        reading.open_too_long = reading.open_too_long || fed_ - reading.open_begin > limit_;
        too_long = too_long || reading.open_too_long;
    }
    trimKept();
    if (too_long)
        release();
}

void StandardInputLog::readRun(std::string_view run, bool at_turn)
{
    script_.read(run);
    const auto last = static_cast<unsigned char>(run.back());
    if (at_turn && (last == '\\' || last >= 0x80))
        startQuotings(run);
    const size_t readings = readings_.size();
    for (size_t i = 0; i < readings; ++i)
        if (readings_[i].active)
            readOn(i, run);
    if (!at_turn)
        return;
    const size_t quotings = sqlmask::otherClientQuotings().size() + 1;
    /// With no fork and every other quoting resting, nothing rejoins.
    if (readings_.size() == quotings && turn_forks_ == 0
        && std::none_of(readings_.begin() + 1, readings_.end(), [](const Reading & r) { return r.active; }))
        return;
    rejoinQuotings();
    rejoinForks();
    turn_forks_ = static_cast<size_t>(
        std::count_if(readings_.begin(), readings_.end(), [](const Reading & r) { return r.fork; }));
}

void StandardInputLog::readOn(size_t index, std::string_view bytes)
{
    for (;;)
    {
        ends_.clear();
        dropped_.clear();
        const size_t read = readings_[index].client.read(bytes, ends_, &dropped_);
        takeEnds(readings_[index]);
        bytes.remove_prefix(read);
        if (!readings_[index].client.doubtful())
            return;
        /// The forks counted where the run began: the same wherever read() cuts it.
        if (turn_forks_ >= MAX_FORKS)
        {
            readings_[index].client.decide(false);
            readings_[index].open_too_long = true;
            continue;
        }
        Reading fork;
        fork.client = readings_[index].client;
        fork.open_begin = readings_[index].open_begin;
        fork.open_too_long = readings_[index].open_too_long;
        fork.open_dropped = readings_[index].open_dropped;
        fork.fork = true;
        fork.active = true;
        fork.client.decide(true);
        readings_[index].client.decide(false);
        readings_.push_back(std::move(fork));
        readOn(readings_.size() - 1, bytes);
    }
}

void StandardInputLog::takeEnds(Reading & reading)
{
    size_t next = 0;
    const auto drop = [&](uint64_t before) {
        for (; next < dropped_.size() && dropped_[next].begin < before; ++next)
        {
            const sqlmask::ClientStatements::Dropped & dropped = dropped_[next];
            if (dropped.kind == Dropped::Kind::Shell || dropped.kind == Dropped::Kind::ShellUnread)
                shellLine(reading, dropped);
            else if (std::count_if(reading.open_dropped.begin(), reading.open_dropped.end(),
                                   [&](const Dropped & d) { return d.kind == dropped.kind; })
                     == MAX_DROPPED)
                reading.open_too_long = true;
            else
                reading.open_dropped.push_back(dropped);
        }
    };
    for (const uint64_t end : ends_)
    {
        drop(end);
        endStatement(reading, end);
    }
    drop(UINT64_MAX);
}

void StandardInputLog::shellLine(Reading & reading, const Dropped & line)
{
    Statement statement;
    statement.begin = line.begin;
    statement.end = line.end;
    statement.too_long
        = line.kind == Dropped::Kind::ShellUnread || line.begin < kept_begin_ || line.end - line.begin > limit_;
    if (!statement.too_long)
        statement.spans
            = shellLineSpans(std::string_view(kept_).substr(line.begin - kept_begin_, line.end - line.begin));
    if (statement.too_long || !statement.spans.empty())
        reading.ended.push_back(std::move(statement));
}

uint64_t StandardInputLog::openShell(const Reading & reading) const
{
    return reading.active ? reading.client.shellBegin() : UINT64_MAX;
}

bool StandardInputLog::inStep(const Reading & a, const Reading & b) const
{
    return a.active && b.active && a.open_begin == b.open_begin && a.open_too_long == b.open_too_long
        && a.client.shellBegin() == b.client.shellBegin() && a.open_dropped.empty() && b.open_dropped.empty()
        && !a.client.inStatement() && !b.client.inStatement() && !a.client.inQuoteOrComment()
        && !b.client.inQuoteOrComment() && a.client.delimiter() == b.client.delimiter()
        && a.client.delimiterMatches() == b.client.delimiterMatches();
}

void StandardInputLog::rejoinForks()
{
    const Reading & first = readings_.front();
    for (size_t i = readings_.size(); i-- > 1;)
    {
        const Reading & fork = readings_[i];
        if (!fork.fork)
            continue;
        const sqlmask::ClientQuoting quoting = fork.client.quoting();
        bool in_step = false;
        for (size_t j = 0; j < i && !in_step; ++j)
        {
            const Reading & other = readings_[j];
            if (other.active)
                in_step = sameQuoting(other.client.quoting(), quoting) && inStep(fork, other);
            /// A quoting's resting reading reads as the default one does.
            else if (!other.fork && sameQuoting(other.client.quoting(), quoting))
                in_step = inStep(fork, first);
        }
        if (!in_step)
            continue;
        for (Statement & statement : readings_[i].ended)
            retired_.push_back(std::move(statement));
        readings_.erase(readings_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void StandardInputLog::startQuotings(std::string_view bytes)
{
    const size_t readings = readings_.size();
    for (size_t i = 1; i < readings; ++i)
    {
        Reading & reading = readings_[i];
        if (reading.fork || reading.active || !mayReadOtherwise(reading.client.quoting(), bytes))
            continue;
        startReading(reading);
        /// The default quoting's forks read on under this one too, as it
        /// would had it read since before they forked.
        const sqlmask::ClientQuoting quoting = reading.client.quoting();
        const sqlmask::ClientQuoting first = readings_.front().client.quoting();
        for (size_t j = 1; j < readings; ++j)
        {
            const Reading & other = readings_[j];
            if (!other.fork || !other.active || !sameQuoting(other.client.quoting(), first))
                continue;
            Reading fork;
            fork.client = other.client;
            fork.client.useQuoting(quoting);
            fork.open_begin = other.open_begin;
            fork.open_too_long = other.open_too_long;
            fork.open_dropped = other.open_dropped;
            fork.fork = true;
            fork.active = true;
            readings_.push_back(std::move(fork));
        }
    }
}

bool StandardInputLog::mayReadOtherwise(const sqlmask::ClientQuoting & quoting, std::string_view run) const
{
    if (quoting.charset == sqlmask::ClientCharset::SingleByte || script_.mayBeMultiByte() || !run_not_utf8_)
        return sqlmask::mayReadOtherwise(quoting, run, script_);
    return std::any_of(run.begin(), run.end(),
                       [&](char c) { return sqlmask::isLeadByte(quoting.charset, static_cast<unsigned char>(c)); });
}

int StandardInputLog::utf8Character(std::string_view from)
{
    const auto lead = static_cast<unsigned char>(from[0]);
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                 ? 3
        : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                       : 0;
    if (length == 0)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if (i == from.size())
            return -1;
        if ((static_cast<unsigned char>(from[i]) & 0xC0) != 0x80)
            return 0;
    }
    return sqlmask::isUtf8(from.substr(0, length)) ? static_cast<int>(length) : 0;
}

void StandardInputLog::startReading(Reading & reading)
{
    const Reading & first = readings_.front();
    followDefault(reading);
    reading.open_begin = first.open_begin;
    reading.open_too_long = first.open_too_long;
    reading.open_dropped = first.open_dropped;
    reading.active = true;
}

void StandardInputLog::rejoinQuotings()
{
    const Reading & first = readings_.front();
    if (first.client.inStatement() || first.client.inQuoteOrComment())
        return;
    /// Between statements, at the same place, with the same delimiter, a
    /// quoting reads as the default one does until a byte of its own: it
    /// rests until then.
    for (size_t i = 1; i < readings_.size(); ++i)
    {
        Reading & reading = readings_[i];
        if (reading.fork || !reading.active || reading.open_begin != first.open_begin || reading.client.inStatement()
            || reading.client.inQuoteOrComment() || reading.client.delimiter() != first.client.delimiter())
            continue;
        followDefault(reading);
        reading.active = false;
    }
}

void StandardInputLog::followDefault(Reading & reading) const
{
    const sqlmask::ClientQuoting quoting = reading.client.quoting();
    reading.client = readings_.front().client;
    reading.client.useQuoting(quoting);
}

void StandardInputLog::endStatement(Reading & reading, uint64_t end)
{
    Statement statement;
    statement.begin = reading.open_begin;
    statement.end = end;
    statement.too_long = reading.open_too_long || end - reading.open_begin > limit_;
    if (!statement.too_long)
        statement.spans = statementSpans(statement.begin, end, reading.open_dropped, clientStatementSpans);
    reading.open_dropped.clear();
    /// A statement with nothing to mask changes no line.
    if (statement.too_long || !statement.spans.empty())
        reading.ended.push_back(std::move(statement));
    reading.open_begin = end;
    reading.open_too_long = false;
}

const std::vector<sqlmask::MaskSpan> & StandardInputLog::spansOf(uint64_t begin, uint64_t end)
{
    for (const Statement & statement : read_)
        if (statement.begin == begin && statement.end == end)
            return statement.spans;
    Statement statement;
    statement.begin = begin;
    statement.end = end;
    statement.spans
        = followed_.spans(std::string_view(kept_).substr(begin - kept_begin_, end - begin), clientStatementSpans);
    read_.push_back(std::move(statement));
    return read_.back().spans;
}

std::vector<sqlmask::MaskSpan>
StandardInputLog::spansWithout(uint64_t begin, uint64_t end,
                               const std::vector<sqlmask::ClientStatements::Dropped> & dropped,
                               std::vector<sqlmask::MaskSpan> (*read)(std::string_view)) const
{
    const std::string_view text = std::string_view(kept_).substr(begin - kept_begin_, end - begin);
    /// The text the client sends, and where each part of it stands in `text`.
    std::string sent;
    struct Part
    {
        size_t sent;
        size_t shift;
    };
    std::vector<Part> parts{{0, 0}};
    size_t from = 0;
    /// (A line's end reported before the command dropped around it: in order
    /// of their first bytes, the overlapping ones as one.)
    std::vector<sqlmask::ClientStatements::Dropped> ordered(dropped.begin(), dropped.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Dropped & a, const Dropped & b) { return a.begin < b.begin; });
    for (const sqlmask::ClientStatements::Dropped & part : ordered)
    {
        const size_t drop_begin = std::clamp<uint64_t>(part.begin, begin, end) - begin;
        const size_t drop_end = std::clamp<uint64_t>(part.end, begin, end) - begin;
        if (drop_end <= drop_begin)
            continue;
        if (drop_begin < from)
        {
            if (drop_end > from)
            {
                from = drop_end;
                parts.back().shift = from - sent.size();
            }
            continue;
        }
        sent.append(text.substr(from, drop_begin - from));
        from = drop_end;
        parts.push_back({sent.size(), from - sent.size()});
    }
    sent.append(text.substr(from));
    std::vector<sqlmask::MaskSpan> spans = followed_.spans(sent, read);
    /// A span moves by the bytes dropped before its first byte, and its end
    /// by those before its last one.
    const auto place = [&](size_t at) {
        const auto part = std::upper_bound(parts.begin(), parts.end(), at,
                                           [](size_t value, const Part & p) { return value < p.sent; });
        return at + std::prev(part)->shift;
    };
    for (sqlmask::MaskSpan & span : spans)
    {
        const size_t span_begin = place(span.begin);
        span.end = span.end > span.begin ? place(span.end - 1) + 1 : span_begin;
        span.begin = span_begin;
    }
    return spans;
}

std::vector<sqlmask::MaskSpan>
StandardInputLog::statementSpans(uint64_t begin, uint64_t end, const std::vector<Dropped> & dropped,
                                 std::vector<sqlmask::MaskSpan> (*read)(std::string_view))
{
    /// Read without the bytes the client drops for certain; where it may
    /// drop a line's end, also without that.
    if (dropped.empty())
        return read == clientStatementSpans ? spansOf(begin, end) : spansWithout(begin, end, dropped, read);
    std::vector<Dropped> certain;
    for (const Dropped & part : dropped)
        if (part.kind == Dropped::Kind::Command)
            certain.push_back(part);
    std::vector<sqlmask::MaskSpan> spans = certain.empty() && read == clientStatementSpans
        ? spansOf(begin, end)
        : spansWithout(begin, end, certain, read);
    if (certain.size() == dropped.size())
        return spans;
    const std::vector<sqlmask::MaskSpan> joined = spansWithout(begin, end, dropped, read);
    spans.insert(spans.end(), joined.begin(), joined.end());
    mergeSpans(spans);
    return spans;
}

void StandardInputLog::trimKept()
{
    uint64_t from = fed_;
    for (const Reading & reading : readings_)
    {
        if (reading.active && !reading.open_too_long)
            from = std::min(from, reading.open_begin);
        /// A shell's line the statement it began in has left is kept until it ends.
        if (const uint64_t shell = openShell(reading); shell < fed_ && fed_ - shell <= limit_)
            from = std::min(from, shell);
    }
    if (from == kept_begin_)
        return;
    kept_.erase(0, from - kept_begin_);
    kept_begin_ = from;
    if (kept_.capacity() > KEPT_CAPACITY && kept_.size() < KEPT_CAPACITY / 2)
        kept_.shrink_to_fit();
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
    if (offset == ALONE)
        return true;
    for (const Reading & reading : readings_)
    {
        if (offset + size > reading.open_begin && !reading.open_too_long && !reading.openIsBlank())
            return false;
        /// Nor a part of a shell's line before its end (past the limit: masked as secret).
        if (const uint64_t shell = openShell(reading); offset + size > shell && fed_ - shell <= limit_)
            return false;
    }
    return true;
}

bool StandardInputLog::partSpans(uint64_t begin, size_t size, std::vector<sqlmask::MaskSpan> & spans) const
{
    const uint64_t end = begin + size;
    if (begin == ALONE)
        return true;
    /// True where a statement met is masked as after a secret word.
    const auto add = [&](const std::deque<Statement> & statements) {
        for (const Statement & statement : statements)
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
    };
    for (const Reading & reading : readings_)
    {
        /// A line that shows the open statement (at the end of the input, or
        /// past the limit), or no known part of the input, is masked as secret.
        if (end > reading.open_begin && !reading.openIsBlank())
            return true;
        if (const uint64_t shell = openShell(reading); end > shell && fed_ - shell > limit_)
            return true;
        if (add(reading.ended))
            return true;
    }
    return add(retired_);
}

std::string StandardInputLog::masked(std::string_view text, uint64_t begin) const
{
    std::vector<sqlmask::MaskSpan> spans;
    if (partSpans(begin, text.size(), spans))
        return loggableText(text, LogTextStart::anywhere());
    if (spans.empty())
        return std::string(text);
    /// The readings' spans, each reading's in order, as one ordered run.
    mergeSpans(spans);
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
    for (Reading & reading : readings_)
        while (!reading.ended.empty() && reading.ended.front().end <= keep_from)
            reading.ended.pop_front();
    std::erase_if(retired_, [&](const Statement & statement) { return statement.end <= keep_from; });
}

void StandardInputLog::finish(bool input_ended)
{
    /// A character cut by the end of the input is not UTF-8.
    read_.clear();
    for (const char c : std::exchange(unread_, std::string()))
    {
        run_not_utf8_ = static_cast<unsigned char>(c) >= 0x80;
        readRun(std::string_view(&c, 1), true);
    }
    run_not_utf8_ = false;
    /// The statement left open may have been cut before its secret word:
    /// it is read as after one (every literal masked), unless the input
    /// ended: then it is whole, read as one outside a quoted text and
    /// comment (under a quoting other than the default one, also inside:
    /// the client sends it as it is, and it is read whole).
    for (Reading & reading : readings_)
    {
        /// The shells' lines end with the input.
        if (openShell(reading) != UINT64_MAX)
        {
            sqlmask::ClientStatements client = reading.client;
            ends_.clear();
            dropped_.clear();
            client.finish(ends_, &dropped_);
            for (const Dropped & line : dropped_)
                if (line.kind == Dropped::Kind::Shell || line.kind == Dropped::Kind::ShellUnread)
                    shellLine(reading, line);
        }
        if (reading.openIsBlank() || reading.open_too_long)
            continue;
        Statement statement;
        statement.begin = reading.open_begin;
        statement.end = fed_;
        const bool other = &reading != readings_.data();
        const bool whole = input_ended && (other || !reading.client.inQuoteOrComment());
        const auto read = whole ? clientStatementSpans : secretStatementSpans;
        statement.spans = statementSpans(reading.open_begin, fed_, reading.open_dropped, read);
        reading.open_dropped.clear();
        reading.ended.push_back(std::move(statement));
        reading.open_begin = fed_;
    }
    kept_ = std::string();
    kept_begin_ = fed_;
    releaseFront(true);
    for (Reading & reading : readings_)
        reading.ended.clear();
    retired_.clear();
}
