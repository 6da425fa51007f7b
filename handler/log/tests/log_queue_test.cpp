#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handler/log/log_queue.h"

using namespace asynclog;

namespace
{

LogLine record(uint32_t producer, uint64_t sequence)
{
    LogLine line(LogLevel::INFO, "f", "g", producer);
    line << sequence;
    return line;
}

/// "producer sequence" of a record made by record().
std::pair<uint32_t, uint64_t> idOf(const LogLine & line)
{
    std::ostringstream out;
    line.stringify(out);
    const std::string text = out.str();
    const auto site = text.find("[f:g:");
    const auto close = text.find("] ", site);
    return {static_cast<uint32_t>(std::stoul(text.substr(site + 5, close - site - 5))),
            std::stoull(text.substr(close + 2))};
}

TEST(LogQueue, ABlockBoundaryKeepsTheOrder)
{
    QueueBuffer queue;
    LogLine out;
    EXPECT_FALSE(queue.try_pop(out));
    const uint64_t count = Buffer::size + 1;
    for (uint64_t i = 0; i < count; ++i)
        queue.push(record(0, i));
    for (uint64_t i = 0; i < count; ++i)
    {
        ASSERT_TRUE(queue.try_pop(out));
        ASSERT_EQ(idOf(out).second, i);
    }
    EXPECT_FALSE(queue.try_pop(out));
}

/// A producer that has stored its record but not yet counted it still uses
/// the block: the writer takes the block's last slot, after which it
/// releases the block, only once every slot is counted.
TEST(LogQueue, TheLastSlotWaitsForEveryCount)
{
    auto block = std::make_unique<Buffer>();
    for (uint32_t i = 0; i < Buffer::size; ++i)
        block->write(record(0, i), i);
    for (uint32_t i = 0; i + 1 < Buffer::size; ++i)
        ASSERT_FALSE(block->count());
    LogLine out;
    for (uint32_t i = 0; i + 1 < Buffer::size; ++i)
        ASSERT_TRUE(block->try_pop(out, i));
    EXPECT_FALSE(block->try_pop(out, Buffer::size - 1));
    EXPECT_TRUE(block->count());
    ASSERT_TRUE(block->try_pop(out, Buffer::size - 1));
    EXPECT_EQ(idOf(out).second, Buffer::size - 1);
}

TEST(LogQueue, SeveralProducersOneReader)
{
    QueueBuffer queue;
    constexpr uint32_t producers = 4;
    constexpr uint64_t per_producer = 20000; /// more than two blocks in all
    std::vector<std::thread> threads;
    for (uint32_t p = 0; p < producers; ++p)
        threads.emplace_back([&queue, p] {
            for (uint64_t i = 0; i < per_producer; ++i)
                queue.push(record(p, i));
        });

    std::vector<uint64_t> next(producers, 0);
    uint64_t received = 0;
    LogLine out;
    while (received < producers * per_producer)
    {
        if (!queue.try_pop(out))
        {
            std::this_thread::yield();
            continue;
        }
        const auto [producer, sequence] = idOf(out);
        ASSERT_LT(producer, producers);
        ASSERT_EQ(sequence, next[producer]) << "producer " << producer;
        ++next[producer];
        ++received;
    }
    for (auto & thread : threads)
        thread.join();
    EXPECT_FALSE(queue.try_pop(out));
}

/// Drained blocks are filled again: records keep their order over many
/// rounds, and texts held on the heap in reused slots are neither lost nor leaked.
TEST(LogQueue, DrainedBlocksAreReused)
{
    QueueBuffer queue;
    LogLine out;
    uint64_t pushed = 0;
    uint64_t popped = 0;
    for (const uint64_t round : {Buffer::size + 5, Buffer::size - 3, 2 * Buffer::size + 1, Buffer::size})
    {
        for (uint64_t i = 0; i < round; ++i)
        {
            LogLine line = record(0, pushed++);
            if (i % 1000 == 0)
                line << std::string(300, 'h');
            queue.push(std::move(line));
        }
        for (uint64_t i = 0; i < round; ++i, ++popped)
        {
            ASSERT_TRUE(queue.try_pop(out));
            ASSERT_EQ(out.on_heap(), i % 1000 == 0);
            ASSERT_EQ(idOf(out).second, popped);
        }
        EXPECT_FALSE(queue.try_pop(out));
    }
    for (uint64_t i = 0; i < 10; ++i)
        queue.push(record(0, pushed++));
}

TEST(LogQueue, UnreadRecordsAreFreedWithTheQueue)
{
    QueueBuffer queue;
    for (int i = 0; i < 10; ++i)
    {
        LogLine line(LogLevel::INFO, "f", "g", 1);
        line << std::string(2000, 'h');
        queue.push(std::move(line));
    }
    /// The sanitizer build reports a leak if the heap texts are not freed.
}

}
