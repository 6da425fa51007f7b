#pragma once

/// Parses one statement through the top statement parser as the rewrite
/// service calls it; shared by the benchmarks that time or measure it.

#include <string>

#include "parser/my_parser_query.h"
#include "parser/token_iterator.h"

namespace vexo::sql::bench
{

/// True when `text` parses as one statement that ends at the end of the text.
inline bool parseWhole(const std::string & text, ASTPtr & node)
{
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 1000);
    Expected expected;
    return MyParserQuery().parse(pos, node, expected) && pos->isEnd();
}

}
