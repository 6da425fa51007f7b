// Select-list wildcards: *, t.*, COLUMNS(...), t.COLUMNS(...), and the
// APPLY, EXCEPT and REPLACE transformers that may follow each of them.

#include "common/exception.h"
#include "parser/ast_asterisk.h"
#include "parser/ast_columns_match.h"
#include "parser/ast_columns_transformers.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"

namespace vexo::sql
{

using ColumnTransformer = ParserColumnsTransformers::ColumnTransformer;

// NOLINTNEXTLINE(cert-err58-cpp): three enum values; only start-up allocation could fail
const ColumnTransformers ParserColumnsTransformers::AllTransformers{ColumnTransformer::APPLY, ColumnTransformer::EXCEPT,
                                                                    ColumnTransformer::REPLACE};

namespace
{

// Consumes one token of `type`; on a mismatch ParserToken records the token's name in `expected`
// and the position does not move.
bool parseToken(IParser::Pos & pos, TokenType type, Expected & expected)
{
    return ParserToken(type).ignore(pos, expected);
}

// A string literal's value.
bool parseStringLiteralValue(IParser::Pos & pos, String & value, Expected & expected)
{
    ASTPtr literal;
    if (!ParserStringLiteral().parse(pos, literal, expected))
        return false;
    // Only reached after the string-literal rule succeeded, which is why the node is cast to
    // ASTLiteral without a check.
    value = literal->Cast<ASTLiteral>()._value.safeGet<String>();
    return true;
}

// transformer transformer ...: the list, or empty when none follows
ASTPtr parseTransformerSequence(IParser::Pos & pos, Expected & expected, ColumnTransformers allowed)
{
    /// One parser object for the whole sequence: STRICT stays in force for what follows it.
    ParserColumnsTransformers transformers_parser(allowed, false);
    auto list = std::make_shared<ASTColumnsTransformerList>();
    ASTPtr transformer;
    // The loop ends at the first position where no allowed transformer parses, including one whose
    // keyword matched but whose body failed.
    while (transformers_parser.parse(pos, transformer, expected))
        list->_elements.push_back(transformer);
    // A null pointer stands for no transformers, so `*` alone leaves `_transformers` null, while
    // `* EXCEPT a APPLY f` gives a list of two.
    return list->_elements.empty() ? ASTPtr{} : list;
}

// ( column, ... ) | ( 'regexp' ), then transformers
bool parseColumnsMatcherBody(IParser::Pos & pos, ASTPtr & node, Expected & expected, ColumnTransformers allowed)
{
    if (!parseToken(pos, TokenType::OpeningRoundBracket, expected))
        return false;

    ASTPtr column_list;
    String pattern;
    ParserList columns_parser(std::make_unique<ParserCompoundIdentifier>(true),
                              std::make_unique<ParserToken>(TokenType::Comma), false);
    // The column list is tried first, and the string literal only when the list fails: COLUMNS(a,
    // b.c) gives a list and COLUMNS('^x') gives a pattern; if neither parses, the rule fails.
    if (!columns_parser.parse(pos, column_list, expected) && !parseStringLiteralValue(pos, pattern, expected))
        return false;

    if (!parseToken(pos, TokenType::ClosingRoundBracket, expected))
        return false;

    // Transformers are read only after the closing bracket and may be null.
    ASTPtr transformers = parseTransformerSequence(pos, expected, allowed);
    // The list form is chosen whenever a column list was read; otherwise the pattern from the
    // literal is used.
    if (column_list)
    {
        auto matcher = std::make_shared<ASTColumnsListMatcher>();
        matcher->_column_list = column_list;
        matcher->_transformers = transformers;
        node = matcher;
    }
    else
    {
        /// Only kept here; the pattern is compiled where the matcher is used.
        auto matcher = std::make_shared<ASTColumnsRegexpMatcher>();
        matcher->_original_pattern = std::move(pattern);
        matcher->_transformers = transformers;
        node = matcher;
    }
    return true;
}

// A node made by "->": the engine's lambda nodes carry the general
// information under the name "lambda", other producers may give F_Lambda.
bool isLambda(const ASTPtr & node)
{
    // Rejects non-function nodes and functions without info before the cast below.
    if (node->_kind != T_Function || !node->Cast<ASTFunction>()._func_info)
        return false;
    const auto & info = *node->Cast<ASTFunction>()._func_info;
    if (info._kind == F_Lambda)
        return true;
    // An F_General info is cast to GeneralFunctionInfo to read its name.
    return info._kind == F_General && static_cast<const GeneralFunctionInfo &>(info)._func_name == "lambda";
}

// The lambda x -> expr of APPLY: the name of its one argument; checks its shape.
String lambdaArgumentName(const ASTFunction & lambda)
{
    // The lambda must have exactly two arguments: a parameter tuple first, then the body.
    const auto & arguments = lambda._func_info->_arguments->Cast<ASTExpressionList>()._children;
    if (arguments.size() != 2)
        throw InternalException("lambda requires two arguments");

    const auto & params_function = arguments[0]->Cast<ASTFunction>();
    // These checks throw InternalException instead of returning false, so a malformed lambda
    // aborts the parse rather than falling back to the function-name form of APPLY.
    if (!params_function._func_info || params_function.GetFunctionType() != F_Tuple)
        throw InternalException("First argument of lambda must be a tuple");

    const auto & params = params_function._func_info->_arguments->Cast<ASTExpressionList>()._children;
    // A lambda with more than one parameter, such as `(x, y) -> x + y`, throws here.
    if (params.size() != 1)
        throw InternalException("APPLY column transformer can only accept lambda with one argument");

    // A query-parameter identifier has an empty name, so it is rejected here.
    String name = params[0]->Cast<ASTIdentifier>().name();
    if (name.empty())
        throw InternalException("lambda argument declarations must be identifiers");
    return name;
}

// compound_identifier, read through `shared` when given
bool readCompoundIdentifier(CompoundIdentifierOnce * shared, IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // A shared CompoundIdentifierOnce reads the name on its first call and then replays the stored
    // node and end position, so rules given the same object do not scan the name again.
    if (shared)
        return shared->parse(pos, node, expected);
    return ParserCompoundIdentifier(true).parse(pos, node, expected);
}

// expr AS name
bool parseReplacement(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr expression;
    ASTPtr name;
    // AS is required here; the expression becomes the Replacement's only child and the alias is
    // kept as a string.
    if (!ParserExpression().parse(pos, expression, expected) || !parseKeyword(pos, "AS", expected)
        || !ParserIdentifier().parse(pos, name, expected))
        return false;

    auto replacement = std::make_shared<ASTColumnsReplaceTransformer::Replacement>();
    replacement->_name = name->Cast<ASTIdentifier>().name();
    replacement->_children.push_back(expression);
    node = replacement;
    return true;
}

}

// * [transformers]
bool ParserAsterisk::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The token type is checked directly, so a non-asterisk token records nothing in `expected`.
    if (pos->_type != TokenType::Asterisk)
        return false;
    ++pos;

    auto asterisk = std::make_shared<ASTAsterisk>();
    asterisk->_transformers = parseTransformerSequence(pos, expected, _allowed_transformers);
    node = asterisk;
    return true;
}

// compound_identifier . * [transformers]
bool ParserQualifiedAsterisk::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr qualifier;
    if (!readCompoundIdentifier(_qualifier, pos, qualifier, expected))
        return false;
    if (!parseToken(pos, TokenType::Dot, expected) || !parseToken(pos, TokenType::Asterisk, expected))
        return false;

    auto asterisk = std::make_shared<ASTQualifiedAsterisk>();
    asterisk->_qualifier = qualifier;
    // A qualified asterisk always allows all three transformers, whatever the rule was built with.
    asterisk->_transformers = parseTransformerSequence(pos, expected, ParserColumnsTransformers::AllTransformers);
    node = asterisk;
    return true;
}

// COLUMNS ( ... ) [transformers]
bool ParserColumnsMatcher::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!parseKeyword(pos, "COLUMNS", expected))
        return false;
    return parseColumnsMatcherBody(pos, node, expected, _allowed_transformers);
}

// qualifier . COLUMNS ( ... ) [transformers]
bool ParserQualifiedColumnsMatcher::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr compound;
    if (!readCompoundIdentifier(_compound, pos, compound, expected))
        return false;

    auto & identifier = compound->Cast<ASTIdentifier>();
    // The compound-identifier rule reads `t.COLUMNS` as one dotted name, so COLUMNS is recognised
    // as its last part. For example, db.t.COLUMNS has parts db, t, COLUMNS, and the qualifier
    // becomes db.t. The comparison is case-sensitive, and a one-part COLUMNS is left to
    // ParserColumnsMatcher.
    if (identifier._name_parts.size() < 2 || identifier._name_parts.back() != "COLUMNS")
        return false;

    auto parts = identifier._name_parts;
    parts.pop_back();
    // The parameter nodes of the name are copied whole to the qualifier.
    ASTPtrs params = identifier._name_params;
    auto qualifier = std::make_shared<ASTIdentifier>(std::move(parts), false, std::move(params));

    ASTPtr body;
    if (!parseColumnsMatcherBody(pos, body, expected, _allowed_transformers))
        return false;

    // The unqualified node built by the shared body is rebuilt as its qualified counterpart, with
    // the same column list or pattern and the same transformers.
    if (body->_kind == T_ColumnsListMatch)
    {
        auto & list_matcher = body->Cast<ASTColumnsListMatcher>();
        auto matcher = std::make_shared<ASTQualifiedColumnsListMatcher>();
        matcher->_qualifier = qualifier;
        matcher->_column_list = list_matcher._column_list;
        matcher->_transformers = list_matcher._transformers;
        node = matcher;
        return true;
    }
    if (body->_kind == T_ColumnsRegexpMatch)
    {
        auto & regexp_matcher = body->Cast<ASTColumnsRegexpMatcher>();
        auto matcher = std::make_shared<ASTQualifiedColumnsRegexpMatcher>();
        // The pattern and matcher are carried over from the unqualified node through its
        // accessors.
        matcher->setPattern(regexp_matcher.getPattern(), false);
        matcher->setMatcher(ColumnMatcherPtr(regexp_matcher.getMatcher()));
        matcher->_qualifier = qualifier;
        matcher->_transformers = regexp_matcher._transformers;
        node = matcher;
        return true;
    }
    // parseColumnsMatcherBody builds only the two kinds handled above.
    throw InternalException("Qualified COLUMNS matcher expected to be list or regexp");
}

// APPLY | EXCEPT [STRICT] | REPLACE [STRICT], each when allowed
bool ParserColumnsTransformers::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Each keyword is tried only when it is allowed, so a disallowed keyword is neither consumed
    // nor recorded. Once a keyword matches, the result is whatever its sub-parser returns.
    if (_allowed_transformers.isSet(ColumnTransformer::APPLY) && parseKeyword(pos, "APPLY", expected))
        return parseApply(pos, node, expected);
    if (_allowed_transformers.isSet(ColumnTransformer::EXCEPT) && parseKeyword(pos, "EXCEPT", expected))
        return parseExcept(pos, node, expected);
    if (_allowed_transformers.isSet(ColumnTransformer::REPLACE) && parseKeyword(pos, "REPLACE", expected))
        return parseReplace(pos, node, expected);
    return false;
}

// APPLY lambda | APPLY name[(params)] | APPLY(lambda | name[(params)] [, 'prefix'])
bool ParserColumnsTransformers::parseApply(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The bracketed form also allows a column-name prefix after a comma.
    const bool with_brackets = parseToken(pos, TokenType::OpeningRoundBracket, expected);

    auto transformer = std::make_shared<ASTColumnsApplyTransformer>();

    const Pos before_expression = pos;
    ASTPtr expression;
    bool is_lambda = false;
    // The expression is tried first. When it is not a lambda (for example `APPLY sum`), the
    // position is rewound and the name form is parsed instead.
    if (ParserExpression().parse(pos, expression, expected) && isLambda(expression))
    {
        transformer->_lambda_arg = lambdaArgumentName(expression->Cast<ASTFunction>());
        transformer->_lambda = expression;
        is_lambda = true;
    }

    if (!is_lambda)
    {
        pos = before_expression;
        ASTPtr name;
        if (!ParserIdentifier().parse(pos, name, expected))
            return false;
        transformer->_func_name = name->Cast<ASTIdentifier>().name();

        // Optional parameters in brackets, as in `APPLY quantile(0.9)`.
        if (parseToken(pos, TokenType::OpeningRoundBracket, expected))
        {
            if (!ParserExpressionList(false).parse(pos, transformer->_parameters, expected))
                return false;
            if (!parseToken(pos, TokenType::ClosingRoundBracket, expected))
                return false;
        }
    }

    if (with_brackets)
    {
        // The prefix is optional, but a comma must be followed by a string: `APPLY(f, 'p_')` sets
        // the prefix to p_, and `APPLY(f, g)` fails.
        if (parseToken(pos, TokenType::Comma, expected)
            && !parseStringLiteralValue(pos, transformer->_column_name_prefix, expected))
            return false;
        if (!parseToken(pos, TokenType::ClosingRoundBracket, expected))
            return false;
    }

    node = transformer;
    return true;
}

// EXCEPT [STRICT] (name, ...) | EXCEPT [STRICT] ('regexp') | EXCEPT [STRICT] name | EXCEPT [STRICT] 'regexp'
bool ParserColumnsTransformers::parseExcept(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The flag is set on the member and is not cleared afterwards. Within one sequence, `* EXCEPT
    // STRICT a REPLACE 1 AS b` therefore also makes the REPLACE strict.
    if (parseKeyword(pos, "STRICT", expected))
        _is_strict = true;

    // Empty quoted names are accepted here, and query parameters are not.
    ParserIdentifier identifier_parser(true, false);
    ASTPtrs columns;
    String pattern;
    bool with_pattern = false;

    // Reads one name or, if that fails, one string pattern; `with_pattern` records which of the
    // two was read.
    auto parse_first = [&] {
        ASTPtr column;
        if (identifier_parser.parse(pos, column, expected))
        {
            columns.push_back(column);
            return true;
        }
        with_pattern = parseStringLiteralValue(pos, pattern, expected);
        return with_pattern;
    };

    if (parseToken(pos, TokenType::OpeningRoundBracket, expected))
    {
        if (!parse_first())
            return false;
        // A bracketed pattern must stand alone: `('a', 'b')` fails at the closing-bracket check.
        if (!with_pattern)
        {
            /// A comma without a name after it is left for the closing bracket check.
            while (true)
            {
                const Pos before_comma = pos;
                ASTPtr column;
                if (!parseToken(pos, TokenType::Comma, expected) || !identifier_parser.parse(pos, column, expected))
                {
                    // Rewinds to before the comma so that the closing-bracket check sees it.
                    pos = before_comma;
                    break;
                }
                columns.push_back(column);
            }
        }
        if (!parseToken(pos, TokenType::ClosingRoundBracket, expected))
            return false;
    }
    else if (!parse_first())
        return false;

    auto transformer = std::make_shared<ASTColumnsExceptTransformer>();
    // The node holds either the pattern or the column names, never both.
    if (with_pattern)
        transformer->setPattern(std::move(pattern));
    else
        transformer->_children = std::move(columns);
    // Records the strictness in force at this point, which may come from an earlier STRICT.
    transformer->_is_strict = _is_strict;
    node = transformer;
    return true;
}

// REPLACE [STRICT] (expr AS name, ...) | REPLACE [STRICT] expr AS name
bool ParserColumnsTransformers::parseReplace(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (parseKeyword(pos, "STRICT", expected))
        _is_strict = true;

    ASTPtrs replacements;
    ASTPtr replacement;
    // Either a bracketed list of at least one replacement or a single unbracketed one.
    if (parseToken(pos, TokenType::OpeningRoundBracket, expected))
    {
        if (!parseReplacement(pos, replacement, expected))
            return false;
        replacements.push_back(replacement);
        while (true)
        {
            const Pos before_comma = pos;
            // A comma not followed by a full replacement is rewound, so `(e AS a,)` fails at the
            // closing bracket.
            if (!parseToken(pos, TokenType::Comma, expected) || !parseReplacement(pos, replacement, expected))
            {
                pos = before_comma;
                break;
            }
            replacements.push_back(replacement);
        }
        if (!parseToken(pos, TokenType::ClosingRoundBracket, expected))
            return false;
    }
    else
    {
        if (!parseReplacement(pos, replacement, expected))
            return false;
        replacements.push_back(replacement);
    }

    auto transformer = std::make_shared<ASTColumnsReplaceTransformer>();
    transformer->_children = std::move(replacements);
    transformer->_is_strict = _is_strict;
    node = transformer;
    return true;
}

}
