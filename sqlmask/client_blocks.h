#pragma once
// Where a stored program's definition or a compound block ends, read a
// token at a time: the ';'s inside its body end none of it; the statement
// ends at the ';' after the END that closes its outermost block.
//
// Blocks: BEGIN ... END (anywhere in a program: also a handler's body),
// IF ... END IF, CASE ... END CASE at a statement's start (a CASE elsewhere
// is an expression, closed by an END of its own), LOOP, REPEAT ... UNTIL
// ... END REPEAT, WHILE, FOR var IN at a statement's start, labels
// (`lbl:`, `<<lbl>>`), and the ORACLE sections that one END closes with the
// BEGIN in them: a top-level DECLARE, and AS|IS after the head of a
// procedure, function or package (also one inside a package).
//
// A statement's start, where those words open a block, is the program's
// body's first token, and what follows ';', BEGIN [NOT ATOMIC], THEN or ELSE
// (outside a CASE expression), DO, LOOP, REPEAT, a label, AS|IS, and a
// handler's conditions. The head of a definition (name, parameters,
// characteristics, the type of RETURNS or RETURN, a trigger's FOR EACH ROW,
// an event's schedule up to DO) opens nothing, so the body starts at its
// first other word.
//
// When in doubt the blocks stay open: a word read as a block's opening
// that is not one (a column named begin) keeps the statement going to a
// later ';', never ends it early. State: a few counters and flags, whatever
// the input (deep nesting counts; ORACLE sections are told apart from
// blocks to 64 levels, deeper ones as blocks).

#include <compare>
#include <cstdint>
#include <string_view>

namespace sqlmask
{

// One token of a statement's code, as the block reader takes it.
struct BlockToken
{
    enum class Kind : std::uint8_t
    {
        Word,        // a bare word; `text` in upper case, empty when too long for a keyword
        Name,        // a quoted name, a number or a word too long for a keyword
        Literal,     // a quoted text
        Punctuation, // one byte
    };
    Kind kind = Kind::Punctuation;
    std::string_view text;
    char punctuation = '\0';
    bool is(std::string_view keyword) const { return kind == Kind::Word && text == keyword; }
    bool isPunctuation(char c) const { return kind == Kind::Punctuation && punctuation == c; }
};

class ClientBlocks
{
public:
    // The statement is a program from `token` on: the kind of program its
    // head defines (PROCEDURE, FUNCTION, TRIGGER, EVENT, PACKAGE [BODY]), the
    // compound statement it opens, or the ':' or '>' that ended a label.
    void start(const BlockToken & token);
    // The next token of the program's code (not ';', see semicolon()).
    void token(const BlockToken & token);
    // A ';' read as code: true when it ends the program (no block open).
    bool semicolon();
    // Whether a block is open.
    bool open() const { return depth_ != 0; }
    // Whether the head read so far defines a program the server refuses
    // inside a stored program or compound block (checked against MariaDB
    // 10.11, in the default and ORACLE modes): a procedure, a trigger, a
    // package [body], a stored function once its parameters' '(' or its
    // ORACLE RETURN came (a loadable function, `name RETURNS type SONAME`,
    // is taken), an event once its body's DO came; ALTER PROCEDURE too.
    bool refusedInside() const;

    auto operator<=>(const ClientBlocks &) const = default;

private:
    // A head of a definition being read, before its body.
    enum class Head : std::uint8_t
    {
        None,
        Package,      // PACKAGE: BODY may follow
        Name,         // [IF NOT EXISTS] name
        IfNot,        // IF: NOT EXISTS follows
        NameRead,     // after the name or a part of it: '.', '(' or what follows
        NamePart,     // after '.': the name's next part
        Parameters,   // inside the parameters' parentheses
        Traits,       // the characteristics, up to AS|IS or the body
        Type,         // after RETURNS: the type
        TypeTail,     // after the type's first word
        TypeWord,     // a word the type's tail takes (after CHARSET, '.' ...)
        TypeParens,   // inside the type's parentheses
        Return,       // ORACLE RETURN type: up to AS|IS
        Trigger,      // a trigger's head, up to EACH
        TriggerRow,   // EACH: ROW follows
        TriggerTail,  // after ROW: FOLLOWS|PRECEDES other, or the body
        TriggerOrder, // the other trigger's name
        TriggerOrderName,
        Event // an event's head, up to DO
    };
    enum class Kind : std::uint8_t
    {
        Procedure,
        Function,
        Package,
        Trigger,
        Event
    };
    // A token the next one decides about.
    enum class Expect : std::uint8_t
    {
        None,
        TopBegin,    // the program's first BEGIN: a transaction if ';' or WORK follows
        BeginNot,    // BEGIN: NOT ATOMIC may follow
        BeginAtomic, // BEGIN NOT: ATOMIC
        ForVariable, // FOR at a start: a loop if `var IN` follows
        ForIn,
        Label,      // a word at a start: a label if ':' follows
        LabelColon, // after `lbl:`, unless it was ':='
        AngleOpen,  // '<' at a start: `<<lbl>>`
        AngleLabel,
        AngleName,
        AngleClose,
        AfterEnd, // END of a block: IF, CASE, LOOP ... or a label may follow
    };
    // A handler's declaration, up to its body.
    enum class Handler : std::uint8_t
    {
        None,
        Declare,    // DECLARE at a start
        Handler,    // DECLARE ... HANDLER
        Condition,  // after FOR or ',': a condition
        NotFound,   // NOT: FOUND
        SqlState,   // SQLSTATE: [VALUE] 'code'
        Conditioned // a condition read: ',' or the body
    };

    std::uint64_t depth_ = 0;    // blocks open (ORACLE sections counted)
    std::uint64_t sections_ = 0; // bit d: block d+1 is a section its BEGIN has not come to
    std::uint64_t cases_ = 0;    // CASE expressions open in the current statement
    std::uint32_t parens_ = 0;   // parentheses open in a head
    Head head_ = Head::None;
    Kind kind_ = Kind::Procedure;
    Expect expect_ = Expect::None;
    Handler handler_ = Handler::None;
    bool atStart_ = false; // the next token is at a statement's start
    bool top_ = false;     // the next token is the program's first
    bool returns_ = false; // the head had RETURNS: RETURN begins the body
    bool until_ = false;   // REPEAT's UNTIL read: its END follows the condition

    bool expected(const BlockToken & t);
    bool headToken(const BlockToken & t);
    bool headName(const BlockToken & t);
    bool headTraits(const BlockToken & t);
    bool headType(const BlockToken & t);
    bool headTrigger(const BlockToken & t);
    bool handlerToken(const BlockToken & t);
    void atStatementStart(const BlockToken & t);
    void inStatement(const BlockToken & t);
    void beginHead(Kind kind, Head head);
    void bodyStarts();
    void openBlock();
    void openSection();
    void begin();
    void end();
    bool section() const;
};

} // namespace sqlmask
