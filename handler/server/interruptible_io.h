#pragma once

#include <chrono>
#include <cstddef>

/// Waiting on a descriptor while a stop may be asked for. The front ends
/// wait for a client or for standard input only until a stop request
/// arrives: a descriptor turning readable (a signalfd, an eventfd), which
/// stays readable, so that every wait after it sees it too.

/// The descriptors whose readiness asks for a stop.
class StopFds
{
public:
    static constexpr size_t MAX = 2;

    /// Adds `fd`; -1 is ignored, and so is a descriptor beyond MAX.
    void add(int fd);
    size_t size() const { return count_; }
    int operator[](size_t i) const { return fds_[i]; }
    /// Whether a stop is asked for now (the request stays pending).
    bool pending() const;

private:
    int fds_[MAX] = {-1, -1};
    size_t count_ = 0;
};

enum class WaitResult
{
    READY,   /// the descriptor is ready, has an error or was hung up
    STOP,    /// a stop is asked for
    TIMEOUT, /// the time passed
    FAILED,  /// the wait failed; errno tells why
};

/// Waits until `fd` has one of the poll `events`, a stop is asked for, or
/// `timeout_ms` passes (-1: no limit). A stop wins over readiness.
WaitResult waitFor(int fd, short events, const StopFds & stop, int timeout_ms);

/// The milliseconds from `now` until `deadline`, rounded up, for poll and
/// epoll_wait (-1 for time_point::max(), no deadline).
int msUntil(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point now);

/// How long, once a stop is asked for, a reader may take nothing of the
/// reply in hand before the rest of it is given up.
constexpr int STOP_GRACE_MS = 5000;

/// Writes `length` bytes whole to `fd` (a stream socket when `is_socket`,
/// otherwise a pipe, file or terminal in blocking mode). Each wait for room
/// lasts at most `room_wait_ms` (-1: no limit); once a stop is asked for, at
/// most STOP_GRACE_MS, so the reply in hand is finished while its reader
/// takes it. Returns false with errno set (ETIMEDOUT when the reader took
/// nothing for that long); `written` counts the bytes written.
bool writeWhole(int fd, const char * data, size_t length, bool is_socket, const StopFds & stop, int room_wait_ms,
                size_t & written);
