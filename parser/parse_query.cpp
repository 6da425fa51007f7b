#include "parser/parse_query.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>

#include "common/buffer/write_buffer.h"
#include "common/exception.h"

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

/// tryParseQuery with an optional here-document index shared by the
/// statements of one request.
ASTPtr tryParseQueryImpl(IParser & parser, const char *& out_query_end, const char * all_queries_end,
                         String & out_error_message, const String & query_description, bool allow_multi_statements,
                         size_t max_query_size, size_t max_parser_depth, bool skip_insignificant,
                         HereDocIndex * here_docs)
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

    Expected expected;
    ASTPtr res;
    const bool parsed = parser.parse(pos, res, expected);

    /// The furthest token any rule examined, also in failed alternatives.
    const Token last_token = tokens.max();
    out_query_end = last_token._end;

    if (!parsed)
    {
        out_error_message
            = getSyntaxErrorMessage(query_begin, all_queries_end, last_token, expected, query_description);
        return nullptr;
    }

    if (!allow_multi_statements && !endedAtSemicolon(pos) && !endsStatement(*pos))
    {
        out_error_message
            = getSyntaxErrorMessage(query_begin, all_queries_end, last_token, expected, query_description);
        return nullptr;
    }
    return res;
}

ASTPtr parseQueryAndMovePositionImpl(IParser & parser, const char *& pos, const char * end,
                                     const String & query_description, bool allow_multi_statements,
                                     size_t max_query_size, size_t max_parser_depth, HereDocIndex * here_docs)
{
    String error_message;
    ASTPtr res = tryParseQueryImpl(parser, pos, end, error_message, query_description, allow_multi_statements,
                                   max_query_size, max_parser_depth, true, here_docs);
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

/// Runs a job on a thread of its own with a large stack, so that the depth
/// a parse may reach does not depend on the caller's stack. If no such
/// thread can be started, the job runs on the caller's thread.
void runWithLargeStack(const std::function<void()> & job)
{
    struct Call
    {
        const std::function<void()> * job;
        std::exception_ptr error;
    } call{&job, nullptr};

    auto trampoline = [](void * arg) -> void * {
        auto * c = static_cast<Call *>(arg);
        try
        {
            (*c->job)();
        }
        catch (...)
        {
            c->error = std::current_exception();
        }
        return nullptr;
    };

    pthread_attr_t attr;
    bool started = false;
    pthread_t thread;
    if (pthread_attr_init(&attr) == 0)
    {
        if (pthread_attr_setstacksize(&attr, PARSE_THREAD_STACK_SIZE) == 0)
            started = pthread_create(&thread, &attr, trampoline, &call) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!started)
    {
        job();
        return;
    }
    pthread_join(thread, nullptr);
    if (call.error)
        std::rethrow_exception(call.error);
}

/// The statement loop of parseMultiQueryForCorvane.
bool parseStatements(IParser & parser, const String & query, size_t query_len, std::vector<ParserResType> & res)
{
    const char * const begin = query.data();
    const char * const end = begin + query_len;
    const String query_description = parser.getName();
    HereDocIndex here_docs(begin, end);

    const char * statement_begin = begin;
    bool parsed_any = false;
    try
    {
        while (true)
        {
            if (parsed_any && onlyBlanksAndComments(statement_begin, end, here_docs))
                return true;

            /// Multi-statement mode off: the statement must stop at ';' or
            /// the end of the request, never before other text.
            const char * pos = statement_begin;
            ASTPtr ast = parseQueryAndMovePositionImpl(parser, pos, end, query_description, false, 0, MAX_PARSER_DEPTH,
                                                       &here_docs);
            res.emplace_back(std::move(ast), query.substr(statement_begin - begin, pos - statement_begin), true);
            parsed_any = true;

            while (pos < end && isStatementGap(*pos))
                ++pos;
            statement_begin = pos;
            if (statement_begin >= end)
                return true;
        }
    }
    catch (...)
    {
        res.emplace_back(ASTPtr{}, query.substr(statement_begin - begin, end - statement_begin), false);
        return false;
    }
}

}

ASTPtr tryParseQuery(IParser & parser, const char *& out_query_end, const char * all_queries_end,
                     String & out_error_message, const String & query_description, bool allow_multi_statements,
                     size_t max_query_size, size_t max_parser_depth, bool skip_insignificant)
{
    return tryParseQueryImpl(parser, out_query_end, all_queries_end, out_error_message, query_description,
                             allow_multi_statements, max_query_size, max_parser_depth, skip_insignificant, nullptr);
}

ASTPtr parseQueryAndMovePosition(IParser & parser, const char *& pos, const char * end,
                                 const String & query_description, bool allow_multi_statements, size_t max_query_size,
                                 size_t max_parser_depth)
{
    return parseQueryAndMovePositionImpl(parser, pos, end, query_description, allow_multi_statements, max_query_size,
                                         max_parser_depth, nullptr);
}

bool parseMultiQueryForCorvane(IParser & parser, const String & query, size_t query_len,
                               std::vector<ParserResType> & res)
{
    query_len = std::min(query_len, query.size());
    if (query_len == 0)
        return true;

    bool ok = false;
    try
    {
        runWithLargeStack([&] { ok = parseStatements(parser, query, query_len, res); });
    }
    catch (...)
    {
        /// Only memory exhaustion while recording a failure gets here: the
        /// whole request fails.
        res.emplace_back(ASTPtr{}, query.substr(0, query_len), false);
        return false;
    }
    return ok;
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
