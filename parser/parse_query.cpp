#include "parser/parse_query.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>

#include "common/buffer/write_buffer.h"
#include "common/exception.h"
#include "parser/tree_budget.h"

namespace vexo::sql
{

namespace
{

constexpr size_t ERROR_EXCERPT_SIZE = 160;

bool endsStatement(const Token & token)
{
    return token._type == TokenType::EndOfStream || token._type == TokenType::Semicolon;
}

/// True when the statement's own last token is a ';', as for a stored-program
/// block, which reads the ';' after its END: the statement ended there.
bool endedAtSemicolon(const IParser::Pos & pos)
{
    if (pos.GetIndex() == 0)
        return false;
    auto previous = pos;
    --previous;
    return previous->_type == TokenType::Semicolon;
}

void writeText(WriteBuffer & out, std::string_view text)
{
    out.write(text.data(), text.size());
}

/// Parses the statement once more from its first token, with recording on:
/// the rules take the same steps as in the silent parse, so this yields what
/// that parse would have recorded. Its tree and outcome are not needed.
Expected recordExpected(IParser & parser, Tokens & tokens, uint32_t depth_limit)
{
    IParser::Pos pos(tokens, depth_limit);
    Expected expected;
    ASTPtr ignored;
    parser.parse(pos, ignored, expected);
    return expected;
}

/// The tree allowance of one parse, and whether the parse ran out of it.
struct TreeAllowance
{
    size_t min_bytes = 0;
    size_t bytes_per_text_byte = 0;
    bool exceeded = false;
};

/// Runs the parser, within `allowance` when one is given.
bool parseWithin(IParser & parser, IParser::Pos & pos, ASTPtr & res, Expected & expected, Tokens & tokens,
                 const char * query_begin, TreeAllowance * allowance)
{
    if (!allowance)
        return parser.parse(pos, res, expected);
    TreeBudgetScope budget(tokens, query_begin, allowance->min_bytes, allowance->bytes_per_text_byte);
    try
    {
        return parser.parse(pos, res, expected);
    }
    catch (...)
    {
        allowance->exceeded = budget.exceeded();
        throw;
    }
}

/// tryParseQuery with an optional here-document index shared by the
/// statements of one request and an optional tree allowance. The statement
/// is parsed without recording what the rules expected; only a failure
/// whose message is wanted (`describe_errors`) pays for a second, recording
/// parse.
ASTPtr tryParseQueryImpl(IParser & parser, const char *& out_query_end, const char * all_queries_end,
                         String & out_error_message, const String & query_description, bool allow_multi_statements,
                         size_t max_query_size, size_t max_parser_depth, bool skip_insignificant,
                         HereDocIndex * here_docs, bool describe_errors, TreeAllowance * allowance = nullptr)
{
    const char * query_begin = out_query_end;
    Tokens tokens(query_begin, all_queries_end, max_query_size, skip_insignificant, here_docs);
    const auto depth_limit
        = static_cast<uint32_t>(std::min<size_t>(max_parser_depth, std::numeric_limits<uint32_t>::max()));
    IParser::Pos pos(tokens, depth_limit);

    if (endsStatement(*pos))
    {
        out_error_message = "Empty query";
        out_query_end = pos->_begin;
        return nullptr;
    }

    Expected expected = Expected::silent();
    ASTPtr res;
    const bool parsed = parseWithin(parser, pos, res, expected, tokens, query_begin, allowance);

    /// The furthest token any rule examined, also in failed alternatives.
    const Token last_token = tokens.max();
    out_query_end = last_token._end;

    /// Without multi-statement mode the statement must not stop before other text.
    if (parsed && (allow_multi_statements || endedAtSemicolon(pos) || endsStatement(*pos)))
        return res;

    res.reset();
    if (describe_errors)
        out_error_message = getSyntaxErrorMessage(query_begin, all_queries_end, last_token,
                                                  recordExpected(parser, tokens, depth_limit), query_description);
    return nullptr;
}

ASTPtr parseQueryAndMovePositionImpl(IParser & parser, const char *& pos, const char * end,
                                     const String & query_description, bool allow_multi_statements,
                                     size_t max_query_size, size_t max_parser_depth, HereDocIndex * here_docs)
{
    String error_message;
    ASTPtr res = tryParseQueryImpl(parser, pos, end, error_message, query_description, allow_multi_statements,
                                   max_query_size, max_parser_depth, true, here_docs, true);
    if (!res)
        throw InternalException("%s", error_message);
    return res;
}

/// True when nothing but blanks and comments is left.
bool onlyBlanksAndComments(const char * begin, const char * end, HereDocIndex & here_docs)
{
    Lexer lexer(begin, end, 0, &here_docs);
    Token token = lexer.nextToken();
    while (!token.isSignificant())
        token = lexer.nextToken();
    return token.isEnd();
}

bool isStatementGap(char c)
{
    return c == ';' || c == ' ' || (c >= '\t' && c <= '\r');
}

}

bool parseEachStatement(IParser & parser, std::string_view query, const StatementSink & sink,
                        const StatementLimits & limits, StatementFailure * failure)
{
    if (failure)
        *failure = StatementFailure::None;
    if (query.empty())
        return true;
    const char * const begin = query.data();
    const char * const end = begin + query.size();
    HereDocIndex here_docs(begin, end);

    const char * statement_begin = begin;
    bool parsed_any = false;
    while (true)
    {
        /// Multi-statement mode off: the statement must stop at ';' or the
        /// end of the request, never before other text. The statement's
        /// tokens and scratch state are gone when the parse returns. The
        /// error text of a failed statement is dropped, so it is never built.
        const char * pos = statement_begin;
        ASTPtr ast;
        TreeAllowance allowance{limits.min_tree_bytes, limits.tree_bytes_per_text_byte};
        try
        {
            if (parsed_any && onlyBlanksAndComments(statement_begin, end, here_docs))
                return true;
            String unused_message;
            ast = tryParseQueryImpl(parser, pos, end, unused_message, {}, false, limits.max_text_bytes,
                                    MAX_PARSER_DEPTH, true, &here_docs, false,
                                    limits.tree_bytes_per_text_byte > 0 ? &allowance : nullptr);
        }
        catch (...)
        {
            ast.reset();
        }
        if (!ast)
        {
            if (failure)
                *failure = allowance.exceeded ? StatementFailure::TreeTooLarge : StatementFailure::NotParsed;
            sink(ASTPtr{}, std::string_view(statement_begin, static_cast<size_t>(end - statement_begin)), false);
            return false;
        }
        sink(std::move(ast), std::string_view(statement_begin, static_cast<size_t>(pos - statement_begin)), true);
        parsed_any = true;

        while (pos < end && isStatementGap(*pos))
            ++pos;
        statement_begin = pos;
        if (statement_begin >= end)
            return true;
    }
}

ASTPtr tryParseQuery(IParser & parser, const char *& out_query_end, const char * all_queries_end,
                     String & out_error_message, const String & query_description, bool allow_multi_statements,
                     size_t max_query_size, size_t max_parser_depth, bool skip_insignificant)
{
    return tryParseQueryImpl(parser, out_query_end, all_queries_end, out_error_message, query_description,
                             allow_multi_statements, max_query_size, max_parser_depth, skip_insignificant, nullptr,
                             true);
}

ASTPtr parseQueryAndMovePosition(IParser & parser, const char *& pos, const char * end,
                                 const String & query_description, bool allow_multi_statements, size_t max_query_size,
                                 size_t max_parser_depth)
{
    return parseQueryAndMovePositionImpl(parser, pos, end, query_description, allow_multi_statements, max_query_size,
                                         max_parser_depth, nullptr);
}

bool parseMultiQueryForCorvane(LargeStackRunner & runner, IParser & parser, const String & query, size_t query_len,
                               std::vector<ParserResType> & res)
{
    const std::string_view text(query.data(), std::min(query_len, query.size()));
    bool ok = false;
    try
    {
        runner.run([&] {
            ok = parseEachStatement(parser, text, [&](ASTPtr && ast, std::string_view statement, bool parsed) {
                res.emplace_back(std::move(ast), statement, parsed);
            });
        });
    }
    catch (...)
    {
        /// Only memory exhaustion while recording an entry gets here: the
        /// whole request fails. The entry's text is built in place, the one
        /// copy of the request it needs.
        res.emplace_back(ASTPtr{}, text, false);
        return false;
    }
    return ok;
}

bool parseMultiQueryForCorvane(IParser & parser, const String & query, size_t query_len,
                               std::vector<ParserResType> & res)
{
    if (std::min(query_len, query.size()) == 0)
        return true;
    LargeStackRunner runner(PARSE_THREAD_STACK_SIZE);
    return parseMultiQueryForCorvane(runner, parser, query, query_len, res);
}

void writeCommonErrorMessage(WriteBuffer & out, const char * begin, const char * /*end*/, const Token & last_token,
                             const String & query_description)
{
    writeText(out, "Syntax Error");
    if (!query_description.empty())
    {
        writeText(out, " (");
        writeText(out, query_description);
        writeText(out, ")");
    }
    writeText(out, ": failed at position ");
    writeText(out, std::to_string(last_token._begin - begin + 1));

    if (endsStatement(last_token))
        writeText(out, " (end of query)");
    else
    {
        writeText(out, " ('");
        writeText(out, std::string_view(last_token._begin, last_token.size()));
        writeText(out, "')");
    }
}

void writeQueryAroundTheError(WriteBuffer & out, const char * /*begin*/, const char * end, const Token & last_token)
{
    writeText(out, ": ");
    const size_t left = last_token._begin < end ? static_cast<size_t>(end - last_token._begin) : 0;
    writeText(out, std::string_view(last_token._begin, std::min(left, ERROR_EXCERPT_SIZE)));
    writeText(out, ". ");
}

WriteBuffer & operator<<(WriteBuffer & out, const Expected & expected)
{
    if (expected._variants.empty())
        return out;
    writeText(out, "Expected ");
    if (expected._variants.size() == 1)
    {
        writeText(out, expected._variants.front());
        return out;
    }
    writeText(out, "one of: ");
    for (size_t i = 0; i < expected._variants.size(); ++i)
    {
        if (i != 0)
            writeText(out, ", ");
        writeText(out, expected._variants[i]);
    }
    return out;
}

String getSyntaxErrorMessage(const char * begin, const char * end, const Token & last_token, const Expected & expected,
                             const String & query_description)
{
    WriteBufferFromOwnString out;
    writeCommonErrorMessage(out, begin, end, last_token, query_description);
    writeQueryAroundTheError(out, begin, end, last_token);
    out << expected;
    return out.str();
}

}
