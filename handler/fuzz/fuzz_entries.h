#pragma once
// The entry point of the service's fuzz target, shared with the regression
// test that replays saved findings (tests/fuzz_regressions_test.cpp).
//
// HandleRequest: the bytes as one socket request (flavour byte, then SQL)
// through a rewriting and a describing handler, and the same bytes as one
// standard-input request through a rewriting text handler. Every statement
// grammar behind the statement dispatch and both reply layouts are reached.
// The reply layouts are checked; a violation aborts, as does a crash, hang or
// sanitizer report inside.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handler/sql_handler.h"

namespace quistor_fuzz
{

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline uint32_t wordAt(const std::string & bytes, size_t at)
{
    require(at + 4 <= bytes.size());
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

inline std::string replyOf(SqlHandler & handler)
{
    return std::string(handler.result().data(), handler.result().readable());
}

/// Equal except in the random digits of generated key names (unnamed or
/// over-long keys): lower-case hex digits behind the last '_' of a quoted
/// name, up to its closing '`', which differ from one handler to the other.
inline bool sameUpToRandomDigits(const std::string & a, const std::string & b)
{
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] == b[i])
            continue;
        size_t end = i;
        while (end < a.size() && hex(a[end]) && hex(b[end]))
            ++end;
        size_t start = i;
        while (start > 0 && hex(a[start - 1]) && a[start - 1] == b[start - 1])
            --start;
        if (end == i || end == a.size() || a[end] != '`' || b[end] != '`' || start == 0 || a[start - 1] != '_')
            return false;
        i = end;
    }
    return true;
}

/// The rewrite reply on the socket: a count, then that many framed items and
/// nothing else; their texts joined are the plain-text reply.
inline void checkRewriteReply(const std::string & framed, const std::string & text, bool own_flavour)
{
    const uint32_t count = wordAt(framed, 0);
    size_t at = 4;
    std::string joined;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t length = wordAt(framed, at) & 0x7fffffffu;
        at += 4;
        require(at + length <= framed.size());
        joined.append(framed, at, length);
        at += length;
    }
    require(at == framed.size());
    require(own_flavour || sameUpToRandomDigits(joined, text));
}

/// The description reply: the length of the rest, a count, then that many
/// framed objects, or the one failure object.
inline void checkDescriptionReply(const std::string & reply)
{
    require(wordAt(reply, 0) == reply.size() - 4);
    const uint32_t count = wordAt(reply, 4);
    if (reply.size() == 8 + 18 && count == 1 && reply.compare(8, 18, R"({"parse_result":0})") == 0)
        return;
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t length = wordAt(reply, at);
        at += 4;
        require(at + length <= reply.size());
        require(length >= 2 && reply[at] == '{' && reply[at + length - 1] == '}');
        at += length;
    }
    require(at == reply.size());
}

inline void HandleRequest(const uint8_t * data, size_t size)
{
    static SqlHandler rewrite(S_Rewrite, true);
    static SqlHandler describe(S_Parser, true);
    static SqlHandler text(S_Rewrite, false);

    for (SqlHandler * handler : {&rewrite, &describe})
    {
        corvane::Buffer request;
        request.Write(data, size);
        handler->deal_sock_msg(request, size);
        require(handler->sql_type() == (size ? data[0] : 0));
    }
    corvane::Buffer request;
    if (size > 0)
        request.Write(data + 1, size - 1);
    text.deal_msg(request, request.readable());

    /// The tag flavour ('t') rewrites CREATE TABLE its own way; every other
    /// flavour gives the text handler's reply.
    const bool tag_flavour = size > 0 && data[0] == 't';
    checkRewriteReply(replyOf(rewrite), replyOf(text), tag_flavour);
    checkDescriptionReply(replyOf(describe));
}

}
