#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "common/field_val.h"
#include "parser/expression_element_parsers.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"
#include "parser/tree_budget.h"

/// The expression grammar: the operator-precedence engine with its layers,
/// the special function forms (CAST, EXTRACT, TRIM, CASE, INTERVAL ...),
/// the comma-separated lists built on expressions, and literal collections.
///
/// The engine does not recurse for brackets or calls: it keeps a stack of
/// layers, one per open bracket, call or special form. Each layer holds its
/// own operator stack, operand stack and finished comma-separated elements.

namespace vexo::sql
{

/// ---------------------------------------------------------------------------
/// Operators
/// ---------------------------------------------------------------------------

enum class OperatorType : uint8_t
{
    None = 0,
    Comparison = 1,
    Mergeable = 2,
    ArrayElement = 3,
    TupleElement = 4,
    IsNull = 5,
    StartBetween = 6,
    StartNotBetween = 7,
    FinishBetween = 8,
    StartIf = 9,
    FinishIf = 10,
    Cast = 11,
    Lambda = 12,
    Not = 13,
};

/// An operator as the engine stacks it; the function name is a literal of
/// the operator tables, so copying an operator copies no text.
struct Operator
{
    Operator() = default;
    Operator(StaticText function_name, int priority, int arity, OperatorType type)
        : _type(type)
        , _priority(priority)
        , _arity(arity)
        , _function_name(function_name.view())
    { }

    OperatorType _type = OperatorType::None;
    int _priority = 0;
    int _arity = 0;
    std::string_view _function_name;
};

/// What the engine reads next; NONE means the step failed.
enum class Action : uint8_t
{
    NONE = 0,
    OPERAND = 1,
    OPERATOR = 2,
};

/// The kind of back-tracking point a layer keeps.
enum class Checkpoint : uint8_t
{
    None = 0,
    Interval = 1,
    Case = 2,
};

/// ---------------------------------------------------------------------------
/// Layers
/// ---------------------------------------------------------------------------

/// One nesting level of the expression engine.
class Layer
{
public:
    Layer(bool allow_alias, bool allow_alias_without_as_keyword)
        : _allow_alias(allow_alias)
        , _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }
    virtual ~Layer() { refundTree(PENDING_OPERATOR_BYTES * static_cast<int64_t>(_operators.size())); }
    Layer(const Layer &) = delete;
    Layer & operator=(const Layer &) = delete;

    /// An operator waiting on the stack counts as the nodes it becomes, a
    /// function and its argument list, against the parse's allowance
    /// (tree_budget.h): a chain of prefix operators is stacked whole before
    /// any of them becomes a node.
    static constexpr int64_t PENDING_OPERATOR_BYTES = treeNodeBytes(T_Function) + treeNodeBytes(T_ExpressionList);

    /// The node this layer stands for; asked once the layer is finished.
    virtual bool getResult(ASTPtr & node);

    /// Called before every operand or operator step while this layer is innermost.
    virtual bool parse(IParser::Pos & pos, Expected & expected, Action & action) = 0;

    virtual bool getResultImpl(ASTPtr & node);

    void pushOperand(ASTPtr op) { _operands.push_back(std::move(op)); }
    void pushOperator(const Operator & op)
    {
        _operators.push_back(op);
        chargeTree(PENDING_OPERATOR_BYTES);
    }
    /// Drops the operators of the current element unreduced.
    void clearOperators()
    {
        refundTree(PENDING_OPERATOR_BYTES * static_cast<int64_t>(_operators.size()));
        _operators.clear();
    }
    bool popOperator(Operator & op);
    bool popOperand(ASTPtr & op);
    bool popLastNOperands(ASTPtrs & asts, size_t n);
    OperatorType previousType() const;
    int previousPriority() const;
    bool isCurrentElementEmpty() const { return _operators.empty() && _operands.empty(); }
    bool isFinished() const { return _finished; }

    /// Attaches an alias to the node that ends the current element.
    bool insertAlias(const ASTPtr & alias);

    /// Reduces the operators of the current element and closes it.
    bool mergeElement(bool push_to_elements = true);

    /// Turns the current element into the parameter tuple of a lambda.
    bool parseLambda();

    bool _is_table_function = false;
    int _between_counter = 0;
    bool _parsed_alias = false;
    bool _allow_alias = false;
    bool _allow_alias_without_as_keyword = false;
    std::optional<std::pair<IParser::Pos, Checkpoint>> _saved_checkpoint;
    Checkpoint _current_checkpoint = Checkpoint::None;
    absl::InlinedVector<Operator, 4> _operators;
    ASTPtrs _operands;
    ASTPtrs _elements;
    bool _finished = false;
    int _state = 0;
};

using LayerPtr = std::unique_ptr<Layer>;
using Layers = absl::InlinedVector<LayerPtr, 4>;

/// The first layer of an ordinary expression: ends at a comma or anything it cannot take.
class ExpressionLayer : public Layer
{
public:
    ExpressionLayer(bool is_table_function, bool allow_trailing_commas = false);

    bool getResult(ASTPtr & node) override;
    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override;

private:
    bool _allow_trailing_commas;
};

/// "(" expression ")" or "(" expression, ... ")": a value or a tuple.
class RoundBracketsLayer : public Layer
{
public:
    RoundBracketsLayer() : Layer(true, false) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override;
    bool getResultImpl(ASTPtr & node) override;

private:
    bool _is_tuple = false;
};

/// A plain comma-separated list closed by one token.
template <TokenType separator, TokenType end>
class LayerWithSeparator : public Layer
{
public:
    explicit LayerWithSeparator(bool allow_alias = true, bool allow_alias_without_as_keyword = false)
        : Layer(allow_alias, allow_alias_without_as_keyword)
    { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override;
};

using RoundSeparatorLayer = LayerWithSeparator<TokenType::Comma, TokenType::ClosingRoundBracket>;
using SquareSeparatorLayer = LayerWithSeparator<TokenType::Comma, TokenType::ClosingSquareBracket>;

/// "[" a, b, ... "]": an array.
class ArrayLayer : public SquareSeparatorLayer
{
public:
    ArrayLayer() : SquareSeparatorLayer(true, false) { }
    bool getResultImpl(ASTPtr & node) override;
};

/// The index of a[...]: exactly one element.
class ArrayElementLayer : public SquareSeparatorLayer
{
public:
    ArrayElementLayer() : SquareSeparatorLayer(true, false) { }
};

/// tuple(a, b, ...).
class TupleLayer : public RoundSeparatorLayer
{
public:
    TupleLayer() : RoundSeparatorLayer(true, false) { }
    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override;
    bool getResultImpl(ASTPtr & node) override;
};

/// The layer that reads the rest of a call whose name and "(" were just read.
LayerPtr getFunctionLayer(const ASTPtr & identifier, bool is_table_function, bool allow_function_parameters_ = true);

/// The IntervalLayer and CaseLayer, pushed by the engine at the words INTERVAL and CASE.
LayerPtr makeIntervalLayer();
LayerPtr makeCaseLayer();

/// Class test for the table-function form of the operand step.
bool isViewLayer(const Layer & layer);

/// ---------------------------------------------------------------------------
/// Entry parsers of the engine
/// ---------------------------------------------------------------------------

/// An expression.
class ParserExpression : public IParserBase
{
public:
    explicit ParserExpression(bool allow_trailing_commas = false) : _allow_trailing_commas(allow_trailing_commas) { }

protected:
    const char * getName() const override { return "lambda expression"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _allow_trailing_commas;
};

/// An expression in table-function position (view(...), SETTINGS ...).
class ParserTableFunctionExpression : public IParserBase
{
protected:
    const char * getName() const override { return "table function expression"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// name(...): one call.
class ParserFunction : public IParserBase
{
public:
    explicit ParserFunction(bool allow_function_parameters = true, bool is_table_function = false)
        : _allow_function_parameters(allow_function_parameters)
        , _is_table_function(is_table_function)
    { }

protected:
    const char * getName() const override { return "function"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _allow_function_parameters;
    bool _is_table_function;
};

/// Runs the engine with the given first layer.
bool parseExpressionWithLayer(LayerPtr start, IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// Sets the alias of a node that can carry one (function, identifier,
/// literal, subquery). False for every other node kind.
bool trySetNodeAlias(const ASTPtr & node, const String & alias);

/// ---------------------------------------------------------------------------
/// Lists
/// ---------------------------------------------------------------------------

/// elem (separator elem)*.
class ParserList : public IParserBase
{
public:
    ParserList(ParserPtr elem_parser, ParserPtr separator_parser, bool allow_empty = true, char result_charactor = ',')
        : _owned_elem_parser(std::move(elem_parser))
        , _owned_separator_parser(std::move(separator_parser))
        , _elem_parser(_owned_elem_parser.get())
        , _separator_parser(_owned_separator_parser.get())
        , _allow_empty(allow_empty)
        , _result_character(result_charactor)
    { }
    /// With rules the caller keeps alive while the list rule runs.
    ParserList(IParser & elem_parser, IParser & separator_parser, bool allow_empty = true, char result_charactor = ',')
        : _elem_parser(&elem_parser)
        , _separator_parser(&separator_parser)
        , _allow_empty(allow_empty)
        , _result_character(result_charactor)
    { }

    /// The rule's name, for steps that do the rule's work without it.
    static constexpr const char * description = "list of elements";

protected:
    const char * getName() const override { return description; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ParserPtr _owned_elem_parser;
    ParserPtr _owned_separator_parser;
    IParser * _elem_parser;
    IParser * _separator_parser;
    bool _allow_empty;
    char _result_character;
};

/// expression [[AS] alias].
class ParserExpressionWithOptionalAlias : public IParserBase
{
public:
    explicit ParserExpressionWithOptionalAlias(bool allow_alias_without_as_keyword, bool is_table_function = false,
                                               bool allow_trailing_commas = false);
    /// The alias rule refers to the element rules held here.
    ParserExpressionWithOptionalAlias(const ParserExpressionWithOptionalAlias &) = delete;
    ParserExpressionWithOptionalAlias & operator=(const ParserExpressionWithOptionalAlias &) = delete;

protected:
    const char * getName() const override { return "expression with optional alias"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ParserExpression _expression;
    ParserTableFunctionExpression _table_function_expression;
    ParserWithOptionalAlias _impl;
};

/// expression [[AS] alias], ... (possibly empty).
class ParserExpressionList : public IParserBase
{
public:
    explicit ParserExpressionList(bool allow_alias_without_as_keyword, bool is_table_function = false,
                                  bool allow_trailing_commas = false)
        : _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
        , _is_table_function(is_table_function)
        , _allow_trailing_commas(allow_trailing_commas)
    { }

protected:
    const char * getName() const override { return "list of expressions"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _allow_alias_without_as_keyword;
    bool _is_table_function;
    bool _allow_trailing_commas;
};

/// expression [[AS] alias], ... with at least one element.
class ParserNotEmptyExpressionList : public IParserBase
{
public:
    explicit ParserNotEmptyExpressionList(bool allow_alias_without_as_keyword, bool is_table_function = false,
                                          bool allow_trailing_commas = false)
        : _nested_parser(allow_alias_without_as_keyword, is_table_function, allow_trailing_commas)
    { }

protected:
    const char * getName() const override { return "not empty list of expressions"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ParserExpressionList _nested_parser;
};

/// ORDER BY items.
class ParserOrderByExpressionList : public IParserBase
{
protected:
    const char * getName() const override { return "order by expression"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// INTERPOLATE items.
class ParserInterpolateExpressionList : public IParserBase
{
protected:
    const char * getName() const override { return "interpolate expression"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// (a, b), c, (): a list of lists.
class ParserGroupingSetsExpressionListElements : public IParserBase
{
protected:
    const char * getName() const override { return "grouping sets expression elements"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserGroupingSetsExpressionList : public IParserBase
{
protected:
    const char * getName() const override { return "grouping sets expression"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// query (UNION|EXCEPT|INTERSECT [ALL|DISTINCT] query)*.
class ParserUnionList : public IParserBase
{
public:
    /// One mode per gap between the elements read.
    SelectUnionModes getUnionModes() const { return _union_modes; }

protected:
    const char * getName() const override { return "list of union elements"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    SelectUnionModes _union_modes;
};

/// ---------------------------------------------------------------------------
/// Literal collections
/// ---------------------------------------------------------------------------

/// [1, 2] or (1, 'a'): literals only, nesting only the same kind.
template <typename Collection>
class ParserCollectionOfLiterals : public IParserBase
{
public:
    ParserCollectionOfLiterals(TokenType opening_bracket, TokenType closing_bracket)
        : _opening_bracket(opening_bracket)
        , _closing_bracket(closing_bracket)
    { }

    /// The rule's name, for steps that do the rule's work without it.
    static constexpr const char * description = "collection of literals";

protected:
    const char * getName() const override { return description; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    TokenType _opening_bracket;
    TokenType _closing_bracket;
};

class ParserArrayOfLiterals : public IParserBase
{
public:
    ParserArrayOfLiterals() : _array_parser(TokenType::OpeningSquareBracket, TokenType::ClosingSquareBracket) { }

    /// The rule's name, for steps that do the rule's work without it.
    static constexpr const char * description = "array";

protected:
    const char * getName() const override { return description; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        return _array_parser.parse(pos, node, expected);
    }

private:
    ParserCollectionOfLiterals<Array> _array_parser;
};

class ParserTupleOfLiterals : public IParserBase
{
public:
    ParserTupleOfLiterals() : _tuple_parser(TokenType::OpeningRoundBracket, TokenType::ClosingRoundBracket) { }

    /// The rule's name, for steps that do the rule's work without it.
    static constexpr const char * description = "tuple";

protected:
    const char * getName() const override { return description; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        return _tuple_parser.parse(pos, node, expected);
    }

private:
    ParserCollectionOfLiterals<Tuple> _tuple_parser;
};

/// literal::type, [1, -2]::TEXT, (1, 'a')::T: the literal's text as written, cast to the type.
class ParserCastOperator : public IParserBase
{
protected:
    const char * getName() const override { return "cast operator"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CAST(expression, 'type'): the function node every cast of the grammar becomes.
ASTPtr createFunctionCast(const ASTPtr & expression, const ASTPtr & type_node);

/// Any nesting of maps {k: v}, arrays [..] and tuples (..) of literals.
class ParserAllCollectionsOfLiterals : public IParserBase
{
public:
    explicit ParserAllCollectionsOfLiterals(bool allow_map = true) : _allow_map(allow_map) { }

protected:
    const char * getName() const override { return "combination of maps, arrays, tuples"; }
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _allow_map;
};

}
