#include "handler/rewrite/corvane_text.h"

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

/// Which bytes a character-set or collation name may hold.
constexpr std::array<bool, 256> NAME_CHARS = [] {
    std::array<bool, 256> res{};
    for (int c = 0; c < 256; ++c)
        res[static_cast<size_t>(c)]
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return res;
}();

bool isNameChar(char c)
{
    return NAME_CHARS[static_cast<unsigned char>(c)];
}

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
static_assert(std::is_sorted(std::begin(RESERVED_WORDS), std::end(RESERVED_WORDS)));

/// For each lower-case letter, the range [first, second) of RESERVED_WORDS
/// that start with it: a name is compared only with the few of its letter.
constexpr auto RESERVED_BY_LETTER = [] {
    std::array<std::pair<size_t, size_t>, 26> res{};
    for (size_t i = 0; i < std::size(RESERVED_WORDS); ++i)
    {
        auto & range = res[static_cast<size_t>(RESERVED_WORDS[i][0] - 'a')];
        if (range.first == range.second)
            range.first = i;
        range.second = i + 1;
    }
    return res;
}();

/// Whether `word`, a plain lower-case word, is a reserved word.
bool isReservedWord(std::string_view word)
{
    if (word[0] < 'a' || word[0] > 'z')
        return false;
    const auto [first, last] = RESERVED_BY_LETTER[static_cast<size_t>(word[0] - 'a')];
    for (size_t i = first; i < last; ++i)
        if (RESERVED_WORDS[i] == word)
            return true;
    return false;
}

/// Which bytes a bare name may hold.
constexpr std::array<bool, 256> BARE_CHARS = [] {
    std::array<bool, 256> res{};
    for (int c = 0; c < 256; ++c)
        res[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return res;
}();

/// The length of the UTF-8 sequence that `lead` starts and the least value
/// it may encode (a smaller one is an overlong form); 0 for a byte that
/// starts none.
struct Utf8Lead
{
    size_t length;
    uint32_t least;
    uint32_t bits;
};

Utf8Lead utf8Lead(unsigned char lead)
{
    if (lead < 0x80)
        return {1, 0, lead};
    if ((lead & 0xe0) == 0xc0)
        return {2, 0x80, lead & 0x1fu};
    if ((lead & 0xf0) == 0xe0)
        return {3, 0x800, lead & 0x0fu};
    if ((lead & 0xf8) == 0xf0)
        return {4, 0x10000, lead & 0x07u};
    return {0, 0, 0};
}

/// Character set -> its default collation.
const std::map<String, String, std::less<>> & charsetMapCollate()
{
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

void checkNameBytesSlow(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
    {
        LOG_CRIT << "name with a NUL byte, can't conv statement";
        throw NotConvertible("name with a NUL byte");
    }
    if (!isValidUtf8(name))
    {
        LOG_CRIT << "name that is not valid UTF-8, can't conv statement";
        throw NotConvertible("name that is not valid UTF-8");
    }
}

void refuseEmptyName()
{
    LOG_CRIT << "empty name, can't conv statement";
    throw NotConvertible("empty name");
}

void refuseTextBytes()
{
    LOG_CRIT << "text value with a NUL byte, can't conv statement";
    throw NotConvertible("text value with a NUL byte");
}

}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const Utf8Lead lead = utf8Lead(static_cast<unsigned char>(text[i]));
        if (lead.length == 0 || lead.length > text.size() - i)
            return false;
        uint32_t code = lead.bits;
        for (size_t k = 1; k < lead.length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        if (code < lead.least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += lead.length;
    }
    return true;
}

bool isBareName(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!BARE_CHARS[static_cast<unsigned char>(c)])
            return false;
    return !isReservedWord(name);
}

void appendEscaped(String & out, std::string_view text, char quote)
{
    append(out, escaped(text, quote));
}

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
    return concat(identifier(name));
}

String quoteString(std::string_view value)
{
    return concat(stringLiteral(value));
}

String qualifiedName(std::string_view database, std::string_view table)
{
    if (database.empty())
        return concat(identifier(table));
    return concat(identifier(database), ".", identifier(table));
}

void appendChildName(String & out, std::string_view qualified, std::string_view suffix)
{
    append(out, withoutLastChar(qualified), escaped(suffix), "`");
}

bool isCharsetName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar);
}

std::string_view checkedCharsetName(std::string_view name)
{
    if (name.empty())
        throw NotConvertible("empty character set or collation name");
    for (char c : name)
        if (!isNameChar(c))
            throw NotConvertible("unsafe character set or collation name");
    return name;
}

std::string_view defaultCollationOf(std::string_view charset)
{
    const auto & table = charsetMapCollate();
    auto it = table.find(charset);
    return it == table.end() ? std::string_view() : std::string_view(it->second);
}

String random_string()
{
    static constexpr char digits[] = "0123456789abcdef";
    boost::uuids::random_generator generator;
    const boost::uuids::uuid id = generator();
    String res;
    res.reserve(32);
    for (auto byte : id)
    {
        res.push_back(digits[(byte >> 4) & 0xf]);
        res.push_back(digits[byte & 0xf]);
    }
    return res;
}

}
