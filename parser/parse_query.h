#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"
#include "parser/large_stack_runner.h"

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
/// The parse runs on a LargeStackRunner with PARSE_THREAD_STACK_SIZE bytes
/// of stack, so the limit does not depend on the caller's stack: the full
/// 1000 levels fit in 8 MiB even in the sanitizer build (measured), and the
/// runner has eight times that. Only the touched part of it is ever mapped.
constexpr size_t MAX_PARSER_DEPTH = 1000;
constexpr size_t PARSE_THREAD_STACK_SIZE = LargeStackRunner::DEFAULT_STACK_SIZE;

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

/// Receives each statement of a request as soon as it is parsed: its tree
/// (empty when it failed), its text (a view into the request) and whether
/// it parsed.
using StatementSink = std::function<void(ASTPtr && ast, std::string_view text, bool parsed)>;

/// What one statement of parseEachStatement may take.
struct StatementLimits
{
    /// Bytes of text; a longer statement fails like a syntax error, before
    /// more of it is read. 0: no limit.
    size_t max_text_bytes = 0;
    /// The allowance of the statement's syntax tree (tree_budget.h):
    /// `tree_bytes_per_text_byte` for each byte of text the parse examines,
    /// and never less than `min_tree_bytes`. 0 bytes per byte: no limit.
    size_t tree_bytes_per_text_byte = 0;
    size_t min_tree_bytes = 0;
};

/// Why parseEachStatement stopped before the end of a request.
enum class StatementFailure : uint8_t
{
    None = 0,         /// every statement parsed
    NotParsed = 1,    /// a syntax error, trailing text, too deep nesting, a text too long
    TreeTooLarge = 2, /// the statement's tree would have gone beyond its allowance
};

/// The statement loop of a request: parses `query` statement after
/// statement and hands each one to `sink` before the next is read, so that
/// a statement's tokens and scratch state are freed once it is parsed and
/// the caller keeps only what it needs of it. A statement must end at ';'
/// or at the end of the request. At the first statement that fails (syntax
/// error, trailing text, too deep nesting, any exception of the parse) the
/// rest of the request is handed over as the last statement, without a
/// tree, and the result is false. Blanks and comments after the last
/// statement add nothing. Parse errors never leave it; exceptions of `sink`
/// do. A statement beyond `limits` fails like one that does not parse;
/// `failure`, when given, tells why the loop stopped before `sink` hears
/// of the failed statement. Runs on the caller's stack: call it on a
/// LargeStackRunner.
bool parseEachStatement(IParser & parser, std::string_view query, const StatementSink & sink,
                        const StatementLimits & limits = {}, StatementFailure * failure = nullptr);

/// parseEachStatement over the first `query_len` bytes of `query` on
/// `runner`, appending one entry per statement to `res`. Never throws.
bool parseMultiQueryForCorvane(LargeStackRunner & runner, IParser & parser, const String & query, size_t query_len,
                               std::vector<ParserResType> & res);

/// The same for a one-off caller, on a runner of its own for this call.
/// A service keeps one runner and passes it instead.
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
