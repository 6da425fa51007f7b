/*
 * Runs jobs on one dedicated thread started with a chosen stack size: run hands a job pointer over
 * under the mutex, and serve runs it, stores any exception and sets done_, which run waits for
 * before rethrowing that exception on the caller. Without a started thread, or when called on that
 * thread, jobs run inline.
 */
#include "parser/large_stack_runner.h"

namespace vexo::sql
{

LargeStackRunner::LargeStackRunner(size_t stack_size)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return;
    // On any failure here started_ stays false, so jobs run on the caller's own stack.
    if (pthread_attr_setstacksize(&attr, stack_size) == 0)
        started_ = pthread_create(&thread_, &attr, &LargeStackRunner::threadMain, this) == 0;
    pthread_attr_destroy(&attr);
}

LargeStackRunner::~LargeStackRunner()
{
    if (!started_)
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    /// Destroyed on its own thread, as when a job ends the process: a thread
    /// cannot join itself. A job that returns after destroying its runner
    /// would still use it: that is never done.
    if (onRunnerThread())
        pthread_detach(thread_);
    else
        pthread_join(thread_, nullptr);
}

bool LargeStackRunner::onRunnerThread() const
{
    return started_ && pthread_equal(thread_, pthread_self());
}

void LargeStackRunner::run(const std::function<void()> & job)
{
    // Inline on the runner thread: waiting for itself would never end.
    if (!started_ || onRunnerThread())
    {
        job();
        return;
    }
    // job_, done_ and error_ hold a single job, so callers take turns.
    std::lock_guard turn(turn_);
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        job_ = &job;
        done_ = false;
        wake_.notify_all();
        wake_.wait(lock, [this] { return done_; });
        error = std::exchange(error_, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

void * LargeStackRunner::threadMain(void * self)
{
    static_cast<LargeStackRunner *>(self)->serve();
    return nullptr;
}

void LargeStackRunner::serve()
{
    std::unique_lock lock(mutex_);
    while (true)
    {
        wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
        // A pending job is still served before stopping.
        if (job_ == nullptr)
            return;
        const std::function<void()> * job = std::exchange(job_, nullptr);
        lock.unlock();
        std::exception_ptr error;
        try
        {
            (*job)();
        }
        catch (...)
        {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        done_ = true;
        wake_.notify_all();
    }
}

}
