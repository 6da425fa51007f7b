#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sqlmask/server_reading.h"

/// The tables of one standard-input stream that may hold an account table's
/// rows under another name. A statement can move an account table's rows
/// under another name, or another table's rows under an account table's
/// name: RENAME TABLE mysql.servers TO test.x, ALTER TABLE ... RENAME,
/// ALTER TABLE test.x EXCHANGE PARTITION p WITH TABLE mysql.servers, a
/// table made LIKE an account table (or AS SELECT from one) and renamed
/// into its place later. A later INSERT INTO test.x names no account table,
/// yet its row ends up in one.
///
/// So a statement that may move rows out of an account table, one of
/// mysql's program tables (proc, event) or a table followed so far, has
/// every table it names followed for the rest of the stream, and a
/// statement that names a followed table has every literal masked from its
/// start (itself included).
///
/// Only names in a table's place count (sqlmask::TablePlaces, fed the
/// statement parser's tokens as the parser's secret reading feeds it): at a
/// statement's start, after FROM, INTO, TABLE, TO, LIKE, JOIN ..., in a
/// table list; a column, a variable or a word of a literal is none. The
/// statements that may move rows: RENAME (but RENAME USER or ROLE), ALTER
/// [ONLINE] [IGNORE] TABLE, CREATE [OR REPLACE] [TEMPORARY] TABLE, INSERT or
/// REPLACE with a SELECT, UPDATE of several tables; each also inside a
/// program's body (after BEGIN, DO, THEN, ELSE, LOOP, REPEAT, ROW or a ';')
/// and after SET STATEMENT ... FOR. A quoted text whose words may name such
/// a table is read as a statement too (EXECUTE IMMEDIATE, PREPARE ... FROM).
///
/// Names are compared as the server compares them, with the letter case
/// of both lower_case_table_names settings (ASCII case aside): a name with
/// its database is that database's table; the default database is not
/// known on standard input (a failed `use` leaves the one before it, which
/// may be any), so a name without one stands for that table in every
/// database, and an account or program table's name alone counts as
/// mysql's.
///
/// Where the parser's lexer may read otherwise than the server, the
/// statement is read both ways and the names of both count: also with the
/// markers of every comment taken out (the server runs /*!99999 ... */ and
/// /*M!... */, ends a comment at its first "*/" and a '#' comment without a
/// blank), and also with each backslash, each byte 0xA0 or 0xFF and each
/// square bracket read as a blank or a quote (NO_BACKSLASH_ESCAPES, a
/// multi-byte client character set whose characters end in a backslash, a
/// single-byte one that takes 0xA0 or 0xFF as a blank, MSSQL's brackets).
///
/// Past MAX_FOLLOWED names every later statement is masked from its start.
class FollowedTables
{
public:
    /// More names than this and every later statement counts.
    static constexpr size_t MAX_FOLLOWED = 1024;

    using Read = std::vector<sqlmask::MaskSpan> (*)(std::string_view);

    /// The spans of one client statement, in stream order: `read`'s, and
    /// where the statement names a followed table (after noting what it
    /// moves), every literal from its start.
    std::vector<sqlmask::MaskSpan> spans(std::string_view statement, Read read);

    /// Notes what `statement` moves; returns whether it names a followed
    /// table (after noting it), and so is masked whole.
    bool follow(std::string_view statement);

    /// Whether `table` of `database` (empty: the default one, any) is followed.
    bool follows(std::string_view database, std::string_view table) const;
    /// The names followed.
    size_t size() const { return count_; }
    /// Whether the bound was passed: every statement counts.
    bool all() const { return all_; }

    /// A table's name as a statement wrote it: its database (empty where it
    /// names none) and its name, both unquoted.
    struct Name
    {
        std::string database;
        std::string table;
    };

private:
    friend class FollowedTablesReader;

    void add(const Name & name);
    bool names(const Name & name) const;
    /// Whether a statement's ASCII words may name an account, program or
    /// followed table: only then is it read closely.
    bool mayName(std::string_view text) const;

    /// Followed names by table (ASCII lower case), each with the databases
    /// it is followed in (lower case; empty: every database).
    std::unordered_map<std::string, std::vector<std::string>> tables_;
    size_t count_ = 0;
    /// A bit per followed table name's length (the last one for 63 and more).
    std::uint64_t lengths_ = 0;
    /// A followed name holds a byte that is no ASCII word's: every statement is read closely.
    bool odd_names_ = false;
    bool all_ = false;
};
