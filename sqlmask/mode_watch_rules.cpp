// What the mode watch judges (see mode_watch_rules.h and mode_watch.h).

#include "sqlmask/mode_watch_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "sqlmask/ascii.h"
#include "sqlmask/client_quoting.h"
#include "sqlmask/literal_words.h"
#include "sqlmask/secret_words.h"

namespace sqlmask::mode_watch
{
namespace
{

constexpr std::string_view kSqlMode = "SQL_MODE";
constexpr std::array<std::string_view, 7> kQuotingModes
    = {"NO_BACKSLASH_ESCAPES", "ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB"};
constexpr std::array<std::string_view, 2> kDynamicWords = {"PREPARE", "EXECUTE"};
constexpr std::array<std::string_view, 1> kGlobal = {"GLOBAL"};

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

// What a text names that may set a mode: a dynamic statement, the word
// SQL_MODE, a user variable. One pass over its words.
struct Mentions
{
    bool dynamic = false;
    bool sqlMode = false;
    bool variable = false;
};

// What running a statement's text may do.
enum class Effect : std::uint8_t
{
    None,      // nothing that moves quotes
    Variables, // change user variables
    Mode,      // set a mode by a statement of its own (the global one where it names GLOBAL)
    Anything,  // run or prepare anything: set a mode too
    Open       // not told yet: its quoted text goes on past the piece
};

// What running a text does, and whether it names GLOBAL.
struct TextEffect
{
    Effect effect = Effect::Anything;
    bool global = true;
};

TextEffect effectOfText(std::string_view text);

// A dynamic statement read at its word: what it runs, and the name it
// prepares or executes (empty when not a plain word).
struct Dynamic
{
    enum class Form : std::uint8_t
    {
        Prepare,    // PREPARE name FROM text: runs it when name is executed
        Immediate,  // EXECUTE IMMEDIATE text
        Execute,    // EXECUTE name: runs what name was prepared from
        Deallocate, // PREPARE name; (DEALLOCATE or DROP PREPARE), GRANT EXECUTE
        Other       // any other form: may run anything
    };
    Form form = Form::Other;
    std::string_view name;
    TextEffect text;
};

// The dynamic word `word` (PREPARE, EXECUTE) at `at`: "PREPARE name FROM
// text" and "EXECUTE IMMEDIATE text" run their text (PREPARE's when its
// statement is executed); "EXECUTE name" runs what was prepared, "PREPARE
// name;" (DEALLOCATE or DROP PREPARE, whatever the word before, which may
// be in a comment) and "GRANT EXECUTE" nothing. Any other form may do
// anything.
Dynamic dynamicAt(std::string_view piece, size_t at, std::string_view word)
{
    Dynamic dynamic;
    std::string_view rest = skipBlanks(piece.substr(at + word.size()));
    const std::string_view next = wordAt(rest);
    if (rest.empty())
    {
        /// The piece ends here: the next one tells.
        dynamic.text.effect = Effect::Open;
        dynamic.form = Dynamic::Form::Immediate;
        return dynamic;
    }
    if (EqualsIgnoreCase(word, "EXECUTE"))
    {
        if (EqualsIgnoreCase(next, "IMMEDIATE"))
        {
            dynamic.form = Dynamic::Form::Immediate;
            dynamic.text = effectOfText(skipBlanks(rest.substr(next.size())));
        }
        else if (!next.empty() && !EqualsIgnoreCase(next, "ON"))
        {
            dynamic.form = Dynamic::Form::Execute;
            dynamic.name = next;
        }
        else if (rest.starts_with(",") || rest.starts_with(";") || EqualsIgnoreCase(next, "ON"))
            dynamic.form = Dynamic::Form::Deallocate;
        return dynamic;
    }
    dynamic.name = next;
    rest = skipBlanks(rest.substr(next.size()));
    if (!next.empty() && rest.starts_with(";"))
    {
        dynamic.form = Dynamic::Form::Deallocate;
        return dynamic;
    }
    const std::string_view from = wordAt(rest);
    if (!next.empty() && rest.empty())
    {
        dynamic.form = Dynamic::Form::Prepare;
        dynamic.text.effect = Effect::Open;
        return dynamic;
    }
    if (next.empty() || !EqualsIgnoreCase(from, "FROM"))
    {
        dynamic.name = {};
        return dynamic;
    }
    dynamic.form = Dynamic::Form::Prepare;
    dynamic.text = effectOfText(skipBlanks(rest.substr(from.size())));
    return dynamic;
}

Mentions mentionsOf(std::string_view text)
{
    Mentions mentions;
    for (size_t at = 0; at < text.size();)
    {
        if (!IsAsciiWordByte(text[at]))
        {
            mentions.variable = mentions.variable || text[at] == '@';
            ++at;
            continue;
        }
        const std::string_view word = wordAt(text.substr(at));
        /// PREPARE, EXECUTE and SQL_MODE have 7 or 8 letters.
        if (word.size() == 7 && IsOneOf(word, kDynamicWords))
            mentions.dynamic = true;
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

// Whether SQL_MODE at `at`, with no assignment after it, is the pattern
// of a LIKE (SHOW VARIABLES LIKE 'sql_mode', '%sql_mode%'): a read. Its
// quote may be doubled or escaped (the pattern of a prepared text).
bool likePattern(std::string_view piece, size_t at)
{
    std::string_view before = piece.substr(0, at);
    while (before.ends_with("%"))
        before.remove_suffix(1);
    if (before.empty() || (before.back() != '\'' && before.back() != '"'))
        return false;
    const char quote = before.back();
    before.remove_suffix(1);
    if (!before.empty() && (before.back() == quote || before.back() == '\\'))
        before.remove_suffix(1);
    while (!before.empty() && (before.back() == ' ' || before.back() == '\t' || before.back() == '\n'))
        before.remove_suffix(1);
    if (before.size() < 4 || !EqualsIgnoreCase(before.substr(before.size() - 4), "LIKE")
        || (before.size() > 4 && IsAsciiWordByte(before[before.size() - 5])))
        return false;
    std::string_view after = piece.substr(at + kSqlMode.size());
    while (after.starts_with("%"))
        after.remove_prefix(1);
    return !after.empty() && (after[0] == quote || after[0] == '\\');
}

// Whether assigning `value` to sql_mode may set a mode that moves quotes
// (also to the global mode: later sessions take it). DEFAULT takes the
// global mode, which the script has not set to such a mode: setting it
// would have been one already. A user variable holds what is known where
// `saved` names it.
bool valueMaySetMode(std::string_view value, const std::vector<std::string> & saved)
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
        return !name || !contains(saved, *name);
    }
    return true;
}

// Whether the statement `text` may set a mode by the words SQL_MODE in it:
// each an assignment of a value that may (a user variable may hold
// anything by the time the text runs), a read of @@sql_mode or a LIKE
// pattern, or a mention that may be anything.
bool sqlModeWordsMaySet(std::string_view text)
{
    static const std::vector<std::string> kNoneSaved;
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (AsciiUpper(text[at]) != 'S' || !sqlModeAt(text, at))
            continue;
        const std::optional<std::string_view> value = assignedValue(text.substr(at + kSqlMode.size()));
        if (value ? valueMaySetMode(*value, kNoneSaved) : !readAsSystemVariable(text, at) && !likePattern(text, at))
            return true;
    }
    return false;
}

// What running the statement `text` (blanks first) stands for does: one
// quoted text and its statement's end (a ';'), as the server decodes it,
// is judged as a statement (PREPARE or EXECUTE in it may do anything);
// anything else may do anything.
TextEffect effectOfText(std::string_view text)
{
    TextEffect effect;
    if (text.empty())
        effect.effect = Effect::Open;
    if (text.empty() || (text[0] != '\'' && text[0] != '"'))
        return effect;
    const std::optional<Quoted> quoted = quotedAt(text);
    if (!quoted)
    {
        effect.effect = Effect::Open;
        return effect;
    }
    const std::string_view after = skipBlanks(text.substr(quoted->end));
    if (after.empty() && !quoted->charsetMayRead)
    {
        /// The piece ends here: a doubled quote or its ';' may follow.
        effect.effect = Effect::Open;
        return effect;
    }
    if (quoted->charsetMayRead || !after.starts_with(";"))
        return effect;
    const Mentions mentions = mentionsOf(quoted->text);
    effect.global = holdsAny(quoted->text, kGlobal);
    if (mentions.dynamic)
        effect.effect = Effect::Anything;
    else if (mentions.sqlMode && sqlModeWordsMaySet(quoted->text))
        effect.effect = Effect::Mode;
    else
        effect.effect = mentions.variable ? Effect::Variables : Effect::None;
    return effect;
}

// Whether `word` (upper case, bytes above 0x7F in it) holds END between
// bytes that are no ASCII word's: a server in a single-byte character set
// may take such a byte for a blank.
bool holdsEnd(std::string_view word)
{
    size_t at = 0;
    while (at < word.size())
    {
        size_t size = 0;
        while (at + size < word.size() && IsAsciiWordByte(word[at + size]))
            ++size;
        if (word.substr(at, size) == "END")
            return true;
        at += size + 1;
    }
    return false;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

// ---- The client's words and DELIMITER lines.

CodeWord ReadCodeWord(std::string_view word, bool atLineStart)
{
    CodeWord read;
    /// Letters the client's character set may fold: it may be DELIMITER.
    if (word.size() >= 9 && atLineStart)
        for (const char b : word)
            read.unsure = read.unsure || static_cast<unsigned char>(b) >= 0x80;
    if (word == "DELIMITER")
    {
        read.token = false;
        if (atLineStart)
            read.delimiterLine = true;
        else
            read.unsure = true;
    }
    return read;
}

std::optional<std::string> CertainDelimiter(std::string_view line)
{
    const size_t begin = line.find_first_not_of(" \t");
    const size_t end = line.find_first_of(" \t", begin == std::string_view::npos ? line.size() : begin);
    const std::string_view argument
        = begin == std::string_view::npos ? std::string_view() : line.substr(begin, end - begin);
    const bool rest = end != std::string_view::npos && line.find_first_not_of(" \t", end) != std::string_view::npos;
    bool clean = !argument.empty() && argument.size() <= 15 && !rest;
    /// No quote, backslash or comment's mark in it, no '/' alone.
    for (const char b : argument)
        clean = clean && b > 0x20 && b < 0x7F && std::string_view("'\"`\\#-*").find(b) == std::string_view::npos;
    clean = clean && argument != "/";
    if (!clean)
        return std::nullopt;
    return std::string(argument);
}

// ---- BodyTokens: a program's head and body.

void BodyTokens::token(std::string_view word, char punctuation)
{
    switch (head_)
    {
        case Head::Program:
            bodyToken(word, punctuation);
            break;
        case Head::Other:
            break;
        default:
            headToken(word, punctuation);
            break;
    }
    /// A statement that is no program or block keeps no tokens: the last
    /// ones are read only in a program's head and body, which start after
    /// a ';' or the delimiter, and so after two tokens kept anew.
    if (head_ == Head::Other)
        return;
    beforeLast_ = last_;
    if (word.empty())
        last_.assign(std::string_view(&punctuation, 1));
    else
        last_.assign(word);
}

// A token of a server statement's head: what the statement is.
void BodyTokens::headToken(std::string_view word, char punctuation)
{
    switch (head_)
    {
        case Head::Start:
            if (word == "CREATE" || word == "ALTER")
                head_ = Head::Create;
            else if (word == "BEGIN")
                head_ = Head::Begin;
            else if (word == "IF" || word == "REPEAT" || word == "CASE" || word == "WHILE")
            {
                /// A compound statement at the top (no label there: the server refuses it).
                head_ = Head::Program;
                ifPending_ = word == "IF" || word == "REPEAT";
                if (!ifPending_)
                    open();
            }
            else
                head_ = Head::Other;
            return;
        case Head::Begin:
            head_ = word == "NOT" ? Head::BeginNot : Head::Other;
            return;
        case Head::BeginNot:
            head_ = word == "ATOMIC" ? Head::Program : Head::Other;
            if (head_ == Head::Program)
            {
                open();
                statementStart_ = true;
            }
            return;
        case Head::Account:
            /// user, @, host, and more of a host after each '.'.
            if (accountStep_ == 0 || accountStep_ == 2)
            {
                ++accountStep_;
                return;
            }
            if (accountStep_ == 1 && punctuation == '@')
            {
                accountStep_ = 2;
                return;
            }
            if (punctuation == '(' || punctuation == ')' || (accountStep_ == 3 && punctuation == '.'))
            {
                if (punctuation == '.')
                    accountStep_ = 2;
                return;
            }
            head_ = Head::Create;
            break;
        default:
            break;
    }
    if (word == "PROCEDURE" || word == "FUNCTION")
        start_ = Start::Name;
    else if (word == "TRIGGER")
        start_ = Start::Trigger;
    else if (word == "EVENT")
        start_ = Start::Event;
    else if (word == "PACKAGE")
        start_ = Start::None;
    else
    {
        if (punctuation == '=')
        {
            head_ = Head::Account;
            accountStep_ = 0;
        }
        else if (!(punctuation == '(' || punctuation == ')'
                   || isOneOf(word,
                              {"OR", "REPLACE", "DEFINER", "AGGREGATE", "SQL", "SECURITY", "INVOKER", "CURRENT_USER",
                               "CURRENT_ROLE"})))
            head_ = Head::Other;
        return;
    }
    head_ = Head::Program;
}

// A token of a program's definition or a block: the blocks it opens and
// closes, where its body's statements start.
void BodyTokens::bodyToken(std::string_view word, char punctuation)
{
    const bool atStart = statementStart_;
    statementStart_ = false;
    const std::string_view previous = last_.view();
    if (ifPending_)
    {
        ifPending_ = false;
        if (punctuation != '(' && word != "NOT")
            open();
    }
    if (word == "GLOBAL")
        global_ = true;
    if (!word.empty() && holdsEnd(word))
    {
        if (depth_ > 0)
            --depth_;
        return;
    }
    if (start_ != Start::None)
    {
        startToken(word, punctuation);
        return;
    }
    if (previous != "END")
    {
        if (word == "CASE" || word == "WHILE")
            open();
        else if (word == "LOOP")
        {
            open();
            statementStart_ = true;
        }
        else if (word == "IF" || word == "REPEAT")
            ifPending_ = true;
    }
    if (word == "BEGIN"
        && (atStart
            || (handler_
                && (previous == "SQLEXCEPTION" || previous == "SQLWARNING" || previous == "FOUND" || previous == "'"
                    || (!previous.empty() && previous[0] >= '0' && previous[0] <= '9')))))
    {
        open();
        statementStart_ = true;
    }
    if (word == "DO" || (word == "ATOMIC" && previous == "NOT" && beforeLast_ == "BEGIN"))
        statementStart_ = true;
    /// A label: `name:` at a statement's start.
    if (atStart && !word.empty())
        label_ = true;
    else if (label_ && punctuation == ':')
        statementStart_ = true;
    if (!(atStart && !word.empty()))
        label_ = false;
    if (atStart && word == "DECLARE")
        declare_ = true;
    if (declare_ && word == "HANDLER")
        handler_ = true;
}

// A token of a program's head: where its body starts.
void BodyTokens::startToken(std::string_view word, char punctuation)
{
    switch (start_)
    {
        case Start::Name:
            if (punctuation == '(')
            {
                start_ = Start::Params;
                parens_ = 1;
            }
            return;
        case Start::Params:
            if (punctuation == '(')
                ++parens_;
            else if (punctuation == ')' && --parens_ == 0)
                start_ = Start::Traits;
            return;
        case Start::Type:
            start_ = word.empty() ? Start::None : Start::Traits;
            return;
        case Start::Traits:
            if (word == "BEGIN")
                break;
            if (word == "RETURNS" || word == "CHARSET" || word == "COLLATE" || (word == "SET" && last_ == "CHARACTER"))
                start_ = Start::Type;
            else if (punctuation == '(')
            {
                start_ = Start::Params;
                parens_ = 1;
            }
            else if (!(punctuation == '\''
                       || isOneOf(word, {"CHARACTER",     "COMMENT",  "LANGUAGE", "SQL",     "NOT",
                                         "DETERMINISTIC", "CONTAINS", "NO",       "READS",   "MODIFIES",
                                         "DATA",          "SECURITY", "DEFINER",  "INVOKER", "UNSIGNED",
                                         "SIGNED",        "ZEROFILL", "BINARY",   "ASCII",   "UNICODE"})))
                start_ = Start::None;
            return;
        case Start::Trigger:
            if (word == "ROW" && last_ == "EACH")
                start_ = Start::First;
            return;
        case Start::Order:
            start_ = Start::First;
            return;
        case Start::Event:
            if (word == "DO")
                start_ = Start::First;
            return;
        case Start::First:
            if (word == "FOLLOWS" || word == "PRECEDES")
            {
                start_ = Start::Order;
                return;
            }
            if (word == "BEGIN")
                break;
            start_ = Start::None;
            return;
        case Start::None:
            return;
    }
    /// The body's first token opens its block.
    start_ = Start::None;
    open();
    statementStart_ = true;
}

void BodyTokens::open()
{
    ++depth_;
}

// Inside a block, the next statement of the body starts; else the server's
// statement ends.
void BodyTokens::semicolon()
{
    global_ = false;
    declare_ = false;
    handler_ = false;
    ifPending_ = false;
    label_ = false;
    beforeLast_ = last_;
    last_.assign(";");
    if (head_ == Head::Program && depth_ > 0)
    {
        statementStart_ = true;
        return;
    }
    head_ = Head::Start;
    start_ = Start::None;
    depth_ = 0;
    statementStart_ = false;
}

void BodyTokens::clientStatementEnds()
{
    semicolon();
    head_ = Head::Start;
    start_ = Start::None;
    depth_ = 0;
    statementStart_ = false;
    last_.clear();
    beforeLast_.clear();
}

// ---- ModeStatements: the words of a piece.

bool ModeStatements::word(std::string_view piece, size_t at, size_t size, bool body)
{
    const std::string_view word = piece.substr(at, size);
    if (size == 7 && IsOneOf(word, kDynamicWords))
        return dynamicMaySetMode(piece, at, word, body);
    if (size != kSqlMode.size() || body || !sqlModeAt(piece, at))
        return false;
    const std::optional<std::string_view> value = assignedValue(piece.substr(at + kSqlMode.size()));
    if (!value)
        return !readAsSystemVariable(piece, at) && !likePattern(piece, at);
    if (value->starts_with("@") && !value->starts_with("@@"))
        skipVariableAt_ = static_cast<size_t>(value->data() - piece.data());
    return valueMaySetMode(*value, saved_);
}

void ModeStatements::variable(std::string_view piece, size_t at, bool body)
{
    if (at != skipVariableAt_)
        noteVariable(piece, at, body);
}

bool ModeStatements::openStatementMaySetMode(std::string_view piece)
{
    std::string statement = std::move(open_);
    open_.clear();
    statement += piece;
    const std::string_view text = statement;
    return dynamicMaySetMode(text, 0, wordAt(text), openInBody_);
}

// Keeps `statement`, a dynamic statement whose quoted text goes on (in a
// body or not), for the next piece: false when it is too long to keep, or one is kept
// already (the input ended inside one: whatever comes is taken as may).
bool ModeStatements::keepOpen(std::string_view statement, bool body)
{
    if (!open_.empty() || statement.size() > kLongestOpenStatement)
        return false;
    open_.assign(statement);
    openInBody_ = body;
    return true;
}

// Whether the dynamic statement at `at` (its word `word`) may set a mode,
// at the top or inside a body: a body's own mode does not outlive it, what
// it prepares and the global mode do.
bool ModeStatements::dynamicMaySetMode(std::string_view piece, size_t at, std::string_view word, bool body)
{
    const Dynamic dynamic = dynamicAt(piece, at, word);
    const Effect effect = dynamic.text.effect;
    switch (dynamic.form)
    {
        case Dynamic::Form::Deallocate:
            return false;
        case Dynamic::Form::Other:
            if (!body)
                return true;
            /// A name the body prepares that is not read: any may run anything.
            anyMayRun_ = anyMayRun_ || EqualsIgnoreCase(word, "PREPARE");
            return !EqualsIgnoreCase(word, "PREPARE");
        case Dynamic::Form::Execute:
            return body ? anyMayRun_ || contains(mayRun_, upper(dynamic.name)) : executeMaySetMode(dynamic.name);
        case Dynamic::Form::Prepare:
        case Dynamic::Form::Immediate:
            if (effect == Effect::Variables)
                forgetVariables();
            if (body && effect == Effect::Open)
                return !keepOpen(piece.substr(at), true);
            if (dynamic.form == Dynamic::Form::Prepare)
            {
                /// What a body prepares runs where an EXECUTE at the top names it.
                notePrepared(dynamic.name, body && effect != Effect::None && effect != Effect::Variables);
                if (body)
                    return false;
            }
            else if (body)
                return effect == Effect::Anything || (effect == Effect::Mode && dynamic.text.global);
            break;
    }
    if (effect == Effect::Open)
        return !keepOpen(piece.substr(at), false);
    return effect == Effect::Mode || effect == Effect::Anything;
}

// Whether EXECUTE of `name` at the top may set a mode: a body prepared it
// from a text that may, or no PREPARE the script holds named it (a
// procedure the script did not make may have).
bool ModeStatements::executeMaySetMode(std::string_view name) const
{
    const std::string key = upper(name);
    return anyMayRun_ || contains(mayRun_, key) || !contains(prepared_, key);
}

// A PREPARE of `name`; `may`: inside a body, from a text that may set a mode.
void ModeStatements::notePrepared(std::string_view name, bool may)
{
    std::string key = upper(name);
    if (prepared_.size() + mayRun_.size() >= kMostPreparedNames)
    {
        anyMayRun_ = true;
        return;
    }
    if (may && !contains(mayRun_, key))
        mayRun_.push_back(key);
    if (!contains(prepared_, key))
        prepared_.push_back(std::move(key));
}

// A user variable's '@' at `at`: assigned @@sql_mode alone, it holds what
// is known, unless the script mentioned it before (a trigger or function
// the script made may change it when it runs), or the assignment is in a
// body (it runs with the program's own mode); any other mention may change
// it (INTO @v, @v := ..., a quoted name may be any of them).
void ModeStatements::noteVariable(std::string_view piece, size_t at, bool body)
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
    if (!body && value && isSessionSqlMode(*value))
    {
        if (!anyChanged_ && !contains(changed_, *name) && !contains(saved_, *name))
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
void ModeStatements::forgetVariables()
{
    anyChanged_ = true;
    saved_.clear();
    changed_.clear();
}

// ---- HiddenGlobalMode: a global mode set out of sight, taken by the session.

namespace
{
// The words after which code the script does not show may have run.
constexpr std::array<std::string_view, 5> kRunsUnseen = {"CALL", "PROC", "EVENT", "OUTFILE", "DUMPFILE"};
} // namespace

bool HiddenGlobalMode::read(std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size() && !taken_; ++at)
        byte(bytes[at]);
    return taken_;
}

void HiddenGlobalMode::byte(char c)
{
    if (backslash_)
    {
        /// The client's command: "\r" connects anew.
        backslash_ = false;
        taken_ = taken_ || (called_ && c == 'r');
        return;
    }
    if (IsAsciiWordByte(c))
    {
        /// A word's leading digits are dropped.
        const bool leadingDigit = size_ == 0 && !long_ && c >= '0' && c <= '9';
        if (!leadingDigit && size_ < kLongest)
            word_[size_++] = AsciiUpper(c);
        else if (!leadingDigit)
            long_ = true;
    }
    else if (size_ != 0 || long_)
    {
        const bool whole = !long_;
        const size_t size = size_;
        size_ = 0;
        long_ = false;
        endWord(std::string_view(word_.data(), size), whole, c == '\\');
    }
    if (IsAsciiWordByte(c) || static_cast<unsigned char>(c) >= 0x80)
    {
        if (wideSize_ < kLongest)
            wide_[wideSize_] = AsciiUpper(c);
        wideSize_ = std::min(wideSize_ + 1, kLongest);
        return;
    }
    taken_ = taken_ || (called_ && mayBeCommand("CONNECT"));
    wideSize_ = 0;
    if (c == '\\')
        backslash_ = true;
    else if (c == ';')
        afterSqlMode_ = false;
}

void HiddenGlobalMode::ourWord(std::string_view bytes, bool atBackslash)
{
    size_t from = 0;
    while (from < bytes.size() && bytes[from] >= '0' && bytes[from] <= '9')
        ++from;
    const size_t size = bytes.size() - from;
    /// Only the words as long as ours, or those a backslash ends, are looked at.
    if (size == 0)
        return;
    if (size > kLongest || (!atBackslash && size < 4))
    {
        afterSqlMode_ = false;
        return;
    }
    std::array<char, kLongest> word{};
    for (size_t i = 0; i < size; ++i)
        word[i] = AsciiUpper(bytes[from + i]);
    endWord(std::string_view(word.data(), size), true, atBackslash);
}

// The ASCII word read ends, `whole` unless longer than any of ours (at a
// backslash: the client may join it to the bytes after the command).
void HiddenGlobalMode::endWord(std::string_view word, bool whole, bool atBackslash)
{
    if (!whole)
    {
        afterSqlMode_ = false;
        return;
    }
    if (atBackslash && !word.empty())
    {
        /// A word the client may join to more: the first letters of one of ours.
        for (const std::string_view dynamic : {kSqlMode, std::string_view("PREPARE"), std::string_view("EXECUTE")})
            taken_ = taken_ || (word.size() < dynamic.size() && dynamic.starts_with(word));
        for (const std::string_view runs : kRunsUnseen)
            called_ = called_ || (word.size() < runs.size() && runs.starts_with(word));
    }
    if (std::find(kRunsUnseen.begin(), kRunsUnseen.end(), word) != kRunsUnseen.end())
        called_ = true;
    else if (word == "CONNECT")
        taken_ = taken_ || called_;
    else if (word == "DEFAULT" && afterSqlMode_)
    {
        defaultSeen_ = true;
        taken_ = taken_ || called_;
    }
    else if (word == "EXECUTE")
        taken_ = taken_ || (called_ && defaultSeen_);
    afterSqlMode_ = word == kSqlMode;
}

// Whether the run just read, with bytes above 0x7F, may be the client's
// command `name`: latin1 folds accented letters to ASCII ones.
bool HiddenGlobalMode::mayBeCommand(std::string_view name) const
{
    if (wideSize_ != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (wide_[i] != name[i] && static_cast<unsigned char>(wide_[i]) < 0x80)
            return false;
    return true;
}

} // namespace sqlmask::mode_watch
