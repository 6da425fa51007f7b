#include "handler/log/loggable_text.h"

#include <algorithm>
#include <cstring>

#include "handler/log/secret_reader.h"
#include "handler/log/secret_words.h"

namespace
{

constexpr std::string_view MASK = "***";

constexpr uint8_t ALL_PLACES = IN_SQL | IN_APOSTROPHES | IN_DOUBLE_QUOTES | IN_BACKQUOTES | IN_BLOCK_COMMENT
    | IN_LINE_COMMENT | IN_DOLLAR_QUOTES;

/// The first byte of the encoding: flags of the whole set.
constexpr uint8_t MAYBE_CUT = 1;

/// The flags byte of one state.
constexpr uint8_t EXEC_COMMENT = 1;
constexpr uint8_t SECRET = 2;
constexpr uint8_t BLOCK = 4;
constexpr int TAG_KIND_SHIFT = 3;

/// The encoding of plain SQL alone, after the flags byte: one state,
/// IN_SQL with no flags and an unknown dollar tag, depth 1, no tag or carry.
constexpr char PLAIN_STATES[] = {
    1, IN_SQL, static_cast<char>(static_cast<uint8_t>(DollarTag::UNKNOWN) << TAG_KIND_SHIFT), 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::string_view PLAIN(PLAIN_STATES, sizeof(PLAIN_STATES));

template <typename T>
void put(std::string & out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

void putText(std::string & out, const std::string & text)
{
    put(out, static_cast<uint16_t>(text.size()));
    out += text;
}

/// Reads the encoding of LogTextStart; false on bad bytes.
class StartDecoder
{
public:
    explicit StartDecoder(std::string_view bytes) : bytes_(bytes) { }

    /// The states into `out`, or only checked when `out` is null.
    bool states(std::vector<LogTextState> * out, bool & maybe_cut)
    {
        uint8_t flags = 0;
        uint8_t count = 0;
        if (!get(flags) || !get(count) || (flags & ~MAYBE_CUT) != 0 || count == 0 || count > LogTextStart::MAX_STATES)
            return false;
        maybe_cut = flags != 0;
        for (uint8_t i = 0; i < count; ++i)
        {
            LogTextState state;
            if (!one(state))
                return false;
            if (out)
                out->push_back(std::move(state));
        }
        return bytes_.empty();
    }

private:
    bool one(LogTextState & state)
    {
        uint8_t flags = 0;
        if (!get(state.place) || !get(flags) || !get(state.depth) || !text(state.tag) || !text(state.carry))
            return false;
        const auto kind = static_cast<uint8_t>(flags >> TAG_KIND_SHIFT);
        state.exec_comment = (flags & EXEC_COMMENT) != 0;
        state.secret = (flags & SECRET) != 0;
        state.block = (flags & BLOCK) != 0;
        state.tag_kind = static_cast<DollarTag>(kind);
        return std::has_single_bit(state.place) && (state.place & ALL_PLACES) != 0
            && kind <= static_cast<uint8_t>(DollarTag::UNKNOWN) && state.depth > 0;
    }

    template <typename T>
    bool get(T & value)
    {
        if (bytes_.size() < sizeof(T))
            return false;
        std::memcpy(&value, bytes_.data(), sizeof(T));
        bytes_.remove_prefix(sizeof(T));
        return true;
    }

    bool text(std::string & out)
    {
        uint16_t size = 0;
        if (!get(size) || size > LogTextStart::MAX_TAG || bytes_.size() < size)
            return false;
        out.assign(bytes_.data(), size);
        bytes_.remove_prefix(size);
        return true;
    }

    std::string_view bytes_;
};

/// Reads `text` from every state of `start` into `reader`: with one lexer
/// and, where it differs from the parser's, with a fresh lexer after each
/// ';'; a socket request also from the quotes its reading leaves open; and
/// each part after a ';' byte alone, unless every ';' byte was a ';' token.
void readFrom(std::string_view text, const LogTextStart & start, SecretReader & reader)
{
    const auto semicolons = static_cast<size_t>(std::count(text.begin(), text.end(), ';'));
    bool pieces = false;
    bool secret_start = false;
    for (const LogTextState & state : start.states())
    {
        const SecretReader::Reading reading = reader.read(state, false);
        if (reading.semicolon_in_exec_comment)
            reader.read(state, true);
        pieces = pieces || reading.semicolons != semicolons;
        secret_start = secret_start || state.secret;
    }
    if (start.maybeCut())
    {
        uint8_t open = 0;
        for (const LogTextState & end : reader.ends())
            open |= end.place & (IN_APOSTROPHES | IN_DOUBLE_QUOTES | IN_BACKQUOTES | IN_DOLLAR_QUOTES);
        for (; open != 0; open &= static_cast<uint8_t>(open - 1))
        {
            LogTextState cut;
            cut.place = static_cast<uint8_t>(open & -open);
            cut.secret = true;
            reader.read(cut, false);
        }
    }
    if (pieces)
        reader.readPieces(secret_start);
}

/// `text` with every span (merged where they overlap or touch) printed as "***".
std::string render(std::string_view text, std::vector<MaskSpan> & spans)
{
    std::sort(spans.begin(), spans.end(), [](const MaskSpan & a, const MaskSpan & b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t i = 0; i < spans.size();)
    {
        const size_t begin = spans[i].begin;
        size_t end = spans[i].end;
        for (++i; i < spans.size() && spans[i].begin <= end; ++i)
            end = std::max(end, spans[i].end);
        out.append(text, copied, begin - copied);
        out += MASK;
        copied = end;
    }
    out.append(text, copied);
    return out;
}

}

LogTextStart::LogTextStart() : bytes_(1, '\0')
{
    bytes_ += PLAIN;
}

LogTextStart LogTextStart::socketRequest()
{
    LogTextStart start;
    start.bytes_[0] = static_cast<char>(MAYBE_CUT);
    return start;
}

LogTextStart LogTextStart::anywhere()
{
    std::vector<LogTextState> states;
    for (uint8_t place = IN_SQL; place != 0 && place <= IN_DOLLAR_QUOTES; place = static_cast<uint8_t>(place << 1))
        for (const bool exec_comment : {false, true})
        {
            LogTextState state;
            state.place = place;
            state.exec_comment = exec_comment;
            state.secret = true;
            states.push_back(state);
        }
    return of(states);
}

LogTextStart LogTextStart::places(uint8_t place_bits, bool secret)
{
    std::vector<LogTextState> states;
    for (uint8_t bits = place_bits & ALL_PLACES; bits != 0; bits &= static_cast<uint8_t>(bits - 1))
    {
        LogTextState state;
        state.place = static_cast<uint8_t>(bits & -bits);
        state.secret = secret;
        states.push_back(state);
    }
    return of(states);
}

LogTextStart LogTextStart::of(const std::vector<LogTextState> & states, bool maybe_cut)
{
    if (states.empty() || states.size() > MAX_STATES)
        return anywhere();
    std::string bytes;
    put(bytes, static_cast<uint8_t>(maybe_cut ? MAYBE_CUT : 0));
    put(bytes, static_cast<uint8_t>(states.size()));
    for (const LogTextState & state : states)
    {
        put(bytes, state.place);
        put(bytes,
            static_cast<uint8_t>((state.exec_comment ? EXEC_COMMENT : 0) | (state.secret ? SECRET : 0)
                                 | (state.block ? BLOCK : 0)
                                 | (static_cast<uint8_t>(state.tag_kind) << TAG_KIND_SHIFT)));
        put(bytes, state.depth);
        putText(bytes, state.tag.substr(0, MAX_TAG));
        putText(bytes, state.carry.substr(0, MAX_TAG));
    }
    return LogTextStart(std::move(bytes));
}

LogTextStart LogTextStart::decoded(std::string_view bytes)
{
    bool maybe_cut = false;
    if (!StartDecoder(bytes).states(nullptr, maybe_cut))
        return anywhere();
    return LogTextStart(std::string(bytes));
}

std::vector<LogTextState> LogTextStart::states() const
{
    std::vector<LogTextState> states;
    bool maybe_cut = false;
    StartDecoder(bytes_).states(&states, maybe_cut);
    return states;
}

bool LogTextStart::maybeCut() const
{
    return !bytes_.empty() && (static_cast<uint8_t>(bytes_[0]) & MAYBE_CUT) != 0;
}

bool LogTextStart::plainOnly() const
{
    return std::string_view(bytes_).substr(std::min<size_t>(1, bytes_.size())) == PLAIN;
}

std::string loggableText(std::string_view text, const LogTextStart & start)
{
    /// Only a statement that names a secret word has secrets.
    if (start.plainOnly() && !holdsSecretWord(text))
        return std::string(text);
    std::vector<MaskSpan> spans;
    SecretReader reader(text, spans);
    readFrom(text, start, reader);
    return render(text, spans);
}

std::string loggableLogText(std::string_view text, std::string_view start)
{
    return loggableText(text, LogTextStart::decoded(start));
}

LogTextStart loggableTextEnd(std::string_view text, const LogTextStart & start)
{
    std::vector<MaskSpan> spans;
    SecretReader reader(text, spans);
    readFrom(text, start, reader);
    if (reader.endsOverflow())
        return LogTextStart::anywhere();
    return LogTextStart::of(reader.ends());
}

LogTextStart LoggablePieces::next(std::string_view piece)
{
    std::vector<LogTextState> states = next_.states();
    if (std::find(states.begin(), states.end(), LogTextState{}) == states.end())
        states.insert(states.begin(), LogTextState{});
    LogTextStart start = LogTextStart::of(states);
    next_ = loggableTextEnd(piece, start);
    return start;
}

void LoggablePieces::refused()
{
    next_ = LogTextStart::anywhere();
}
