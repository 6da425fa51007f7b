/*
 * Turns a column's DEFAULT value from the parsed tree into DEFAULT text for corvane.
 * appendDefaultText dispatches on the node kind to a literal, identifier or function helper, and
 * each helper appends to `out` or throws NotConvertible. Numbers keep their written form where it
 * is plain, bit literals become decimal and strings are quoted. Names become timestamp or bare
 * keywords, or a quoted string when they have a single part. Only negated numbers and the
 * current-time calls are accepted as calls. isCurrentTimestamp applies the same timestamp tests
 * without writing any text.
 */
#include "handler/column_default.h"

#include <array>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"

namespace corvane
{

using namespace vexo::sql;

namespace
{

// NOW is in this list so that calls such as NOW() are recognised, while timestampName drops it for
// bare names.
constexpr std::array<std::string_view, 4> TIMESTAMP_NAMES{"CURRENT_TIMESTAMP", "LOCALTIME", "LOCALTIMESTAMP", "NOW"};
constexpr std::array<std::string_view, 4> BARE_KEYWORDS{"NULL", "TRUE", "FALSE", "MAXVALUE"};

/// The name of `names` that `word` in capitals equals; empty when none.
template <size_t N>
std::string_view upperOneOf(const std::array<std::string_view, N> & names, std::string_view word)
{
    // The returned text is the list's own capital spelling, not `word`.
    for (auto name : names)
        if (equalsUpper(word, name))
            return name;
    return {};
}

/// CURRENT_TIMESTAMP and its synonyms other than NOW, which is only a call.
std::string_view timestampName(std::string_view word)
{
    const std::string_view name = upperOneOf(TIMESTAMP_NAMES, word);
    // A bare NOW is therefore not a timestamp, and appendIdentifierDefault writes it as the quoted
    // string 'NOW'.
    return name == "NOW" ? std::string_view() : name;
}

/// The arguments of a function node; empty list when it has none.
const ASTPtrs * argumentsOf(const ASTFunction & function)
{
    // Returns null rather than an empty list when the call has no argument list, and the callers
    // count that as zero arguments.
    if (!function._func_info || !function._func_info->_arguments)
        return nullptr;
    return &function._func_info->_arguments->Cast<ASTExpressionList>()._children;
}

/// The name of a plain function call; empty for operators and special forms.
std::string_view functionName(const ASTFunction & function)
{
    if (!function._func_info || function._func_info->_kind != F_General)
        return {};
    return function._func_info->Cast<GeneralFunctionInfo>()._func_name;
}

/// Appends a numeric literal as text: digits, sign, point and exponent
/// only. False, with nothing appended, for a literal of another type.
bool appendNumberText(String & out, const ASTLiteral & literal)
{
    const auto & value = literal._value;
    switch (value.getType())
    {
        case FieldVal::Types::UInt64:
            appendDecimal(out, value.get<UInt64>());
            return true;
        case FieldVal::Types::Int64:
            appendDecimal(out, value.get<Int64>());
            return true;
        case FieldVal::Types::Float64:
            // The written text is kept when it uses only digits, point, sign and exponent
            // characters, so 1.50 stays 1.50. Otherwise the double is printed in fixed notation
            // with six decimals, so 2.5 becomes 2.500000.
            if (literal._origin_str && !literal._origin_str->empty()
                && literal._origin_str->find_first_not_of("0123456789.eE+-") == String::npos)
                out += *literal._origin_str;
            else
                fmt::format_to(std::back_inserter(out), "{:f}", value.get<Float64>());
            return true;
        default:
            return false;
    }
}

/// The value of a bit literal (b'101', 0b101) in decimal; empty for other literals.
String bitLiteralNumber(const ASTLiteral & literal)
{
    if (!literal._origin_str)
        return {};
    std::string_view text = *literal._origin_str;
    // Example: b'101' and 0b101 both leave "101", which gives "5".
    if (text.size() >= 3 && (text[0] == 'b' || text[0] == 'B') && text[1] == '\'' && text.back() == '\'')
        text = text.substr(2, text.size() - 3);
    else if (text.size() >= 3 && text[0] == '0' && text[1] == 'b')
        text = text.substr(2);
    else
        return {};
    // The 64-digit limit keeps the value within UInt64. An empty digit string, as in b'', passes
    // the check and gives "0".
    if (text.size() > 64 || text.find_first_not_of("01") != std::string_view::npos)
        throw NotConvertible("bit literal DEFAULT");
    UInt64 value = 0;
    for (char bit : text)
        value = value * 2 + static_cast<UInt64>(bit - '0');
    return std::to_string(value);
}

/// DEFAULT 'text' from the decoded value; binary values corvane text cannot hold are refused.
void appendStringDefault(String & out, const ASTLiteral & literal)
{
    // A bit literal is written as a bare decimal number, without quotes.
    const String bits = bitLiteralNumber(literal);
    if (!bits.empty())
    {
        append(out, "DEFAULT ", bits);
        return;
    }
    const auto & text = literal._value.get<String>();
    if (text.find('\0') != String::npos)
        throw NotConvertible("DEFAULT string with a NUL byte");
    append(out, "DEFAULT ", stringLiteral(text));
}

void appendLiteralDefault(String & out, const ASTLiteral & literal)
{
    const auto & value = literal._value;
    switch (value.getType())
    {
        case FieldVal::Types::Null:
            // A Null-typed value that is not null leaves the switch and is refused.
            if (!value.isNull())
                break;
            out += "DEFAULT NULL";
            return;
        case FieldVal::Types::String:
            return appendStringDefault(out, literal);
        case FieldVal::Types::Bool:
            out += value.getBool() ? "DEFAULT TRUE" : "DEFAULT FALSE";
            return;
        default:
            // The prefix is appended before the number is tried. When appendNumberText refuses the
            // literal, `out` still ends in "DEFAULT " when the exception is thrown.
            out += "DEFAULT ";
            if (appendNumberText(out, literal))
                return;
    }
    throw NotConvertible("DEFAULT value that corvane cannot take");
}

void appendIdentifierDefault(String & out, const ASTIdentifier & identifier)
{
    const String & name = identifier.name();
    // Timestamp synonyms are tried before the bare keywords, and either way the list's capital
    // spelling is written.
    std::string_view keyword = timestampName(name);
    if (keyword.empty())
        keyword = upperOneOf(BARE_KEYWORDS, name);
    if (!keyword.empty())
    {
        append(out, "DEFAULT ", keyword);
        return;
    }
    /// MySQL reads DEFAULT "abc" as a string; the parser gives it as a name.
    if (identifier._name_parts.size() != 1)
        throw NotConvertible("DEFAULT name that corvane cannot take");
    // Example: DEFAULT "abc" arrives as the identifier abc and is written as a quoted string. A
    // qualified name such as a.b has two parts and is refused.
    append(out, "DEFAULT ", stringLiteral(identifier._name_parts[0]));
}

/// -number, or CURRENT_TIMESTAMP[(precision)] for the current-time calls.
void appendFunctionDefault(String & out, const ASTFunction & function)
{
    const std::string_view name = functionName(function);
    const ASTPtrs * args = argumentsOf(function);
    const size_t count = args ? args->size() : 0;
    if (name == "negate" && count == 1 && (*args)[0] && (*args)[0]->_kind == T_Literal)
    {
        out += "DEFAULT -";
        const size_t number_at = out.size();
        // number_at marks the first character of the number. A negative literal, such as -3 under
        // negate, would give "--3", so it is refused and the text stays in `out`.
        if (appendNumberText(out, (*args)[0]->Cast<ASTLiteral>()) && out[number_at] != '-')
            return;
    }
    else if (!upperOneOf(TIMESTAMP_NAMES, name).empty() && count <= 1)
    {
        // NOW(), LOCALTIME() and the other synonyms all become CURRENT_TIMESTAMP. An unsigned
        // literal argument is kept as the precision, so NOW(3) gives DEFAULT CURRENT_TIMESTAMP(3).
        if (count == 0)
        {
            out += "DEFAULT CURRENT_TIMESTAMP";
            return;
        }
        // Any other argument, such as a non-literal precision, reaches the throw below.
        if ((*args)[0] && (*args)[0]->_kind == T_Literal
            && (*args)[0]->Cast<ASTLiteral>()._value.getType() == FieldVal::Types::UInt64)
        {
            append(out, "DEFAULT CURRENT_TIMESTAMP(", Decimal((*args)[0]->Cast<ASTLiteral>()._value.get<UInt64>()),
                   ")");
            return;
        }
    }
    throw NotConvertible("DEFAULT expression that corvane cannot take");
}

}

void appendDefaultText(String & out, const ASTPtr & value)
{
    // `value` must not be null, since it is dereferenced without a check.
    switch (value->_kind)
    {
        case T_Literal:
            return appendLiteralDefault(out, value->Cast<ASTLiteral>());
        case T_Identifier:
            return appendIdentifierDefault(out, value->Cast<ASTIdentifier>());
        case T_Function:
            return appendFunctionDefault(out, value->Cast<ASTFunction>());
        default:
            throw NotConvertible("DEFAULT expression that corvane cannot take");
    }
}
// A bare NOW does not count, but any call to NOW or its synonyms does.
bool isCurrentTimestamp(const ASTPtr & value)
{
    if (value->_kind == T_Identifier)
        return !timestampName(value->Cast<ASTIdentifier>().name()).empty();
    if (value->_kind == T_Function)
        return !upperOneOf(TIMESTAMP_NAMES, functionName(value->Cast<ASTFunction>())).empty();
    return false;
}

}
