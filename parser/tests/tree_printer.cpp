/*
 * Renders a parsed syntax tree as one compact line of text for grammar tests. printTree looks up
 * the node's kind in a table of small printers that is built once. Each printer formats its own
 * fields and sends nested nodes back through printTree, so the recursion follows the shape of the
 * tree. A kind absent from the table is offered to the query, definition and table-statement
 * printers, in that order. Literal values, function calls, window definitions and ORDER BY
 * elements each have a helper. parseAndPrint runs a parser and prints the tree, or prints the
 * failure or the unread text instead.
 */
#include "parser/tests/tree_printer.h"

#include <cstdio>
#include <functional>
#include <unordered_map>

#include "parser/ast_asterisk.h"
#include "parser/ast_columns_match.h"
#include "parser/ast_columns_transformers.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/tests/definition_tree_printer.h"
#include "parser/tests/query_tree_printer.h"
#include "parser/tests/table_statement_printer.h"
#include "parser/ast_assign_value.h"
#include "parser/ast_data_type.h"
#include "parser/ast_order_by_element.h"
#include "parser/ast_query_parameter.h"
#include "parser/ast_subquery.h"
#include "parser/ast_window_definition.h"
#include "parser/ast_with_alias.h"

namespace vexo::sql::testing
{

namespace
{

// Declared ahead because printValues and printValue call each other for nested arrays and tuples.
std::string printValue(const FieldVal & value);

// The separator goes between elements only, never before the first, so an empty vector gives just
// the brackets, such as "[]".
std::string printValues(const FieldValVector & values, const char * open, const char * close)
{
    std::string out = open;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + printValue(values[i]);
    return out + close;
}

// Strings are wrapped in single quotes with no escaping. Any type without a case prints its type
// name in angle brackets.
std::string printValue(const FieldVal & value)
{
    using T = FieldVal::Types;
    switch (value.getType())
    {
        case T::Null:
            return "NULL";
        case T::UInt64:
            return std::to_string(value.get<UInt64>());
        case T::Int64:
            return std::to_string(value.get<Int64>());
        case T::Float64:
        {
            char buf[64];
            // Seventeen significant digits are enough for any double to read back exactly, so 0.1
            // prints as 0.10000000000000001 rather than 0.1.
            std::snprintf(buf, sizeof(buf), "%.17g", value.get<Float64>());
            return buf;
        }
        case T::String:
            return "'" + value.get<String>() + "'";
        case T::Bool:
            return value.getBool() ? "true" : "false";
        case T::Array:
            return printValues(value.get<Array>(), "[", "]");
        case T::Tuple:
            return printValues(value.get<Tuple>(), "(", ")");
        case T::Map:
        {
            const auto & map = value.get<Map>();
            std::string out = "{";
            // The map is stored flat as key, value, key, value. The step of two pairs element i
            // with element i + 1, and an unpaired last element is skipped. With four elements the
            // pairs are 0-1 and 2-3, and the separator goes before element 2 only.
            for (size_t i = 0; i + 1 < map.size(); i += 2)
                out += (i ? ", " : "") + printValue(map[i]) + ": " + printValue(map[i + 1]);
            return out + "}";
        }
        default:
            return "<" + std::string(value.getTypeName()) + ">";
    }
}

// An empty alias leaves the text as it is; otherwise " AS alias" follows, as in "plus(a, 1) AS b".
std::string withAlias(const std::string & text, const String & alias)
{
    return alias.empty() ? text : text + " AS " + alias;
}

/// The name a function was made with, recovered from its information.
std::string functionName(const FunctionInfo & info)
{
    // Kinds with a fixed name return it directly. Kinds with variants choose by a field of the
    // derived information, which is reached by static_cast only after the kind has been matched.
    switch (info._kind)
    {
        case F_General:
            return static_cast<const GeneralFunctionInfo &>(info)._func_name;
        case F_Case:
            return static_cast<const CaseFunctionInfo &>(info)._with_expression ? "caseWithExpression" : "multiIf";
        case F_Cast:
            return "CAST";
        case F_Tuple:
            return "tuple";
        case F_View:
            return static_cast<const ViewFunctionInfo &>(info)._if_permitted ? "viewIfPermitted" : "view";
        case F_Extract:
            return "extract";
        case F_SubString:
            return "substring";
        case F_Position:
            return "position";
        case F_Exists:
            return "exists";
        case F_Left:
            return "left";
        case F_Concat:
            return "concat";
        case F_Between:
        {
            // The table is indexed by the numeric value of the field, so the order of its entries
            // must follow the order of that field's values.
            static const char * names[] = {"less", "greater", "or", "and", "greaterOrEquals", "lessOrEquals"};
            return names[static_cast<const BetweenFunctionInfo &>(info)._btype];
        }
        case F_Comparsion:
        {
            static const char * names[]
                = {"equals", "notEquals", "lessOrEquals", "greaterOrEquals", "less", "greater", "isNotDistinctFrom"};
            return names[static_cast<const ComparsionFunctionInfo &>(info)._comparsion_type];
        }
        case F_Trim:
        {
            static const char * names[] = {"trimLeft", "trimRight", "trimBoth"};
            return names[static_cast<const TrimFunctionInfo &>(info)._type];
        }
        default:
            // The output names the kind that has no case here.
            return "<function kind " + std::to_string(info._kind) + ">";
    }
}

/// The elements of an expression-list node, or the node itself.
std::string printArguments(const ASTPtr & list)
{
    // A list node prints as its bare elements, without the brackets printTree would add, giving
    // "f(a, b)" rather than "f([a, b])". Anything else, including null, goes through printTree.
    if (list && list->_kind == T_ExpressionList)
        return printList(list->Cast<ASTExpressionList>()._children);
    return printTree(list);
}

std::string printFunction(const ASTFunction & function)
{
    // A function node without information still prints, with its alias, rather than stopping the
    // printout.
    if (!function._func_info)
        return withAlias("<function without information>", function._alias);
    const FunctionInfo & info = *function._func_info;
    std::string out = functionName(info);
    // Parameters print in a first pair of parentheses ahead of the arguments, as in
    // "quantile(0.5)(x)".
    if (info._parameters)
        out += "(" + printArguments(info._parameters) + ")";
    out += "(";
    // Only general functions carry a DISTINCT flag, so the cast is reached only after the kind
    // check.
    if (info._kind == F_General && static_cast<const GeneralFunctionInfo &>(info)._is_distinct)
        out += "DISTINCT ";
    out += printArguments(info._arguments) + ")";
    if (info._nulls_action == NullsAction::RESPECT_NULLS)
        out += " RESPECT NULLS";
    else if (info._nulls_action == NullsAction::IGNORE_NULLS)
        out += " IGNORE NULLS";
    if (info._filter_expr)
        out += " FILTER(WHERE " + printTree(info._filter_expr) + ")";
    // A window function prints its inline definition in parentheses when it has one, and otherwise
    // the name of the window it refers to.
    if (info._is_window_function)
        out += " OVER "
            + (info._window_definition ? "(" + printTree(info._window_definition) + ")" : info._window_name);
    return withAlias(out, function._alias);
}

std::string withTransformers(const std::string & text, const ASTPtr & transformers)
{
    // Transformers follow the matcher after a single space; without them the text is returned
    // unchanged.
    return transformers ? text + " " + printTree(transformers) : text;
}

// The separator goes between nodes only, so a single node prints alone and an empty list prints as
// an empty string.
std::string joined(const ASTPtrs & nodes, const char * separator)
{
    std::string out;
    for (size_t i = 0; i < nodes.size(); ++i)
        out += (i ? separator : "") + printTree(nodes[i]);
    return out;
}

std::string printFrameBoundary(WindowFrame::BoundaryType type, const ASTPtr & offset, bool preceding)
{
    // CURRENT ROW has neither an offset nor a direction. UNBOUNDED takes the place of the offset
    // but keeps PRECEDING or FOLLOWING.
    if (type == WindowFrame::BoundaryType::Current)
        return "CURRENT ROW";
    std::string head = type == WindowFrame::BoundaryType::Unbounded ? "UNBOUNDED" : printTree(offset);
    return head + (preceding ? " PRECEDING" : " FOLLOWING");
}

/// parent PARTITION BY [..] ORDER BY [..] frame, each part only when present.
std::string printWindowDefinition(const ASTWindowDefinition & w)
{
    std::string out;
    // add puts a space before every part except the first, so absent parts leave no double spaces
    // or leading space.
    auto add = [&out](const std::string & part) { out += (out.empty() ? "" : " ") + part; };
    if (!w._parent_window_name.empty())
        add(w._parent_window_name);
    if (w._partition_by)
        add("PARTITION BY " + printTree(w._partition_by));
    if (w._order_by)
        add("ORDER BY " + printTree(w._order_by));
    // A default frame prints nothing.
    if (!w._frame_is_default)
    {
        // Indexed by the numeric value of the frame type, so the order of the entries must match
        // that type's values.
        static const char * types[] = {"ROWS", "GROUPS", "RANGE"};
        add(std::string(types[static_cast<int>(w._frame_type)]) + " BETWEEN "
            + printFrameBoundary(w._frame_begin_type, w._frame_begin_offset, w._frame_begin_preceding) + " AND "
            + printFrameBoundary(w._frame_end_type, w._frame_end_offset, w._frame_end_preceding));
    }
    return out;
}

std::string printOrderByElement(const ASTOrderByElement & e)
{
    // A direction of -1 prints as DESC; any other value prints as ASC.
    std::string out = printTree(e._expr_elem) + (e._direction == -1 ? " DESC" : " ASC");
    if (e._nulls_direction_was_explicitly_specified)
        out += e._nulls_direction == e._direction ? " NULLS LAST" : " NULLS FIRST";
    if (e._collation)
        out += " COLLATE " + printTree(e._collation);
    if (e._with_fill)
    {
        // FROM, TO and STEP each print only when set, in that order.
        out += " WITH FILL";
        if (e._fill_from)
            out += " FROM " + printTree(e._fill_from);
        if (e._fill_to)
            out += " TO " + printTree(e._fill_to);
        if (e._fill_step)
            out += " STEP " + printTree(e._fill_step);
    }
    return out;
}

using Printer = std::function<std::string(const IAST &)>;

/// One line per node kind. Keep each case short; nested nodes go through printTree.
const std::unordered_map<int, Printer> & printers()
{
    // A function-local static, built on the first call; the language makes that initialisation
    // thread-safe. The keys are node kinds.
    static const std::unordered_map<int, Printer> table = {
        {T_Identifier,
         [](const IAST & n) {
             const auto & id = n.Cast<ASTIdentifier>();
             // An identifier with no full name but with name parameters prints those parameters in
             // braces, joined by ", ".
             std::string text = id._full_name.empty() && !id._name_params.empty()
                 ? "{" + joined(id._name_params, ", ") + "}"
                 : id._full_name;
             return withAlias(text, id._alias);
         }},
        {T_Literal,
         [](const IAST & n) {
             const auto & literal = n.Cast<ASTLiteral>();
             return withAlias(printValue(literal._value), literal._alias);
         }},
        {T_ExpressionList,
         [](const IAST & n) {
             const auto & list = n.Cast<ASTExpressionList>();
             // A comma list prints with ", "; any other separator character is shown followed by a
             // space.
             const std::string separator = list._separator == ',' ? ", " : std::string(1, list._separator) + " ";
             return "[" + joined(list._children, separator.c_str()) + "]";
         }},
        {T_Function, [](const IAST & n) { return printFunction(n.Cast<ASTFunction>()); }},
        {T_Asterisk, [](const IAST & n) { return withTransformers("*", n.Cast<ASTAsterisk>()._transformers); }},
        {T_QualifiedAsterisk,
         [](const IAST & n) {
             const auto & a = n.Cast<ASTQualifiedAsterisk>();
             return withTransformers(printTree(a._qualifier) + ".*", a._transformers);
         }},
        {T_ColumnsListMatch,
         [](const IAST & n) {
             const auto & m = n.Cast<ASTColumnsListMatcher>();
             return withTransformers("COLUMNS(" + printArguments(m._column_list) + ")", m._transformers);
         }},
        {T_ColumnsRegexpMatch,
         [](const IAST & n) {
             const auto & m = n.Cast<ASTColumnsRegexpMatcher>();
             // The pattern prints in single quotes, as it was originally written.
             return withTransformers("COLUMNS('" + m._original_pattern + "')", m._transformers);
         }},
        {T_QualifiedColumnsListMatch,
         [](const IAST & n) {
             const auto & m = n.Cast<ASTQualifiedColumnsListMatcher>();
             return withTransformers(printTree(m._qualifier) + ".COLUMNS(" + printArguments(m._column_list) + ")",
                                     m._transformers);
         }},
        {T_QualifiedColumnsRegexpMatch,
         [](const IAST & n) {
             const auto & m = n.Cast<ASTQualifiedColumnsRegexpMatcher>();
             return withTransformers(printTree(m._qualifier) + ".COLUMNS('" + m._original_pattern + "')",
                                     m._transformers);
         }},
        {T_ColumnsTransformerList,
         [](const IAST & n) { return joined(n.Cast<ASTColumnsTransformerList>()._elements, " "); }},
        {T_ColumnsApplyTransformer,
         [](const IAST & n) {
             const auto & t = n.Cast<ASTColumnsApplyTransformer>();
             // The column-name prefix is appended as a second quoted argument only when it is not
             // empty.
             std::string prefix = t._column_name_prefix.empty() ? "" : ", '" + t._column_name_prefix + "'";
             // A lambda takes the place of the function name and its parameters.
             if (t._lambda)
                 return "APPLY(" + printTree(t._lambda) + prefix + ")";
             std::string params = t._parameters ? "(" + printArguments(t._parameters) + ")" : "";
             return "APPLY(" + t._func_name + params + prefix + ")";
         }},
        {T_ColumnsExceptTransformer,
         [](const IAST & n) {
             const auto & t = n.Cast<ASTColumnsExceptTransformer>();
             std::string head = t._is_strict ? "EXCEPT STRICT(" : "EXCEPT(";
             // With no child columns the except list was given as a pattern, which prints quoted.
             return head + (t._children.empty() ? "'" + t._original_pattern + "'" : joined(t._children, ", ")) + ")";
         }},
        {T_ColumnsReplaceTransformer,
         [](const IAST & n) {
             const auto & t = n.Cast<ASTColumnsReplaceTransformer>();
             return std::string(t._is_strict ? "REPLACE STRICT(" : "REPLACE(") + joined(t._children, ", ") + ")";
         }},
        {T_Replacement,
         [](const IAST & n) {
             const auto & r = n.Cast<ASTColumnsReplaceTransformer::Replacement>();
             return joined(r._children, ", ") + " AS " + r._name;
         }},
        {T_Subquery,
         [](const IAST & n) {
             const auto & s = n.Cast<ASTSubquery>();
             // The children print inside parentheses, with any alias after them.
             return withAlias("(" + joined(s._children, ", ") + ")", s._alias);
         }},
        {T_QueryParameter,
         [](const IAST & n) {
             const auto & p = n.Cast<ASTQueryParameter>();
             // Printed as {name:type}.
             return "{" + p._name + ":" + p._type + "}";
         }},
        {T_WithAlias, [](const IAST & n) { return withAlias("<with alias>", n.Cast<ASTWithAlias>()._alias); }},
        {T_DataType, [](const IAST & n) { return n.Cast<ASTDataType>()._type_name; }},
        {T_OrderByElement, [](const IAST & n) { return printOrderByElement(n.Cast<ASTOrderByElement>()); }},
        {T_InterpolateElement,
         [](const IAST & n) {
             const auto & e = n.Cast<ASTInterpolateElement>();
             return e._column + " AS " + printTree(e._expr);
         }},
        {T_WindowDefinition, [](const IAST & n) { return printWindowDefinition(n.Cast<ASTWindowDefinition>()); }},
        {T_WindowListElement,
         [](const IAST & n) {
             const auto & e = n.Cast<ASTWindowListElement>();
             return e._name + " AS (" + printTree(e._definition) + ")";
         }},
        {T_AssignValue,
         [](const IAST & n) {
             const auto & a = n.Cast<ASTAssignValue>();
             return printTree(a._col_name) + " = " + printTree(a._value);
         }},
    };
    return table;
}

}

std::string printTree(const IAST & node)
{
    const auto & table = printers();
    auto it = table.find(node._kind);
    // The first of the other printers to give text wins, and "<kind N>" is the fallback.
    if (it == table.end())
    {
        if (auto text = printQueryNode(node))
            return *text;
        if (auto text = printDefinitionNode(node))
            return *text;
        if (auto text = printTableStatementNode(node))
            return *text;
        return "<kind " + std::to_string(node._kind) + ">";
    }
    return it->second(node);
}

std::string printTree(const ASTPtr & node)
{
    // A null pointer prints as "<null>", so absent children show in the output instead of
    // vanishing.
    return node ? printTree(*node) : "<null>";
}

std::string printList(const ASTPtrs & nodes)
{
    return joined(nodes, ", ");
}

std::string parseAndPrint(IParser & parser, std::string_view text, uint32_t max_depth)
{
    // The token array covers the whole text and is lexed on demand as the parser looks ahead.
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, max_depth);
    Expected expected;
    ASTPtr node;
    // A failing rule gives "<failed>", whatever it may have read before failing.
    if (!parser.parse(pos, node, expected))
        return "<failed>";
    // A rule that succeeds but stops short prints everything from the start of the first unread
    // token to the end of the text. For example, "SELECT 1 UNION" under the union rule gives
    // "<stopped at: UNION>".
    if (!pos->isEnd())
        return "<stopped at: " + std::string(pos->_begin, text.data() + text.size()) + ">";
    return printTree(node);
}

}
