#include "handler/log/secret_reader.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "handler/log/secret_words.h"

using vexo::sql::Lexer;
using vexo::sql::Token;
using vexo::sql::TokenType;

namespace
{

/// Comments inside comments are read this many levels deep; a deeper
/// comment is masked whole where it may hold a secret.
constexpr int MAX_COMMENT_DEPTH = 3;

bool isQuote(char c)
{
    return c == '\'' || c == '"' || c == '`';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

/// The block comments still open at `end`, `depth` of them open at `begin`.
uint32_t depthAtEnd(const char * begin, const char * end, size_t depth)
{
    const char * stop = nullptr;
    if (vexo::sql::scanNestedComment(begin, end, depth, stop))
        return 1;
    return static_cast<uint32_t>(std::min<size_t>(depth, UINT32_MAX));
}

/// A '$' token, or a word beginning with '$': the lexer found no end for a
/// dollar-quoted text it may begin.
bool isDollarToken(const Token & token)
{
    return token._type == TokenType::DollarSign || (token._type == TokenType::BareWord && token._begin[0] == '$');
}

/// A literal: a quoted text, a hexadecimal or bit string, a number, a
/// dollar-quoted text, a '$' or a word beginning with '$' or a digit, or
/// bytes the lexer cannot read. A name in backquotes is none.
bool isLiteral(const Token & token)
{
    switch (token._type)
    {
        case TokenType::StringLiteral:
        case TokenType::HereDoc:
        case TokenType::Number:
        case TokenType::DollarSign:
            return true;
        case TokenType::QuotedIdentifier:
            return token._begin[0] == '"';
        case TokenType::BareWord:
            return token._begin[0] == '$' || (token._begin[0] >= '0' && token._begin[0] <= '9');
        default:
            return token.isError();
    }
}

/// A text in apostrophes or double quotes, closed.
bool isPlainQuoted(const Token & token)
{
    return (token._type == TokenType::StringLiteral && token._begin[0] == '\'')
        || (token._type == TokenType::QuotedIdentifier && token._begin[0] == '"');
}

bool isWord(const Token & token)
{
    return token._type == TokenType::BareWord || token._type == TokenType::QuotedIdentifier;
}

/// The quote character of a place inside quotes.
char quoteOf(uint8_t place)
{
    return place == IN_APOSTROPHES ? '\'' : place == IN_DOUBLE_QUOTES ? '"' : '`';
}

}

SecretReader::SecretReader(std::string_view text, std::vector<MaskSpan> & spans)
    : begin_(text.data())
    , end_(text.data() + text.size())
    , spans_(spans)
    , here_docs_(begin_, end_)
{ }

SecretReader::Reading SecretReader::read(const LogTextState & from, bool fresh_after_semicolon)
{
    Statement statement;
    statement.secret = from.secret;
    statement.block = from.block;
    const char * resume = leading(from, statement);
    if (!resume)
        return {};
    Pass pass;
    pass.exec_comment = from.exec_comment;
    pass.fresh_after_semicolon = fresh_after_semicolon;
    pass.here_docs = &here_docs_;
    pass.collect_ends = true;
    return sql(resume, end_, statement, pass);
}

void SecretReader::readPieces(bool secret_start)
{
    const char * semicolon = static_cast<const char *>(std::memchr(begin_, ';', static_cast<size_t>(end_ - begin_)));
    bool secret = secret_start || (semicolon && holdsSecretWord(view(begin_, semicolon)));
    while (semicolon)
    {
        const char * begin = semicolon + 1;
        semicolon = static_cast<const char *>(std::memchr(begin, ';', static_cast<size_t>(end_ - begin)));
        const char * end = semicolon ? semicolon + 1 : end_;
        Statement statement;
        statement.earlier_secret = secret;
        Pass pass;
        pass.collect_ends = !semicolon;
        if (begin < end)
            sql(begin, end, statement, pass);
        secret = secret || holdsSecretWord(view(begin, end));
    }
}

/// The part of the text at its beginning that lies inside `from`'s place
/// (not plain SQL): masked, or read as a comment. Returns where plain SQL
/// resumes after it, or null when it never does (the text then ends there).
const char * SecretReader::leading(const LogTextState & from, Statement & statement)
{
    switch (from.place)
    {
        case IN_SQL:
            return begin_;
        case IN_APOSTROPHES:
        case IN_DOUBLE_QUOTES:
        case IN_BACKQUOTES:
        {
            const char * close = vexo::sql::scanQuoted(begin_, end_, quoteOf(from.place));
            const char * inside_end = close ? close - 1 : end_;
            if (inside_end > begin_)
                mask(begin_, inside_end);
            if (!close)
                addEnd(from);
            return close;
        }
        case IN_BLOCK_COMMENT:
        {
            size_t depth = std::max<uint32_t>(from.depth, 1);
            const char * stop = nullptr;
            const char * close = vexo::sql::scanNestedComment(begin_, end_, depth, stop);
            comment(view(begin_, close ? close - 2 : end_), statement, 0);
            if (!close)
            {
                LogTextState open = from;
                open.depth = static_cast<uint32_t>(std::min<size_t>(depth, UINT32_MAX));
                open.secret = statement.secret;
                addEnd(open);
            }
            return close;
        }
        case IN_LINE_COMMENT:
        {
            const char * newline
                = static_cast<const char *>(std::memchr(begin_, '\n', static_cast<size_t>(end_ - begin_)));
            comment(view(begin_, newline ? newline : end_), statement, 0);
            if (!newline)
            {
                LogTextState open = from;
                open.secret = statement.secret;
                addEnd(open);
            }
            return newline;
        }
        default:
            return dollarLeading(from, statement);
    }
}

/// The beginning of a text inside a dollar-quoted text: masked up to its
/// end, as far as the tag tells it. A text whose tag is not known may have
/// ended at any '$', and whatever followed that '$' (another quote or
/// dollar-quoted text opened there, which its last '$' may belong to) is
/// not known either: the whole text is masked, and the one after it begins
/// as unknown.
const char * SecretReader::dollarLeading(const LogTextState & from, Statement & statement)
{
    const size_t size = static_cast<size_t>(end_ - begin_);
    if (from.tag_kind == DollarTag::COMPLETE && !from.tag.empty())
        return closeOfTag(from, from.tag, begin_);
    if (from.tag_kind == DollarTag::PARTIAL && !from.tag.empty())
    {
        const char * dollar = static_cast<const char *>(std::memchr(begin_, '$', size));
        LogTextState open = from;
        open.tag.append(begin_, dollar ? static_cast<size_t>(dollar + 1 - begin_) : size);
        if (open.tag.size() <= LogTextStart::MAX_TAG)
        {
            if (!dollar)
            {
                mask(begin_, end_);
                addEnd(open);
                return nullptr;
            }
            open.tag_kind = DollarTag::COMPLETE;
            open.carry.clear();
            return closeOfTag(open, open.tag, dollar + 1);
        }
    }
    mask(begin_, end_);
    LogTextState open = from;
    open.tag_kind = DollarTag::UNKNOWN;
    open.tag.clear();
    open.carry.clear();
    open.secret = true;
    addEnd(open);
    statement.secret = true;
    return nullptr;
}

/// Inside a dollar-quoted text of the known `tag` from `from_pos` on (the
/// bytes `from` carries before the text): masks it up to the tag's next
/// occurrence and returns where that ends, or null when none is found.
const char * SecretReader::closeOfTag(const LogTextState & from, std::string_view tag, const char * from_pos)
{
    const std::string_view rest = view(from_pos, end_);
    /// A tag that begins in the carried bytes and ends in the text.
    const size_t head = std::min(tag.size() - 1, rest.size());
    std::string joined = from.carry;
    joined.append(rest.substr(0, head));
    const size_t carried = from.carry.size();
    for (size_t at = joined.find(tag); at != std::string::npos; at = joined.find(tag, at + 1))
        if (at + tag.size() > carried)
        {
            if (at > carried)
                mask(begin_, from_pos + (at - carried));
            else if (from_pos > begin_)
                mask(begin_, from_pos);
            return from_pos + (at + tag.size() - carried);
        }
    const void * found = memmem(rest.data(), rest.size(), tag.data(), tag.size());
    if (found)
    {
        const char * close = static_cast<const char *>(found);
        if (close > begin_)
            mask(begin_, close);
        return close + tag.size();
    }
    mask(begin_, end_);
    LogTextState open = from;
    open.tag = std::string(tag);
    joined = from.carry;
    joined.append(rest);
    open.carry = joined.substr(joined.size() - std::min(joined.size(), tag.size() - 1));
    addEnd(open);
    return nullptr;
}

/// Reads [begin, end) as SQL with `statement`'s state.
SecretReader::Reading SecretReader::sql(const char * begin, const char * end, Statement & statement, const Pass & pass)
{
    Reading reading;
    std::optional<Lexer> lexer;
    lexer.emplace(begin, end, 0, pass.here_docs);
    if (pass.exec_comment)
        lexer->startInsideExecutableComment();
    const char * covered = begin;
    Token last;
    for (Token token = lexer->nextToken(); !token.isEnd(); token = lexer->nextToken())
    {
        if (token._begin > covered)
            skipped(covered, token._begin, statement, pass);
        covered = std::max(covered, token._end);
        take(token, statement, pass.depth);
        last = token;
        if (pass.depth > 0)
            continue;
        if (token._type == TokenType::Semicolon)
        {
            ++reading.semicolons;
            if (lexer->insideExecutableComment())
            {
                reading.semicolon_in_exec_comment = true;
                if (pass.fresh_after_semicolon)
                    lexer.emplace(token._end, end, 0, pass.here_docs);
            }
        }
        else if (isDollarToken(token))
            dollarCandidate(token, end, statement, lexer->insideExecutableComment(), pass.collect_ends);
    }
    if (end > covered)
        skipped(covered, end, statement, pass);
    resolvePending(statement, false);
    if (pass.collect_ends)
        endState(last, end, statement, lexer->insideExecutableComment());
    return reading;
}

/// Bytes the lexer passed over without a token: the marks of SQL comments
/// ("/*!", "/*!NNNNN", "*/"), and the body of a versioned comment left
/// open, which may be a comment that the next text goes on with.
void SecretReader::skipped(const char * begin, const char * end, Statement & statement, const Pass & pass)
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
        return;
    comment(rest, statement, pass.depth);
    if (pass.collect_ends)
    {
        LogTextState open = stateOf(IN_BLOCK_COMMENT, statement, false);
        open.depth = depthAtEnd(rest.data(), rest.data() + rest.size(), 1);
        addEnd(std::move(open));
    }
}

/// One token of SQL; `depth` counts the comments around it.
void SecretReader::take(const Token & token, Statement & statement, int depth)
{
    switch (token._type)
    {
        case TokenType::Whitespace:
            return;
        case TokenType::Comment:
            comment(commentBody(token), statement, depth);
            return;
        case TokenType::Semicolon:
            resolvePending(statement, false);
            /// A statement ends at its ';', a block at the end of the text;
            /// a comment is no statement.
            if (depth == 0 && !statement.block)
            {
                const bool earlier_secret = masking(statement);
                statement = Statement{};
                statement.earlier_secret = earlier_secret;
            }
            return;
        default:
            break;
    }
    const bool is_literal = isLiteral(token);
    resolvePending(statement, is_literal);
    if (is_literal)
        literal(token, statement, depth);
    if (isWord(token))
        word(token, statement);
    else if (!is_literal)
        punctuation(token, statement);
    if (token._type == TokenType::ErrorMultilineCommentIsNotClosed)
        comment(commentBody(token), statement, depth);
}

/// A comment's body is read like the text around it, from the state before
/// the comment; a secret word in it makes the statement secret.
void SecretReader::comment(std::string_view body, Statement & statement, int depth)
{
    if (body.empty())
        return;
    if (depth >= MAX_COMMENT_DEPTH)
    {
        const bool secret_word = holdsSecretWord(body);
        if (masking(statement) || secret_word || body.find_first_of("'\"`$") != std::string_view::npos)
            mask(body.data(), body.data() + body.size());
        statement.secret = statement.secret || secret_word;
        return;
    }
    Statement inside = statement;
    inside.pending = nullptr;
    Pass pass;
    pass.depth = depth + 1;
    sql(body.data(), body.data() + body.size(), inside, pass);
    statement.secret = statement.secret || inside.secret;
}

/// A literal: masked when the statement is secret, but for a connection
/// string, which waits for the token after it. A quote left open masks the
/// rest of the text at the top even without a secret.
void SecretReader::literal(const Token & token, Statement & statement, int depth)
{
    statement.qualified = 0;
    if (statement.expects_connection)
    {
        statement.expects_connection = false;
        if (isPlainQuoted(token))
        {
            statement.pending = token._begin;
            statement.pending_end = token._end;
            return;
        }
    }
    switch (token._type)
    {
        case TokenType::ErrorSingleQuoteIsNotClosed:
        case TokenType::ErrorDoubleQuoteIsNotClosed:
        case TokenType::ErrorBackQuoteIsNotClosed:
            if (depth == 0 || masking(statement))
                mask(std::find_if(token._begin, token._end, isQuote) + 1, token._end);
            return;
        default:
            break;
    }
    if (!masking(statement))
        return;
    if (isPlainQuoted(token))
        mask(token._begin + 1, token._end - 1);
    else
        mask(token._begin, token._end);
}

/// A word, bare or quoted as a name.
void SecretReader::word(const Token & token, Statement & statement)
{
    const bool quoted = token._type == TokenType::QuotedIdentifier;
    const std::string_view name = quoted ? view(token._begin + 1, token._end - 1) : view(token._begin, token._end);
    if (!statement.first_word_read)
    {
        statement.first_word_read = true;
        statement.writes = !quoted
            && (nameIs(name, "INSERT") || nameIs(name, "REPLACE") || nameIs(name, "UPDATE") || nameIs(name, "DELETE")
                || nameIs(name, "LOAD"));
    }
    if (isSecretName(name, quoted) || isAccountTable(name, statement.qualified == 2, statement.writes))
        statement.secret = true;
    if (!quoted && nameIs(name, "BEGIN"))
        statement.block = true;
    statement.qualified = nameIs(name, "MYSQL") ? 1 : 0;
    /// A character-set introducer (_utf8mb4'x', N'x') stands between CONNECTION and its string.
    const bool introducer = !quoted && (name[0] == '_' || nameIs(name, "N"));
    statement.expects_connection
        = (!quoted && nameIs(name, "CONNECTION")) || (statement.expects_connection && introducer);
}

void SecretReader::punctuation(const Token & token, Statement & statement)
{
    statement.qualified = token._type == TokenType::Dot && statement.qualified == 1 ? 2 : 0;
    /// CONNECTION = 'string' is a connection string as well.
    if (token._type != TokenType::Equals)
        statement.expects_connection = false;
}

/// The connection string waiting for the token after it: masked whole when
/// `joined` to a literal after it, else only its password.
void SecretReader::resolvePending(Statement & statement, bool joined)
{
    if (!statement.pending)
        return;
    const char * begin = statement.pending + 1;
    const char * end = statement.pending_end - 1;
    if (joined)
        mask(begin, end);
    else
        maskConnection(begin, end, statement.pending[0]);
    statement.pending = nullptr;
}

/// The text of a connection string between its quotes: only where the
/// password's place is certain, "scheme://user:password@host/...", is the
/// rest kept; without ':' in the user's part there is no password.
void SecretReader::maskConnection(const char * begin, const char * end, char quote)
{
    const std::string_view value = view(begin, end);
    size_t scheme = 0;
    while (scheme < value.size() && isLetter(value[scheme]))
        ++scheme;
    const char escapes[] = {'\\', quote};
    const bool certain = value.find_first_of(std::string_view(escapes, sizeof(escapes))) == std::string_view::npos
        && scheme > 0 && value.substr(scheme).starts_with("://");
    if (!certain)
    {
        mask(begin, end);
        return;
    }
    const size_t user = scheme + 3;
    const std::string_view part = value.substr(user, value.find('/', user) - user);
    const size_t colon = part.find(':');
    if (colon == std::string_view::npos)
        return;
    const size_t at = part.rfind('@');
    if (at == std::string_view::npos)
        mask(begin, end);
    else if (at > colon)
        mask(begin + user + colon + 1, begin + user + at);
}

/// A '$' whose dollar-quoted text the lexer found no end for: the text may
/// go on past the end of this one. In a secret statement the rest is masked.
void SecretReader::dollarCandidate(const Token & token, const char * end, const Statement & statement,
                                   bool exec_comment, bool collect_ends)
{
    if (masking(statement))
        mask(token._begin, end);
    if (!collect_ends)
        return;
    LogTextState open = stateOf(IN_DOLLAR_QUOTES, statement, exec_comment);
    const char * after = token._begin + 1;
    const char * second = static_cast<const char *>(std::memchr(after, '$', static_cast<size_t>(end - after)));
    open.tag.assign(token._begin, second ? second + 1 : end);
    open.tag_kind = second ? DollarTag::COMPLETE : DollarTag::PARTIAL;
    if (open.tag.size() > LogTextStart::MAX_TAG)
    {
        open.tag_kind = DollarTag::UNKNOWN;
        open.tag.clear();
    }
    else if (second)
    {
        const std::string_view inside = view(second + 1, end);
        open.carry = inside.substr(inside.size() - std::min(inside.size(), open.tag.size() - 1));
    }
    addEnd(std::move(open));
}

/// The state the text after a reading begins in, from its last token.
void SecretReader::endState(const Token & last, const char * end, const Statement & statement, bool exec_comment)
{
    uint8_t place = IN_SQL;
    uint32_t depth = 1;
    switch (last._type)
    {
        case TokenType::ErrorSingleQuoteIsNotClosed:
            place = IN_APOSTROPHES;
            break;
        case TokenType::ErrorDoubleQuoteIsNotClosed:
            place = IN_DOUBLE_QUOTES;
            break;
        case TokenType::ErrorBackQuoteIsNotClosed:
            place = IN_BACKQUOTES;
            break;
        case TokenType::ErrorMultilineCommentIsNotClosed:
            place = IN_BLOCK_COMMENT;
            depth = depthAtEnd(last._begin + 2, last._end, 1);
            break;
        case TokenType::Comment:
            if (last._end == end && last._begin[1] != '*')
                place = IN_LINE_COMMENT;
            break;
        default:
            break;
    }
    LogTextState state = stateOf(place, statement, exec_comment);
    state.depth = depth;
    addEnd(std::move(state));
}

LogTextState SecretReader::stateOf(uint8_t place, const Statement & statement, bool exec_comment) const
{
    LogTextState state;
    state.place = place;
    state.exec_comment = exec_comment;
    state.secret = statement.secret;
    state.block = statement.block;
    return state;
}

void SecretReader::addEnd(LogTextState state)
{
    if (std::find(ends_.begin(), ends_.end(), state) != ends_.end())
        return;
    if (ends_.size() >= LogTextStart::MAX_STATES)
    {
        ends_overflow_ = true;
        return;
    }
    ends_.push_back(std::move(state));
}

void SecretReader::mask(const char * begin, const char * end)
{
    spans_.push_back({static_cast<size_t>(begin - begin_), static_cast<size_t>(end - begin_)});
}
