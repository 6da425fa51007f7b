#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "parser/common_parsers.h"
#include "parser/iparser_base.h"

/// The body of every statement dispatcher.

namespace vexo::sql
{

/// One keyword as a template argument: `StartsWith<ParserUseQuery, "USE">`.
struct FirstWord
{
    static constexpr size_t MAX_SIZE = 15;

    consteval FirstWord(const char * text) : _size(std::char_traits<char>::length(text))
    {
        if (_size > MAX_SIZE)
            throw "a first word longer than FirstWord::MAX_SIZE";
        std::copy_n(text, _size, _text);
    }

    std::string_view view() const { return {_text, _size}; }

    char _text[MAX_SIZE] = {};
    size_t _size;
};

/// A dispatcher member that matches only at a first token that is one of
/// `words` (a bare word, in any letter case). At any other first token the
/// member must fail having examined that token alone, throwing nothing and
/// nesting at most FIRST_WORD_DEPTH_MARGIN rules deep: a parse that records
/// nothing then skips it, since trying it could change nothing. A recording
/// parse tries it as any other member, so syntax errors list it as always.
template <typename Member, FirstWord... words>
struct StartsWith
{
    static_assert(sizeof...(words) > 0);
};

/// How deep a member listed with StartsWith may nest rules before it fails at
/// a first token it does not start with. Members are skipped only when the
/// depth limit leaves this much room, so skipping never hides the depth error.
constexpr uint32_t FIRST_WORD_DEPTH_MARGIN = 16;

namespace detail
{

/// A plain member: tried at any token.
template <typename Member>
struct DispatchMember
{
    using Rule = Member;
    static constexpr bool has_first_words = false;
    static bool mayStartWith(const Token &) { return true; }
};

template <typename Member, FirstWord... words>
struct DispatchMember<StartsWith<Member, words...>>
{
    using Rule = Member;
    static constexpr bool has_first_words = true;
    static bool mayStartWith(const Token & token)
    {
        return (false || ... || ParserKeyword::firstWordIs(token, words.view()));
    }
};

/// Whether members may be skipped by their first word here: only in a parse
/// that records nothing and with room below the depth limit.
inline bool mayDispatchOnFirstWord(const IParser::Pos & pos, const Expected & expected)
{
    return !expected._recording && (pos._max_depth == 0 || pos._depth + FIRST_WORD_DEPTH_MARGIN <= pos._max_depth);
}

/// Tries one member; a skipped member counts as one that failed, which
/// leaves the node slot empty.
template <typename Member>
bool tryMember(IParser::Pos & pos, ASTPtr & node, Expected & expected, const Token * first_token)
{
    if (first_token && !DispatchMember<Member>::mayStartWith(*first_token))
    {
        node = nullptr;
        return false;
    }
    return typename DispatchMember<Member>::Rule().parse(pos, node, expected);
}

}

/// Tries the member rules in the order given, each built on the stack for
/// this call only, and stops at the first that matches; its result, position
/// and node are the dispatcher's. A member that fails leaves the position and
/// the node as they were (the contract of IParser::parse), so every member
/// starts at the same token. With no member nothing matches. A member may be
/// given as StartsWith<Rule, words...> to be skipped where it cannot match.
template <typename... Members>
bool parseFirstOf(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    /// The dispatcher's own `parse` has examined this token already.
    std::optional<Token> first;
    if (detail::mayDispatchOnFirstWord(pos, expected))
        first = *pos;
    [[maybe_unused]] const Token * first_token = first ? &*first : nullptr;
    return (false || ... || detail::tryMember<Members>(pos, node, expected, first_token));
}

/// The members of a dispatcher as a type, so that tests can walk them.
template <typename... Members>
struct DispatchList
{
    static bool parse(IParser::Pos & pos, ASTPtr & node, Expected & expected)
    {
        return parseFirstOf<Members...>(pos, node, expected);
    }

    /// Calls `visit` with a detail::DispatchMember of each member, in order.
    template <typename Visit>
    static void forEachMember(Visit && visit)
    {
        (visit(detail::DispatchMember<Members>{}), ...);
    }
};

}
