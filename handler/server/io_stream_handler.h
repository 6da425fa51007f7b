#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "handler/buffer.h"
#include "handler/log/standard_input_log.h"
#include "handler/server/interruptible_io.h"
#include "handler/sql_handler.h"

/// The standard-input front end: SQL text in, cut into statements at each
/// ';' outside single quotes; each statement's rewrite out, one reply per
/// statement followed by a newline.

/// Base of the service's front ends.
class StreamBase
{
public:
    virtual ~StreamBase() = default;

protected:
    corvane::Buffer err_msg_;
};

class IoStreamHandler : public StreamBase
{
public:
    /// Reads `read_fd` (-1: standard input) and prints to `out`. Pending text
    /// that reaches `max_pending` bytes without a ';' is refused.
    explicit IoStreamHandler(std::string work_mode, int read_fd = -1, std::FILE * out = stdout,
                             size_t max_pending = MaxMsgLen);
    ~IoStreamHandler() override;

    /// True on failure (never).
    bool Init();
    /// The read loop: true when the input ended or a stop ended it, false
    /// when a read failed (or Init was not called).
    bool Run();
    /// Run also ends once `fd` turns readable: after the reply in hand, and
    /// dropping a statement not yet ended by ';'.
    void stopOn(int fd) { stop_fds_.add(fd); }

private:
    /// The read loop itself, run on the handler's parse thread.
    bool readLoop();
    /// Takes one block of input, statement by statement.
    void takeChunk(const char * chunk, size_t length);
    /// Bytes of input in order, to the log and to the pending statement.
    void take(const char * bytes, size_t length);
    /// Adds bytes to the pending statement, unless it would grow past the bound.
    void appendPending(const char * bytes, size_t length);
    /// Hands the pending text to the handler and prints the reply, each
    /// statement's line followed by a newline.
    void dealPending();
    /// Empties the pending statement.
    void clearPending();
    /// Writes bytes of a reply to `out_`; a failure to write them whole is logged.
    void print(const char * data, size_t length);

    std::string work_mode_;
    int read_fd_;
    SqlHandlerPtr sql_hdl_;
    bool stop_ = false;
    /// The input reached its end (not a stop, not a failed read).
    bool input_ended_ = false;
    corvane::Buffer data_;
    std::FILE * out_;
    size_t max_pending_;
    /// Inside a single-quoted text; carries over from one read to the next.
    bool in_quote_ = false;
    /// Dropping the rest of a statement that grew past the bound, up to its ';'.
    bool refusing_ = false;
    StopFds stop_fds_;
    /// The log of the input, whose unit is the client statement: every
    /// byte goes through it, and it holds the lines of the pieces.
    StandardInputLog log_;
};

/// Runs the standard-input front end, which also stops once `stop_fd` (when
/// not -1) turns readable; the exit status: 0 when the input ended or a
/// stop ended it, 1 when reading it failed.
int DealIoStream(const std::string & work_mode, int stop_fd = -1);
