// The blocks of a stored program or compound statement, read a token at a
// time (see client_blocks.h).

#include "sqlmask/client_blocks.h"

#include <array>

namespace sqlmask
{
namespace
{

// Levels whose ORACLE sections are told apart from blocks (bits of a word).
constexpr std::uint64_t kSectionLevels = 64;

// The characteristics of a routine or package, between its parameters and
// its body (COMMENT takes a text).
constexpr std::array<std::string_view, 13> kTraits
    = {"COMMENT", "LANGUAGE", "SQL",  "NOT",      "DETERMINISTIC", "CONTAINS", "NO",
       "READS",   "MODIFIES", "DATA", "SECURITY", "DEFINER",       "INVOKER"};
// The words a type may have after its first one.
constexpr std::array<std::string_view, 16> kTypeWords
    = {"UNSIGNED", "SIGNED", "ZEROFILL", "BINARY",   "ASCII",     "UNICODE", "PRECISION", "VARYING",
       "BYTE",     "CHAR",   "VARCHAR",  "VARCHAR2", "CHARACTER", "TYPE",    "ROW",       "NATIONAL"};
// The words of a type that one more word follows.
constexpr std::array<std::string_view, 4> kTypeArguments = {"CHARSET", "COLLATE", "SET", "OF"};

template <size_t N>
bool isOneOf(const BlockToken & t, const std::array<std::string_view, N> & words)
{
    if (t.kind != BlockToken::Kind::Word)
        return false;
    for (std::string_view w : words)
        if (t.text == w)
            return true;
    return false;
}

bool isNameLike(const BlockToken & t)
{
    return t.kind == BlockToken::Kind::Word || t.kind == BlockToken::Kind::Name;
}

} // namespace

// Takes the token at which the statement became a program: a kind of stored
// program, the first word of a compound statement, or the end of a label.
void ClientBlocks::start(const BlockToken & t)
{
    *this = ClientBlocks();
    if (t.is("PROCEDURE"))
        return beginHead(Kind::Procedure, Head::Name);
    if (t.is("FUNCTION"))
        return beginHead(Kind::Function, Head::Name);
    if (t.is("PACKAGE"))
        return beginHead(Kind::Package, Head::Package);
    if (t.is("BODY"))
        return beginHead(Kind::Package, Head::Name);
    if (t.is("TRIGGER"))
        return beginHead(Kind::Trigger, Head::Name);
    if (t.is("EVENT"))
        return beginHead(Kind::Event, Head::Name);
    atStart_ = true;
    if (t.isPunctuation(':') || t.isPunctuation('>'))
        return;
    top_ = true;
    token(t);
}

// Takes any token of the program after its start; a ';' that no delimiter
// took (another one is in force) still ends a statement inside it.
void ClientBlocks::token(const BlockToken & t)
{
    if (t.isPunctuation(';'))
    {
        semicolon();
        return;
    }
    if (head_ != Head::None && headToken(t))
        return;
    if (expect_ != Expect::None && expected(t))
        return;
    if (handler_ != Handler::None && handlerToken(t))
        return;
    if (atStart_)
        atStatementStart(t);
    else
        inStatement(t);
}

// A ';': the statement inside the program ends, the next one starts.
bool ClientBlocks::semicolon()
{
    head_ = Head::None;
    expect_ = Expect::None;
    handler_ = Handler::None;
    cases_ = 0;
    parens_ = 0;
    until_ = false;
    top_ = false;
    atStart_ = true;
    return depth_ == 0;
}

// Takes the token an earlier one waits for; false when it decides nothing
// more and is read as any other.
bool ClientBlocks::expected(const BlockToken & t)
{
    const Expect expect = expect_;
    expect_ = Expect::None;
    switch (expect)
    {
        case Expect::None:
            return false;
        case Expect::TopBegin: // BEGIN WORK: a transaction
            if (t.is("WORK"))
                return true;
            openBlock();
            atStart_ = true;
            expect_ = Expect::BeginNot;
            return expected(t);
        case Expect::BeginNot:
            expect_ = t.is("NOT") ? Expect::BeginAtomic : Expect::None;
            return t.is("NOT");
        case Expect::BeginAtomic:
            atStart_ = t.is("ATOMIC");
            return atStart_;
        case Expect::ForVariable:
            expect_ = isNameLike(t) ? Expect::ForIn : Expect::None;
            return isNameLike(t);
        case Expect::ForIn:
            if (!t.is("IN"))
                return false;
            openBlock();
            return true;
        case Expect::Label:
            expect_ = t.isPunctuation(':') ? Expect::LabelColon : Expect::None;
            return t.isPunctuation(':');
        case Expect::LabelColon: // ':=' assigns
            if (t.isPunctuation('='))
                return true;
            atStart_ = true;
            return false;
        case Expect::AngleOpen:
            if (t.isPunctuation('<'))
                expect_ = Expect::AngleLabel;
            else if (isNameLike(t))
                expect_ = Expect::AngleName;
            return expect_ != Expect::None;
        case Expect::AngleLabel:
            expect_ = isNameLike(t) ? Expect::AngleName : Expect::None;
            return isNameLike(t);
        case Expect::AngleName:
            expect_ = t.isPunctuation('>') ? Expect::AngleClose : Expect::None;
            return t.isPunctuation('>');
        case Expect::AngleClose:
            atStart_ = t.isPunctuation('>');
            return atStart_;
        case Expect::AfterEnd: // END IF, END LOOP lbl, END pkg ...
            return isNameLike(t);
    }
    return false;
}

// A token at a statement's start, where the words of compound statements
// open blocks.
void ClientBlocks::atStatementStart(const BlockToken & t)
{
    atStart_ = false;
    const bool top = top_;
    top_ = false;
    if (t.kind == BlockToken::Kind::Name)
    {
        expect_ = Expect::Label;
        return;
    }
    if (t.kind != BlockToken::Kind::Word)
    {
        if (t.isPunctuation('<'))
            expect_ = Expect::AngleOpen;
        atStart_ = t.isPunctuation('>'); // the end of a label read before
        return inStatement(t);
    }
    if (t.is("BEGIN"))
    {
        if (top && depth_ == 0)
            expect_ = Expect::TopBegin;
        else
            begin();
    }
    else if (t.is("IF") || t.is("CASE") || t.is("WHILE"))
        openBlock();
    else if (t.is("LOOP") || t.is("REPEAT"))
    {
        openBlock();
        atStart_ = true;
    }
    else if (t.is("FOR"))
        expect_ = Expect::ForVariable;
    else if (t.is("END"))
        end();
    else if (t.is("UNTIL"))
        until_ = true;
    else if (t.is("DECLARE"))
    {
        if (depth_ == 0)
            openSection();
        else
            handler_ = Handler::Declare;
    }
    else if (depth_ > 0 && t.is("PROCEDURE"))
        beginHead(Kind::Procedure, Head::Name);
    else if (depth_ > 0 && t.is("FUNCTION"))
        beginHead(Kind::Function, Head::Name);
    else if (!t.is("DO")) // DO expr: no statement follows
    {
        inStatement(t);
        if (!atStart_)
            expect_ = Expect::Label;
    }
}

// A token inside a statement: BEGIN opens a block anywhere (a handler's
// body), CASE an expression; THEN, ELSE, DO and LOOP begin statements.
void ClientBlocks::inStatement(const BlockToken & t)
{
    if (t.kind != BlockToken::Kind::Word)
        return;
    if (t.is("BEGIN"))
        begin();
    else if (t.is("CASE"))
        ++cases_;
    else if (t.is("END"))
    {
        if (cases_ > 0)
            --cases_;
        else if (until_) // REPEAT ... UNTIL cond END REPEAT
        {
            until_ = false;
            end();
        }
    }
    else if ((t.is("THEN") || t.is("ELSE")) && cases_ == 0)
        atStart_ = true;
    else if (t.is("DO") || t.is("LOOP"))
        atStart_ = true;
}

// DECLARE ... HANDLER FOR condition [, condition ...] statement: the
// statement starts after the conditions.
bool ClientBlocks::handlerToken(const BlockToken & t)
{
    switch (handler_)
    {
        case Handler::None:
            return false;
        case Handler::Declare:
            if (t.is("HANDLER"))
                handler_ = Handler::Handler;
            return false;
        case Handler::Handler:
            if (!t.is("FOR"))
                return false;
            handler_ = Handler::Condition;
            return true;
        case Handler::Condition:
            handler_ = t.is("NOT") ? Handler::NotFound : t.is("SQLSTATE") ? Handler::SqlState : Handler::Conditioned;
            return true;
        case Handler::NotFound:
            handler_ = Handler::Conditioned;
            return true;
        case Handler::SqlState:
            if (!t.is("VALUE"))
                handler_ = Handler::Conditioned;
            return true;
        case Handler::Conditioned:
            if (t.isPunctuation(','))
            {
                handler_ = Handler::Condition;
                return true;
            }
            handler_ = Handler::None;
            atStart_ = true;
            return false;
    }
    return false;
}

// A token of a definition's head; false when the body starts with it.
bool ClientBlocks::headToken(const BlockToken & t)
{
    switch (head_)
    {
        case Head::None:
            return false;
        case Head::Package:
            head_ = Head::Name;
            return t.is("BODY") || headName(t);
        case Head::Name:
        case Head::IfNot:
        case Head::NameRead:
        case Head::NamePart:
        case Head::Parameters:
            return headName(t);
        case Head::Traits:
            return headTraits(t);
        case Head::Type:
        case Head::TypeTail:
        case Head::TypeWord:
        case Head::TypeParens:
            return headType(t);
        case Head::Return: // ORACLE: RETURN type [characteristics] AS|IS
            if (t.is("AS") || t.is("IS"))
            {
                head_ = Head::None;
                openSection();
            }
            return true;
        case Head::Trigger:
        case Head::TriggerRow:
        case Head::TriggerTail:
        case Head::TriggerOrder:
        case Head::TriggerOrderName:
            return headTrigger(t);
        case Head::Event: // ... DO body
            if (t.isPunctuation('('))
                ++parens_;
            else if (t.isPunctuation(')') && parens_ > 0)
                --parens_;
            else if (parens_ == 0 && t.is("DO"))
                bodyStarts();
            return true;
    }
    return false;
}

// [IF NOT EXISTS] name[.name] [( parameters )]
bool ClientBlocks::headName(const BlockToken & t)
{
    switch (head_)
    {
        case Head::Name:
            head_ = t.is("IF") ? Head::IfNot : Head::NameRead;
            return true;
        case Head::IfNot: // IF NOT EXISTS
            if (t.is("EXISTS"))
                head_ = Head::Name;
            return true;
        case Head::NamePart:
            head_ = Head::NameRead;
            return true;
        case Head::NameRead:
            if (t.isPunctuation('.'))
            {
                head_ = Head::NamePart;
                return true;
            }
            if (kind_ == Kind::Trigger || kind_ == Kind::Event)
            {
                head_ = kind_ == Kind::Trigger ? Head::Trigger : Head::Event;
                return headToken(t);
            }
            if (t.isPunctuation('('))
            {
                head_ = Head::Parameters;
                parens_ = 1;
                return true;
            }
            head_ = Head::Traits;
            return headTraits(t);
        case Head::Parameters:
            if (t.isPunctuation('('))
                ++parens_;
            else if (t.isPunctuation(')') && --parens_ == 0)
                head_ = Head::Traits;
            return true;
        default:
            return false;
    }
}

// The characteristics up to AS|IS (an ORACLE section) or the body; a
// function's RETURNS type or ORACLE RETURN type.
bool ClientBlocks::headTraits(const BlockToken & t)
{
    if (t.is("AS") || t.is("IS"))
    {
        head_ = Head::None;
        openSection();
        return true;
    }
    if (kind_ == Kind::Function && t.is("RETURNS"))
    {
        returns_ = true;
        head_ = Head::Type;
        return true;
    }
    if (kind_ == Kind::Function && !returns_ && t.is("RETURN"))
    {
        head_ = Head::Return;
        return true;
    }
    if (t.kind == BlockToken::Kind::Literal || isOneOf(t, kTraits))
        return true;
    bodyStarts();
    return false;
}

// A type: its first word, then parentheses, `%TYPE`, `.col` and the words
// of kTypeWords and kTypeArguments (with their own word).
bool ClientBlocks::headType(const BlockToken & t)
{
    switch (head_)
    {
        case Head::Type:
        case Head::TypeWord:
            head_ = Head::TypeTail;
            return true;
        case Head::TypeParens:
            if (t.isPunctuation('('))
                ++parens_;
            else if (t.isPunctuation(')') && --parens_ == 0)
                head_ = Head::TypeTail;
            return true;
        case Head::TypeTail:
            if (t.isPunctuation('('))
            {
                head_ = Head::TypeParens;
                parens_ = 1;
                return true;
            }
            if (t.isPunctuation('.') || t.isPunctuation('%') || isOneOf(t, kTypeArguments))
            {
                head_ = Head::TypeWord;
                return true;
            }
            if (isOneOf(t, kTypeWords))
                return true;
            head_ = Head::Traits;
            return headTraits(t);
        default:
            return false;
    }
}

// ... FOR EACH ROW [FOLLOWS | PRECEDES other] body
bool ClientBlocks::headTrigger(const BlockToken & t)
{
    switch (head_)
    {
        case Head::Trigger:
            if (t.is("EACH"))
                head_ = Head::TriggerRow;
            return true;
        case Head::TriggerRow:
            head_ = t.is("ROW") ? Head::TriggerTail : Head::Trigger;
            return true;
        case Head::TriggerTail:
            if (t.is("FOLLOWS") || t.is("PRECEDES"))
            {
                head_ = Head::TriggerOrder;
                return true;
            }
            break;
        case Head::TriggerOrder:
            head_ = Head::TriggerOrderName;
            return true;
        case Head::TriggerOrderName:
            if (t.isPunctuation('.'))
            {
                head_ = Head::TriggerOrder;
                return true;
            }
            break;
        default:
            return false;
    }
    bodyStarts();
    return false;
}

void ClientBlocks::beginHead(Kind kind, Head head)
{
    head_ = head;
    kind_ = kind;
    returns_ = false;
    parens_ = 0;
    atStart_ = false;
}

void ClientBlocks::bodyStarts()
{
    head_ = Head::None;
    atStart_ = true;
}

void ClientBlocks::openBlock()
{
    ++depth_;
    if (depth_ > 0 && depth_ <= kSectionLevels)
        sections_ &= ~(std::uint64_t{1} << (depth_ - 1));
}

// An ORACLE section (DECLARE or AS|IS): one END closes it with its BEGIN.
void ClientBlocks::openSection()
{
    openBlock();
    if (depth_ > 0 && depth_ <= kSectionLevels)
        sections_ |= std::uint64_t{1} << (depth_ - 1);
    atStart_ = true;
}

// BEGIN: the body of the section open, or a block of its own.
void ClientBlocks::begin()
{
    if (depth_ > 0 && section())
        sections_ &= ~(std::uint64_t{1} << (depth_ - 1));
    else
        openBlock();
    atStart_ = true;
    expect_ = Expect::BeginNot;
}

// END closes the innermost block (and the name or word after it is its own).
void ClientBlocks::end()
{
    if (depth_ > 0)
    {
        if (depth_ <= kSectionLevels)
            sections_ &= ~(std::uint64_t{1} << (depth_ - 1));
        --depth_;
    }
    expect_ = Expect::AfterEnd;
}

bool ClientBlocks::refusedInside() const
{
    switch (kind_)
    {
        case Kind::Procedure:
        case Kind::Trigger:
        case Kind::Package:
            return true;
        case Kind::Function:
            return head_ == Head::Parameters || head_ == Head::Return;
        case Kind::Event:
            return head_ == Head::None;
    }
    return false;
}

bool ClientBlocks::section() const
{
    return depth_ > 0 && depth_ <= kSectionLevels && ((sections_ >> (depth_ - 1)) & 1) != 0;
}

} // namespace sqlmask
