#include "handler/log/followed_tables.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "handler/log/loggable_text.h"
#include "parser/lexer.h"
#include "sqlmask/ascii.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/table_place.h"

namespace
{

using vexo::sql::Lexer;
using vexo::sql::Token;
using vexo::sql::TokenType;
using Name = FollowedTables::Name;

/// No name the server takes is longer (64 characters of up to four bytes).
constexpr size_t LONGEST_NAME = 256;
/// Quoted texts read as statements inside quoted texts, at most.
constexpr int DEEPEST_TEXT = 2;

/// mysql's tables of stored programs: a row written there is a program.
constexpr std::array<std::string_view, 2> PROGRAM_TABLES = {"PROC", "EVENT"};
/// The words right before USER of an account statement.
constexpr std::array<std::string_view, 4> ACCOUNT_VERBS = {"CREATE", "ALTER", "DROP", "REPLACE"};
/// Bare words in a table's place that name no table.
constexpr std::array<std::string_view, 24> NOT_NAMES
    = {"IF",    "NOT",       "ALL",        "DISTINCT",  "LATERAL", "DUAL", "NATURAL", "LEFT",
       "RIGHT", "INNER",     "OUTER",      "CROSS",     "WITH",    "AS",   "COLUMN",  "INDEX",
       "KEY",   "PARTITION", "CONSTRAINT", "TEMPORARY", "DEFAULT", "WAIT", "NOWAIT",  "DUPLICATE"};
/// Bare words after which another statement of a program's body may begin.
constexpr std::array<std::string_view, 7> BODY_STARTS = {"BEGIN", "DO", "THEN", "ELSE", "LOOP", "REPEAT", "ROW"};

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char & c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// A quoted name or text between its quotes, a doubled quote as one; in an
/// apostrophe-quoted text a backslash takes the byte after it.
std::string unquote(std::string_view token)
{
    std::string out;
    if (token.size() < 2)
        return out;
    const char quote = token.front();
    const std::string_view body = token.substr(1, token.size() - 2);
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i)
    {
        if (body[i] == quote && i + 1 < body.size() && body[i + 1] == quote)
            ++i;
        else if (quote == '\'' && body[i] == '\\' && i + 1 < body.size())
            ++i;
        out.push_back(body[i]);
    }
    return out;
}

bool isAccountOrProgramTable(const Name & name)
{
    if (!name.database.empty() && !sqlmask::EqualsIgnoreCase(name.database, "mysql"))
        return false;
    return sqlmask::IsAccountTableName(name.table) || sqlmask::IsOneOf(name.table, PROGRAM_TABLES);
}

/// "/*!" or "/*M!" at [begin, end) and up to six digits after it,
/// blanked: the body is read as code.
void blankExecutableMarker(std::string & copy, size_t begin, size_t end)
{
    while (end < copy.size() && end < begin + 10 && copy[end] >= '0' && copy[end] <= '9')
        ++end;
    std::fill(copy.begin() + static_cast<std::ptrdiff_t>(begin), copy.begin() + static_cast<std::ptrdiff_t>(end), ' ');
}

/// What a statement may do with the tables it names, from its first words.
enum class Kind : uint8_t
{
    START,        /// the next word is a statement's first
    RENAME,       /// RENAME: TABLE, or USER or ROLE
    ALTER,        /// ALTER [ONLINE] [IGNORE]: TABLE?
    CREATE,       /// CREATE [OR REPLACE] [TEMPORARY]: TABLE?
    CREATE_TABLE, /// CREATE TABLE: LIKE, or a query?
    ALTER_TABLE,  /// ALTER TABLE: RENAME or EXCHANGE?
    OTHER_RENAME, /// RENAME TABLE: each name before TO is a source
    INSERT,       /// INSERT or REPLACE: a SELECT copies
    UPDATE,       /// UPDATE: of several tables?
    SET,          /// SET: STATEMENT ... FOR a statement?
    OTHER,
};

} // namespace

/// Reads one text with the statement parser's lexer, statement by
/// statement, noting into `tables` what each moves and whether a name in a
/// table's place is followed.
class FollowedTablesReader
{
public:
    FollowedTablesReader(FollowedTables & tables, int depth) : tables_(tables), depth_(depth) { }

    /// Reads `text` every way the server may read it; true where it names a
    /// followed table.
    static bool readEveryWay(FollowedTables & tables, std::string_view text, int depth);

    bool named() const { return named_; }

    /// Reads [begin, end) and ends its last statement.
    void read(const char * begin, const char * end)
    {
        lex(begin, end, false);
        endStatement();
    }

private:
    void lex(const char * begin, const char * end, bool inside_executable_comment);
    void token(const Token & token);
    void comment(const Token & token);
    void bareWord(std::string_view word);
    void quotedName(std::string name);
    void candidate(std::string name);
    void commit();
    bool source() const;
    void kindWord(std::string_view word);
    void endStatement();
    void text(std::string_view content);

    FollowedTables & tables_;
    const int depth_;
    bool named_ = false;
    int nesting_ = 0;

    /// The statement read now.
    sqlmask::TablePlaces places_;
    Kind kind_ = Kind::START;
    bool moves_ = false;
    int parentheses_ = 0;
    size_t tokens_ = 0;
    /// The token before the one read now opened a parenthesis.
    bool opened_ = false;
    bool after_open_ = false;
    std::vector<Name> names_;
    /// Whether each of names_ stands on the side rows come from.
    std::vector<bool> sources_;
    /// The last word was TO or AS of a rename: the name after it is the new one.
    bool target_next_ = false;
    bool last_source_ = false;
    bool database_source_ = false;
    /// A name read last: a '.' after it makes it a database's.
    std::string last_;
    bool last_is_name_ = false;
    bool last_in_place_ = false;
    /// After "name .": the next name is that database's table.
    std::string database_;
    bool qualified_ = false;
    bool qualified_in_place_ = false;
};

bool FollowedTablesReader::readEveryWay(FollowedTables & tables, std::string_view text, int depth)
{
    bool named = false;
    {
        FollowedTablesReader reader(tables, depth);
        reader.read(text.data(), text.data() + text.size());
        named = reader.named();
    }
    /// The quoting read otherwise: a backslash escapes nothing
    /// (NO_BACKSLASH_ESCAPES) or is a character's last byte (big5, gbk,
    /// sjis), 0xA0 and 0xFF are blanks (latin1, cp866 ...), a backquote or
    /// bracket after a byte above 0x7F is a character's, brackets quote
    /// names (MSSQL), and an executable comment's version may have five
    /// digits or six.
    bool otherwise = false;
    for (const char c : text)
        otherwise
            = otherwise || c == '\\' || c == '[' || c == ']' || (static_cast<unsigned char>(c) & 0x80) != 0 || c == '!';
    if (!otherwise)
        return named;
    std::string copy(text);
    for (size_t i = 0; i < copy.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(copy[i]);
        const bool after_high = i > 0 && (static_cast<unsigned char>(copy[i - 1]) & 0x80) != 0;
        if (c == '\\' || c == 0xA0 || c == 0xFF)
            copy[i] = ' ';
        else if (after_high && (c == '`' || c == '[' || c == ']'))
            copy[i] = 'x';
        else if (c == '[' || c == ']')
            copy[i] = '`';
        else if (c == '!' && i >= 2 && copy[i - 1] == '*' && copy[i - 2] == '/')
            blankExecutableMarker(copy, i - 2, i + 1);
        else if (c == '!' && i >= 3 && copy[i - 1] == 'M' && copy[i - 2] == '*' && copy[i - 3] == '/')
            blankExecutableMarker(copy, i - 3, i + 1);
    }
    FollowedTablesReader reader(tables, depth);
    reader.read(copy.data(), copy.data() + copy.size());
    return named || reader.named();
}

void FollowedTablesReader::lex(const char * begin, const char * end, bool inside_executable_comment)
{
    /// Comments read as code nest only so deep (each is shorter than the one around it).
    if (nesting_ > 8)
        return;
    ++nesting_;
    Lexer lexer(begin, end);
    if (inside_executable_comment)
        lexer.startInsideExecutableComment();
    for (Token t = lexer.nextToken(); !t.isEnd(); t = lexer.nextToken())
    {
        if (t._type == TokenType::Whitespace)
            continue;
        if (t._type == TokenType::Comment || t._type == TokenType::ErrorMultilineCommentIsNotClosed)
        {
            comment(t);
            continue;
        }
        if (t._type == TokenType::Error && t.size() >= 1 && *t._begin == '#')
        {
            /// The server's comment to the line's end: the lexer reads on.
            const void * newline = std::memchr(t._begin, '\n', static_cast<size_t>(end - t._begin));
            if (!newline)
                break;
            lex(static_cast<const char *>(newline), end, false);
            break;
        }
        token(t);
        if (t._type == TokenType::Error && t._end == end)
            break;
    }
    --nesting_;
}

/// A comment the server may read otherwise: an executable one the lexer
/// skips (a later version, MariaDB's /*M!), a block comment ended at its
/// first "*/" (the lexer nests them), "--" without a blank and "//" (two
/// operators for the server).
void FollowedTablesReader::comment(const Token & token)
{
    const std::string_view body(token._begin, token.size());
    if (body.starts_with("/*"))
    {
        if (body.starts_with("/*!") || body.starts_with("/*M!"))
        {
            const char * from = token._begin + (body[2] == '!' ? 3 : 4);
            while (from < token._end && *from >= '0' && *from <= '9')
                ++from;
            const bool closed = token._type == TokenType::Comment && body.ends_with("*/");
            lex(from, std::max(from, token._end - (closed ? 2 : 0)), true);
            return;
        }
        const size_t first_end = body.find("*/", 2);
        if (first_end != std::string_view::npos && first_end + 2 < body.size())
            lex(token._begin + first_end + 2, token._end, false);
        return;
    }
    if (body.starts_with("//")
        || (body.starts_with("--") && body.size() > 2 && static_cast<unsigned char>(body[2]) > ' '))
        lex(token._begin + 1, token._end, false);
}

void FollowedTablesReader::token(const Token & token)
{
    const std::string_view view(token._begin, token.size());
    ++tokens_;
    opened_ = after_open_;
    after_open_ = token._type == TokenType::OpeningRoundBracket;
    /// A name before this token stands alone unless a '.' follows.
    if (token._type == TokenType::Dot)
    {
        if (last_is_name_)
        {
            database_ = std::move(last_);
            database_source_ = last_source_;
            qualified_ = true;
            qualified_in_place_ = last_in_place_;
            last_is_name_ = false;
            places_.other();
            return;
        }
        places_.loneDot();
        return;
    }
    commit();
    switch (token._type)
    {
        case TokenType::BareWord:
            bareWord(view);
            return;
        case TokenType::QuotedIdentifier:
            if (view.front() == '"')
                text(unquote(view));
            quotedName(unquote(view));
            return;
        case TokenType::StringLiteral:
            text(unquote(view));
            places_.other();
            break;
        case TokenType::Semicolon:
            endStatement();
            return;
        case TokenType::Comma:
            if (kind_ == Kind::UPDATE && parentheses_ == 0)
                moves_ = true;
            places_.comma();
            break;
        case TokenType::OpeningRoundBracket:
            ++parentheses_;
            places_.open();
            break;
        case TokenType::ClosingRoundBracket:
            parentheses_ = std::max(0, parentheses_ - 1);
            places_.close();
            break;
        default:
            places_.other();
            break;
    }
    qualified_ = false;
    target_next_ = false;
}

void FollowedTablesReader::bareWord(std::string_view word)
{
    const sqlmask::TablePlace place = sqlmask::TablePlaceOf(word);
    const bool rename_account
        = kind_ == Kind::RENAME && (sqlmask::EqualsIgnoreCase(word, "USER") || sqlmask::EqualsIgnoreCase(word, "ROLE"));
    const bool name = place == sqlmask::TablePlace::None && !sqlmask::IsOneOf(word, NOT_NAMES) && !rename_account;
    if (name)
        candidate(std::string(word));
    else
        qualified_ = false;
    kindWord(word);
    places_.word(place);
}

void FollowedTablesReader::quotedName(std::string name)
{
    switch (kind_)
    {
        case Kind::RENAME:
            moves_ = true;
            kind_ = Kind::OTHER_RENAME;
            break;
        case Kind::START:
        case Kind::ALTER:
        case Kind::CREATE:
            kind_ = Kind::OTHER;
            break;
        default:
            break;
    }
    candidate(std::move(name));
    target_next_ = false;
    places_.word(sqlmask::TablePlace::None);
}

/// A name: a table's where it stands in a table's place (or after a
/// database's name that did), a database's where a '.' follows.
void FollowedTablesReader::candidate(std::string name)
{
    if (qualified_)
    {
        qualified_ = false;
        if (qualified_in_place_ && name.size() <= LONGEST_NAME && database_.size() <= LONGEST_NAME)
        {
            names_.push_back({std::move(database_), std::move(name)});
            sources_.push_back(database_source_);
        }
        last_is_name_ = false;
        return;
    }
    /// A quoted text's first word names no table: a statement begins with none.
    last_in_place_ = places_.mayBeTable() && (depth_ == 0 || tokens_ > 1);
    last_source_ = source();
    last_ = std::move(name);
    last_is_name_ = true;
}

/// Whether a name read now stands where rows come from: in a rename, any
/// but the new name after TO or AS; in a copy, one after its LIKE or
/// SELECT; in an UPDATE of several tables, any.
bool FollowedTablesReader::source() const
{
    switch (kind_)
    {
        case Kind::OTHER_RENAME:
        case Kind::ALTER_TABLE:
            return !target_next_;
        case Kind::UPDATE:
            return true;
        default:
            return moves_;
    }
}

/// The name read last stands alone: a table of the default database where
/// it stands in a table's place.
void FollowedTablesReader::commit()
{
    if (!last_is_name_)
        return;
    last_is_name_ = false;
    if (last_in_place_ && last_.size() <= LONGEST_NAME)
    {
        names_.push_back({std::string(), std::move(last_)});
        sources_.push_back(last_source_);
    }
}

void FollowedTablesReader::kindWord(std::string_view word)
{
    const auto is = [&](std::string_view upper) { return sqlmask::EqualsIgnoreCase(word, upper); };
    target_next_ = (kind_ == Kind::OTHER_RENAME || kind_ == Kind::ALTER_TABLE) && (is("TO") || is("AS"));
    if (sqlmask::IsOneOf(word, BODY_STARTS))
    {
        kind_ = Kind::START;
        return;
    }
    switch (kind_)
    {
        case Kind::START:
            kind_ = is("RENAME")                ? Kind::RENAME
                : is("ALTER")                   ? Kind::ALTER
                : is("CREATE")                  ? Kind::CREATE
                : is("INSERT") || is("REPLACE") ? Kind::INSERT
                : is("UPDATE")                  ? Kind::UPDATE
                : is("SET")                     ? Kind::SET
                                                : Kind::OTHER;
            return;
        case Kind::RENAME:
            moves_ = moves_ || !(is("USER") || is("ROLE"));
            kind_ = moves_ ? Kind::OTHER_RENAME : Kind::OTHER;
            return;
        case Kind::OTHER_RENAME:
            return;
        case Kind::ALTER:
            if (is("TABLE"))
                kind_ = Kind::ALTER_TABLE;
            else if (!is("ONLINE") && !is("IGNORE"))
                kind_ = Kind::OTHER;
            return;
        case Kind::CREATE:
            if (is("TABLE"))
                kind_ = Kind::CREATE_TABLE;
            else if (!is("OR") && !is("REPLACE") && !is("TEMPORARY"))
                kind_ = Kind::OTHER;
            return;
        case Kind::ALTER_TABLE:
            if ((is("RENAME") || is("EXCHANGE")) && parentheses_ == 0)
                moves_ = true;
            return;
        case Kind::CREATE_TABLE:
            /// The rows come from LIKE or the table's query: after the
            /// column list, or right inside the first parenthesis (a
            /// column's CHECK or DEFAULT copies no rows).
            if ((is("LIKE") || is("SELECT") || is("WITH") || is("VALUES") || is("TABLE"))
                && (parentheses_ == 0 || (parentheses_ == 1 && opened_)))
                moves_ = true;
            return;
        case Kind::INSERT:
            if (is("SELECT"))
                moves_ = true;
            return;
        case Kind::UPDATE:
            if (is("JOIN") || is("STRAIGHT_JOIN"))
                moves_ = true;
            else if (is("SET"))
                kind_ = Kind::OTHER;
            return;
        case Kind::SET:
            if (is("FOR"))
                kind_ = Kind::START;
            return;
        case Kind::OTHER:
            return;
    }
}

/// A statement ends: where it may move rows out of an account, program or
/// followed table, every table it names is followed; then whether it names
/// a followed one.
void FollowedTablesReader::endStatement()
{
    commit();
    qualified_ = false;
    bool from_account = false;
    for (size_t i = 0; i < names_.size() && moves_ && !from_account; ++i)
        from_account = sources_[i] && (isAccountOrProgramTable(names_[i]) || tables_.names(names_[i]));
    if (from_account)
        for (const Name & name : names_)
            tables_.add(name);
    for (const Name & name : names_)
        named_ = named_ || tables_.names(name);
    names_.clear();
    sources_.clear();
    target_next_ = false;
    tokens_ = 0;
    places_.start();
    kind_ = Kind::START;
    moves_ = false;
    parentheses_ = 0;
}

/// A quoted text that may hold a statement the server runs (EXECUTE
/// IMMEDIATE, PREPARE ... FROM), read as one where its words may name a
/// table that counts.
void FollowedTablesReader::text(std::string_view content)
{
    if (depth_ >= DEEPEST_TEXT || !tables_.mayName(content))
        return;
    named_ = readEveryWay(tables_, content, depth_ + 1) || named_;
}

std::vector<sqlmask::MaskSpan> FollowedTables::spans(std::string_view statement, Read read)
{
    std::vector<sqlmask::MaskSpan> res = read(statement);
    if (!follow(statement))
        return res;
    std::vector<sqlmask::MaskSpan> whole = secretSpans(statement, LogTextStart::secretStatement());
    res.insert(res.end(), whole.begin(), whole.end());
    mergeSpans(res);
    return res;
}

bool FollowedTables::follow(std::string_view statement)
{
    if (all_)
        return true;
    if (!mayName(statement))
        return false;
    const bool named = FollowedTablesReader::readEveryWay(*this, statement, 0);
    return all_ || named;
}

bool FollowedTables::mayName(std::string_view text) const
{
    if (odd_names_ && !tables_.empty())
        return true;
    std::array<char, 64> word{};
    size_t at = 0;
    /// The word before and whether only blanks stand after it.
    std::string_view previous;
    bool blanks = false;
    while (at < text.size())
    {
        if (!sqlmask::IsAsciiWordByte(text[at]))
        {
            blanks = blanks && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r');
            ++at;
            continue;
        }
        const size_t begin = at;
        while (at < text.size() && sqlmask::IsAsciiWordByte(text[at]))
            ++at;
        const std::string_view w = text.substr(begin, at - begin);
        const std::string_view before = previous;
        const bool after_blanks = blanks;
        previous = w;
        blanks = true;
        /// USER right after CREATE, ALTER, DROP or OR REPLACE is an account
        /// statement's keyword: no name in a table's place.
        if (sqlmask::IsAccountTableName(w)
            && !(w.size() == 4 && after_blanks && sqlmask::IsOneOf(before, ACCOUNT_VERBS)))
            return true;
        if (sqlmask::IsOneOf(w, PROGRAM_TABLES))
            return true;
        if (tables_.empty() || (lengths_ & (std::uint64_t(1) << std::min<size_t>(w.size(), 63))) == 0
            || w.size() > word.size())
            continue;
        for (size_t i = 0; i < w.size(); ++i)
            word[i] = (w[i] >= 'A' && w[i] <= 'Z') ? static_cast<char>(w[i] - 'A' + 'a') : w[i];
        if (tables_.contains(std::string(word.data(), w.size())))
            return true;
    }
    return false;
}

void FollowedTables::add(const Name & name)
{
    if (all_ || name.table.empty())
        return;
    std::string table = lower(name.table);
    std::string database = lower(name.database);
    std::vector<std::string> & databases = tables_[table];
    for (const std::string & known : databases)
        if (known.empty() || known == database)
            return;
    if (count_ >= MAX_FOLLOWED)
    {
        all_ = true;
        tables_.clear();
        return;
    }
    /// Followed in every database: the ones noted before are in it.
    if (database.empty())
        databases.clear();
    databases.push_back(std::move(database));
    ++count_;
    lengths_ |= std::uint64_t(1) << std::min<size_t>(table.size(), 63);
    odd_names_ = odd_names_ || table.size() > 63
        || std::any_of(table.begin(), table.end(), [](char c) { return !sqlmask::IsAsciiWordByte(c); });
}

bool FollowedTables::names(const Name & name) const
{
    if (tables_.empty())
        return false;
    const auto found = tables_.find(lower(name.table));
    if (found == tables_.end())
        return false;
    if (name.database.empty())
        return true;
    const std::string database = lower(name.database);
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const std::string & known) { return known.empty() || known == database; });
}

bool FollowedTables::follows(std::string_view database, std::string_view table) const
{
    return all_ || names({std::string(database), std::string(table)});
}
