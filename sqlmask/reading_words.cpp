// What a reading's tokens mean for masking: secret words, account tables,
// stored programs, the literals to mask and the texts the server joins.

#include <array>

#include "sqlmask/ascii.h"
#include "sqlmask/readings.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

// The words that open a compound statement (or a stored program's body run
// alone).
constexpr std::array<std::string_view, 8> kCompoundOpenings
    = {"BEGIN", "IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR", "DECLARE"};
// The kinds of stored program a CREATE or ALTER may define.
constexpr std::array<std::string_view, 5> kProgramKinds = {"PROCEDURE", "FUNCTION", "TRIGGER", "EVENT", "PACKAGE"};
// The words that may come between CREATE and the kind of program.
constexpr std::array<std::string_view, 8> kBeforeProgramKind
    = {"OR", "REPLACE", "DEFINER", "AGGREGATE", "CURRENT_USER", "IF", "NOT", "EXISTS"};
// The first words of a statement that may write an account table.
constexpr std::array<std::string_view, 7> kWriting = {"INSERT", "REPLACE", "UPDATE", "DELETE", "LOAD", "WITH", "SET"};
// Longer than any name the server takes (64 characters of up to four bytes).
constexpr size_t kLongestName = 256;
// The tokens of a CREATE statement read before the kind of program, at most.
constexpr std::uint8_t kHeadTokens = 16;

template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N> & words)
{
    for (std::string_view w : words)
        if (EqualsIgnoreCase(word, w))
            return true;
    return false;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// A bare word or a quoted name, a part of the text. `closesGroup` is false
// for an introducer that joins the texts around it.
void Reading::name(std::string_view name, bool bare, bool closesGroup)
{
    if (closesGroup)
        closeGroup();
    if (!st_.secret && (holdsSecretWord(name) || accountTable(name)))
        secretRead();
    openingWord(name);
    headToken(name, '\0', bare);
    st_.statement.connection = EqualsIgnoreCase(name, "CONNECTION") ? 1 : 0;
    st_.statement.qualifier = EqualsIgnoreCase(name, "mysql") ? 1 : 0;
    st_.statement.afterDot = false;
    st_.statement.namesMode = st_.statement.namesMode || EqualsIgnoreCase(name, "sql_mode");
}

// Whether a name holds a secret word; a long one (readings merged into it)
// is looked up in the words found in the whole text.
bool Reading::holdsSecretWord(std::string_view name)
{
    if (name.size() <= kLongestName)
        return HoldsSecretWord(name);
    const auto begin = static_cast<size_t>(name.data() - text_.data());
    return readings_.holdsSecretWord(begin, begin + name.size());
}

// The statement's first words: a data change or SET (for the account
// tables), and SET PASSWORD as the server writes it.
void Reading::openingWord(std::string_view name)
{
    Statement & s = st_.statement;
    if (s.opening == Opening::None)
    {
        s.opening = Opening::Other;
        for (std::string_view w : kWriting)
            if (EqualsIgnoreCase(name, w))
                s.opening = w == "SET" ? Opening::Set : Opening::Writing;
    }
    else if (s.opening == Opening::Set)
    {
        // (A name longer than any the server takes may be a long text that
        // readings merged into it: taken as holding the word.)
        if (name.size() > kLongestName || HoldsPassword(name))
            readings_.setPasswordStatement();
        s.opening = Opening::Writing;
    }
}

// Follows the tokens that may open a stored program's definition or a
// compound block: a word (`bare`), a quoted name or literal, or a
// punctuation mark.
void Reading::headToken(std::string_view word, char punctuation, bool bare)
{
    Statement & s = st_.statement;
    if (s.head == Head::Done)
        return;
    bool program = false;
    Head next = Head::Done;
    switch (s.head)
    {
        case Head::Start:
            program = bare && isOneOf(word, kCompoundOpenings);
            if (bare && !program)
                next = EqualsIgnoreCase(word, "CREATE") || EqualsIgnoreCase(word, "ALTER") ? Head::Create : Head::First;
            break;
        case Head::First: // a label
            program = punctuation == ':';
            break;
        case Head::Create:
            program = bare && isOneOf(word, kProgramKinds);
            if (punctuation == '=' || punctuation == '@')
                next = Head::Account;
            else if (!program && (!bare || isOneOf(word, kBeforeProgramKind)))
                next = Head::Create;
            break;
        case Head::Account:
            next = Head::Create;
            break;
        case Head::Done:
            break;
    }
    s.head = ++s.headTokens < kHeadTokens && !program ? next : Head::Done;
    if (s.head == Head::Done)
        s.headTokens = 0; // so that readings at one place in one state merge
    if (program)
    {
        s.program = true;
        if (st_.secret)
            readings_.programHoldsSecret(anchors_.statementStart);
    }
}

// Whether the name is an account table: after "mysql.", or alone where the
// default database is or may be mysql.
bool Reading::accountTable(std::string_view name) const
{
    if (!IsAccountTableName(name))
        return false;
    if (st_.statement.qualifier == 2)
        return true;
    if (st_.statement.afterDot)
        return false;
    switch (readings_.accountTables())
    {
        case UnqualifiedAccountTables::Always:
            return true;
        case UnqualifiedAccountTables::WhenWriting:
            return EqualsIgnoreCase(name, "GLOBAL_PRIV") || st_.statement.opening == Opening::Set
                || st_.statement.opening == Opening::Writing;
        case UnqualifiedAccountTables::Never:
            break;
    }
    return false;
}

void Reading::secretRead()
{
    st_.secret = true;
    if (st_.statement.program)
        readings_.programHoldsSecret(anchors_.statementStart);
}

// A literal other than a quoted text, over [begin, end).
void Reading::literal(size_t begin, size_t end)
{
    closeGroup();
    headToken({}, '\0', false);
    st_.statement.connection = 0;
    st_.statement.qualifier = 0;
    st_.statement.afterDot = false;
    maskLiteral(begin, end);
}

// A literal after a secret word is masked; one in a stored program is masked
// if the program holds a secret word anywhere.
void Reading::maskLiteral(size_t begin, size_t end)
{
    if (st_.secret)
        readings_.mask(begin, end);
    else if (st_.statement.program)
        readings_.maskInProgram(begin, end);
}

// A quoted text over [begin, end) has been read into the open group.
void Reading::textRead(size_t begin, size_t end, bool closed)
{
    Group & group = st_.group;
    if (!group.open) // after a secret word: masked, nothing to learn from it
        return maskLiteral(begin, end);
    if (closed)
        group.words.endText();
    group.texts = static_cast<std::uint8_t>(std::min(group.texts + 1, 2));
    group.plain = group.plain && closed && group.texts == 1;
    anchors_.groupEnd = end;
    if (!group.connection || !st_.secret)
        maskLiteral(begin, end);
}

// The texts the server joins into one literal have all been read. One whose
// decoded bytes hold a secret word or a credential URL is masked whole and
// makes the statement secret. The literal right after CONNECTION [=] keeps
// its scheme, user and host where its password's place is certain.
void Reading::closeGroup()
{
    if (!st_.group.open)
        return;
    const bool connection = st_.group.connection, plain = st_.group.plain, found = st_.group.words.found();
    st_.group = Group();
    if (connection && st_.secret)
    {
        if (!(plain && keepsUserAndHost(anchors_.groupBegin, anchors_.groupEnd)))
            readings_.mask(anchors_.groupBegin, anchors_.groupEnd);
        return;
    }
    if (found)
    {
        readings_.mask(anchors_.groupBegin, anchors_.groupEnd);
        if (!st_.secret)
            secretRead();
    }
}

// A connection string "scheme://user:password@host/...": masks the password
// and keeps the rest. False (nothing masked) when the password's place is not
// certain: no scheme at the start, an '@' after the first '/' following the
// scheme, or a '%' before the host.
bool Reading::keepsUserAndHost(size_t begin, size_t end)
{
    const std::string_view value = text_.substr(begin, end - begin);
    size_t scheme = 0;
    while (scheme < value.size() && isAsciiLetter(value[scheme]))
        ++scheme;
    if (scheme == 0 || value.substr(scheme, 3) != "://")
        return false;
    const size_t from = scheme + 3;
    const size_t slash = std::min(value.find('/', from), value.size());
    if (value.find('@', slash) != std::string_view::npos)
        return false;
    const std::string_view authority = value.substr(from, slash - from);
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return true; // no user, no password
    if (authority.substr(0, at).find('%') != std::string_view::npos)
        return false;
    const size_t colon = authority.find(':');
    if (colon < at)
        readings_.mask(begin + from + colon + 1, begin + from + at);
    return true;
}

} // namespace sqlmask
