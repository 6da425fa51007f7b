/// The special function forms: layers that read the inside of a call whose
/// brackets hold keywords, a query or a type rather than a plain argument
/// list, and the INTERVAL and CASE forms.

#include <cctype>
#include <typeinfo>

#include "common/exception.h"
#include "common/interval_kind.h"
#include "common/string_util.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/ast_subquery.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/parser_data_type.h"
#include "parser/parser_interval_kind.h"
#include "parser/parser_select_with_union_query.h"

namespace vexo::sql
{

namespace
{

bool isToken(const IParser::Pos & pos, TokenType type)
{
    return pos->_type == type;
}

/// Consumes the token when it has the given type.
bool readToken(IParser::Pos & pos, TokenType type)
{
    // Unlike parseKeyword, this records nothing in `expected`.
    if (pos->_type != type)
        return false;
    ++pos;
    return true;
}

ASTPtr makeStringLiteral(const String & value)
{
    return std::make_shared<ASTLiteral>(FieldVal(value));
}

/// Moves the elements of a layer out into a node list.
ASTPtrs takeElements(Layer & layer)
{
    ASTPtrs result = std::move(layer._elements);
    // The moved-from vector is cleared so the layer is left in a defined, empty state.
    layer._elements.clear();
    return result;
}

/// Closes the last element when ")" stands at the position; true when it did.
bool closeAtBracket(Layer & layer, IParser::Pos & pos, Action & action, bool & ok)
{
    // ok starts true, so a missing ")" reports "not closed" without failing. Callers look only at
    // ok.
    ok = true;
    if (!readToken(pos, TokenType::ClosingRoundBracket))
        return false;
    action = Action::OPERATOR;
    // The layer is marked finished only when the last argument merged.
    ok = layer.mergeElement(true);
    if (ok)
        layer._finished = true;
    return true;
}

/// ---------------------------------------------------------------------------
/// name(args): the generic call with its aggregate and window modifiers.
/// ---------------------------------------------------------------------------

class FunctionLayer : public Layer
{
public:
    FunctionLayer(String function_name, bool allow_function_parameters, bool is_compound_name)
        : Layer(true, false)
        , _function_name(std::move(function_name))
        , _allow_function_parameters(allow_function_parameters)
        , _is_compound_name(is_compound_name)
    { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // State 0 is before the first argument, 1 is inside the brackets, and 2 follows the
        // closing bracket, when the call is built.
        if (_state == 0)
        {
            _state = 1;
            if (!readAllOrDistinct(pos, expected, true))
                return false;
            // The raw argument text starts after any ALL or DISTINCT; checkUnquotedDate reads it.
            _contents_begin = pos->_begin;
        }

        if (_state == 1)
        {
            // A comma closes the current argument, and the next token must start an operand.
            if (readToken(pos, TokenType::Comma))
            {
                action = Action::OPERAND;
                return mergeElement(true);
            }
            // Any other token belongs to the argument being read, so it is left to the expression
            // reading.
            if (!isToken(pos, TokenType::ClosingRoundBracket))
                return true;

            // The end is taken before ")" is consumed, so the range covers exactly the text inside
            // the brackets.
            _contents_end = pos->_begin;
            ++pos;
            action = Action::OPERATOR;
            // For "f()" no argument was started, so nothing is merged and the call gets no
            // arguments.
            if (!(isCurrentElementEmpty() && _elements.empty()) && !mergeElement(true))
                return false;
            checkUnquotedDate();

            // A second bracket turns the arguments read so far into parameters: "quantile(0.5)(x)"
            // gives parameters [0.5] and arguments [x]. Only one parameter list is taken, and
            // DISTINCT in the first bracket fails the call.
            if (_allow_function_parameters && !_parameters && readToken(pos, TokenType::OpeningRoundBracket))
            {
                auto parameters = std::make_shared<ASTExpressionList>();
                parameters->_children = takeElements(*this);
                _parameters = std::move(parameters);
                action = Action::OPERAND;
                if (_has_distinct)
                    return false;
                return readAllOrDistinct(pos, expected, false);
            }
            _state = 2;
        }

        if (_state == 2)
            return finishCall(pos, expected);
        return true;
    }

private:
    /// [ALL | DISTINCT | ALL] before the arguments; a lone word followed by
    /// "," or ")" is an argument after all.
    bool readAllOrDistinct(IParser::Pos & pos, Expected & expected, bool first_bracket)
    {
        IParser::Pos begin = pos;
        Expected saved = expected;
        bool read_all = false;
        bool read_distinct = false;
        // Reading ALL, then DISTINCT, then ALL again catches both orders, and having both fails:
        // "f(ALL DISTINCT x)" and "f(DISTINCT ALL x)" are both rejected.
        if (parseKeyword(pos, "ALL", expected))
            read_all = _has_all = true;
        if (parseKeyword(pos, "DISTINCT", expected))
            read_distinct = _has_distinct = true;
        if (!_has_all && parseKeyword(pos, "ALL", expected))
            read_all = _has_all = true;
        if (_has_all && _has_distinct)
            return false;
        // In "f(distinct)" or "f(all, x)" the word is a column. Position and expected are restored
        // and the DISTINCT flag is dropped; in the first bracket the ALL flag is dropped too.
        if ((read_all || read_distinct)
            && (isToken(pos, TokenType::Comma) || isToken(pos, TokenType::ClosingRoundBracket)))
        {
            pos = begin;
            expected = saved;
            _has_distinct = false;
            if (first_bracket)
                _has_all = false;
        }
        return true;
    }

    /// toDate(2014-01-01) is almost surely a date written without quotes.
    void checkUnquotedDate() const
    {
        // Only a ten-character argument of a call spelled exactly "toDate" is checked. It must
        // match a year starting with 2 or 3, then a two-digit month and day separated by '-', as
        // in "2014-01-01".
        if (_function_name != "toDate" || _contents_end - _contents_begin != 10)
            return;
        const char * s = _contents_begin;
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if ((s[0] == '2' || s[0] == '3') && digit(s[1]) && digit(s[2]) && digit(s[3]) && s[4] == '-' && digit(s[5])
            && digit(s[6]) && s[7] == '-' && digit(s[8]) && digit(s[9]))
        {
            String text(s, 10);
            throw InternalException("Argument of function toDate is unquoted: toDate(%s), must be: toDate('%s')", text,
                                    text);
        }
    }

    /// Builds the call and reads FILTER, RESPECT/IGNORE NULLS and OVER after it.
    bool finishCall(IParser::Pos & pos, Expected & expected)
    {
        // The layer's elements become the call's arguments. The layer stays empty until the
        // finished call is pushed back as its single result.
        ASTPtr node = makeASTFunction(_function_name, takeElements(*this));
        auto & info = *node->Cast<ASTFunction>()._func_info;

        /// Calls named like an operator ("concat", "equals", "and" ...) carry
        /// the information of that operator, which has no general modifiers.
        if (info._kind == FunctionKind::F_General)
        {
            // Only general functions take the DISTINCT and compound-name flags.
            auto & general = static_cast<GeneralFunctionInfo &>(info);
            general._is_distinct = _has_distinct;
            general._is_compound_name = _is_compound_name;
        }
        // Parameters from a first bracket go onto the call whatever its kind.
        if (_parameters)
            info._parameters = std::move(_parameters);

        if (parseKeyword(pos, "FILTER", expected))
        {
            // The clause parser gets its own handle, so reassigning it cannot replace node. The
            // modifiers are read in the fixed order FILTER, then RESPECT/IGNORE NULLS, then OVER.
            ASTPtr extended = node;
            if (!ParserFilterClause().parse(pos, extended, expected))
                return false;
        }
        if (parseKeyword(pos, "RESPECT NULLS", expected))
            info._nulls_action = NullsAction::RESPECT_NULLS;
        else if (parseKeyword(pos, "IGNORE NULLS", expected))
            info._nulls_action = NullsAction::IGNORE_NULLS;
        if (parseKeyword(pos, "OVER", expected))
        {
            info._is_window_function = true;
            ASTPtr extended = node;
            if (!ParserWindowReference().parse(pos, extended, expected))
                return false;
        }

        _elements.push_back(std::move(node));
        _finished = true;
        return true;
    }

    bool _has_all = false;
    bool _has_distinct = false;
    // These bound the raw argument text inside the brackets and are used only by
    // checkUnquotedDate.
    const char * _contents_begin = nullptr;
    const char * _contents_end = nullptr;
    String _function_name;
    ASTPtr _parameters;
    bool _allow_function_parameters;
    bool _is_compound_name;
};

/// ---------------------------------------------------------------------------
/// view(SELECT ...) and viewIfPermitted(SELECT ... ELSE call(...)) in table-function position.
/// ---------------------------------------------------------------------------

class ViewLayer : public Layer
{
public:
    explicit ViewLayer(bool if_permitted) : Layer(true, false), _if_permitted(if_permitted) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        if (_state == 0)
        {
            // Whether the query began with "(" is checked before it is read. A bracketed query
            // that holds exactly one SELECT fails this layer.
            const bool bracketed = isToken(pos, TokenType::OpeningRoundBracket);
            ASTPtr query;
            // The whole query is read in the first call, so state 0 runs once.
            if (!ParserSelectWithUnionQuery().parse(pos, query, expected))
                return false;
            const auto & selects = query->Cast<ASTSelectWithUnionQuery>()._list_selects;
            if (bracketed && selects && selects->Cast<ASTExpressionList>()._children.size() == 1)
                return false;
            _elements.push_back(std::move(query));

            // view needs ")" right after the query. viewIfPermitted needs ELSE, after which the
            // fallback call is read as an ordinary argument and closed at the bracket in state 1.
            if (!_if_permitted)
            {
                if (!readToken(pos, TokenType::ClosingRoundBracket))
                    return false;
                action = Action::OPERATOR;
                _finished = true;
                return true;
            }
            if (!parseKeyword(pos, "ELSE", expected))
                return false;
            _state = 1;
            return true;
        }

        bool ok = true;
        closeAtBracket(*this, pos, action, ok);
        return ok;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        // Gives view(query), or viewIfPermitted(query, fallback).
        node = makeASTFunction(_if_permitted ? "viewIfPermitted" : "view", takeElements(*this));
        return true;
    }

private:
    bool _if_permitted;
};

/// ---------------------------------------------------------------------------
/// CAST(x AS type), CAST(x AS alias AS type), CAST(x, 'type'), CAST(x AS alias, 'type').
/// ---------------------------------------------------------------------------

class CastLayer : public Layer
{
public:
    CastLayer() : Layer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // State 1 follows a comma, so the type expression has been read as the second argument.
        // ")" then needs exactly two arguments: "CAST(x, 'String')" gives CAST(x, 'String').
        if (_state == 1)
        {
            if (!readToken(pos, TokenType::ClosingRoundBracket))
                return true;
            if (!mergeElement(true) || _elements.size() != 2)
                return false;
            replaceElementsWith(makeASTFunction("CAST", takeElements(*this)));
            return true;
        }

        // In state 0 the value is being read, and AS or a comma ends it.
        if (parseKeyword(pos, "AS", expected))
            return parseAfterAs(pos, expected, action);

        if (readToken(pos, TokenType::Comma))
        {
            action = Action::OPERAND;
            if (!mergeElement(true))
                return false;
            _state = 1;
        }
        return true;
    }

private:
    bool parseAfterAs(IParser::Pos & pos, Expected & expected, Action & action)
    {
        // Three forms are tried from the token after AS, each rewinding there. "x AS y AS String)"
        // aliases x as y and casts it. "x AS y, 'String')" aliases x and goes on to a type
        // expression. "x AS String)" casts directly; for it, the first two forms fail at the ")"
        // after String.
        const IParser::Pos after_as = pos;
        ASTPtr identifier;
        ASTPtr type;

        /// AS alias AS type )
        if (ParserIdentifier().parse(pos, identifier, expected) && parseKeyword(pos, "AS", expected)
            && ParserDataType().parse(pos, type, expected) && readToken(pos, TokenType::ClosingRoundBracket))
        {
            if (!insertAlias(identifier) || !mergeElement(true))
                return false;
            return castTo(type);
        }

        /// AS alias , type-expression )
        pos = after_as;
        if (ParserIdentifier().parse(pos, identifier, expected) && readToken(pos, TokenType::Comma))
        {
            action = Action::OPERAND;
            if (!insertAlias(identifier) || !mergeElement(true))
                return false;
            _state = 1;
            return true;
        }

        /// AS type )
        pos = after_as;
        if (ParserDataType().parse(pos, type, expected) && readToken(pos, TokenType::ClosingRoundBracket))
        {
            if (!mergeElement(true))
                return false;
            return castTo(type);
        }
        return false;
    }

    bool castTo(const ASTPtr & type)
    {
        // Fails when no value was merged.
        if (_elements.empty())
            return false;
        // createFunctionCast gets the value and the type node. Its result replaces every element
        // and finishes the layer.
        replaceElementsWith(createFunctionCast(_elements.front(), type));
        return true;
    }

    void replaceElementsWith(ASTPtr node)
    {
        _elements.clear();
        _elements.push_back(std::move(node));
        _finished = true;
    }
};

/// ---------------------------------------------------------------------------
/// EXTRACT(unit FROM x) or extract(a, b).
/// ---------------------------------------------------------------------------

class ExtractLayer : public RoundSeparatorLayer
{
public:
    ExtractLayer() : RoundSeparatorLayer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        if (_state == 0)
        {
            const IParser::Pos begin = pos;
            // "EXTRACT(unit FROM x)" is tried first. On failure the position returns to the first
            // token and the call is read as a comma-separated list, so "extract(a, b)" still
            // works.
            if (parseIntervalKind(pos, expected, _interval_kind) && parseKeyword(pos, "FROM", expected))
            {
                _state = 2;
                return true;
            }
            pos = begin;
            _state = 1;
        }
        if (_state == 1)
            return RoundSeparatorLayer::parse(pos, expected, action);

        // In state 2, x is read as an ordinary argument and closed at ")".
        bool ok = true;
        closeAtBracket(*this, pos, action, ok);
        return ok;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        // The FROM form yields one function named after the unit, applied to x.
        if (_state == 2)
        {
            if (_elements.empty())
                return false;
            node = makeASTFunction(_interval_kind.toNameOfFunctionExtractTimePart(), _elements.front());
            return true;
        }
        // Otherwise the arguments go to extract as written.
        node = makeASTFunction("extract", takeElements(*this));
        return true;
    }

private:
    IntervalKind _interval_kind;
};

/// ---------------------------------------------------------------------------
/// LEFT([_charset]'str', n) [collate name].
/// ---------------------------------------------------------------------------

class LeftLayer : public RoundSeparatorLayer
{
public:
    LeftLayer() : RoundSeparatorLayer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        if (_state == 0)
        {
            _state = 1;
            // The introducer can stand only before the first argument.
            readCharsetIntroducer(pos);
        }
        if (!RoundSeparatorLayer::parse(pos, expected, action))
            return false;
        // collate is looked for only once ")" has closed the call.
        if (_finished)
            readCollate(pos, expected);
        return true;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        node = makeASTFunction("left", takeElements(*this));
        // A charset wins over a collation, and either becomes the single string parameter of left.
        // "LEFT(_utf8'abc', 2)" gives left('abc', 2) with the parameter 'utf8'.
        const String & parameter = !_charset.empty() ? _charset : _collate;
        if (!parameter.empty())
        {
            auto parameters = std::make_shared<ASTExpressionList>();
            parameters->_children.push_back(makeStringLiteral(parameter));
            node->Cast<ASTFunction>()._func_info->_parameters = std::move(parameters);
        }
        return true;
    }

private:
    /// _charset'text': the word is an introducer only right before a string literal.
    void readCharsetIntroducer(IParser::Pos & pos)
    {
        // Needs at least one character after '_'. The word is an introducer only when a string
        // literal follows it; otherwise it is left as an ordinary argument.
        if (!isToken(pos, TokenType::BareWord) || pos->size() < 2 || *pos->_begin != '_')
            return;
        IParser::Pos next = pos;
        ++next;
        if (!isToken(next, TokenType::StringLiteral))
            return;
        // The stored name drops the leading '_'.
        _charset.assign(pos->_begin + 1, pos->_end);
        ++pos;
    }

    /// collate 'name' | collate name, written in lower case right after ")".
    void readCollate(IParser::Pos & pos, Expected & expected)
    {
        // Compared byte for byte, so only the lower-case spelling is accepted.
        if (!isToken(pos, TokenType::BareWord) || std::string_view(pos->_begin, pos->size()) != "collate")
            return;
        // begin keeps the position of "collate". If neither a string nor a name follows, the
        // position returns there and nothing is stored.
        IParser::Pos begin = pos;
        ++pos;
        ASTPtr name;
        if (ParserStringLiteral().parse(pos, name, expected))
            _collate = name->Cast<ASTLiteral>()._value.get<String>();
        else if (ParserIdentifier().parse(pos, name, expected))
            _collate = getIdentifierName(name.get());
        else
            pos = begin;
    }

    String _charset;
    String _collate;
};

/// ---------------------------------------------------------------------------
/// SUBSTRING(s FROM a FOR b) / SUBSTRING(s, a, b).
/// ---------------------------------------------------------------------------

class SubstringLayer : public Layer
{
public:
    SubstringLayer() : Layer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // The state counts closed arguments: a comma or FROM closes the first, and a comma or FOR
        // closes the second. The forms can mix, so "SUBSTRING(s, a FOR b)" and "SUBSTRING(s FROM a
        // FOR b)" both give substring(s, a, b).
        if (_state == 0 && !nextArgument(pos, expected, action, "FROM"))
            return false;
        if (_state == 1 && !nextArgument(pos, expected, action, "FOR"))
            return false;
        // From state 1 on, ")" closes the call.
        if (_state >= 1)
        {
            bool ok = true;
            closeAtBracket(*this, pos, action, ok);
            return ok;
        }
        return true;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        node = makeASTFunction("substring", takeElements(*this));
        return true;
    }

private:
    /// "," or the keyword closes the current argument and moves to the next state.
    bool nextArgument(IParser::Pos & pos, Expected & expected, Action & action, StaticText keyword)
    {
        if (!readToken(pos, TokenType::Comma) && !parseKeyword(pos, keyword, expected))
            return true;
        action = Action::OPERAND;
        if (!mergeElement(true))
            return false;
        ++_state;
        return true;
    }
};

/// ---------------------------------------------------------------------------
/// POSITION(needle IN haystack) / POSITION(haystack, needle).
/// ---------------------------------------------------------------------------

class PositionLayer : public Layer
{
public:
    PositionLayer() : Layer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // State 0 reads the first argument. A comma moves to state 1 and keeps argument order; IN
        // moves to state 2, and the order is swapped at the end.
        if (_state == 0)
        {
            /// After a comma IN is still tried in the same call: POSITION(a, IN b) has an empty argument.
            if (readToken(pos, TokenType::Comma) && !closeArgument(action, 1))
                return false;
            if (parseKeyword(pos, "IN", expected))
                return closeArgument(action, 2);
            return true;
        }
        // Further commas keep state 1, so the comma form takes any number of arguments.
        if (_state == 1 && readToken(pos, TokenType::Comma))
            return closeArgument(action, 1);

        bool ok = true;
        closeAtBracket(*this, pos, action, ok);
        return ok;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        // "POSITION(n IN h)" reads [n, h], which is swapped into position(h, n), the same call as
        // "POSITION(h, n)".
        if (_state == 2 && _elements.size() == 2)
            std::swap(_elements[0], _elements[1]);
        node = makeASTFunction("position", takeElements(*this));
        return true;
    }

private:
    bool closeArgument(Action & action, int next_state)
    {
        action = Action::OPERAND;
        if (!mergeElement(true))
            return false;
        _state = next_state;
        return true;
    }
};

/// ---------------------------------------------------------------------------
/// EXISTS(SELECT ...).
/// ---------------------------------------------------------------------------

class ExistsLayer : public Layer
{
public:
    ExistsLayer() : Layer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // The whole query and its ")" are read in one call. The result is exists() of a subquery
        // node that holds the query.
        ASTPtr query;
        if (!ParserSelectWithUnionQuery().parse(pos, query, expected))
            return false;
        if (!readToken(pos, TokenType::ClosingRoundBracket))
            return false;
        auto subquery = std::make_shared<ASTSubquery>();
        subquery->_children.push_back(std::move(query));
        _elements.push_back(makeASTFunction("exists", subquery));
        action = Action::OPERATOR;
        _finished = true;
        return true;
    }
};

/// ---------------------------------------------------------------------------
/// TRIM([BOTH|LEADING|TRAILING chars FROM] s), LTRIM(s), RTRIM(s).
/// ---------------------------------------------------------------------------

class TrimLayer : public Layer
{
public:
    TrimLayer(bool trim_left, bool trim_right) : Layer(true, true), _trim_left(trim_left), _trim_right(trim_right) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // readDirection runs once. It leaves state 1 when a direction word calls for a character
        // list, and state 2 otherwise.
        if (_state == 0)
            readDirection(pos, expected);

        if (_state == 1)
        {
            // In state 1 the characters are being read, and FROM closes them.
            if (!parseKeyword(pos, "FROM", expected))
                return true;
            action = Action::OPERAND;
            if (!mergeElement(true))
                return false;
            // The characters are quoted for a regular expression and kept aside, so the elements
            // then hold only the string that follows.
            _to_remove = makeASTFunction("regexpQuoteMeta", _elements.front());
            _elements.clear();
            _state = 2;
            return true;
        }

        if (!readToken(pos, TokenType::ClosingRoundBracket))
            return true;
        action = Action::OPERATOR;
        if (!mergeElement(true))
            return false;
        // "TRIM(s)", LTRIM and RTRIM become trimBoth, trimLeft or trimRight of s. A direction word
        // builds a regular-expression replacement instead.
        if (_char_override)
            appendPattern();
        else
            _function_name = _trim_left && _trim_right ? "trimBoth" : (_trim_left ? "trimLeft" : "trimRight");
        _finished = true;
        return true;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        node = makeASTFunction(_function_name, takeElements(*this));
        return true;
    }

private:
    void readDirection(IParser::Pos & pos, Expected & expected)
    {
        // LTRIM and RTRIM arrive with one side set, so they read no direction word. A plain TRIM
        // with no word trims both sides.
        if (!_trim_left && !_trim_right)
        {
            if (parseKeyword(pos, "BOTH", expected))
                _trim_left = _trim_right = _char_override = true;
            else if (parseKeyword(pos, "LEADING", expected))
                _trim_left = _char_override = true;
            else if (parseKeyword(pos, "TRAILING", expected))
                _trim_right = _char_override = true;
            else
                _trim_left = _trim_right = true;
        }
        _state = _char_override ? 1 : 2;
    }

    /// replaceRegexp{All,One}(s, concat([pattern pieces]), '').
    void appendPattern()
    {
        // "TRIM(LEADING 'ab' FROM s)" gives replaceRegexpOne(s, concat('^[',
        // regexpQuoteMeta('ab'), ']+'), ''). With BOTH, the pattern holds both anchored classes
        // joined by '|', and replaceRegexpAll is used.
        auto pieces = std::make_shared<ASTExpressionList>();
        auto add = [&](ASTPtr piece) { pieces->_children.push_back(std::move(piece)); };
        if (_trim_left && _trim_right)
        {
            add(makeStringLiteral("^["));
            add(_to_remove);
            add(makeStringLiteral("]+|["));
            add(_to_remove);
            add(makeStringLiteral("]+$"));
            _function_name = "replaceRegexpAll";
        }
        else if (_trim_left)
        {
            add(makeStringLiteral("^["));
            add(_to_remove);
            add(makeStringLiteral("]+"));
            _function_name = "replaceRegexpOne";
        }
        else
        {
            add(makeStringLiteral("["));
            add(_to_remove);
            add(makeStringLiteral("]+$"));
            _function_name = "replaceRegexpOne";
        }
        // The string s is already the single element; the pattern and an empty replacement follow
        // it.
        _elements.push_back(makeASTFunction("concat", pieces));
        _elements.push_back(makeStringLiteral(""));
    }

    bool _trim_left;
    bool _trim_right;
    // Set by a direction word; a character list and FROM are then expected.
    bool _char_override = false;
    // The quoted character list, shared by every piece of the pattern.
    ASTPtr _to_remove;
    String _function_name;
};

/// ---------------------------------------------------------------------------
/// Date arithmetic and difference with an optional leading unit word.
/// ---------------------------------------------------------------------------

/// Reads a unit word as the first argument when a comma follows it; keeps
/// the word so that a column spelled like a unit can still be an argument.
class LayerWithLeadingUnit : public RoundSeparatorLayer
{
public:
    LayerWithLeadingUnit() : RoundSeparatorLayer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        if (_state == 0)
        {
            // The unit is tried once, before the first argument.
            _state = 1;
            readUnit(pos, expected, action);
        }
        return RoundSeparatorLayer::parse(pos, expected, action);
    }

protected:
    /// When the unit reading leaves too few arguments, the word was a column.
    void unitWasAColumn()
    {
        // The saved word goes back in first place as a column identifier, and the call is read as
        // if no unit had been seen.
        _elements.insert(_elements.begin(), std::make_shared<ASTIdentifier>(_unit_word));
        _parsed_interval_kind = false;
    }

    IntervalKind _interval_kind;
    bool _parsed_interval_kind = false;

private:
    void readUnit(IParser::Pos & pos, Expected & expected, Action & action)
    {
        const IParser::Pos begin = pos;
        // A unit without a following comma is not a unit argument. The position returns to the
        // word, which is then read as an ordinary argument.
        if (!parseIntervalKind(pos, expected, _interval_kind))
            return;
        if (!readToken(pos, TokenType::Comma))
        {
            pos = begin;
            return;
        }
        // Only the first token's text is kept, as written.
        _unit_word.assign(begin->_begin, begin->_end);
        _parsed_interval_kind = true;
        // After the comma an operand must follow.
        action = Action::OPERAND;
    }

    String _unit_word;
};

/// DATE_ADD(unit, n, d) gives plus(d, toIntervalUnit(n)); DATE_SUB likewise with minus.
class DateAddLayer : public LayerWithLeadingUnit
{
public:
    explicit DateAddLayer(const char * function_name) : _function_name(function_name) { }

    bool getResultImpl(ASTPtr & node) override
    {
        // "DATE_ADD(day, d)" leaves only one argument after the unit, so "day" becomes a column
        // and the call is plus(day, d).
        if (_parsed_interval_kind && _elements.size() < 2)
            unitWasAColumn();
        if (!_parsed_interval_kind)
        {
            node = makeASTFunction(_function_name, takeElements(*this));
            return true;
        }
        // "DATE_ADD(DAY, 1, d)" gives plus(d, f(1)), where f is the unit's interval function.
        ASTPtr interval = makeASTFunction(_interval_kind.toNameOfFunctionToIntervalDataType(), _elements[0]);
        node = makeASTFunction(_function_name, _elements[1], interval);
        return true;
    }

private:
    const char * _function_name;
};

/// DATEDIFF(a, b) / TIMESTAMPDIFF(unit, a, b [, tz]) into dateDiff(['unit',] ...).
class DateDiffLayer : public LayerWithLeadingUnit
{
public:
    bool getResultImpl(ASTPtr & node) override
    {
        if (_parsed_interval_kind && _elements.size() < 2)
            unitWasAColumn();
        if (!_parsed_interval_kind)
        {
            node = makeASTFunction("dateDiff", takeElements(*this));
            return true;
        }
        // With a unit, at most three further arguments are allowed: the two values and the
        // optional zone.
        if (_elements.size() > 3)
            return false;
        ASTPtrs arguments;
        // The unit goes first, as a string literal naming it, followed by the arguments in their
        // written order.
        arguments.push_back(makeStringLiteral(_interval_kind.toDateDiffUnit()));
        for (auto & element : _elements)
            arguments.push_back(std::move(element));
        _elements.clear();
        node = makeASTFunction("dateDiff", std::move(arguments));
        return true;
    }
};

/// ---------------------------------------------------------------------------
/// INTERVAL amount unit, INTERVAL 'amount unit [amount unit ...]'.
/// ---------------------------------------------------------------------------

class IntervalLayer : public Layer
{
public:
    IntervalLayer() : Layer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // The first call only tries the quoted form; otherwise the amount is then read as an
        // ordinary expression.
        if (_state == 0)
        {
            _state = 1;
            return parseStringForm(pos, expected);
        }

        // A unit word ends the amount only where an operator could stand, that is, after a
        // complete operand. In "INTERVAL 3 DAY", 3 is read and then DAY wraps it in the unit's
        // interval function.
        if (action != Action::OPERATOR || !parseIntervalKind(pos, expected, _interval_kind))
            return true;
        if (!mergeElement(true))
            return false;
        ASTPtr interval = makeASTFunction(_interval_kind.toNameOfFunctionToIntervalDataType(), _elements);
        _elements.clear();
        _elements.push_back(std::move(interval));
        _finished = true;
        return true;
    }

    bool getResultImpl(ASTPtr & node) override
    {
        // A single interval is returned as it is. Several, which only the quoted form makes,
        // become a tuple: a string with two amount and unit pairs gives a tuple of two interval
        // calls.
        if (_elements.size() == 1)
        {
            node = std::move(_elements.front());
            _elements.clear();
            return true;
        }
        node = makeASTFunction("tuple", takeElements(*this));
        return true;
    }

private:
    /// 'n unit [n unit ...]' read as an expression of its own. A string that
    /// holds the amount only is left for the operand step.
    bool parseStringForm(IParser::Pos & pos, Expected & expected)
    {
        const IParser::Pos begin = pos;
        const Expected saved = expected;
        ASTPtr literal;
        // When no string follows, nothing is read and the amount is left to the operand step.
        if (!ParserStringLiteral().parse(pos, literal, expected))
            return true;

        /// The inner tokens live only during this call: the nodes made from
        /// them must not keep positions into them.
        const String text = literal->Cast<ASTLiteral>()._value.get<String>();
        Tokens tokens(text.data(), text.data() + text.size(), 0, true);
        IParser::Pos inner(tokens, 0);
        Expected inner_expected;

        ASTPtr amount;
        // The string must start with a number; otherwise the whole INTERVAL fails.
        if (!ParserNumber().parse(inner, amount, inner_expected))
            return false;
        // In "INTERVAL '5' DAY" the string holds only the amount. Position and expected are
        // restored, so the literal is read as the amount and the unit outside it.
        if (inner->isEnd() || inner->isError())
        {
            pos = begin;
            expected = saved;
            return true;
        }
        while (true)
        {
            IntervalKind kind;
            // A unit must follow each number, so a trailing number without a unit fails.
            if (!parseIntervalKind(inner, inner_expected, kind))
                return false;
            forgetTokenPositions(amount);
            _elements.push_back(makeASTFunction(kind.toNameOfFunctionToIntervalDataType(), amount));
            if (inner->isEnd() || inner->isError())
                break;
            if (!ParserNumber().parse(inner, amount, inner_expected))
                return false;
        }
        _finished = true;
        return true;
    }

    static void forgetTokenPositions(const ASTPtr & literal)
    {
        auto & node = literal->Cast<ASTLiteral>();
        node._begin.reset();
        node._end.reset();
    }

    IntervalKind _interval_kind;
};

/// ---------------------------------------------------------------------------
/// CASE [x] WHEN c THEN v ... [ELSE e] END.
/// ---------------------------------------------------------------------------

class CaseLayer : public Layer
{
public:
    CaseLayer() : Layer(true, true) { }

    bool parse(IParser::Pos & pos, Expected & expected, Action & action) override
    {
        // State 1 waits for WHEN, ELSE or END after the case expression or a THEN value. State 2
        // reads a condition up to THEN, and state 3 reads the ELSE value up to END.
        if (_state == 0)
        {
            // The look-ahead does not move and writes into a scratch Expected, so it records
            // nothing. Any first token other than WHEN means a case expression follows CASE.
            Expected scratch;
            _has_case_expr = !ParserKeyword("WHEN").checkWithoutMoving(pos, scratch);
            _state = 1;
        }

        if (_state == 1)
        {
            if (parseKeyword(pos, "WHEN", expected))
            {
                // At the first WHEN of a CASE without an expression nothing has been read, so
                // nothing is merged. Otherwise the expression or the previous value is closed.
                if ((_has_case_expr || !_elements.empty()) && !mergeElement(true))
                    return false;
                action = Action::OPERAND;
                _state = 2;
            }
            else if (parseKeyword(pos, "ELSE", expected))
            {
                if (!mergeElement(true))
                    return false;
                action = Action::OPERAND;
                _state = 3;
            }
            else if (parseKeyword(pos, "END", expected))
            {
                if (!mergeElement(true))
                    return false;
                // Without ELSE, a literal of a default FieldVal is appended as the last argument.
                _elements.push_back(std::make_shared<ASTLiteral>(FieldVal()));
                return finish(action);
            }
            else
            {
                return true;
            }
        }

        if (_state == 2)
        {
            if (!parseKeyword(pos, "THEN", expected))
                return true;
            if (!mergeElement(true))
                return false;
            action = Action::OPERAND;
            _state = 1;
            return true;
        }

        if (_state == 3 && parseKeyword(pos, "END", expected))
        {
            if (!mergeElement(true))
                return false;
            return finish(action);
        }
        return true;
    }

private:
    bool finish(Action & action)
    {
        // "CASE WHEN c THEN v END" gives multiIf(c, v, default literal). With an expression x
        // first, it gives caseWithExpression(x, w, v, ..., else value).
        ASTPtr node = makeASTFunction(_has_case_expr ? "caseWithExpression" : "multiIf", _elements);
        _elements.clear();
        _elements.push_back(std::move(node));
        action = Action::OPERATOR;
        _finished = true;
        return true;
    }

    bool _has_case_expr = false;
};

}

/// ---------------------------------------------------------------------------
/// Choosing the layer of a call
/// ---------------------------------------------------------------------------

LayerPtr getFunctionLayer(const ASTPtr & identifier, bool is_table_function, bool allow_function_parameters_)
{
    const String name = getIdentifierName(identifier.get());
    const String lower = toLower(name);

    // view and viewIfPermitted are special only in table-function position; elsewhere they become
    // ordinary calls.
    if (is_table_function)
    {
        if (lower == "view")
            return std::make_unique<ViewLayer>(false);
        if (lower == "viewifpermitted")
            return std::make_unique<ViewLayer>(true);
    }
    // Matched case-sensitively, unlike the names below, which are compared in lower case.
    if (name == "tuple")
        return std::make_unique<TupleLayer>();

    if (lower == "cast")
        return std::make_unique<CastLayer>();
    if (lower == "extract")
        return std::make_unique<ExtractLayer>();
    if (lower == "left")
        return std::make_unique<LeftLayer>();
    if (lower == "substring")
        return std::make_unique<SubstringLayer>();
    if (lower == "position")
        return std::make_unique<PositionLayer>();
    if (lower == "exists")
        return std::make_unique<ExistsLayer>();
    if (lower == "trim")
        return std::make_unique<TrimLayer>(false, false);
    if (lower == "ltrim")
        return std::make_unique<TrimLayer>(true, false);
    if (lower == "rtrim")
        return std::make_unique<TrimLayer>(false, true);
    if (lower == "dateadd" || lower == "date_add" || lower == "timestampadd" || lower == "timestamp_add")
        return std::make_unique<DateAddLayer>("plus");
    if (lower == "datesub" || lower == "date_sub" || lower == "timestampsub" || lower == "timestamp_sub")
        return std::make_unique<DateAddLayer>("minus");
    if (lower == "datediff" || lower == "date_diff" || lower == "timestampdiff" || lower == "timestamp_diff")
        return std::make_unique<DateDiffLayer>();
    // grouping keeps its lower-case name and is never compound.
    if (lower == "grouping")
        return std::make_unique<FunctionLayer>(lower, allow_function_parameters_, false);

    // A name of more than one part, such as db.f, marks the call as compound. The call keeps its
    // name as written.
    const bool is_compound_name = identifier->Cast<ASTIdentifier>()._name_parts.size() > 1;
    return std::make_unique<FunctionLayer>(name, allow_function_parameters_, is_compound_name);
}

LayerPtr makeIntervalLayer()
{
    return std::make_unique<IntervalLayer>();
}

LayerPtr makeCaseLayer()
{
    return std::make_unique<CaseLayer>();
}

bool isViewLayer(const Layer & layer)
{
    // Compares the exact dynamic type, so a class derived from ViewLayer would not match.
    return typeid(layer) == typeid(ViewLayer);
}

}
