/*
 * Turns a token stream into an expression tree using a loop over an explicit stack of layers
 * instead of recursive grammar rules. ParserExpressionImpl::parse alternates operand and operator
 * steps. The innermost layer sees each token first and may finish, for example at a closing
 * bracket; its result then becomes an operand of the layer below. Each layer holds operands,
 * pending operators and finished elements, and reduces operators into function nodes by priority,
 * with BETWEEN and IF closed by paired start and finish operators. INTERVAL and CASE save a
 * checkpoint so a failed attempt can be retried with the keyword read another way, and a step
 * budget bounds that back-tracking. The entry parsers only choose the starting layer.
 */
#include "parser/expression_list_parsers.h"

#include <array>
#include <string_view>

#include "common/exception.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_subquery.h"
#include "parser/ast_with_alias.h"
#include "parser/ast_asterisk.h"
#include "parser/ast_columns_match.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_operators.h"
#include "parser/parser_data_type.h"
#include "parser/parser_set_query.h"

namespace vexo::sql
{

namespace
{

/// Takes the place of AND inside a BETWEEN.
// NOLINTNEXTLINE(cert-err58-cpp): a literal; only start-up allocation could fail
const Operator finish_between_operator("", 8, 0, OperatorType::FinishBetween);

/// At operator position these words end the expression.
// NOLINTNEXTLINE(cert-err58-cpp): a literal; only start-up allocation could fail
const std::array<StaticText, 1> overlapping_operators_to_skip = {StaticText("IN PARTITION")};

/// Operand and operator steps allowed per token of input; beyond it the
/// INTERVAL/CASE back-tracking is cut off.
constexpr size_t steps_per_token = 16;
// The reserve is a flat allowance added to the per-token budget, so short expressions still get
// room to back-track.
constexpr size_t steps_reserve = 1024;

// Error tokens count as the end, so the main loop stops there and asks the layers for a result
// instead of trying more steps.
bool isEndOfInput(const IParser::Pos & pos)
{
    return pos->isEnd() || pos->isError();
}

/// Whether a keyword rule at the position fails at its first word: it
/// would record only its text there. The depth it would add is within the
/// limit, so it cannot throw either.
bool keywordFailsAtOnce(const IParser::Pos & pos, StaticText text)
{
    // True only when the depth limit is unlimited (0) or not yet reached, and the token is not the
    // keyword's first word. In that case the caller can skip building and running the keyword
    // rule.
    return (pos._max_depth == 0 || pos._depth < pos._max_depth) && !ParserKeyword::firstWordIs(*pos, text.view());
}

void throwDepthExceeded(const IParser::Pos & pos)
{
    throw InternalException("Maximum parse depth (%d) exceeded. Consider rising max_parser_depth parameter.",
                            static_cast<int>(pos._max_depth));
}

}

/// ---------------------------------------------------------------------------
/// Aliases
/// ---------------------------------------------------------------------------

bool trySetNodeAlias(const ASTPtr & node, const String & alias)
{
    // Only these five node kinds carry an alias. Any other kind, or a null node, gives false, so
    // insertAlias refuses the alias and parseAlias ends without reading it.
    if (!node)
        return false;
    switch (node->_kind)
    {
        case QueryKind::T_Function:
            node->Cast<ASTFunction>()._alias = alias;
            return true;
        case QueryKind::T_Identifier:
            node->Cast<ASTIdentifier>()._alias = alias;
            return true;
        case QueryKind::T_Literal:
            node->Cast<ASTLiteral>()._alias = alias;
            return true;
        case QueryKind::T_Subquery:
            node->Cast<ASTSubquery>()._alias = alias;
            return true;
        case QueryKind::T_WithAlias:
            node->Cast<ASTWithAlias>()._alias = alias;
            return true;
        default:
            return false;
    }
}

/// ---------------------------------------------------------------------------
/// Layer
/// ---------------------------------------------------------------------------

bool Layer::getResult(ASTPtr & node)
{
    // Only a finished layer yields a result. The rest is left to getResultImpl, which bracket,
    // array and tuple layers override.
    if (!_finished)
        return false;
    return getResultImpl(node);
}

bool Layer::getResultImpl(ASTPtr & node)
{
    // The base layer needs exactly one finished element. Zero elements, or a list like `a, b`,
    // gives no result.
    if (_elements.size() != 1)
        return false;
    node = std::move(_elements[0]);
    _elements.clear();
    return true;
}

bool Layer::popOperator(Operator & op)
{
    if (_operators.empty())
        return false;
    op = _operators.back();
    _operators.pop_back();
    refundTree(PENDING_OPERATOR_BYTES);
    return true;
}

bool Layer::popOperand(ASTPtr & op)
{
    if (_operands.empty())
        return false;
    op = std::move(_operands.back());
    _operands.pop_back();
    return true;
}

// Moves the last n operands in their original order, so arguments stay left to right. With
// operands [a, b, c] and n = 2, `asts` receives b then c. With fewer than n operands, nothing is
// moved.
bool Layer::popLastNOperands(ASTPtrs & asts, size_t n)
{
    if (_operands.size() < n)
        return false;
    auto first = _operands.end() - static_cast<std::ptrdiff_t>(n);
    for (auto it = first; it != _operands.end(); ++it)
        asts.push_back(std::move(*it));
    _operands.erase(first, _operands.end());
    return true;
}

OperatorType Layer::previousType() const
{
    return _operators.empty() ? OperatorType::None : _operators.back()._type;
}

// An empty operator stack reports priority 0, below every operator that is pushed.
int Layer::previousPriority() const
{
    return _operators.empty() ? 0 : _operators.back()._priority;
}

// Pending operators are reduced first, so the alias goes on the whole element: in `a + b AS s`,
// the alias lands on plus(a, b). Fails when the element does not reduce to one operand, when the
// alias is not an identifier, or when the node kind takes no alias.
bool Layer::insertAlias(const ASTPtr & alias)
{
    if (!mergeElement(false))
        return false;
    if (_operands.empty())
        return false;
    String name;
    if (!tryGetIdentifierNameInto(alias.get(), name))
        return false;
    return trySetNodeAlias(_operands.back(), name);
}

namespace
{

/// and(greaterOrEquals(x, lo), lessOrEquals(x, hi)) or its negation or(less(x, lo), greater(x, hi)).
ASTPtr makeBetweenOperator(bool negative, ASTPtrs arguments)
{
    // `x BETWEEN 1 AND 5` gives and(greaterOrEquals(x, 1), lessOrEquals(x, 5)). `x NOT BETWEEN 1
    // AND 5` gives or(less(x, 1), greater(x, 5)). The argument list must hold x, lo and hi in that
    // order, which reduceBetween guarantees.
    ASTPtr & x = arguments[0];
    if (negative)
        return makeASTFunction("or", makeASTFunction("less", x, arguments[1]),
                               makeASTFunction("greater", x, arguments[2]));
    return makeASTFunction("and", makeASTFunction("greaterOrEquals", x, arguments[1]),
                           makeASTFunction("lessOrEquals", x, arguments[2]));
}

/// Pops the partner of a FinishBetween and builds the BETWEEN node of the last three operands.
bool reduceBetween(Layer & layer)
{
    // The caller has already popped the FinishBetween. The next operator must be its StartBetween
    // or StartNotBetween partner, and the last three operands are x, lo and hi.
    Operator partner;
    if (!layer.popOperator(partner))
        return false;
    if (partner._type != OperatorType::StartBetween && partner._type != OperatorType::StartNotBetween)
        return false;
    ASTPtrs arguments;
    if (!layer.popLastNOperands(arguments, 3))
        return false;
    layer.pushOperand(makeBetweenOperator(partner._type == OperatorType::StartNotBetween, std::move(arguments)));
    return true;
}

/// Builds op's function node over its last `arity` operands.
bool reduceOperator(Layer & layer, const Operator & op)
{
    // The operator's arity decides how many operands it takes. For mergeable operators,
    // tryParseOperator may have raised that count.
    ASTPtrs arguments;
    if (!layer.popLastNOperands(arguments, static_cast<size_t>(op._arity)))
        return false;
    layer.pushOperand(makeASTFunction(String(op._function_name), std::move(arguments)));
    return true;
}

}

// Reduces all pending operators of the current element into one node. That node goes to
// `_elements` when `push_to_elements` is set, and back onto the operands otherwise. A start
// operator left without its finish fails, so `x BETWEEN 1` or a half-closed IF is rejected. The
// return value says whether nothing of the current element is left once its node is taken. Two
// operands with no operator between them therefore give false, but the node is still moved.
bool Layer::mergeElement(bool push_to_elements)
{
    // Reset so the next element may take its own alias.
    _parsed_alias = false;

    Operator op;
    while (popOperator(op))
    {
        switch (op._type)
        {
            case OperatorType::StartBetween:
            case OperatorType::StartNotBetween:
            case OperatorType::StartIf:
                return false;
            // The finish operator carries the arity and function name, so it is reduced once its
            // StartIf partner has been checked and dropped.
            case OperatorType::FinishIf:
            {
                Operator partner;
                if (!popOperator(partner) || partner._type != OperatorType::StartIf)
                    return false;
                if (!reduceOperator(*this, op))
                    return false;
                break;
            }
            case OperatorType::FinishBetween:
                if (!reduceBetween(*this))
                    return false;
                break;
            default:
                if (!reduceOperator(*this, op))
                    return false;
                break;
        }
    }

    ASTPtr node;
    if (!popOperand(node))
        return false;
    bool res = isCurrentElementEmpty();
    if (push_to_elements)
        _elements.push_back(std::move(node));
    else
        _operands.push_back(std::move(node));
    return res;
}

// Called at `->`. An empty element (`() -> 1`) gives parameters tuple(). Otherwise the element
// must be one operand with no pending operators. A tuple, such as `(x, y)` closed by
// RoundBracketsLayer, is reused as the parameter list; anything else is wrapped, so `x -> x + 1`
// gets tuple(x). Every parameter must be an identifier, so `(1) -> x` fails.
bool Layer::parseLambda()
{
    if (isCurrentElementEmpty())
    {
        pushOperand(makeASTFunction("tuple"));
        return true;
    }
    if (_operands.size() != 1 || !_operators.empty())
        return false;
    if (!mergeElement(true))
        return false;

    const ASTPtr & last = _elements.back();
    if (last->_kind == QueryKind::T_Function && tryGetFunctionType(last) == F_Tuple)
    {
        pushOperand(std::move(_elements.back()));
        _elements.pop_back();
    }
    else
    {
        pushOperand(makeASTFunction("tuple", std::move(_elements)));
        _elements.clear();
    }

    const auto & params
        = _operands.back()->Cast<ASTFunction>()._func_info->_arguments->Cast<ASTExpressionList>()._children;
    for (const auto & param : params)
        if (!param || param->_kind != QueryKind::T_Identifier)
            return false;
    return true;
}

/// ---------------------------------------------------------------------------
/// Generic layers
/// ---------------------------------------------------------------------------

ExpressionLayer::ExpressionLayer(bool is_table_function, bool allow_trailing_commas)
    : Layer(false, false)
    , _allow_trailing_commas(allow_trailing_commas)
{
    // Set after construction because the base constructor does not take this flag. tryParseOperand
    // reads it from the first layer.
    _is_table_function = is_table_function;
}

// Unlike the base layer, this one needs no `_finished`. It reduces its open element itself, so the
// outermost expression can end at any token where the operator step fails.
bool ExpressionLayer::getResult(ASTPtr & node)
{
    if (!mergeElement(true))
        return false;
    if (_elements.size() != 1)
        return false;
    node = std::move(_elements[0]);
    _elements.clear();
    return true;
}

namespace
{

/// Whether a comma before FROM belongs to the list (a column named from) or ends it.
bool trailingCommaEndsList(IParser::Pos pos)
{
    Expected scratch;
    ++pos;
    if (isEndOfInput(pos) || pos->_type == TokenType::Semicolon)
        return true;
    if (!parseKeyword(pos, "FROM", scratch))
        return false;
    if (pos->_type == TokenType::Comma)
        return false;
    if (ParserKeyword("FROM").checkWithoutMoving(pos, scratch))
        return false;
    if (ParserAlias(false).checkWithoutMoving(pos, scratch))
        return false;
    return binaryOperatorIndex().find(pos, scratch) == nullptr;
}

}

// Any comma ends this single expression. Unless it is swallowed as trailing, the comma is left for
// the caller that parses the list.
bool ExpressionLayer::parse(IParser::Pos & pos, Expected & /*expected*/, Action & /*action*/)
{
    if (pos->_type != TokenType::Comma)
        return true;
    _finished = true;
    if (_allow_trailing_commas && trailingCommaEndsList(pos))
        ++pos;
    return true;
}

// A comma marks the brackets as a tuple and closes the current element. An empty element before it
// fails the merge, so `(,a)` is rejected.
bool RoundBracketsLayer::parse(IParser::Pos & pos, Expected & /*expected*/, Action & action)
{
    if (pos->_type == TokenType::Comma)
    {
        action = Action::OPERAND;
        _is_tuple = true;
        ++pos;
        if (!mergeElement(true))
            return false;
    }
    /// Also right after a comma: (a,) is a tuple of one.
    if (pos->_type == TokenType::ClosingRoundBracket)
    {
        action = Action::OPERATOR;
        ++pos;
        if (!isCurrentElementEmpty() && !mergeElement(true))
            return false;
        // A single element becomes a tuple in two cases. One is when it is a tuple literal: `((1,
        // 2))` gives tuple((1, 2)). The other is when `->` follows: `(x) -> ...` gives tuple(x)
        // for parseLambda.
        if (!_is_tuple && _elements.size() == 1)
        {
            const ASTPtr & only = _elements[0];
            if (only->_kind == QueryKind::T_Literal
                && only->Cast<ASTLiteral>()._value.getType() == FieldVal::Types::Tuple)
                _is_tuple = true;
            else if (pos->_type == TokenType::Arrow)
                _is_tuple = true;
        }
        _finished = true;
    }
    return true;
}

bool RoundBracketsLayer::getResultImpl(ASTPtr & node)
{
    if (!_is_tuple && _elements.size() == 1)
    {
        node = std::move(_elements[0]);
        _elements.clear();
        return true;
    }
    node = makeASTFunction("tuple", std::move(_elements));
    _elements.clear();
    return true;
}

// A separator closes the current element, and an empty one fails, as in `f(a,,b)`. At the end
// token, a wholly empty list such as `[]` or `f()` needs no merge. `[a,]` tries to merge an empty
// element and fails.
template <TokenType separator, TokenType end>
bool LayerWithSeparator<separator, end>::parse(IParser::Pos & pos, Expected & /*expected*/, Action & action)
{
    if (pos->_type == separator)
    {
        action = Action::OPERAND;
        ++pos;
        return mergeElement(true);
    }
    if (pos->_type == end)
    {
        action = Action::OPERATOR;
        ++pos;
        bool wholly_empty = isCurrentElementEmpty() && _elements.empty();
        if (!wholly_empty && !mergeElement(true))
            return false;
        _finished = true;
    }
    return true;
}

// The template is defined in this file, so these explicit instantiations provide the comma lists
// closed by round and square brackets.
template class LayerWithSeparator<TokenType::Comma, TokenType::ClosingRoundBracket>;
template class LayerWithSeparator<TokenType::Comma, TokenType::ClosingSquareBracket>;

// `[1, x]` gives array(1, x), and `[]` gives array().
bool ArrayLayer::getResultImpl(ASTPtr & node)
{
    node = makeASTFunction("array", std::move(_elements));
    _elements.clear();
    return true;
}

// Returning false when the closed tuple is followed by `->` stops the engine from taking the tuple
// as an operand there.
bool TupleLayer::parse(IParser::Pos & pos, Expected & expected, Action & action)
{
    if (!RoundSeparatorLayer::parse(pos, expected, action))
        return false;
    return !(_finished && pos->_type == TokenType::Arrow);
}

bool TupleLayer::getResultImpl(ASTPtr & node)
{
    node = makeASTFunction("tuple", std::move(_elements));
    _elements.clear();
    return true;
}

/// ---------------------------------------------------------------------------
/// The engine
/// ---------------------------------------------------------------------------

namespace
{

// One instance per parseExpressionWithLayer call. It holds the sub-rules reused by every operand
// and operator step of that call.
class ParserExpressionImpl
{
public:
    bool parse(LayerPtr start, IParser::Pos & pos, ASTPtr & node, Expected & expected);

private:
    Action tryParseOperand(Layers & layers, IParser::Pos & pos, Expected & expected);
    Action tryParseOperator(Layers & layers, IParser::Pos & pos, Expected & expected);
    Action parseAlias(Layer & layer, IParser::Pos & pos, Expected & expected);
    bool parseTableFunctionOperand(Layers & layers, IParser::Pos & pos, Expected & expected, Action & result);
    bool parseLiteralOperand(IParser::Pos & pos, ASTPtr & node, Expected & expected);
    bool parseSimpleOperand(IParser::Pos & pos, ASTPtr & node, Expected & expected,
                            CompoundIdentifierOnce & identifier);

    ParserCompoundIdentifier _identifier_parser{true};
    ParserNumber _number_parser;
    ParserAsterisk _asterisk_parser{ParserColumnsTransformers::AllTransformers};
    ParserLiteral _literal_parser;
    ParserTupleOfLiterals _tuple_literal_parser;
    ParserArrayOfLiterals _array_literal_parser;
    ParserSubstitution _substitution_parser;
    ParserMySQLGlobalVariable _mysql_global_variable_parser;
    ParserKeyword _any_parser{"ANY"};
    ParserKeyword _all_parser{"ALL"};
    ParserSubquery _subquery_parser;
    ParserColumnsMatcher _columns_matcher_parser{ParserColumnsTransformers::AllTransformers};
};

/// Pushes a layer, keeping the number of open layers within the position's depth limit.
void pushLayer(Layers & layers, LayerPtr layer, const IParser::Pos & pos)
{
    // Counts open layers on top of the position's depth. With a limit of 1000, depth 990 and 10
    // open layers, the next push throws. A limit of 0 means no limit.
    if (pos._max_depth > 0 && pos._depth + layers.size() >= pos._max_depth)
        throwDepthExceeded(pos);
    layers.push_back(std::move(layer));
}

/// [-] literal :: type, at the operand after ".".
bool ParseCastExpression(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // Used only right after the tuple-element dot. The minus branch reads `-1` in `t.-1` as one
    // literal rather than as a unary minus.
    if (ParserCastOperator().parse(pos, node, expected))
        return true;
    if (pos->_type == TokenType::Minus)
        return ParserLiteral().parse(pos, node, expected);
    return false;
}

/// A COLUMNS(a, b) matcher after "expr.": the list matcher has no room for
/// the qualifier, so it becomes the qualified form.
ASTPtr qualifyColumnsListMatcher(const ASTPtr & matcher, ASTPtr qualifier)
{
    // Only called for list matchers; the asterisk and regexp kinds are handled before the call.
    // The column list and transformers are shared with the new node.
    auto & list_matcher = matcher->Cast<ASTColumnsListMatcher>();
    auto qualified = std::make_shared<ASTQualifiedColumnsListMatcher>();
    qualified->_qualifier = std::move(qualifier);
    qualified->_column_list = list_matcher._column_list;
    qualified->_transformers = list_matcher._transformers;
    return qualified;
}

/// keyword 'string' into function(string); nothing read when no string follows the word.
bool parseKeywordWithString(IParser::Pos & pos, ASTPtr & node, Expected & expected, StaticText keyword,
                            const char * function_name)
{
    // On a missing string, the position goes back before the keyword, so a word such as `date` can
    // still be read as an identifier later.
    IParser::Pos begin = pos;
    if (!parseKeyword(pos, keyword, expected))
        return false;
    ASTPtr literal;
    if (!ParserStringLiteral().parse(pos, literal, expected))
    {
        pos = begin;
        return false;
    }
    node = makeASTFunction(function_name, literal);
    return true;
}

/// DATE 'yyyy-mm-dd'.
bool ParseDateOperatorExpression(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseKeywordWithString(pos, node, expected, "DATE", "toDate");
}

/// TIMESTAMP 'yyyy-mm-dd hh:mm:ss'.
bool ParseTimestampOperatorExpression(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseKeywordWithString(pos, node, expected, "TIMESTAMP", "toDateTime");
}

bool ParserExpressionImpl::parse(LayerPtr start, IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    Layers layers;
    layers.push_back(std::move(start));
    Action next = Action::OPERAND;

    const size_t start_index = pos.GetIndex();
    size_t furthest_index = start_index;
    size_t steps = 0;

    while (true)
    {
        bool try_result = false;
        // The innermost layer sees the token first, for commas and closing brackets. If it refuses
        // the token, or input has ended, the engine tries to finish.
        if (isEndOfInput(pos) || !layers.back()->parse(pos, expected, next))
        {
            try_result = true;
        }
        else if (!layers.back()->isFinished())
        {
            /// Back-tracking at INTERVAL and CASE can re-read the same tokens;
            /// the step budget keeps the whole parse linear in the input.
            furthest_index = std::max(furthest_index, pos.GetIndex());
            // The limit is 16 steps for each token reached plus 1024. If the expression starts at
            // index 100 and the furthest token read is 109, the limit is 16 × 10 + 1024 = 1184
            // steps.
            if (++steps > steps_per_token * (furthest_index - start_index + 1) + steps_reserve)
                throw InternalException("Expression is too complex to parse: back-tracking limit exceeded");

            next = next == Action::OPERAND ? tryParseOperand(layers, pos, expected)
                                           : tryParseOperator(layers, pos, expected);
            // NONE means no operand or operator form matched here.
            if (next != Action::NONE)
                continue;
            try_result = true;
        }
        else if (layers.size() > 1)
        {
            ASTPtr result;
            // A finished inner layer, such as `(a + b)`, becomes an operand of the layer below. An
            // operator step follows. If the inner layer gives no result, the engine falls through
            // to back-tracking.
            if (layers.back()->getResult(result))
            {
                layers.pop_back();
                layers.back()->pushOperand(std::move(result));
                next = Action::OPERATOR;
                continue;
            }
        }
        else
        {
            try_result = true;
        }

        // Only the outermost layer can yield the final node.
        if (try_result && layers.size() == 1 && layers.back()->getResult(node))
            return true;

        /// Back to the nearest INTERVAL or CASE checkpoint.
        layers.pop_back();
        // Drops the failing layer, then every layer without a saved checkpoint. With none left,
        // the whole parse fails.
        while (!layers.empty() && !layers.back()->_saved_checkpoint)
            layers.pop_back();
        if (layers.empty())
            return false;
        Layer & layer = *layers.back();
        // Returns to the token before INTERVAL or CASE and marks that keyword as tried. The retry
        // then reads it another way, for example as an identifier. Clearing the saved checkpoint
        // lets a second failure unwind further.
        pos = layer._saved_checkpoint->first;
        layer._current_checkpoint = layer._saved_checkpoint->second;
        layer._saved_checkpoint.reset();
        next = Action::OPERAND;
    }
}

/// The table-function forms of the operand step; true when one of them decided the step.
bool ParserExpressionImpl::parseTableFunctionOperand(Layers & layers, IParser::Pos & pos, Expected & expected,
                                                     Action & result)
{
    // `is_table_function` comes from the first layer, which the entry parsers set up.
    Layer & layer = *layers.back();
    const bool is_table_function = layers.front()->_is_table_function;

    // In a view layer, only `name(` is taken, opening a function layer. Anything else ends the
    // step with NONE. Either way this form decides the step, so no other operand form is tried.
    if (isViewLayer(layer))
    {
        ASTPtr identifier;
        if (_identifier_parser.parse(pos, identifier, expected)
            && ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        {
            pushLayer(layers, getFunctionLayer(identifier, is_table_function, true), pos);
            result = Action::OPERAND;
        }
        else
        {
            result = Action::NONE;
        }
        return true;
    }

    // `SETTINGS ...` is accepted only at the start of an element. If the settings fail to parse,
    // the position is restored and normal operand parsing continues.
    if (layer.isCurrentElementEmpty())
    {
        IParser::Pos before = pos;
        if (parseKeyword(pos, "SETTINGS", expected))
        {
            ASTPtr settings;
            if (ParserSetQuery(true).parse(pos, settings, expected))
            {
                layer.pushOperand(std::move(settings));
                result = Action::OPERAND;
                return true;
            }
            pos = before;
        }
    }
    return false;
}

/// Tuples and arrays of literals, numbers and the other literals. At a word
/// that starts none of them their rules would fail at once, recording
/// their names and the literal words: that is recorded without them.
bool ParserExpressionImpl::parseLiteralOperand(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    /// The rules go at most three levels deeper, which throws beyond the limit.
    const bool within_depth = pos._max_depth == 0 || pos._depth + 3 <= pos._max_depth;
    if (within_depth && ParserLiteral::failsAtOnce(*pos))
    {
        expected.add(pos, StaticText::fromStaticStorage(ParserTupleOfLiterals::description));
        expected.add(pos, StaticText::fromStaticStorage(ParserCollectionOfLiterals<Tuple>::description));
        expected.add(pos, StaticText::fromStaticStorage(ParserArrayOfLiterals::description));
        expected.add(pos, StaticText::fromStaticStorage(ParserCollectionOfLiterals<Array>::description));
        expected.add(pos, StaticText::fromStaticStorage(_number_parser.getName()));
        ParserLiteral::recordFailure(pos, expected);
        return false;
    }
    // The first success wins. Tuple and array literals come before the bracket layers of
    // tryParseOperand, so `(1, 2)` and `[1, 2]` made of literals are read here in one go.
    return _tuple_literal_parser.parse(pos, node, expected) || _array_literal_parser.parse(pos, node, expected)
        || _number_parser.parse(pos, node, expected) || _literal_parser.parse(pos, node, expected);
}

/// Literals, DATE/TIMESTAMP strings, asterisks and COLUMNS matchers; the
/// qualified forms share the compound identifier they start with.
bool ParserExpressionImpl::parseSimpleOperand(IParser::Pos & pos, ASTPtr & node, Expected & expected,
                                              CompoundIdentifierOnce & identifier)
{
    // DATE and TIMESTAMP strings are tried before identifiers, so `DATE '...'` becomes toDate. The
    // qualified asterisk, the qualified matcher and the later plain identifier step share
    // `identifier`, so `a.b` is read at most once.
    return ParseDateOperatorExpression(pos, node, expected) || ParseTimestampOperatorExpression(pos, node, expected)
        || parseLiteralOperand(pos, node, expected) || _asterisk_parser.parse(pos, node, expected)
        || ParserQualifiedAsterisk(&identifier).parse(pos, node, expected)
        || _columns_matcher_parser.parse(pos, node, expected)
        || ParserQualifiedColumnsMatcher(ParserColumnsTransformers::AllTransformers, &identifier)
               .parse(pos, node, expected);
}

Action ParserExpressionImpl::tryParseOperand(Layers & layers, IParser::Pos & pos, Expected & expected)
{
    Layer & layer = *layers.back();
    const bool is_table_function = layers.front()->_is_table_function;
    ASTPtr node;

    // Table-function forms go first and may decide the step on their own.
    if (is_table_function)
    {
        Action result = Action::NONE;
        if (parseTableFunctionOperand(layers, pos, expected, result))
            return result;
    }

    if (layer.previousType() == OperatorType::TupleElement && ParseCastExpression(pos, node, expected))
    {
        layer.pushOperand(std::move(node));
        return Action::OPERATOR;
    }

    // After a comparison, `x > ANY (SELECT ...)` or `ALL (...)` replaces the pending comparison
    // and its left operand with the comparison's function over the left operand and the subquery.
    // When neither form matches, the position is restored.
    if (layer.previousType() == OperatorType::Comparison)
    {
        IParser::Pos begin = pos;
        ASTPtr subquery;
        bool read = _any_parser.ignore(pos, expected) && _subquery_parser.parse(pos, subquery, expected);
        if (!read)
        {
            pos = begin;
            read = _all_parser.ignore(pos, expected) && _subquery_parser.parse(pos, subquery, expected);
        }
        if (read)
        {
            Operator comparison;
            ASTPtr left;
            if (!layer.popOperator(comparison) || !layer.popOperand(left))
                return Action::NONE;
            layer.pushOperand(makeASTFunction(String(comparison._function_name), left, subquery));
            return Action::OPERATOR;
        }
        pos = begin;
    }

    // Unary plus is dropped, so `+ +5` reads as 5.
    while (pos->_type == TokenType::Plus)
        ++pos;

    // A unary operator waits for its operand, so the next step is still an operand step.
    if (const Operator * unary = unaryOperatorIndex().find(pos, expected))
    {
        layer.pushOperator(*unary);
        return Action::OPERAND;
    }

    IParser::Pos checkpoint_pos = pos;
    Checkpoint current = layer._current_checkpoint;
    // The tried-keyword mark is used up here, so only the immediate retry skips that keyword.
    layer._current_checkpoint = Checkpoint::None;
    if (current != Checkpoint::Interval && parseKeyword(pos, "INTERVAL", expected))
    {
        // The saved position is before the keyword. If the INTERVAL attempt fails anywhere below,
        // the engine comes back here with `current` set to Interval.
        layer._saved_checkpoint = {checkpoint_pos, Checkpoint::Interval};
        pushLayer(layers, makeIntervalLayer(), pos);
        return Action::OPERAND;
    }
    if (current != Checkpoint::Case && parseKeyword(pos, "CASE", expected))
    {
        layer._saved_checkpoint = {checkpoint_pos, Checkpoint::Case};
        pushLayer(layers, makeCaseLayer(), pos);
        return Action::OPERAND;
    }

    CompoundIdentifierOnce identifier;
    if (parseSimpleOperand(pos, node, expected, identifier))
    {
        layer.pushOperand(std::move(node));
        return Action::OPERATOR;
    }

    if (identifier.parse(pos, node, expected))
    {
        // An identifier followed by `(` opens a function layer for the arguments. Otherwise it is
        // a column reference.
        if (pos->_type == TokenType::OpeningRoundBracket)
        {
            ++pos;
            pushLayer(layers, getFunctionLayer(node, is_table_function, true), pos);
            return Action::OPERAND;
        }
        layer.pushOperand(std::move(node));
        return Action::OPERATOR;
    }

    if (_substitution_parser.parse(pos, node, expected))
    {
        layer.pushOperand(std::move(node));
        return Action::OPERATOR;
    }

    if (pos->_type == TokenType::OpeningRoundBracket)
    {
        // A subquery such as `(SELECT 1)` is tried before plain brackets. Only when it fails is
        // the `(` taken as the start of a bracket layer.
        if (_subquery_parser.parse(pos, node, expected))
        {
            layer.pushOperand(std::move(node));
            return Action::OPERATOR;
        }
        ++pos;
        pushLayer(layers, std::make_unique<RoundBracketsLayer>(), pos);
        return Action::OPERAND;
    }

    if (pos->_type == TokenType::OpeningSquareBracket)
    {
        ++pos;
        pushLayer(layers, std::make_unique<ArrayLayer>(), pos);
        return Action::OPERAND;
    }

    if (_mysql_global_variable_parser.parse(pos, node, expected))
    {
        layer.pushOperand(std::move(node));
        return Action::OPERATOR;
    }
    return Action::NONE;
}

/// [AS] alias after an operand, where the layer allows one.
Action ParserExpressionImpl::parseAlias(Layer & layer, IParser::Pos & pos, Expected & expected)
{
    // Only one alias per element. mergeElement clears `_parsed_alias` when the element closes.
    if (!layer._allow_alias || layer._parsed_alias)
        return Action::NONE;
    ASTPtr alias;
    if (!ParserAlias(layer._allow_alias_without_as_keyword).parse(pos, alias, expected))
        return Action::NONE;
    if (!layer.insertAlias(alias))
        return Action::NONE;
    layer._parsed_alias = true;
    // An operator step follows the alias, so `a AS x, b` and `a AS x + 1` both continue from
    // there.
    return Action::OPERATOR;
}

Action ParserExpressionImpl::tryParseOperator(Layers & layers, IParser::Pos & pos, Expected & expected)
{
    Layer & layer = *layers.back();

    // At `IN PARTITION` the expression ends before IN, so IN is not read as the membership
    // operator. The quick first-word test avoids running the keyword rule when IN is not there.
    for (StaticText words : overlapping_operators_to_skip)
    {
        if (keywordFailsAtOnce(pos, words))
            continue;
        Expected scratch;
        if (ParserKeyword(words).checkWithoutMoving(pos, scratch))
            return Action::NONE;
    }

    const Operator * found = binaryOperatorIndex().find(pos, expected);
    if (!found)
        return parseAlias(layer, pos, expected);

    Operator cur = *found;

    if (cur._type == OperatorType::Lambda)
    {
        if (!layer.parseLambda())
        {
            /// The parameters are no longer an expression of their own: the
            /// layer can give no result, and the whole expression fails.
            layer.clearOperators();
            layer._operands.clear();
            layer._elements.clear();
            return Action::NONE;
        }
        layer.pushOperator(cur);
        return Action::OPERAND;
    }

    // While a BETWEEN is open, the next `and` closes it. In `x BETWEEN 1 AND 5 AND y`, the first
    // AND takes the counter from 1 to 0 and becomes FinishBetween; the second is a logical and.
    if (cur._function_name == "and" && layer._between_counter != 0)
    {
        --layer._between_counter;
        cur = finish_between_operator;
    }

    // Pending operators of equal or higher priority are reduced first, which makes operators
    // left-associative. In `a - b + c`, minus(a, b) is built at `+`.
    while (!layer._operators.empty() && layer.previousPriority() >= cur._priority)
    {
        Operator prev;
        layer.popOperator(prev);

        if (prev._type == OperatorType::Mergeable && prev._function_name == cur._function_name)
        {
            // In `a AND b AND c`, the second AND finds the first one (arity 2) pending. Instead of
            // reducing it, it takes over its operands: arity becomes 2 + 2 − 1 = 3, and one and(a,
            // b, c) is built later.
            cur._arity += prev._arity - 1;
            break;
        }
        if (prev._type == OperatorType::FinishBetween)
        {
            if (!reduceBetween(layer))
                return Action::NONE;
            continue;
        }

        if (!reduceOperator(layer, prev))
            return Action::NONE;
    }

    // `t.*` and `t.COLUMNS(...)` attach the qualifier to the matcher and return before the dot is
    // pushed. Any other dot becomes a pending TupleElement operator, as in `t.1`.
    if (cur._type == OperatorType::TupleElement)
    {
        ASTPtr matcher;
        if (_asterisk_parser.parse(pos, matcher, expected) || _columns_matcher_parser.parse(pos, matcher, expected))
        {
            ASTPtr qualifier;
            if (!layer.popOperand(qualifier))
                return Action::NONE;
            if (matcher->_kind == QueryKind::T_Asterisk)
                matcher->Cast<ASTAsterisk>()._expression = std::move(qualifier);
            else if (matcher->_kind == QueryKind::T_ColumnsRegexpMatch)
                matcher->Cast<ASTColumnsRegexpMatcher>()._column_list = std::move(qualifier);
            else
                matcher = qualifyColumnsListMatcher(matcher, std::move(qualifier));
            layer.pushOperand(std::move(matcher));
            return Action::OPERATOR;
        }
    }
    else if (cur._type == OperatorType::IsNull)
    {
        // IS NULL takes no right operand, so it is applied at once: `x IS NULL` gives the
        // operator's function over x.
        ASTPtr operand;
        if (!layer.popOperand(operand))
            return Action::NONE;
        layer.pushOperand(makeASTFunction(String(cur._function_name), std::move(operand)));
        return Action::OPERATOR;
    }

    const OperatorType type = cur._type;
    layer.pushOperator(cur);

    // After `::` the data type is read right away and pushed as the right operand.
    if (type == OperatorType::Cast)
    {
        ASTPtr data_type;
        if (!ParserDataType().parse(pos, data_type, expected))
            return Action::NONE;
        layer.pushOperand(std::move(data_type));
        return Action::OPERATOR;
    }
    // `a[1]` opens a layer for the index expression. A BETWEEN start raises the counter that turns
    // its AND into FinishBetween.
    if (type == OperatorType::ArrayElement)
        pushLayer(layers, std::make_unique<ArrayElementLayer>(), pos);
    else if (type == OperatorType::StartBetween || type == OperatorType::StartNotBetween)
        ++layer._between_counter;
    return Action::OPERAND;
}

}

bool parseExpressionWithLayer(LayerPtr start, IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // A fresh engine per call, so no sub-rule state carries over between expressions.
    ParserExpressionImpl impl;
    return impl.parse(std::move(start), pos, node, expected);
}

/// ---------------------------------------------------------------------------
/// Entry parsers
/// ---------------------------------------------------------------------------

bool ParserExpression::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseExpressionWithLayer(std::make_unique<ExpressionLayer>(false, _allow_trailing_commas), pos, node,
                                    expected);
}

bool ParserTableFunctionExpression::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Table-function expressions never accept trailing commas.
    return parseExpressionWithLayer(std::make_unique<ExpressionLayer>(true, false), pos, node, expected);
}

bool ParserFunction::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr identifier;
    if (!ParserCompoundIdentifier(true).parse(pos, identifier, expected))
        return false;
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        return false;
    // The name and `(` are already read, so the engine starts inside the argument list. The flag
    // is also set on this first layer because tryParseOperand reads it from `layers.front()`.
    LayerPtr layer = getFunctionLayer(identifier, _is_table_function, _allow_function_parameters);
    layer->_is_table_function = _is_table_function;
    return parseExpressionWithLayer(std::move(layer), pos, node, expected);
}

}
