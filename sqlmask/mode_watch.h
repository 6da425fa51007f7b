#pragma once
// Whether a script may have set a server mode that moves where the client's
// quoted texts end (the client follows the server's mode: under
// NO_BACKSLASH_ESCAPES '\' escapes nothing in '...' and "...", under
// ANSI_QUOTES, also set by ANSI, ORACLE, MSSQL, DB2, POSTGRESQL and MAXDB,
// nothing in "...").
//
// Read piece by piece, in order; once a piece may have set such a mode, the
// answer stays yes: whether a later statement turns it off is not told for
// certain by the text (a value the server refuses, a statement's own SET
// STATEMENT, a procedure's mode ...). A piece may set one where it
// - runs a prepared or immediate statement or calls a procedure (the words
//   PREPARE, EXECUTE, CALL anywhere in it, also in a literal or comment);
// - sets sql_mode to a list or a bare name that names such a mode, to a
//   number, an expression, a variable not saved from @@sql_mode (nor changed
//   since), or to DEFAULT after the script set a global mode that may hold
//   one;
// - names sql_mode in any other way than such an assignment or a read of
//   @@sql_mode (in back quotes, with a comment before its '=' ...).
// Dumps set sql_mode to a list without these modes and restore it from the
// variable they saved it in: that sets none.

#include <string>
#include <string_view>
#include <vector>

namespace sqlmask
{

class ModeWatch
{
public:
    // Reads the script's next piece: whether a mode may have been set by now.
    bool read(std::string_view piece);

private:
    bool pieceMaySetMode(std::string_view piece);
    bool assignmentMaySetMode(std::string_view value, bool global) const;
    void noteVariable(std::string_view piece, size_t at);

    bool set_ = false;
    bool globalSet_ = false;
    // User variables (upper case) saved from @@sql_mode, unchanged since.
    std::vector<std::string> saved_;
};

} // namespace sqlmask
