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
//
// A global mode set out of the script's sight and taken by the session may
// set one too (HiddenGlobalMode, sqlmask/mode_watch_rules.h, where the
// judgement of every word and token named here is kept).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/cut_tail.h"
#include "sqlmask/mode_watch_rules.h"

namespace sqlmask
{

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
        void byte(char c);
        size_t skipRun(std::string_view piece, size_t from);
        size_t otherRun(std::string_view piece, size_t from, char delimiter);
        static size_t quotedEnd(std::string_view piece, size_t at);
        void code(char c, bool blankBefore);
        void endToken();
        void token(std::string_view word, char punctuation);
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
        mode_watch::Token word_;
        bool wordAtLineStart_ = false;
        bool slash_ = false; // a '/' read: '*' opens a comment
        bool dash_ = false;  // a '-' read: another opens "--"
        // The server statement.
        mode_watch::BodyTokens tokens_;
        // During read(): the piece's offset of the byte read, and whether
        // the ranges have a body open.
        size_t at_ = 0;
        bool inBody_ = false;
        std::vector<size_t> * bodies_ = nullptr;
    };

    bool pieceMaySetMode(std::string_view piece);

    // A word this long or shorter that a read ends in is read with the next
    // read (longer ones are no word the watch looks for).
    static constexpr size_t kLongestCutWord = 64;

    bool set_ = false;
    // The word the last read ended in.
    CutTail cut_;
    Scope scope_;
    // The ranges of the piece being read that are inside a body.
    std::vector<size_t> bodies_;
    mode_watch::ModeStatements statements_;
    // Read in the same pass as the statements' words (see HiddenGlobalMode).
    mode_watch::HiddenGlobalMode hidden_;
};

} // namespace sqlmask
