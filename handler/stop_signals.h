#pragma once

#include <signal.h>

/// SIGTERM and SIGINT, while the object lives, no longer end the process at
/// once: they make a descriptor readable, which the front ends watch, so
/// that the request in hand is finished and the log written out before the
/// process ends. SIGHUP is ignored meanwhile.
///
/// Create it on the main thread before any other thread starts: threads
/// inherit the blocked signals, and a signal must wait for the descriptor
/// on every thread. When the descriptor cannot be made, nothing changes.
class StopSignals
{
public:
    StopSignals();
    /// Takes the stop signals still pending, then restores the signal mask and the
    /// disposition of SIGHUP.
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals & operator=(const StopSignals &) = delete;

    /// Readable once a stop signal arrived; -1 when there is none.
    int fd() const { return fd_; }
    /// The stop signal that arrived, 0 while none did (does not wait). Once
    /// it returned a signal, fd() no longer turns readable for it.
    int received();

private:
    int fd_ = -1;
    int signal_ = 0;
    sigset_t old_mask_;
    struct sigaction old_hup_ = {};
};
