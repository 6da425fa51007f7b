#include "handler/rewrite/column_default.h"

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

/// The current-time keywords MySQL takes bare, as corvane does.
constexpr std::array<std::string_view, 5> TIME_KEYWORDS{"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
                                                        "LOCALTIME", "LOCALTIMESTAMP"};
/// The current-time calls that are the current timestamp (NOW is a call only).
constexpr std::array<std::string_view, 4> TIMESTAMP_CALLS{"CURRENT_TIMESTAMP", "LOCALTIME", "LOCALTIMESTAMP", "NOW"};

/// The corvane keyword of the value of a MySQL current-time keyword or
/// call (in capitals): LOCALTIME is NOW() in MySQL but a time of day in
/// corvane, and NOW is a call only; both are CURRENT_TIMESTAMP.
std::string_view corvaneTimeKeyword(std::string_view keyword)
{
    return keyword == "LOCALTIME" || keyword == "NOW" ? "CURRENT_TIMESTAMP" : keyword;
}

/// The name of `names` that `word` in capitals equals; empty when none.
template <size_t N>
std::string_view upperOneOf(const std::array<std::string_view, N> & names, std::string_view word)
{
    for (auto name : names)
        if (equalsUpper(word, name))
            return name;
    return {};
}

/// The current-time keyword a one-part name written bare stands for (of
/// those that are the current timestamp when `timestamp_only`); empty for any
/// other name, which is a column (`name` and a bare word) or a string ("name").
std::string_view bareKeyword(const ASTIdentifier & identifier, bool timestamp_only)
{
    if (identifier._quote != 0 || identifier._name_parts.size() != 1)
        return {};
    const std::string_view name = upperOneOf(TIME_KEYWORDS, identifier._name_parts[0]);
    return timestamp_only ? upperOneOf(TIMESTAMP_CALLS, name) : name;
}

/// The arguments of a function node; empty list when it has none.
const ASTPtrs * argumentsOf(const ASTFunction & function)
{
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
    if (text.size() >= 3 && (text[0] == 'b' || text[0] == 'B') && text[1] == '\'' && text.back() == '\'')
        text = text.substr(2, text.size() - 3);
    else if (text.size() >= 3 && text[0] == '0' && text[1] == 'b')
        text = text.substr(2);
    else
        return {};
    if (text.size() > 64 || text.find_first_not_of("01") != std::string_view::npos)
        throw NotConvertible("bit literal DEFAULT");
    UInt64 value = 0;
    for (char bit : text)
        value = value * 2 + static_cast<UInt64>(bit - '0');
    return std::to_string(value);
}

/// DEFAULT 'text'; text corvane cannot hold (a NUL byte) is refused by the literal itself.
void appendTextDefault(String & out, std::string_view text)
{
    append(out, "DEFAULT ", stringLiteral(text));
}

/// DEFAULT 'text' from the decoded value, or the number of a bit literal.
void appendStringDefault(String & out, const ASTLiteral & literal)
{
    const String bits = bitLiteralNumber(literal);
    if (!bits.empty())
    {
        append(out, "DEFAULT ", bits);
        return;
    }
    appendTextDefault(out, literal._value.get<String>());
}

void appendLiteralDefault(String & out, const ASTLiteral & literal)
{
    const auto & value = literal._value;
    switch (value.getType())
    {
        case FieldVal::Types::Null:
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
            out += "DEFAULT ";
            if (appendNumberText(out, literal))
                return;
    }
    throw NotConvertible("DEFAULT value that corvane cannot take");
}

/// A current-time keyword written bare, or a double-quoted string (MySQL
/// reads DEFAULT "abc" as a string; the grammar gives it as a name). Any
/// other name refers to a column, which corvane cannot take as a default.
void appendIdentifierDefault(String & out, const ASTIdentifier & identifier)
{
    const std::string_view keyword = bareKeyword(identifier, false);
    if (!keyword.empty())
    {
        append(out, "DEFAULT ", corvaneTimeKeyword(keyword));
        return;
    }
    if (identifier._quote == '"' && identifier._name_parts.size() == 1)
        return appendTextDefault(out, identifier._name_parts[0]);
    throw NotConvertible("DEFAULT that names a column");
}

/// The precision argument of a current-time call: false when there is none,
/// true with `precision` set for one number; anything else throws.
bool callPrecision(const ASTPtrs * args, UInt64 & precision)
{
    if (!args || args->empty())
        return false;
    const ASTPtr & arg = (*args)[0];
    if (args->size() == 1 && arg && arg->_kind == T_Literal
        && arg->Cast<ASTLiteral>()._value.getType() == FieldVal::Types::UInt64)
    {
        precision = arg->Cast<ASTLiteral>()._value.get<UInt64>();
        return true;
    }
    throw NotConvertible("DEFAULT expression that corvane cannot take");
}

/// A current-time call: its corvane keyword, then the precision where one
/// is written; CURRENT_DATE takes none.
void appendTimeCallDefault(String & out, std::string_view name, const ASTPtrs * args)
{
    /// NOW is the one name called here that is not also a keyword.
    const std::string_view upper = upperOneOf(TIME_KEYWORDS, name);
    const std::string_view keyword = corvaneTimeKeyword(upper.empty() ? "NOW" : upper);
    UInt64 precision = 0;
    const bool has_precision = callPrecision(args, precision);
    if (has_precision && keyword == "CURRENT_DATE")
        throw NotConvertible("CURRENT_DATE with a precision");
    append(out, "DEFAULT ", keyword);
    if (has_precision)
        append(out, "(", Decimal(precision), ")");
}

/// -number, or a current-time call.
void appendFunctionDefault(String & out, const ASTFunction & function)
{
    const std::string_view name = functionName(function);
    const ASTPtrs * args = argumentsOf(function);
    const size_t count = args ? args->size() : 0;
    if (name == "negate" && count == 1 && (*args)[0] && (*args)[0]->_kind == T_Literal)
    {
        out += "DEFAULT -";
        const size_t number_at = out.size();
        if (appendNumberText(out, (*args)[0]->Cast<ASTLiteral>()) && out[number_at] != '-')
            return;
    }
    else if (!upperOneOf(TIME_KEYWORDS, name).empty() || equalsUpper(name, "NOW"))
        return appendTimeCallDefault(out, name, args);
    throw NotConvertible("DEFAULT expression that corvane cannot take");
}

}

void appendDefaultText(String & out, const ASTPtr & value)
{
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
bool isCurrentTimestamp(const ASTPtr & value)
{
    if (value->_kind == T_Identifier)
        return !bareKeyword(value->Cast<ASTIdentifier>(), true).empty();
    if (value->_kind == T_Function)
        return !upperOneOf(TIMESTAMP_CALLS, functionName(value->Cast<ASTFunction>())).empty();
    return false;
}

}
