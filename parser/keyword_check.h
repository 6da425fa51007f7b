#pragma once

#include <string_view>

#include "parser/common_parsers.h"
#include "parser/iparser_base.h"

/// Keyword tests for rules that try many keywords where few match. A failed
/// try records exactly what a ParserKeyword that fails records, without the
/// rule call.

namespace vexo::sql
{

/// Whether `token` is the first word of the keyword text `text` (words
/// separated by single blanks), letter case aside.
inline bool isFirstWordOf(const Token & token, std::string_view text)
{
    const size_t length = token.size();
    if (token._type != TokenType::BareWord || length > text.size() || (length < text.size() && text[length] != ' '))
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < length; ++i)
        if (token._begin[i] != text[i] && lower(token._begin[i]) != lower(text[i]))
            return false;
    return true;
}

/// Whether the keyword `text` may stand at `pos`. When the token there is not
/// its first word, this records what the keyword rule records when it fails
/// at once (its text, after the depth check of entering a rule) and answers
/// false, so that a mismatch, the usual answer, costs no rule call.
inline bool keywordMayMatch(StaticText text, IParser::Pos & pos, Expected & expected)
{
    if (isFirstWordOf(*pos, text.view()))
        return true;
    expected.add(pos, text);
    pos.increaseDepth();
    pos.decreaseDepth();
    return false;
}

/// The keyword `text` at `pos`, as ParserKeyword(text) reads it.
inline bool matchKeyword(StaticText text, IParser::Pos & pos, Expected & expected)
{
    return keywordMayMatch(text, pos, expected) && ParserKeyword(text).ignore(pos, expected);
}

/// Look-ahead: whether the keyword stands at `pos`, which never moves.
inline bool matchKeywordAhead(StaticText text, IParser::Pos pos, Expected & expected)
{
    return matchKeyword(text, pos, expected);
}

}
