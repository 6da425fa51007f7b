// One server reading: the tokens of a text as the server reads them in one
// dialect, from one place on. Where the server may read a byte in two ways
// (a setting not chosen yet, a byte that may lead a two-byte character, a
// comment that may be executable), the reading forks.

#include <algorithm>
#include <string>
#include <utility>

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
// other single-byte sets such a byte separates words.
void Reading::word(CodeUnits units)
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
    while (at_ < text_.size() && (IsAsciiWordByte(text_[at_]) || IsHighByte(text_[at_]) || text_[at_] == '.'))
        ++at_;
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

} // namespace sqlmask
