// Whether a script may have set a mode that moves quotes (see mode_watch.h).

#include "sqlmask/mode_watch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "sqlmask/ascii.h"
#include "sqlmask/client_quoting.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isWordByte(char c)
{
    return IsAsciiWordByte(c) || static_cast<unsigned char>(c) >= 0x80;
}

// How the watch's pass over a piece takes a byte: a word's, '@', ';', or
// one the hidden global mode reads on its own ('\\', above 0x7F); the rest
// changes nothing.
enum Kind : std::uint8_t
{
    Plain,
    Word,
    At,
    Semicolon,
    Hidden
};

constexpr std::array<Kind, 256> kinds()
{
    std::array<Kind, 256> table{};
    for (size_t b = 0; b < table.size(); ++b)
    {
        const char c = static_cast<char>(b);
        table[b] = IsAsciiWordByte(c) ? Word
            : c == '@'                ? At
            : c == ';'                ? Semicolon
            : c == '\\' || b >= 0x80  ? Hidden
                                      : Plain;
    }
    return table;
}

constexpr std::array<Kind, 256> kKinds = kinds();

Kind kindOf(char c)
{
    return kKinds[static_cast<unsigned char>(c)];
}

// By a word's first byte, the lengths (a bit each, 9 for any longer) at
// which it may be looked at closer: PREPARE, EXECUTE and SQL_MODE, and the
// hidden global mode's own words, by their first letters; any length where
// it begins with a digit (the hidden global mode drops it) or '$'.
constexpr std::array<std::uint16_t, 256> judgedLengths()
{
    std::array<std::uint16_t, 256> table{};
    for (size_t b = 0; b < table.size(); ++b)
    {
        const char lower = static_cast<char>(b | 0x20);
        if ((b >= '0' && b <= '9') || b == '$')
        {
            table[b] = 0x3FF;
            continue;
        }
        if (!IsAsciiWordByte(static_cast<char>(b)))
            continue;
        if (lower == 'e' || lower == 'p')
            table[b] |= 1U << 7;
        else if (lower == 's')
            table[b] |= 1U << 8;
        for (size_t size = 1; size < 9; ++size)
            if (mode_watch::HiddenGlobalMode::mayBeOurs(size, static_cast<char>(b)))
                table[b] |= 1U << size;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kJudgedLengths = judgedLengths();

bool mayBeJudged(std::uint16_t lengths, size_t size)
{
    return lengths != 0 && (lengths >> std::min<size_t>(size, 9) & 1U) != 0;
}

} // namespace

bool ModeWatch::read(std::string_view bytes)
{
    if (set_)
        return true;
    /// A read may end inside a word or a variable's name: it is read with
    /// the bytes after it.
    const std::string_view text = cut_.join(bytes);
    size_t word = 0;
    while (word < text.size() && (IsAsciiWordByte(text[text.size() - 1 - word]) || text[text.size() - 1 - word] == '@'))
        ++word;
    const std::string_view piece = cut_.keep(text, word <= kLongestCutWord ? word : 0);
    scope_.read(piece, bodies_);
    set_ = (statements_.hasOpen() && statements_.openStatementMaySetMode(piece)) || pieceMaySetMode(piece);
    if (!set_ && piece.size() < text.size())
    {
        /// The hidden global mode reads every byte once: the kept word only
        /// for this read's answer, again with the next read.
        mode_watch::HiddenGlobalMode ahead = hidden_;
        set_ = ahead.read(text.substr(piece.size()));
    }
    return set_;
}

// The piece's words and '@'s for the statements, and its bytes for the
// hidden global mode, in one pass. While the hidden global mode holds
// nothing open, the bytes that are no word's, ';', '\\' or above 0x7F are
// passed over, and so is a word that changes nothing for it (told of where
// a '\\' or a byte above 0x7F follows it).
bool ModeWatch::pieceMaySetMode(std::string_view piece)
{
    size_t range = 0;
    /// Whether `at` is inside a body (the ranges are in order, and so are the calls).
    const auto inBody = [&](size_t at) {
        while (range < bodies_.size() && bodies_[range] <= at)
            ++range;
        return range % 2 == 1;
    };
    statements_.startPiece();
    const char * const bytes = piece.data();
    const size_t size = piece.size();
    bool idle = hidden_.idle();
    bool quiet = hidden_.quiet();
    /// Where the last word passed over ends.
    size_t passedEnd = std::string_view::npos;
    /// A word passed over is told of at a backslash or a byte above 0x7F
    /// right after it, or at the piece's end (a read ends inside it).
    const auto passedWordBefore = [&](size_t at) {
        size_t from = at;
        while (from > 0 && IsAsciiWordByte(bytes[from - 1]))
            --from;
        return std::string_view(bytes + from, at - from);
    };
    for (size_t at = 0; at < size;)
    {
        Kind kind = kindOf(bytes[at]);
        if (kind == Plain && idle)
        {
            do
                ++at;
            while (at < size && (kind = kindOf(bytes[at])) == Plain);
            if (at == size)
                break;
        }
        if (kind == Word)
        {
            const std::uint16_t lengths = kJudgedLengths[static_cast<unsigned char>(bytes[at])];
            size_t end = at + 1;
            while (end < size && IsAsciiWordByte(bytes[end]))
                ++end;
            if (quiet && !mayBeJudged(lengths, end - at))
            {
                passedEnd = end;
                at = end;
                continue;
            }
            const std::string_view word(bytes + at, end - at);
            if (mode_watch::ModeStatements::Judged(word[0], word.size())
                && statements_.word(piece, at, word.size(), inBody(at)))
                return true;
            if (quiet && mode_watch::HiddenGlobalMode::passesOver(word))
            {
                passedEnd = end;
                at = end;
                continue;
            }
            if (idle && end < size && static_cast<unsigned char>(bytes[end]) < 0x80)
                hidden_.word(word, bytes[end] == '\\');
            else
                hidden_.read(word);
            if (hidden_.taken())
                return true;
            idle = hidden_.idle();
            quiet = hidden_.quiet();
            at = end;
            continue;
        }
        if (kind == At)
            statements_.variable(piece, at, inBody(at));
        else if (kind == Semicolon && idle)
        {
            hidden_.semicolon();
            quiet = true;
        }
        if (!idle || kind == Hidden)
        {
            if (passedEnd == at)
            {
                /// A backslash ends the word passed over; a byte above 0x7F joins it to a run.
                if (bytes[at] == '\\')
                    hidden_.word(passedWordBefore(at), true);
                else
                    hidden_.read(passedWordBefore(at));
            }
            if (hidden_.read(piece.substr(at, 1)))
                return true;
            idle = hidden_.idle();
            quiet = hidden_.quiet();
        }
        ++at;
    }
    if (passedEnd == size)
        hidden_.read(passedWordBefore(size));
    return false;
}

// ---- Scope: where the script's bytes stand.

void ModeWatch::Scope::read(std::string_view piece, std::vector<size_t> & bodies)
{
    bodies.clear();
    bodies_ = &bodies;
    inBody_ = false;
    if (utf8_)
    {
        /// A read may end inside a character: it is checked whole with the next.
        const std::string_view text = utf8Cut_.join(piece);
        utf8_ = isUtf8(utf8Cut_.keep(text, CutCharacterBytes(text)));
    }
    /// A body the last piece ended in goes on.
    mark(0);
    for (at_ = 0; at_ < piece.size(); ++at_)
    {
        byte(piece[at_]);
        at_ = skipRun(piece, at_ + 1) - 1;
    }
    if (inBody_)
        bodies.push_back(piece.size());
    bodies_ = nullptr;
}

// Where the run of bytes from `from` ends that byte() would read with no
// effect but on what it sets here: the rest of a quoted text, a comment, a
// word or blanks. Only the byte after such a run changes more.
size_t ModeWatch::Scope::skipRun(std::string_view piece, size_t from)
{
    size_t end = from;
    const char * const bytes = piece.data();
    const size_t size = piece.size();
    switch (lex_)
    {
        case Lex::Quoted:
            if (closing_ || escaped_)
                return from;
            if (quote_ == '`')
                while (end < size && bytes[end] != '`')
                    ++end;
            else
                while (end < size && bytes[end] != quote_ && bytes[end] != '\\')
                    ++end;
            break;
        case Lex::Comment:
            if (star_)
                return from;
            while (end < size && bytes[end] != '*')
                ++end;
            break;
        case Lex::LineComment:
            while (end < size && bytes[end] != '\n')
                ++end;
            break;
        case Lex::Code:
        {
            /// Code past the delimiter's one byte, no '/' or '-' pending.
            if (delimiter_.size() != 1 || slash_ || dash_)
                return from;
            const char delimiter = delimiter_[0];
            if (tokens_.other() && !inBody_)
                return otherRun(piece, from, delimiter);
            if (!word_.empty())
            {
                while (end < size && isWordByte(bytes[end]) && bytes[end] != delimiter)
                    ++end;
                word_.addUpper(piece.substr(from, end - from));
                content_ = true;
            }
            else if (from > 0 && isBlank(bytes[from - 1]))
            {
                while (end < size && isBlank(bytes[end]) && bytes[end] != delimiter)
                    ++end;
            }
            if (end == from)
                return from;
            previous_ = bytes[end - 1];
            break;
        }
        default:
            return from;
    }
    /// Only blanks on the line: a '\n' and then ' ' or '\t', or no byte
    /// but those since the last one.
    for (size_t at = end; at > from; --at)
    {
        const char c = bytes[at - 1];
        if (c == '\n')
        {
            lineBlank_ = true;
            break;
        }
        if (c != ' ' && c != '\t')
        {
            lineBlank_ = false;
            break;
        }
    }
    return end;
}

// The run of code from `from` in a statement that is no program or block
// (no head to follow, no body): words, blanks and punctuation but quotes,
// comments' marks, backslashes, ';' and the delimiter, read as byte() reads
// them. It ends before a byte left to byte(), and before the end of a word
// that may be DELIMITER.
size_t ModeWatch::Scope::otherRun(std::string_view piece, size_t from, char delimiter)
{
    size_t at = from;
    for (; at < piece.size(); ++at)
    {
        const char c = piece[at];
        if (c == delimiter)
            break;
        if (isWordByte(c))
        {
            if (word_.empty())
                wordAtLineStart_ = lineBlank_ && !content_;
            size_t end = at + 1;
            while (end < piece.size() && isWordByte(piece[end]) && piece[end] != delimiter)
                ++end;
            word_.addUpper(piece.substr(at, end - at));
            content_ = true;
            previous_ = piece[end - 1];
            lineBlank_ = false;
            at = end - 1;
            continue;
        }
        if (c == '#' || c == '/' || c == '-' || c == '\\' || c == ';')
            break;
        /// A quoted text closed in the piece, with the byte after it.
        size_t closed = 0;
        if (c == '\'' || c == '"' || c == '`')
        {
            closed = quotedEnd(piece, at);
            if (closed == 0)
                break;
        }
        if (!word_.empty())
        {
            if (word_.size() >= 9 && (wordAtLineStart_ || word_ == "DELIMITER"))
                break;
            word_.clear();
        }
        previous_ = c;
        if (c == '\n')
            lineBlank_ = true;
        else if (c != ' ' && c != '\t')
            lineBlank_ = false;
        if (!isBlank(c))
            content_ = true;
        /// Its closing quote leaves the line not blank.
        if (closed != 0)
            at = closed - 1;
    }
    return at;
}

// Just past the closing quote of the quoted text that opens at `at` (a
// doubled quote is none, a backslash escapes the next byte but in `...`),
// where the piece holds the byte after it: else 0.
size_t ModeWatch::Scope::quotedEnd(std::string_view piece, size_t at)
{
    const char quote = piece[at];
    size_t end = at + 1;
    while (end < piece.size())
    {
        const char c = piece[end];
        if (c == '\\' && quote != '`')
            end += 2;
        else if (c != quote)
            ++end;
        else if (end + 1 >= piece.size())
            return 0;
        else if (piece[end + 1] == quote)
            end += 2;
        else
            return end + 1;
    }
    return 0;
}

// The ranges change at `at` where the body begins or ends there.
void ModeWatch::Scope::mark(size_t at)
{
    const bool body = tokens_.body() && !unsure_ && utf8_;
    if (body == inBody_ || bodies_ == nullptr)
        return;
    bodies_->push_back(at);
    inBody_ = body;
}

void ModeWatch::Scope::byte(char c)
{
    const bool blankBefore = lineBlank_;
    if (c == '\n')
        lineBlank_ = true;
    else if (c != ' ' && c != '\t')
        lineBlank_ = false;
    switch (lex_)
    {
        case Lex::Code:
            code(c, blankBefore);
            return;
        case Lex::Quoted:
            if (closing_)
            {
                closing_ = false;
                if (c == quote_)
                    return;
                lex_ = Lex::Code;
                token({}, quote_ == '`' ? '`' : '\'');
                code(c, blankBefore);
                return;
            }
            if (escaped_)
                escaped_ = false;
            else if (c == '\\' && quote_ != '`')
                escaped_ = true;
            else if (c == quote_)
                closing_ = true;
            return;
        case Lex::LineComment:
            if (c == '\n')
                lex_ = Lex::Code;
            return;
        case Lex::Comment:
            if (star_ && c == '/')
                lex_ = Lex::Code;
            star_ = c == '*';
            return;
        case Lex::CommentOpen:
            if (c == '!' || c == 'M')
            {
                lex_ = c == '!' ? Lex::Version : Lex::CommentM;
                version_ = 0;
                versionDigits_ = 0;
                return;
            }
            lex_ = Lex::Comment;
            star_ = c == '*';
            return;
        case Lex::CommentM:
            if (c == '!')
            {
                lex_ = Lex::Version;
                return;
            }
            lex_ = Lex::Comment;
            star_ = c == '*';
            return;
        case Lex::Version:
            if (c >= '0' && c <= '9' && versionDigits_ < 6)
            {
                version_ = version_ * 10 + static_cast<unsigned>(c - '0');
                ++versionDigits_;
                return;
            }
            /// A comment for a later server than 10.11 is no code there.
            unsure_ = unsure_ || (versionDigits_ == 6 && version_ >= 101100);
            executable_ = true;
            lex_ = Lex::Code;
            code(c, blankBefore);
            return;
        case Lex::Dash:
            /// "--" and a blank, or "--" before a statement's first code, as the client reads it.
            if (isBlank(c) || !content_)
            {
                lex_ = c == '\n' ? Lex::Code : Lex::LineComment;
                return;
            }
            lex_ = Lex::Code;
            content_ = true;
            token({}, '-');
            code(c, blankBefore);
            return;
        case Lex::Backslash:
            lex_ = Lex::Code;
            if (c == 'g' || c == 'G' || c == 'c')
                endClientStatement();
            else
                unsure_ = true;
            mark(at_);
            return;
        case Lex::Delimiter:
            if (c == '\n')
            {
                delimiterLine();
                lex_ = Lex::Code;
            }
            else if (line_.size() > 255)
                unsure_ = true;
            else
                line_ += c;
            return;
    }
}

void ModeWatch::Scope::code(char c, bool blankBefore)
{
    /// The client's delimiter ends its statement wherever it stands in code
    /// (the last bytes of code are kept for one of more than one byte).
    bool delimiter = false;
    if (delimiter_.size() == 1)
        delimiter = c == delimiter_[0];
    else
    {
        recent_ += c;
        if (recent_.size() > delimiter_.size())
            recent_.erase(0, 1);
        delimiter = recent_ == delimiter_;
    }
    if (delimiter)
    {
        word_.clear();
        slash_ = false;
        dash_ = false;
        endClientStatement();
        mark(at_ + 1);
        return;
    }
    if (slash_)
    {
        slash_ = false;
        if (c == '*')
        {
            /// The client ends a comment inside an executable one at its second "*/".
            unsure_ = unsure_ || executable_;
            lex_ = Lex::CommentOpen;
            return;
        }
        content_ = true;
        token({}, '/');
    }
    if (dash_)
    {
        dash_ = false;
        if (c == '-')
        {
            lex_ = Lex::Dash;
            return;
        }
        content_ = true;
        token({}, '-');
    }
    if (isWordByte(c))
    {
        if (word_.empty())
            wordAtLineStart_ = blankBefore && !content_;
        content_ = true;
        word_.add(AsciiUpper(c));
        previous_ = c;
        return;
    }
    endToken();
    if (lex_ == Lex::Delimiter)
    {
        if (c == '\n')
        {
            delimiterLine();
            lex_ = Lex::Code;
        }
        return;
    }
    const char previous = previous_;
    previous_ = c;
    if (isBlank(c))
        return;
    switch (c)
    {
        case '\'':
        case '"':
        case '`':
            lex_ = Lex::Quoted;
            quote_ = c;
            content_ = true;
            return;
        case '#':
            lex_ = Lex::LineComment;
            return;
        case '/':
            if (executable_ && previous == '*')
                executable_ = false;
            else
                slash_ = true;
            return;
        case '-':
            dash_ = true;
            return;
        case '\\':
            lex_ = Lex::Backslash;
            return;
        case ';':
            content_ = true;
            tokens_.semicolon();
            mark(at_ + 1);
            return;
        default:
            content_ = true;
            token({}, c);
            return;
    }
}

// The word read ends: a DELIMITER line's, or a token.
void ModeWatch::Scope::endToken()
{
    if (word_.empty())
        return;
    /// The bytes stay where they are until the next word's.
    const std::string_view word = word_.view();
    word_.clear();
    const mode_watch::CodeWord read = mode_watch::ReadCodeWord(word, wordAtLineStart_);
    unsure_ = unsure_ || read.unsure;
    if (read.delimiterLine)
    {
        lex_ = Lex::Delimiter;
        line_.clear();
        content_ = false;
    }
    if (read.token)
        token(word, '\0');
}

// A DELIMITER line's argument read to its line's end: the delimiter, where
// the client reads it for certain.
void ModeWatch::Scope::delimiterLine()
{
    if (std::optional<std::string> delimiter = mode_watch::CertainDelimiter(line_))
        delimiter_ = std::move(*delimiter);
    else
        unsure_ = true;
    recent_.clear();
    content_ = false;
    line_.clear();
}

void ModeWatch::Scope::token(std::string_view word, char punctuation)
{
    tokens_.token(word, punctuation);
    /// No body starts or ends outside a program's or block's head.
    if (tokens_.program() || inBody_)
        mark(at_);
}

void ModeWatch::Scope::endClientStatement()
{
    tokens_.clientStatementEnds();
    content_ = false;
    recent_.clear();
    executable_ = false;
}

} // namespace sqlmask
