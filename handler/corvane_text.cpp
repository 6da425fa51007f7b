/*
 * Implements the quoting and lookup helpers declared in corvane_text.h. Identifiers and string
 * values both go through appendQuoted, which copies text holding no quote in one step and
 * otherwise hands it to appendEscaped to double each quote. The String-returning forms reserve
 * room first and append into a fresh string. The character-set table is built once on first use
 * and backs defaultCollationOf, whose result is a view into that table.
 */
#include "handler/corvane_text.h"

#include <map>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

namespace corvane
{

namespace
{

void appendQuoted(String & out, std::string_view text, char quote)
{
    /// The usual text holds no quote: one room for it and its quotes, one copy.
    if (text.find(quote) == std::string_view::npos)
    {
        const size_t at = out.size();
        // Example: "ab" with a backquote: the quote fills all four places, then the text
        // overwrites the middle two, giving `ab`.
        out.append(text.size() + 2, quote);
        text.copy(out.data() + at + 1, text.size());
        return;
    }
    out.push_back(quote);
    appendEscaped(out, text, quote);
    out.push_back(quote);
}

String quoted(std::string_view text, char quote)
{
    String res;
    // The reserve covers the unescaped case; doubled quotes make the string grow further as
    // needed.
    res.reserve(text.size() + 2);
    appendQuoted(res, text, quote);
    return res;
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Character set -> its default collation.
const std::map<String, String, std::less<>> & charsetMapCollate()
{
    // Built on the first call and never changed; the transparent comparator lets a string_view be
    // looked up without building a String.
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

void appendEscaped(String & out, std::string_view text, char quote)
{
    /// Each quote is written twice: once ending a run, once starting the next.
    size_t start = 0;
    // Example: a'b gives the run "a'", then the next run starts at that same quote and gives "'b",
    // so the output is a''b. Text without the quote is appended whole.
    for (size_t at = text.find(quote); at != std::string_view::npos; at = text.find(quote, at + 1))
    {
        out.append(text.substr(start, at + 1 - start));
        start = at;
    }
    out.append(text.substr(start));
}

void appendIdentifier(String & out, std::string_view name)
{
    appendQuoted(out, name, '`');
}

void appendString(String & out, std::string_view value)
{
    appendQuoted(out, value, '\'');
}

String quoteIdentifier(std::string_view name)
{
    return quoted(name, '`');
}

String quoteString(std::string_view value)
{
    return quoted(value, '\'');
}

String qualifiedName(std::string_view database, std::string_view table)
{
    String res;
    // Five extra bytes cover two backquote pairs and the dot, so names without backquotes need no
    // regrowth.
    res.reserve(database.size() + table.size() + 5);
    if (!database.empty())
    {
        appendIdentifier(res, database);
        res.push_back('.');
    }
    appendIdentifier(res, table);
    return res;
}

void appendChildName(String & out, std::string_view qualified, std::string_view suffix)
{
    // Example: `db`.`t` with suffix _x gives `db`.`t_x`; a backquote in the suffix is doubled so
    // it stays inside the name.
    out.append(qualified.substr(0, qualified.empty() ? 0 : qualified.size() - 1));
    appendEscaped(out, suffix, '`');
    out.push_back('`');
}

bool equalsUpper(std::string_view word, std::string_view upper)
{
    // Only word is folded; upper must already be in capitals, so "abc" matches "ABC" but never
    // "Abc".
    if (word.size() != upper.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        const char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - ('a' - 'A')) : word[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

std::string_view checkedCharsetName(std::string_view name)
{
    // A quote, blank, dot or semicolon is refused, so the checked name cannot end the surrounding
    // text.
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
    // The view points into the static table, so it stays valid for the rest of the run.
    return it == table.end() ? std::string_view() : std::string_view(it->second);
}

String random_string()
{
    static constexpr char digits[] = "0123456789abcdef";
    boost::uuids::random_generator generator;
    const boost::uuids::uuid id = generator();
    String res;
    res.reserve(32);
    // Each byte gives two digits, high nibble first.
    for (auto byte : id)
    {
        res.push_back(digits[(byte >> 4) & 0xf]);
        res.push_back(digits[byte & 0xf]);
    }
    return res;
}

}
