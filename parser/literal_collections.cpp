/// Collections of literals: [1, 2], (1, 'a'), {'k': [1]}; read with an
/// explicit stack of open brackets, never by recursion.

#include <vector>

#include "common/buffer/read_buffer_from_memory.h"
#include "common/read_helpers.h"
#include "parser/ast_data_type.h"
#include "parser/ast_function.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/parser_data_type.h"
#include "parser/query_to_string.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/lexer.h"
#include "parser/tree_budget.h"

namespace vexo::sql
{

namespace
{

// Error tokens count as end of input, so these parsers stop at a lexical fault instead of reading
// past it.
bool isEndOfInput(const IParser::Pos & pos)
{
    return pos->isEnd() || pos->isError();
}

/// What one value of a literal collection is counted as against the
/// parse's allowance: itself and the room its growing vector keeps.
constexpr int64_t COLLECTION_ELEMENT_BYTES = 2 * static_cast<int64_t>(sizeof(FieldVal));

/// One open bracket of ParserCollectionOfLiterals.
template <typename Collection>
struct CollectionOfLiteralsLayer
{
    // The layer records the opening bracket and then steps past it, so it must be created while
    // pos is still on that bracket.
    explicit CollectionOfLiteralsLayer(IParser::Pos & pos) : _literal_begin(pos) { ++pos; }

    // The literal built for this layer starts here, at its opening bracket.
    IParser::Pos _literal_begin;
    Collection _arr;
};

/// The literal of a finished collection: from its opening bracket to `end`,
/// the token after its closing bracket.
template <typename Collection>
ASTPtr makeCollectionLiteral(Collection && values, const IParser::Pos & begin, const IParser::Pos & end)
{
    auto literal = std::make_shared<ASTLiteral>(FieldVal(std::forward<Collection>(values)));
    // For "[1, 2]", begin is the "[" and end is the token after the "]".
    literal->_begin = begin;
    literal->_end = end;
    return literal;
}

}

/// "[" literal, ... "]" or "(" literal, literal, ... ")", nesting only the same kind
template <typename Collection>
bool ParserCollectionOfLiterals<Collection>::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // When the first token is not the opening bracket, the parse returns false before pos is
    // moved.
    if (pos->_type != _opening_bracket)
        return false;

    // layers takes the place of a call stack: each nested opening bracket pushes a layer and its
    // closing bracket pops it. Each push raises pos's depth and each pop lowers it, so the depth
    // follows the open brackets.
    std::vector<CollectionOfLiteralsLayer<Collection>> layers;
    layers.emplace_back(pos);
    pos.increaseDepth();
    // elements is charged for every value taken up at any depth and is handed to the outermost
    // literal.
    TreeCharge elements;

    ParserLiteral literal_parser;

    while (!isEndOfInput(pos))
    {
        auto & top = layers.back();
        // A layer that already holds values expects a comma or its closing bracket before the next
        // value. An empty layer goes straight to a value, so "[]" fails here: the closing bracket
        // is neither a literal nor an opening bracket.
        if (!top._arr.empty())
        {
            if (pos->_type == _closing_bracket)
            {
                // A tuple with a single value, "(1)", is rejected; "(1, 2)" is accepted.
                if constexpr (std::is_same_v<Collection, Tuple>)
                    if (top._arr.size() == 1)
                        return false;
                // pos is advanced first, so the literal's end is the token after the closing
                // bracket.
                ++pos;
                ASTPtr literal = makeCollectionLiteral(std::move(top._arr), top._literal_begin, pos);
                layers.pop_back();
                pos.decreaseDepth();
                // Only the outermost literal receives the charge; inner literals become plain
                // values of their parent.
                if (layers.empty())
                {
                    literal->template Cast<ASTLiteral>()._elements_charge = HeldTreeCharge(std::move(elements));
                    node = std::move(literal);
                    return true;
                }
                // A finished inner collection counts as one element of its parent, and its value
                // is moved into the parent's collection.
                elements.add(COLLECTION_ELEMENT_BYTES);
                layers.back()._arr.push_back(std::move(literal->template Cast<ASTLiteral>()._value));
                // The loop restarts with the parent layer, which now holds a value and so expects
                // a comma or its own closing bracket.
                continue;
            }
            if (pos->_type == TokenType::Comma)
            {
                ++pos;
            }
            else
            {
                expected.add(pos, "comma or closing bracket");
                return false;
            }
        }

        ASTPtr literal;
        // A value that is not a literal may open a nested layer, but only with this parser's own
        // opening bracket; anything else fails the whole parse.
        if (literal_parser.parse(pos, literal, expected))
        {
            elements.add(COLLECTION_ELEMENT_BYTES);
            layers.back()._arr.push_back(std::move(literal->template Cast<ASTLiteral>()._value));
        }
        else if (pos->_type == _opening_bracket)
        {
            layers.emplace_back(pos);
            pos.increaseDepth();
        }
        else
        {
            return false;
        }
    }

    // The input ended with at least one bracket still open, so the expected token is named after
    // the closing bracket, such as "ClosingSquareBracket".
    expected.add(pos, StaticText::fromStaticStorage(getTokenName(_closing_bracket)));
    return false;
}

// Only these two instantiations, for Array and Tuple, are compiled in this file.
template class ParserCollectionOfLiterals<Array>;
template class ParserCollectionOfLiterals<Tuple>;

namespace
{

/// One open bracket of ParserAllCollectionsOfLiterals.
class ICollection
{
public:
    virtual ~ICollection() = default;
    /// Each value taken up is counted in `elements`.
    virtual bool parse(IParser::Pos & pos, std::vector<std::unique_ptr<ICollection>> & collections, ASTPtr & node,
                       Expected & expected, bool allow_map, TreeCharge & elements)
        = 0;
};

using Collections = std::vector<std::unique_ptr<ICollection>>;

/// Opens the collection at the position: "{" (maps allowed), "(" or "[".
bool parseAllCollectionsStart(IParser::Pos & pos, Collections & collections, Expected & expected, bool allow_map);

/// Takes up the value of a nested collection that has just been finished.
template <typename Container>
void takeFinishedInner(ASTPtr & node, Container & container, TreeCharge & elements)
{
    // node is set only when a nested collection opened by this one has just closed. Its value
    // becomes one element here, and node is cleared so it is not taken twice.
    if (!node)
        return;
    elements.add(COLLECTION_ELEMENT_BYTES);
    container.push_back(std::move(node->Cast<ASTLiteral>()._value));
    node.reset();
}

template <typename Container, TokenType end_token>
class CommonCollection : public ICollection
{
public:
    explicit CommonCollection(const IParser::Pos & pos) : _begin(pos) { }

    bool parse(IParser::Pos & pos, Collections & collections, ASTPtr & node, Expected & expected, bool allow_map,
               TreeCharge & elements) override
    {
        // On resuming after a nested collection, its value is appended first; the loop then
        // expects a comma or the end token.
        takeFinishedInner(node, _container, elements);
        while (true)
        {
            // The end token is tried before anything else. Unlike ParserCollectionOfLiterals, this
            // accepts an empty "[]" or "()" and a single-value "(1)".
            if (ParserToken(end_token).ignore(pos, expected))
            {
                // Returning with node set tells the driving loop to pop this collection.
                node = makeCollectionLiteral(std::move(_container), _begin, pos);
                return true;
            }
            if (!_container.empty() && !ParserToken(TokenType::Comma).ignore(pos, expected))
                return false;
            ASTPtr literal;
            // When the next value is not a literal, a nested collection is opened and pushed.
            // Returning true with node unset makes the driving loop run the new top next, and this
            // collection resumes once the nested one closes.
            if (!ParserLiteral().parse(pos, literal, expected))
                return parseAllCollectionsStart(pos, collections, expected, allow_map);
            elements.add(COLLECTION_ELEMENT_BYTES);
            _container.push_back(std::move(literal->Cast<ASTLiteral>()._value));
        }
    }

private:
    Container _container;
    IParser::Pos _begin;
};

class MapCollection : public ICollection
{
public:
    explicit MapCollection(const IParser::Pos & pos) : _begin(pos) { }

    bool parse(IParser::Pos & pos, Collections & collections, ASTPtr & node, Expected & expected, bool allow_map,
               TreeCharge & elements) override
    {
        takeFinishedInner(node, _container, elements);
        while (true)
        {
            if (ParserToken(TokenType::ClosingCurlyBrace).ignore(pos, expected))
            {
                node = makeCollectionLiteral(std::move(_container), _begin, pos);
                return true;
            }
            if (!_container.empty() && !ParserToken(TokenType::Comma).ignore(pos, expected))
                return false;
            ASTPtr key;
            // Keys must be plain literals followed by ':'; a nested collection as a key fails the
            // parse.
            if (!ParserLiteral().parse(pos, key, expected) || !ParserToken(TokenType::Colon).ignore(pos, expected))
                return false;
            elements.add(COLLECTION_ELEMENT_BYTES);
            // Keys and values are appended alternately to _container, key first.
            _container.push_back(std::move(key->Cast<ASTLiteral>()._value));
            ASTPtr value;
            // A value that is not a literal opens a nested collection; when it closes,
            // takeFinishedInner appends its value right after its key.
            if (!ParserLiteral().parse(pos, value, expected))
                return parseAllCollectionsStart(pos, collections, expected, allow_map);
            elements.add(COLLECTION_ELEMENT_BYTES);
            _container.push_back(std::move(value->Cast<ASTLiteral>()._value));
        }
    }

private:
    Map _container;
    IParser::Pos _begin;
};

bool parseAllCollectionsStart(IParser::Pos & pos, Collections & collections, Expected & /*expected*/, bool allow_map)
{
    // allow_map is passed to every nested level, so maps are accepted at any depth only when it is
    // set.
    if (allow_map && pos->_type == TokenType::OpeningCurlyBrace)
        collections.push_back(std::make_unique<MapCollection>(pos));
    else if (pos->_type == TokenType::OpeningRoundBracket)
        collections.push_back(std::make_unique<CommonCollection<Tuple, TokenType::ClosingRoundBracket>>(pos));
    else if (pos->_type == TokenType::OpeningSquareBracket)
        collections.push_back(std::make_unique<CommonCollection<Array, TokenType::ClosingSquareBracket>>(pos));
    else
        return false;
    // The collection was created on the opening bracket, which it keeps as the literal's start;
    // pos then steps past that bracket.
    ++pos;
    /// Nested values are released recursively: the depth limit keeps them shallow.
    pos.increaseDepth();
    return true;
}

}

namespace
{

bool isOpeningBracket(TokenType type)
{
    return type == TokenType::OpeningRoundBracket || type == TokenType::OpeningSquareBracket;
}

/// Scans a bracketed group of literals ([1, -2], ((1, 'a'), (2, 'b'))) without
/// building it; on success `end` is the end of its closing bracket.
bool scanBracketedLiterals(IParser::Pos & pos, const char *& end)
{
    // open is the stack of unclosed bracket types. last is the previous token type, seeded as an
    // opening bracket so the first token is judged as if it followed one.
    std::vector<TokenType> open;
    TokenType last = TokenType::OpeningSquareBracket;
    auto after = [&last](std::initializer_list<TokenType> types) {
        for (TokenType type : types)
            if (last == type)
                return true;
        return false;
    };

    while (!isEndOfInput(pos))
    {
        const TokenType type = pos->_type;
        if (isOpeningBracket(type))
        {
            // An opening bracket may only follow another opening bracket or a comma.
            if (!isOpeningBracket(last) && last != TokenType::Comma)
                return false;
            open.push_back(type);
        }
        else if (type == TokenType::ClosingSquareBracket || type == TokenType::ClosingRoundBracket)
        {
            const TokenType partner = type == TokenType::ClosingSquareBracket ? TokenType::OpeningSquareBracket
                                                                              : TokenType::OpeningRoundBracket;
            const TokenType other = type == TokenType::ClosingSquareBracket ? TokenType::OpeningRoundBracket
                                                                            : TokenType::OpeningSquareBracket;
            // A closing bracket must match the innermost open one and may not follow a comma, a
            // minus or an opening bracket of the other kind. "[1, ]", "[-]" and "[(]" all fail,
            // while "[]" passes.
            if (after({TokenType::Comma, other, TokenType::Minus}) || open.empty() || open.back() != partner)
                return false;
            open.pop_back();
        }
        else if (type == TokenType::Comma)
        {
            // A comma may not follow an opening bracket, a comma or a minus. A comma outside all
            // brackets ends the scan without being consumed, and the scan succeeds.
            if (isOpeningBracket(last) || after({TokenType::Comma, TokenType::Minus}))
                return false;
            if (open.empty())
                break;
        }
        else if (type == TokenType::Number)
        {
            // A number may follow only an opening bracket, a comma or a minus, so "[1 2]" fails at
            // the 2.
            if (!isOpeningBracket(last) && !after({TokenType::Comma, TokenType::Minus}))
                return false;
        }
        else if (type == TokenType::StringLiteral || type == TokenType::Minus)
        {
            // Strings and minus signs may only start an element, so "[-'a']" fails at the string.
            if (!isOpeningBracket(last) && last != TokenType::Comma)
                return false;
        }
        else
        {
            // Any other token, such as "::", ends the scan; the result then depends only on
            // whether every bracket was closed.
            break;
        }
        // end moves only past accepted tokens, so on success it is the end of the last closing
        // bracket.
        end = pos->_end;
        last = type;
        ++pos;
    }
    return open.empty();
}

}

/// (-number | number | string | bracketed literals) :: type
bool ParserCastOperator::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // data_begin and data_end mark the raw text of the value. For "-5::T" the text is "-5",
    // including any white space between the sign and the digits.
    const char * data_begin = pos->_begin;
    const char * data_end = pos->_end;
    bool is_string_literal = false;

    switch (pos->_type)
    {
        case TokenType::Minus:
            ++pos;
            // The token after a minus must be a number.
            if (pos->_type != TokenType::Number)
                return false;
            data_end = pos->_end;
            ++pos;
            break;
        case TokenType::StringLiteral:
            is_string_literal = true;
            ++pos;
            break;
        case TokenType::Number:
            ++pos;
            break;
        case TokenType::OpeningRoundBracket:
        case TokenType::OpeningSquareBracket:
            // A bracketed group is checked by scanBracketedLiterals but not built; its source text
            // becomes the value, so "[1, 2]::T" passes the text "[1, 2]".
            if (!scanBracketedLiterals(pos, data_end))
                return false;
            break;
        default:
            return false;
    }

    ASTPtr type_node;
    // Nothing is built unless "::" and a data type follow the value.
    if (!ParserToken(TokenType::DoubleColon).ignore(pos, expected) || !ParserDataType().parse(pos, type_node, expected))
        return false;

    String value;
    // A string literal's text is read through readQuotedStringWithSQLStyle, while numbers and
    // bracketed groups are copied as written.
    if (is_string_literal)
    {
        ReadBufferFromMemory buf(data_begin, static_cast<size_t>(data_end - data_begin));
        readQuotedStringWithSQLStyle(value, buf);
    }
    else
    {
        value.assign(data_begin, data_end);
    }
    // The cast's argument is a string literal holding that text, whatever the kind of the value.
    node = createFunctionCast(std::make_shared<ASTLiteral>(FieldVal(std::move(value))), type_node);
    return true;
}

/// The type is passed on as its text: the type word as written.
ASTPtr createFunctionCast(const ASTPtr & expression, const ASTPtr & type_node)
{
    String type_text = queryToString(type_node);
    // When printing the type yields nothing, the data-type node's stored name is used instead.
    if (type_text.empty() && type_node && type_node->_kind == T_DataType)
        type_text = type_node->Cast<ASTDataType>()._type_name;
    // CAST receives the expression and the type text as a second, string-literal argument.
    return makeASTFunction("CAST", expression, std::make_shared<ASTLiteral>(FieldVal(std::move(type_text))));
}

/// Any nesting of {k: v, ...}, [v, ...] and (v, ...) whose leaves are literals
bool ParserAllCollectionsOfLiterals::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    Collections collections;
    if (!parseAllCollectionsStart(pos, collections, expected, _allow_map))
        return false;

    ASTPtr finished;
    TreeCharge elements;
    // Each pass resumes the innermost open collection, which either closes and sets finished,
    // opens a nested collection and grows the stack, or fails.
    while (!collections.empty())
    {
        ICollection & top = *collections.back();
        // The saved size tells a close from an open: finished with an unchanged stack size means
        // the top has closed and is popped, and its value waits in finished for the parent's next
        // parse call.
        const size_t depth = collections.size();
        if (!top.parse(pos, collections, finished, expected, _allow_map, elements))
            return false;
        if (finished && collections.size() == depth)
        {
            collections.pop_back();
            pos.decreaseDepth();
        }
    }
    // The stack empties only after the outermost collection closes, so finished holds that
    // collection here and receives the charge for the values at every depth.
    finished->Cast<ASTLiteral>()._elements_charge = HeldTreeCharge(std::move(elements));
    node = std::move(finished);
    return true;
}

}
