#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "handler/sql_handler.h"

/// The request handler's reply to the last request, as bytes.
inline std::string reply(SqlHandler & handler)
{
    return std::string(handler.result().data(), handler.result().readable());
}

/// Sends one socket request, the flavour byte and the text; returns the reply.
inline std::string socketReply(SqlHandler & handler, std::string_view sql, char flavour = 'm')
{
    corvane::Buffer request;
    request.Write(&flavour, 1);
    request.Write(sql.data(), sql.size());
    handler.deal_sock_msg(request, sql.size() + 1);
    return reply(handler);
}

/// Sends one request as standard input does; returns the reply.
inline std::string textReply(SqlHandler & handler, std::string_view sql)
{
    corvane::Buffer request;
    request.Write(sql.data(), sql.size());
    EXPECT_FALSE(handler.deal_msg(request, sql.size()));
    return reply(handler);
}
