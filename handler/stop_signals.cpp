/*
 * Blocks SIGTERM and SIGINT for the constructing thread and turns them into a non-blocking
 * signalfd, ignoring SIGHUP meanwhile. received() reads that descriptor until it finds a signal,
 * and the destructor drains what is left before it restores the saved mask and SIGHUP's
 * disposition.
 */
#include "handler/stop_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &stop, &old_mask_) != 0)
        return;
    fd_ = ::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0)
    {
        // Undoes the block, so that fd() reports -1 and the signals end the process again.
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
        return;
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &old_hup_);
}

StopSignals::~StopSignals()
{
    if (fd_ < 0)
        return;
    /// A stop signal left pending would end the process once unblocked.
    signalfd_siginfo info;
    while (::read(fd_, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info)))
    { }
    ::close(fd_);
    sigaction(SIGHUP, &old_hup_, nullptr);
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

int StopSignals::received()
{
    signalfd_siginfo info;
    // The first signal read is kept in signal_, so later calls return it without reading again.
    while (fd_ >= 0 && signal_ == 0 && ::read(fd_, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info)))
        signal_ = static_cast<int>(info.ssi_signo);
    return signal_;
}
