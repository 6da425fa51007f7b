#pragma once

#include <string_view>

#include "parser/common_parsers.h"
#include "parser/iparser_base.h"

/// Keyword tests for rules that try many keywords where few match, and the
/// keyword reader the grammar files share. A failed try records exactly what
/// a ParserKeyword that fails records, without the rule call.

namespace vexo::sql
{

/// Whether the keyword `text` may stand at `pos`. When the token there is not
/// its first word, this records what the keyword rule records when it fails
/// at once (its text, after the depth check of entering a rule) and answers
/// false, so that a mismatch, the usual answer, costs no rule call.
inline bool keywordMayMatch(StaticText text, IParser::Pos & pos, Expected & expected)
{
    if (ParserKeyword::firstWordIs(*pos, text.view()))
        return true;
    expected.add(pos, text);
    pos.increaseDepth();
    pos.decreaseDepth();
    return false;
}

/// The keyword `text` at `pos`, as ParserKeyword(text) reads it
/// (parseKeyword), with the usual miss decided inline.
inline bool matchKeyword(StaticText text, IParser::Pos & pos, Expected & expected)
{
    return keywordMayMatch(text, pos, expected) && parseKeyword(pos, text, expected);
}

/// The keyword `text` at `pos`, moving past it when it is there: the reader
/// the statement rules use.
inline bool keyword(StaticText text, IParser::Pos & pos, Expected & expected)
{
    return matchKeyword(text, pos, expected);
}

}
