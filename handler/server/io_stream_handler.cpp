#include "handler/server/io_stream_handler.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "handler/log/async_log.h"
#include "handler/system_error.h"

namespace
{

constexpr size_t READ_CHUNK_SIZE = 1024;

}

IoStreamHandler::IoStreamHandler(std::string work_mode, int read_fd, std::FILE * out, size_t max_pending)
    : work_mode_(std::move(work_mode))
    , read_fd_(read_fd)
    , out_(out)
    , max_pending_(max_pending)
    , log_(max_pending)
{ }

IoStreamHandler::~IoStreamHandler()
{
    stop_ = true;
}

bool IoStreamHandler::Init()
{
    if (read_fd_ == -1)
        read_fd_ = STDIN_FILENO;
    if (!sql_hdl_)
        sql_hdl_ = std::make_shared<SqlHandler>(S_Rewrite, false);
    sql_hdl_->logThrough(&log_);
    return false;
}

bool IoStreamHandler::Run()
{
    /// Without Init there is no handler to answer with.
    if (!sql_hdl_)
        return false;
    /// The loop runs on the handler's parse thread: each statement is
    /// parsed where it is read, without a hand-off.
    bool ended = true;
    sql_hdl_->runOnParseThread([&] {
        /// The thread's log lines wait for the statements they show to end;
        /// whatever ends the loop lets them all go.
        const StandardInputLog::Holding holding(log_);
        ended = readLoop();
        log_.finish(input_ended_);
    });
    return ended;
}

bool IoStreamHandler::readLoop()
{
    char chunk[READ_CHUNK_SIZE];
    while (!stop_)
    {
        const WaitResult ready = waitFor(read_fd_, POLLIN, stop_fds_, -1);
        if (ready == WaitResult::STOP)
        {
            if (data_.readable() > 0)
                LOG_INFO << "stop asked, " << static_cast<uint64_t>(data_.readable())
                         << " bytes of sql without ';' dropped";
            return true;
        }
        const ssize_t got = ready == WaitResult::FAILED ? -1 : read(read_fd_, chunk, sizeof(chunk));
        if (got < 0)
        {
            const int error = errno;
            if (error == EINTR || error == EAGAIN)
                continue;
            LOG_CRIT << "read stdio failed " << error << ":" << systemErrorText(error);
            return false;
        }
        if (got == 0)
        {
            input_ended_ = true;
            if (data_.readable() > 0)
                dealPending();
            return true;
        }
        takeChunk(chunk, static_cast<size_t>(got));
    }
    return true;
}

/// An apostrophe flips the quote state; a ';' outside quotes ends the
/// statement (dropped when nothing is pending). Runs of other bytes are
/// appended at once.
void IoStreamHandler::takeChunk(const char * chunk, size_t length)
{
    const char * run = chunk;
    const char * const end = chunk + length;
    for (const char * at = chunk; at < end; ++at)
    {
        if (*at == '\'')
            in_quote_ = !in_quote_;
        else if (*at != ';' || in_quote_)
            continue;
        else
        {
            take(run, static_cast<size_t>(at + 1 - run));
            run = at + 1;
            const bool whole = !refusing_ && data_.readable() > 1;
            if (whole)
                dealPending();
            else
                clearPending();
            refusing_ = false;
            log_.release();
        }
    }
    take(run, static_cast<size_t>(end - run));
}

/// The log reads every byte, also those of a lone ';' and of a refused statement.
void IoStreamHandler::take(const char * bytes, size_t length)
{
    log_.feed(std::string_view(bytes, length));
    appendPending(bytes, length);
}

void IoStreamHandler::appendPending(const char * bytes, size_t length)
{
    if (refusing_ || length == 0)
        return;
    if (length > max_pending_ - std::min(max_pending_, data_.readable()))
    {
        LOG_CRIT << "sql text longer than " << static_cast<uint64_t>(max_pending_)
                 << " bytes without ';', statement refused";
        data_.Reset();
        refusing_ = true;
        return;
    }
    data_.Write(bytes, length);
}

void IoStreamHandler::clearPending()
{
    data_.Reset();
    /// One long statement does not keep its memory for the rest of the input.
    if (data_.capacity() > SqlHandler::KEPT_BUFFER_CAPACITY)
        data_ = corvane::Buffer();
}

void IoStreamHandler::dealPending()
{
    sql_hdl_->deal_msg(data_, data_.readable());
    corvane::Buffer & reply = sql_hdl_->result();
    reply.Write("\n", 1);
    print(reply.data(), reply.readable());
    /// The statement's memory is freed before the handler hands freed memory back.
    clearPending();
    sql_hdl_->releaseLargeReply();
}

void IoStreamHandler::print(const char * data, size_t length)
{
    /// Written without the stream's buffer, so that each reply reaches a
    /// waiting reader at once and a stop is seen while a reader takes nothing.
    std::fflush(out_);
    size_t written = 0;
    if (writeWhole(fileno(out_), data, length, false, stop_fds_, -1, written))
        return;
    const int error = errno;
    LOG_CRIT << "write stdio failed " << error << ":" << systemErrorText(error) << ", reply cut after "
             << static_cast<uint64_t>(written) << " of " << static_cast<uint64_t>(length) << " bytes";
}

int DealIoStream(const std::string & work_mode, int stop_fd)
{
    IoStreamHandler handler(work_mode);
    handler.stopOn(stop_fd);
    if (handler.Init())
        return 1;
    return handler.Run() ? 0 : 1;
}
