// The floor under acknowledged delivery on this machine: two processes on a
// Unix socket pair pass one small frame (a single-row message's size) and
// one acknowledgement back and forth, with no work in between. Measured
// twice: with both sides polling the socket without sleeping, and with both
// sides sleeping in a blocking read until the other's bytes arrive.
//
//   bench_drovane_ping_pong [-seconds S]
//
// Prints "busy_round_trips_per_second=N" and
// "sleeping_round_trips_per_second=N".

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dump/encode/frame.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr size_t kFrameBytes = 120; // about a single-row message
constexpr size_t kAckBytes = 9;     // length word and acknowledgement

// Reads exactly n bytes, polling without sleeping when `busy`.
bool readAll(int fd, char * buf, size_t n, bool busy)
{
    size_t got = 0;
    while (got < n)
    {
        ssize_t r = busy ? ::recv(fd, buf + got, n - got, MSG_DONTWAIT) : ::read(fd, buf + got, n - got);
        if (r > 0)
        {
            got += size_t(r);
        }
        else if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        {
            return false;
        }
    }
    return true;
}

// The controller's side: answers every frame until the socket closes.
[[noreturn]] void answer(int fd, bool busy)
{
    char frame[kFrameBytes];
    const char ack[kAckBytes] = {5, 0, 0, 0, 4, 0, 0, 0, 0};
    while (readAll(fd, frame, sizeof frame, busy))
    {
        if (dump::WriteFull(fd, ack, sizeof ack).err != 0)
            break;
    }
    std::_Exit(0);
}

// Round trips per second over `seconds` with a fresh answering process.
double measure(bool busy, double seconds)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    {
        std::perror("socketpair");
        std::exit(1); // NOLINT(concurrency-mt-unsafe): the measuring process has one thread
    }
    pid_t child = ::fork();
    if (child == 0)
    {
        ::close(fds[0]);
        answer(fds[1], busy);
    }
    ::close(fds[1]);
    char frame[kFrameBytes] = {};
    char ack[kAckBytes];
    uint64_t trips = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point until
        = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point now = start;
    while (now < until)
    {
        for (int i = 0; i < 64; ++i, ++trips)
        {
            if (dump::WriteFull(fds[0], frame, sizeof frame).err != 0 || !readAll(fds[0], ack, sizeof ack, busy))
            {
                std::fprintf(stderr, "ping pong: the answering process went away\n");
                std::exit(1); // NOLINT(concurrency-mt-unsafe): the measuring process has one thread
            }
        }
        now = Clock::now();
    }
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return double(trips) / std::chrono::duration<double>(now - start).count();
}

} // namespace

int main(int argc, char ** argv)
{
    double seconds = 2;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) != "-seconds")
            continue;
        const char * end = argv[i + 1] + std::strlen(argv[i + 1]);
        const auto [stop, ec] = std::from_chars(argv[i + 1], end, seconds);
        if (ec != std::errc() || stop != end || !(seconds > 0))
        {
            std::fprintf(stderr, "ping pong: -seconds takes a positive number, not \"%s\"\n", argv[i + 1]);
            return 2;
        }
    }
    std::printf("busy_round_trips_per_second=%.0f\n", measure(true, seconds));
    std::printf("sleeping_round_trips_per_second=%.0f\n", measure(false, seconds));
    return 0;
}
