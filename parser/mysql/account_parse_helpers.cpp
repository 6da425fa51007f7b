/*
 * Reads a number literal and reduces it to a signed 32-bit value, and reads comma-separated user
 * or role lists for the account grammars. parseInt32Value lets ParserNumber build the literal,
 * then maps whichever FieldVal type that literal holds to the low 32 bits of its 64-bit integer
 * form.
 */
#include "parser/mysql/account_parse_helpers.h"

#include <cmath>

#include "parser/ast_literal.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_user_or_role_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

int32_t lowBits(uint64_t value)
{
    // Keeps the low 32 bits read as signed: 4294967297 gives 1, and 4294967295 gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t numberLowBits(const FieldVal & value)
{
    switch (value.getType())
    {
        case FieldVal::Types::UInt64:
            return lowBits(value.get<UInt64>());
        case FieldVal::Types::Int64:
            // A negative value keeps its two's complement bits, so -1 becomes all ones and reads
            // back as -1.
            return lowBits(static_cast<uint64_t>(value.get<Int64>()));
        case FieldVal::Types::Float64:
        {
            // Truncates towards zero before the integer conversion, so -3.7 gives -3 and 2.9 gives
            // 2.
            const double number = std::trunc(value.get<Float64>());
            /// Only values inside the 64-bit range convert without overflow.
            if (!(number > -9.2e18 && number < 9.2e18))
                return 0;
            return lowBits(static_cast<uint64_t>(static_cast<int64_t>(number)));
        }
        default:
            return 0;
    }
}

}

/// number
bool parseInt32Value(IParser::Pos & pos, Expected & expected, int32_t & out)
{
    ASTPtr node;
    if (!ParserNumber().parse(pos, node, expected))
        return false;
    out = numberLowBits(node->Cast<ASTLiteral>()._value);
    return true;
}

/// user_or_role { ',' user_or_role }, possibly empty
bool parseUserOrRoleList(IParser::Pos & pos, Expected & expected, ASTPtr & out, bool is_role)
{
    return parseCommaList<ParserUserOrRoleQuery>(pos, out, expected, is_role);
}

}
