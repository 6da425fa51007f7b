#pragma once
// Secrets in the statements the agent prints, masked by the server reading of
// the masking library (sqlmask/server_reading.h): every literal after a
// secret word, under every sql_mode and client character set.

#include <string>
#include <string_view>

namespace dump
{

// A query event's statement, run in the default database `schema` (any
// letter case; empty: none, so the database is unknown).
std::string MaskQueryStatement(std::string_view statement, std::string_view schema);

// An annotate-rows event's statement: no default database known.
std::string MaskAnnotateStatement(std::string_view statement);

// A statement with every literal masked, as after a secret word at its
// start: it names a table that may hold an account table's rows.
std::string MaskAllLiterals(std::string_view statement);

// Whether db.table is one of the account tables of the database mysql (any
// letter case), whose rows hold password hashes.
bool IsAccountTable(std::string_view db, std::string_view table);

// Whether a name, letter case aside, is one of the tables of the database
// mysql that hold a stored program's text: proc (procedures, functions,
// packages) and event. A row written there is a program that CALL, a
// function call or the event scheduler runs, defined without CREATE; its
// body holds the program's literals, so its rows are printed as an account
// table's. (The server's other tables of mysql hold no program: help_*,
// statistics, time zones, privileges without credentials; the log tables
// general_log and slow_log refuse writes.)
bool IsProgramTableName(std::string_view name);

// Whether the rows of db.table are printed with every value as ***: an
// account table's or a program table's (IsProgramTableName) of mysql.
bool HoldsSecretRows(std::string_view db, std::string_view table);

} // namespace dump
