#pragma once

#include <cstddef>
#include <tuple>
#include <vector>

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"

/// The door of the parser library: runs a statement parser over a text,
/// builds the syntax-error text when it fails, and splits a request of
/// several statements into one result per statement.

namespace vexo::sql
{

class WriteBuffer;

/// One statement of a request: its tree (empty on failure), its text, and whether it parsed.
using ParserResType = std::tuple<ASTPtr, String, bool>;

/// The maximum parse depth of the service's entry: 1000 levels take about
/// 250 nested brackets, 1000 nested calls or 100 nested subqueries, far more
/// than real statements hold. Deeper nesting ends as a failed statement.
/// The parse runs on a thread of its own with PARSE_THREAD_STACK_SIZE bytes
/// of stack, so the limit does not depend on the caller's stack: the full
/// 1000 levels fit in 8 MiB even in the sanitizer build (measured), and the
/// thread has eight times that. Only the touched part of it is ever mapped.
constexpr size_t MAX_PARSER_DEPTH = 1000;
constexpr size_t PARSE_THREAD_STACK_SIZE = 64ULL << 20;

/// Parses one statement starting at `out_query_end`. Returns the tree, or
/// an empty pointer with `out_error_message` set. On return `out_query_end`
/// points after the furthest token the parse examined. Without
/// `allow_multi_statements` the statement must be followed by ';' or the end,
/// or end with a ';' of its own (a stored-program block).
ASTPtr tryParseQuery(IParser & parser, const char *& out_query_end, const char * all_queries_end,
                     String & out_error_message, const String & query_description, bool allow_multi_statements,
                     size_t max_query_size, size_t max_parser_depth, bool skip_insignificant = true);

/// tryParseQuery that throws InternalException with the error text on failure.
ASTPtr parseQueryAndMovePosition(IParser & parser, const char *& pos, const char * end,
                                 const String & query_description, bool allow_multi_statements, size_t max_query_size,
                                 size_t max_parser_depth);

/// Parses the first `query_len` bytes of `query` statement after statement,
/// appending one entry per statement to `res`. A statement must end at ';'
/// or at the end of the request. At the first statement that fails (syntax
/// error, trailing text, too deep nesting, any exception) the rest of the
/// request becomes the last entry, without a tree, and the result is false.
/// Blanks and comments after the last statement add nothing. Never throws
/// parse errors.
bool parseMultiQueryForCorvane(IParser & parser, const String & query, size_t query_len,
                               std::vector<ParserResType> & res);

/// "Syntax Error (description): failed at position N ('token'): text. Expected ..."
String getSyntaxErrorMessage(const char * begin, const char * end, const Token & last_token, const Expected & expected,
                             const String & query_description);

/// "Syntax Error (description): failed at position N ('token')"
void writeCommonErrorMessage(WriteBuffer & out, const char * begin, const char * end, const Token & last_token,
                             const String & query_description);

/// ": " and up to 160 bytes of text from the token, then ". "
void writeQueryAroundTheError(WriteBuffer & out, const char * begin, const char * end, const Token & last_token);

/// "Expected X" or "Expected one of: X, Y"; nothing when the list is empty.
WriteBuffer & operator<<(WriteBuffer & out, const Expected & expected);

}
