// Identifier rules: plain, quoted and parameter names, dotted names, aliases,
// {name:type} substitutions, @@ variables and string literals as table names.

#include <strings.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/buffer/read_buffer_from_memory.h"
#include "common/exception.h"
#include "common/read_helpers.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_query_parameter.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/tree_budget.h"
#include "parser/expression_list_parsers.h"
#include "parser/parser_data_type.h"

namespace vexo::sql
{

namespace
{

// Decodes a backquoted or double-quoted name; false when the quoting is broken.
bool readQuotedName(const Token & token, String & name)
{
    try
    {
        ReadBufferFromMemory buf(token._begin, token.size());
        if (*token._begin == '`')
            readBackQuotedStringWithSQLStyle(name, buf);
        else
            readDoubleQuotedStringWithSQLStyle(name, buf);
        return true;
    }
    catch (const Exception &)
    {
        return false;
    }
}

// "{" name ":", with the opening brace under the position
bool parseParameterHead(IParser::Pos & pos, String & name, Expected & expected)
{
    ++pos;
    if (pos->_type != TokenType::BareWord)
    {
        expected.add(pos, "substitution name (identifier)");
        return false;
    }
    name.assign(pos->_begin, pos->_end);
    ++pos;

    if (pos->_type != TokenType::Colon)
    {
        expected.add(pos, "colon between name and type");
        return false;
    }
    ++pos;
    return true;
}

bool parseClosingCurlyBrace(IParser::Pos & pos, Expected & expected)
{
    if (pos->_type != TokenType::ClosingCurlyBrace)
    {
        expected.add(pos, "closing curly brace");
        return false;
    }
    ++pos;
    return true;
}

// { name : Identifier }, with the opening brace under the position: the parameter node
bool parseIdentifierParameter(IParser::Pos & pos, ASTPtr & param, Expected & expected)
{
    String name;
    if (!parseParameterHead(pos, name, expected))
        return false;

    if (pos->_type != TokenType::BareWord)
    {
        expected.add(pos, "substitution type (identifier)");
        return false;
    }
    String type(pos->_begin, pos->_end);
    ++pos;
    if (type != "Identifier")
    {
        expected.add(pos, "substitution type (identifier)");
        return false;
    }

    if (!parseClosingCurlyBrace(pos, expected))
        return false;
    param = std::make_shared<ASTQueryParameter>(name, type);
    return true;
}

// What ParserIdentifier reads: a name, or a query parameter (`param` set,
// the name empty), and the quote that enclosed the name (0 when bare). The
// position may have moved when it fails.
bool readIdentifier(IParser::Pos & pos, Expected & expected, bool allow_empty_identifier, bool allow_query_parameter,
                    String & name, ASTPtr & param, char & quote)
{
    const Token token = *pos;
    if (token._type == TokenType::QuotedIdentifier)
    {
        if (!readQuotedName(token, name))
            return false;
        if (name.empty() && !allow_empty_identifier)
            return false;
        quote = *token._begin;
        ++pos;
        return true;
    }
    if (token._type == TokenType::BareWord)
    {
        name.assign(token._begin, token._end);
        ++pos;
        return true;
    }
    if (allow_query_parameter && token._type == TokenType::OpeningCurlyBrace)
        return parseIdentifierParameter(pos, param, expected);
    return false;
}

// One part of a compound identifier, recorded as the identifier rule
// records it; `quote` is set to the part's quote.
bool readIdentifierPart(IParser::Pos & pos, Expected & expected, bool allow_query_parameter,
                        std::vector<String> & parts, ASTPtrs & params, char & quote)
{
    expected.add(pos, StaticText::fromStaticStorage(ParserIdentifier().getName()));
    String name;
    ASTPtr param;
    if (!readIdentifier(pos, expected, false, allow_query_parameter, name, param, quote))
        return false;
    parts.push_back(std::move(name));
    if (param)
        params.push_back(std::move(param));
    return true;
}

// The dot between the parts of a compound identifier, recorded as the token rule records it.
bool readPartSeparator(IParser::Pos & pos, Expected & expected)
{
    ParserToken dot(TokenType::Dot);
    expected.add(pos, StaticText::fromStaticStorage(dot.getName()));
    if (pos->_type != TokenType::Dot)
    {
        expected.add(pos, StaticText::fromStaticStorage(getTokenName(TokenType::Dot)));
        return false;
    }
    ++pos;
    return true;
}

/// The restricted alias words as views, sorted, for a binary search.
struct RestrictedWords
{
    static constexpr size_t LONGEST = 16;

    RestrictedWords()
    {
        for (const char * const * word = ParserAlias::_restricted_keywords; *word; ++word)
            words.emplace_back(*word);
        std::sort(words.begin(), words.end());
    }

    std::vector<std::string_view> words;
};

/// Whether `name`, up to its first NUL byte and with ASCII letters in any
/// case, is a restricted alias word. It runs at every alias attempt, so the
/// name is folded once and searched for, not compared with each word.
bool isRestrictedAlias(const String & name)
{
    static const RestrictedWords restricted;
    const std::string_view text(name.c_str());
    if (text.size() > RestrictedWords::LONGEST)
        return false;
    char folded[RestrictedWords::LONGEST];
    for (size_t i = 0; i < text.size(); ++i)
        folded[i] = (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    return std::binary_search(restricted.words.begin(), restricted.words.end(), std::string_view(folded, text.size()));
}

}

// name | `name` | "name" | {p:Identifier}
bool ParserIdentifier::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String name;
    ASTPtr param;
    char quote = 0;
    if (!readIdentifier(pos, expected, _allow_empty_identifier, _allow_query_parameter, name, param, quote))
        return false;
    auto identifier = std::make_shared<ASTIdentifier>(name, std::move(param));
    identifier->_quote = quote;
    node = std::move(identifier);
    return true;
}

namespace
{
/// What each part of a compound name after the first is counted as against
/// the parse's allowance (tree_budget.h): the identifier node holds all
/// parts, however many, in a vector of strings.
constexpr int64_t NAME_PART_BYTES = 2 * static_cast<int64_t>(sizeof(String));
}

// identifier [. identifier ...], through the list rule
bool ParserCompoundIdentifier::parseAsList(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr list;
    ParserList parts_parser(std::make_unique<ParserIdentifier>(false, _allow_query_parameter),
                            std::make_unique<ParserToken>(TokenType::Dot), false, '.');
    if (!parts_parser.parse(pos, list, expected))
        return false;

    std::vector<String> parts;
    ASTPtrs params;
    TreeCharge extra_parts;
    const auto & children = list->Cast<ASTExpressionList>()._children;
    for (const auto & child : children)
    {
        if (!parts.empty())
            extra_parts.add(NAME_PART_BYTES);
        const auto & part = child->Cast<ASTIdentifier>();
        parts.push_back(part.name());
        if (part.name().empty())
            params.push_back(part.getParam());
    }

    auto identifier = std::make_shared<ASTIdentifier>(std::move(parts), false, std::move(params));
    identifier->_quote = children.front()->Cast<ASTIdentifier>()._quote;
    identifier->_parts_charge = HeldTreeCharge(std::move(extra_parts));
    node = std::move(identifier);
    return true;
}

// identifier [. identifier ...]
bool ParserCompoundIdentifier::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// The list rule and its part rules go two levels deeper, which throws
    /// beyond the limit: only within it are their steps taken here, with
    /// the same descriptions recorded, and no node built per part.
    if (pos._max_depth != 0 && pos._depth + 2 > pos._max_depth)
        return parseAsList(pos, node, expected);

    expected.add(pos, StaticText::fromStaticStorage(ParserList::description));
    std::vector<String> parts;
    ASTPtrs params;
    char first_quote = 0;
    if (!readIdentifierPart(pos, expected, _allow_query_parameter, parts, params, first_quote))
        return false;
    TreeCharge extra_parts;
    while (true)
    {
        const Pos before_separator = pos;
        if (!readPartSeparator(pos, expected))
            break;
        char quote = 0;
        if (!readIdentifierPart(pos, expected, _allow_query_parameter, parts, params, quote))
        {
            pos = before_separator;
            break;
        }
        extra_parts.add(NAME_PART_BYTES);
    }
    auto identifier = std::make_shared<ASTIdentifier>(std::move(parts), false, std::move(params));
    identifier->_quote = first_quote;
    identifier->_parts_charge = HeldTreeCharge(std::move(extra_parts));
    node = std::move(identifier);
    return true;
}

// compound_identifier, read on the first call only
bool CompoundIdentifierOnce::parse(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!_read)
    {
        _read = true;
        _matched = ParserCompoundIdentifier(true).parse(pos, _node, expected);
        if (_matched)
            _end = pos;
        node = _node;
        return _matched;
    }
    if (!_matched)
        return false;
    const uint32_t depth = pos._depth;
    pos = *_end;
    pos._depth = depth;
    node = _node;
    return true;
}

// identifier, read into a string
bool ParserSqlCommonName(IParser::Pos & pos, Expected & expected, String & name, bool allow_empty_identifier)
{
    ASTPtr node;
    if (!ParserIdentifier(allow_empty_identifier, false).parse(pos, node, expected))
        return false;
    name = node->Cast<ASTIdentifier>().name();
    return true;
}

const char * const ParserAlias::_restricted_keywords[] = {
    "ALL",   "ANTI",   "ANY",    "ARRAY",  "ASOF",      "BETWEEN",  "CROSS", "PASTE",  "FINAL", "FORMAT",   "FROM",
    "FULL",  "GLOBAL", "GROUP",  "HAVING", "ILIKE",     "INNER",    "INTO",  "JOIN",   "LEFT",  "LIKE",     "LIMIT",
    "NOT",   "OFFSET", "ON",     "ONLY",   "ORDER",     "PREWHERE", "RIGHT", "SAMPLE", "SEMI",  "SETTINGS", "UNION",
    "USING", "WHERE",  "WINDOW", "WITH",   "INTERSECT", "EXCEPT",   "ELSE",  nullptr,
};

// AS identifier | identifier (not a restricted word unless quoted)
bool ParserAlias::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    const bool has_as_word = parseKeyword(pos, "AS", expected);
    if (!has_as_word && !_allow_alias_without_as_keyword)
        return false;

    const TokenType alias_token = pos->_type;
    if (!ParserIdentifier().parse(pos, node, expected))
        return false;

    /// Without AS a bare clause word belongs to the clause, not to the element.
    if (!has_as_word && alias_token != TokenType::QuotedIdentifier
        && isRestrictedAlias(node->Cast<ASTIdentifier>().name()))
        return false;
    return true;
}

// element [[AS] alias]
bool ParserWithOptionalAlias::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!_elem_parser->parse(pos, node, expected))
        return false;

    /// `SELECT FROM t`-like input: the word FROM is no alias of the element FROM.
    bool allow_without_as = _allow_alias_without_as_keyword;
    if (allow_without_as && node && node->_kind == T_Identifier
        && strcasecmp(node->Cast<ASTIdentifier>().name().c_str(), "FROM") == 0)
        allow_without_as = false;

    ASTPtr alias_node;
    if (!ParserAlias(allow_without_as).parse(pos, alias_node, expected))
        return true;

    /// Function, identifier, literal, subquery and alias nodes carry an alias.
    if (trySetNodeAlias(node, alias_node->Cast<ASTIdentifier>().name()))
        return true;

    expected.add(pos, "alias cannot be here");
    return false;
}

// { name : type }
bool ParserSubstitution::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String name;
    if (pos->_type != TokenType::OpeningCurlyBrace || !parseParameterHead(pos, name, expected))
        return false;

    const Pos type_begin = pos;
    ASTPtr type_node;
    if (!ParserDataType().parse(pos, type_node, expected))
    {
        expected.add(pos, "substitution type");
        return false;
    }
    /// The type as written: from its first token up to the token after it.
    String type(type_begin->_begin, pos->_begin);

    if (!parseClosingCurlyBrace(pos, expected))
        return false;
    node = std::make_shared<ASTQueryParameter>(std::move(name), std::move(type));
    return true;
}

// @@name | @@scope.name
bool ParserMySQLGlobalVariable::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (pos->_type != TokenType::DoubleAt)
        return false;
    ++pos;

    if (pos->_type != TokenType::BareWord)
    {
        expected.add(pos, "variable name");
        return false;
    }
    String name(pos->_begin, pos->_end);
    ++pos;

    if (pos->_type == TokenType::Dot)
    {
        ++pos;
        if (pos->_type != TokenType::BareWord)
        {
            expected.add(pos, "variable name");
            return false;
        }
        name.assign(pos->_begin, pos->_end);
        ++pos;
    }

    auto function = makeASTFunction("globalVariable", std::make_shared<ASTLiteral>(FieldVal(name)));
    function->_alias = "@@" + name;
    node = function;
    return true;
}

// 'table name'
bool ParserTableAsStringLiteralIdentifier::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (pos->_type != TokenType::StringLiteral)
        return false;

    String name;
    bool read = false;
    try
    {
        ReadBufferFromMemory buf(pos->_begin, pos->size());
        read = tryReadQuotedString(name, buf) && buf.eof();
    }
    catch (const Exception &)
    {
        read = false;
    }
    if (!read)
    {
        expected.add(pos, "string literal");
        return false;
    }
    if (name.empty())
    {
        expected.add(pos, "non-empty string literal");
        return false;
    }

    node = std::make_shared<ASTIdentifier>(name);
    ++pos;
    return true;
}

}
