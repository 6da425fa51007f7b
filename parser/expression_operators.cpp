/*
 * Holds the binary and unary operator tables and reads operators from them at a token position.
 * parseOperator matches one row's text: word texts go through the keyword rule, and symbol texts
 * must equal the current token. findOperatorLinear tries the rows in table order. OperatorIndex
 * precomputes, for each lower-cased first byte, a 64-bit mask of the rows that could match. Its
 * find tries only those rows, yet records in `expected`, in table order, the keyword texts that
 * the skipped rows would have recorded. Each table's index is built once, on first use.
 */
#include "parser/expression_operators.h"

#include <bit>
#include <string_view>

#include "parser/common_parsers.h"

namespace vexo::sql
{

namespace
{

// NOLINTNEXTLINE(cert-err58-cpp): a table of literals; only start-up allocation could fail
const std::array<OperatorRow, 40> binary_operators = {{
    {"->", Operator("lambda", 1, 2, OperatorType::Lambda)},
    {"?", Operator("", 2, 0, OperatorType::StartIf)},
    {":", Operator("if", 3, 3, OperatorType::FinishIf)},
    {"OR", Operator("or", 3, 2, OperatorType::Mergeable)},
    {"AND", Operator("and", 4, 2, OperatorType::Mergeable)},
    {"IS NOT DISTINCT FROM", Operator("isNotDistinctFrom", 6, 2, OperatorType::None)},
    {"IS NULL", Operator("isNull", 6, 1, OperatorType::IsNull)},
    {"IS NOT NULL", Operator("isNotNull", 6, 1, OperatorType::IsNull)},
    {"BETWEEN", Operator("", 7, 0, OperatorType::StartBetween)},
    {"NOT BETWEEN", Operator("", 7, 0, OperatorType::StartNotBetween)},
    {"==", Operator("equals", 9, 2, OperatorType::Comparison)},
    {"!=", Operator("notEquals", 9, 2, OperatorType::Comparison)},
    {"<=>", Operator("isNotDistinctFrom", 9, 2, OperatorType::Comparison)},
    {"<>", Operator("notEquals", 9, 2, OperatorType::Comparison)},
    {"<=", Operator("lessOrEquals", 9, 2, OperatorType::Comparison)},
    {">=", Operator("greaterOrEquals", 9, 2, OperatorType::Comparison)},
    {"<", Operator("less", 9, 2, OperatorType::Comparison)},
    {">", Operator("greater", 9, 2, OperatorType::Comparison)},
    {"=", Operator("equals", 9, 2, OperatorType::Comparison)},
    {"LIKE", Operator("like", 9, 2, OperatorType::Comparison)},
    {"ILIKE", Operator("ilike", 9, 2, OperatorType::Comparison)},
    {"NOT LIKE", Operator("notLike", 9, 2, OperatorType::Comparison)},
    {"NOT ILIKE", Operator("notILike", 9, 2, OperatorType::Comparison)},
    {"REGEXP", Operator("match", 9, 2, OperatorType::Comparison)},
    {"IN", Operator("in", 9, 2, OperatorType::Comparison)},
    {"NOT IN", Operator("notIn", 9, 2, OperatorType::Comparison)},
    {"GLOBAL IN", Operator("globalIn", 9, 2, OperatorType::Comparison)},
    {"GLOBAL NOT IN", Operator("globalNotIn", 9, 2, OperatorType::Comparison)},
    {"||", Operator("concat", 10, 2, OperatorType::Mergeable)},
    {"+", Operator("plus", 11, 2, OperatorType::None)},
    {"-", Operator("minus", 11, 2, OperatorType::None)},
    {"\xE2\x88\x92", Operator("minus", 11, 2, OperatorType::None)},
    {"*", Operator("multiply", 12, 2, OperatorType::None)},
    {"/", Operator("divide", 12, 2, OperatorType::None)},
    {"%", Operator("modulo", 12, 2, OperatorType::None)},
    {"MOD", Operator("modulo", 12, 2, OperatorType::None)},
    {"DIV", Operator("intDiv", 12, 2, OperatorType::None)},
    {".", Operator("tupleElement", 14, 2, OperatorType::TupleElement)},
    {"[", Operator("arrayElement", 14, 2, OperatorType::ArrayElement)},
    {"::", Operator("CAST", 14, 2, OperatorType::Cast)},
}};

// NOLINTNEXTLINE(cert-err58-cpp): a table of literals; only start-up allocation could fail
const std::array<OperatorRow, 3> unary_operators = {{
    {"NOT", Operator("not", 5, 1, OperatorType::Not)},
    {"-", Operator("negate", 13, 1, OperatorType::None)},
    {"\xE2\x88\x92", Operator("negate", 13, 1, OperatorType::None)},
}};

// Digits count as word characters, so any text that starts with a letter, digit or '_' is read
// through the keyword rule rather than byte for byte.
bool isWordStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isEndOfInput(const IParser::Pos & pos)
{
    return pos->isEnd() || pos->isError();
}

unsigned char indexByte(char c)
{
    // Folds ASCII upper-case letters to lower case and returns an unsigned byte, so bytes above
    // 0x7F index slots 128..255 rather than negative ones. 'O' and 'o' share the bucket of "OR".
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

/// The bits of rows `from` (inclusive) to `to` (exclusive), both at most 64.
uint64_t rowRange(unsigned from, unsigned to)
{
    // Shifting a 64-bit value by 64 is undefined, so a bound of 64 or more saturates to all ones.
    // Example: from 2 and to 5 give 0b11111 & ~0b11 = 0b11100, which is rows 2, 3 and 4.
    const uint64_t below_to = to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    const uint64_t below_from = from >= 64 ? ~uint64_t{0} : (uint64_t{1} << from) - 1;
    return below_to & ~below_from;
}

}

std::span<const OperatorRow> binaryOperatorTable()
{
    return binary_operators;
}

std::span<const OperatorRow> unaryOperatorTable()
{
    return unary_operators;
}

bool parseOperator(IParser::Pos & pos, StaticText text, Expected & expected)
{
    std::string_view op = text.view();
    // An empty text never matches, and the index also leaves such rows out of every bucket.
    if (op.empty())
        return false;
    if (isWordStart(op.front()))
        return parseKeyword(pos, text, expected);
    if (isEndOfInput(pos))
        return false;
    // A symbol must equal the whole current token, so "<=" matches only when the tokenizer
    // produced it as one token. Exactly one token is consumed.
    if (std::string_view(pos->_begin, pos->size()) != op)
        return false;
    ++pos;
    return true;
}

const Operator * findOperatorLinear(std::span<const OperatorRow> table, IParser::Pos & pos, Expected & expected)
{
    // The first match wins, so an earlier row shadows any later row with the same text.
    for (const auto & [text, op] : table)
        if (parseOperator(pos, text, expected))
            return &op;
    return nullptr;
}

OperatorIndex::OperatorIndex(std::span<const OperatorRow> table) : _table(table)
{
    // Rows from 64 on get no bit, and find uses the linear scan for tables that long.
    for (unsigned row = 0; row < table.size() && row < 64; ++row)
    {
        const std::string_view text = table[row].text.view();
        if (text.empty())
            continue;
        const uint64_t bit = uint64_t{1} << row;
        if (isWordStart(text.front()))
            _keyword_rows |= bit;
        _rows_by_first_byte[indexByte(text.front())] |= bit;
    }
}

void OperatorIndex::recordKeywordRows(uint64_t rows, const IParser::Pos & pos, Expected & expected) const
{
    if (!expected.reaches(pos->_begin))
        return;
    // rows &= rows - 1 clears the lowest set bit and countr_zero names it. Texts are therefore
    // added in ascending row order, the order the linear scan tries them. For rows 0b1010, row 1
    // is added and then row 3.
    for (rows &= _keyword_rows; rows != 0; rows &= rows - 1)
        expected.add(pos, _table[static_cast<size_t>(std::countr_zero(rows))].text);
}

const Operator * OperatorIndex::find(IParser::Pos & pos, Expected & expected) const
{
    /// At the depth limit a keyword rule throws: the rows run in full there.
    if ((pos._max_depth != 0 && pos._depth >= pos._max_depth) || _table.size() > 64)
        return findOperatorLinear(_table, pos, expected);

    const Token token = *pos;
    // An empty token has no first byte, so no row is tried and every keyword row only records its
    // text.
    uint64_t candidates = token.size() == 0 ? 0 : _rows_by_first_byte[indexByte(*token._begin)];
    unsigned next = 0;
    for (; candidates != 0; candidates &= candidates - 1)
    {
        const auto row = static_cast<unsigned>(std::countr_zero(candidates));
        // Before each candidate is tried, the keyword rows skipped since the previous candidate
        // record their texts, as their failed attempts would in the linear scan. Skipped symbol
        // rows record nothing. For the token NOT in the binary table, the first candidate is row 9
        // (NOT BETWEEN), so rows 3 to 8 (OR through BETWEEN) record first.
        recordKeywordRows(rowRange(next, row), pos, expected);
        if (parseOperator(pos, _table[row].text, expected))
            return &_table[row].op;
        next = row + 1;
    }
    // After the last candidate fails, the keyword rows up to the end of the table record theirs.
    recordKeywordRows(rowRange(next, static_cast<unsigned>(_table.size())), pos, expected);
    return nullptr;
}

const OperatorIndex & binaryOperatorIndex()
{
    // Built on the first call only; C++ makes this static initialisation thread-safe.
    static const OperatorIndex index(binary_operators);
    return index;
}

const OperatorIndex & unaryOperatorIndex()
{
    static const OperatorIndex index(unary_operators);
    return index;
}

}
