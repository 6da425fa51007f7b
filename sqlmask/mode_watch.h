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
//   after it where a ';' in it cut it, up to 64 KiB) that names no
//   SQL_MODE, PREPARE, EXECUTE or CALL; the word PREPARE or EXECUTE in any
//   form but these, "EXECUTE name", "PREPARE name;" (DEALLOCATE or DROP
//   PREPARE, whatever the word before) and "GRANT EXECUTE" (also in a
//   literal or comment: read as code). A
//   prepared statement runs what its PREPARE named: "EXECUTE name" sets
//   nothing of its own;
// - calls a procedure (the word CALL anywhere in it);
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
// variable they saved it in: that sets none.

#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/cut_tail.h"

namespace sqlmask
{

class ModeWatch
{
public:
    // Reads the script's next bytes (cut anywhere): whether a mode may have
    // been set by now.
    bool read(std::string_view bytes);

private:
    bool pieceMaySetMode(std::string_view piece);
    bool openStatementMaySetMode(std::string_view piece);
    bool keepOpen(std::string_view statement);
    bool assignmentMaySetMode(std::string_view value) const;
    void noteVariable(std::string_view piece, size_t at);
    void forgetVariables();

    // A statement's text longer than this that goes on past its piece may set one.
    static constexpr size_t kLongestOpenStatement = 64 * 1024;
    // A word this long or shorter that a read ends in is read with the next
    // read (longer ones are no word the watch looks for).
    static constexpr size_t kLongestCutWord = 64;
    // Past this many variables mentioned, any may have changed.
    static constexpr size_t kMostChangedVariables = 256;

    bool set_ = false;
    // The word the last read ended in.
    CutTail cut_;
    // "PREPARE name FROM" or "EXECUTE IMMEDIATE" whose quoted text went on
    // past the last piece (the input is cut at ';'), kept to its end.
    std::string open_;
    // User variables (upper case) saved from @@sql_mode, mentioned neither
    // before nor since.
    std::vector<std::string> saved_;
    // User variables mentioned other than by a save; once any may have
    // changed (a quoted name, a prepared text, too many), none is kept.
    std::vector<std::string> changed_;
    bool anyChanged_ = false;
};

} // namespace sqlmask
