// The readings of one text, advanced in lockstep, and the masks they make.

#include "sqlmask/server_reading.h"

#include <algorithm>
#include <limits>

#include "sqlmask/readings.h"

namespace sqlmask
{
namespace
{

// A queued reading costs as much as reading a few bytes.
constexpr size_t kForkCost = 16;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The states a reading may begin in at a place where the server may stand.
std::vector<ReadState> statesAt(ServerPlace place, bool executable, bool secret)
{
    ReadState s;
    s.executable = executable;
    s.secret = secret;
    // A text begun before this one: the part here is one of its texts.
    ReadState inText = s;
    inText.group.open = !secret;
    inText.group.plain = false;
    inText.place = Place::String;
    switch (place)
    {
        case ServerPlace::Sql:
            return {s};
        case ServerPlace::Apostrophes:
            return {inText};
        case ServerPlace::DoubleQuotes:
        {
            inText.quote = '"';
            inText.dialect.ansiQuotes = Choice::Off;
            ReadState name = s;
            name.place = Place::AnsiName;
            name.dialect.ansiQuotes = Choice::On;
            return {inText, name};
        }
        case ServerPlace::Backquotes:
            s.place = Place::BackquotedName;
            return {s};
        case ServerPlace::Brackets:
            s.place = Place::BracketName;
            s.dialect.brackets = Choice::On;
            return {s};
        case ServerPlace::BlockComment:
        {
            ReadState version = s, nested = s;
            s.place = Place::Comment;
            version.place = Place::VersionComment;
            nested.place = Place::NestedComment;
            return {s, version, nested};
        }
        case ServerPlace::LineComment:
            s.place = Place::LineComment;
            return {s};
        case ServerPlace::Count:
            break;
    }
    return {};
}

} // namespace

Readings::Readings(std::string_view text, const ServerReadOptions & options)
    : text_(text)
    , accountTables_(options.accountTables)
    , startStates_(options.start)
    , budget_(kBudgetPerByte * text.size() + kBudgetFloor)
    , programSecretFrom_(std::numeric_limits<size_t>::max())
{ }

void Readings::start(const ServerStates & states)
{
    for (unsigned p = 0; p < static_cast<unsigned>(ServerPlace::Count); ++p)
        for (bool executable : {false, true})
            for (bool secret : {false, true})
                if (states.has(static_cast<ServerPlace>(p), executable, secret))
                    for (const ReadState & s : statesAt(static_cast<ServerPlace>(p), executable, secret))
                        fork(0, s);
}

ServerReading Readings::run()
{
    start(startStates_);
    while (!queue_.empty() && !overBudget_)
    {
        const auto next = queue_.begin();
        const size_t at = next->first;
        const ReadState state = next->second;
        queue_.erase(next);
        advance(at, state);
    }
    ServerReading out;
    if (overBudget_)
    {
        // Too many readings to follow: nothing is shown.
        out.spans.push_back({0, text_.size()});
        out.ends = ServerStates::anywhere();
        return out;
    }
    if (setPassword_)
        maskAfterLastEquals();
    out.spans = spans();
    out.ends = ends_;
    return out;
}

// Runs the reading from `at` while it is the nearest; then it waits in the
// queue, where an equal one at the same place is dropped.
void Readings::advance(size_t at, ReadState state)
{
    Reading reading(*this, text_, at, state);
    while (reading.step() && !overBudget_)
    {
        if (!queue_.empty() && queue_.begin()->first <= reading.at())
        {
            queue_.emplace(reading.at(), reading.state());
            return;
        }
    }
}

void Readings::fork(size_t at, const ReadState & state)
{
    if (spend(kForkCost))
        queue_.emplace(at, state);
}

bool Readings::spend(size_t units)
{
    if (units > budget_)
    {
        budget_ = 0;
        overBudget_ = true;
        return false;
    }
    budget_ -= units;
    return true;
}

void Readings::mask(size_t begin, size_t end)
{
    if (marks_.empty())
        marks_.assign(text_.size() + 1, 0);
    if (begin == end)
        marks_[begin] |= kEmpty;
    std::fill(marks_.begin() + static_cast<std::ptrdiff_t>(begin), marks_.begin() + static_cast<std::ptrdiff_t>(end),
              static_cast<std::uint8_t>(kByte));
}

void Readings::maskInProgram(size_t begin, size_t end)
{
    if (programMarks_.empty())
        programMarks_.assign(text_.size() + 1, 0);
    if (begin == end)
        programMarks_[begin] |= kEmpty;
    std::fill(programMarks_.begin() + static_cast<std::ptrdiff_t>(begin),
              programMarks_.begin() + static_cast<std::ptrdiff_t>(end), static_cast<std::uint8_t>(kByte));
}

void Readings::programHoldsSecret(size_t start)
{
    programSecretFrom_ = std::min(programSecretFrom_, start);
}

void Readings::ended(const ReadState & state)
{
    ends_.add(ServerPlaceOf(state), state.executable, state.secret);
}

// The server writes SET PASSWORD with the account name as it is, so its
// quotes need not pair: everything after the last '=' is masked, a quoted
// value keeping its quotes.
void Readings::maskAfterLastEquals()
{
    const size_t equals = text_.rfind('=');
    if (equals == std::string_view::npos)
        return;
    size_t begin = equals + 1, end = text_.size();
    while (begin < end && isBlank(text_[begin]))
        ++begin;
    while (end > begin && isBlank(text_[end - 1]))
        --end;
    const char first = begin < end ? text_[begin] : '\0';
    if (end - begin >= 2 && (first == '\'' || first == '"') && text_[end - 1] == first)
    {
        ++begin;
        --end;
    }
    mask(begin, end);
}

// The masks as spans: each run of masked bytes, and each "***" before a byte.
// A literal of a stored program counts from the first program known to hold
// a secret word on (every program statement runs to the text's end).
std::vector<MaskSpan> Readings::spans() const
{
    std::vector<MaskSpan> out;
    const size_t n = text_.size();
    auto markAt = [&](size_t i) {
        std::uint8_t m = marks_.empty() ? 0 : marks_[i];
        if (i >= programSecretFrom_ && !programMarks_.empty())
            m |= programMarks_[i];
        return m;
    };
    if (marks_.empty() && (programMarks_.empty() || programSecretFrom_ > n))
        return out;
    for (size_t i = 0; i <= n;)
    {
        const std::uint8_t m = markAt(i);
        if ((m & kEmpty) != 0)
            out.push_back({i, i});
        if ((m & kByte) == 0)
        {
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < n && (markAt(i) & kByte) != 0)
            ++i;
        out.push_back({begin, i});
    }
    return out;
}

// ---- the interface -------------------------------------------------------------

ServerReading ReadAsServer(std::string_view text, const ServerReadOptions & options)
{
    return Readings(text, options).run();
}

std::string MaskAsServer(std::string_view text, const ServerReadOptions & options)
{
    if (options.start.isPlain() && !MayHoldSecret(text))
        return std::string(text);
    return RenderMasked(text, ReadAsServer(text, options).spans);
}

} // namespace sqlmask
