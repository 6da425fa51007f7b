#pragma once
// Whether a script may have set a server mode that moves where the client's
// quoted texts end (the client follows the server's mode: under
// NO_BACKSLASH_ESCAPES '\' escapes nothing in '...' and "...", under
// ANSI_QUOTES, also set by ANSI, ORACLE, MSSQL, DB2, POSTGRESQL and MAXDB,
// nothing in "...").
//
// Read block by block, in order (a block may end anywhere: a word or name
// it ends in is read with the next, and a value or text it ends on may go
// on); once a block may have set such a mode, the answer stays yes: whether
// a later statement turns it off is not told for certain by the text (a
// value the server refuses, a statement's own SET STATEMENT, a procedure's
// mode ...). A block may set one where it
// - prepares or runs a statement from a text that may set one: "PREPARE
//   name FROM" or "EXECUTE IMMEDIATE" with anything but one quoted text and
//   its ';' (decoded as the server decodes it, read on with the blocks
//   after it where a ';' or a block's end cut it, up to 64 KiB) that names
//   no PREPARE or EXECUTE and, read as a statement by these rules, sets
//   none; the word PREPARE or EXECUTE in any form but these, "EXECUTE
//   name", "PREPARE name;" (DEALLOCATE or DROP PREPARE, whatever the word
//   before) and "GRANT EXECUTE" (also in a literal or comment: read as
//   code). A prepared statement runs what its PREPARE named: "EXECUTE
//   name" sets nothing of its own, but where a body prepared the name (see
//   below) or no PREPARE the script holds named it;
// - sets sql_mode (also for one statement, SET STATEMENT ... FOR: the
//   client follows the mode flag of that statement's reply) to a list (as
//   the server decodes it, nothing joined to its end) or a bare name that
//   names such a mode, to a number, an expression, a variable not saved
//   from @@sql_mode alone (or mentioned otherwise before or since: a
//   trigger or function the script made may change it, a prepared
//   statement too), or to DEFAULT after the script set a global mode that
//   may hold one;
// - names sql_mode in any other way than such an assignment or a read of
//   @@sql_mode where nothing can hide an '=' after it (in back quotes, with
//   a comment before its '=' ...).
// Dumps set sql_mode to a list without these modes and restore it from the
// variable they saved it in: that sets none. A read of the mode (SHOW
// VARIABLES LIKE 'sql_mode') sets none, and a prepared or immediate text is
// judged as a statement (SET STATEMENT sql_mode = list FOR ...: by its list).
//
// A stored program or compound block sets no session mode (checked against
// MariaDB 10.11: the server gives the caller back its mode when a
// procedure, function, trigger or block returns, whatever ran in it; a
// CALL sets nothing): a word of a program's definition or of a compound
// block's body sets none, with these exceptions:
// - a statement it prepares outlives it: "PREPARE name FROM" a text that
//   may set a mode makes a later EXECUTE of that name at the top set one
//   (as does EXECUTE of a name no PREPARE the script holds named: a
//   procedure it did not make may have prepared it);
// - the global mode outlives it (a later DEFAULT or connection takes it):
//   a statement of the body that holds the word GLOBAL is judged as at
//   the top, and so is a text it runs that may do anything.
// The body is told as the client and server bound it, and where they may
// bound it otherwise, earlier: the client ends a statement at its
// delimiter (';' ends every statement, a program's body's too: the client
// does not keep a body's ';'s), a DELIMITER line at a statement's start
// changes it; the server ends a program at the END that closes its
// outermost block, counted from the openings that are certain (BEGIN at a
// statement's start, IF and REPEAT before no '(' or NOT, CASE, LOOP,
// WHILE, none after END) and every END (also one a byte above 0x7F
// touches: a single-byte character set may take it for a blank), or at
// its first ';' at no depth. A program is CREATE or ALTER of a PROCEDURE,
// FUNCTION, TRIGGER, EVENT or PACKAGE (after OR REPLACE, DEFINER = account,
// AGGREGATE, SQL SECURITY) at a statement's start; a block is BEGIN NOT
// ATOMIC, IF, CASE, WHILE or REPEAT there (the server refuses a label at
// the top; BEGIN alone starts a transaction). Once anything may read
// otherwise (a DELIMITER line or "\d" not read for certain: not at a
// statement's start, a CR, a quote, a backslash or a comment's mark in its
// argument, more after it, bytes above 0x7F in a word at a line's start;
// a backslash command other than "\g", "\G", "\c"; a comment inside an
// executable one; an executable comment for a server after 10.11; a
// script that is not UTF-8), no word is taken for a body's again.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/ascii.h"
#include "sqlmask/cut_tail.h"

namespace sqlmask
{

// Whether the session may have taken a global mode set out of the script's
// sight. A procedure the script did not define (sys.execute_prepared_stmt
// in every MariaDB since 10.6 runs any text, joined by CONCAT where no word
// shows) may set the global mode, which outlives the call (checked against
// MariaDB 10.11); the session takes it where the client connects anew
// (`connect`, `\r`) or the script sets sql_mode to DEFAULT. So once the
// word CALL was read, anywhere (any procedure, code, text or comment), a
// later place where the session may take the global mode is taken for one
// that sets a mode:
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
// Read in blocks cut anywhere; a few bytes of state.
class HiddenGlobalMode
{
public:
    // Reads the script's next bytes: whether the session may have taken
    // such a mode by now.
    bool read(std::string_view bytes);

private:
    void endWord(bool atBackslash);
    bool mayBeConnect() const;

    static constexpr size_t kLongest = 8;
    // The ASCII word being read (upper case; past kLongest, none of ours).
    std::array<char, kLongest> word_{};
    size_t size_ = 0;
    bool long_ = false;
    // The same with bytes above 0x7F in it, as the client's command names.
    size_t wideSize_ = 0;
    std::array<char, kLongest> wide_{};
    bool backslash_ = false; // the byte read is a backslash command's
    bool afterSqlMode_ = false;
    bool defaultSeen_ = false;
    bool called_ = false;
    bool taken_ = false;
};

class ModeWatch
{
public:
    // Reads the script's next bytes (cut anywhere): whether a mode may have
    // been set by now.
    bool read(std::string_view bytes);

private:
    // Where a script's bytes stand: inside a stored program's definition or
    // a compound block, or at the top (see above).
    class Scope
    {
    public:
        // Reads `piece`, the script's next bytes; `bodies` gets the ranges
        // of it (offsets, begin and end) that are inside a body.
        void read(std::string_view piece, std::vector<size_t> & bodies);

    private:
        enum class Lex : std::uint8_t
        {
            Code,
            Quoted,
            LineComment,
            Comment,     // "/* */"
            CommentOpen, // after "/*": '!' or "M!" make it code
            CommentM,    // after "/*M"
            Dash,        // after "--": a blank makes it a comment
            Backslash,   // a client command's letter follows
            Version,     // the version of an executable comment
            Delimiter    // a DELIMITER line, held to its end
        };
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

        void byte(char c);
        size_t skipRun(std::string_view piece, size_t from);
        size_t otherRun(std::string_view piece, size_t from, char delimiter);
        static size_t quotedEnd(std::string_view piece, size_t at);
        void code(char c, bool blankBefore);
        void endToken();
        void token(std::string_view word, char punctuation);
        void headToken(std::string_view word, char punctuation);
        void bodyToken(std::string_view word, char punctuation);
        void startToken(std::string_view word, char punctuation);
        void open();
        void semicolon();
        void endClientStatement();
        void delimiterLine();
        void mark(size_t at);

        Lex lex_ = Lex::Code;
        char quote_ = '\0';
        bool escaped_ = false;
        bool closing_ = false;
        bool star_ = false;       // a '*' in a comment: '/' closes it
        bool executable_ = false; // inside "/*!": its "*/" is blank
        unsigned version_ = 0;
        unsigned versionDigits_ = 0;
        char previous_ = '\0'; // the last byte of code
        std::string delimiter_ = ";";
        std::string recent_;    // the last bytes of code, as many as a delimiter's of more than one
        bool content_ = false;  // code since the client statement's start
        bool lineBlank_ = true; // only blanks on this line so far
        bool unsure_ = false;   // the script may be read otherwise: no body any more
        bool utf8_ = true;
        CutTail utf8Cut_;
        std::string line_; // a DELIMITER line's bytes after the word
        // The token being read: a word (ASCII letters, digits, '_', '$' and
        // bytes above 0x7F), upper case, its start at a line's blank start.
        Token word_;
        bool wordAtLineStart_ = false;
        bool slash_ = false; // a '/' read: '*' opens a comment
        bool dash_ = false;  // a '-' read: another opens "--"
        // The server statement.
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
        // During read(): the piece's offset of the byte read, and whether
        // the ranges have a body open.
        size_t at_ = 0;
        bool inBody_ = false;
        std::vector<size_t> * bodies_ = nullptr;
    };

    bool pieceMaySetMode(std::string_view piece);
    bool openStatementMaySetMode(std::string_view piece);
    bool keepOpen(std::string_view statement, bool body);
    bool dynamicMaySetMode(std::string_view piece, size_t at, std::string_view word, bool body);
    bool executeMaySetMode(std::string_view name) const;
    void notePrepared(std::string_view name, bool may);
    bool assignmentMaySetMode(std::string_view value) const;
    void noteVariable(std::string_view piece, size_t at, bool body);
    void forgetVariables();

    // A statement's text longer than this that goes on past its piece may set one.
    static constexpr size_t kLongestOpenStatement = 64 * 1024;
    // A word this long or shorter that a read ends in is read with the next
    // read (longer ones are no word the watch looks for).
    static constexpr size_t kLongestCutWord = 64;
    // Past this many variables mentioned, any may have changed.
    static constexpr size_t kMostChangedVariables = 256;
    // Past this many prepared names, any may run anything.
    static constexpr size_t kMostPreparedNames = 256;

    bool set_ = false;
    HiddenGlobalMode hidden_;
    // The word the last read ended in.
    CutTail cut_;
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
    Scope scope_;
    // The ranges of the piece being read that are inside a body.
    std::vector<size_t> bodies_;
    // Names (upper case) a PREPARE the script holds named; those a body
    // prepared from a text that may set a mode; whether any name may run
    // such a text (a quoted name, too many names).
    std::vector<std::string> prepared_;
    std::vector<std::string> mayRun_;
    bool anyMayRun_ = false;
};

} // namespace sqlmask
