#pragma once
// Secrets in statement texts for display. A statement is read as the server
// reads it: its comments, executable comments, quoted texts and names under
// its sql_mode. From the first secret word to the end of the statement every
// literal is masked whole; where a reading is in doubt, each possibility is
// read and the union is masked.
//
// A secret word is a word, bare or quoted as a name, that holds PASSWORD,
// IDENTIFIED, CHALLENGE_RESPONSE, AUTHENTICATION_STRING or CONNECTION in any
// letter case, or a name of an account table (user, global_priv, servers) of
// the database mysql.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dump
{

// The account tables named without their database: which of them are secret.
enum class UnqualifiedAccountTables
{
    Never,      // the statement's default database is not mysql
    Always,     // it is mysql
    WhenWriting // unknown: global_priv always; user and servers in a data change
};

struct MaskSettings
{
    // The statement's sql_mode; empty when unknown (every mode is read).
    std::optional<std::uint64_t> sqlMode;
    UnqualifiedAccountTables accountTables = UnqualifiedAccountTables::Never;
};

// The statement with its secrets masked: a quoted literal keeps its quotes
// ('***'), any other literal becomes ***.
std::string MaskStatement(std::string_view statement, const MaskSettings & settings);

// A query event's statement, run with `sqlMode` (empty: unknown) in the
// default database `schema`.
std::string MaskQueryStatement(std::string_view statement, std::string_view schema,
                               std::optional<std::uint64_t> sqlMode);

// An annotate-rows event's statement: no sql_mode and no default database.
std::string MaskAnnotateStatement(std::string_view statement);

// Whether db.table is one of the account tables of the database mysql, whose
// rows hold password hashes.
bool IsAccountTable(std::string_view db, std::string_view table);

} // namespace dump
