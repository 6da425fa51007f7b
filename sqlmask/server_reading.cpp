// The readings of one text, advanced in lockstep, and the masks they make.

#include "sqlmask/server_reading.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "sqlmask/coarse_words.h"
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
std::vector<ReadState> statesAt(ServerPlace place, bool executable, bool secret, bool program)
{
    ReadState s;
    s.executable = executable;
    s.secret = secret;
    if (program) // inside a stored program's statement: its head was read
        s.statement.head = ProgramHead::insideProgram();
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
    , oneStatement_(options.oneStatement)
    , namesAccountTable_(MayNameAccountTable(text))
    , startStates_(options.start)
    , budget_(kBudgetPerByte * text.size() + kBudgetFloor)
    , programSecretFrom_(std::numeric_limits<size_t>::max())
{ }

void Readings::start(const ServerStates & states)
{
    for (unsigned p = 0; p < static_cast<unsigned>(ServerPlace::Count); ++p)
        for (bool executable : {false, true})
            for (bool secret : {false, true})
                for (bool program : {false, true})
                    if (states.has(static_cast<ServerPlace>(p), executable, secret, program))
                        for (const ReadState & s : statesAt(static_cast<ServerPlace>(p), executable, secret, program))
                            fork(0, s, Anchors());
}

ServerReading Readings::run()
{
    readAll();
    // A statement that names an account table is masked from its start: the
    // text is read again, knowing where such statements lie.
    if (!overBudget_ && !accountStatements_.empty())
    {
        MergeSpans(accountStatements_);
        readAgain_ = true;
        budget_ = kBudgetPerByte * text_.size() + kBudgetFloor;
        readAll();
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
    out.spans = takeSpans();
    out.ends = ends_;
    return out;
}

// Reads the text from every start state to its end.
void Readings::readAll()
{
    if (startStates_.isPlain())
        advance(0, ReadState(), Anchors()); // the usual start, without the queue
    else
        start(startStates_);
    while (!queue_.empty() && !overBudget_)
    {
        const auto next = queue_.begin();
        const size_t at = next->first.first;
        const ReadState state = next->first.second;
        const Anchors anchors = next->second;
        queue_.erase(next);
        advance(at, state, anchors);
    }
}

// Runs the reading from `at` while it is the nearest; then it waits in the
// queue, where an equal one at the same place is dropped.
void Readings::advance(size_t at, const ReadState & state, const Anchors & anchors)
{
    Reading reading(*this, text_, at, state, anchors);
    while (reading.step() && !overBudget_)
    {
        if (!queue_.empty() && queue_.begin()->first.first <= reading.at())
            return fork(reading.at(), reading.state(), reading.anchors());
    }
}

void Readings::fork(size_t at, const ReadState & state, const Anchors & anchors)
{
    if (!spend(kForkCost))
        return;
    const auto [it, added] = queue_.try_emplace({at, state}, anchors);
    if (!added)
        it->second.merge(anchors);
}

void Anchors::merge(const Anchors & other)
{
    textBegin = std::min(textBegin, other.textBegin);
    groupBegin = std::min(groupBegin, other.groupBegin);
    groupEnd = std::max(groupEnd, other.groupEnd);
    statementStart = std::min(statementStart, other.statementStart);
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

// Sorts the spans and merges those that overlap or touch.
void MergeSpans(std::vector<MaskSpan> & spans)
{
    std::sort(spans.begin(), spans.end(), [](const MaskSpan & a, const MaskSpan & b) { return a.begin < b.begin; });
    size_t kept = 0;
    for (const MaskSpan & span : spans)
    {
        if (kept > 0 && span.begin <= spans[kept - 1].end)
            spans[kept - 1].end = std::max(spans[kept - 1].end, span.end);
        else
            spans[kept++] = span;
    }
    spans.resize(kept);
}

namespace
{

// Adds a span to a list that is merged whenever it has doubled since it
// last was, so that masking one part many times costs no more memory.
void addSpan(std::vector<MaskSpan> & spans, size_t & merged, MaskSpan span)
{
    if (!spans.empty() && spans.back() == span)
        return;
    if (spans.capacity() == 0)
        spans.reserve(32); // one allocation for a usual statement's literals
    spans.push_back(span);
    if (spans.size() >= 2 * merged + 1024)
    {
        MergeSpans(spans);
        merged = spans.size();
    }
}

} // namespace

void Readings::mask(size_t begin, size_t end)
{
    addSpan(masks_, masksMerged_, {begin, end});
}

void Readings::maskInProgram(size_t begin, size_t end)
{
    addSpan(programMasks_, programMasksMerged_, {begin, end});
}

void Readings::programHoldsSecret(size_t start)
{
    programSecretFrom_ = std::min(programSecretFrom_, start);
}

void Readings::maskInStatement(size_t begin, size_t end)
{
    if (!readAgain_)
        return;
    // The first part that ends after the literal begins.
    const auto part = std::upper_bound(accountStatements_.begin(), accountStatements_.end(), begin,
                                       [](size_t at, const MaskSpan & s) { return at < s.end; });
    if (part != accountStatements_.end() && (part->begin < end || part->begin == begin))
        mask(std::max(begin, part->begin), end);
}

void Readings::accountTableNamed(size_t start, size_t at)
{
    if (!readAgain_)
        addSpan(accountStatements_, accountStatementsMerged_, {start, at});
}

bool Readings::holdsSecretWord(size_t begin, size_t end)
{
    if (!wordEndsFound_)
    {
        WordMatcher words(HighBytes::LetterPerCharacter);
        for (size_t i = 0; i < text_.size(); ++i)
            if (words.feed(text_[i]))
            {
                if (words.endedBefore())
                    wordEnds_.push_back(i);
                if (words.endedHere())
                    wordEnds_.push_back(i + 1);
            }
        if (words.wholeWordPending())
            wordEnds_.push_back(text_.size());
        wordEndsFound_ = true;
    }
    // A word that ends in the part began in it: the byte before the part
    // ends every word.
    const auto first = std::upper_bound(wordEnds_.begin(), wordEnds_.end(), begin);
    return first != wordEnds_.end() && *first <= end;
}

void Readings::ended(const ReadState & state)
{
    // A program's statement is named only where the text was cut inside a
    // quoted text or comment (executable ones too), which the server surely
    // reads on from; a cut in code is taken as its end (its END is not
    // looked for).
    const ServerPlace place = ServerPlaceOf(state);
    ends_.add(place, state.executable, state.secret,
              state.statement.head.program() && (place != ServerPlace::Sql || state.executable));
}

// The server writes SET PASSWORD with the account name as it is, so its
// quotes need not pair: everything after the last '=' is masked (but for a
// ';' that ends it), a quoted value keeping its quotes.
void Readings::maskAfterLastEquals()
{
    const size_t equals = text_.rfind('=');
    if (equals == std::string_view::npos)
        return;
    size_t begin = equals + 1, end = text_.size();
    while (begin < end && isBlank(text_[begin]))
        ++begin;
    while (end > begin && (isBlank(text_[end - 1]) || text_[end - 1] == ';'))
        --end;
    const char first = begin < end ? text_[begin] : '\0';
    if (end - begin >= 2 && (first == '\'' || first == '"') && text_[end - 1] == first)
    {
        ++begin;
        --end;
    }
    mask(begin, end);
}

// The masks as spans, taken out of the readings. A literal of a stored
// program counts from the first program known to hold a secret word on
// (every program statement runs to the text's end).
std::vector<MaskSpan> Readings::takeSpans()
{
    std::vector<MaskSpan> out = std::move(masks_);
    for (const MaskSpan & span : programMasks_)
        if (span.end > programSecretFrom_ || span.begin == programSecretFrom_)
            out.push_back({std::max(span.begin, programSecretFrom_), span.end});
    MergeSpans(out);
    return out;
}

// ---- the interface -------------------------------------------------------------

namespace
{

// `states` with a secret word read in each: every literal after them masked.
ServerStates afterSecretWord(const ServerStates & states)
{
    ServerStates out;
    for (unsigned p = 0; p < static_cast<unsigned>(ServerPlace::Count); ++p)
        for (bool executable : {false, true})
            for (bool program : {false, true})
                if (states.has(static_cast<ServerPlace>(p), executable, false, program)
                    || states.has(static_cast<ServerPlace>(p), executable, true, program))
                    out.add(static_cast<ServerPlace>(p), executable, true, program);
    return out;
}

} // namespace

// Where the coarse words ask for every literal, the text is read once, as one
// statement after a secret word: every literal of every reading is masked,
// which is all that reading it plainly could mask and more. A text of several
// statements (a socket's request) is judged whole: the words may stand in
// different statements, and finding where each ends is what may be read
// wrong.
ServerReading ReadAsServer(std::string_view text, const ServerReadOptions & options)
{
    if (!CoarseWordsMaskAll(text, options.accountTables))
        return Readings(text, options).run();
    ServerReadOptions all = options;
    all.start = afterSecretWord(options.start);
    all.oneStatement = true;
    return Readings(text, all).run();
}

std::string MaskAsServer(std::string_view text, const ServerReadOptions & options)
{
    // The coarse words fire only on words the quick look finds.
    if (options.start.isPlain() && !MayHoldSecret(text))
        return std::string(text);
    return RenderMasked(text, ReadAsServer(text, options).spans);
}

} // namespace sqlmask
