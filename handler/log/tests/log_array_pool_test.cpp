#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "handler/log/async_log.h"
#include "handler/log/log_array_pool.h"
#include "handler/log/log_line.h"

using namespace asynclog;

namespace
{

std::unique_ptr<char[]> arrayFor(size_t size)
{
    return std::make_unique<char[]>(ArrayPool::allocationSize(size));
}

TEST(ArrayPool, SizesUpToFourKiBTakeTheirWholeClass)
{
    const std::pair<size_t, size_t> cases[] = {
        {512, 512}, {513, 1024}, {1000, 1024}, {1025, 2048}, {4096, 4096}, {4097, 4097}, {100000, 100000},
    };
    for (const auto & [size, allocated] : cases)
        EXPECT_EQ(ArrayPool::allocationSize(size), allocated) << size;
}

TEST(ArrayPool, KeepsArraysByClassWithinItsBound)
{
    ArrayPool pool;
    EXPECT_EQ(pool.take(512), nullptr);

    auto kept = arrayFor(1000);
    char * const address = kept.get();
    pool.keep(std::move(kept), 1000);
    /// Any size of the class takes it; other classes find nothing.
    EXPECT_EQ(pool.take(2048), nullptr);
    auto taken = pool.take(600);
    EXPECT_EQ(taken.get(), address);
    EXPECT_EQ(pool.take(600), nullptr);

    /// Sizes above the largest class are freed, not kept.
    pool.keep(arrayFor(5000), 5000);
    EXPECT_EQ(pool.kept(5000), 0u);
    EXPECT_EQ(pool.take(5000), nullptr);

    /// A class holds a bounded number of bytes; the rest is freed.
    for (int i = 0; i < 1000; ++i)
        pool.keep(arrayFor(512), 512);
    EXPECT_GT(pool.kept(512), 0u);
    EXPECT_LE(pool.kept(512) * 512, 128u * 1024);
}

/// A long record takes its first array from the thread's pool, and gives it
/// back when it outgrows it; the line is printed whole either way.
TEST(ArrayPool, LongRecordsReuseTheThreadsArrays)
{
    ArrayPool * pool = ArrayPool::local();
    ASSERT_NE(pool, nullptr);
    while (pool->take(512))
    { }
    pool->keep(arrayFor(512), 512);

    LogLine line(LogLevel::INFO, "f", "g", 1);
    line << std::string(300, 'x');
    EXPECT_TRUE(line.on_heap());
    EXPECT_EQ(line.buffer_size(), 512u);
    EXPECT_EQ(pool->kept(512), 0u);

    line << std::string(400, 'y');
    EXPECT_EQ(line.buffer_size(), 1024u);
    EXPECT_EQ(pool->kept(512), 1u);

    std::ostringstream out;
    line.stringify(out);
    EXPECT_NE(out.str().find("] " + std::string(300, 'x') + std::string(400, 'y') + "\n"), std::string::npos);
}

/// What the writer gives back reaches the pool of the thread that takes it;
/// sizes the pool does not keep are freed (the sanitizer build checks for
/// leaks and double frees).
TEST(ReturnedArrays, ArraysComeBackToTheLoggingThreadsPool)
{
    ReturnedArrays arrays;
    std::thread writer([&arrays] {
        for (int i = 0; i < 100; ++i)
            arrays.give(arrayFor(512), 512);
        for (int i = 0; i < 10; ++i)
            arrays.give(arrayFor(2000), 2000);
        for (int i = 0; i < 3; ++i)
            arrays.give(arrayFor(100000), 100000);
        arrays.handOver();
    });
    writer.join();
    ArrayPool pool;
    arrays.reclaim(&pool);
    EXPECT_EQ(pool.kept(512), 100u);
    EXPECT_EQ(pool.kept(2000), 10u);
    EXPECT_EQ(pool.kept(100000), 0u);
}

}
