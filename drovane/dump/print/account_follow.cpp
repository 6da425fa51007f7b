#include "dump/print/account_follow.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dump/ascii_text.h"
#include "dump/print/secret_mask.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"

namespace dump
{
namespace
{

// A table's name is at most 64 characters: a longer word is no name's.
constexpr size_t kMaxNameWord = 64;

// The server's reserved words that a copying statement is made of; written
// bare they name no table. Sorted, lower case.
constexpr std::array<std::string_view, 88> kReserved = {
    "add",          "all",           "alter",     "analyze",    "and",        "as",
    "asc",          "between",       "by",        "call",       "case",       "change",
    "check",        "collate",       "column",    "constraint", "create",     "cross",
    "database",     "default",       "delayed",   "delete",     "desc",       "distinct",
    "drop",         "else",          "except",    "exists",     "explain",    "false",
    "for",          "force",         "foreign",   "from",       "grant",      "group",
    "having",       "high_priority", "if",        "ignore",     "in",         "index",
    "inner",        "insert",        "intersect", "interval",   "into",       "is",
    "join",         "key",           "left",      "like",       "limit",      "lock",
    "low_priority", "natural",       "not",       "null",       "on",         "or",
    "order",        "outer",         "partition", "primary",    "references", "rename",
    "replace",      "right",         "schema",    "select",     "set",        "straight_join",
    "table",        "then",          "to",        "true",       "union",      "unique",
    "update",       "use",           "using",     "values",     "when",       "where",
    "while",        "with",          "write",     "xor",
};

// Whether a name, letter case aside, is one of mysql's tables whose rows
// are printed as an account table's: an account table's, or a program
// table's (proc, event), whose rows hold a program's literals.
bool isSecretRowsName(std::string_view name)
{
    return sqlmask::IsAccountTableName(name) || IsProgramTableName(name);
}

bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A word of a statement's coarse reading.
struct Word
{
    std::string_view text;
    bool qualifier = false;       // a dot follows it (blanks and closing quotes between)
    bool quoted = false;          // a quote or bracket right before it
    bool afterAccount = false;    // the word before it, blanks alone between, is one an account statement begins with
    bool literal = false;         // inside an apostrophe-quoted text however comments and escapes are read
    size_t commas = 0;            // the commas before it
    std::string_view qualifiedBy; // the word before it, a dot between, or empty
    bool beforeQuote = false;     // a quote right after it: a literal's introducer (X'', _utf8'')
};

// Where the server may stand in a text, read four ways: with and without
// backslash escapes, with comments or with none (their text read as code).
// A word is a quoted text's only where no way reads it as code.
class LiteralReadings
{
public:
    // Steps over text[i].
    void step(std::string_view text, size_t i)
    {
        for (int way = 0; way < 4; ++way)
            stepWay(way, text, i);
    }
    bool anyCode() const
    {
        return std::any_of(states_.begin(), states_.end(), [](Place p) { return p == Place::Code; });
    }

private:
    enum class Place : unsigned char
    {
        Code,
        Text,
        BlockComment,
        LineComment
    };
    // Each way's skip of a byte (an escape's, a doubled quote's) is its own.
    void stepWay(int way, std::string_view text, size_t i)
    {
        if (i < skipTo_[way])
            return;
        const bool escapes = (way & 1) != 0, comments = (way & 2) != 0;
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        Place & place = states_[way];
        switch (place)
        {
            case Place::Code:
                if (c == '\'')
                    place = Place::Text;
                else if (comments && c == '/' && next == '*'
                         && !(i + 2 < text.size() && (text[i + 2] == '!' || text[i + 2] == 'M')))
                    place = Place::BlockComment, skipTo_[way] = i + 2;
                else if (comments
                         && (c == '#'
                             || (c == '-' && next == '-' && i + 2 < text.size()
                                 && static_cast<unsigned char>(text[i + 2]) <= ' ')))
                    place = Place::LineComment;
                break;
            case Place::Text:
                if (escapes && c == '\\')
                    skipTo_[way] = i + 2;
                else if (c == '\'' && next == '\'')
                    skipTo_[way] = i + 2;
                else if (c == '\'')
                    place = Place::Code;
                break;
            case Place::BlockComment:
                if (c == '*' && next == '/')
                    place = Place::Code, skipTo_[way] = i + 2;
                break;
            case Place::LineComment:
                if (c == '\n')
                    place = Place::Code;
                break;
        }
    }
    std::array<Place, 4> states_{};
    std::array<size_t, 4> skipTo_{};
};

bool equalsAny(std::string_view word, std::initializer_list<std::string_view> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return EqualsIgnoreCase(word, key); });
}

// Calls `visit` with each ASCII word of `text` (whether it is a literal's
// only where `kLiterals`).
template <bool kLiterals = true, typename Visit>
void forEachWord(std::string_view text, Visit && visit)
{
    size_t i = 0, commas = 0;
    std::string_view previous;
    bool previousAdjacent = false;  // only blanks since the word before
    bool previousQualifies = false; // a dot since the word before, which qualifies this one
    LiteralReadings readings;
    while (i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isWordByte(c))
        {
            if (!isBlank(c))
                previousAdjacent = false;
            commas += c == ',' ? 1 : 0;
            if constexpr (kLiterals)
                readings.step(text, i);
            ++i;
            continue;
        }
        const bool literal = !readings.anyCode();
        const size_t begin = i;
        while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i])))
        {
            if constexpr (kLiterals)
                readings.step(text, i);
            ++i;
        }
        Word word;
        word.literal = literal;
        word.commas = commas;
        word.text = text.substr(begin, i - begin);
        if (begin > 0)
        {
            const char before = text[begin - 1];
            word.quoted = before == '`' || before == '"' || before == '[' || before == '\'';
        }
        word.afterAccount = previousAdjacent && equalsAny(previous, {"create", "alter", "drop", "rename", "replace"});
        size_t next = i;
        while (next < text.size()
               && (isBlank(static_cast<unsigned char>(text[next])) || text[next] == '`' || text[next] == '"'
                   || text[next] == ']'))
            ++next;
        word.qualifier = next < text.size() && text[next] == '.';
        word.beforeQuote = i < text.size() && (text[i] == '\'' || text[i] == '"');
        if (previousQualifies)
            word.qualifiedBy = previous;
        visit(word);
        previousQualifies = word.qualifier;
        previous = word.text;
        previousAdjacent = true;
    }
}

bool isReserved(std::string_view lower)
{
    return std::binary_search(kReserved.begin(), kReserved.end(), lower);
}

std::string lowered(std::string_view word)
{
    std::string out(word);
    for (char & c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool holdsHighByte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether `text` holds `word` (lower case ASCII) as a word of its own,
// letter case aside: the bytes of its letter `anchor` (one rare in SQL text)
// found by memchr, the rest compared around them.
bool holdsWord(std::string_view text, std::string_view word, size_t anchor)
{
    const auto holdsAt = [&](size_t at) {
        if (at < anchor)
            return false;
        const size_t begin = at - anchor, end = begin + word.size();
        return end <= text.size() && EqualsIgnoreCase(text.substr(begin, word.size()), word)
            && (begin == 0 || !isWordByte(static_cast<unsigned char>(text[begin - 1])))
            && (end == text.size() || !isWordByte(static_cast<unsigned char>(text[end])));
    };
    for (const char letter : {word[anchor], static_cast<char>(word[anchor] - 'a' + 'A')})
    {
        for (size_t at = 0; at < text.size(); ++at)
        {
            const void * found = std::memchr(text.data() + at, letter, text.size() - at);
            if (found == nullptr)
                break;
            at = static_cast<size_t>(static_cast<const char *>(found) - text.data());
            if (holdsAt(at))
                return true;
        }
    }
    return false;
}

// Whether a statement may name one of mysql's program tables (the full
// reading's first condition): PROC or EVENT as a word, and MYSQL as one
// unless the default database may be mysql.
bool mayNameProgramTable(std::string_view text, bool maybeMysql)
{
    return (maybeMysql || holdsWord(text, "mysql", 1)) && (holdsWord(text, "event", 1) || holdsWord(text, "proc", 3));
}

// Whether a statement's first word (blanks before it) is CREATE.
bool firstWordIsCreate(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(static_cast<unsigned char>(text[i])))
        ++i;
    text.remove_prefix(i);
    return text.size() > 6 && EqualsIgnoreCase(text.substr(0, 6), "create")
        && !isWordByte(static_cast<unsigned char>(text[6]));
}

} // namespace

void AccountRowsFollower::follow(std::string_view word)
{
    if (word.size() > kMaxNameWord || all_)
        return;
    std::string key = lowered(word);
    if (words_.contains(key))
        return;
    if (words_.size() >= kMaxFollowed)
    {
        all_ = true;
        return;
    }
    words_.insert(std::move(key));
}

void AccountRowsFollower::noteStatement(std::string_view statement, std::string_view schema, bool schemaKnown)
{
    if (all_)
        return;
    // Rows in the transaction of a CREATE statement are those of CREATE
    // TABLE ... SELECT in row format (the server logs them after the table's
    // definition, which names no source).
    const bool creates = firstWordIsCreate(statement);
    const bool nothingFollowed = words_.empty() && !wordless_;
    const bool maybeMysql = !schemaKnown || schema.empty() || EqualsIgnoreCase(schema, "mysql");
    // Without a secret word or an account table's name (the quick look finds
    // both), or a program table's, nothing else matters while nothing is
    // followed.
    if (nothingFollowed && !sqlmask::MayHoldSecret(statement) && !mayNameProgramTable(statement, maybeMysql))
    {
        rowsFollow_ = creates;
        return;
    }
    const bool high = holdsHighByte(statement);
    // A first look: a word that may name an account table or a followed one.
    const bool mayMatter = (wordless_ && high) || mayNameAccountRows(statement);
    if (!mayMatter)
    {
        rowsFollow_ = creates;
        return;
    }
    bool account = false, mysqlWord = false, copying = false, moving = false, followed = false;
    // UPDATE copies only from another table: a join, or a comma before SET.
    bool update = false, updateSet = false;
    size_t updateCommas = 0;
    forEachWord(statement, [&](const Word & word) {
        std::string_view text = word.text;
        if (isSecretRowsName(text) && !(word.afterAccount && EqualsIgnoreCase(text, "user")))
            account = true;
        mysqlWord = mysqlWord || EqualsIgnoreCase(text, "mysql");
        copying = copying || equalsAny(text, {"select", "join", "straight_join"});
        moving = moving || equalsAny(text, {"rename", "exchange", "like"});
        if (!update && EqualsIgnoreCase(text, "update"))
            update = true, updateCommas = word.commas;
        else if (update && !updateSet && EqualsIgnoreCase(text, "set"))
            updateSet = true, copying = copying || word.commas > updateCommas;
        if (!nothingFollowed && !followed && text.size() <= kMaxNameWord)
            followed = words_.contains(lowered(text));
    });
    const bool namesAccountRows = (account && (mysqlWord || maybeMysql)) || followed || (wordless_ && high);
    copying = copying || moving;
    if (namesAccountRows && copying)
    {
        forEachWord(statement, [&](const Word & word) {
            if (word.qualifier || word.literal)
                return;
            const std::string_view text = word.text;
            const bool digitsOnly = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            // A name of digits alone or a reserved word is quoted.
            if (!word.quoted && (digitsOnly || isReserved(lowered(text))))
                return;
            // An account table's own name is another table's only in another
            // database (named, or the default one).
            if (isSecretRowsName(text)
                && (word.qualifiedBy.empty() ? !schemaKnown || maybeMysql
                                             : EqualsIgnoreCase(word.qualifiedBy, "mysql")))
                return;
            follow(text);
            if (moving && sqlmask::IsAccountTableName(text))
                movedAccountNames_.insert(lowered(text));
        });
        wordless_ = wordless_ || high;
        rowsFollow_ = true;
    }
    else
    {
        rowsFollow_ = creates;
    }
}

bool AccountRowsFollower::mayNameAccountRows(std::string_view text) const
{
    const bool nothingFollowed = words_.empty();
    size_t i = 0;
    std::string_view previous; // the word before, blanks alone between, or empty
    while (i < text.size())
    {
        if (!isWordByte(static_cast<unsigned char>(text[i])))
        {
            if (!isBlank(static_cast<unsigned char>(text[i])))
                previous = {};
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i])))
            ++i;
        const std::string_view word = text.substr(begin, i - begin);
        const size_t n = word.size();
        // (USER right after a word an account statement begins with is its
        // keyword, as the full reading takes it.)
        if ((n == 4 || n == 5 || n == 7 || n == 11 || n == 17) && isSecretRowsName(word)
            && !(n == 4 && equalsAny(previous, {"create", "alter", "drop", "rename", "replace"})))
            return true;
        if (!nothingFollowed && n <= kMaxNameWord && words_.contains(lowered(word)))
            return true;
        previous = word;
    }
    return false;
}

bool AccountRowsFollower::namesFollowed(std::string_view statement) const
{
    if (all_)
        return true;
    if (words_.empty() && !wordless_)
        return false;
    if (wordless_ && holdsHighByte(statement))
        return true;
    bool found = false;
    forEachWord(statement, [&](const Word & word) {
        if (found || word.literal || word.beforeQuote || word.text.size() > kMaxNameWord)
            return;
        const std::string key = lowered(word.text);
        found = sqlmask::IsAccountTableName(key) ? movedAccountNames_.contains(key) : words_.contains(key);
    });
    return found;
}

bool AccountRowsFollower::holdsAccountRows(std::string_view db, std::string_view table)
{
    if (all_)
        return true;
    if (HoldsSecretRows(db, table))
        return true; // an account or program table itself: nothing to follow
    bool anyWord = false, found = false;
    forEachWord(table, [&](const Word & word) {
        anyWord = true;
        if (rowsFollow_)
            follow(word.text);
        else if (!found && word.text.size() <= kMaxNameWord)
            found = words_.contains(lowered(word.text));
    });
    if (rowsFollow_)
    {
        wordless_ = wordless_ || !anyWord;
        return true;
    }
    return found || (!anyWord && wordless_);
}

} // namespace dump
