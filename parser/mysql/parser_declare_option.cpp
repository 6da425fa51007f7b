#include "parser/mysql/parser_declare_option.h"

#include <algorithm>
#include <string_view>

#include "common/exception.h"
#include "parser/ast_clone_helpers.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"

namespace vexo::sql::myparser
{

OptionMap::iterator OptionMap::find(std::string_view key)
{
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if (it->first == key)
            return it;
    return _entries.end();
}

OptionMap::const_iterator OptionMap::find(std::string_view key) const
{
    return const_cast<OptionMap *>(this)->find(key);
}

const ASTPtr & OptionMap::at(std::string_view key) const
{
    auto it = find(key);
    if (it == end())
        throw InternalException("Option %s is not present", String(key));
    return it->second;
}

ASTPtr OptionMap::get(std::string_view key) const
{
    auto it = find(key);
    return it == end() ? ASTPtr{} : it->second;
}

bool OptionMap::tryEmplace(const String & key, ASTPtr value)
{
    return emplace(key, std::move(value)).second;
}

std::pair<OptionMap::iterator, bool> OptionMap::emplace(const String & key, ASTPtr value)
{
    auto it = find(key);
    if (it != end())
        return {it, false};
    /// Lists hold a few options: room for them at once, not grown one by one.
    if (_entries.capacity() == 0)
        _entries.reserve(4);
    _entries.emplace_back(key, std::move(value));
    return {_entries.end() - 1, true};
}

ASTDeclareOptions::~ASTDeclareOptions()
{
    for (auto & entry : _changes)
        releaseSubtree(std::move(entry.second));
}

ASTPtr ASTDeclareOptions::clone() const
{
    auto res = std::make_shared<ASTDeclareOptions>();
    res->_changes = _changes;
    /// The entries are in place now: each value slot keeps its address while it is copied.
    for (auto & entry : res->_changes)
        cloneInPlace(entry.second);
    return res;
}

namespace
{

enum class RowMatch : uint8_t
{
    None,
    Matched,
    ValueFailed,
};

/// Whether a keyword row can be passed over without trying it: in a parse
/// that records nothing, with room for the one rule level a failed keyword
/// enters, a row whose first letter differs from the token's (or any keyword
/// row at a token that is not a word) fails having changed nothing.
class RowFilter
{
public:
    RowFilter(const IParser::Pos & pos, const Expected & expected)
    {
        if (expected._recording || (pos._max_depth != 0 && pos._depth >= pos._max_depth))
            return;
        const Token token = *pos;
        _active = true;
        if (token._type == TokenType::BareWord)
            _first = lowerAscii(token._begin[0]);
    }

    bool passesOver(const OptionDescribe & row) const
    {
        const std::string_view keyword = row._usage_name.view();
        return _active && !keyword.empty() && lowerAscii(keyword[0]) != _first;
    }

private:
    bool _active = false;
    /// The token's first letter in lower case; 0 when the token is no word,
    /// which no keyword starts with.
    char _first = 0;
};

/// row := value | keyword [=] value
RowMatch matchRow(const OptionDescribe & row, IParser::Pos & pos, Expected & expected, ASTPtr & value)
{
    if (row._usage_name.view().empty())
        return row._value_parser->parse(pos, value, expected) ? RowMatch::Matched : RowMatch::None;

    if (!keywordMayMatch(row._usage_name, pos, expected))
        return RowMatch::None;
    /// A keyword parser is only its text: making one per try costs nothing.
    if (!ParserKeyword(row._usage_name).ignore(pos, expected))
        return RowMatch::None;
    ParserToken(TokenType::Equals).ignore(pos, expected);
    return row._value_parser->parse(pos, value, expected) ? RowMatch::Matched : RowMatch::ValueFailed;
}

}

/// options := option { [,] option }, option := row of the table (tried in table order)
template <bool recursive>
bool ParserDeclareOptionImpl<recursive>::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    OptionMap values;

    bool rescan = true;
    while (rescan)
    {
        rescan = false;
        const RowFilter filter(pos, expected);
        for (const auto & row : rows())
        {
            if (filter.passesOver(row))
                continue;
            const Pos row_begin = pos;
            ASTPtr value;
            const RowMatch match = matchRow(row, pos, expected, value);
            if (match == RowMatch::None)
                continue;
            if (match == RowMatch::ValueFailed)
                return false;
            values.tryEmplace(row._option_name, std::move(value));
            /// A keyword-less row whose value read nothing would match here
            /// for ever: it ends the list.
            if (pos == row_begin)
                break;
            if (_commas == OptionCommas::Consumed)
                ParserToken(TokenType::Comma).ignore(pos, expected);
            if (!recursive)
                continue;
            rescan = true;
            break;
        }
    }

    if (values.empty())
        return false;
    auto options = std::make_shared<ASTDeclareOptions>();
    options->_changes = std::move(values);
    node = std::move(options);
    return true;
}

template class ParserDeclareOptionImpl<true>;
template class ParserDeclareOptionImpl<false>;

/// nothing; the value UInt64 1
bool ParserAlwaysTrue::parseImpl(Pos & /*pos*/, ASTPtr & node, Expected & /*expected*/)
{
    node = std::make_shared<ASTLiteral>(FieldVal(UInt64(1)));
    return true;
}

/// nothing; the value UInt64 0
bool ParserAlwaysFalse::parseImpl(Pos & /*pos*/, ASTPtr & node, Expected & /*expected*/)
{
    node = std::make_shared<ASTLiteral>(FieldVal(UInt64(0)));
    return true;
}

}
