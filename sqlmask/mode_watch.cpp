// Whether a script may have set a mode that moves quotes (see mode_watch.h).

#include "sqlmask/mode_watch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "sqlmask/ascii.h"
#include "sqlmask/literal_words.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

constexpr std::string_view kSqlMode = "SQL_MODE";
constexpr std::array<std::string_view, 7> kQuotingModes
    = {"NO_BACKSLASH_ESCAPES", "ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB"};
constexpr std::array<std::string_view, 3> kDynamicWords = {"PREPARE", "EXECUTE", "CALL"};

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

// Whether `text` holds one of `words` (upper case), ASCII letter case aside.
template <size_t N>
bool holdsAny(std::string_view text, const std::array<std::string_view, N> & words)
{
    for (size_t at = 0; at < text.size(); ++at)
        for (const std::string_view word : words)
            if (AsciiUpper(text[at]) == word[0] && EqualsIgnoreCase(text.substr(at, word.size()), word))
                return true;
    return false;
}

bool contains(const std::vector<std::string> & names, const std::string & name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What a piece names that may set a mode: a statement it runs from a text
// that may set one (or a procedure it calls), the word SQL_MODE, a user
// variable (also one a text it runs may change). One pass over its words.
struct Mentions
{
    bool dynamic = false;
    bool sqlMode = false;
    bool variable = false;
    bool runsVariable = false;
    // Where the dynamic statement whose text goes on past the piece begins.
    size_t openAt = std::string_view::npos;
};

// What running a statement's text may do.
enum class Effect : std::uint8_t
{
    None,      // nothing that moves quotes
    Variables, // change user variables
    Anything,  // set a mode too
    Open       // not told yet: its quoted text goes on past the piece
};

Effect effectOfText(std::string_view text);

// The effect of the dynamic word `word` (PREPARE, EXECUTE, CALL) at `at`:
// "PREPARE name FROM text" and "EXECUTE IMMEDIATE text" run their text
// (PREPARE's when its statement is executed); "EXECUTE name" runs what
// was prepared, "PREPARE name;" (DEALLOCATE or DROP PREPARE, whatever
// the word before, which may be in a comment) and "GRANT EXECUTE" nothing;
// a call runs a procedure. Any other form may do anything.
Effect effectOfDynamic(std::string_view piece, size_t at, std::string_view word)
{
    if (EqualsIgnoreCase(word, "CALL"))
        return Effect::Anything;
    std::string_view rest = skipBlanks(piece.substr(at + word.size()));
    const std::string_view next = wordAt(rest);
    if (EqualsIgnoreCase(word, "EXECUTE"))
    {
        if (EqualsIgnoreCase(next, "IMMEDIATE"))
            return effectOfText(skipBlanks(rest.substr(next.size())));
        const bool named = !next.empty() || rest.starts_with(",") || rest.starts_with(";");
        return named ? Effect::None : Effect::Anything;
    }
    rest = skipBlanks(rest.substr(next.size()));
    if (!next.empty() && rest.starts_with(";"))
        return Effect::None;
    const std::string_view from = wordAt(rest);
    if (next.empty() || !EqualsIgnoreCase(from, "FROM"))
        return Effect::Anything;
    return effectOfText(skipBlanks(rest.substr(from.size())));
}

Mentions mentionsOf(std::string_view piece, bool judgeDynamic)
{
    Mentions mentions;
    for (size_t at = 0; at < piece.size();)
    {
        if (!IsAsciiWordByte(piece[at]))
        {
            mentions.variable = mentions.variable || piece[at] == '@';
            ++at;
            continue;
        }
        const std::string_view word = wordAt(piece.substr(at));
        /// CALL, PREPARE, EXECUTE and SQL_MODE have 4, 7 or 8 letters.
        if ((word.size() == 4 || word.size() == 7) && IsOneOf(word, kDynamicWords))
        {
            const Effect effect = judgeDynamic ? effectOfDynamic(piece, at, word) : Effect::Anything;
            mentions.dynamic = mentions.dynamic || effect == Effect::Anything;
            mentions.runsVariable = mentions.runsVariable || effect == Effect::Variables;
            if (effect == Effect::Open)
                mentions.openAt = at;
        }
        else if (word.size() == kSqlMode.size())
            mentions.sqlMode = mentions.sqlMode || EqualsIgnoreCase(word, kSqlMode);
        at += word.size();
    }
    return mentions;
}

// A quoted text that `text` begins with, as the server decodes it (escapes,
// doubled quotes), and where it ends: nullopt when it goes on past `text`.
struct Quoted
{
    std::string text;
    size_t end = 0; // just past the closing quote
    // A '\\' after a byte above 0x7F: in a multi-byte character set of the
    // server's (SET NAMES) it may be a character's second byte, no escape.
    bool charsetMayRead = false;
};

std::optional<Quoted> quotedAt(std::string_view text)
{
    const char quote = text[0];
    Quoted quoted;
    for (size_t at = 1; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '\\' && at + 1 < text.size())
        {
            quoted.charsetMayRead = quoted.charsetMayRead || static_cast<unsigned char>(text[at - 1]) > 0x7F;
            const char escaped = text[++at];
            if (ServerKeepsEscape(escaped))
                quoted.text += c;
            quoted.text += ServerKeepsEscape(escaped) ? escaped : ServerEscape(escaped);
        }
        else if (c != quote)
            quoted.text += c;
        else if (at + 1 < text.size() && text[at + 1] == quote)
            quoted.text += text[++at];
        else
        {
            quoted.end = at + 1;
            return quoted;
        }
    }
    return std::nullopt;
}

// Whether `text` (blanks first) ends a statement's value: a ';' or ',',
// after any ends of executable comments, or, where `orFor`, SET
// STATEMENT's FOR. The end of the text is not one: what a read cut off
// may go on.
bool endsValue(std::string_view text, bool orFor)
{
    while (text.starts_with("*/"))
        text = skipBlanks(text.substr(2));
    if (text.empty())
        return false;
    return text[0] == ';' || text[0] == ',' || (orFor && EqualsIgnoreCase(wordAt(text), "FOR"));
}

// The effect of running the statement `text` (blanks first) stands for:
// one quoted text and its statement's end (a ';'), as the server decodes
// it, that runs or calls nothing and names no SQL_MODE, may change user
// variables at most; anything else may do anything.
Effect effectOfText(std::string_view text)
{
    if (text.empty() || (text[0] != '\'' && text[0] != '"'))
        return Effect::Anything;
    const std::optional<Quoted> quoted = quotedAt(text);
    if (!quoted)
        return Effect::Open;
    if (quoted->charsetMayRead || !skipBlanks(text.substr(quoted->end)).starts_with(";"))
        return Effect::Anything;
    const Mentions mentions = mentionsOf(quoted->text, false);
    if (mentions.dynamic || mentions.sqlMode)
        return Effect::Anything;
    return mentions.variable ? Effect::Variables : Effect::None;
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

// Whether the word SQL_MODE stands alone at `at` (not in `@OLD_SQL_MODE`).
bool sqlModeAt(std::string_view piece, size_t at)
{
    return EqualsIgnoreCase(piece.substr(at, kSqlMode.size()), kSqlMode) && (at == 0 || !IsAsciiWordByte(piece[at - 1]))
        && wordAt(piece.substr(at)).size() == kSqlMode.size();
}

// Whether SQL_MODE at `at`, with no assignment after it, is read as
// @@sql_mode (@@session., @@local., @@global. between): what follows it
// can't hold an '=' out of sight (a comment, a byte the server may take
// for a blank, the end of what was read).
bool readAsSystemVariable(std::string_view piece, size_t at)
{
    const std::string_view after = skipBlanks(piece.substr(at + kSqlMode.size()));
    if (after.empty() || after[0] == '/' || after[0] == '-' || after[0] == '#'
        || static_cast<unsigned char>(after[0]) < 0x20 || static_cast<unsigned char>(after[0]) > 0x7E)
        return false;
    std::string_view before = piece.substr(0, at);
    for (const std::string_view scope :
         {std::string_view("SESSION."), std::string_view("LOCAL."), std::string_view("GLOBAL.")})
        if (before.size() >= scope.size() && EqualsIgnoreCase(before.substr(before.size() - scope.size()), scope))
            before.remove_suffix(scope.size());
    return before.ends_with("@@");
}

// Whether `text` is @@sql_mode alone, possibly @@session. or @@local., up
// to its statement's end or a ',' (not an expression over it, which may add
// a mode).
bool isSessionSqlMode(std::string_view text)
{
    if (!text.starts_with("@@"))
        return false;
    text.remove_prefix(2);
    for (const std::string_view scope : {std::string_view("SESSION."), std::string_view("LOCAL.")})
        if (EqualsIgnoreCase(text.substr(0, scope.size()), scope))
            text.remove_prefix(scope.size());
    if (!sqlModeAt(text, 0))
        return false;
    return endsValue(skipBlanks(text.substr(kSqlMode.size())), false);
}

// The name of the user variable `text` begins with (after its '@'), upper
// case, or nullopt when it is quoted or goes on past ASCII (any may be it).
std::optional<std::string> variableName(std::string_view text)
{
    const std::string_view word = wordAt(text);
    if (word.empty() || (word.size() < text.size() && static_cast<unsigned char>(text[word.size()]) >= 0x80))
        return std::nullopt;
    return upper(word);
}

// The quoted text `value` begins with, decoded, when nothing joins it to
// more (its statement's end, a ',' or SET STATEMENT's FOR follows): else
// nullopt.
std::optional<std::string> wholeQuotedText(std::string_view value)
{
    if (value.empty() || (value[0] != '\'' && value[0] != '"'))
        return std::nullopt;
    std::optional<Quoted> quoted = quotedAt(value);
    if (!quoted || quoted->charsetMayRead || !endsValue(skipBlanks(value.substr(quoted->end)), true))
        return std::nullopt;
    return std::move(quoted->text);
}

} // namespace

bool ModeWatch::read(std::string_view bytes)
{
    if (set_)
        return true;
    /// A read may end inside a word or a variable's name: it is read with
    /// the bytes after it.
    std::string_view piece = cut_.join(bytes);
    size_t word = 0;
    while (word < piece.size()
           && (IsAsciiWordByte(piece[piece.size() - 1 - word]) || piece[piece.size() - 1 - word] == '@'))
        ++word;
    piece = cut_.keep(piece, word <= kLongestCutWord ? word : 0);
    set_ = (!open_.empty() && openStatementMaySetMode(piece)) || pieceMaySetMode(piece);
    return set_;
}

// The dynamic statement whose quoted text went on past the last piece, with
// `piece` after it.
bool ModeWatch::openStatementMaySetMode(std::string_view piece)
{
    std::string statement = std::move(open_);
    open_.clear();
    statement += piece;
    const std::string_view text = statement;
    switch (effectOfDynamic(text, 0, wordAt(text)))
    {
        case Effect::None:
            return false;
        case Effect::Variables:
            forgetVariables();
            return false;
        case Effect::Open:
            return !keepOpen(text);
        case Effect::Anything:
            return true;
    }
    return true;
}

// Keeps `statement`, a dynamic statement whose quoted text goes on, for
// the next piece: false when it is too long to keep, or one is kept
// already (the input ended inside one: whatever comes is taken as may).
bool ModeWatch::keepOpen(std::string_view statement)
{
    if (!open_.empty() || statement.size() > kLongestOpenStatement)
        return false;
    open_.assign(statement);
    return true;
}

bool ModeWatch::pieceMaySetMode(std::string_view piece)
{
    const Mentions mentions = mentionsOf(piece, true);
    if (mentions.dynamic)
        return true;
    if (mentions.runsVariable)
        forgetVariables();
    if (mentions.openAt != std::string_view::npos && !keepOpen(piece.substr(mentions.openAt)))
        return true;
    if (!mentions.sqlMode && !mentions.variable)
        return false;
    size_t skipVariableAt = std::string_view::npos; // the variable a sql_mode assignment reads
    bool may = false;
    for (size_t at = 0; at < piece.size() && !may; ++at)
    {
        if (piece[at] == '@' && at != skipVariableAt)
            noteVariable(piece, at);
        if (AsciiUpper(piece[at]) != 'S' || !sqlModeAt(piece, at))
            continue;
        const std::optional<std::string_view> value = assignedValue(piece.substr(at + kSqlMode.size()));
        if (!value)
        {
            may = !readAsSystemVariable(piece, at);
            continue;
        }
        if (value->starts_with("@") && !value->starts_with("@@"))
            skipVariableAt = static_cast<size_t>(value->data() - piece.data());
        may = assignmentMaySetMode(*value);
    }
    return may;
}

// A user variable's '@' at `at`: assigned @@sql_mode alone, it holds what
// is known, unless the script mentioned it before (a trigger or function
// the script made may change it when it runs); any other mention may
// change it (INTO @v, @v := ..., a quoted name may be any of them).
void ModeWatch::noteVariable(std::string_view piece, size_t at)
{
    if (at + 1 < piece.size() && piece[at + 1] == '@')
        return;
    if (at > 0 && piece[at - 1] == '@')
        return;
    const std::string_view rest = piece.substr(at + 1);
    const std::optional<std::string> name = variableName(rest);
    if (!name)
    {
        forgetVariables();
        return;
    }
    const std::optional<std::string_view> value = assignedValue(rest.substr(name->size()));
    if (value && isSessionSqlMode(*value))
    {
        if (!set_ && !anyChanged_ && !contains(changed_, *name) && !contains(saved_, *name))
            saved_.push_back(*name);
        return;
    }
    std::erase(saved_, *name);
    if (anyChanged_ || contains(changed_, *name))
        return;
    if (changed_.size() == kMostChangedVariables)
        forgetVariables();
    else
        changed_.push_back(*name);
}

// Any user variable may have been changed, or may be when a statement the
// script made runs later: no saved one is known from here on.
void ModeWatch::forgetVariables()
{
    anyChanged_ = true;
    saved_.clear();
    changed_.clear();
}

// Whether assigning `value` to sql_mode may set a mode that moves quotes
// (also to the global mode: later sessions take it). DEFAULT takes the
// global mode, which the script has not set to such a mode: setting it
// would have been one already.
bool ModeWatch::assignmentMaySetMode(std::string_view value) const
{
    const std::string_view word = wordAt(value);
    if (EqualsIgnoreCase(word, "DEFAULT"))
        return false;
    if (IsOneOf(word, kModeNames))
        return holdsAny(word, kQuotingModes);
    if (const std::optional<std::string> list = wholeQuotedText(value))
        return holdsAny(*list, kQuotingModes);
    if (value.starts_with("@") && !value.starts_with("@@"))
    {
        const std::optional<std::string> name = variableName(value.substr(1));
        return !name || !contains(saved_, *name);
    }
    return true;
}

} // namespace sqlmask
