#include "handler/log/followed_tables.h"

#include <algorithm>
#include <array>

#include "handler/log/loggable_text.h"
#include "sqlmask/ascii.h"
#include "sqlmask/secret_words.h"

namespace
{

/// The words of the statements that rename, exchange or copy a table that
/// name no table: not followed.
constexpr std::array<std::string_view, 47> KEYWORDS
    = {"RENAME",    "TABLE",     "TABLES", "TO",      "AS",         "ALTER",   "ONLINE",   "IGNORE",
       "EXCHANGE",  "PARTITION", "WITH",   "WITHOUT", "VALIDATION", "CREATE",  "OR",       "REPLACE",
       "TEMPORARY", "IF",        "NOT",    "EXISTS",  "LIKE",       "SELECT",  "FROM",     "WHERE",
       "AND",       "ON",        "WAIT",   "NOWAIT",  "ENGINE",     "DEFAULT", "CHARSET",  "CHARACTER",
       "SET",       "COLLATE",   "NULL",   "JOIN",    "UNION",      "ALL",     "DISTINCT", "LIMIT",
       "ORDER",     "GROUP",     "BY",     "VIEW",    "SEQUENCE",   "INTO",    "VALUES"};

constexpr size_t LONGEST_NAME = 256;

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Calls `take(word, qualifier, quoted)` for each ASCII word of `text`,
/// until one returns true (then returns true): `qualifier` for a word right
/// before a '.' (a closing quote between them aside), a name's database;
/// `quoted` for one right after a backquote.
template <typename Take>
bool eachWord(std::string_view text, Take take)
{
    size_t at = 0;
    while (at < text.size())
    {
        if (!isWordByte(text[at]))
        {
            ++at;
            continue;
        }
        const size_t begin = at;
        while (at < text.size() && isWordByte(text[at]))
            ++at;
        size_t next = at;
        if (next < text.size() && (text[next] == '`' || text[next] == '"'))
            ++next;
        const bool qualifier = next < text.size() && text[next] == '.';
        if (take(text.substr(begin, at - begin), qualifier, begin > 0 && text[begin - 1] == '`'))
            return true;
    }
    return false;
}

/// Whether `word` is `upper` (upper case), letter case aside.
bool sameWord(std::string_view upper, std::string_view word)
{
    return upper.size() == word.size() && sqlmask::EqualsIgnoreCase(upper, word);
}

} // namespace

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
    /// What the statement's words hold.
    bool renames = false;
    bool exchanges = false;
    bool creates = false;
    bool copies = false;
    bool account = false;
    size_t words = 0;
    bool rename_user = false;
    eachWord(statement, [&](std::string_view word, bool, bool) {
        ++words;
        renames = renames || sqlmask::EqualsIgnoreCase(word, "RENAME");
        exchanges = exchanges || sqlmask::EqualsIgnoreCase(word, "EXCHANGE");
        if (words == 2)
            rename_user = renames && sqlmask::EqualsIgnoreCase(word, "USER");
        creates = creates || sqlmask::EqualsIgnoreCase(word, "CREATE");
        copies = copies || sqlmask::EqualsIgnoreCase(word, "LIKE") || sqlmask::EqualsIgnoreCase(word, "SELECT");
        account = account || sqlmask::IsAccountTableName(word);
        return false;
    });
    /// RENAME USER renames accounts, and no table with them.
    if (rename_user)
        renames = false;
    const bool moves = renames || exchanges || (creates && copies);
    if (moves && (account || names(statement)))
        eachWord(statement, [&](std::string_view word, bool qualifier, bool quoted) {
            if (!qualifier && (quoted || !isDigit(word.front())) && !sqlmask::IsOneOf(word, KEYWORDS))
                add(word);
            return all_;
        });
    return all_ || names(statement);
}

void FollowedTables::add(std::string_view word)
{
    /// No name the server takes is longer (64 characters).
    if (word.size() > LONGEST_NAME)
        return;
    for (const std::string & name : names_)
        if (sameWord(name, word))
            return;
    if (names_.size() >= MAX_FOLLOWED)
    {
        all_ = true;
        names_.clear();
        return;
    }
    std::string name(word);
    std::transform(name.begin(), name.end(), name.begin(), sqlmask::AsciiUpper);
    names_.push_back(std::move(name));
}

bool FollowedTables::names(std::string_view statement) const
{
    if (names_.empty())
        return false;
    return eachWord(statement, [&](std::string_view word, bool, bool) {
        for (const std::string & name : names_)
            if (sameWord(name, word))
                return true;
        return false;
    });
}
