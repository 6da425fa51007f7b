#pragma once

#include <initializer_list>

#include "base/types.h"
#include "parser/common_parsers.h"
#include "parser/iparser_base.h"
#include "parser/keyword_check.h"
#include "parser/mysql/parser_declare_option.h"

/// Small readers shared by the statement rules of the table-definition
/// grammar. Like every reader that is not a rule they restore nothing on
/// failure; the calling rule's parse does.

namespace vexo::sql::myparser
{

/// Look-ahead: whether the keyword stands at `pos`, which never moves.
inline bool keywordAhead(StaticText text, IParser::Pos pos, Expected & expected)
{
    return matchKeyword(text, pos, expected);
}

/// A number literal that is a non-negative integer (a row or partition
/// count). Any other number (negative, fractional, too large) fails.
bool parseCount(IParser::Pos & pos, Expected & expected, UInt64 & count);

/// A number literal that is an integer fitting a signed 64-bit value.
/// Any other number fails.
bool parseSignedInteger(IParser::Pos & pos, Expected & expected, Int64 & value);

/// The option rows of CREATE DATABASE (ALTER DATABASE adds READ ONLY):
/// character set, collation and encryption, each with and without DEFAULT.
OptionDescribes databaseOptionRows();

/// The position of `word` in `words` (compared exactly), or -1.
int indexOfWord(const String & word, std::initializer_list<const char *> words);

/// Tries each keyword once, in order; returns the index of the last one
/// that matched, or -1 when none did.
int lastMatchingKeyword(IParser::Pos & pos, Expected & expected, std::initializer_list<StaticText> words);

}
