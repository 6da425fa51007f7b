#pragma once
// Recognises the head of a statement that defines a stored program or runs
// a compound block, from the statement's tokens in order.
//
// Usage: one ProgramHead per statement, default-constructed at its start.
// Feed each token of the statement's code as it comes (not the contents of
// comments; the contents of an executable comment read as code are code):
//
//     ProgramHead head;
//     head.word("CREATE");      // a bare word (keyword or name)
//     head.word("DEFINER");
//     head.punctuation('=');    // one punctuation byte: = @ ( ) . , : ; < ...
//     head.quoted();            // a quoted text or other literal: 'root', 12, X'..'
//     head.punctuation('@');
//     head.quoted();
//     head.word("PROCEDURE");   // program() is true from here on
//     head.word("mysql");
//     head.punctuation('.');    // database() is Database::Mysql from here on
//     head.quotedName("p");     // a name in back quotes, or in double quotes or
//                               // brackets where the sql_mode makes them names
//
// program() answers whether the statement is a stored program's definition
// or a compound block; database() the database that qualifies the program's
// name. Once settled() holds, no further token changes either answer, and
// feeding more is cheap and harmless.
//
// Recognised, after any number of `SET STATEMENT var = value [, ...] FOR`
// prefixes:
// - CREATE [OR REPLACE] or ALTER, then any of DEFINER = account (a quoted or
//   bare user with an optional @host, CURRENT_USER, CURRENT_USER(),
//   CURRENT_ROLE), AGGREGATE, SQL SECURITY {DEFINER | INVOKER}, then
//   PROCEDURE, FUNCTION, TRIGGER, EVENT, PACKAGE or PACKAGE BODY, then
//   [IF NOT EXISTS] and the name, `db.name` or `name`. A bare host is one
//   token to the server, of letters, digits, '.', '_' and '$' (`u@x_.`,
//   `u@._y`, `u@event.example`): where a kind's word may be a part of it,
//   the word is read both ways. An event's RENAME TO (before DO) names the
//   database its body runs in: `db.name`'s, or the default one for `name`;
// - a compound block: BEGIN (BEGIN NOT ATOMIC; in ORACLE mode an anonymous
//   block), IF, CASE, LOOP, WHILE, REPEAT, FOR, DECLARE (ORACLE mode's
//   DECLARE ... BEGIN ... END), a label `lbl:` before one, or an ORACLE
//   label `<<lbl>>`.
// Words compare in any ASCII letter case. A bare BEGIN counts, although
// the server also takes it for START TRANSACTION; ALTER PROCEDURE and
// ALTER FUNCTION (characteristics only) count too: taking a statement for a
// program only ever makes more of it masked.
//
// The value is a few bytes, comparable and copyable: a reader that forks
// and merges its readings holds it in its state.

#include <compare>
#include <cstdint>
#include <string_view>

namespace sqlmask
{

class ProgramHead
{
public:
    // The database that qualifies a stored program's name.
    enum class Database : std::uint8_t
    {
        None,  // no qualifier (or no name: a compound block, or not known yet)
        Mysql, // `mysql.name`, the database name in any letter case
        Other  // another database
    };

    ProgramHead() = default;
    // A head read to its end, inside a stored program whose name is not
    // known: for a reading that begins inside one.
    static ProgramHead insideProgram();

    // A bare word: a keyword or an unquoted name.
    void word(std::string_view word);
    // A quoted name: `name`, or "name" / [name] where they quote names.
    void quotedName(std::string_view name);
    // A quoted text, a number or any other literal.
    void quoted();
    // A punctuation byte (an operator of two bytes is fed a byte at a time).
    void punctuation(char c);

    // The statement defines a stored program or runs a compound block.
    bool program() const { return program_; }
    // The database of the program's name (None until the name is read).
    Database database() const { return database_; }
    // No token can change program() or database() any more.
    bool settled() const { return step_ == Step::Done; }

    auto operator<=>(const ProgramHead &) const = default;

private:
    // How far the head has been read.
    enum class Step : std::uint8_t
    {
        Start,        // no token of the statement yet (or a SET STATEMENT prefix ended)
        First,        // one word that is no head's: a label if ':' follows
        Set,          // SET: STATEMENT may follow
        SetStatement, // SET STATEMENT's settings, up to FOR
        Create,       // CREATE or ALTER and the words that may come before the kind
        Account,      // right after '=' there: a definer's user
        Host,         // after a definer's '@': its host, up to the kind of program
        Package,      // PACKAGE: BODY may follow
        Name,         // after the kind: [IF NOT EXISTS] name
        NameRead,     // the name's first part was read, it is not mysql
        MysqlRead,    // the name's first part was mysql: a database if '.' follows
        NamePart,     // an event's name's second part
        EventClauses, // an event's clauses up to DO: RENAME TO may move it
        Rename,       // RENAME: TO follows
        RenameTo,     // RENAME TO: the event's new name
        RenamedOther, // the new name's first part, not mysql: a database if '.' follows
        RenamedMysql, // the new name's first part was mysql
        Done
    };

    // One token: a bare word, a quoted name, a literal or a punctuation byte.
    struct Token
    {
        enum class Kind : std::uint8_t
        {
            Word,
            Name,
            Literal,
            Punctuation
        };
        Kind kind;
        std::string_view text; // a word's or name's text
        char punctuation = '\0';
        bool isWord(std::string_view keyword) const;
        bool isPunctuation(char c) const { return kind == Kind::Punctuation && punctuation == c; }
    };

    void token(const Token & t);
    Step start(const Token & t);
    Step create(const Token & t);
    Step name(const Token & t);
    Step setStatement(const Token & t);
    Step host(const Token & t);
    Step nameRead(const Token & t);
    Step eventClause(const Token & t);
    Step renamed(const Token & t);

    Step step_ = Step::Start;
    bool program_ : 1 = false;
    bool event_ : 1 = false;      // the program is an event
    bool kindInHost_ : 1 = false; // the kind's word came in a bare host: it may be a part of it
    Database database_ = Database::None;
    std::uint8_t depth_ = 0; // parentheses open in SET STATEMENT's settings
};

} // namespace sqlmask
