#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "parser/expression_list_parsers.h"

/// The operator tables of the expression engine and their reading: the
/// precedence table tried where an operator is expected, the unary table
/// tried where an operand is expected, and an index of each table by the
/// first character of its texts, so that a position tests only the rows
/// whose text can stand there.

namespace vexo::sql
{

/// One row of an operator table: the text as written and the operator it reads.
struct OperatorRow
{
    StaticText text;
    Operator op;
};

/// Operator precedence, read where an operator is expected: the first row whose text matches wins.
std::span<const OperatorRow> binaryOperatorTable();

/// Read only where an operand is expected.
std::span<const OperatorRow> unaryOperatorTable();

/// One operator text at the position: words through the keyword rule, symbols byte for byte.
bool parseOperator(IParser::Pos & pos, StaticText text, Expected & expected);

/// The first row of `table` that `parseOperator` reads at the position, trying the rows in order.
const Operator * findOperatorLinear(std::span<const OperatorRow> table, IParser::Pos & pos, Expected & expected);

/// Finds what `findOperatorLinear` finds, moving the position the same way
/// and recording the same descriptions in the same order: the rows whose
/// text cannot start with the token are not run, and a keyword row among
/// them records its text as its rule would.
class OperatorIndex
{
public:
    /// At most 64 rows.
    explicit OperatorIndex(std::span<const OperatorRow> table);

    const Operator * find(IParser::Pos & pos, Expected & expected) const;

private:
    /// Records the texts of the keyword rows among `rows`.
    void recordKeywordRows(uint64_t rows, const IParser::Pos & pos, Expected & expected) const;

    std::span<const OperatorRow> _table;
    /// One bit per row whose text is a keyword.
    uint64_t _keyword_rows = 0;
    /// Per first byte of a token (letters in lower case), the rows that can match it.
    std::array<uint64_t, 256> _rows_by_first_byte{};
};

const OperatorIndex & binaryOperatorIndex();
const OperatorIndex & unaryOperatorIndex();

}
