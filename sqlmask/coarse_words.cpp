// The coarse words of a text, looked at in one pass.

#include "sqlmask/coarse_words.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "sqlmask/ascii.h"
#include "sqlmask/secret_words.h"

namespace sqlmask
{
namespace
{

// What the words seen so far hold, a bit each.
enum Found : std::uint32_t
{
    kMysql = 1U << 0,
    kAccountTable = 1U << 1,
    kSecret = 1U << 2,
    kKind = 1U << 3,        // PROCEDURE, FUNCTION, TRIGGER, EVENT, PACKAGE
    kCreate = 1U << 4,      // CREATE or ALTER
    kBlock = 1U << 5,       // a compound block's first word that needs no THEN
    kConditional = 1U << 6, // IF or CASE
    kThen = 1U << 7,
    kEnd = 1U << 8,           // a word that begins with END
    kProgramTable = 1U << 9,  // PROC, EVENT: mysql's tables of stored programs
    kBinlog = 1U << 10,       // BINLOG: rows in base64, any table's
    kFileWrite = 1U << 11,    // OUTFILE, DUMPFILE: a file, a trigger's (.TRG) too
    kMysqlTable = 1U << 12,   // PROC or EVENT right after the word mysql
    kMysqlProgram = 1U << 13, // mysql after a kind's word, TO, USE, EXISTS or BODY: a program's or the default database
    kWritePlace = 1U << 14,   // PROC or EVENT where a written table's name stands
    kListPlace = 1U << 15,    // PROC or EVENT after a ',' or '(' (a table list's, in UPDATE)
    kUpdate = 1U << 16,       // UPDATE
    // Not kept: what the word before the next one was.
    kAccountVerb = 1U << 17, // CREATE, ALTER, DROP
    kOr = 1U << 18,
    kReplace = 1U << 19,
    kCreateWord = 1U << 20, // CREATE itself (OR REPLACE may follow)
    kUserWord = 1U << 21,
    kBeforeDatabase = 1U << 22, // TO, USE, EXISTS, BODY: a program's or the default database may follow
};
constexpr std::uint32_t kKept = kAccountVerb - 1;

struct Keyword
{
    std::string_view word;
    std::uint32_t found;
};

constexpr std::array<Keyword, 33> kKeywords = {{
    {"MYSQL", kMysql},
    {"USER", kAccountTable | kUserWord},
    {"GLOBAL_PRIV", kAccountTable},
    {"SERVERS", kAccountTable},
    {"SLAVE_MASTER_INFO", kAccountTable},
    {"PROCEDURE", kKind},
    {"FUNCTION", kKind},
    {"TRIGGER", kKind},
    {kProgramTables[1], kKind | kProgramTable},
    {kProgramTables[0], kProgramTable},
    {"PACKAGE", kKind},
    {"CREATE", kCreate | kAccountVerb | kCreateWord},
    {"ALTER", kCreate | kAccountVerb},
    {"DROP", kAccountVerb},
    {"OR", kOr},
    {"REPLACE", kReplace},
    {"BEGIN", kBlock},
    {"DECLARE", kBlock},
    {"LOOP", kBlock},
    {"WHILE", kBlock},
    {"REPEAT", kBlock},
    {"FOR", kBlock},
    {"IF", kConditional},
    {"CASE", kConditional},
    {"THEN", kThen},
    {"UPDATE", kUpdate},
    {"TO", kBeforeDatabase},
    {"USE", kBeforeDatabase},
    {"EXISTS", kBeforeDatabase},
    {"BODY", kBeforeDatabase},
    {kWholeStatementWords[0], kBinlog},
    {kWholeStatementWords[1], kFileWrite},
    {kWholeStatementWords[2], kFileWrite},
}};

static_assert(kAccountTables.size() == 4, "each account table is a keyword here");

// The shortest word that may hold a secret word (PREPARE, EXECUTE).
constexpr size_t kShortestSecret = 7;

// For each length, the first letters of the keywords of that length (bit
// 0 for 'A'): most words are no keyword and compare with none.
constexpr std::array<std::uint32_t, 32> kFirstLetters = [] {
    std::array<std::uint32_t, 32> out{};
    for (const Keyword & k : kKeywords)
        out[k.word.size()] |= 1U << (k.word[0] - 'A');
    return out;
}();

bool mayBeKeyword(std::string_view key)
{
    if (key.empty() || key.size() >= kFirstLetters.size())
        return false;
    const unsigned letter = static_cast<unsigned char>(AsciiUpper(key[0])) - 'A';
    return letter < 26 && (kFirstLetters[key.size()] >> letter & 1U) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What one ASCII word holds.
std::uint32_t wordFound(std::string_view word)
{
    size_t digits = 0;
    while (digits < word.size() && isDigit(word[digits]))
        ++digits;
    const std::string_view key = word.substr(digits);
    std::uint32_t out = 0;
    if (key.size() >= 3 && AsciiUpper(key[0]) == 'E' && AsciiUpper(key[1]) == 'N' && AsciiUpper(key[2]) == 'D')
        out |= kEnd;
    if (mayBeKeyword(key))
        for (const Keyword & k : kKeywords)
            if (k.word.size() == key.size() && EqualsIgnoreCase(k.word, key))
            {
                out |= k.found;
                break;
            }
    if (key.size() >= kShortestSecret && HoldsSecretWord(key))
        out |= kSecret;
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// How far the words before, with only ASCII blanks between them, spell an
// account statement's head: CREATE, ALTER or DROP, or CREATE OR REPLACE, and
// then USER. USER there is the account statement's keyword, never a table: a
// bare CREATE, ALTER or DROP is a keyword (a name spelt so needs quotes,
// which are no blank; after a dot it is a name, and a name after it an
// alias), and none of them, nor OR REPLACE after CREATE, comes right before a
// table's name (ALTER TABLE's ALTER and DROP name a column). RENAME does:
// `ALTER TABLE d.t ..., RENAME user` moves a table into the default
// database as its user table. (REPLACE alone does too: its INTO may be left
// out.)
enum class Verb : std::uint8_t
{
    None,
    Verb,     // CREATE, ALTER, DROP, or CREATE OR REPLACE
    Create,   // CREATE: OR may follow
    CreateOr, // CREATE OR: REPLACE may follow
    User      // the account statement's USER
};

Verb nextVerb(Verb before, std::uint32_t bits)
{
    if ((bits & kUserWord) != 0 && (before == Verb::Verb || before == Verb::Create))
        return Verb::User;
    if ((bits & kOr) != 0 && before == Verb::Create)
        return Verb::CreateOr;
    if ((bits & kReplace) != 0 && before == Verb::CreateOr)
        return Verb::Verb;
    if ((bits & kCreateWord) != 0)
        return Verb::Create;
    return (bits & kAccountVerb) != 0 ? Verb::Verb : Verb::None;
}

// Whether `text` holds the letters TRG (letter case aside) one after the
// other, each maybe escaped with a backslash: a trigger file's extension, as
// a quoted file name may spell it (`t.T\RG`).
bool holdsTriggerFileName(std::string_view text)
{
    constexpr std::string_view kExtension = "TRG";
    size_t matched = 0;
    for (const char c : text)
    {
        if (c == '\\' && matched > 0)
            continue;
        if (AsciiUpper(c) == kExtension[matched])
        {
            if (++matched == kExtension.size())
                return true;
        }
        else
            matched = AsciiUpper(c) == kExtension[0] ? 1 : 0;
    }
    return false;
}

// Where a text's comments may be, as far as the words before a name go: a
// name's qualifier may stand apart from it with a comment between
// (`mysql /* x */ . proc`, `mysql -- x` and a line end). Presumed from the
// marks alone (a mark inside a quoted text is taken too): the words inside
// are only skipped when the word before a name is looked for, beside the
// word right before it.
class PresumedComments
{
public:
    // Steps past the byte at `i`, which is no word byte.
    void step(std::string_view text, size_t i)
    {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (in_)
        {
            case In::Code:
                if (c == '/' && next == '*')
                    in_ = In::Block;
                else if (c == '#' || (c == '-' && next == '-'))
                    in_ = In::Line;
                break;
            case In::Block:
                if (c == '/' && i > 0 && text[i - 1] == '*')
                    in_ = In::Code;
                break;
            case In::Line:
                if (c == '\n')
                    in_ = In::Code;
                break;
        }
    }
    bool inComment() const { return in_ != In::Code; }

private:
    enum class In : std::uint8_t
    {
        Code,
        Block,
        Line
    };
    In in_ = In::Code;
};

// The words after which a table's name stands that a statement writes:
// INSERT [INTO], REPLACE, UPDATE, their options, JOIN, LOAD DATA's INTO
// TABLE, CREATE or ALTER TABLE, CREATE TABLE IF NOT EXISTS, RENAME [TABLE
// ... TO | AS], EXCHANGE PARTITION ... WITH TABLE.
constexpr std::array<std::string_view, 15> kWrittenTablePlaces
    = {"INTO",    "INSERT",       "REPLACE",       "UPDATE", "TABLE", "JOIN", "STRAIGHT_JOIN", "IGNORE",
       "DELAYED", "LOW_PRIORITY", "HIGH_PRIORITY", "RENAME", "TO",    "AS",   "EXISTS"};

bool isQuoteMark(char c)
{
    return c == '`' || c == '"' || c == '[';
}

// Where the name that begins at some byte stands, as far as the bytes right
// before it show, read backwards from it: blanks, quote marks, a lone dot
// and a version comment's opening (`/*!50000`, `/*M!100000`) are passed
// over. kWritePlace: after a word of kWrittenTablePlaces (its leading digits
// dropped; REPLACE not right after OR: CREATE OR REPLACE); kListPlace: after
// ',' or '(' (a written table there is UPDATE's); 0: elsewhere (after
// another word: `d.proc`). A comment's end before it (`*/`, or a line end
// after '#' or "--") is read both ways: the comment passed over (from its
// nearest opening, or each mark on the line) and its bytes read as code
// (an executable comment's, or a mark inside a text). Read from the name
// backwards, no misread comment or quote further before it can hide it.
// Past kBranches comment ends followed so in one text (each costs at most
// a pass over it), every place is taken as written.
class TablePlaceReader
{
public:
    explicit TablePlaceReader(std::string_view text) : text_(text) { }

    std::uint32_t before(size_t at)
    {
        size_t i = at;
        while (i > 0)
        {
            const char c = text_[i - 1];
            if (c == '\n')
            {
                if (const std::uint32_t place = pastLineComment(i - 1); place != 0)
                    return place;
                --i;
                continue;
            }
            if (isBlank(c) || isQuoteMark(c) || c == '.')
            {
                --i;
                continue;
            }
            if (c == ',' || c == '(')
                return kListPlace;
            if (c == '/' && i >= 2 && text_[i - 2] == '*')
            {
                if (branches_++ >= kBranches)
                    return kWritePlace;
                // Passed over from its nearest opening; or read as code.
                const size_t open = i >= 4 ? text_.substr(0, i - 2).rfind("/*") : std::string_view::npos;
                if (open != std::string_view::npos)
                    if (const std::uint32_t place = before(open); place != 0)
                        return place;
                i -= 2;
                continue;
            }
            if (c == '!' && i >= 3 && text_[i - 2] == '*' && text_[i - 3] == '/')
            {
                i -= 3;
                continue;
            }
            if (!IsAsciiWordByte(c))
                return 0;
            size_t begin = i;
            while (begin > 0 && IsAsciiWordByte(text_[begin - 1]))
                --begin;
            const std::string_view word = text_.substr(begin, i - begin);
            size_t digits = 0;
            while (digits < word.size() && isDigit(word[digits]))
                ++digits;
            if (digits == word.size() && begin >= 3 && text_[begin - 1] == '!')
            {
                // A version comment's opening: `/*!50000` or `/*M!100000`.
                if (text_[begin - 2] == '*' && text_[begin - 3] == '/')
                {
                    i = begin - 3;
                    continue;
                }
                if (begin >= 4 && AsciiUpper(text_[begin - 2]) == 'M' && text_[begin - 3] == '*'
                    && text_[begin - 4] == '/')
                {
                    i = begin - 4;
                    continue;
                }
            }
            const std::string_view key = word.substr(digits);
            if (EqualsIgnoreCase(key, "REPLACE") && afterOr(begin))
                return 0;
            for (std::string_view w : kWrittenTablePlaces)
                if (EqualsIgnoreCase(w, key))
                    return kWritePlace;
            return 0;
        }
        return 0;
    }

private:
    static constexpr unsigned kBranches = 16;

    // The place found past each line comment mark ('#', "--") on the line
    // that ends at `end`, the latest mark first; 0 where there is none.
    std::uint32_t pastLineComment(size_t end)
    {
        for (size_t i = end; i > 0 && text_[i - 1] != '\n'; --i)
        {
            const bool mark = text_[i - 1] == '#' || (text_[i - 1] == '-' && i >= 2 && text_[i - 2] == '-');
            if (!mark)
                continue;
            if (branches_++ >= kBranches)
                return kWritePlace;
            const size_t from = text_[i - 1] == '#' ? i - 1 : i - 2;
            if (const std::uint32_t place = before(from); place != 0)
                return place;
        }
        return 0;
    }

    // Whether the word OR stands right before `at`, only blanks between.
    bool afterOr(size_t at) const
    {
        size_t i = at;
        while (i > 0 && isBlank(text_[i - 1]))
            --i;
        return i >= 2 && AsciiUpper(text_[i - 1]) == 'R' && AsciiUpper(text_[i - 2]) == 'O'
            && (i == 2 || !IsAsciiWordByte(text_[i - 3]));
    }

    std::string_view text_;
    unsigned branches_ = 0;
};

// The bits of word `bits` that depend on the word before it: PROC or EVENT
// named in mysql, and mysql as a program's database or the default one. `before` and
// `beforeInCode` are the bits of the word right before and of the word
// before outside the presumed comments.
std::uint32_t qualifiedBits(std::uint32_t bits, std::uint32_t before, std::uint32_t beforeInCode)
{
    std::uint32_t out = 0;
    const std::uint32_t either = before | beforeInCode;
    if ((bits & kProgramTable) != 0 && (either & kMysql) != 0)
        out |= kMysqlTable;
    if ((bits & kMysql) != 0 && (either & (kKind | kBeforeDatabase)) != 0)
        out |= kMysqlProgram;
    return out;
}

bool masksAll(std::string_view text, std::uint32_t found, UnqualifiedAccountTables accountTables)
{
    const auto has = [found](std::uint32_t bits) { return (found & bits) == bits; };
    const bool mysql = has(kMysql) || accountTables == UnqualifiedAccountTables::Always;
    // PROC and EVENT are common words (a comment's "MySQL dump", a column
    // named event): they count named in mysql, where mysql is the default
    // database, in a text that makes mysql a program's or the default
    // database, and where the default database is unknown, in a written
    // table's place.
    const bool programTable = has(kMysqlTable)
        || (has(kProgramTable) && (accountTables == UnqualifiedAccountTables::Always || has(kMysqlProgram)))
        || has(kWritePlace) || has(kListPlace | kUpdate);
    if ((mysql && has(kAccountTable)) || programTable || has(kBinlog)
        || (has(kFileWrite) && holdsTriggerFileName(text)))
        return true;
    if (!has(kSecret))
        return false;
    if (has(kKind | kCreate))
        return true;
    return has(kEnd) && ((found & kBlock) != 0 || has(kConditional | kThen));
}

} // namespace

bool CoarseWordsMaskAll(std::string_view text, UnqualifiedAccountTables accountTables)
{
    std::uint32_t found = 0;
    size_t word = 0;   // where the ASCII word at hand began
    size_t wide = 0;   // where the run of word bytes and bytes above 0x7F began
    bool high = false; // that run holds a byte above 0x7F
    Verb verb = Verb::None;
    bool blanksOnly = true; // only ASCII blanks since the last word
    PresumedComments comments;
    std::uint32_t before = 0, beforeInCode = 0;    // see qualifiedBits
    bool mysqlSeen = false, dotAfterMysql = false; // see qualifiedBits
    TablePlaceReader places(text);
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const char c = i < text.size() ? text[i] : ' ';
        if (IsAsciiWordByte(c))
            continue;
        if (i > word)
        {
            const std::string_view w = text.substr(word, i - word);
            std::uint32_t bits = wordFound(w);
            // Right after CREATE, ALTER, DROP or CREATE OR REPLACE, with
            // only blanks between, a word is the statement's keyword.
            const bool keywordPlace = blanksOnly && (verb == Verb::Verb || verb == Verb::Create);
            verb = blanksOnly ? nextVerb(verb, bits) : nextVerb(Verb::None, bits);
            if (verb == Verb::User)
                bits = static_cast<std::uint32_t>(bits & ~kAccountTable);
            // mysql right before a quote begins a text after it: no qualifier.
            if ((bits & kMysql) != 0 && c == '\'')
                bits = static_cast<std::uint32_t>(bits & ~kMysql);
            bits |= qualifiedBits(bits, before, beforeInCode);
            if ((bits & kProgramTable) != 0 && dotAfterMysql)
                bits |= kMysqlTable;
            if ((bits & kProgramTable) != 0 && accountTables == UnqualifiedAccountTables::WhenWriting && !keywordPlace)
                bits |= places.before(word);
            mysqlSeen = mysqlSeen || (bits & kMysql) != 0;
            found |= bits & kKept;
            before = bits;
            if (!comments.inComment())
                beforeInCode = bits;
            blanksOnly = true;
        }
        if (i < text.size())
            comments.step(text, i);
        if (c == '.' && mysqlSeen && !(i > 0 && isDigit(text[i - 1]) && i + 1 < text.size() && isDigit(text[i + 1])))
            dotAfterMysql = true;
        word = i + 1;
        blanksOnly = blanksOnly && isBlank(c);
        if (IsHighByte(c))
        {
            high = true;
            continue;
        }
        // A letter with an accent may stand for a secret word's letter.
        if (high && i - wide >= kShortestSecret && HoldsSecretWord(text.substr(wide, i - wide)))
            found |= kSecret;
        wide = i + 1;
        high = false;
    }
    return masksAll(text, found, accountTables);
}

} // namespace sqlmask
