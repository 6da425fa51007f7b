// The head of a stored program's definition or of a compound block, read a
// token at a time.

#include "sqlmask/program_head.h"

#include <array>

#include "sqlmask/ascii.h"

namespace sqlmask
{
namespace
{

// The words that open a compound statement (or a stored program's body run
// alone).
constexpr std::array<std::string_view, 8> kCompoundOpenings
    = {"BEGIN", "IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR", "DECLARE"};
// The kinds of stored program a CREATE or ALTER may define (PACKAGE apart).
constexpr std::array<std::string_view, 4> kProgramKinds = {"PROCEDURE", "FUNCTION", "TRIGGER", "EVENT"};
// The words that may come between CREATE or ALTER and the kind of program
// (the definer's clause and the characteristics the server takes there).
constexpr std::array<std::string_view, 9> kBeforeProgramKind
    = {"OR", "REPLACE", "DEFINER", "CURRENT_USER", "CURRENT_ROLE", "AGGREGATE", "SQL", "SECURITY", "INVOKER"};
// The words between the kind and the name.
constexpr std::array<std::string_view, 3> kBeforeName = {"IF", "NOT", "EXISTS"};

template <size_t N>
bool isWordOf(std::string_view word, bool bare, const std::array<std::string_view, N> & words)
{
    return bare && IsOneOf(word, words);
}

} // namespace

bool ProgramHead::Token::isWord(std::string_view keyword) const
{
    return kind == Kind::Word && EqualsIgnoreCase(text, keyword);
}

ProgramHead ProgramHead::insideProgram()
{
    ProgramHead head;
    head.step_ = Step::Done;
    head.program_ = true;
    return head;
}

void ProgramHead::word(std::string_view word)
{
    if (step_ != Step::Done)
        token({Token::Kind::Word, word});
}

void ProgramHead::quotedName(std::string_view name)
{
    if (step_ != Step::Done)
        token({Token::Kind::Name, name});
}

void ProgramHead::quoted()
{
    if (step_ != Step::Done)
        token({Token::Kind::Literal, {}});
}

void ProgramHead::punctuation(char c)
{
    if (step_ != Step::Done)
        token({Token::Kind::Punctuation, {}, c});
}

void ProgramHead::token(const Token & t)
{
    const bool bare = t.kind == Token::Kind::Word;
    switch (step_)
    {
        case Step::Start:
            step_ = start(t);
            break;
        case Step::First: // a label
            program_ = t.isPunctuation(':');
            step_ = Step::Done;
            break;
        case Step::Set:
            step_ = t.isWord("STATEMENT") ? Step::SetStatement : Step::Done;
            break;
        case Step::SetStatement:
            step_ = setStatement(t);
            break;
        case Step::Create:
            step_ = create(t);
            break;
        case Step::Account:
            step_ = Step::Create;
            break;
        case Step::Host:
            step_ = host(t);
            break;
        case Step::Package:
            step_ = t.isWord("BODY") ? Step::Name : name(t);
            break;
        case Step::Name:
            if (kindInHost_)
            {
                kindInHost_ = false;
                // The kind's word was a part of the host ("u@x.event .y") or
                // the kind itself ("u@x.event EVENT"): read on either way.
                if (t.isPunctuation('.'))
                {
                    step_ = Step::Host;
                    break;
                }
                if (isWordOf(t.text, bare, kProgramKinds) || t.isWord("PACKAGE"))
                {
                    step_ = create(t);
                    break;
                }
            }
            step_ = isWordOf(t.text, bare, kBeforeName) ? Step::Name : name(t);
            break;
        case Step::NameRead:
        case Step::MysqlRead:
            step_ = nameRead(t);
            break;
        case Step::NamePart:
            step_ = Step::EventClauses;
            break;
        case Step::EventClauses:
            step_ = eventClause(t);
            break;
        case Step::Rename:
            step_ = t.isWord("TO") ? Step::RenameTo : eventClause(t);
            break;
        case Step::RenameTo:
            step_ = t.kind == Token::Kind::Punctuation || t.kind == Token::Kind::Literal ? eventClause(t)
                : EqualsIgnoreCase(t.text, "mysql")                                      ? Step::RenamedMysql
                                                                                         : Step::RenamedOther;
            break;
        case Step::RenamedOther:
        case Step::RenamedMysql:
            step_ = renamed(t);
            break;
        case Step::Done:
            break;
    }
}

// The statement's first token: a compound statement's word, CREATE or
// ALTER, SET (of SET STATEMENT ... FOR), a label, or an ORACLE label's '<<'.
ProgramHead::Step ProgramHead::start(const Token & t)
{
    const bool bare = t.kind == Token::Kind::Word;
    if (isWordOf(t.text, bare, kCompoundOpenings) || t.isPunctuation('<'))
    {
        program_ = true;
        return Step::Done;
    }
    if (t.isWord("CREATE") || t.isWord("ALTER"))
        return Step::Create;
    if (t.isWord("SET"))
        return Step::Set;
    return bare || t.kind == Token::Kind::Name ? Step::First : Step::Done;
}

// SET STATEMENT's settings: values may hold parentheses; FOR outside them
// begins the statement they apply to.
ProgramHead::Step ProgramHead::setStatement(const Token & t)
{
    if (t.isPunctuation('(') && depth_ < UINT8_MAX)
        ++depth_;
    else if (t.isPunctuation(')') && depth_ > 0)
        --depth_;
    else if (t.isWord("FOR") && depth_ == 0)
        return Step::Start;
    return Step::SetStatement;
}

// After CREATE or ALTER: the kind of program, after the words and the
// definer's account that may come before it.
ProgramHead::Step ProgramHead::create(const Token & t)
{
    const bool bare = t.kind == Token::Kind::Word;
    if (isWordOf(t.text, bare, kProgramKinds) || t.isWord("PACKAGE"))
    {
        program_ = true;
        event_ = t.isWord("EVENT");
        return t.isWord("PACKAGE") ? Step::Package : Step::Name;
    }
    // '=' leads a user, '@' a host; '.' a part of a name written bare.
    if (t.isPunctuation('@'))
        return Step::Host;
    if (t.isPunctuation('=') || t.isPunctuation('.'))
        return Step::Account;
    if (isWordOf(t.text, bare, kBeforeProgramKind) || t.isPunctuation('(') || t.isPunctuation(')'))
        return Step::Create;
    return Step::Done;
}

// A definer's host after its '@'. A quoted one is one token; a bare one
// the server reads as one token of letters, digits, '.', '_' and '$', which
// the tokens here do not tell apart from the word after it: the words and
// dots up to the kind's word are the host's, and a kind's word may be a
// part of it too (read on both ways, see Step::Name).
ProgramHead::Step ProgramHead::host(const Token & t)
{
    const bool bare = t.kind == Token::Kind::Word;
    if (isWordOf(t.text, bare, kProgramKinds) || t.isWord("PACKAGE"))
    {
        const Step next = create(t);
        kindInHost_ = next == Step::Name;
        return next;
    }
    if (t.isWord("VIEW") || (t.kind == Token::Kind::Punctuation && !t.isPunctuation('.')))
        return Step::Done;
    return Step::Host;
}

// After the name's first part: '.' makes it the database. An event's
// clauses follow its name.
ProgramHead::Step ProgramHead::nameRead(const Token & t)
{
    if (t.isPunctuation('.'))
    {
        database_ = step_ == Step::MysqlRead ? Database::Mysql : Database::Other;
        return event_ ? Step::NamePart : Step::Done;
    }
    return event_ ? eventClause(t) : Step::Done;
}

// An event's clauses before DO (its body): RENAME TO moves it, and its body
// runs in the new name's database.
ProgramHead::Step ProgramHead::eventClause(const Token & t)
{
    if (t.isWord("DO"))
        return Step::Done;
    return t.isWord("RENAME") ? Step::Rename : Step::EventClauses;
}

// The token after the first part of RENAME TO's name: '.' makes that part
// the database; else the name has none and the event moves to the default
// database.
ProgramHead::Step ProgramHead::renamed(const Token & t)
{
    if (t.isPunctuation('.'))
    {
        database_ = step_ == Step::RenamedMysql ? Database::Mysql : Database::Other;
        return Step::NamePart;
    }
    database_ = Database::None;
    return eventClause(t);
}

// The program's name, or its first part: the database if '.' follows.
ProgramHead::Step ProgramHead::name(const Token & t)
{
    if (t.kind == Token::Kind::Punctuation)
        return Step::Done;
    return t.kind != Token::Kind::Literal && EqualsIgnoreCase(t.text, "mysql") ? Step::MysqlRead : Step::NameRead;
}

} // namespace sqlmask
