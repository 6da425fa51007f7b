#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/server_reading.h"

/// The tables of one standard-input stream that may hold an account table's
/// rows under another name. A statement can move an account table's rows
/// under another name, or another table's rows under an account table's
/// name: RENAME TABLE mysql.servers TO test.x, ALTER TABLE ... RENAME,
/// ALTER TABLE test.x EXCHANGE PARTITION p WITH TABLE mysql.servers, a
/// table made LIKE an account table and renamed into its place later, one
/// made AS SELECT from it. A later INSERT INTO test.x names no account table,
/// yet its row ends up in one.
///
/// So once a statement that names an account table (or a table followed so
/// far) renames, exchanges, or creates LIKE or from a SELECT, every table it
/// names is followed for the rest of the stream: a statement that names one
/// has every literal masked from its start.
///
/// The statements are read by their ASCII words, as no tokenising can fool
/// (sqlmask/coarse_words.h): a word is a run of ASCII letters, digits, '_'
/// and '$'; every other byte separates words; literals and comments are
/// read too, letter case aside. A statement renames where its words hold
/// RENAME or EXCHANGE (but RENAME USER, which renames accounts), or CREATE
/// with LIKE or SELECT. Every word of such a statement but the keywords of
/// these statements and a name's database (a word right before a '.') is
/// followed, as a table of any database. Past MAX_FOLLOWED names, every
/// statement after is masked as after a secret word.
class FollowedTables
{
public:
    /// More names than this and every later statement counts.
    static constexpr size_t MAX_FOLLOWED = 64;

    using Read = std::vector<sqlmask::MaskSpan> (*)(std::string_view);

    /// The spans of one client statement, in stream order: `read`'s, and
    /// where the statement names a followed table (itself included, once it
    /// renames), every literal from its start.
    std::vector<sqlmask::MaskSpan> spans(std::string_view statement, Read read);

    /// Notes what `statement` renames; returns whether it names a followed
    /// table (after noting it), and so is masked whole.
    bool follow(std::string_view statement);

    /// The names followed (upper case), for tests.
    const std::vector<std::string> & followed() const { return names_; }
    /// Whether the bound was passed: every statement counts.
    bool all() const { return all_; }

private:
    void add(std::string_view word);
    bool names(std::string_view statement) const;

    std::vector<std::string> names_;
    bool all_ = false;
};
