#pragma once
// The words that make the literals after them secret, for both programs.
//
// A secret word is a word, bare or quoted as a name, that holds one of
// kSecretWords in any ASCII letter case (PREPARE and EXECUTE only as whole
// words, see OnlyAsWholeWord), or the name of one of the account tables of
// the database mysql (kAccountTables). A quoted literal whose text, as a
// reading decodes it, holds a secret word or a credential URL
// ("scheme://user:password@") counts as one too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sqlmask
{

inline constexpr std::array<std::string_view, 8> kSecretWords
    = {"PASSWORD", "IDENTIFIED", "CHALLENGE_RESPONSE", "AUTHENTICATION_STRING", "CONNECTION", "SST_AUTH",
       "PREPARE",  "EXECUTE"};

inline constexpr std::array<std::string_view, 4> kAccountTables
    = {"USER", "GLOBAL_PRIV", "SERVERS", "SLAVE_MASTER_INFO"};

// The words that make the coarse test (coarse_words.h) mask a statement's
// every literal whatever else it names: a replay of rows in base64, and a
// file the server writes (a table's trigger file among them). The quick look
// finds them as it finds the words above.
inline constexpr std::array<std::string_view, 3> kWholeStatementWords = {"BINLOG", "OUTFILE", "DUMPFILE"};

// mysql's tables of stored programs: a row written into one defines a
// program without CREATE. Common words (a column named event), so the coarse
// test counts them only named in mysql; the quick look finds them as whole
// ASCII words.
inline constexpr std::array<std::string_view, 2> kProgramTables = {"PROC", "EVENT"};

// Whether a secret word counts only as a whole word (the statement keyword,
// not a name such as prepared_by or execute_it): no ASCII letter, digit, '_'
// or '$' right before or after it.
inline constexpr bool OnlyAsWholeWord(std::string_view word)
{
    return word == "PREPARE" || word == "EXECUTE";
}

inline constexpr bool IsHighByte(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// For each byte, whether it goes on a bare word as the server reads one,
// bytes above 0x7F aside: an ASCII letter or digit, '_' or '$'.
inline constexpr std::array<bool, 256> kAsciiWordBytes = [] {
    std::array<bool, 256> out{};
    for (unsigned c = 0; c < 128; ++c)
        out[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    return out;
}();

inline constexpr bool IsAsciiWordByte(char c)
{
    return kAsciiWordBytes[static_cast<unsigned char>(c)];
}

// How many bytes go on after the first byte of a UTF-8 character (0: none
// or not a first byte).
inline constexpr unsigned Utf8ContinuationBytes(unsigned char c)
{
    return c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
}

// Whether a word, a quoted name or a comment holds a secret word, ASCII
// letter case aside. In a word of the others than PREPARE and EXECUTE, one
// letter may be a character above 0x7F (a UTF-8 sequence, or a byte that
// begins none, or a run of them): the server compares names under
// collations that take a letter with an accent for the plain one. A
// combining mark (U+0300 to U+036F) right after a letter goes on that
// letter, which is then the word's accented one. A name spelt in another
// script holds none.
bool HoldsSecretWord(std::string_view text);
// Whether a quoted literal's decoded text holds a secret word, ASCII letter
// case aside, one letter of it maybe a character above 0x7F as in a name:
// a text such as 'pässword' names what the literal after it holds.
bool LiteralHoldsSecretWord(std::string_view decoded);
// Whether a quoted literal's decoded text holds a secret word (as
// LiteralHoldsSecretWord) or a credential URL (as HoldsCredentialUrl): one
// pass over it.
bool LiteralHoldsSecret(std::string_view decoded);
// Whether a word or quoted name holds PASSWORD (SET PASSWORD, as the server
// writes it, is masked after its last '=').
bool HoldsPassword(std::string_view name);
// Whether `text` holds "scheme://user:password@" (a user and a password
// before an '@').
bool HoldsCredentialUrl(std::string_view text);
// Whether a name, letter case aside, is one of kAccountTables.
bool IsAccountTableName(std::string_view name);

// Where a name stands, for whether it may be a table: after a bare word
// that a table's name may follow (FROM, INTO, JOIN, UPDATE, TABLE, INSERT,
// ...; after one, a '.' is a lone one and qualifies nothing), and after a
// bare word after which a list holds columns or values, no table (SELECT,
// SET, WHERE, VALUES, ...).
enum class TablePlace : std::uint8_t
{
    None,
    BeforeTable,
    NoTables
};
inline constexpr std::array<std::string_view, 30> kBeforeTable
    = {"QUICK",  "RENAME",   "INTO",    "FROM",    "JOIN",     "STRAIGHT_JOIN", "UPDATE",   "TABLE",
       "TABLES", "USING",    "INSERT",  "REPLACE", "DELETE",   "LOW_PRIORITY",  "DELAYED",  "HIGH_PRIORITY",
       "IGNORE", "ON",       "LIKE",    "TO",      "EXISTS",   "REFERENCES",    "TRUNCATE", "HANDLER",
       "DESC",   "DESCRIBE", "EXPLAIN", "ANALYZE", "OPTIMIZE", "REPAIR"};
inline constexpr std::array<std::string_view, 11> kNoTables
    = {"SELECT", "SET", "WHERE", "VALUES", "VALUE", "HAVING", "ORDER", "GROUP", "LIMIT", "RETURNING", "CALL"};

// The words of both lists by length and first letter: a bit each, those of
// kNoTables after kBeforeTable's. A word is compared with those alone.
inline constexpr size_t kLongestPlaceWord = 13;
inline constexpr auto kPlaceWords = [] {
    std::array<std::array<std::uint64_t, 26>, kLongestPlaceWord + 1> out{};
    size_t bit = 0;
    for (std::string_view w : kBeforeTable)
        out[w.size()][static_cast<size_t>(w[0] - 'A')] |= std::uint64_t(1) << bit++;
    for (std::string_view w : kNoTables)
        out[w.size()][static_cast<size_t>(w[0] - 'A')] |= std::uint64_t(1) << bit++;
    return out;
}();

// Which of the words `candidates` (bits of kPlaceWords) `word` is.
TablePlace TablePlaceAmong(std::string_view word, std::uint64_t candidates);

// What a bare word says of the place after it, letter case aside.
inline TablePlace TablePlaceOf(std::string_view word)
{
    if (word.size() < 2 || word.size() > kLongestPlaceWord)
        return TablePlace::None;
    const unsigned letter = static_cast<unsigned>((word[0] & ~0x20) - 'A');
    if (letter >= 26)
        return TablePlace::None;
    const std::uint64_t candidates = kPlaceWords[word.size()][letter];
    return candidates == 0 ? TablePlace::None : TablePlaceAmong(word, candidates);
}

} // namespace sqlmask
