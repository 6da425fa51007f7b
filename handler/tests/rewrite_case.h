#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handler/sql_handler.h"
#include "parser/my_parser_query.h"

/// Sets the flavour byte of `handler`, as a socket request of no statement does.
inline void setFlavour(SqlHandler & handler, char flavour)
{
    corvane::Buffer request;
    request.Write(&flavour, 1);
    handler.deal_sock_msg(request, 1);
}

/// True when the first statement of `sql` parses.
inline bool parses(std::string_view sql)
{
    std::vector<vexo::sql::ParserResType> entries;
    vexo::sql::MyParserQuery parser(false);
    const std::string query(sql);
    vexo::sql::parseMultiQueryForCorvane(parser, query, query.size(), entries);
    return !entries.empty() && std::get<2>(entries[0]);
}

/// Rewrites the first statement of `sql` with `handler`; no value when it
/// does not parse or is not converted.
inline std::optional<std::string> rewriteWith(SqlHandler & handler, std::string_view sql)
{
    std::vector<vexo::sql::ParserResType> entries;
    vexo::sql::MyParserQuery parser(false);
    const std::string query(sql);
    vexo::sql::parseMultiQueryForCorvane(parser, query, query.size(), entries);
    if (entries.empty() || !std::get<2>(entries[0]))
        return std::nullopt;
    corvane::Buffer out;
    if (handler.rewriteSql(std::get<0>(entries[0]), out))
        return std::nullopt;
    return std::string(out.data(), out.readable());
}

/// Rewrites the first statement of `sql` with a handler of flavour
/// `flavour`; no value when it does not parse or is not converted.
inline std::optional<std::string> rewriteOne(std::string_view sql, char flavour = 'm')
{
    SqlHandler handler(S_Rewrite, true);
    setFlavour(handler, flavour);
    return rewriteWith(handler, sql);
}

/// One row of a rewrite table: statement and expected text ("" = not converted).
struct RewriteCase
{
    std::string_view sql;
    std::string_view expected;
};

inline std::string rewriteOrEmpty(std::string_view sql, char flavour = 'm')
{
    return rewriteOne(sql, flavour).value_or("");
}

/// The reply of `handler` to `sql` handed over as one whole request.
inline std::string replyTo(SqlHandler & handler, std::string_view sql)
{
    corvane::Buffer request;
    request.Write(sql.data(), sql.size());
    handler.deal_msg(request, sql.size());
    return std::string(handler.result().data(), handler.result().readable());
}

/// The description reply to `sql`, as the socket front end sends it.
inline std::string describeReply(std::string_view sql)
{
    SqlHandler handler(S_Parser, true);
    return replyTo(handler, sql);
}
