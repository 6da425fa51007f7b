/*
 * Waits and writes that give way to a stop request. StopFds holds up to two descriptors whose
 * readability means stop, and waitFor polls the target alongside them. writeWhole alternates
 * waitFor with bounded writes until every byte is out. Timeouts become steady-clock deadlines,
 * which msUntil turns back into poll milliseconds.
 */
#include "handler/server/interruptible_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace
{

using Clock = std::chrono::steady_clock;

// A negative timeout gives no deadline, marked by time_point::max() so that msUntil returns -1 for
// it.
Clock::time_point deadlineIn(int timeout_ms)
{
    return timeout_ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout_ms);
}

/// One write of at most what fits without blocking: a socket takes what it
/// has room for; a blocking pipe takes PIPE_BUF bytes once poll found room.
ssize_t writeSome(int fd, const char * data, size_t length, bool is_socket)
{
    if (is_socket)
        return ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    return ::write(fd, data, std::min<size_t>(length, PIPE_BUF));
}

}

void StopFds::add(int fd)
{
    if (fd != -1 && count_ < MAX)
        fds_[count_++] = fd;
}

bool StopFds::pending() const
{
    pollfd fds[MAX];
    for (size_t i = 0; i < count_; ++i)
        fds[i] = {fds_[i], POLLIN, 0};
    // A zero timeout makes this a check without waiting; the descriptors are only polled, never
    // read, so the request stays pending.
    return count_ > 0 && ::poll(fds, count_, 0) > 0;
}

WaitResult waitFor(int fd, short events, const StopFds & stop, int timeout_ms)
{
    const Clock::time_point deadline = deadlineIn(timeout_ms);
    pollfd fds[1 + StopFds::MAX];
    fds[0] = {fd, events, 0};
    for (size_t i = 0; i < stop.size(); ++i)
        fds[1 + i] = {stop[i], POLLIN, 0};
    while (true)
    {
        // The timeout is recomputed from the fixed deadline on each pass, so retrying after EINTR
        // does not lengthen the total wait.
        const int ready = ::poll(fds, 1 + stop.size(), msUntil(deadline, Clock::now()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return WaitResult::FAILED;
        if (ready == 0)
            return WaitResult::TIMEOUT;
        for (size_t i = 0; i < stop.size(); ++i)
            if (fds[1 + i].revents != 0)
                return WaitResult::STOP;
        return WaitResult::READY;
    }
}

int msUntil(Clock::time_point deadline, Clock::time_point now)
{
    if (deadline == Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    // Rounding up keeps a deadline 0.2 ms away from becoming a zero timeout that returns at once;
    // a passed deadline gives 0.
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

bool writeWhole(int fd, const char * data, size_t length, bool is_socket, const StopFds & stop, int room_wait_ms,
                size_t & written)
{
    written = 0;
    bool stopping = false;
    const StopFds none;
    while (written < length)
    {
        const int wait_ms
            = stopping ? (room_wait_ms < 0 ? STOP_GRACE_MS : std::min(room_wait_ms, STOP_GRACE_MS)) : room_wait_ms;
        // Once stopping, an empty set replaces the stop descriptors: they stay readable and would
        // return STOP on every wait.
        switch (waitFor(fd, POLLOUT, stopping ? none : stop, wait_ms))
        {
            case WaitResult::STOP:
                stopping = true;
                continue;
            case WaitResult::TIMEOUT:
                errno = ETIMEDOUT;
                return false;
            case WaitResult::FAILED:
                return false;
            case WaitResult::READY:
                break;
        }
        const ssize_t sent = writeSome(fd, data + written, length - written, is_socket);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (sent < 0)
            return false;
        written += static_cast<size_t>(sent);
    }
    return true;
}
