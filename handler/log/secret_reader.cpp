#include "handler/log/secret_reader.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "handler/log/loggable_text.h"

using vexo::sql::Lexer;
using vexo::sql::Token;
using vexo::sql::TokenType;

namespace
{

/// Comments inside comments are searched this many levels deep; a deeper
/// comment that holds a quote or a '$' is masked whole.
constexpr int MAX_COMMENT_DEPTH = 3;

bool wordIs(const Token & token, std::string_view word)
{
    return token.size() == word.size() && strncasecmp(token._begin, word.data(), word.size()) == 0;
}

bool endsInPassword(const Token & token)
{
    constexpr std::string_view suffix = "PASSWORD";
    return token.size() >= suffix.size() && strncasecmp(token._end - suffix.size(), suffix.data(), suffix.size()) == 0;
}

bool isQuote(char c)
{
    return c == '\'' || c == '"' || c == '`';
}

std::string_view view(const char * begin, const char * end)
{
    return {begin, static_cast<size_t>(end - begin)};
}

/// Strips the mark of an SQL or versioned comment, "!" or "M!" and the
/// version digits after it.
std::string_view withoutVersion(std::string_view body)
{
    if (body.starts_with("!"))
        body.remove_prefix(1);
    else if (body.starts_with("M!"))
        body.remove_prefix(2);
    else
        return body;
    while (!body.empty() && body.front() >= '0' && body.front() <= '9')
        body.remove_prefix(1);
    return body;
}

/// The body of a comment token (also of one left open): without its marks.
std::string_view commentBody(const Token & token)
{
    std::string_view text(token._begin, token.size());
    if (text.starts_with("#"))
        return text.substr(1);
    if (!text.starts_with("/*"))
        return text.substr(std::min<size_t>(2, text.size())); /// "--" or "//"
    text.remove_prefix(2);
    if (token._type == TokenType::Comment && text.ends_with("*/"))
        text.remove_suffix(2);
    return withoutVersion(text);
}

/// Where the text after `last`, the last token of a text ending at `end`, begins.
uint8_t placeAfter(const Token & last, const char * end)
{
    switch (last._type)
    {
        case TokenType::ErrorSingleQuoteIsNotClosed:
            return IN_APOSTROPHES;
        case TokenType::ErrorDoubleQuoteIsNotClosed:
            return IN_DOUBLE_QUOTES;
        case TokenType::ErrorBackQuoteIsNotClosed:
            return IN_BACKQUOTES;
        case TokenType::ErrorMultilineCommentIsNotClosed:
            return IN_BLOCK_COMMENT;
        case TokenType::Comment:
            return last._end == end && last._begin[1] != '*' ? IN_LINE_COMMENT : IN_SQL;
        default:
            return IN_SQL;
    }
}

/// Whether `token` may open a dollar-quoted text that the lexer found no
/// end for: a '$' with another '$' after it.
bool opensDollarQuote(const Token & token, const char * end)
{
    if (token._type != TokenType::DollarSign && (token._type != TokenType::BareWord || token._begin[0] != '$'))
        return false;
    const char * after = token._begin + 1;
    return std::memchr(after, '$', static_cast<size_t>(end - after)) != nullptr;
}

/// The part of a text at its beginning that lies in `place` (not IN_SQL),
/// and where plain SQL resumes after it (null when it never does).
struct Leading
{
    const char * end;
    const char * resume;
};

Leading leadingPart(const char * begin, const char * end, uint8_t place)
{
    const char * close = nullptr;
    switch (place)
    {
        case IN_APOSTROPHES:
        case IN_DOUBLE_QUOTES:
        case IN_BACKQUOTES:
        {
            const char quote = place == IN_APOSTROPHES ? '\'' : place == IN_DOUBLE_QUOTES ? '"' : '`';
            close = vexo::sql::scanQuoted(begin, end, quote);
            return {close ? close - 1 : end, close};
        }
        case IN_BLOCK_COMMENT:
        {
            const char * stop = nullptr;
            close = vexo::sql::scanNestedComment(begin, end, stop);
            return {close ? close - 2 : end, close};
        }
        case IN_LINE_COMMENT:
            close = static_cast<const char *>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
            return {close ? close : end, close};
        default:
        {
            /// Its tag unknown, a dollar-quoted text may end at any '$'.
            const void * last = memrchr(begin, '$', static_cast<size_t>(end - begin));
            close = last ? static_cast<const char *>(last) + 1 : nullptr;
            return {close ? close : end, close};
        }
    }
}

}

SecretReader::SecretReader(std::string_view text, std::vector<MaskSpan> & spans)
    : begin_(text.data())
    , end_(text.data() + text.size())
    , spans_(spans)
{ }

uint8_t SecretReader::read(uint8_t place)
{
    Statement statement;
    if (place == IN_SQL)
        return sql(begin_, end_, statement, 0);
    /// What an earlier piece opened may be a secret, or a comment in a
    /// statement that has one; so may be the next value.
    statement.secret = true;
    statement.announced = true;
    const Leading leading = leadingPart(begin_, end_, place);
    if (place == IN_BLOCK_COMMENT || place == IN_LINE_COMMENT)
        comment(view(begin_, leading.end), statement, 0);
    else if (leading.end > begin_)
        mask(begin_, leading.end);
    if (!leading.resume)
        return place;
    return sql(leading.resume, end_, statement, 0);
}

/// Reads [begin, end) as SQL; `depth` counts the comments around it.
/// Returns where the text after it begins.
uint8_t SecretReader::sql(const char * begin, const char * end, Statement & statement, int depth)
{
    Lexer lexer(begin, end);
    const char * covered = begin;
    Token last;
    uint8_t after = 0;
    for (Token token = lexer.nextToken(); !token.isEnd(); token = lexer.nextToken())
    {
        if (token._begin > covered)
            after |= skipped(covered, token._begin, statement, depth);
        covered = std::max(covered, token._end);
        after |= take(token, end, statement, depth);
        last = token;
    }
    if (end > covered)
        after |= skipped(covered, end, statement, depth);
    return after | placeAfter(last, end);
}

/// Bytes the lexer passed over without a token: the marks of SQL comments
/// ("/*!", "/*!NNNNN", "*/"), and the body of a versioned comment left
/// open, which the statement does not hold but which may be a comment that
/// the next text goes on with.
uint8_t SecretReader::skipped(const char * begin, const char * end, const Statement & statement, int depth)
{
    std::string_view rest = view(begin, end);
    while (true)
    {
        if (rest.starts_with("*/"))
            rest.remove_prefix(2);
        else if (rest.starts_with("/*!"))
            rest = withoutVersion(rest.substr(2));
        else
            break;
    }
    if (rest.empty())
        return 0;
    comment(rest, statement, depth);
    return IN_BLOCK_COMMENT;
}

/// One token of SQL ending by `end`; returns a place the text after it may begin in.
uint8_t SecretReader::take(const Token & token, const char * end, Statement & statement, int depth)
{
    switch (token._type)
    {
        case TokenType::Whitespace:
            return 0;
        case TokenType::Comment:
            comment(commentBody(token), statement, depth);
            return 0;
        case TokenType::Semicolon:
            statement = Statement{};
            return 0;
        case TokenType::StringLiteral:
        case TokenType::QuotedIdentifier:
            if (isQuote(token._begin[0]))
                quoted(token, statement);
            else
                value(token, statement); /// X'..' or B'..'
            return 0;
        case TokenType::HereDoc:
        case TokenType::Number:
            value(token, statement);
            return 0;
        case TokenType::DollarSign:
            value(token, statement);
            return depth == 0 && opensDollarQuote(token, end) ? IN_DOLLAR_QUOTES : 0;
        case TokenType::BareWord:
            if (token._begin[0] == '$' && ((statement.secret && statement.announced) || statement.connection))
                value(token, statement);
            else
                word(token, statement);
            return depth == 0 && opensDollarQuote(token, end) ? IN_DOLLAR_QUOTES : 0;
        default:
            if (token.isError())
                error(token, statement, depth);
            else
                punctuation(token, statement);
            return 0;
    }
}

/// A comment's body is read like the text around it, from the state before
/// the comment; the state after it is the one before.
void SecretReader::comment(std::string_view body, const Statement & statement, int depth)
{
    if (body.empty())
        return;
    if (depth >= MAX_COMMENT_DEPTH)
    {
        if (body.find_first_of("'\"`$") != std::string_view::npos)
            mask(body.data(), body.data() + body.size());
        return;
    }
    Statement inside = statement;
    sql(body.data(), body.data() + body.size(), inside, depth + 1);
}

/// A text in quotes: the text between them is masked when it is announced.
/// Adjacent quoted texts ('pass' 'word') are one value: the state stays.
void SecretReader::quoted(const Token & token, Statement & statement)
{
    const char * inner_begin = token._begin + 1;
    const char * inner_end = token._end - 1;
    if (statement.connection)
    {
        /// The first part of a connection string is read; parts joined to it are masked whole.
        if (statement.connection_begun)
            mask(inner_begin, inner_end);
        else
            maskConnectionPassword(inner_begin, inner_end);
        statement.connection_begun = true;
    }
    else if (statement.secret && statement.announced)
        mask(inner_begin, inner_end);
    statement.after_password_word = false;
}

/// A value that is no text in quotes (a dollar-quoted text, a hexadecimal or
/// bit string, a number, a '$'): masked whole when it is announced, even as
/// a connection string, which cannot be read apart.
void SecretReader::value(const Token & token, Statement & statement)
{
    if ((statement.secret && statement.announced) || statement.connection)
    {
        mask(token._begin, token._end);
        statement.connection_begun = statement.connection;
    }
    statement.after_password_word = false;
}

/// Bytes the lexer cannot read: an announced value may hide behind or
/// among them, so the announcement stays. A quote left open masks the rest
/// of the text (where its text ends cannot be told) at the top, and when it
/// is announced.
void SecretReader::error(const Token & token, Statement & statement, int depth)
{
    switch (token._type)
    {
        case TokenType::ErrorSingleQuoteIsNotClosed:
        case TokenType::ErrorDoubleQuoteIsNotClosed:
        case TokenType::ErrorBackQuoteIsNotClosed:
            if (depth == 0 || (statement.secret && statement.announced) || statement.connection)
                mask(std::find_if(token._begin, token._end, isQuote) + 1, token._end);
            statement.after_password_word = false;
            return;
        case TokenType::ErrorMultilineCommentIsNotClosed:
            comment(commentBody(token), statement, depth);
            break;
        default:
            break;
    }
    value(token, statement);
}

void SecretReader::word(const Token & token, Statement & statement)
{
    const bool password_word = endsInPassword(token);
    if (password_word || wordIs(token, "IDENTIFIED") || wordIs(token, "CHALLENGE_RESPONSE"))
        statement.secret = true;
    /// A character-set introducer (_utf8mb4'x', _binary 'x', N'x') stands between a trigger and its value.
    if ((statement.announced || statement.connection) && (token._begin[0] == '_' || wordIs(token, "N")))
        return;
    statement.announced = password_word || wordIs(token, "BY") || wordIs(token, "AS") || wordIs(token, "USING")
        || wordIs(token, "REPLACE");
    statement.after_password_word = password_word;
    statement.connection = wordIs(token, "CONNECTION");
    statement.connection_begun = false;
}

void SecretReader::punctuation(const Token & token, Statement & statement)
{
    switch (token._type)
    {
        case TokenType::Equals:
            /// CONNECTION = 'string' stays a connection string.
            statement.announced = true;
            break;
        case TokenType::OpeningRoundBracket:
            statement.announced = statement.after_password_word;
            statement.connection = false;
            break;
        default:
            statement.announced = false;
            statement.connection = false;
            break;
    }
    statement.after_password_word = false;
}

/// The password of a connection string, scheme://user:password@host...:
/// from the first ':' after the user's start to the last '@'. A string
/// with a scheme but without '@' has everything after its first ':' masked.
void SecretReader::maskConnectionPassword(const char * begin, const char * end)
{
    const std::string_view value = view(begin, end);
    const size_t scheme = value.find("://");
    const size_t user = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t at = value.rfind('@');
    const size_t colon = value.find(':', user);
    if (colon == std::string_view::npos)
        return;
    if (at != std::string_view::npos && at > colon)
        mask(begin + colon + 1, begin + at);
    else if (at == std::string_view::npos && scheme != std::string_view::npos)
        mask(begin + colon + 1, end);
}

void SecretReader::mask(const char * begin, const char * end)
{
    spans_.push_back({static_cast<size_t>(begin - begin_), static_cast<size_t>(end - begin_)});
}
