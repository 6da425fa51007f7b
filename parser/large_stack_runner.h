#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <mutex>

/// One long-lived thread with a large stack that runs jobs for its owner,
/// so that deep recursion (the parse of a deeply nested statement) does not
/// depend on the stack of the thread that asks for it. Only the touched
/// part of the stack is ever mapped.
///
///     LargeStackRunner runner;
///     runner.run([&] { parse(...); });   // waits for the job; rethrows its exception
///
/// A job that runs on the runner's own thread and calls run again runs in
/// place, so a front end can run its whole loop on the runner and pay
/// nothing per request.

namespace vexo::sql
{

class LargeStackRunner
{
public:
    static constexpr size_t DEFAULT_STACK_SIZE = 64ULL << 20;

    /// Starts the thread. When it cannot be started, jobs run on the caller's thread.
    explicit LargeStackRunner(size_t stack_size = DEFAULT_STACK_SIZE);
    /// Waits for a running job, then ends the thread.
    ~LargeStackRunner();

    LargeStackRunner(const LargeStackRunner &) = delete;
    LargeStackRunner & operator=(const LargeStackRunner &) = delete;

    /// Runs `job` on the runner's thread and waits for it; an exception the
    /// job throws is rethrown here. Calls from several threads take turns.
    void run(const std::function<void()> & job);

    /// Whether the calling thread is the runner's own.
    bool onRunnerThread() const;
    /// Whether the thread was started.
    bool started() const { return started_; }

private:
    static void * threadMain(void * self);
    void serve();

    pthread_t thread_{};
    bool started_ = false;

    /// Callers take turns: one job at a time.
    std::mutex turn_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()> * job_ = nullptr;
    std::exception_ptr error_;
    bool done_ = false;
    bool stop_ = false;
};

}
