#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parser/iparser_base.h"
#include "parser/token_iterator.h"

/// Runs one rule over a text and keeps what a syntax error would report:
/// the descriptions expected at the furthest token and that token's text.

namespace vexo::sql::testing
{

struct RuleOutcome
{
    bool matched = false;
    ASTPtr node;
    std::vector<std::string> expected; /// descriptions, in recording order
    std::string expected_at;           /// the text from the furthest token on
    bool consumed_all = false;
    std::string rest;          /// the unread text after a match
    size_t end_index = 0;      /// the index of the first unread token
    size_t examined_index = 0; /// the index of the furthest token the rule looked at
};

/// With `recording` off the rule runs as in a parse whose syntax error is
/// never written, and `expected` stays empty.
inline RuleOutcome runRule(IParser & rule, std::string_view text, uint32_t max_depth = 0, bool recording = true)
{
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, max_depth);
    Expected expected;
    expected._recording = recording;
    RuleOutcome out;
    out.matched = rule.parse(pos, out.node, expected);
    out.examined_index = tokens.lastAccessedIndex();
    out.consumed_all = out.matched && pos->isEnd();
    if (out.matched && !pos->isEnd())
        out.rest.assign(pos->_begin, text.data() + text.size());
    out.end_index = pos.GetIndex();
    for (const char * variant : expected._variants)
        out.expected.emplace_back(variant);
    if (expected._max_parsed_pos)
        out.expected_at.assign(expected._max_parsed_pos, text.data() + text.size());
    return out;
}

/// True when `description` is among the expected alternatives.
inline bool expects(const RuleOutcome & outcome, std::string_view description)
{
    for (const auto & variant : outcome.expected)
        if (variant == description)
            return true;
    return false;
}

}
