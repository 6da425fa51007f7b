/*
 * Tests LargeStackRunner, which runs each job on one thread of its own that has a large stack. run
 * blocks until the job ends, so results are read right after it returns. A job's exception is
 * rethrown to the caller. A run called from inside a job executes in place. Callers on several
 * threads are served one job at a time. recurse supplies a deep call chain to measure stack size.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parser/large_stack_runner.h"

namespace vexo::sql
{
namespace
{

/// Recursion that needs far more than a default thread stack: `depth` frames of 4 KiB.
size_t recurse(size_t depth)
{
    // volatile keeps the 4 KiB array from being optimised away, so each level really occupies that
    // much stack.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    // frame[0] is read after the recursive call, which keeps every frame alive across it. The & 0
    // adds nothing, so the result equals depth.
    return depth == 0 ? 0 : 1 + recurse(depth - 1) + static_cast<size_t>(frame[0] & 0);
}

// The three jobs record their thread ids, and the test reads them right after run returns. This
// shows run waits for each job and reuses a single thread that is not the caller's.
TEST(LargeStackRunner, RunsJobsOnOneThreadOfItsOwn)
{
    LargeStackRunner runner;
    ASSERT_TRUE(runner.started());
    std::vector<pthread_t> threads;
    for (int i = 0; i < 3; ++i)
        runner.run([&] {
            EXPECT_TRUE(runner.onRunnerThread());
            threads.push_back(pthread_self());
        });
    EXPECT_FALSE(runner.onRunnerThread());
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_TRUE(pthread_equal(threads[0], threads[1]) && pthread_equal(threads[1], threads[2]));
    EXPECT_FALSE(pthread_equal(threads[0], pthread_self()));
}

TEST(LargeStackRunner, GivesJobsItsLargeStack)
{
    LargeStackRunner runner;
    size_t depth = 0;
    /// 8192 frames of 4 KiB: 32 MiB, four times a default stack.
    runner.run([&] { depth = recurse(8192); });
    // Reaching full depth without crashing shows the job ran on the runner's stack, not the
    // caller's.
    EXPECT_EQ(depth, 8192u);
}

TEST(LargeStackRunner, RethrowsWhatAJobThrowsAndGoesOn)
{
    LargeStackRunner runner;
    // The exception crosses back to the calling thread as the same type, and the runner still
    // accepts and runs the next job.
    EXPECT_THROW(runner.run([] { throw std::runtime_error("job failed"); }), std::runtime_error);
    bool ran = false;
    runner.run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(LargeStackRunner, ANestedRunRunsInPlace)
{
    LargeStackRunner runner;
    int inner_runs = 0;
    // Each inner run is called from the runner thread itself. All 1000 completing shows it runs
    // directly instead of queueing behind the outer job, which would wait forever.
    runner.run([&] {
        for (int i = 0; i < 1000; ++i)
            runner.run([&] { ++inner_runs; });
    });
    EXPECT_EQ(inner_runs, 1000);
}

TEST(LargeStackRunner, CallersOnSeveralThreadsTakeTurns)
{
    // Four threads make 200 calls each, 800 in all. total is a plain int, so its count is right
    // only if jobs never overlap, and inside counts jobs running at the same moment to catch any
    // overlap.
    LargeStackRunner runner;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int total = 0;
    std::vector<std::thread> callers;
    callers.reserve(4);
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                runner.run([&] {
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    ++total;
                    inside.fetch_sub(1);
                });
        });
    for (auto & caller : callers)
        caller.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(total, 800);
}

}
}
