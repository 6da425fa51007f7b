#include "sqlmask/server_reading.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "sqlmask/ascii.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

constexpr std::string_view kMasked = "***";

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A byte of a bare word besides the bytes above 0x7F.
bool isAsciiWordChar(char c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '$';
}

// White space as the server skips it between tokens.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Character sets a client may use whose second byte of a character can be a
// backslash or a back quote: there the byte is not a quote or an escape.
enum class MultiByte : std::uint8_t
{
    None,
    Gbk,
    Big5,
    Sjis // also cp932
};

bool inRange(unsigned char c, unsigned low, unsigned high)
{
    return c >= low && c <= high;
}

bool isLead(MultiByte form, unsigned char c)
{
    switch (form)
    {
        case MultiByte::Gbk:
            return inRange(c, 0x81, 0xFE);
        case MultiByte::Big5:
            return inRange(c, 0xA1, 0xF9);
        case MultiByte::Sjis:
            return inRange(c, 0x81, 0x9F) || inRange(c, 0xE0, 0xFC);
        case MultiByte::None:
            break;
    }
    return false;
}

bool isTrail(MultiByte form, unsigned char c)
{
    switch (form)
    {
        case MultiByte::Gbk:
            return inRange(c, 0x40, 0x7E) || inRange(c, 0x80, 0xFE);
        case MultiByte::Big5:
            return inRange(c, 0x40, 0x7E) || inRange(c, 0xA1, 0xFE);
        case MultiByte::Sjis:
            return inRange(c, 0x40, 0x7E) || inRange(c, 0x80, 0xFC);
        case MultiByte::None:
            break;
    }
    return false;
}

// How the server splits the text into tokens.
struct Dialect
{
    bool backslashEscapes = true;
    bool ansiQuotes = false;
    MultiByte multiByte = MultiByte::None;
    auto operator<=>(const Dialect &) const = default;
};

// What the statement's first words said.
enum class Opening : std::uint8_t
{
    None,    // no word yet
    Set,     // SET, the second word not read yet
    Writing, // a data change (or SET ...)
    Other
};

// Where a reading stands between two tokens. Two readings at one place in
// equal states read the rest of the text alike.
struct ReadState
{
    Dialect dialect;
    bool inExecutable = false;   // inside a comment whose body is read as SQL
    bool secret = false;         // a secret word has been read
    std::uint8_t connection = 0; // 1: after CONNECTION, 2: after CONNECTION =
    std::uint8_t qualifier = 0;  // 1: after the name mysql, 2: after "mysql ."
    bool afterDot = false;       // the last token was '.'
    Opening opening = Opening::None;
    auto operator<=>(const ReadState &) const = default;
};

// The shape of a quoted token.
struct Quoted
{
    size_t end = 0; // one past the closing quote, or the text's end
    bool closed = false;
    bool plain = true; // no escape, no doubled quote, no multi-byte doubt
};

class Masker;

enum class LineComment : std::uint8_t
{
    No,
    Yes,
    Maybe // both are read
};

// One reading of the statement from a place and state on. It ends at the
// text's end or where the reading forks (a comment), having handed the
// alternatives to the masker.
class Reading
{
public:
    Reading(Masker & masker, std::string_view text, size_t at, ReadState state)
        : masker_(masker)
        , text_(text)
        , at_(at)
        , st_(state)
    { }
    void run();

private:
    bool step();
    size_t charEnd(size_t at) const;
    size_t lineEnd(size_t from) const;
    size_t commentEnd(size_t from, bool nested) const;
    LineComment lineComment() const;
    void blockComment();
    Quoted scanQuoted(char quote, bool escapes) const;
    void quotedText(char quote);
    void backQuotedName();
    void word();
    void number();
    void punctuation(char c);
    void name(std::string_view name);
    bool accountTable(std::string_view name) const;
    void literal(size_t begin, size_t end, bool keepable);
    void maskLiteral(size_t begin, size_t end, bool connectionString);
    bool keepsUserAndHost(size_t begin, size_t end);
    bool nothingJoins(size_t after) const;

    Masker & masker_;
    std::string_view text_;
    size_t at_;
    ReadState st_;
};

// Runs every reading of one statement and collects what they mask.
class Masker
{
public:
    Masker(std::string_view text, const ServerReadOptions & settings)
        : text_(text)
        , settings_(settings)
        , budget_(64 * text.size() + 65536)
    { }

    ServerReading run();
    // Queues the reading from `at` in `state`; a queued reading costs as much
    // as reading a few tokens.
    void schedule(size_t at, const ReadState & state)
    {
        if (spend(kScheduleCost))
            todo_.emplace(at, state);
    }
    // Masks [begin, end); an empty range shows *** at `begin`.
    void mark(size_t begin, size_t end);
    // Takes `steps` from the budget; false once it is spent.
    bool spend(size_t steps)
    {
        if (steps > budget_)
        {
            budget_ = 0;
            overBudget_ = true;
            return false;
        }
        budget_ -= steps;
        return true;
    }
    // Where the pair of bytes `a` `b` next starts at or after `from` (the
    // text's size when nowhere). Readings ask for rising places mostly, so
    // the last answer for each pair is kept.
    size_t nextPair(size_t from, char a, char b)
    {
        Found & found = a == '*' ? close_ : open_;
        if (found.from <= from && from <= found.at)
            return found.at;
        size_t at = from;
        while (at + 1 < text_.size() && !(text_[at] == a && text_[at + 1] == b))
            ++at;
        found = {from, at + 1 < text_.size() ? at : text_.size()};
        return found.at;
    }
    void setPasswordStatement() { setPassword_ = true; }
    const ServerReadOptions & settings() const { return settings_; }

private:
    static constexpr size_t kScheduleCost = 16;

    std::vector<Dialect> dialects() const;
    bool highByteBefore(char c) const;
    void maskAfterLastEquals();

    std::string_view text_;
    const ServerReadOptions & settings_;
    size_t budget_;
    bool overBudget_ = false;
    bool setPassword_ = false;
    // The readings to run, the nearest place first. A reading runs forward
    // only, so the places taken out never go down; one queued twice is kept
    // once.
    using Pending = std::pair<size_t, ReadState>;
    std::set<Pending> todo_;
    std::vector<MaskSpan> spans_;
    struct Found
    {
        size_t from = 1, at = 0; // nothing known yet
    };
    Found close_, open_; // the last "*/" and "/*" found
};

// ---- one reading ------------------------------------------------------------

void Reading::run()
{
    while (step())
    { }
}

// Reads the next token; false when this reading is over.
bool Reading::step()
{
    while (at_ < text_.size() && isBlank(text_[at_]))
        ++at_;
    if (at_ >= text_.size() || !masker_.spend(1))
        return false;
    const size_t start = at_;
    const char c = text_[at_];
    const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
    if (st_.inExecutable && c == '*' && next == '/')
    {
        st_.inExecutable = false;
        masker_.schedule(at_ + 2, st_); // readings meet again here
        return false;
    }
    const LineComment line = c == '#' ? LineComment::Yes : c == '-' && next == '-' ? lineComment() : LineComment::No;
    if (line == LineComment::Yes)
    {
        at_ = lineEnd(at_);
        return masker_.spend(at_ - start);
    }
    if (line == LineComment::Maybe)
    {
        masker_.schedule(lineEnd(at_), st_);
        punctuation('-');
        punctuation('-');
        masker_.schedule(at_, st_);
        return false;
    }
    if (c == '/' && next == '*')
    {
        blockComment();
        return false;
    }
    if (c == '\'' || c == '"')
        quotedText(c);
    else if (c == '`')
        backQuotedName();
    else if (isDigit(c))
        number();
    else if (isAsciiWordChar(c) || IsHighByte(c))
        word();
    else
        punctuation(c);
    return masker_.spend(at_ - start);
}

// The end of the character at `at`: two bytes for a character of the
// reading's multi-byte set, else one.
size_t Reading::charEnd(size_t at) const
{
    const MultiByte form = st_.dialect.multiByte;
    if (form != MultiByte::None && at + 1 < text_.size() && isLead(form, text_[at]) && isTrail(form, text_[at + 1]))
        return at + 2;
    return at + 1;
}

// Where a line comment from `from` ends: at a line break or a NUL byte.
size_t Reading::lineEnd(size_t from) const
{
    while (from < text_.size() && text_[from] != '\n' && text_[from] != '\0')
        ++from;
    return from;
}

// At "--": whether it opens a line comment, as it does when a blank or a
// control character (or the end) follows. A byte above 0x7F may be a blank in
// the client's character set: maybe.
LineComment Reading::lineComment() const
{
    if (at_ + 2 >= text_.size())
        return LineComment::Yes;
    const auto after = static_cast<unsigned char>(text_[at_ + 2]);
    if (after <= 0x20 || after == 0x7F)
        return LineComment::Yes;
    return after >= 0x80 ? LineComment::Maybe : LineComment::No;
}

// One past the "*/" that ends a comment whose body starts at `from`; with
// `nested`, comments inside (one level deep) are skipped whole.
size_t Reading::commentEnd(size_t from, bool nested) const
{
    for (size_t at = from;;)
    {
        const size_t close = masker_.nextPair(at, '*', '/');
        if (close >= text_.size())
            return text_.size();
        const size_t open = nested ? masker_.nextPair(at, '/', '*') : text_.size();
        if (open >= close)
            return close + 2;
        at = commentEnd(open + 2, false);
    }
}

// At "/*": forks the reading. The server reads the body of "/*!", "/*M!" (with
// or without a version) as SQL and skips other comments, and one that it
// skips for its version may hold one comment inside. Every comment is read in
// all three ways.
void Reading::blockComment()
{
    size_t body = at_ + 2;
    const std::string_view rest = text_.substr(body);
    const bool executable = rest.starts_with('!') || rest.starts_with("M!");
    if (executable)
    {
        body += rest.starts_with('!') ? 1 : 2;
        size_t digits = 0;
        while (digits < 6 && body + digits < text_.size() && isDigit(text_[body + digits]))
            ++digits;
        if (digits >= 5)
            body += digits;
    }
    ReadState inBody = st_;
    inBody.inExecutable = true;
    masker_.schedule(body, inBody);
    masker_.schedule(commentEnd(at_ + 2, false), st_);
    masker_.schedule(commentEnd(at_ + 2, true), st_);
}

// The quoted token at the reading's place: doubled quotes stand for one, and
// with `escapes` a backslash takes the next character.
Quoted Reading::scanQuoted(char quote, bool escapes) const
{
    Quoted q;
    q.plain = st_.dialect.multiByte == MultiByte::None;
    for (size_t i = at_ + 1; i < text_.size();)
    {
        const char c = text_[i];
        if (escapes && c == '\\')
        {
            q.plain = false;
            i = i + 1 < text_.size() ? charEnd(i + 1) : i + 1;
        }
        else if (c == quote && i + 1 < text_.size() && text_[i + 1] == quote)
        {
            q.plain = false;
            i += 2;
        }
        else if (c == quote)
        {
            q.end = i + 1;
            q.closed = true;
            return q;
        }
        else
        {
            i = charEnd(i);
        }
    }
    q.end = text_.size();
    return q;
}

// A text in apostrophes or double quotes. Double quotes hold a name under
// ANSI_QUOTES and a string otherwise; either way they are read as a name
// (a secret word, mysql, an account table) and masked as a literal.
void Reading::quotedText(char quote)
{
    const bool isName = quote == '"' && st_.dialect.ansiQuotes;
    const Quoted q = scanQuoted(quote, !isName && st_.dialect.backslashEscapes);
    const size_t begin = at_ + 1, end = q.closed ? q.end - 1 : q.end;
    const bool keepable = q.plain && q.closed && !isName && nothingJoins(q.end);
    at_ = q.end;
    if (quote == '\'')
    {
        literal(begin, end, keepable);
        return;
    }
    const bool connectionString = st_.connection != 0;
    name(text_.substr(begin, end - begin));
    maskLiteral(begin, end, keepable && connectionString);
}

void Reading::backQuotedName()
{
    const Quoted q = scanQuoted('`', false);
    const size_t begin = at_ + 1, end = q.closed ? q.end - 1 : q.end;
    at_ = q.end;
    name(text_.substr(begin, end - begin));
}

void Reading::word()
{
    const size_t begin = at_;
    while (at_ < text_.size() && (isAsciiWordChar(text_[at_]) || IsHighByte(text_[at_])))
        at_ = charEnd(at_);
    name(text_.substr(begin, at_ - begin));
}

// A token that starts with a digit: a number, a hexadecimal or bit value, or
// a name such as 1a, all taken as a literal.
void Reading::number()
{
    const size_t begin = at_;
    while (at_ < text_.size() && (isAsciiWordChar(text_[at_]) || IsHighByte(text_[at_]) || text_[at_] == '.'))
        at_ = charEnd(at_);
    literal(begin, at_, false);
}

void Reading::punctuation(char c)
{
    ++at_;
    const bool qualified = c == '.' && st_.qualifier == 1;
    st_.connection = c == '=' && st_.connection == 1 ? 2 : 0;
    st_.qualifier = qualified ? 2 : 0;
    st_.afterDot = c == '.';
}

// A bare word or a quoted name.
void Reading::name(std::string_view name)
{
    if (HoldsSecretWord(name) || accountTable(name))
        st_.secret = true;
    switch (st_.opening)
    {
        case Opening::None:
        {
            static constexpr std::array<std::string_view, 7> kWriting
                = {"INSERT", "REPLACE", "UPDATE", "DELETE", "LOAD", "WITH", "SET"};
            st_.opening = Opening::Other;
            for (std::string_view w : kWriting)
                if (EqualsIgnoreCase(name, w))
                    st_.opening = w == "SET" ? Opening::Set : Opening::Writing;
            break;
        }
        case Opening::Set:
            if (HoldsPassword(name))
                masker_.setPasswordStatement();
            st_.opening = Opening::Writing;
            break;
        default:
            break;
    }
    st_.connection = EqualsIgnoreCase(name, "CONNECTION") ? 1 : 0;
    st_.qualifier = EqualsIgnoreCase(name, "mysql") ? 1 : 0;
    st_.afterDot = false;
}

// Whether the name is an account table: after "mysql.", or alone where the
// default database is or may be mysql.
bool Reading::accountTable(std::string_view name) const
{
    if (!IsAccountTableName(name))
        return false;
    if (st_.qualifier == 2)
        return true;
    if (st_.afterDot)
        return false;
    switch (masker_.settings().accountTables)
    {
        case UnqualifiedAccountTables::Always:
            return true;
        case UnqualifiedAccountTables::WhenWriting:
            return EqualsIgnoreCase(name, "GLOBAL_PRIV") || st_.opening == Opening::Set
                || st_.opening == Opening::Writing;
        case UnqualifiedAccountTables::Never:
            break;
    }
    return false;
}

// A literal over [begin, end). After a secret word it is masked, unless it is
// the connection string right after CONNECTION [=], `keepable` (one plain
// quoted text) and of a shape whose password's place is certain.
void Reading::literal(size_t begin, size_t end, bool keepable)
{
    const bool connectionString = st_.connection != 0;
    st_.connection = 0;
    st_.qualifier = 0;
    st_.afterDot = false;
    maskLiteral(begin, end, keepable && connectionString);
}

// Masks the literal over [begin, end) after a secret word; a connection
// string whose password's place is certain keeps all but its password.
void Reading::maskLiteral(size_t begin, size_t end, bool connectionString)
{
    if (!st_.secret)
        return;
    if (connectionString && keepsUserAndHost(begin, end))
        return;
    masker_.mark(begin, end);
}

// A connection string "scheme://user:password@host/...": masks the password
// and keeps the rest. False (nothing masked) when the password's place is not
// certain: no scheme at the start, an '@' after the first '/' following the
// scheme, or a '%' before the host.
bool Reading::keepsUserAndHost(size_t begin, size_t end)
{
    const std::string_view value = text_.substr(begin, end - begin);
    size_t scheme = 0;
    while (scheme < value.size() && isAsciiLetter(value[scheme]))
        ++scheme;
    if (scheme == 0 || value.substr(scheme, 3) != "://")
        return false;
    const size_t from = scheme + 3;
    const size_t slash = std::min(value.find('/', from), value.size());
    if (value.find('@', slash) != std::string_view::npos)
        return false;
    const std::string_view authority = value.substr(from, slash - from);
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return true; // no user, no password
    if (authority.substr(0, at).find('%') != std::string_view::npos)
        return false;
    const size_t colon = authority.find(':');
    if (colon < at)
        masker_.mark(begin + from + colon + 1, begin + from + at);
    return true;
}

// Whether no other quoted text is joined to the one ending at `after`: the
// next token is the end, ",", ")", ";" or a word that no quote follows (an
// introducer such as _utf8mb4'...' is taken as joined).
bool Reading::nothingJoins(size_t after) const
{
    while (after < text_.size() && isBlank(text_[after]))
        ++after;
    if (after >= text_.size())
        return true;
    const char c = text_[after];
    if (c == ',' || c == ')' || c == ';')
        return true;
    if (!isAsciiLetter(c) && c != '_')
        return false;
    while (after < text_.size() && isAsciiWordChar(text_[after]))
        ++after;
    return after >= text_.size() || (text_[after] != '\'' && text_[after] != '"' && text_[after] != '`');
}

// ---- all readings -------------------------------------------------------------

// Whether a byte above 0x7F comes right before some `c` in the text.
bool Masker::highByteBefore(char c) const
{
    for (size_t at = text_.find(c, 1); at != std::string_view::npos; at = text_.find(c, at + 1))
        if (IsHighByte(text_[at - 1]))
            return true;
    return false;
}

// The dialects to read in: every sql_mode, since the one the text was read
// in is not known; and where a byte above 0x7F comes before a backslash or a
// back quote, also each multi-byte set in which that pair is one character.
std::vector<Dialect> Masker::dialects() const
{
    const bool pairs = highByteBefore('\\') || highByteBefore('`');
    std::vector<Dialect> out;
    for (bool escapes : {true, false})
        for (bool ansi : {false, true})
            for (MultiByte form : {MultiByte::None, MultiByte::Gbk, MultiByte::Big5, MultiByte::Sjis})
                if (form == MultiByte::None || pairs)
                    out.push_back({escapes, ansi, form});
    return out;
}

void Masker::mark(size_t begin, size_t end)
{
    spans_.push_back({begin, end});
}

// The server writes SET PASSWORD with the account name as it is, so its
// quotes need not pair: everything after the last '=' is masked, a quoted
// value keeping its quotes.
void Masker::maskAfterLastEquals()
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
    mark(begin, end);
}

ServerReading Masker::run()
{
    ServerReading out;
    out.ends = ServerStates::anywhere();
    if (!settings_.start.isPlain())
    {
        out.spans.push_back({0, text_.size()});
        return out;
    }
    for (const Dialect & dialect : dialects())
        schedule(0, ReadState{.dialect = dialect});
    while (!todo_.empty() && !overBudget_)
    {
        const Pending next = *todo_.begin();
        todo_.erase(todo_.begin());
        Reading(*this, text_, next.first, next.second).run();
    }
    if (overBudget_)
    {
        out.spans.push_back({0, text_.size()}); // too many readings to follow: nothing is shown
        return out;
    }
    if (setPassword_)
        maskAfterLastEquals();
    out.spans = std::move(spans_);
    return out;
}

// The bit of one state.
std::uint64_t stateBit(ServerPlace place, bool executable, bool secret)
{
    return std::uint64_t(1) << ((static_cast<unsigned>(place) * 2 + (executable ? 1 : 0)) * 2 + (secret ? 1 : 0));
}

constexpr unsigned kStateCount = static_cast<unsigned>(ServerPlace::Count) * 4;

} // namespace

ServerStates ServerStates::plain()
{
    ServerStates s;
    s.add(ServerPlace::Sql, false, false);
    return s;
}

ServerStates ServerStates::anywhere()
{
    ServerStates s;
    for (unsigned place = 0; place < static_cast<unsigned>(ServerPlace::Count); ++place)
        for (bool executable : {false, true})
            s.add(static_cast<ServerPlace>(place), executable, true);
    return s;
}

ServerStates ServerStates::fromBits(std::uint64_t bits)
{
    ServerStates s;
    s.bits_ = bits & ((std::uint64_t(1) << kStateCount) - 1);
    return s;
}

void ServerStates::add(ServerPlace place, bool executable, bool secret)
{
    bits_ |= stateBit(place, executable, secret);
}

bool ServerStates::has(ServerPlace place, bool executable, bool secret) const
{
    return (bits_ & stateBit(place, executable, secret)) != 0;
}

bool ServerStates::isPlain() const
{
    return *this == plain();
}

ServerReading ReadAsServer(std::string_view text, const ServerReadOptions & options)
{
    return Masker(text, options).run();
}

std::string RenderMasked(std::string_view text, std::vector<MaskSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const MaskSpan & a, const MaskSpan & b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t k = 0; k < spans.size();)
    {
        // One run: this span and every later one that overlaps or touches it.
        const size_t begin = std::max(std::min(spans[k].begin, text.size()), copied);
        size_t end = std::max(std::min(spans[k].end, text.size()), begin);
        for (++k; k < spans.size() && spans[k].begin <= end; ++k)
            end = std::max(end, std::min(spans[k].end, text.size()));
        out.append(text.substr(copied, begin - copied));
        out += kMasked;
        copied = end;
    }
    out.append(text.substr(copied));
    return out;
}

std::string MaskAsServer(std::string_view text, const ServerReadOptions & options)
{
    if (options.start.isPlain() && !MayHoldSecret(text))
        return std::string(text);
    return RenderMasked(text, ReadAsServer(text, options).spans);
}

} // namespace sqlmask
