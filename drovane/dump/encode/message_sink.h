#pragma once
// Where a dump job delivers its messages. The connection manager implements
// it over the controller socket (frame the payload with its message type,
// write it, wait for the acknowledgement); tests use an in-process sink.

#include <chrono>
#include <string_view>

namespace dump
{

class MessageSink
{
public:
    virtual ~MessageSink() = default;

    // Each call delivers one payload; one message is outstanding at a time.
    // A call first waits until the controller has acknowledged the message
    // before it, then writes its own. Row, commit and GTID messages return once
    // written, so the job reads on while their acknowledgement travels; a query
    // message also waits for its own answer, which may change the layouts the
    // rows after it need. Returns false when delivery has stopped (the job was
    // deleted or the connection is gone).
    virtual bool SendQueryMsg(std::string_view payload) = 0;
    // A row message is its head and the rows' values, written as one payload
    // without being joined first.
    virtual bool SendRowMsg(std::string_view head, std::string_view values) = 0;
    virtual bool SendXidMsg(std::string_view payload) = 0;
    virtual bool SendGtidMsg(std::string_view payload) = 0;

    bool SendRowMsg(std::string_view payload) { return SendRowMsg(payload, {}); }

    // The job is about to block until `fd` (its binlog connection) has data.
    // A sink that reads the controller's answers on the job's thread serves
    // them here while it waits, so that an acknowledgement or a delete request
    // is taken at once however quiet the binlog is. Returns true once `fd` is
    // readable or `limit` has passed, false when the job is to stop. A
    // negative fd is waited for never: the call serves the controller until
    // `limit` has passed (0: only what has arrived already).
    virtual bool AwaitReadable(int fd, std::chrono::milliseconds limit) { return true; }
};

} // namespace dump
