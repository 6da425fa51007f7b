/*
 * Cuts a byte range into tokens. nextTokenImpl dispatches on the first byte of each token and
 * hands the longer forms (comments, quoted runs, numbers, here-documents, words) to helper
 * methods, which end by calling make to move the read position. nextToken wraps that dispatch: it
 * marks the token that crosses the size limit and remembers the last significant token type, which
 * lexNumber reads to tell a Dot or a tuple index from a number. Executable comments produce no
 * token of their own: a flag records that one is open, its opening marks are skipped, and its
 * closing marks are dropped later. Free functions scan quoted runs, nested block comments and
 * Unicode white space, and a lazily built index finds here-document delimiters.
 */
#include "parser/lexer.h"

#include <algorithm>
#include <cstring>

#include "common/hex.h"

namespace vexo::sql
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isWordChar(char c)
{
    return isAlpha(c) || isDigit(c) || c == '_';
}
bool isAsciiBlank(char c)
{
    // The range '\t'..'\r' covers tab, newline, vertical tab, form feed and carriage return, the
    // same bytes as the white-space case in nextTokenImpl.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool startsWith(const char * pos, const char * end, const char * text, size_t n)
{
    // The remaining length is checked first, so memcmp never reads past end.
    return static_cast<size_t>(end - pos) >= n && std::memcmp(pos, text, n) == 0;
}

/// Skips one group of digits. An underscore is taken only inside the group
/// and only when a digit of the same kind follows it.
const char * skipDigitGroup(const char * pos, const char * end, bool hex)
{
    // Hex groups take any byte that isHexDigit accepts; every other group, binary included, takes
    // decimal digits.
    auto is_digit = [hex](char c) { return hex ? isHexDigit(c) : isDigit(c); };
    // start lets a leading underscore stop the group at once. "1_000" is read whole, while "_1",
    // "1_" and "1__2" each stop before their first underscore ("1__2" yields only "1", because
    // that underscore is followed by another underscore, not a digit).
    const char * start = pos;
    while (pos < end)
    {
        if (is_digit(*pos))
            ++pos;
        else if (*pos == '_' && pos != start && pos + 1 < end && is_digit(pos[1]))
            ++pos;
        else
            break;
    }
    return pos;
}

bool endsDotAccess(TokenType prev)
{
    // A dot after these tokens is member or tuple access, so lexNumber makes it a Dot even when a
    // digit follows. In "t.1" the dot after BareWord "t" is a Dot, and the "1" after it is then
    // read as a tuple index.
    return prev == TokenType::BareWord || prev == TokenType::Number || prev == TokenType::QuotedIdentifier
        || prev == TokenType::ClosingRoundBracket || prev == TokenType::ClosingSquareBracket;
}

}

Token Lexer::make(TokenType type, const char * token_begin, const char * token_end)
{
    // The helpers return through make, so the read position moves to the end of the token they
    // return. The paths that build a Token directly either set _pos themselves or return
    // EndOfStream at _end.
    _pos = token_end;
    return Token(type, token_begin, token_end);
}

Token Lexer::nextToken()
{
    Token token = nextTokenImpl();
    // The limit is measured from the start of the text to the token's end, so the token that
    // crosses it is the one flagged. With a limit of 10, a word that ends at offset 12 becomes
    // ErrorMaxQuerySizeExceeded.
    if (_max_query_size != 0 && static_cast<size_t>(token._end - _begin) > _max_query_size)
        token._type = TokenType::ErrorMaxQuerySizeExceeded;
    if (token.isSignificant())
        _prev_significant_token_type = token._type;
    return token;
}

Token Lexer::nextTokenImpl()
{
    /// A loop rather than recursion: executable comments restart lexing
    /// after their opening or closing marks, any number of times.
    while (true)
    {
        // At or past the end, each call returns an empty EndOfStream token at _end and leaves _pos
        // where it is.
        if (_pos >= _end)
            return Token(TokenType::EndOfStream, _end, _end);

        // Inside an executable comment the only extra work is spotting its closing marks; any
        // other text is lexed as ordinary SQL by the switch below.
        if (_mysql_exec_comment_state)
        {
            // A single byte left inside an open executable comment cannot close it, so it becomes
            // an Error token that runs to the end.
            if (_end - _pos < 2)
                return make(TokenType::Error, _pos, _end);
            if (_pos[0] == '*' && _pos[1] == '/')
            {
                // The closing marks produce no token; clearing the flag and looping lexes whatever
                // follows them.
                _pos += 2;
                _mysql_exec_comment_state = false;
                continue;
            }
        }

        const char * const token_begin = _pos;
        const char * const next = _pos + 1;
        // next may equal _end, so the checks of *next in the one-byte cases are guarded by
        // has_next.
        const bool has_next = next < _end;
        switch (*_pos)
        {
            case ' ':
            case '\t':
            case '\n':
            case '\v':
            case '\f':
            case '\r':
            {
                // The run takes only ASCII blanks; Unicode spaces are gathered by lexOther through
                // skipWhitespacesUTF8.
                const char * p = _pos;
                while (p < _end && isAsciiBlank(*p))
                    ++p;
                return make(TokenType::Whitespace, token_begin, p);
            }
            case '(':
                return make(TokenType::OpeningRoundBracket, token_begin, next);
            case ')':
                return make(TokenType::ClosingRoundBracket, token_begin, next);
            case '[':
                return make(TokenType::OpeningSquareBracket, token_begin, next);
            case ']':
                return make(TokenType::ClosingSquareBracket, token_begin, next);
            case '{':
                return make(TokenType::OpeningCurlyBrace, token_begin, next);
            case '}':
                return make(TokenType::ClosingCurlyBrace, token_begin, next);
            case ',':
                return make(TokenType::Comma, token_begin, next);
            case ';':
                return make(TokenType::Semicolon, token_begin, next);
            case '*':
                return make(TokenType::Asterisk, token_begin, next);
            case '+':
                return make(TokenType::Plus, token_begin, next);
            case '%':
                return make(TokenType::Percent, token_begin, next);
            case '?':
                return make(TokenType::QuestionMark, token_begin, next);
            case '-':
                if (has_next && *next == '>')
                    return make(TokenType::Arrow, token_begin, next + 1);
                // A double minus opens a line comment with no space required after it.
                if (has_next && *next == '-')
                    return lexLineComment(token_begin);
                return make(TokenType::Minus, token_begin, next);
            case '/':
                if (has_next && *next == '/')
                    return lexLineComment(token_begin);
                if (startsWith(token_begin, _end, "/*!", 3))
                {
                    // An empty result means the opening marks were consumed and lexing goes on
                    // inside the body, so the loop restarts instead of returning.
                    if (auto token = lexExecutableComment(token_begin))
                        return *token;
                    continue;
                }
                if (has_next && *next == '*')
                    return lexBlockComment(token_begin);
                return make(TokenType::Slash, token_begin, next);
            case '#':
                // '#' opens a line comment only before a space or '!'; any other '#' is a one-byte
                // Error.
                if (has_next && (*next == ' ' || *next == '!'))
                    return lexLineComment(token_begin);
                return make(TokenType::Error, token_begin, next);
            case '!':
                if (has_next && *next == '=')
                    return make(TokenType::NotEquals, token_begin, next + 1);
                return make(TokenType::ErrorSingleExclamationMark, token_begin, next);
            case '<':
                // The three-byte "<=>" is tested before "<=", so it is not cut into LessOrEquals
                // and Greater.
                if (startsWith(token_begin, _end, "<=>", 3))
                    return make(TokenType::Spaceship, token_begin, token_begin + 3);
                if (has_next && *next == '=')
                    return make(TokenType::LessOrEquals, token_begin, next + 1);
                if (has_next && *next == '>')
                    return make(TokenType::NotEquals, token_begin, next + 1);
                return make(TokenType::Less, token_begin, next);
            case '>':
                if (has_next && *next == '=')
                    return make(TokenType::GreaterOrEquals, token_begin, next + 1);
                return make(TokenType::Greater, token_begin, next);
            case '=':
                // "=" and "==" both give Equals; only the token's length differs.
                if (has_next && *next == '=')
                    return make(TokenType::Equals, token_begin, next + 1);
                return make(TokenType::Equals, token_begin, next);
            case ':':
                if (has_next && *next == ':')
                    return make(TokenType::DoubleColon, token_begin, next + 1);
                return make(TokenType::Colon, token_begin, next);
            case '@':
                if (has_next && *next == '@')
                    return make(TokenType::DoubleAt, token_begin, next + 1);
                return make(TokenType::At, token_begin, next);
            case '|':
                if (has_next && *next == '|')
                    return make(TokenType::Concatenation, token_begin, next + 1);
                return make(TokenType::PipeMark, token_begin, next);
            case '\\':
                if (has_next && *next == 'G')
                    return make(TokenType::VerticalDelimiter, token_begin, next + 1);
                return make(TokenType::Error, token_begin, next);
            case '\'':
                return lexQuoted(token_begin, '\'', TokenType::ErrorSingleQuoteIsNotClosed);
            case '"':
                return lexQuoted(token_begin, '"', TokenType::ErrorDoubleQuoteIsNotClosed);
            case '`':
                return lexQuoted(token_begin, '`', TokenType::ErrorBackQuoteIsNotClosed);
            case 'x':
            case 'X':
                // An x'...' or b'...' literal needs the letter, a quote and at least one more
                // byte; otherwise the letter starts an ordinary word in lexOther.
                if (_end - token_begin >= 3 && *next == '\'')
                    return lexBitOrHexString(token_begin, true);
                return lexOther(token_begin);
            case 'b':
            case 'B':
                if (_end - token_begin >= 3 && *next == '\'')
                    return lexBitOrHexString(token_begin, false);
                return lexOther(token_begin);
            case '$':
                return lexHereDocOrDollar(token_begin);
            case '.':
            // A leading '.' goes to lexNumber as well, which decides between Dot and a number that
            // starts with its fraction.
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return lexNumber(token_begin);
            default:
                return lexOther(token_begin);
        }
    }
}

Token Lexer::lexLineComment(const char * token_begin)
{
    // The comment stops before the newline, which is left for the next Whitespace token; with no
    // newline it runs to the end of the text.
    const void * newline = std::memchr(token_begin, '\n', static_cast<size_t>(_end - token_begin));
    const char * comment_end = newline ? static_cast<const char *>(newline) : _end;
    return make(TokenType::Comment, token_begin, comment_end);
}

Token Lexer::lexBlockComment(const char * token_begin)
{
    const char * stop = nullptr;
    if (const char * comment_end = scanNestedComment(token_begin + 2, _end, stop))
        return make(TokenType::Comment, token_begin, comment_end);
    return make(TokenType::ErrorMultilineCommentIsNotClosed, token_begin, _end);
}

std::optional<Token> Lexer::lexExecutableComment(const char * token_begin)
{
    const char * p = token_begin + 3;
    if (p == _end)
        return make(TokenType::EndOfStream, _end, _end);

    if (!isDigit(*p))
    {
        /// /*! body */: the body is SQL.
        _mysql_exec_comment_state = true;
        _pos = p;
        return std::nullopt;
    }

    const char * digits_end = p;
    while (digits_end < p + 5 && digits_end < _end && isDigit(*digits_end))
        ++digits_end;
    if (_end - p < 6 || digits_end - p < 5)
    {
        /// A malformed version: the error covers the rest of the text, but
        /// lexing resumes right after the digits read.
        _pos = digits_end;
        return Token(TokenType::Error, token_begin, _end);
    }

    // The five digits form a decimal number, such as 50700 from "50700", which is compared with
    // the lexer's version.
    uint64_t version = 0;
    for (const char * d = p; d < digits_end; ++d)
        version = version * 10 + static_cast<uint64_t>(*d - '0');

    const char * body = digits_end;
    if (_mysql_version >= version || _end - body < 2)
    {
        _mysql_exec_comment_state = true;
        _pos = body;
        return std::nullopt;
    }

    /// A comment meant for a newer server: skip it, nested like a block comment.
    const char * stop = body;
    // stop starts at body; when no closing marks are found, it receives the point where the scan
    // ended.
    if (const char * comment_end = scanNestedComment(body, _end, stop))
        return make(TokenType::Comment, token_begin, comment_end);
    _mysql_exec_comment_state = true;
    // When the comment is not closed, lexing resumes at that point with the flag set. The next
    // call then yields EndOfStream or, with one byte left, an Error token.
    _pos = stop;
    return std::nullopt;
}

Token Lexer::lexQuoted(const char * token_begin, char quote, TokenType error_type)
{
    // The scan starts after the opening quote. Only single quotes give StringLiteral; double
    // quotes and backquotes give QuotedIdentifier.
    if (const char * token_end = scanQuoted(token_begin + 1, _end, quote))
        return make(quote == '\'' ? TokenType::StringLiteral : TokenType::QuotedIdentifier, token_begin, token_end);
    // An unclosed run becomes the quote's own error token, covering the rest of the text.
    return make(error_type, token_begin, _end);
}

Token Lexer::lexBitOrHexString(const char * token_begin, bool hex)
{
    const char * p = token_begin + 2;
    // Only hex digits, or only 0 and 1, may stand between the quotes. X'1F' closes, while B'12'
    // stops at '2' and becomes an unclosed-quote error to the end of the text.
    while (p < _end && (hex ? isHexDigit(*p) : (*p == '0' || *p == '1')))
        ++p;
    if (p < _end && *p == '\'')
        return make(TokenType::StringLiteral, token_begin, p + 1);
    return make(TokenType::ErrorSingleQuoteIsNotClosed, token_begin, _end);
}

Token Lexer::lexHereDocOrDollar(const char * token_begin)
{
    const char * after = token_begin + 1;
    // A second '$' ends the opening delimiter. In "$tag$..." the delimiter is "$tag$", and its
    // closing copy is searched for from just after it.
    const void * second = std::memchr(after, '$', static_cast<size_t>(_end - after));
    if (second)
    {
        const char * delimiter_end = static_cast<const char *>(second) + 1;
        std::string_view delimiter(token_begin, static_cast<size_t>(delimiter_end - token_begin));
        // The index is built once per lexer unless a shared one was passed in. It covers the text
        // from this '$' to the end, and later searches always start further on.
        if (!_here_docs)
        {
            _own_here_docs = std::make_unique<HereDocIndex>(token_begin, _end);
            _here_docs = _own_here_docs.get();
        }
        // The HereDoc token ends after the closing delimiter. In "$a$x$a$" the delimiter "$a$" is
        // found again at offset 4, so the token spans all seven bytes.
        if (const char * closing = _here_docs->findDelimiter(delimiter, delimiter_end))
            return make(TokenType::HereDoc, token_begin, closing + delimiter.size());
    }
    // With no closing delimiter, a '$' that is not followed by a word byte is a lone DollarSign;
    // otherwise it starts a word such as "$1" in lexOther.
    if (after == _end || !isWordChar(*after))
        return make(TokenType::DollarSign, token_begin, after);
    return lexOther(token_begin);
}

Token Lexer::lexNumber(const char * token_begin)
{
    const char * p = token_begin;
    bool hex = false;

    if (*p == '.')
    {
        // A dot is a Dot unless it opens the text, or is followed by a digit without coming after
        // a name, number, quoted name or closing bracket. "a.b" and "t.1" give Dot; ".5" after "="
        // starts a number.
        if (p != _begin && (p + 1 == _end || !isDigit(p[1]) || endsDotAccess(_prev_significant_token_type)))
            return make(TokenType::Dot, token_begin, p + 1);
        /// A number that starts with its fraction: ".5".
        p = skipDigitGroup(p + 1, _end, false);
    }
    else if (_prev_significant_token_type == TokenType::Dot)
    {
        /// Tuple access such as x.1.2: plain digits only, no fraction or exponent.
        return finishNumber(token_begin, skipDigitGroup(p, _end, false));
    }
    else
    {
        // 0x needs a hex digit after it and 0b a binary digit; otherwise the 0 is an ordinary
        // decimal group. For "0xZ", only "0" is read here, and finishNumber then turns "0xZ" into
        // a BareWord.
        if (_end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isHexDigit(p[2]))
        {
            hex = true;
            p = skipDigitGroup(p + 2, _end, true);
        }
        else if (_end - p >= 3 && p[0] == '0' && (p[1] == 'b' || p[1] == 'B') && (p[2] == '0' || p[2] == '1'))
            p = skipDigitGroup(p + 2, _end, false);
        else
            p = skipDigitGroup(p, _end, false);

        // After the integer part, a dot always starts the fraction, read in the same base, so
        // "1.5" and "0x1.8" are each one token.
        if (p < _end && *p == '.')
            p = skipDigitGroup(p + 1, _end, hex);
    }

    /// Exponent.
    if (_end - p >= 2 && (hex ? (*p == 'p' || *p == 'P') : (*p == 'e' || *p == 'E')))
    {
        ++p;
        if (_end - p >= 2 && (*p == '+' || *p == '-'))
            ++p;
        p = skipDigitGroup(p, _end, false);
    }
    return finishNumber(token_begin, p);
}

Token Lexer::finishNumber(const char * token_begin, const char * p)
{
    /// A number run into word characters is a word, or a malformed number
    /// when it holds '.', '+' or '-'.
    if (p < _end && isWordChar(*p))
    {
        while (p < _end && isWordChar(*p))
            ++p;
        // A byte in the run other than a word byte or '$' makes it ErrorWrongNumber. "1.5abc"
        // holds a '.' and is an error, while "123abc" is a BareWord.
        for (const char * c = token_begin; c < p; ++c)
            if (!isWordChar(*c) && *c != '$')
                return make(TokenType::ErrorWrongNumber, token_begin, p);
        return make(TokenType::BareWord, token_begin, p);
    }
    return make(TokenType::Number, token_begin, p);
}

Token Lexer::lexOther(const char * token_begin)
{
    const char c = *token_begin;
    // Words start with a letter, '_' or '$' and may hold '$' later; other non-ASCII bytes fall
    // through to the checks below.
    if (isAlpha(c) || c == '_' || c == '$')
    {
        const char * p = token_begin + 1;
        while (p < _end && (isWordChar(*p) || *p == '$'))
            ++p;
        return make(TokenType::BareWord, token_begin, p);
    }

    // This three-byte UTF-8 sequence is lexed as a Minus operator.
    if (c == '\xE2' && startsWith(token_begin, _end, "\xE2\x88\x92", 3))
        return make(TokenType::Minus, token_begin, token_begin + 3);

    // The remaining bytes are tried as Unicode white space. Anything else becomes a one-byte
    // Error, so an unrecognised multibyte character yields one Error token per byte.
    const char * blank_end = skipWhitespacesUTF8(token_begin, _end);
    if (blank_end > token_begin)
        return make(TokenType::Whitespace, token_begin, blank_end);
    return make(TokenType::Error, token_begin, token_begin + 1);
}

const char * HereDocIndex::findDelimiter(std::string_view delimiter, const char * from)
{
    // The index is built on the first lookup only, so a lexer that never meets a here-document
    // does not scan for '$'.
    if (!_built)
        build();
    auto it = _starts.find(delimiter);
    if (it == _starts.end())
        return nullptr;
    // Each delimiter's positions are in text order, so a binary search finds the first one at or
    // after from.
    auto start = std::lower_bound(it->second.begin(), it->second.end(), from);
    return start == it->second.end() ? nullptr : *start;
}

void HereDocIndex::build()
{
    /// Every occurrence of "$tag$" (the tag holds no '$') is a pair of
    /// consecutive dollar signs; positions are recorded in text order.
    _built = true;
    // prev holds the last '$' seen. Each new '$' closes the candidate from prev through itself, so
    // every '$' both ends one candidate and starts the next: "$a$b$" records "$a$" at 0 and "$b$"
    // at 2.
    const char * prev = nullptr;
    for (const char * p = _begin; p < _end;)
    {
        const void * hit = std::memchr(p, '$', static_cast<size_t>(_end - p));
        if (!hit)
            break;
        const char * dollar = static_cast<const char *>(hit);
        if (prev)
            _starts[std::string_view(prev, static_cast<size_t>(dollar - prev) + 1)].push_back(prev);
        prev = dollar;
        p = dollar + 1;
    }
}

namespace
{

/// Length of the white-space character at `pos`, or 0.
size_t whitespaceLength(const char * pos, const char * end)
{
    const auto * p = reinterpret_cast<const unsigned char *>(pos);
    const size_t left = static_cast<size_t>(end - pos);
    // ASCII blanks take one byte. The rest are multibyte UTF-8 sequences matched byte by byte,
    // each after a length test, so no read goes past end.
    if (isAsciiBlank(*pos))
        return 1;
    if (left >= 2 && p[0] == 0xC2 && (p[1] == 0x85 || p[1] == 0xA0))
        return 2;
    if (left < 3)
        return 0;
    switch (p[0])
    {
        case 0xE1:
            return p[1] == 0xA0 && p[2] == 0x8E ? 3 : 0; /// U+180E
        case 0xE2:
            if (p[1] == 0x80)
                return (p[2] >= 0x80 && p[2] <= 0x8D) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF ? 3 : 0;
            if (p[1] == 0x81)
                return p[2] == 0x9F || p[2] == 0xA0 ? 3 : 0; /// U+205F, U+2060
            return 0;
        case 0xE3:
            return p[1] == 0x80 && p[2] == 0x80 ? 3 : 0; /// U+3000
        case 0xEF:
            return p[1] == 0xBB && p[2] == 0xBF ? 3 : 0; /// U+FEFF
        default:
            return 0;
    }
}

}

const char * skipWhitespacesUTF8(const char * pos, const char * end)
{
    while (pos < end)
    {
        // A zero length ends the run, so a truncated multibyte sequence at the end is left in
        // place.
        size_t length = whitespaceLength(pos, end);
        if (length == 0)
            break;
        pos += length;
    }
    return pos;
}

const char * scanNestedComment(const char * pos, const char * end, const char *& stop)
{
    size_t depth = 1;
    return scanNestedComment(pos, end, depth, stop);
}

const char * scanNestedComment(const char * pos, const char * end, size_t & depth, const char *& stop)
{
    // Each mark needs two bytes, so a final single byte is never examined, and stop ends at most
    // one byte before end.
    while (end - pos >= 2)
    {
        if (pos[0] == '/' && pos[1] == '*')
        {
            ++depth;
            pos += 2;
        }
        else if (pos[0] == '*' && pos[1] == '/')
        {
            pos += 2;
            if (--depth == 0)
                return pos;
        }
        else
            ++pos;
    }
    stop = pos;
    return nullptr;
}

const char * scanQuoted(const char * pos, const char * end, char quote)
{
    while (pos < end)
    {
        const char * hit = pos;
        // The inner loop passes over ordinary bytes; only the quote and the backslash need
        // handling.
        while (hit < end && *hit != quote && *hit != '\\')
            ++hit;
        if (hit >= end)
            break;
        /// A backslash takes the byte after it; a doubled quote stands for itself.
        if (*hit == '\\' || (hit + 1 < end && hit[1] == quote))
        {
            // Both cases skip two bytes, so 'it''s' and 'a\'b' each close at their final quote. A
            // backslash as the last byte leaves the run unclosed.
            pos = hit + 2;
            continue;
        }
        return hit + 1;
    }
    return nullptr;
}

const char * getTokenName(TokenType type)
{
    switch (type)
    {
// The macro returns each enumerator's own spelling, so a TokenType without a line here is reported
// as "Unknown".
#define VEXO_TOKEN_NAME(NAME)                                                                                          \
    case TokenType::NAME:                                                                                              \
        return #NAME;
        VEXO_TOKEN_NAME(Whitespace)
        VEXO_TOKEN_NAME(Comment)
        VEXO_TOKEN_NAME(BareWord)
        VEXO_TOKEN_NAME(Number)
        VEXO_TOKEN_NAME(StringLiteral)
        VEXO_TOKEN_NAME(QuotedIdentifier)
        VEXO_TOKEN_NAME(OpeningRoundBracket)
        VEXO_TOKEN_NAME(ClosingRoundBracket)
        VEXO_TOKEN_NAME(OpeningSquareBracket)
        VEXO_TOKEN_NAME(ClosingSquareBracket)
        VEXO_TOKEN_NAME(OpeningCurlyBrace)
        VEXO_TOKEN_NAME(ClosingCurlyBrace)
        VEXO_TOKEN_NAME(Comma)
        VEXO_TOKEN_NAME(Semicolon)
        VEXO_TOKEN_NAME(VerticalDelimiter)
        VEXO_TOKEN_NAME(Dot)
        VEXO_TOKEN_NAME(Asterisk)
        VEXO_TOKEN_NAME(HereDoc)
        VEXO_TOKEN_NAME(DollarSign)
        VEXO_TOKEN_NAME(Plus)
        VEXO_TOKEN_NAME(Minus)
        VEXO_TOKEN_NAME(Slash)
        VEXO_TOKEN_NAME(Percent)
        VEXO_TOKEN_NAME(Arrow)
        VEXO_TOKEN_NAME(QuestionMark)
        VEXO_TOKEN_NAME(Colon)
        VEXO_TOKEN_NAME(DoubleColon)
        VEXO_TOKEN_NAME(Equals)
        VEXO_TOKEN_NAME(NotEquals)
        VEXO_TOKEN_NAME(Less)
        VEXO_TOKEN_NAME(Greater)
        VEXO_TOKEN_NAME(LessOrEquals)
        VEXO_TOKEN_NAME(GreaterOrEquals)
        VEXO_TOKEN_NAME(Spaceship)
        VEXO_TOKEN_NAME(PipeMark)
        VEXO_TOKEN_NAME(Concatenation)
        VEXO_TOKEN_NAME(At)
        VEXO_TOKEN_NAME(DoubleAt)
        VEXO_TOKEN_NAME(EndOfStream)
        VEXO_TOKEN_NAME(Error)
        VEXO_TOKEN_NAME(ErrorMultilineCommentIsNotClosed)
        VEXO_TOKEN_NAME(ErrorSingleQuoteIsNotClosed)
        VEXO_TOKEN_NAME(ErrorDoubleQuoteIsNotClosed)
        VEXO_TOKEN_NAME(ErrorBackQuoteIsNotClosed)
        VEXO_TOKEN_NAME(ErrorSingleExclamationMark)
        VEXO_TOKEN_NAME(ErrorSinglePipeMark)
        VEXO_TOKEN_NAME(ErrorWrongNumber)
        VEXO_TOKEN_NAME(ErrorMaxQuerySizeExceeded)
#undef VEXO_TOKEN_NAME
    }
    // Reached only for values outside the listed enumerators.
    return "Unknown";
}

}
