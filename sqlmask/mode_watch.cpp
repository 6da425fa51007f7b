// What a script's statements do to a server mode (see mode_watch.h).

#include "sqlmask/mode_watch.h"

#include <algorithm>
#include <array>
#include <optional>

#include "sqlmask/ascii.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

constexpr std::string_view kSqlMode = "SQL_MODE";
constexpr std::array<std::string_view, 1> kBackslashModes = {"NO_BACKSLASH_ESCAPES"};
constexpr std::array<std::string_view, 6> kAnsiQuotesModes = {"ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB"};

// clang-format off
constexpr std::array<std::string_view, 35> kModeNames = {
    "ALLOW_INVALID_DATES", "ANSI", "ANSI_QUOTES", "DB2", "EMPTY_STRING_IS_NULL", "ERROR_FOR_DIVISION_BY_ZERO",
    "HIGH_NOT_PRECEDENCE", "IGNORE_BAD_TABLE_OPTIONS", "IGNORE_SPACE", "MAXDB", "MSSQL", "MYSQL323", "MYSQL40",
    "NO_AUTO_CREATE_USER", "NO_AUTO_VALUE_ON_ZERO", "NO_BACKSLASH_ESCAPES", "NO_DIR_IN_CREATE",
    "NO_ENGINE_SUBSTITUTION", "NO_FIELD_OPTIONS", "NO_KEY_OPTIONS", "NO_TABLE_OPTIONS", "NO_UNSIGNED_SUBTRACTION",
    "NO_ZERO_DATE", "NO_ZERO_IN_DATE", "ONLY_FULL_GROUP_BY", "ORACLE", "PAD_CHAR_TO_FULL_LENGTH", "PIPES_AS_CONCAT",
    "POSTGRESQL", "REAL_AS_FLOAT", "SIMULTANEOUS_ASSIGNMENT", "STRICT_ALL_TABLES", "STRICT_TRANS_TABLES",
    "TIME_ROUND_FRACTIONAL", "TRADITIONAL"};
// clang-format on

// The word (ASCII letters, digits, '_', '$') that `text` begins with.
std::string_view wordAt(std::string_view text)
{
    size_t size = 0;
    while (size < text.size() && IsAsciiWordByte(text[size]))
        ++size;
    return text.substr(0, size);
}

std::string upper(std::string_view word)
{
    std::string out(word);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

std::string_view skipBlanks(std::string_view text)
{
    return text.substr(std::min(text.size(), text.find_first_not_of(" \t\r\n")));
}

// The value after an assignment's "=" or ":=" at the start of `text`
// (blanks first), or nullopt when `text` begins with no assignment.
std::optional<std::string_view> assignedValue(std::string_view text)
{
    text = skipBlanks(text);
    if (text.starts_with(":"))
        text.remove_prefix(1);
    if (!text.starts_with("=") || text.starts_with("=="))
        return std::nullopt;
    return skipBlanks(text.substr(1));
}

// Whether `text` names one of `words` (ASCII letter case aside).
bool namesAny(std::string_view text, std::span<const std::string_view> words)
{
    const std::string upperText = upper(text);
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return upperText.find(word) != std::string::npos; });
}

// Whether the word `sql_mode` at `at` of `piece` stands alone (not part of
// `@OLD_SQL_MODE`).
bool sqlModeAt(std::string_view piece, size_t at)
{
    return EqualsIgnoreCase(piece.substr(at, kSqlMode.size()), kSqlMode) && (at == 0 || !IsAsciiWordByte(piece[at - 1]))
        && wordAt(piece.substr(at)).size() == kSqlMode.size();
}

// Whether `text` begins with @@sql_mode, possibly @@session. or @@local.
bool isSessionSqlMode(std::string_view text)
{
    if (!text.starts_with("@@"))
        return false;
    text.remove_prefix(2);
    for (const std::string_view scope : {std::string_view("SESSION."), std::string_view("LOCAL.")})
        if (EqualsIgnoreCase(text.substr(0, scope.size()), scope))
            text.remove_prefix(scope.size());
    return sqlModeAt(text, 0);
}

// Whether `piece` may set sql_mode or a user variable: it holds '@' or the
// word SQL_MODE (found from its '_', which memchr finds fast).
bool mayTouchMode(std::string_view piece)
{
    if (piece.find('@') != std::string_view::npos)
        return true;
    constexpr size_t kUnderscore = 3; // SQL_MODE's '_'
    for (size_t at = piece.find('_', kUnderscore); at != std::string_view::npos; at = piece.find('_', at + 1))
        if (sqlModeAt(piece, at - kUnderscore))
            return true;
    return false;
}

} // namespace

ModeWatch::ModeWatch(const ClientQuoting & quoting)
{
    if (quoting.charset != ClientCharset::SingleByte)
        return;
    if (!quoting.apostropheEscapes)
        modes_ = kBackslashModes;
    else if (!quoting.doubleQuoteEscapes)
        modes_ = kAnsiQuotesModes;
}

ModeChange ModeWatch::read(std::string_view piece, bool mayBeOn)
{
    ModeChange change;
    if (modes_.empty() || !mayTouchMode(piece))
        return change;
    std::optional<bool> global; // named in the piece: looked for once needed
    bool assigned_here = false;
    for (size_t at = 0; at < piece.size(); ++at)
    {
        const char c = piece[at];
        if (c == '@' && (at == 0 || piece[at - 1] != '@') && at + 1 < piece.size() && piece[at + 1] != '@')
            saveOrForget(piece, at, mayBeOn || change.mayTurnOn);
        if (AsciiUpper(c) != 'S' || !sqlModeAt(piece, at))
            continue;
        const std::optional<std::string_view> value = assignedValue(piece.substr(at + kSqlMode.size()));
        if (!value)
            continue;
        if (!global)
            global = namesAny(piece, std::array<std::string_view, 1>{"GLOBAL"});
        const ModeChange assignment = assigned(*value, *global);
        change.mayTurnOn = change.mayTurnOn || assignment.mayTurnOn;
        change.leavesOff = assignment.leavesOff;
        assigned_here = true;
    }
    /// A piece that names GLOBAL may set the global mode: it may hold the
    /// mode after it unless every assignment in it is known to be off.
    if (assigned_here && *global)
        globalSet_ = change.mayTurnOn;
    return change;
}

// A user variable at `at`: assigned from @@sql_mode, it holds the mode as
// it is now; assigned anything else, it holds what is not known.
void ModeWatch::saveOrForget(std::string_view piece, size_t at, bool mayBeOn)
{
    const std::string name = upper(wordAt(piece.substr(at + 1)));
    if (name.empty())
        return;
    const std::optional<std::string_view> value = assignedValue(piece.substr(at + 1 + name.size()));
    if (!value)
        return;
    std::erase(savedOff_, name);
    if (!mayBeOn && isSessionSqlMode(*value))
        savedOff_.push_back(name);
}

// What assigning `value` to sql_mode does to the mode.
ModeChange ModeWatch::assigned(std::string_view value, bool global) const
{
    ModeChange change;
    const std::string_view word = wordAt(value);
    bool known = false;
    bool on = false;
    if (EqualsIgnoreCase(word, "DEFAULT"))
        known = global || !globalSet_; // the global default: the server's own
    else if (std::any_of(kModeNames.begin(), kModeNames.end(),
                         [&](std::string_view mode) { return EqualsIgnoreCase(word, mode); }))
    {
        known = true;
        on = namesAny(word, modes_);
    }
    else if (!value.empty() && (value[0] == '\'' || value[0] == '"')
             && value.find(value[0], 1) != std::string_view::npos)
    {
        known = true;
        on = namesAny(value.substr(0, value.find(value[0], 1)), modes_);
    }
    else if (value.starts_with("@") && !value.starts_with("@@"))
        known = std::find(savedOff_.begin(), savedOff_.end(), upper(wordAt(value.substr(1)))) != savedOff_.end();
    change.mayTurnOn = !known || on;
    /// Setting the global mode changes later sessions only: this one's
    /// mode is not known to be off after it.
    change.leavesOff = known && !on && !global;
    return change;
}

} // namespace sqlmask
