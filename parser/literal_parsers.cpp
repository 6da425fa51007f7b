// Literal rules: NULL, booleans, numbers in all their written forms,
// unsigned integers and the string forms (quoted, hexadecimal, bit string,
// here-document).

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/buffer/read_buffer_from_memory.h"
#include "common/exception.h"
#include "common/hex.h"
#include "common/read_helpers.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"

namespace vexo::sql
{

namespace
{

/// The keywords of the NULL and boolean literals.
constexpr StaticText null_keyword = "NULL";
constexpr StaticText true_keyword = "true";
constexpr StaticText false_keyword = "false";

/// Longest number text (without `_` separators) that is converted at all.
constexpr size_t MAX_LENGTH_OF_NUMBER = 319;

bool isEndOrError(const IParser::Pos & pos)
{
    return pos->isEnd() || pos->isError();
}

// Whether a word starting with `c` can be a number (inf, infinity, nan): a
// letter or underscore other than those never starts one.
bool mayReadAsNumber(char c)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return !letter || c == 'i' || c == 'I' || c == 'n' || c == 'N';
}

// Converts an integer text in `base`; a negative magnitude up to 2^63 becomes Int64.
bool parseNumber(const char * text, size_t size, bool negative, int base, FieldVal & res)
{
    errno = 0;
    char * end = nullptr;
    const UInt64 magnitude = std::strtoull(text, &end, base);
    if (end != text + size || errno == ERANGE)
        return false;
    /// strtoull also skips blanks and takes a sign; a number's digits start at once
    if (size > 0 && !std::isalnum(static_cast<unsigned char>(text[0])))
        return false;

    if (!negative)
    {
        res = FieldVal(magnitude);
        return true;
    }
    if (magnitude > 9223372036854775808ULL)
        return false;
    if (magnitude == 0)
        res = FieldVal(UInt64(0));
    else
        res = FieldVal(static_cast<Int64>(0 - magnitude));
    return true;
}

// Converts a floating-point text (or inf / nan); the whole text must be taken
// and the value must neither overflow nor underflow.
bool tryReadFloat(const String & text, Float64 & res)
{
    errno = 0;
    char * end = nullptr;
    res = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
}

// Steps over the literal's last token, under the position, and makes `literal`
// the node, spanning from `begin` to the token after it.
bool finishLiteral(std::shared_ptr<ASTLiteral> literal, const IParser::Pos & begin, IParser::Pos & pos, ASTPtr & node)
{
    literal->_begin = static_cast<const TokenIterator &>(begin);
    ++pos;
    literal->_end = static_cast<const TokenIterator &>(pos);
    node = std::move(literal);
    return true;
}

// Makes the String literal at the current token, keeping the token as written.
bool makeStringLiteral(IParser::Pos & pos, ASTPtr & node, String str)
{
    auto literal = std::make_shared<ASTLiteral>(FieldVal(std::move(str)));
    literal->_origin_str = String(pos->_begin, pos->_end);
    return finishLiteral(std::move(literal), pos, pos, node);
}

// An odd count makes the first digit a byte of its own; then pairs, high digit first.
// The lexer lets only hexadecimal digits into an x'...' token.
String hexStringDecode(const char * digits, size_t n)
{
    String res;
    res.reserve((n + 1) / 2);
    size_t i = 0;
    if (n % 2 == 1)
        res.push_back(static_cast<char>(hexDigitValue(digits[i++])));
    for (; i + 1 < n; i += 2)
        res.push_back(static_cast<char>(unhex2(digits + i)));
    return res;
}

// Groups of 8 bits, most significant first; a short leading group is kept
// only when it is not zero or when nothing follows it.
String binStringDecode(const char * digits, size_t n)
{
    auto bits = [&](size_t from, size_t count) {
        unsigned char byte = 0;
        for (size_t i = 0; i < count; ++i)
            byte = static_cast<unsigned char>((byte << 1) | (digits[from + i] != '0' ? 1 : 0));
        return static_cast<char>(byte);
    };

    String res;
    const size_t lead = n % 8;
    if (lead)
    {
        const char byte = bits(0, lead);
        if (byte != 0 || lead == n)
            res.push_back(byte);
    }
    for (size_t i = lead; i < n; i += 8)
        res.push_back(bits(i, 8));
    return res;
}

// x'...' or b'...': the digits lie between the prefix with its quote and the closing quote.
bool makeHexOrBinStringLiteral(IParser::Pos & pos, ASTPtr & node, bool hex)
{
    const char * digits = pos->_begin + 2;
    const size_t n = pos->size() >= 3 ? pos->size() - 3 : 0;
    return makeStringLiteral(pos, node, hex ? hexStringDecode(digits, n) : binStringDecode(digits, n));
}

// $tag$text$tag$: the text between the two delimiters.
String hereDocText(const Token & token)
{
    const char * begin = token._begin;
    const size_t size = token.size();
    size_t delimiter = 0;
    for (size_t i = 1; i < size; ++i)
        if (begin[i] == '$')
        {
            delimiter = i + 1;
            break;
        }
    if (delimiter == 0)
        return String(begin, size);
    if (size < 2 * delimiter)
        return String();
    return String(begin + delimiter, size - 2 * delimiter);
}

}

// NULL | number | TRUE | FALSE | string
bool ParserLiteral::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserNull().parse(pos, node, expected) || ParserNumber().parse(pos, node, expected)
        || ParserBool().parse(pos, node, expected) || ParserStringLiteral().parse(pos, node, expected);
}

bool ParserLiteral::failsAtOnce(const Token & token)
{
    if (token._type != TokenType::BareWord || token.size() == 0)
        return false;
    /// A letter that starts no number, nor TRUE or FALSE (nor NULL, which starts like nan).
    const char c = *token._begin;
    return !mayReadAsNumber(c) && c != 't' && c != 'T' && c != 'f' && c != 'F';
}

void ParserLiteral::recordFailure(const IParser::Pos & pos, Expected & expected)
{
    /// In the order of parseImpl: each rule's name, then what it tried.
    auto name = [](const IParser & rule) { return StaticText::fromStaticStorage(rule.getName()); };
    expected.add(pos, name(ParserLiteral()));
    expected.add(pos, name(ParserNull()));
    expected.add(pos, null_keyword);
    expected.add(pos, name(ParserNumber()));
    expected.add(pos, name(ParserBool()));
    expected.add(pos, true_keyword);
    expected.add(pos, false_keyword);
    expected.add(pos, name(ParserStringLiteral()));
}

// NULL
bool ParserNull::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!parseKeyword(pos, null_keyword, expected))
        return false;
    node = std::make_shared<ASTLiteral>(FieldVal());
    return true;
}

// TRUE | FALSE
bool ParserBool::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (parseKeyword(pos, true_keyword, expected))
        node = std::make_shared<ASTLiteral>(FieldVal(true));
    else if (parseKeyword(pos, false_keyword, expected))
        node = std::make_shared<ASTLiteral>(FieldVal(false));
    else
        return false;
    return true;
}

// [+|-] (integer | 0x.. | 0b.. | float | inf | nan)
bool ParserNumber::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    const Pos literal_begin = pos;
    bool negative = false;
    if (pos->_type == TokenType::Minus)
    {
        negative = true;
        ++pos;
    }
    else if (pos->_type == TokenType::Plus)
        ++pos;

    if (isEndOrError(pos))
        return false;

    String text;
    FieldVal value;
    bool is_integer = false;

    if (pos->_type == TokenType::BareWord)
    {
        /// Only inf, infinity and nan in any case are words that read as numbers.
        if (!mayReadAsNumber(*pos->_begin))
        {
            expected.add(pos, StaticText::fromStaticStorage(getName()));
            return false;
        }
        text.assign(pos->_begin, pos->_end);
    }
    else if (pos->_type != TokenType::Number)
    {
        expected.add(pos, StaticText::fromStaticStorage(getName()));
        return false;
    }
    else
    {
        for (const char * c = pos->_begin; c < pos->_end; ++c)
            if (*c != '_')
                text.push_back(*c);
        if (text.size() > MAX_LENGTH_OF_NUMBER)
        {
            expected.add(pos, StaticText::fromStaticStorage(getName()));
            return false;
        }

        const char * t = text.c_str();
        const size_t size = text.size();
        if (size >= 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B'))
        {
            if (!parseNumber(t + 2, size - 2, negative, 2, value))
                return false;
            is_integer = true;
        }
        else if (size >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
            is_integer = parseNumber(t + 2, size - 2, negative, 16, value);
        else if (t[0] == '0')
        {
            size_t zeros = 0;
            while (zeros < size && t[zeros] == '0')
                ++zeros;
            is_integer = parseNumber(t + zeros, size - zeros, negative, 10, value);
        }
        else
            is_integer = parseNumber(t, size, negative, 10, value);
    }

    std::optional<String> origin;
    if (!is_integer)
    {
        Float64 float_value = 0;
        if (!tryReadFloat(text, float_value))
        {
            expected.add(pos, StaticText::fromStaticStorage(getName()));
            return false;
        }
        if (float_value < 0)
            throw InternalException("Token number cannot begin with minus, but parsed float number is less than zero.");
        if (negative)
            float_value = -float_value;
        value = FieldVal(float_value);
        origin = std::move(text);
    }

    auto literal = std::make_shared<ASTLiteral>(std::move(value));
    literal->_origin_str = std::move(origin);
    return finishLiteral(std::move(literal), literal_begin, pos, node);
}

// decimal digits, at most 18446744073709551615
bool ParserUnsignedInteger::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (isEndOrError(pos))
        return false;

    UInt64 value = 0;
    bool ok = pos->size() > 0;
    for (const char * c = pos->_begin; ok && c < pos->_end; ++c)
    {
        if (*c < '0' || *c > '9')
            ok = false;
        else if (__builtin_mul_overflow(value, UInt64(10), &value)
                 || __builtin_add_overflow(value, UInt64(*c - '0'), &value))
            ok = false;
    }
    if (!ok)
    {
        expected.add(pos, StaticText::fromStaticStorage(getName()));
        return false;
    }

    return finishLiteral(std::make_shared<ASTLiteral>(FieldVal(value)), pos, pos, node);
}

// 'text' | x'hex' | b'bits' | $tag$text$tag$
bool ParserStringLiteral::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (pos->_type == TokenType::HereDoc)
        return makeStringLiteral(pos, node, hereDocText(*pos));
    if (pos->_type != TokenType::StringLiteral)
        return false;

    const char first = *pos->_begin;
    if (first == 'x' || first == 'X')
        return makeHexOrBinStringLiteral(pos, node, true);
    if (first == 'b' || first == 'B')
        return makeHexOrBinStringLiteral(pos, node, false);

    String str;
    try
    {
        ReadBufferFromMemory buf(pos->_begin, pos->size());
        readQuotedStringWithSQLStyle(str, buf);
        if (!buf.eof())
        {
            expected.add(pos, StaticText::fromStaticStorage(getName()));
            return false;
        }
    }
    catch (const Exception &)
    {
        expected.add(pos, StaticText::fromStaticStorage(getName()));
        return false;
    }
    return makeStringLiteral(pos, node, std::move(str));
}

}
