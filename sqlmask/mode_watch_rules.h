#pragma once
// What the mode watch (sqlmask/mode_watch.h) judges, in one place: which
// words and statements may set a mode, what their tokens make of a stored
// program's head and body, what CALL and the places where the session may
// take the global mode mean. A scan finds the words, tokens and bytes and
// hands them over in order: the watch scans runs of bytes at once, its test
// oracle (sqlmask/tests/mode_watch_byte_by_byte.h) every byte on its own, so
// that the two scans are checked against each other under the same rules.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/ascii.h"

namespace sqlmask::mode_watch
{

// A word or a byte of punctuation, kept in place (no allocation).
class Token
{
public:
    static constexpr size_t kCapacity = 32;
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }
    // Adds `c`; past the capacity, the last byte becomes '\0'.
    void add(char c)
    {
        if (size_ < kCapacity)
            bytes_[size_++] = c;
        else
            bytes_[kCapacity - 1] = '\0';
    }
    // Adds each byte of `text` in upper case, as add() would.
    void addUpper(std::string_view text)
    {
        const size_t fits = std::min(text.size(), kCapacity - size_);
        for (size_t i = 0; i < fits; ++i)
            bytes_[size_ + i] = AsciiUpper(text[i]);
        size_ += fits;
        if (fits < text.size())
            bytes_[kCapacity - 1] = '\0';
    }
    void assign(std::string_view text)
    {
        size_ = std::min(text.size(), kCapacity);
        text.copy(bytes_.data(), size_);
    }
    std::string_view view() const { return {bytes_.data(), size_}; }
    bool operator==(std::string_view text) const { return view() == text; }

private:
    std::array<char, kCapacity> bytes_{};
    size_t size_ = 0;
};

// A word of code read whole (upper case, bytes above 0x7F kept), at a
// line's blank start or not: whether the client may read the script
// otherwise from here (letters its character set may fold into DELIMITER,
// DELIMITER inside a statement), and whether it starts a DELIMITER line.
struct CodeWord
{
    bool unsure = false;
    bool delimiterLine = false;
    bool token = true; // else the word is the client's, no token of the server's
};
CodeWord ReadCodeWord(std::string_view word, bool atLineStart);

// The delimiter a DELIMITER line's argument (the line's bytes after the
// word) sets where the client reads it for certain (ASCII, no quote or
// backslash, no CR, at most 15 bytes, nothing after it): else nullopt.
std::optional<std::string> CertainDelimiter(std::string_view line);

// What the tokens of the client's statements make of the server's
// statement: a stored program's or compound block's head and body (see
// mode_watch.h), or a statement at the top.
class BodyTokens
{
public:
    // A token of code: a word (upper case) or, where `word` is empty, a
    // byte of punctuation.
    void token(std::string_view word, char punctuation);
    // A ';' in code that is not the client's delimiter.
    void semicolon();
    // The client's statement ends (its delimiter, "\g" ...).
    void clientStatementEnds();
    // The statement is a program or block; its words are a body's now
    // (unless it names GLOBAL: judged as at the top).
    bool program() const { return head_ == Head::Program; }
    bool body() const { return head_ == Head::Program && !global_; }
    // The statement is no program or block: no token changes anything up
    // to its end.
    bool other() const { return head_ == Head::Other; }

private:
    // What the server statement read so far is.
    enum class Head : std::uint8_t
    {
        Start,    // no token yet
        Create,   // CREATE or ALTER and what may come before the kind
        Account,  // a definer's user or host
        Begin,    // BEGIN: NOT ATOMIC make it a block
        BeginNot, // BEGIN NOT
        Program,  // a program or block: its words are the body's
        Other     // anything else: at the top
    };
    // Where a program's body starts.
    enum class Start : std::uint8_t
    {
        None,    // found, or not looked for
        Name,    // a procedure's or function's name, up to its '('
        Params,  // its parameters
        Traits,  // what may come before its body: the body starts at another word
        Type,    // a word of the returned type or a character set follows
        Trigger, // a trigger's head, up to ROW
        Order,   // FOLLOWS or PRECEDES: a trigger's name follows
        Event,   // an event's head, up to DO
        First    // the body's first token follows
    };

    void headToken(std::string_view word, char punctuation);
    void bodyToken(std::string_view word, char punctuation);
    void startToken(std::string_view word, char punctuation);
    void open();

    Head head_ = Head::Start;
    Start start_ = Start::None;
    std::uint64_t depth_ = 0;
    std::uint32_t parens_ = 0;
    bool statementStart_ = false; // a BEGIN here opens a block
    bool ifPending_ = false;      // IF or REPEAT: a block unless '(' or NOT follows
    bool global_ = false;         // the body's statement holds GLOBAL
    bool declare_ = false;        // the body's statement is DECLARE
    bool handler_ = false;        // ... HANDLER: a BEGIN after its conditions opens a block
    bool label_ = false;          // a word at a statement's start: a label if ':' follows
    std::uint8_t accountStep_ = 0;
    Token last_; // the last word, or a byte of punctuation
    Token beforeLast_;
};

// What the words of a script's pieces do to the session's mode: dynamic
// statements, sql_mode's assignments and mentions, user variables saved
// from it (see mode_watch.h). A scan hands over, in the piece's order, each
// '@' and each word of ASCII word bytes of the lengths Judged() names.
class ModeStatements
{
public:
    // Only words of PREPARE's, EXECUTE's or SQL_MODE's length and first
    // letter are judged.
    static constexpr bool Judged(char first, size_t size)
    {
        first = AsciiUpper(first);
        return size == 7 ? first == 'P' || first == 'E' : size == 8 && first == 'S';
    }

    // A new piece is read.
    void startPiece() { skipVariableAt_ = std::string_view::npos; }
    // The word of `size` bytes at `at` of `piece`, inside a body or not:
    // whether it may set a mode.
    bool word(std::string_view piece, size_t at, size_t size, bool body);
    // A '@' at `at` of `piece`.
    void variable(std::string_view piece, size_t at, bool body);
    // A dynamic statement whose quoted text went on past the last piece,
    // ended by `piece`: whether it may set a mode.
    bool openStatementMaySetMode(std::string_view piece);
    bool hasOpen() const { return !open_.empty(); }

private:
    bool keepOpen(std::string_view statement, bool body);
    bool dynamicMaySetMode(std::string_view piece, size_t at, std::string_view word, bool body);
    bool executeMaySetMode(std::string_view name) const;
    void notePrepared(std::string_view name, bool may);
    void noteVariable(std::string_view piece, size_t at, bool body);
    void forgetVariables();

    // A statement's text longer than this that goes on past its piece may set one.
    static constexpr size_t kLongestOpenStatement = 64 * 1024;
    // Past this many variables mentioned, any may have changed.
    static constexpr size_t kMostChangedVariables = 256;
    // Past this many prepared names, any may run anything.
    static constexpr size_t kMostPreparedNames = 256;

    // The variable a sql_mode assignment of the piece reads.
    size_t skipVariableAt_ = std::string_view::npos;
    // "PREPARE name FROM" or "EXECUTE IMMEDIATE" whose quoted text went on
    // past the last piece (the input is cut at ';'), kept to its end.
    std::string open_;
    bool openInBody_ = false;
    // User variables (upper case) saved from @@sql_mode, mentioned neither
    // before nor since.
    std::vector<std::string> saved_;
    // User variables mentioned other than by a save; once any may have
    // changed (a quoted name, a prepared text, too many), none is kept.
    std::vector<std::string> changed_;
    bool anyChanged_ = false;
    // Names (upper case) a PREPARE the script holds named; those a body
    // prepared from a text that may set a mode; whether any name may run
    // such a text (a quoted name, too many names).
    std::vector<std::string> prepared_;
    std::vector<std::string> mayRun_;
    bool anyMayRun_ = false;
};

// Whether the session may have taken a global mode set out of the script's
// sight. A procedure the script did not define (sys.execute_prepared_stmt
// in every MariaDB since 10.6 runs any text, joined by CONCAT where no word
// shows) may set the global mode, which outlives the call (checked against
// MariaDB 10.11); the session takes it where the client connects anew
// (`connect`, `\r`) or the script sets sql_mode to DEFAULT. So once the
// word CALL was read, anywhere (any procedure, code, text or comment), a
// later place where the session may take the global mode is taken for one
// that sets a mode. Code the script's words do not show runs without CALL
// too: a function or event written as a row of mysql.proc or mysql.event
// runs from any expression or from ALTER EVENT, and a trigger file written
// by INTO OUTFILE or DUMPFILE at the next write to its table (all shown on
// MariaDB 10.11), so the words PROC, EVENT, OUTFILE and DUMPFILE count as
// CALL. The places:
// - the word CONNECT (any letter case, a byte above 0x7F for any letter:
//   the client compares command names in latin1) or `\r`, anywhere;
// - the word SQL_MODE and then DEFAULT with no word between (`SET
//   sql_mode = DEFAULT`, `SET STATEMENT sql_mode = DEFAULT FOR`, a prepared
//   text's), and, where such a form was read before the CALL (a text
//   prepared then), the word EXECUTE.
// A CALL alone sets nothing. Words are ASCII letters, digits, '_' and '$'
// (a word's leading digits dropped: "/*!50003CALL"); the client drops a
// backslash command inside a statement and joins the bytes around it, so a
// word that a backslash ends and that begins CALL, or SQL_MODE, PREPARE or
// EXECUTE (which may set a mode of their own), counts as that word.
//
// read() takes the script's bytes in order, cut anywhere, one at a time (a
// few bytes of state). A scan of its own may, while idle(), hand over a
// whole word with the byte after it in hand (word()) or, while quiet(),
// pass over one that passesOver(), tell of a ';' (semicolon()), and skip
// every other ASCII byte that is no word's or '\\': read() would do the
// same with them.
class HiddenGlobalMode
{
public:
    // Reads the script's next bytes: whether the session may have taken
    // such a mode by now.
    bool read(std::string_view bytes);
    // No word, run with bytes above 0x7F or backslash command is open.
    bool idle() const { return size_ == 0 && !long_ && wideSize_ == 0 && !backslash_; }
    // While idle(): the ASCII word `bytes`, ended by an ASCII byte, a
    // backslash where `atBackslash`. A word that is none of ours, and that
    // a backslash does not end, only ends what a SQL_MODE before it began.
    void word(std::string_view bytes, bool atBackslash)
    {
        if (atBackslash || !passesOver(bytes))
            ourWord(bytes, atBackslash);
        else
            afterSqlMode_ = false;
    }
    // Idle, and no SQL_MODE read just before: a word that passesOver()
    // changes nothing.
    bool quiet() const { return idle() && !afterSqlMode_; }
    // Whether the word `bytes`, read while quiet() and ended by an ASCII
    // byte that is no backslash, changes nothing: it is none of ours and
    // begins with no digit. word() would do the same with it.
    static constexpr bool passesOver(std::string_view bytes)
    {
        const char first = bytes[0];
        return (first < '0' || first > '9') && !EqualsIgnoreCase(bytes, ours(bytes.size(), first));
    }
    // Whether a word of `size` bytes that begins with `first` may be one
    // of ours.
    static constexpr bool mayBeOurs(size_t size, char first) { return !ours(size, first).empty(); }
    void semicolon() { afterSqlMode_ = false; }
    bool taken() const { return taken_; }

private:
    // The word of ours of `size` bytes that begins with `first` (any
    // letter case), or none.
    static constexpr std::string_view ours(size_t size, char first)
    {
        switch (AsciiUpper(first))
        {
            case 'C':
                return size == 4 ? "CALL" : size == 7 ? "CONNECT" : "";
            case 'D':
                return size == 7 ? "DEFAULT" : size == 8 ? "DUMPFILE" : "";
            case 'E':
                return size == 5 ? "EVENT" : size == 7 ? "EXECUTE" : "";
            case 'O':
                return size == 7 ? "OUTFILE" : "";
            case 'P':
                return size == 4 ? "PROC" : "";
            case 'S':
                return size == kLongest ? "SQL_MODE" : "";
            default:
                return "";
        }
    }

    void byte(char c);
    void ourWord(std::string_view bytes, bool atBackslash);
    void endWord(std::string_view word, bool whole, bool atBackslash);
    bool mayBeCommand(std::string_view name) const;

    static constexpr size_t kLongest = 8;
    // The ASCII word being read (upper case; past kLongest, none of ours).
    std::array<char, kLongest> word_{};
    size_t size_ = 0;
    bool long_ = false;
    // The run of ASCII word bytes and bytes above 0x7F being read, as the
    // client's command names may hold them.
    size_t wideSize_ = 0;
    std::array<char, kLongest> wide_{};
    bool backslash_ = false; // the byte read is a backslash command's
    bool afterSqlMode_ = false;
    bool defaultSeen_ = false;
    bool called_ = false;
    bool taken_ = false;
};

} // namespace sqlmask::mode_watch
