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

// The first words of a statement that may write an account table.
constexpr std::array<std::string_view, 7> kWriting = {"INSERT", "REPLACE", "UPDATE", "DELETE", "LOAD", "WITH", "SET"};
// The first words of a statement on accounts (CREATE, ALTER, DROP, RENAME
// then USER or ROLE).
constexpr std::array<std::string_view, 2> kAccountStatements = {"GRANT", "REVOKE"};
constexpr std::array<std::string_view, 4> kCreating = {"CREATE", "ALTER", "DROP", "RENAME"};
constexpr std::array<std::string_view, 2> kAccountKinds = {"USER", "ROLE"};
// The words ANALYZE takes before the statement it runs.
constexpr std::array<std::string_view, 2> kAnalyzeFormat = {"FORMAT", "JSON"};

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
    const bool keyword = openingWord(name);
    if (!st_.secret && holdsSecretWord(name))
        secretRead();
    if (!keyword && accountTable(name))
        accountTableRead();
    headToken(name, '\0', bare);
    st_.statement.connection = EqualsIgnoreCase(name, "CONNECTION") ? 1 : 0;
    st_.statement.qualifier = EqualsIgnoreCase(name, "mysql") ? 1 : 0;
    st_.statement.afterDot = false;
    if (readings_.namesAccountTable())
    {
        const TablePlace place = bare ? TablePlaceOf(name) : TablePlace::None;
        st_.statement.afterName = place != TablePlace::BeforeTable || !mayPrecedeLoneDot();
        st_.statement.tables.word(place);
    }
    st_.statement.namesMode = st_.statement.namesMode || EqualsIgnoreCase(name, "sql_mode");
}

// Whether a '.' (or a comment) may come next, after a word a table's name
// may follow: the '.' is then a lone one.
bool Reading::mayPrecedeLoneDot() const
{
    const size_t next = readings_.pastBlanks(at_);
    if (next == text_.size())
        return false;
    const char c = text_[next];
    return c == '.' || c == '/' || c == '#' || c == '-';
}

// A punctuation mark's place: ',' and '(' lead a table in a table list,
// a '(' after a word a table's name may follow opens one (a join's tables,
// a subquery), any other one holds none; a lone '.' leads a table.
void Reading::placeAfterPunctuation(char c)
{
    TablePlaces & tables = st_.statement.tables;
    switch (c)
    {
        case ',':
            tables.comma();
            return;
        case '(':
            tables.open();
            return;
        case ')':
            tables.close();
            return;
        default: // a lone '.'
            tables.loneDot();
            return;
    }
}

// Whether a name holds a secret word; a long one (readings merged into it)
// is looked up in the words found in the whole text.
bool Reading::holdsSecretWord(std::string_view name)
{
    if (facts_ != nullptr)
        return facts_->secret;
    if (name.size() <= kLongestName)
        return HoldsSecretWord(name);
    const auto begin = static_cast<size_t>(name.data() - text_.data());
    return readings_.holdsSecretWord(begin, begin + name.size());
}

bool Reading::holdsPassword(std::string_view name) const
{
    return facts_ != nullptr ? facts_->password : HoldsPassword(name);
}

// The statement's first words: a data change or SET (for the account
// tables), a statement on accounts, and SET PASSWORD as the server writes it.
// True for the keyword USER of CREATE USER and the like (no table).
bool Reading::openingWord(std::string_view name)
{
    Statement & s = st_.statement;
    switch (s.opening)
    {
        case Opening::None:
            s.opening = IsOneOf(name, kAccountStatements) ? Opening::Accounts
                : IsOneOf(name, kCreating)                ? Opening::Create
                : EqualsIgnoreCase(name, "ANALYZE")       ? Opening::Analyze
                                                          : Opening::Other;
            for (std::string_view w : kWriting)
                if (EqualsIgnoreCase(name, w))
                    s.opening = w == "SET" ? Opening::Set : Opening::Writing;
            break;
        case Opening::Analyze:
            // ANALYZE runs the statement after it: one that writes rows
            // writes them.
            if (IsOneOf(name, kWriting))
                s.opening = Opening::Writing;
            else if (!IsOneOf(name, kAnalyzeFormat))
                s.opening = Opening::Other;
            break;
        case Opening::Set:
            // (A name longer than any the server takes may be a long text that
            // readings merged into it: taken as holding the word.)
            s.opening = Opening::Writing;
            if (name.size() > kLongestName || holdsPassword(name))
            {
                readings_.setPasswordStatement();
                s.opening = Opening::Accounts;
            }
            break;
        case Opening::Create:
            if (IsOneOf(name, kAccountKinds))
            {
                s.opening = Opening::Accounts;
                return true;
            }
            if (!EqualsIgnoreCase(name, "OR") && !EqualsIgnoreCase(name, "REPLACE"))
                s.opening = Opening::Other;
            break;
        case Opening::Writing:
        case Opening::Accounts:
        case Opening::Other:
            break;
    }
    return false;
}

// Feeds the statement's program head a word (`bare`), a quoted name, a
// literal (no word, no punctuation) or a punctuation mark. A program found
// after a secret word holds it.
void Reading::headToken(std::string_view word, char punctuation, bool bare)
{
    ProgramHead & head = st_.statement.head;
    if (head.settled())
        return;
    const bool program = head.program();
    if (punctuation != '\0')
        head.punctuation(punctuation);
    else if (bare)
        head.word(word);
    else if (!word.empty())
        head.quotedName(word);
    else
        head.quoted();
    if (!program && head.program() && st_.secret)
        readings_.programHoldsSecret(anchors_.statementStart);
}

// Whether the name is an account table: after "mysql.", or alone where the
// database that names without one stand in is or may be mysql.
bool Reading::accountTable(std::string_view name) const
{
    if (!readings_.namesAccountTable() || !IsAccountTableName(name))
        return false;
    if (st_.statement.qualifier == 2)
        return true;
    if (st_.statement.afterDot || !st_.statement.tables.mayBeTable())
        return false;
    switch (unqualifiedAccountTables())
    {
        case UnqualifiedAccountTables::Always:
            return true;
        case UnqualifiedAccountTables::WhenWriting:
            return EqualsIgnoreCase(name, "GLOBAL_PRIV") || st_.statement.opening == Opening::Set
                || st_.statement.opening == Opening::Writing || st_.statement.head.program();
        case UnqualifiedAccountTables::Never:
            break;
    }
    return false;
}

// Which account tables named alone are secret: inside a stored program the
// database of its name decides, else the default database (a compound
// block, a program named without one). A program, which may write, counts
// as writing.
UnqualifiedAccountTables Reading::unqualifiedAccountTables() const
{
    const ProgramHead & head = st_.statement.head;
    if (head.program() && head.database() == ProgramHead::Database::Mysql)
        return UnqualifiedAccountTables::Always;
    if (head.program() && head.database() == ProgramHead::Database::Other)
        return UnqualifiedAccountTables::Never;
    return readings_.accountTables();
}

// An account table makes every literal of its statement secret from the
// statement's start; but an account statement's account names stay (a user
// may be named "user").
void Reading::accountTableRead()
{
    if (st_.statement.opening != Opening::Accounts)
        readings_.accountTableNamed(anchors_.statementStart, at_);
    if (!st_.secret)
        secretRead();
}

void Reading::secretRead()
{
    st_.secret = true;
    if (st_.statement.head.program())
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
    st_.statement.afterName = false;
    st_.statement.tables.other();
    maskLiteral(begin, end);
}

// A literal after a secret word is masked; one in a stored program is masked
// if the program holds a secret word anywhere, one in another statement if
// the statement names an account table.
void Reading::maskLiteral(size_t begin, size_t end)
{
    if (st_.secret)
        readings_.mask(begin, end);
    else if (st_.statement.head.program())
        readings_.maskInProgram(begin, end);
    else
        readings_.maskInStatement(begin, end);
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
