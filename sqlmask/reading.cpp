// One server reading: the tokens of a text as the server reads them in one
// dialect, from one place on. Where the server may read a byte in two ways
// (a setting not chosen yet, a byte that may lead a two-byte character, a
// comment that may be executable), the reading forks.

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sqlmask/ascii.h"
#include "sqlmask/readings.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    const char lower = static_cast<char>(c | 0x20);
    return isDigit(c) || (lower >= 'a' && lower <= 'f');
}

// White space as the server skips it between tokens.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether a byte may be the first of a two-byte character whose second byte
// is ASCII, in one of the client character sets that have such characters
// (big5, cp932, gb18030, gbk, sjis). Which of them is valid depends on the
// set and its tables, so where it matters both readings are followed.
bool mayLead(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// Whether a byte above 0x7F may be a blank of the client's character set:
// 0xA0 in latin1 and other single-byte sets, 0xFF in cp852, cp866 and
// keybcs2.
bool mayBeBlank(char c)
{
    return c == '\xA0' || c == '\xFF';
}

} // namespace

ServerPlace ServerPlaceOf(const ReadState & state)
{
    switch (state.place)
    {
        case Place::Sql:
            break;
        case Place::String:
            return state.quote == '"' ? ServerPlace::DoubleQuotes : ServerPlace::Apostrophes;
        case Place::AnsiName:
            return ServerPlace::DoubleQuotes;
        case Place::BackquotedName:
            return ServerPlace::Backquotes;
        case Place::BracketName:
            return ServerPlace::Brackets;
        case Place::Comment:
        case Place::VersionComment:
        case Place::NestedComment:
            return ServerPlace::BlockComment;
        case Place::LineComment:
            return ServerPlace::LineComment;
    }
    return ServerPlace::Sql;
}

// ---- stepping -----------------------------------------------------------------

bool Reading::step()
{
    if (st_.place == Place::Sql)
        while (at_ < text_.size() && isBlank(text_[at_]))
            ++at_;
    if (at_ >= text_.size())
    {
        if (st_.place == Place::String) // left open
            textRead(anchors_.textBegin, text_.size(), false);
        closeGroup();
        readings_.ended(st_);
        return false;
    }
    const size_t from = at_;
    readings_.stepped(at_, st_);
    switch (st_.place)
    {
        case Place::Sql:
            sqlToken();
            break;
        case Place::String:
            stringBody();
            break;
        case Place::AnsiName:
            nameBody('"');
            break;
        case Place::BackquotedName:
            nameBody('`');
            break;
        case Place::BracketName:
            nameBody(']');
            break;
        case Place::Comment:
        case Place::VersionComment:
        case Place::NestedComment:
            commentBody();
            break;
        case Place::LineComment:
            lineCommentBody();
            break;
    }
    return readings_.spend(at_ - from + 1);
}

// Reads the token at the reading's place in plain SQL.
void Reading::sqlToken()
{
    const char c = text_[at_];
    const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
    if (st_.executable && c == '*' && next == '/')
    {
        st_.executable = false;
        at_ += 2;
        return;
    }
    if (c == '#')
        return lineComment(at_ + 1);
    if (c == '-' && next == '-')
    {
        // "--" opens a comment when a blank or a control character follows;
        // a byte above 0x7F may be a blank of the client's character set.
        const auto after = at_ + 2 < text_.size() ? static_cast<unsigned char>(text_[at_ + 2]) : 0;
        if (after <= 0x20 || after == 0x7F)
            return lineComment(at_ + 2);
        if (after >= 0x80)
        {
            ReadState comment = st_;
            comment.place = Place::LineComment;
            forkAt(at_ + 2, comment);
        }
    }
    if (c == '/' && next == '*')
        return blockComment();
    // Blanks and comments stand between an introducer and its literal.
    const Introducer introducer = std::exchange(st_.introducer, Introducer());
    if (c == '\'' && introducer.value != '\0')
        return hexString(introducer);
    if (c == '\'')
        return openString(c, introducer.units);
    if (c == '"')
    {
        if (st_.dialect.ansiQuotes == Choice::Unknown)
        {
            ReadState ansi = st_;
            ansi.dialect.ansiQuotes = Choice::On;
            forkAt(at_, ansi);
            st_.dialect.ansiQuotes = Choice::Off;
        }
        if (st_.dialect.ansiQuotes == Choice::Off)
            return openString(c, introducer.units);
        st_.place = Place::AnsiName;
    }
    else if (c == '`')
    {
        st_.place = Place::BackquotedName;
    }
    else if (c == '[' && st_.dialect.brackets != Choice::Off)
    {
        if (st_.dialect.brackets == Choice::Unknown)
        {
            ReadState plain = st_;
            plain.dialect.brackets = Choice::Off;
            forkAt(at_, plain);
            st_.dialect.brackets = Choice::On;
        }
        st_.place = Place::BracketName;
    }
    if (st_.place != Place::Sql)
    {
        closeGroup();
        anchors_.textBegin = ++at_;
        return;
    }
    if (isDigit(c))
        number(introducer.units);
    else if (IsAsciiWordByte(c) || IsHighByte(c))
        word(introducer.units);
    else
        punctuation(c);
}

// ---- comments ---------------------------------------------------------------

// At "/*": a comment, or an executable one ("/*!", "/*M!", with or without a
// version of five or six digits), which is read both as code (the server's
// version runs it) and as a comment (it does not), where one comment may nest.
void Reading::blockComment()
{
    size_t body = at_ + 2;
    const std::string_view rest = text_.substr(body);
    if (!rest.starts_with('!') && !rest.starts_with("M!"))
    {
        st_.place = Place::Comment;
        at_ = body;
        return;
    }
    ReadState skipped = st_;
    skipped.place = Place::VersionComment;
    forkAt(body, skipped);
    body += rest.starts_with('!') ? 1 : 2;
    size_t digits = 0;
    while (digits < 6 && body + digits < text_.size() && isDigit(text_[body + digits]))
        ++digits;
    if (digits >= 5)
        body += digits;
    st_.executable = true;
    at_ = body;
}

// The body of a block comment, to its "*/" (or to a comment nested in an
// executable comment skipped for its version), or to the end of the chunk.
void Reading::commentBody()
{
    const bool nests = st_.place == Place::VersionComment;
    const size_t stop = chunkEnd();
    for (size_t i = at_; i < stop && i + 1 < text_.size(); ++i)
    {
        const bool closes = text_[i] == '*' && text_[i + 1] == '/';
        if (closes || (nests && text_[i] == '/' && text_[i + 1] == '*'))
        {
            commentText(at_, i, true);
            st_.continued = false;
            at_ = i + 2;
            st_.place = !closes                     ? Place::NestedComment
                : st_.place == Place::NestedComment ? Place::VersionComment
                                                    : Place::Sql;
            return;
        }
    }
    commentText(at_, stop, stop == text_.size());
    st_.continued = true;
    at_ = stop;
}

void Reading::lineComment(size_t from)
{
    st_.place = Place::LineComment;
    at_ = from;
    lineCommentBody();
}

// A line comment's body: to a line break or a NUL byte, or to the end of the
// chunk.
void Reading::lineCommentBody()
{
    const size_t stop = chunkEnd();
    size_t end = at_;
    while (end < stop && text_[end] != '\n' && text_[end] != '\0')
        ++end;
    commentText(at_, end, end < stop || end == text_.size());
    at_ = end;
    st_.continued = end == stop;
    if (end < stop)
        st_.place = Place::Sql;
}

// A secret word in a comment counts: a comment may be read as code where the
// text is cut or read otherwise. A part of a comment that `ends` it and did
// not go on from a step before is looked at alone; other parts may hold a
// word that began before them.
void Reading::commentText(size_t begin, size_t end, bool ends)
{
    if (st_.secret)
        return;
    const bool alone = ends && !st_.continued;
    if (alone ? HoldsSecretWord(text_.substr(begin, end - begin)) : readings_.holdsSecretWord(begin, end))
        secretRead();
}

// Where the reading's step inside a long text, name or comment stops: a
// multiple of kChunk at least kChunk bytes on, so that readings in one such
// part meet there, and a short one is read in one step.
size_t Reading::chunkEnd() const
{
    return std::min(text_.size(), (at_ / kChunk + 2) * kChunk);
}

// ---- quoted texts and names -------------------------------------------------------

// At a quote that opens a text: joined to the texts right before it, if any.
// The first text of a group is in the code units of its introducer.
void Reading::openString(char quote, CodeUnits units)
{
    if (!st_.group.open && !(st_.secret && st_.statement.connection == 0))
    {
        st_.group = Group();
        st_.group.open = true;
        st_.group.connection = st_.statement.connection != 0;
        st_.group.plain = units == CodeUnits::Bytes;
        st_.group.words.beginText(units);
        anchors_.groupBegin = at_ + 1;
    }
    headToken({}, '\0', false);
    st_.statement.connection = 0;
    st_.statement.qualifier = 0;
    st_.statement.afterDot = false;
    st_.statement.afterName = false;
    st_.statement.tables.other();
    st_.place = Place::String;
    st_.quote = quote;
    anchors_.textBegin = ++at_;
    stringBody();
}

namespace
{

// Feeds the bytes the server decodes '\\' and `c` to.
void feedEscaped(Group & group, char c)
{
    if (ServerKeepsEscape(c))
    {
        group.feed('\\');
        group.feed(c);
        return;
    }
    group.feed(ServerEscape(c));
}

} // namespace

// The rest of a quoted text, to its end or to the end of the chunk: doubled
// quotes stand for one; with escapes, a backslash takes the one byte after it.
void Reading::stringBody()
{
    const char quote = st_.quote;
    Group & group = st_.group;
    const size_t stop = chunkEnd();
    size_t i = at_;
    for (; i < text_.size() && i < stop;)
    {
        const char c = text_[i];
        if (c == '\\' && st_.dialect.escapes != Choice::Off)
        {
            if (st_.afterLead)
            {
                // The backslash may be the second byte of a character.
                ReadState paired = st_;
                paired.afterLead = false;
                paired.group.plain = false;
                paired.group.feed(c);
                forkAt(i + 1, paired);
            }
            if (st_.dialect.escapes == Choice::Unknown)
            {
                ReadState plain = st_;
                plain.dialect.escapes = Choice::Off;
                forkAt(i, plain);
                st_.dialect.escapes = Choice::On;
            }
            group.plain = false;
            if (i + 1 < text_.size())
                feedEscaped(group, text_[i + 1]);
            i = std::min(i + 2, text_.size());
            st_.afterLead = false;
            continue;
        }
        if (c == quote && i + 1 < text_.size() && text_[i + 1] == quote)
        {
            group.plain = false;
            group.feed(c);
            i += 2;
            st_.afterLead = false;
            continue;
        }
        if (c == quote)
        {
            at_ = i + 1;
            st_.place = Place::Sql;
            st_.quote = '\'';
            st_.afterLead = false;
            return textRead(anchors_.textBegin, i, true);
        }
        group.feed(c);
        st_.afterLead = mayLead(c);
        ++i;
    }
    at_ = i; // at the text's end, the text is read by step()
}

// X'...' or B'...': hexadecimal or binary digits, no escapes. Its bytes, in
// the code units of a character set introducer before it, may spell a
// secret word: the value is masked whole.
void Reading::hexString(const Introducer & introducer)
{
    const size_t begin = at_ + 1;
    anchors_.textBegin = begin;
    const size_t close = text_.find('\'', begin);
    const size_t end = close == std::string_view::npos ? text_.size() : close;
    literal(begin, end);
    const std::string_view digits = text_.substr(begin, end - begin);
    const std::string bytes = introducer.value == 'x' ? DecodeHexDigits(digits) : DecodeBitDigits(digits);
    if (ValueHoldsSecret(bytes, introducer.units))
    {
        readings_.mask(begin, end);
        secretRead();
    }
    if (close == std::string_view::npos)
    {
        st_.place = Place::String; // left open
        at_ = text_.size();
        return;
    }
    at_ = close + 1;
}

// The rest of a quoted name, to its end or to the end of the chunk: doubled
// closing quotes stand for one; no escapes. In back quotes a byte that may
// lead a two-byte character may take the back quote after it.
void Reading::nameBody(char close)
{
    const size_t stop = chunkEnd();
    size_t i = at_;
    for (; i < text_.size() && i < stop;)
    {
        const char c = text_[i];
        if (c == close)
        {
            if (st_.afterLead)
            {
                ReadState paired = st_;
                paired.afterLead = false;
                forkAt(i + 1, paired);
            }
            st_.afterLead = false;
            if (i + 1 < text_.size() && text_[i + 1] == close)
            {
                i += 2;
                continue;
            }
            at_ = i + 1;
            st_.place = Place::Sql;
            return name(text_.substr(anchors_.textBegin, i - anchors_.textBegin), false);
        }
        st_.afterLead = close == '`' && mayLead(c);
        ++i;
    }
    at_ = i;
}

// ---- other tokens -----------------------------------------------------------------

// A bare word. A byte that may lead a two-byte character may take a '`' or
// '[' after it into the word; the reading that does is forked. So is one
// that takes a byte that may be a blank (0xA0, 0xFF) for one: the client's
// character set is not known, and in latin1 (the server's default) and
// other single-byte sets such a byte separates words. The words of a run
// that holds such bytes are read together (wordsOfRun).
void Reading::word(CodeUnits units)
{
    if (readings_.wordsAlone())
        return wordAlone(units);
    const size_t begin = at_;
    size_t end = begin;
    bool blanks = false;
    for (; end < text_.size() && (IsAsciiWordByte(text_[end]) || IsHighByte(text_[end])); ++end)
        blanks = blanks || mayBeBlank(text_[end]);
    if (blanks)
        return wordsOfRun(begin, end, units);
    at_ = end;
    forkBeforeQuote(begin);
    wordRead(text_.substr(begin, at_ - begin), units);
}

// At the end of a word begun at `begin`: where its last byte may lead a
// two-byte character whose second byte is the '`' or '[' after it, forks
// the reading that takes that byte into the word.
void Reading::forkBeforeQuote(size_t begin)
{
    if (at_ == begin || at_ >= text_.size() || !mayLead(text_[at_ - 1]) || (text_[at_] != '`' && text_[at_] != '['))
        return;
    Reading paired = *this;
    paired.at_ = at_ + 1;
    paired.name(text_.substr(begin, paired.at_ - begin), true);
    forkAt(paired.at_, paired.st_);
}

// A bare word read alone (Readings::readWordsAlone): each byte that may be a
// blank forks a reading that reads on after it.
void Reading::wordAlone(CodeUnits units)
{
    const size_t begin = at_;
    while (at_ < text_.size())
    {
        const char c = text_[at_];
        if (IsAsciiWordByte(c))
        {
            ++at_;
            continue;
        }
        if (!IsHighByte(c))
            break;
        const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        if (mayLead(c) && (next == '`' || next == '['))
        {
            Reading paired = *this;
            paired.at_ = at_ + 2;
            paired.name(text_.substr(begin, paired.at_ - begin), true);
            forkAt(paired.at_, paired.st_);
        }
        if (mayBeBlank(c))
            forkAtBlankHighByte(begin, units);
        ++at_;
    }
    wordRead(text_.substr(begin, at_ - begin), units);
}

// A bare word that ends at the reading's place, after an introducer of
// `units` (or none). X or B right before a quote introduces a value's
// digits; _ucs2, _utf16, _utf16le and _utf32 the code units of the literal
// after them (after a X or B too).
void Reading::wordRead(std::string_view w, CodeUnits units)
{
    const bool quoted = at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '"');
    // An introducer (_utf8mb4'...', N'...') after a text joins the two.
    const bool introducer = (w.starts_with('_') || EqualsIgnoreCase(w, "N")) && quoted;
    if (introducer && st_.group.open)
    {
        st_.group.plain = false;
        st_.group.texts = 2;
    }
    name(w, true, !(introducer && st_.group.open));
    const char letter = w.size() == 1 ? static_cast<char>(w[0] | 0x20) : '\0';
    if ((letter == 'x' || letter == 'b') && at_ < text_.size() && text_[at_] == '\'')
        st_.introducer = {letter, units};
    else
        st_.introducer.units = CodeUnitsOfIntroducer(w);
}

// At a byte of a word that may be a blank of the client's character set:
// forks the reading that ends the word before the byte and reads on after
// it.
void Reading::forkAtBlankHighByte(size_t begin, CodeUnits units)
{
    Reading blank = *this;
    if (at_ == begin)
        blank.st_.introducer.units = units;
    else
        blank.wordRead(text_.substr(begin, at_ - begin), units);
    forkAt(at_ + 1, blank.st_);
}

// The words of a run of word bytes and bytes above 0x7F, [begin, end), that
// holds bytes that may be blanks (0xA0, 0xFF), read from a reading that
// stands at its start: each such byte may end the word before it and begin
// another after it, or go on the word.
//
// Read one by one, every reading that begins a word after such a byte would
// read the rest of the run and fork at each such byte in it, which costs
// the square of the run's length. Here the words are read together, a byte
// at a time. What a word says depends on its bytes only through a few
// things once it holds a byte above 0x7F: such a word is no keyword, no
// account table's and no place word; it is no introducer before a byte
// that may be a blank; and whether it holds a secret word (and PASSWORD)
// is what a WordMatcher fed its bytes tells, while the word has at most
// Reading::kLongestName bytes. So the words past such a byte that began in
// one state and the same matcher state read alike, and one of them stands
// for them all; of the longer ones, looked up in the words found in the
// whole text, the first and the last stand for them (the longer a word, the
// more secret word ends it holds). A word begun after the last byte that may
// be a blank is read as it is. The readings that leave the run are forked
// where they leave it, as each would be read alone; all the words a reading
// reads here have its anchors.
class RunOfWords
{
public:
    RunOfWords(Reading & reading, size_t begin, size_t end, CodeUnits units)
        : reading_(reading)
        , readings_(reading.readings_)
        , text_(reading.text_)
        , begin_(begin)
        , end_(end)
    {
        fresh_.push_back({kindOf(reading.st_, units, text_[begin] == '_'), begin, newMatcher()});
    }

    void read()
    {
        for (size_t at = begin_; at < end_; ++at)
        {
            const char c = text_[at];
            if (at + 1 == end_ && at + 1 < text_.size() && mayLead(c) && (text_[at + 1] == '`' || text_[at + 1] == '['))
                pairedNames(at);
            const bool blank = mayBeBlank(c);
            if (blank)
                blankWords(at);
            if (!readings_.spend(fresh_.size() + groups_.size()))
                return;
            for (Fresh & f : fresh_)
                f.words.feed(c);
            for (Group & g : groups_)
                g.words.feed(c);
            if (blank)
                afterBlank(at);
        }
        const std::vector<ReadState> ends = lastWords();
        reading_.at_ = end_;
        reading_.st_ = ends.front();
        for (size_t i = 1; i < ends.size(); ++i)
            reading_.forkAt(end_, ends[i]);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The begins of a kind's words past a byte that may be a blank, in
    // order: the first, the last of those that are longer than a name
    // wherever the run is read now, and the others.
    struct Begins
    {
        size_t first = kNone, lastLong = kNone;
        std::vector<size_t> recent; // from `from` on
        size_t from = 0;
        void add(size_t begin)
        {
            if (first == kNone)
                first = begin;
            recent.push_back(begin);
        }
        // Those before `limit` are long wherever the run is read now.
        void pass(size_t limit)
        {
            for (; from < recent.size() && recent[from] < limit; ++from)
                lastLong = recent[from];
            if (from > 64 && from * 2 > recent.size())
            {
                recent.erase(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(from));
                from = 0;
            }
        }
    };
    // The words that began in one state after one introducer, with '_' as
    // their first byte or not.
    struct Kind
    {
        ReadState state;
        CodeUnits units;
        bool underscore;
        Begins begins;
        size_t empty = kNone; // the state after no word (the byte a blank)
    };
    // A word begun after the last byte that may be a blank.
    struct Fresh
    {
        size_t kind;
        size_t begin;
        WordMatcher words;
    };
    // The words of a kind past a byte that may be a blank that the same
    // matcher state stands for; the last one begun.
    struct Group
    {
        size_t kind;
        WordMatcher words;
        size_t latest;
    };
    // The state a word past a byte that may be a blank leaves before another
    // such byte, by its kind, its facts and the first byte after the blanks
    // after it (-1: none).
    struct Known
    {
        size_t kind;
        bool secret, password;
        int after;
        size_t state;
    };

    static WordMatcher newMatcher() { return WordMatcher(HighBytes::LetterPerCharacter); }

    size_t kindOf(const ReadState & state, CodeUnits units, bool underscore)
    {
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (kinds_[k].units == units && kinds_[k].underscore == underscore && kinds_[k].state == state)
                return k;
        kinds_.push_back({state, units, underscore, {}});
        return kinds_.size() - 1;
    }

    // The kind of a word that begins at `begin` after a blank in state s.
    size_t kindAfter(size_t s, size_t begin)
    {
        const bool underscore = text_[begin] == '_';
        size_t & kind = kindsAfter_[s][underscore ? 1 : 0];
        if (kind == kNone)
        {
            ReadState inWord = states_[s];
            const CodeUnits units = std::exchange(inWord.introducer, Introducer()).units;
            kind = kindOf(inWord, units, underscore);
        }
        return kind;
    }

    size_t stateIndex(const ReadState & state)
    {
        const auto it = std::find(states_.begin(), states_.end(), state);
        if (it != states_.end())
            return static_cast<size_t>(it - states_.begin());
        states_.push_back(state);
        kindsAfter_.push_back({kNone, kNone});
        return states_.size() - 1;
    }

    // A reading at `at` in the state of kind k.
    Reading readingAt(size_t at, size_t k) const
    {
        return Reading(readings_, text_, at, kinds_[k].state, reading_.anchors_);
    }

    static void keep(std::vector<ReadState> & states, const ReadState & state)
    {
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }

    // The begins of a kind's words that are longer than a name at `end`:
    // the first and the last (none, or twice the same).
    struct LongBegins
    {
        bool any = false;
        size_t first = 0, last = 0;
    };
    static LongBegins longBegins(const Kind & kind, size_t end)
    {
        const Begins & begins = kind.begins;
        if (end <= Reading::kLongestName || begins.first == kNone || begins.first >= end - Reading::kLongestName)
            return {};
        const auto from = begins.recent.begin() + static_cast<std::ptrdiff_t>(begins.from);
        const auto last = std::lower_bound(from, begins.recent.end(), end - Reading::kLongestName);
        return {true, begins.first, last == from ? begins.lastLong : *(last - 1)};
    }

    // Whether the group has a word of at most a name's length at `end`.
    static bool holdsShortWord(const Group & g, size_t end) { return g.latest + Reading::kLongestName >= end; }

    // The state a word of kind k past a byte that may be a blank, begun at
    // `begin`, leaves at `end`, a byte that may be a blank; `next` is the
    // first byte after the blanks there (which tells whether a lone '.' may
    // follow).
    size_t knownState(size_t k, const WordFacts & facts, size_t next, size_t begin, size_t end)
    {
        const int after = next < text_.size() ? static_cast<unsigned char>(text_[next]) : -1;
        for (const Known & known : known_)
            if (known.kind == k && known.secret == facts.secret && known.password == facts.password
                && known.after == after)
                return known.state;
        Reading r = readingAt(end, k);
        r.facts_ = &facts;
        r.wordRead(text_.substr(begin, end - begin), kinds_[k].units);
        known_.push_back({k, facts.secret, facts.password, after, stateIndex(r.st_)});
        return known_.back().state;
    }

    void add(size_t state)
    {
        if (std::find(blankStates_.begin(), blankStates_.end(), state) == blankStates_.end())
            blankStates_.push_back(state);
    }

    // The words that end before the byte at `at`, which may be a blank: the
    // states after them go in blankStates_.
    void blankWords(size_t at)
    {
        blankStates_.clear();
        for (const Fresh & f : fresh_)
        {
            Kind & kind = kinds_[f.kind];
            if (at == f.begin && kind.empty == kNone)
            {
                ReadState state = kind.state;
                state.introducer.units = kind.units;
                kind.empty = stateIndex(state);
            }
            if (at == f.begin)
            {
                add(kind.empty);
                continue;
            }
            Reading r = readingAt(at, f.kind);
            r.wordRead(text_.substr(f.begin, at - f.begin), kind.units);
            add(stateIndex(r.st_));
        }
        // A word's place may depend on the byte after the blanks after it.
        const size_t next = readings_.pastBlanks(at);
        for (const Group & g : groups_)
            if (holdsShortWord(g, at))
                add(knownState(g.kind, {g.words.foundWord(), g.words.foundWord(0)}, next, g.latest, at));
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (const LongBegins longer = longBegins(kinds_[k], at); longer.any)
                for (const size_t begin : {longer.first, longer.last})
                    add(knownState(k, {readings_.holdsSecretWord(begin, at), true}, next, begin, at));
    }

    // After the byte at `at`, which may be a blank: the fresh words join the
    // groups, and the readings that took the byte for a blank read on.
    void afterBlank(size_t at)
    {
        for (Fresh & f : fresh_)
        {
            kinds_[f.kind].begins.add(f.begin);
            groups_.push_back({f.kind, f.words, f.begin});
        }
        fresh_.clear();
        // Groups of one kind and matcher state become one; those whose words
        // are all longer than a name are left to longBegins.
        std::sort(groups_.begin(), groups_.end(), [](const Group & a, const Group & b) {
            return a.kind != b.kind ? a.kind < b.kind : std::is_lt(a.words <=> b.words);
        });
        size_t kept = 0;
        for (const Group & g : groups_)
        {
            if (!holdsShortWord(g, at + 1))
                continue;
            if (kept > 0 && groups_[kept - 1].kind == g.kind && groups_[kept - 1].words == g.words)
                groups_[kept - 1].latest = std::max(groups_[kept - 1].latest, g.latest);
            else
                groups_[kept++] = g;
        }
        groups_.resize(kept);
        // Every end read from now on is past `at`.
        if (at + 1 > Reading::kLongestName)
            for (Kind & kind : kinds_)
                kind.begins.pass(at + 1 - Reading::kLongestName);
        const size_t next = at + 1;
        for (const size_t s : blankStates_)
        {
            if (next == end_)
                reading_.forkAt(next, states_[s]); // what follows the run
            else if (isDigit(text_[next]))
                number(next, states_[s]);
            else
                fresh_.push_back({kindAfter(s, next), next, newMatcher()});
        }
    }

    // A number that begins after a blank at `at`, read as the reading there
    // would read it in its first step (every such number ends where the
    // first does: the readings after them meet there).
    void number(size_t at, const ReadState & state)
    {
        readings_.stepped(at, state);
        Reading r(readings_, text_, at, state, reading_.anchors_);
        const CodeUnits units = std::exchange(r.st_.introducer, Introducer()).units;
        r.number(units);
        if (readings_.spend(1))
            reading_.forkAt(r.at_, r.st_);
    }

    // The words of every kind and group that end where the run ends
    // (`end`, with its byte) or at `end` (a byte that may lead a two-byte
    // character and the '`' or '[' after it taken into the word as a name):
    // each read as a reading alone reads it, the facts of a group's words
    // from its matcher fed the bytes in `extra`.
    template <typename ReadWord>
    std::vector<ReadState> wordsEndingAt(size_t end, std::string_view extra, ReadWord readWord)
    {
        std::vector<ReadState> out;
        for (const Fresh & f : fresh_)
        {
            Reading r = readingAt(end, f.kind);
            readWord(r, text_.substr(f.begin, end - f.begin), kinds_[f.kind].units);
            keep(out, r.st_);
        }
        for (const Group & g : groups_)
        {
            if (!holdsShortWord(g, end))
                continue;
            WordMatcher words = g.words;
            for (const char c : extra)
                words.feed(c);
            const WordFacts facts{words.foundWord(), words.foundWord(0)};
            Reading r = readingAt(end, g.kind);
            r.facts_ = &facts;
            readWord(r, text_.substr(g.latest, end - g.latest), kinds_[g.kind].units);
            keep(out, r.st_);
        }
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (const LongBegins longer = longBegins(kinds_[k], end); longer.any)
                for (const size_t begin : {longer.first, longer.last})
                {
                    Reading r = readingAt(end, k);
                    readWord(r, text_.substr(begin, end - begin), kinds_[k].units);
                    keep(out, r.st_);
                }
        return out;
    }

    std::vector<ReadState> lastWords()
    {
        return wordsEndingAt(end_, {}, [](Reading & r, std::string_view w, CodeUnits units) { r.wordRead(w, units); });
    }

    // At the run's last byte, which may lead a two-byte character whose
    // second byte is the '`' or '[' after it: each word taken with both.
    void pairedNames(size_t at)
    {
        const std::vector<ReadState> states = wordsEndingAt(
            at + 2, text_.substr(at, 2), [](Reading & r, std::string_view w, CodeUnits) { r.name(w, true); });
        for (const ReadState & state : states)
            reading_.forkAt(at + 2, state);
    }

    Reading & reading_;
    Readings & readings_;
    std::string_view text_;
    size_t begin_, end_;
    std::vector<Kind> kinds_;
    std::vector<Fresh> fresh_;
    std::vector<Group> groups_;
    std::vector<ReadState> states_;                 // the states words leave before a blank
    std::vector<std::array<size_t, 2>> kindsAfter_; // the kind of a word after each, by its first byte
    std::vector<Known> known_;
    std::vector<size_t> blankStates_; // those after the words that end before one byte
};

void Reading::wordsOfRun(size_t begin, size_t end, CodeUnits units)
{
    RunOfWords(*this, begin, end, units).read();
}

namespace
{

// The digits of a hexadecimal (0x...) or bit (0b...) value, as the server
// reads a token that begins with a digit (a small x or b only); empty when
// the token is no such value but a name (a byte that goes on a name follows
// the digits). A byte above 0x7F that may be a blank ends the value.
std::string_view valueDigits(std::string_view token)
{
    if (token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'b'))
        return {};
    const bool hex = token[1] == 'x';
    size_t end = 2;
    while (end < token.size() && (hex ? isHexDigit(token[end]) : token[end] == '0' || token[end] == '1'))
        ++end;
    const char after = end < token.size() ? token[end] : '\0';
    if (end == 2 || IsAsciiWordByte(after) || (IsHighByte(after) && !mayBeBlank(after)))
        return {};
    return token.substr(2, end - 2);
}

} // namespace

// A token that starts with a digit: a number, a hexadecimal or bit value, or
// a name such as 1a, all taken as a literal. A name may hold a secret word;
// a value whose bytes (in the code units of an introducer before it) spell
// one is masked whole.
void Reading::number(CodeUnits units)
{
    const size_t begin = at_;
    at_ = readings_.numberEnd(at_);
    literal(begin, at_);
    const std::string_view token = text_.substr(begin, at_ - begin);
    if (!st_.secret && holdsSecretWord(token)) // a name such as 1password
        return secretRead();
    const std::string_view digits = valueDigits(token);
    if (digits.empty())
        return;
    if (ValueHoldsSecret(token[1] == 'x' ? DecodeHexDigits(digits) : DecodeBitDigits(digits), units))
    {
        readings_.mask(begin, at_);
        secretRead();
    }
}

void Reading::punctuation(char c)
{
    closeGroup();
    headToken({}, c, false);
    ++at_;
    if (c == ';')
        return endStatement();
    const bool qualified = c == '.' && st_.statement.qualifier == 1;
    st_.statement.connection = c == '=' && st_.statement.connection == 1 ? 2 : 0;
    st_.statement.qualifier = qualified ? 2 : 0;
    // A '.' after a name qualifies the name after it; a lone one (after a
    // word a table's name may follow, or no name) does not.
    st_.statement.afterDot = c == '.' && st_.statement.afterName;
    st_.statement.afterName = false;
    if (!readings_.namesAccountTable())
        return;
    if (c == ',' || c == '(' || c == ')' || (c == '.' && !st_.statement.afterDot))
        placeAfterPunctuation(c);
    else
        st_.statement.tables.other();
}

// A ';' read as code ends the statement, unless it defines a stored program
// or runs a compound block (whose end is not looked for), or the text is one
// statement (where a head may still follow, as after a client's delimiter,
// but the secret word read and the statement's start stay). Inside an
// executable comment the next statement may also begin outside it. After a
// statement that names sql_mode, the server may read the next one in any
// mode: the quoting settings are chosen afresh.
void Reading::endStatement()
{
    // The next statement's names stand where its own words put them.
    st_.statement.tables.start();
    if (st_.statement.head.program())
        return;
    if (readings_.oneStatement())
    {
        st_.statement.head = ProgramHead();
        st_.statement.opening = Opening::None;
    }
    else
    {
        if (st_.statement.namesMode)
            st_.dialect = Dialect();
        st_.secret = false;
        st_.statement = Statement();
        anchors_.statementStart = at_;
    }
    if (st_.executable)
    {
        ReadState outside = st_;
        outside.executable = false;
        forkAt(at_, outside);
    }
}

size_t Readings::pastBlanks(size_t at)
{
    if (at >= blanksFrom_ && at <= blanksTo_)
        return blanksTo_;
    size_t next = at;
    while (next < text_.size() && (isBlank(text_[next]) || mayBeBlank(text_[next])))
        ++next;
    blanksFrom_ = at;
    blanksTo_ = next;
    return next;
}

size_t Readings::numberEnd(size_t at)
{
    if (at >= numberFrom_ && at <= numberTo_)
        return numberTo_;
    size_t end = at;
    while (end < text_.size() && (IsAsciiWordByte(text_[end]) || IsHighByte(text_[end]) || text_[end] == '.'))
        ++end;
    numberFrom_ = at;
    numberTo_ = end;
    return end;
}

} // namespace sqlmask
