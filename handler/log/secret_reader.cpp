#include "handler/log/secret_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "common/buffer/read_buffer_from_memory.h"
#include "common/exception.h"
#include "common/read_helpers.h"
#include "handler/log/secret_words.h"
#include "sqlmask/secret_words.h"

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

/// A '$' token, or a word beginning with '$': the lexer found no end for a
/// dollar-quoted text it may begin.
bool isDollarToken(const Token & token)
{
    return token._type == TokenType::DollarSign || (token._type == TokenType::BareWord && token._begin[0] == '$');
}

/// A quoted text or name left open.
bool isOpenQuote(const Token & token)
{
    return token._type == TokenType::ErrorSingleQuoteIsNotClosed
        || token._type == TokenType::ErrorDoubleQuoteIsNotClosed || token._type == TokenType::ErrorBackQuoteIsNotClosed;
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

/// The first words of a statement that may write rows (SET: of a table in a subquery).
constexpr std::string_view WRITING_WORDS[] = {"INSERT", "REPLACE", "UPDATE", "DELETE", "LOAD", "WITH", "SET"};
/// The first words of a statement on accounts, and those that are one when
/// USER or ROLE follows.
constexpr std::string_view ACCOUNT_WORDS[] = {"GRANT", "REVOKE"};
constexpr std::string_view CREATING_WORDS[] = {"CREATE", "ALTER", "DROP", "RENAME"};
constexpr std::string_view ACCOUNT_KINDS[] = {"USER", "ROLE"};
/// The words that may follow a BEGIN that opens a block (its first
/// statement, or its END); after any other BEGIN is a name.
constexpr std::string_view BLOCK_STARTS[]
    = {"END",     "DECLARE", "SELECT", "INSERT",   "UPDATE",   "DELETE",    "REPLACE",    "SET",     "IF",
       "CASE",    "LOOP",    "WHILE",  "REPEAT",   "FOR",      "BEGIN",     "CALL",       "RETURN",  "LEAVE",
       "ITERATE", "OPEN",    "CLOSE",  "FETCH",    "PREPARE",  "EXECUTE",   "DEALLOCATE", "SIGNAL",  "RESIGNAL",
       "GET",     "DO",      "START",  "COMMIT",   "ROLLBACK", "SAVEPOINT", "RELEASE",    "LOCK",    "UNLOCK",
       "CREATE",  "ALTER",   "DROP",   "TRUNCATE", "RENAME",   "GRANT",     "REVOKE",     "SHOW",    "WITH",
       "VALUES",  "TABLE",   "LOAD",   "FLUSH",    "KILL",     "USE",       "NULL",       "ANALYZE", "OPTIMIZE"};

template <size_t N>
bool isOneOf(std::string_view name, const std::string_view (&words)[N])
{
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return nameIs(name, word); });
}

/// A closed quoted text as the parser decodes it (escapes, doubled quotes);
/// false where the parser refuses its escapes.
bool decodeQuoted(const Token & token, std::string & decoded)
{
    try
    {
        vexo::sql::ReadBufferFromMemory buf(token._begin, token.size());
        if (token._begin[0] == '"')
            vexo::sql::readDoubleQuotedStringWithSQLStyle(decoded, buf);
        else
            vexo::sql::readQuotedStringWithSQLStyle(decoded, buf);
        return true;
    }
    catch (const vexo::sql::Exception &)
    {
        return false;
    }
}

/// Whether a literal's text holds a secret word or a credential URL, as
/// written or as the parser decodes a quoted text. Hexadecimal and bit
/// strings are left to the server's reading, which decodes them alike.
bool holdsSecretText(const Token & token)
{
    const std::string_view written(token._begin, token.size());
    if (!holdsSecretWord(written))
        return false;
    if (decodedHoldsSecret(written))
        return true;
    std::string decoded;
    return isPlainQuoted(token) && decodeQuoted(token, decoded) && decodedHoldsSecret(decoded);
}

}

SecretReader::SecretReader(std::string_view text, std::vector<MaskSpan> & spans)
    : begin_(text.data())
    , end_(text.data() + text.size())
    , spans_(spans)
    , here_docs_(begin_, end_)
{ }

SecretReader::Reading SecretReader::read(uint8_t place, bool secret, bool fresh_after_semicolon)
{
    const char * resume = leading(place);
    if (!resume)
        return {};
    Statement statement;
    statement.secret = secret;
    held_.clear();
    Pass pass;
    pass.fresh_after_semicolon = fresh_after_semicolon;
    pass.here_docs = &here_docs_;
    pass.at_end = true;
    return sql(resume, end_, statement, pass);
}

namespace
{

/// A byte of a word as a byte scan takes it: an ASCII letter, digit, '_'
/// or '$', or any byte above 0x7F.
bool isWordByte(char c)
{
    return sqlmask::IsAsciiWordByte(c) || sqlmask::IsHighByte(c);
}

/// Whether a word of `text` holds a secret word (isSecretName) or is
/// global_priv, whatever quotes stand around it, or `text` holds a
/// credential URL: what a reading that begins elsewhere may take as secret.
/// Unlike the quick look, a part of a word (prepared_at) is no secret word.
bool wordsHoldSecret(std::string_view text)
{
    size_t at = 0;
    while (at < text.size())
    {
        while (at < text.size() && !isWordByte(text[at]))
            ++at;
        const size_t begin = at;
        while (at < text.size() && isWordByte(text[at]))
            ++at;
        const std::string_view word = text.substr(begin, at - begin);
        if (!word.empty() && (isSecretName(word, false) || nameIs(word, "GLOBAL_PRIV")))
            return true;
    }
    return sqlmask::HoldsCredentialUrl(text);
}

}

void SecretReader::readPieces(bool secret_start)
{
    const char * begin = begin_;
    bool secret = secret_start;
    Statement statement;
    for (;;)
    {
        const char * semicolon = static_cast<const char *>(std::memchr(begin, ';', static_cast<size_t>(end_ - begin)));
        const char * end = semicolon ? semicolon + 1 : end_;
        statement.earlier_secret = secret;
        held_.clear();
        Pass pass;
        /// The first part is the main reading's too: it only tells whether
        /// the parts after it are read as secret.
        const bool quote_open = begin < end && sql(begin, end, statement, pass).quote_open_at_end;
        secret = secret || statement.secret || wordsHoldSecret(view(begin, end));
        if (!semicolon)
            break;
        begin = semicolon + 1;
        /// Unless this part's ';' was read inside a quote, the next part
        /// may be inside the same program.
        statement = quote_open ? Statement{} : continued(statement);
    }
}

SecretReader::Statement SecretReader::continued(const Statement & statement)
{
    Statement next;
    if (statement.head.program() && !statement.program_may_have_ended)
    {
        next.head = statement.head;
        next.block = statement.block;
        next.body_block = statement.body_block;
    }
    return next;
}

/// The part of the text at its beginning that lies inside `place` (not
/// plain SQL): masked. Returns where plain SQL resumes after it, or null
/// when it never does (the text then ends there). A dollar-quoted text
/// whose tag is not known may have ended at any '$', and whatever followed
/// that '$' (another quote opened there, which its last '$' may belong to)
/// is not known either: the whole text is masked.
const char * SecretReader::leading(uint8_t place)
{
    switch (place)
    {
        case IN_SQL:
            return begin_;
        case IN_APOSTROPHES:
        case IN_DOUBLE_QUOTES:
        case IN_BACKQUOTES:
        {
            const char * close = vexo::sql::scanQuoted(begin_, end_, quoteOf(place));
            const char * inside_end = close ? close - 1 : end_;
            if (inside_end > begin_)
                mask(begin_, inside_end);
            if (!close)
                open_at_end_ |= place;
            return close;
        }
        default:
            mask(begin_, end_);
            open_at_end_ |= IN_DOLLAR_QUOTES;
            return nullptr;
    }
}

/// Reads [begin, end) as SQL with `statement`'s state.
SecretReader::Reading SecretReader::sql(const char * begin, const char * end, Statement & statement, const Pass & pass)
{
    Reading reading;
    std::optional<Lexer> lexer;
    lexer.emplace(begin, end, 0, pass.here_docs);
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
        {
            /// The lexer found no end for the dollar-quoted text the '$'
            /// may begin: it may go on past the end of this text.
            if (masking(statement))
                mask(token._begin, end);
            if (pass.at_end)
                open_at_end_ |= IN_DOLLAR_QUOTES;
        }
    }
    if (end > covered)
        skipped(covered, end, statement, pass);
    resolvePending(statement, false);
    reading.quote_open_at_end = isOpenQuote(last) || isDollarToken(last);
    if (pass.at_end)
        noteOpenAtEnd(last);
    return reading;
}

/// Bytes the lexer passed over without a token: the marks of SQL comments
/// ("/*!", "/*!NNNNN", "*/"), and the body of a versioned comment left
/// open, which may be a comment: searched as one.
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
            break;
        case TokenType::Semicolon:
            resolvePending(statement, false);
            statement.head.punctuation(';');
            statement.after_begin = false;
            /// A statement ends at its ';', a stored program or a block at
            /// the end of the text; a comment is no statement.
            if (depth > 0)
                return;
            if (program(statement))
            {
                statement.expects_first_word = true;
                statement.tables.start();
                /// A program whose body is no block ends at its first ';'.
                statement.program_may_have_ended = statement.program_may_have_ended || !statement.body_block;
                return;
            }
            {
                const bool earlier_secret = masking(statement);
                statement = Statement{};
                statement.earlier_secret = earlier_secret;
            }
            held_.clear();
            return;
        default:
            significant(token, statement, depth);
            break;
    }
    if (masking(statement))
    {
        /// A stored program that holds a secret word, a statement that
        /// names an account table (not in a comment): every literal from its start.
        if (program(statement) || (statement.names_account_table && depth == 0))
        {
            spans_.insert(spans_.end(), held_.begin(), held_.end());
            held_.clear();
        }
        secret_read_ = secret_read_ || statement.secret;
    }
}

/// A token of SQL that is neither blank nor a comment nor a ';'.
void SecretReader::significant(const Token & token, Statement & statement, int depth)
{
    const bool is_literal = isLiteral(token);
    resolvePending(statement, is_literal);
    head(token, statement);
    blockOpened(token, statement);
    if (is_literal)
        literal(token, statement);
    if (isWord(token))
        word(token, statement);
    else if (!is_literal)
        punctuation(token, statement);
    placeAfter(token, statement);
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
        secret_read_ = secret_read_ || statement.secret;
        return;
    }
    Statement inside = statement;
    inside.pending = nullptr;
    inside.in_comment = true;
    Pass pass;
    pass.depth = depth + 1;
    sql(body.data(), body.data() + body.size(), inside, pass);
    statement.secret = statement.secret || inside.secret;
}

/// A literal: masked when the statement is secret, but for a connection
/// string, which waits for the token after it. A literal whose text holds
/// a secret word is one. A quote left open in a secret statement masks the
/// rest of the text; where a text may go on from a quote that an earlier
/// one left open, the server's reading, begun there, masks it.
void SecretReader::literal(const Token & token, Statement & statement)
{
    statement.qualified = 0;
    statement.after_dot = false;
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
    if (holdsSecretText(token))
        statement.secret = true;
    switch (token._type)
    {
        case TokenType::ErrorSingleQuoteIsNotClosed:
        case TokenType::ErrorDoubleQuoteIsNotClosed:
        case TokenType::ErrorBackQuoteIsNotClosed:
            maskLiteral(std::find_if(token._begin, token._end, isQuote) + 1, token._end, statement);
            return;
        default:
            break;
    }
    if (isPlainQuoted(token))
        maskLiteral(token._begin + 1, token._end - 1, statement);
    else
        maskLiteral(token._begin, token._end, statement);
}

/// The text of a literal, [begin, end): masked in a secret statement, else
/// held until the statement turns out a stored program or names an account
/// table (in a comment, only in a program or its head: a comment before a
/// statement is none of it).
void SecretReader::maskLiteral(const char * begin, const char * end, const Statement & statement)
{
    if (masking(statement))
        mask(begin, end);
    else if (!statement.in_comment || program(statement) || (statement.words > 0 && !statement.head.settled()))
        held_.push_back({static_cast<size_t>(begin - begin_), static_cast<size_t>(end - begin_)});
}

/// A word, bare or quoted as a name.
void SecretReader::word(const Token & token, Statement & statement)
{
    const bool quoted = token._type == TokenType::QuotedIdentifier;
    const std::string_view name = quoted ? view(token._begin + 1, token._end - 1) : view(token._begin, token._end);
    if (statement.after_analyze && !quoted && !nameIs(name, "FORMAT") && !nameIs(name, "JSON"))
    {
        /// ANALYZE runs the statement after it: one that writes rows writes them.
        statement.after_analyze = false;
        statement.writes = statement.writes || isOneOf(name, WRITING_WORDS);
    }
    if (statement.expects_first_word)
    {
        statement.expects_first_word = false;
        statement.writes = statement.writes || (!quoted && isOneOf(name, WRITING_WORDS));
        statement.after_analyze = !quoted && nameIs(name, "ANALYZE");
    }
    opening(name, quoted, statement);
    if (isSecretName(name, quoted))
        statement.secret = true;
    if (accountTable(name, statement))
    {
        statement.secret = true;
        statement.names_account_table = statement.names_account_table || !statement.accounts;
    }
    if (!quoted && nameIs(name, "BEGIN"))
    {
        statement.block = true;
        statement.after_begin = true;
    }
    /// The END of the program's body, or of a block inside it: taken as the program's.
    if (!quoted && nameIs(name, "END"))
        statement.program_may_have_ended = true;
    statement.qualified = nameIs(name, "MYSQL") ? 1 : 0;
    statement.after_dot = false;
    /// A character-set introducer (_utf8mb4'x', N'x') stands between CONNECTION and its string.
    const bool introducer = !quoted && (name[0] == '_' || nameIs(name, "N"));
    statement.expects_connection
        = (!quoted && nameIs(name, "CONNECTION")) || (statement.expects_connection && introducer);
}

/// Whether the BEGIN before `token` opened a block.
void SecretReader::blockOpened(const Token & token, Statement & statement)
{
    if (!statement.after_begin)
        return;
    statement.after_begin = false;
    if (token._type == TokenType::BareWord && isOneOf(view(token._begin, token._end), BLOCK_STARTS))
        statement.body_block = true;
}

/// The statement's first two words: whether it is a statement on accounts.
void SecretReader::opening(std::string_view name, bool quoted, Statement & statement)
{
    if (statement.words == 0)
    {
        statement.accounts = !quoted && isOneOf(name, ACCOUNT_WORDS);
        statement.may_name_accounts = !quoted && isOneOf(name, CREATING_WORDS);
    }
    else if (statement.words == 1 && statement.may_name_accounts && !quoted && isOneOf(name, ACCOUNT_KINDS))
        statement.accounts = true;
    statement.words = static_cast<uint8_t>(std::min(statement.words + 1, 2));
}

/// Whether a name is an account table as the server resolves it: after
/// "mysql."; alone, inside a stored program the database of the program's
/// name decides, and where no database is known (quistor knows no default
/// database) it counts in a statement that may write rows, or in a program
/// (which may); global_priv anywhere no other database is named.
bool SecretReader::accountTable(std::string_view name, const Statement & statement)
{
    if (statement.qualified == 2)
        return isAccountTable(name, true, true);
    if (statement.after_dot || !statement.tables.mayBeTable())
        return false;
    const sqlmask::ProgramHead & head = statement.head;
    const auto database
        = head.program() && !statement.program_may_have_ended ? head.database() : sqlmask::ProgramHead::Database::None;
    switch (database)
    {
        case sqlmask::ProgramHead::Database::Mysql:
            return isAccountTable(name, true, true);
        case sqlmask::ProgramHead::Database::Other:
            return false;
        case sqlmask::ProgramHead::Database::None:
            break;
    }
    return isAccountTable(name, false, statement.writes || head.program());
}

/// What a token says of the place of a name after it (sqlmask::TablePlaces).
void SecretReader::placeAfter(const Token & token, Statement & statement)
{
    switch (token._type)
    {
        case TokenType::BareWord:
            statement.tables.word(sqlmask::TablePlaceOf(view(token._begin, token._end)));
            return;
        case TokenType::Comma:
            statement.tables.comma();
            return;
        case TokenType::OpeningRoundBracket:
            statement.tables.open();
            return;
        case TokenType::ClosingRoundBracket:
            statement.tables.close();
            return;
        default:
            statement.tables.other();
            return;
    }
}

/// Feeds a token to the statement's program head: a word, a quoted name
/// (in double quotes too: "mysql".p under ANSI_QUOTES), a literal or
/// punctuation, a byte at a time.
void SecretReader::head(const Token & token, Statement & statement)
{
    sqlmask::ProgramHead & head = statement.head;
    if (head.settled())
        return;
    if (token._type == TokenType::QuotedIdentifier)
        head.quotedName(view(token._begin + 1, token._end - 1));
    else if (isLiteral(token))
        head.quoted();
    else if (token._type == TokenType::BareWord)
        head.word(view(token._begin, token._end));
    else
        for (const char * c = token._begin; c < token._end; ++c)
            head.punctuation(*c);
}

void SecretReader::punctuation(const Token & token, Statement & statement)
{
    statement.qualified = token._type == TokenType::Dot && statement.qualified == 1 ? 2 : 0;
    statement.after_dot = token._type == TokenType::Dot;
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

/// The quote, if any, that the last token of a reading leaves open.
void SecretReader::noteOpenAtEnd(const Token & last)
{
    switch (last._type)
    {
        case TokenType::ErrorSingleQuoteIsNotClosed:
            open_at_end_ |= IN_APOSTROPHES;
            break;
        case TokenType::ErrorDoubleQuoteIsNotClosed:
            open_at_end_ |= IN_DOUBLE_QUOTES;
            break;
        case TokenType::ErrorBackQuoteIsNotClosed:
            open_at_end_ |= IN_BACKQUOTES;
            break;
        default:
            break;
    }
}

void SecretReader::mask(const char * begin, const char * end)
{
    spans_.push_back({static_cast<size_t>(begin - begin_), static_cast<size_t>(end - begin_)});
}
