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
    kMysqlProgram = 1U << 13, // mysql after a kind's word, TO or USE: a program's or the default database
    // Not kept: what the word before the next one was.
    kAccountVerb = 1U << 14, // CREATE, ALTER, DROP
    kOr = 1U << 15,
    kReplace = 1U << 16,
    kCreateWord = 1U << 17, // CREATE itself (OR REPLACE may follow)
    kUserWord = 1U << 18,
    kTo = 1U << 19,
    kUse = 1U << 20,
};
constexpr std::uint32_t kKept = kAccountVerb - 1;

struct Keyword
{
    std::string_view word;
    std::uint32_t found;
};

constexpr std::array<Keyword, 30> kKeywords = {{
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
    {"TO", kTo},
    {"USE", kUse},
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
    if ((bits & kMysql) != 0 && (either & (kKind | kTo | kUse)) != 0)
        out |= kMysqlProgram;
    return out;
}

bool masksAll(std::string_view text, std::uint32_t found, UnqualifiedAccountTables accountTables)
{
    const auto has = [found](std::uint32_t bits) { return (found & bits) == bits; };
    const bool mysql = has(kMysql) || accountTables == UnqualifiedAccountTables::Always;
    // PROC and EVENT are common words (a comment's "MySQL dump", a column
    // named event): they count named in mysql, where mysql is the default
    // database, or in a text that makes mysql a program's or the default
    // database.
    const bool programTable = has(kMysqlTable)
        || (has(kProgramTable) && (accountTables == UnqualifiedAccountTables::Always || has(kMysqlProgram)));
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
    std::uint32_t before = 0, beforeInCode = 0; // see qualifiedBits
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const char c = i < text.size() ? text[i] : ' ';
        if (IsAsciiWordByte(c))
            continue;
        if (i > word)
        {
            const std::string_view w = text.substr(word, i - word);
            std::uint32_t bits = wordFound(w);
            verb = blanksOnly ? nextVerb(verb, bits) : nextVerb(Verb::None, bits);
            if (verb == Verb::User)
                bits = static_cast<std::uint32_t>(bits & ~kAccountTable);
            // mysql right before a quote begins a text after it: no qualifier.
            if ((bits & kMysql) != 0 && c == '\'')
                bits = static_cast<std::uint32_t>(bits & ~kMysql);
            bits |= qualifiedBits(bits, before, beforeInCode);
            found |= bits & kKept;
            before = bits;
            if (!comments.inComment())
                beforeInCode = bits;
            blanksOnly = true;
        }
        if (i < text.size())
            comments.step(text, i);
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
