/*
 * Quotes and checks the names and values written into corvane text, and holds the lookups the
 * rewrites share. Text reaches an append through escaped, identifier, bareOrQuoted or
 * stringLiteral: each first checks the bytes, and only text that holds a NUL byte or a byte of
 * 0x80 or above goes on to checkBytesSlow, which refuses a NUL byte or ill-formed UTF-8. append
 * then sizes the output once from every piece's size(), and Quoted::write fills exactly that many
 * bytes. Every refusal logs at CRIT and throws NotConvertible, and the statement goes back
 * unconverted.
 */
#include "handler/rewrite/corvane_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "handler/log/async_log.h"

namespace corvane
{

namespace
{

/// The reserved words of the corvane dialect (PostgreSQL's reserved words,
/// those that may name a function or type included), in lower case and in
/// order: none of them may stand bare where a name is written.
constexpr std::string_view RESERVED_WORDS[] = {
    "all",
    "analyse",
    "analyze",
    "and",
    "any",
    "array",
    "as",
    "asc",
    "asymmetric",
    "authorization",
    "binary",
    "both",
    "case",
    "cast",
    "check",
    "collate",
    "collation",
    "column",
    "concurrently",
    "constraint",
    "create",
    "cross",
    "current_catalog",
    "current_date",
    "current_role",
    "current_schema",
    "current_time",
    "current_timestamp",
    "current_user",
    "default",
    "deferrable",
    "desc",
    "distinct",
    "do",
    "else",
    "end",
    "except",
    "false",
    "fetch",
    "for",
    "foreign",
    "freeze",
    "from",
    "full",
    "grant",
    "group",
    "having",
    "ilike",
    "in",
    "initially",
    "inner",
    "intersect",
    "into",
    "is",
    "isnull",
    "join",
    "lateral",
    "leading",
    "left",
    "like",
    "limit",
    "localtime",
    "localtimestamp",
    "natural",
    "not",
    "notnull",
    "null",
    "offset",
    "on",
    "only",
    "or",
    "order",
    "outer",
    "overlaps",
    "placing",
    "primary",
    "references",
    "returning",
    "right",
    "select",
    "session_user",
    "similar",
    "some",
    "symmetric",
    "system_user",
    "table",
    "tablesample",
    "then",
    "to",
    "trailing",
    "true",
    "union",
    "unique",
    "user",
    "using",
    "variadic",
    "verbose",
    "when",
    "where",
    "window",
    "with",
};
// isReservedWord uses a binary search, so a word added out of order stops the build here instead
// of being missed at run time.
static_assert(std::is_sorted(std::begin(RESERVED_WORDS), std::end(RESERVED_WORDS)));

/// Whether `word`, a plain lower-case word, is a reserved word.
bool isReservedWord(std::string_view word)
{
    // The match is exact and byte for byte. isBareName only asks once every byte is a lower-case
    // letter, digit or '_', so a capitalised keyword never gets here; it is quoted for its
    // capitals.
    return std::binary_search(std::begin(RESERVED_WORDS), std::end(RESERVED_WORDS), word);
}

/// Which bytes a bare name may hold.
constexpr std::array<bool, 256> BARE_CHARS = [] {
    // Built at compile time. Zero-initialised, so capitals, '$' and every byte of 0x80 or above
    // stay false.
    std::array<bool, 256> res{};
    for (int c = 0; c < 256; ++c)
        res[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return res;
}();

/// Character set -> its default collation.
const std::map<String, String, std::less<>> & charsetMapCollate()
{
    // A function-local static, built on its first call. std::less<> lets find take a string_view
    // without building a String.
    static const std::map<String, String, std::less<>> table{
        {"armscii8", "armscii8_general_ci"}, {"ascii", "ascii_general_ci"},
        {"big5", "big5_chinese_ci"},         {"binary", "binary"},
        {"cp1250", "cp1250_general_ci"},     {"cp1251", "cp1251_general_ci"},
        {"cp1256", "cp1256_general_ci"},     {"cp1257", "cp1257_general_ci"},
        {"cp850", "cp850_general_ci"},       {"cp852", "cp852_general_ci"},
        {"cp866", "cp866_general_ci"},       {"cp932", "cp932_japanese_ci"},
        {"dec8", "dec8_swedish_ci"},         {"eucjpms", "eucjpms_japanese_ci"},
        {"euckr", "euckr_korean_ci"},        {"gb18030", "gb18030_chinese_ci"},
        {"gb2312", "gb2312_chinese_ci"},     {"gbk", "gbk_chinese_ci"},
        {"geostd8", "geostd8_general_ci"},   {"greek", "greek_general_ci"},
        {"hebrew", "hebrew_general_ci"},     {"hp8", "hp8_english_ci"},
        {"keybcs2", "keybcs2_general_ci"},   {"koi8r", "koi8r_general_ci"},
        {"koi8u", "koi8u_general_ci"},       {"latin1", "latin1_swedish_ci"},
        {"latin2", "latin2_general_ci"},     {"latin5", "latin5_turkish_ci"},
        {"latin7", "latin7_general_ci"},     {"macce", "macce_general_ci"},
        {"macroman", "macroman_general_ci"}, {"sjis", "sjis_japanese_ci"},
        {"swe7", "swe7_swedish_ci"},         {"tis620", "tis620_thai_ci"},
        {"ucs2", "ucs2_general_ci"},         {"ujis", "ujis_japanese_ci"},
        {"utf16", "utf16_general_ci"},       {"utf16le", "utf16le_general_ci"},
        {"utf32", "utf32_general_ci"},       {"utf8", "utf8_general_ci"},
        {"utf8mb4", "utf8mb4_0900_ai_ci"},   {"utf8mb3", "utf8mb3_general_ci"},
    };
    return table;
}

}

namespace detail
{

void checkBytesSlow(std::string_view bytes, std::string_view what)
{
    // The NUL test comes first because plainAscii also sends here pure ASCII text that holds a
    // NUL, which the UTF-8 check alone would accept.
    if (bytes.find('\0') != std::string_view::npos)
    {
        LOG_CRIT << what << " with a NUL byte, can't conv statement";
        throw NotConvertible(concat(what, " with a NUL byte"));
    }
    if (!isValidUtf8(bytes))
    {
        LOG_CRIT << what << " that is not valid UTF-8, can't conv statement";
        throw NotConvertible(concat(what, " that is not valid UTF-8"));
    }
}

void refuseEmptyName()
{
    LOG_CRIT << "empty name, can't conv statement";
    throw NotConvertible("empty name");
}

void refuseLongName(std::string_view what, std::string_view name)
{
    LOG_CRIT << what << " name " << name << " is too long, can't conv " << what;
    throw NotConvertible(concat(what, " name too long"));
}

}

// Reads text[0] unchecked, so the caller must pass a non-empty view; firstInvalidUtf8Byte only
// calls it while bytes remain. Example: E0 80 80 gives length 3 and low 0xA0, the second byte 0x80
// is below it, so the result is 0.
size_t wellFormedUtf8Length(std::string_view text)
{
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80; /// range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   /// no overlong form
        high = lead == 0xED ? 0x9F : high; /// no surrogate
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;   /// no overlong form
        high = lead == 0xF4 ? 0x8F : high; /// nothing above U+10FFFF
    }
    else
        return 0;
    // The size test comes before any byte after the first is read, so a sequence cut short at the
    // end returns 0 and nothing past the view is read. Example: a lone C3 at the end needs 2 bytes
    // but has 1.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    // Bytes after the second only need to be continuation bytes; the narrower ranges apply to the
    // second byte alone.
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// ASCII bytes are stepped over without a call. Returns text.size() when every sequence is
// well-formed, which isValidUtf8 tests. Example: "a" then C3 returns 1.
size_t firstInvalidUtf8Byte(std::string_view text)
{
    size_t at = 0;
    while (at < text.size())
    {
        if (static_cast<unsigned char>(text[at]) < 0x80)
        {
            ++at;
            continue;
        }
        const size_t length = wellFormedUtf8Length(text.substr(at));
        if (length == 0)
            return at;
        at += length;
    }
    return at;
}

bool isValidUtf8(std::string_view text)
{
    return firstInvalidUtf8Byte(text) == text.size();
}

bool isBareName(std::string_view name)
{
    // A leading digit would read as a number, and an empty name as nothing, so both are quoted.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!BARE_CHARS[static_cast<unsigned char>(c)])
            return false;
    // The reserved-word search runs last, and only on a name whose bytes all passed.
    return !isReservedWord(name);
}

void appendEscaped(String & out, std::string_view text, char quote)
{
    append(out, escaped(text, quote));
}

// Writes exactly size() bytes. Example: a`b with the backquote, enclosed, has size 3 + 1 + 2 = 6
// and is written as `a``b`. With no quote in the text it is a single memcpy.
char * Quoted::write(char * at) const
{
    if (enclosed_)
        *at++ = quote_;
    if (!quotes_)
        at = detail::writePiece(at, text_);
    else
        for (const char c : text_)
        {
            *at++ = c;
            if (c == quote_)
                *at++ = c;
        }
    if (enclosed_)
        *at++ = quote_;
    return at;
}

String quoteIdentifier(std::string_view name)
{
    // identifier refuses an empty name or bad bytes with NotConvertible before anything is built.
    return concat(identifier(name));
}

String quoteString(std::string_view value)
{
    return concat(stringLiteral(value));
}

String qualifiedName(std::string_view database, std::string_view table)
{
    // An empty database gives the bare table, quoted, with no dot.
    if (database.empty())
        return concat(identifier(table));
    return concat(identifier(database), ".", identifier(table));
}

void appendChildName(String & out, std::string_view qualified, std::string_view suffix)
{
    // Example: `db`.`t` with suffix _p1 gives `db`.`t_p1`. The suffix's bytes are checked and its
    // backquotes doubled; the last byte of `qualified` is dropped whatever it is.
    append(out, withoutLastChar(qualified), escaped(suffix), "`");
}

std::string_view defaultCollationOf(std::string_view charset)
{
    const auto & table = charsetMapCollate();
    auto it = table.find(charset);
    // The view points into the static map, so it stays valid after the call; an unknown set gives
    // an empty view.
    return it == table.end() ? std::string_view() : std::string_view(it->second);
}

String random_string()
{
    static constexpr char digits[] = "0123456789abcdef";
    // A new generator is made on each call. Its 16 bytes give 32 digits.
    boost::uuids::random_generator generator;
    const boost::uuids::uuid id = generator();
    String res;
    res.reserve(32);
    for (auto byte : id)
    {
        // High nibble first, so byte 0x3a is written as "3a".
        res.push_back(digits[(byte >> 4) & 0xf]);
        res.push_back(digits[byte & 0xf]);
    }
    return res;
}

}
