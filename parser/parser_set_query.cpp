/*
 * Reads a SET list into an ASTSetQuery and sorts each assignment into one of three buckets. Names
 * starting with param_ become query parameters whose value is stored as text. A DEFAULT value
 * records the name. Everything else becomes a SettingChange holding a FieldVal. Parameter values
 * are turned into text by parseParameterValueIntoString, which uses ParameterFieldVisitorToString
 * and its helpers joinTexts and mapText recursively for collections, while plain setting values
 * come from ParserLiteralOrMap.
 */
#include "parser/parser_set_query.h"

#include "common/buffer/read_buffer_from_memory.h"
#include "common/exception.h"
#include "common/field_val_visitor_to_string.h"
#include "common/read_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_set_query.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/parser_select_with_union_query.h"

namespace vexo::sql
{

namespace
{

// A setting name with this prefix is a query parameter and the prefix is stripped, so param_id = 5
// yields the parameter id with the text 5.
constexpr std::string_view query_parameter_prefix = "param_";

/// Joins the texts of the elements with ", ".
String joinTexts(const FieldValVector & values, const ParameterFieldVisitorToString & visitor)
{
    String text;
    // Each element goes through the same visitor, so nested collections recurse: for the array [1,
    // [2, 3]] this returns 1, [2, 3] and the caller wraps it in brackets.
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i != 0)
            text += ", ";
        text += visitor(values[i]);
    }
    return text;
}

/// The map's keys and values alternate: k:v, k:v.
String mapText(const FieldValVector & values, const ParameterFieldVisitorToString & visitor)
{
    String text;
    // Elements are taken two at a time as key and value; the i + 1 bound stops before a trailing
    // element that has no partner, and an empty vector gives an empty string.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
    {
        if (i != 0)
            text += ", ";
        text += visitor(values[i]);
        text += ':';
        text += visitor(values[i + 1]);
    }
    return text;
}

/// A string value comes back without its quotes and escapes.
String unquoteStringText(const String & text)
{
    // Only text starting with a single quote is unquoted; numbers and other literal texts, and an
    // empty text, come back unchanged, while 'abc' becomes abc.
    if (text.empty() || text.front() != '\'')
        return text;
    String unquoted;
    ReadBufferFromOwnString buf(text);
    readQuotedString(unquoted, buf);
    return unquoted;
}

}

String ParameterFieldVisitorToString::operator()(const FieldVal & value) const
{
    // Only the three collection types are rewritten with client-style brackets; their elements
    // keep the toString form, so a tuple of 1 and 'a' becomes (1, 'a') with the string still
    // quoted.
    switch (value.getType())
    {
        case FieldVal::Types::Array:
            return "[" + joinTexts(value.get<Array>(), *this) + "]";
        case FieldVal::Types::Tuple:
            return "(" + joinTexts(value.get<Tuple>(), *this) + ")";
        case FieldVal::Types::Map:
            return "{" + mapText(value.get<Map>(), *this) + "}";
        default:
            return toString(value);
    }
}

/// identifier | literal | collection of literals
bool parseParameterValueIntoString(IParser::Pos & pos, String & value, Expected & expected)
{
    ASTPtr node;
    // Order matters: a bare name is read as an identifier and stored as its name before the
    // literal and collection parsers are tried.
    if (ParserCompoundIdentifier(false).parse(pos, node, expected))
    {
        value = node->Cast<ASTIdentifier>().name();
        return true;
    }
    if (ParserLiteral().parse(pos, node, expected))
    {
        // A scalar literal is printed with toString and a string is then unquoted, so 'abc' is
        // stored as abc while 42 stays 42.
        value = unquoteStringText(toString(node->Cast<ASTLiteral>()._value));
        return true;
    }
    if (ParserAllCollectionsOfLiterals(true).parse(pos, node, expected))
    {
        value = ParameterFieldVisitorToString()(node->Cast<ASTLiteral>()._value);
        return true;
    }
    return false;
}

const char * ParserLiteralOrMap::getName() const
{
    return "literal or map";
}

/// literal | { 'key': 'value', ... }
bool ParserLiteralOrMap::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (ParserLiteral().parse(pos, node, expected))
        return true;

    if (!ParserToken(TokenType::OpeningCurlyBrace).ignore(pos, expected))
        return false;

    Map map;
    ParserStringLiteral string_literal;
    // Empty braces yield an empty map. A comma is needed before every entry but the first, and a
    // comma just before the closing brace fails because a string key must follow it.
    while (!ParserToken(TokenType::ClosingCurlyBrace).ignore(pos, expected))
    {
        if (!map.empty() && !ParserToken(TokenType::Comma).ignore(pos, expected))
            return false;

        ASTPtr key;
        ASTPtr value;
        if (!string_literal.parse(pos, key, expected) || !ParserToken(TokenType::Colon).ignore(pos, expected)
            || !string_literal.parse(pos, value, expected))
            return false;

        map.push_back(Tuple{key->Cast<ASTLiteral>()._value, value->Cast<ASTLiteral>()._value});
    }

    node = std::make_shared<ASTLiteral>(FieldVal(std::move(map)));
    return true;
}

const char * ParserSetQuery::getName() const
{
    return "set query";
}

/// name = param_value | name = DEFAULT | name = TRUE|FALSE | name = function(...) | name = literal_or_map
bool ParserSetQuery::parseNameValuePairWithParameterOrDefault(SettingChange & change, String & default_setting,
                                                              std::pair<String, String> & parameter, Pos & pos,
                                                              Expected & expected)
{
    ASTPtr name_node;
    if (!ParserCompoundIdentifier(false).parse(pos, name_node, expected))
        return false;
    if (!ParserToken(TokenType::Equals).ignore(pos, expected))
        return false;

    String name;
    tryGetIdentifierNameInto(name_node.get(), name);

    // The parameter path is checked before DEFAULT, TRUE and FALSE, so the value of a param_ name
    // is always read through parseParameterValueIntoString.
    if (name.starts_with(query_parameter_prefix))
    {
        String parameter_name = name.substr(query_parameter_prefix.size());
        // Only the bare prefix, as in param_ = 1, leaves an empty name; this throws instead of
        // returning false.
        if (parameter_name.empty())
            throw InternalException("Parameter name cannot be empty");
        String value;
        if (!parseParameterValueIntoString(pos, value, expected))
            return false;
        parameter = {std::move(parameter_name), std::move(value)};
        return true;
    }

    if (ParserKeyword("DEFAULT").ignore(pos, expected))
    {
        default_setting = std::move(name);
        return true;
    }
    if (ParserKeyword("TRUE").ignore(pos, expected))
    {
        change = SettingChange(name, FieldVal(UInt64(1)));
        return true;
    }
    if (ParserKeyword("FALSE").ignore(pos, expected))
    {
        change = SettingChange(name, FieldVal(UInt64(0)));
        return true;
    }

    /// A function call is accepted; as no call converts to a setting value,
    /// the setting is recorded with a Null value.
    ASTPtr value;
    if (ParserFunction(true, false).parse(pos, value, expected))
    {
        change = SettingChange(name, FieldVal());
        return true;
    }

    if (!ParserLiteralOrMap().parse(pos, value, expected))
        return false;
    change = SettingChange(name, value->Cast<ASTLiteral>()._value);
    return true;
}

/// SET name = value, ...   (without SET when only the list is read)
bool ParserSetQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    SelectWithUnionOutcomes subquery_outcomes(pos._tokens);

    // With _parse_only_internals the list starts at once and no SET keyword is read, and such a
    // query is later marked as not standalone.
    if (!_parse_only_internals)
    {
        if (!ParserKeyword("SET").ignore(pos, expected))
            return false;
        // SET followed by TRANSACTION is refused here rather than read as a setting list.
        if (ParserKeyword("TRANSACTION").ignore(pos, expected))
            return false;
    }

    SettingsChanges changes;
    std::vector<String> default_settings;
    NameToNameVector query_parameters;

    bool first = true;
    while (true)
    {
        // The first assignment needs no comma; after it, a missing comma ends the list, while a
        // failed assignment after a comma fails the whole query.
        if (!first && !ParserToken(TokenType::Comma).ignore(pos, expected))
            break;
        first = false;

        SettingChange change;
        String default_setting;
        std::pair<String, String> parameter;
        if (!parseNameValuePairWithParameterOrDefault(change, default_setting, parameter, pos, expected))
            return false;

        // Exactly one output is filled per assignment. Empty parameter names throw, so a non-empty
        // parameter name alone identifies the parameter case.
        if (!parameter.first.empty())
            query_parameters.push_back(std::move(parameter));
        else if (!default_setting.empty())
            default_settings.push_back(std::move(default_setting));
        else
            changes.push_back(std::move(change));
    }

    auto query = std::make_shared<ASTSetQuery>();
    query->_is_standalone = !_parse_only_internals;
    query->_changes = std::move(changes);
    query->_default_settings = std::move(default_settings);
    query->_query_parameters = std::move(query_parameters);
    node = std::move(query);
    return true;
}

}
