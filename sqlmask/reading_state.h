#pragma once
// The state of one server reading between two steps: everything that decides
// how it reads the rest of the text. Two readings at one place in equal
// states read the rest alike, so they are merged.

#include <compare>
#include <cstddef>
#include <cstdint>

#include "sqlmask/program_head.h"
#include "sqlmask/server_reading.h"
#include "sqlmask/literal_words.h"
#include "sqlmask/table_place.h"

namespace sqlmask
{

// A setting of the server that the reading has not needed yet, or has
// chosen: a reading forks where the setting first matters.
enum class Choice : std::uint8_t
{
    Unknown,
    On,
    Off
};

// The sql_mode flags that change where quoted texts end.
struct Dialect
{
    Choice escapes = Choice::Unknown;    // backslash escapes (off: NO_BACKSLASH_ESCAPES)
    Choice ansiQuotes = Choice::Unknown; // "..." is a name (ANSI_QUOTES)
    Choice brackets = Choice::Unknown;   // [...] is a name (MSSQL)
    auto operator<=>(const Dialect &) const = default;
};

// Where a reading stands.
enum class Place : std::uint8_t
{
    Sql,
    String,         // a quoted text: in apostrophes, or in double quotes without ANSI_QUOTES
    AnsiName,       // a name in double quotes (ANSI_QUOTES)
    BackquotedName, // a name in back quotes
    BracketName,    // a name in brackets (MSSQL)
    Comment,        // a comment that ends at the first "*/"
    VersionComment, // an executable comment skipped for its version: one comment may nest in it
    NestedComment,  // the comment nested in a VersionComment
    LineComment
};

// What the statement's first words said, for the account tables.
enum class Opening : std::uint8_t
{
    None,     // no word yet
    Set,      // SET, the second word not read yet
    Analyze,  // ANALYZE [FORMAT = ...]: the statement it runs not read yet
    Writing,  // a data change (or SET ...)
    Create,   // CREATE, ALTER, DROP or RENAME: USER or ROLE may follow
    Accounts, // an account statement (CREATE USER, GRANT, SET PASSWORD, ...)
    Other
};

// What a statement's tokens so far decide.
struct Statement
{
    Opening opening = Opening::None;
    ProgramHead head;            // whether it defines a stored program or runs a compound block
    std::uint8_t connection = 0; // 1: after CONNECTION, 2: after CONNECTION =
    std::uint8_t qualifier = 0;  // 1: after the name mysql, 2: after "mysql ."
    bool afterDot = false;       // the last token was a '.' after a name: a name read now is qualified
    bool afterName = false;      // the last token was a name: a '.' now qualifies the next
    bool namesMode = false;      // it names sql_mode: the quoting may change at its end
    TablePlaces tables;          // whether a name read now may be a table
    auto operator<=>(const Statement &) const = default;
};

// The quoted texts read since the last other token: the server joins
// adjacent texts into one literal.
struct Group
{
    bool open = false;
    bool connection = false; // it follows CONNECTION [=]
    bool plain = true;       // one closed text, no escape, doubled quote or multi-byte doubt
    std::uint8_t texts = 0;  // texts in it (counted up to 2)
    LiteralWords words;      // the decoded bytes so far
    // The next decoded byte of a text; a text read while no group is open
    // (after a secret word) is masked as it is, its bytes unlooked at.
    void feed(char c)
    {
        if (open)
            words.feed(c);
    }
    auto operator<=>(const Group &) const = default;
};

// What the words right before the next token introduce: the digits of a
// value (X or B right before its quote) and the code units of a literal
// (_ucs2, _utf16, _utf16le, _utf32; blanks and comments may follow them).
struct Introducer
{
    char value = '\0'; // 'x' or 'b'
    CodeUnits units = CodeUnits::Bytes;
    auto operator<=>(const Introducer &) const = default;
};

struct ReadState
{
    Dialect dialect;
    Place place = Place::Sql;
    char quote = '\'';       // the quote of a String
    bool executable = false; // inside an executable comment read as code
    bool secret = false;     // the statement has read a secret word
    bool afterLead = false;  // in a quoted text or name: the last byte may lead a two-byte character
    bool continued = false;  // in a comment: a step before read a part of it
    Statement statement;
    Group group;
    Introducer introducer;
    auto operator<=>(const ReadState &) const = default;
};

// Where the parts a reading stands in began. They do not keep two readings
// apart: merged, they take the earliest beginning (and the latest end), so
// that each reading's part lies within the merged one.
struct Anchors
{
    size_t textBegin = 0;      // a quoted text or name: its first byte after the quote
    size_t groupBegin = 0;     // the open group's first text: its first byte after the quote
    size_t groupEnd = 0;       // the open group's last text: its end before the quote
    size_t statementStart = 0; // the statement
    void merge(const Anchors & other);
};

// The place a state stands in, as a ServerStates bit names it.
ServerPlace ServerPlaceOf(const ReadState & state);

} // namespace sqlmask
