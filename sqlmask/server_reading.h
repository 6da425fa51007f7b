#pragma once
// A statement's text as MySQL and MariaDB servers read it, for showing it
// with its secrets masked. Both programs mask by this reading: drovane alone,
// quistor together with its own parser's reading.
//
// The server's sql_mode and the client's character set decide where a
// quoted text begins and ends, and neither is known for certain where a
// text is shown (a prepared statement runs in another mode than it was read
// in), so the text is read under every mode that changes quoting
// (NO_BACKSLASH_ESCAPES, ANSI_QUOTES, MSSQL's bracketed names) and every
// client character set whose characters may hold '\\', '`', '[' or ']'
// after their first byte; each comment that may be executable is read both
// as code and as a comment. Every literal that any of these readings takes
// as one after a secret word is masked: the union of the readings.
//
// How the server reads: '#' and "-- " (a blank or control byte after it)
// comment to the end of the line; block comments do not nest, but one that
// is executable ("/*!", "/*M!", with or without a version) and skipped for
// its version may hold one comment; no dollar quotes; no escapes in names;
// inside a quoted text with escapes, a backslash takes the one byte after it.
// A setting is chosen where it first matters (the first backslash in a
// text, the first '"' or '[' in code), so a text without one is read once.
//
// What is secret: a word or name holding a secret word (secret_words.h),
// also in a comment; an account table as the server resolves its name (after
// `mysql.`, the database in any letter case; named alone, as
// ServerReadOptions::accountTables says for the default database, but
// inside a stored program the database of the program's name decides:
// `mysql.p` always, `d.p` never, and a program counts as writing); a quoted
// literal (adjacent texts joined, escapes decoded) or a hexadecimal or bit
// value whose bytes hold a secret word or "scheme://user:password@", masked
// whole.
//
// What is masked: after a secret word, every literal of its statement; a ';'
// read as code ends the statement, but for a text read as one statement
// (ServerReadOptions::oneStatement). A statement that names an account table
// has every literal masked from its start, but for the account names of an
// account statement (CREATE/ALTER/DROP/RENAME USER or ROLE, GRANT, REVOKE,
// SET PASSWORD) before its first secret word. A statement that defines a
// stored program or runs a compound block (program_head.h: the heads after
// SET STATEMENT ... FOR, DEFINER = account, executable comments, labels) does
// not end at its ';'s, and once it holds a secret word all its literals are
// masked from its start. The literal right after CONNECTION [=] shows all
// but the password of a URL whose password's place is certain. SET PASSWORD
// as the server writes it is masked after its last '='.
//
// Cost: readings advance in lockstep and merge where they stand in one
// state, so the work is linear in the text. A text built to keep very many
// readings apart meets a budget (64 steps a byte, 4M at least) and is masked
// whole; none shorter than about 20 KB has been found to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sqlmask
{

// A part of a text shown as "***": bytes [begin, end); an empty part puts
// "***" in before the byte at `begin`.
struct MaskSpan
{
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const MaskSpan &) const = default;
};

// Which account tables named without their database are secret.
enum class UnqualifiedAccountTables : std::uint8_t
{
    Never,      // the statement's default database is not mysql
    Always,     // it is mysql
    WhenWriting // unknown: global_priv always; the others in a data change
};

// Where the server may stand when a text begins or ends: the text is a piece
// of a longer one that a client cut (at a ';' the server need not take as
// one).
enum class ServerPlace : std::uint8_t
{
    Sql,
    Apostrophes,
    DoubleQuotes,
    Backquotes,
    Brackets,
    BlockComment,
    LineComment,
    Count
};

// A set of the server's states where a text may begin or end: a place,
// whether an executable comment is open around it, whether its statement
// has read a secret word, and whether that statement is a stored program or
// compound block that ';' does not end (named only where a text ends inside
// a quoted text or comment: a cut the server reads on from). One bit a
// state, so a log record can carry it; the states outside a program keep
// the bits they had before programs were named.
class ServerStates
{
public:
    ServerStates() = default; // no state
    // Plain SQL at the start of a statement.
    static ServerStates plain();
    // Every state outside a program, a secret word read: after a piece that
    // was not read.
    static ServerStates anywhere();
    // The set whose bits are `bits`; bits that name no state are dropped.
    static ServerStates fromBits(std::uint64_t bits);

    void add(ServerPlace place, bool executable, bool secret, bool program = false);
    bool has(ServerPlace place, bool executable, bool secret, bool program = false) const;
    bool empty() const { return bits_ == 0; }
    // plain() and nothing else.
    bool isPlain() const;
    std::uint64_t bits() const { return bits_; }

    ServerStates & operator|=(const ServerStates & other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    bool operator==(const ServerStates &) const = default;

private:
    std::uint64_t bits_ = 0;
};

struct ServerReadOptions
{
    UnqualifiedAccountTables accountTables = UnqualifiedAccountTables::Never;
    // Where the text may begin.
    ServerStates start = ServerStates::plain();
    // The text is one statement as a client sent it (a query event's
    // statement, a script's statement as its client ends it): no ';' ends
    // the statement, its secret word or its stored program.
    bool oneStatement = false;
};

// What the readings of one text found.
struct ServerReading
{
    // The parts to mask, in no particular order; they may overlap.
    std::vector<MaskSpan> spans;
    // Where the text after this one may begin, as each reading ends. A ';'
    // at the end of a statement read as SQL begins the next one afresh.
    // anywhere() when the budget was met.
    ServerStates ends;
};

// Reads `text` as the server would, from every state of `options.start`.
// Never throws on any input (only std::bad_alloc); time and memory linear in
// the text's length.
ServerReading ReadAsServer(std::string_view text, const ServerReadOptions & options = {});

// A quick look at the bytes, without reading tokens: false only when no
// reading from plain SQL can find anything to mask in `text`.
bool MayHoldSecret(std::string_view text);

// Sorts `spans` and merges those that overlap or touch.
void MergeSpans(std::vector<MaskSpan> & spans);

// `text` with each span (merged where they overlap or touch) shown as "***".
std::string RenderMasked(std::string_view text, std::vector<MaskSpan> spans);

// `text` as ReadAsServer masks it; copied unread when it begins in plain SQL
// and the quick look finds nothing.
std::string MaskAsServer(std::string_view text, const ServerReadOptions & options = {});

} // namespace sqlmask
