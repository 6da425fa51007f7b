// The mode watch read byte by byte (see mode_watch_byte_by_byte.h).

#include "sqlmask/tests/mode_watch_byte_by_byte.h"

#include <optional>

#include "sqlmask/ascii.h"
#include "sqlmask/client_quoting.h"
#include "sqlmask/secret_words.h"

namespace sqlmask::byte_by_byte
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

} // namespace

bool ModeWatch::read(std::string_view bytes)
{
    if (set_)
        return true;
    const bool taken = hidden_.read(bytes);
    /// A read may end inside a word or a variable's name: it is read with
    /// the bytes after it.
    std::string_view piece = cut_.join(bytes);
    size_t word = 0;
    while (word < piece.size()
           && (IsAsciiWordByte(piece[piece.size() - 1 - word]) || piece[piece.size() - 1 - word] == '@'))
        ++word;
    piece = cut_.keep(piece, word <= kLongestCutWord ? word : 0);
    scope_.read(piece, bodies_);
    set_ = taken || (statements_.hasOpen() && statements_.openStatementMaySetMode(piece)) || pieceMaySetMode(piece);
    return set_;
}

// Each byte of the piece in turn: a word is judged where the byte after it
// ends it, a '@' where it stands.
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
    size_t wordStart = std::string_view::npos;
    for (size_t at = 0; at <= piece.size(); ++at)
    {
        if (at < piece.size() && IsAsciiWordByte(piece[at]))
        {
            if (wordStart == std::string_view::npos)
                wordStart = at;
            continue;
        }
        if (wordStart != std::string_view::npos)
        {
            const size_t size = at - wordStart;
            if (mode_watch::ModeStatements::Judged(piece[wordStart], size)
                && statements_.word(piece, wordStart, size, inBody(wordStart)))
                return true;
            wordStart = std::string_view::npos;
        }
        if (at < piece.size() && piece[at] == '@')
            statements_.variable(piece, at, inBody(at));
    }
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
        byte(piece[at_]);
    if (inBody_)
        bodies.push_back(piece.size());
    bodies_ = nullptr;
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
    /// The client's delimiter ends its statement wherever it stands in code.
    recent_ += c;
    if (recent_.size() > delimiter_.size())
        recent_.erase(0, 1);
    if (recent_ == delimiter_)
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
        if (word_.size() < kLongestWord)
            word_ += AsciiUpper(c);
        else
            word_.back() = '\0';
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
    const std::string word = std::move(word_);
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

// A DELIMITER line's argument read to its line's end.
void ModeWatch::Scope::delimiterLine()
{
    const std::optional<std::string> delimiter = mode_watch::CertainDelimiter(line_);
    unsure_ = unsure_ || !delimiter;
    if (delimiter)
        delimiter_ = *delimiter;
    recent_.clear();
    content_ = false;
    line_.clear();
}

// Every token marks where a body may begin or end.
void ModeWatch::Scope::token(std::string_view word, char punctuation)
{
    tokens_.token(word, punctuation);
    mark(at_);
}

void ModeWatch::Scope::endClientStatement()
{
    tokens_.clientStatementEnds();
    content_ = false;
    recent_.clear();
    executable_ = false;
}

} // namespace sqlmask::byte_by_byte
