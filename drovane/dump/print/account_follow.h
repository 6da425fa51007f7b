#pragma once
// The tables that may hold an account table's rows under another name,
// followed for the life of the process (nothing is kept across a restart: a
// dump started at a later GTID does not know what an earlier statement moved
// or copied out of an account table).
//
// Here an account table is also one of mysql's program tables, proc and
// event (IsProgramTableName): their rows hold a stored program's text with
// its literals, and are followed where they are moved or copied the same
// way. (No account or program table has a column so named: a followed PROC
// or EVENT counts in a statement as any other followed word.)
//
// A statement (a query or annotate-rows event's text) that names an account
// table, or a table already followed, and may move or copy its rows (its
// words hold RENAME, EXCHANGE, LIKE, SELECT, JOIN, or UPDATE with a comma
// before its SET) is a copying statement. Its words are read as the coarse
// test reads them (sqlmask/coarse_words.h): ASCII words cut at every other
// byte, so no quoting, comment, blank byte or lone dot hides a name. Then
// - every word of it is followed as a table's name in any database: the
//   names it holds, but for a word right before a dot (a qualifier), the
//   server's reserved words and numbers written bare, an account table's
//   own name but in another database (qualified, or named alone where the
//   default database is known and another), and a word inside an
//   apostrophe-quoted text however its comments and backslashes are read
//   (no reading of the four takes it as code); a byte above 0x7F in it
//   follows every table whose name holds no ASCII word;
// - every table that the rows events after it write, up to the next
//   statement, transaction or commit, is followed: where its rows are written
//   as rows, their table names it (CREATE TABLE ... SELECT, INSERT ...
//   SELECT with an annotate-rows event).
// The rows after a CREATE statement in its transaction are those of CREATE
// TABLE ... SELECT in row format, where the binlog names no source
// but in an annotate-rows event (which the dump does not ask for): they are
// followed whatever the statement names.
//
// A table is followed where a word of its name is (letter case aside), or,
// for a name without an ASCII word, where a copying statement held a byte
// above 0x7F. Its rows are printed as an account table's. A statement that
// names a followed word outside every reading of its apostrophe-quoted texts
// (and not as a literal's introducer, X'') has every literal masked; a word
// that names an account table counts there only where a statement renamed,
// exchanged or created LIKE under it (`g.User` in a copy is a column). Past kMaxFollowed words
// every table and every statement is followed.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace dump
{

class AccountRowsFollower
{
public:
    // The most words followed; past it, everything is.
    static constexpr size_t kMaxFollowed = 4096;

    // Notes a statement run in the default database `schema` (`schemaKnown`
    // false: an annotate-rows event, which carries none).
    void noteStatement(std::string_view statement, std::string_view schema, bool schemaKnown);
    // Whether the statement names a followed word: every literal of it is
    // then masked.
    bool namesFollowed(std::string_view statement) const;
    // Whether the rows of db.table are printed as an account table's; a
    // table written right after a copying statement becomes followed.
    bool holdsAccountRows(std::string_view db, std::string_view table);
    // The event that ends what the statement before it wrote as rows.
    void endStatementRows() { rowsFollow_ = false; }

    size_t followedWords() const { return words_.size(); }
    bool followsEverything() const { return all_; }

private:
    void follow(std::string_view word);
    // Whether a word of `text` may name an account table (or a followed
    // one): the full reading is needed.
    bool mayNameAccountRows(std::string_view text) const;

    std::unordered_set<std::string> words_; // lower-case ASCII words
    // An account table's own name followed by a statement that renames,
    // exchanges or creates LIKE; one that a copy names (a column, often)
    // follows rows alone.
    std::unordered_set<std::string> movedAccountNames_;
    bool wordless_ = false;   // names without an ASCII word are followed
    bool all_ = false;        // the cap was met
    bool rowsFollow_ = false; // the rows written next are followed
};

} // namespace dump
