#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>

#include "handler/log/log_line.h"

/// The logger's queue: records go into preallocated slots of large blocks;
/// producers claim slots with one atomic increment and never wait for the
/// writer, which drains the blocks in order.

namespace asynclog
{

/// The unit of cache coherence on the machines the service runs on.
inline constexpr size_t CACHE_LINE = 64;

/// Asks for the cache line at `at` in a state that this processor can write.
inline void prefetchForWrite(const void * at)
{
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char *>(at)));
#else
    __builtin_prefetch(at, 1, 3);
#endif
}

/// The queue interface the logger uses.
class BufferBase
{
public:
    virtual ~BufferBase() = default;
    virtual void push(LogLine && logline) = 0;
    virtual bool try_pop(LogLine & logline) = 0;
};

/// One block of slots, each written once by a producer and read once by the writer.
class Buffer
{
public:
    /// A slot: its written-flag fills the 8 bytes before the record and so
    /// shares the record's first cache line. The writer, reading a record
    /// and its flag, touches no line that a producer writes next. Slots are
    /// zeroed memory, faulted in as records reach them; a record lives in
    /// its slot from its push to its taking. The flag is read and written
    /// only atomically.
    struct Item
    {
        uint32_t written;
        uint32_t padding;
        alignas(LogLine) unsigned char record[sizeof(LogLine)];
    };
    static_assert(sizeof(Item) == 256);

    static constexpr uint32_t size = 32768;

    /// Throws std::bad_alloc when the slots cannot be allocated.
    Buffer();
    ~Buffer();
    Buffer(const Buffer &) = delete;
    Buffer & operator=(const Buffer &) = delete;

    /// Stores a record in slot `write_index`; true when that made the block full.
    bool push(LogLine && logline, uint32_t write_index)
    {
        write(std::move(logline), write_index);
        return count();
    }
    /// The two steps of a push: store the record and mark its slot written,
    /// then count the slot (true when that made the block full).
    void write(LogLine && logline, uint32_t write_index);
    bool count();
    /// Takes the record of slot `read_index` once it is written, and clears
    /// the slot's flag for the block's next round. The last slot is taken
    /// only once every slot is counted: the block is released right after
    /// it, and a producer between its two steps still uses it.
    bool try_pop(LogLine & logline, uint32_t read_index);
    /// Readies a drained block to be filled again from slot 0.
    void reuse();

private:
    static std::atomic_ref<uint32_t> flagOf(Item & item) { return std::atomic_ref<uint32_t>(item.written); }
    static LogLine * recordOf(Item & item) { return std::launder(reinterpret_cast<LogLine *>(item.record)); }

    /// The allocation, and the first slot in it at a cache-line boundary.
    void * m_storage;
    Item * m_buffer;
    /// The count of written slots, on a cache line of its own.
    alignas(CACHE_LINE) std::atomic<uint32_t> m_written{0};
};

/// The unbounded queue: a record is never dropped.
class QueueBuffer : public BufferBase
{
public:
    QueueBuffer();
    ~QueueBuffer() override = default;
    QueueBuffer(const QueueBuffer &) = delete;
    QueueBuffer & operator=(const QueueBuffer &) = delete;

    void push(LogLine && logline) override;
    bool try_pop(LogLine & logline) override;

private:
    void setup_next_write_buffer();
    /// A drained block kept for reuse, or a new one.
    std::unique_ptr<Buffer> next_write_buffer();
    Buffer * get_next_read_buffer();
    /// Drops the drained front block; the first is kept as the spare.
    void release_read_buffer();
    void lock();
    void unlock();

    /// The producers' fields, the writer's and the block list each have a
    /// cache line of their own: a pop must not take the line that the next
    /// push increments.
    alignas(CACHE_LINE) std::atomic<Buffer *> m_current_write_buffer{nullptr};
    std::atomic<uint32_t> m_write_index{0};

    alignas(CACHE_LINE) Buffer * m_current_read_buffer = nullptr;
    uint32_t m_read_index = 0;

    alignas(CACHE_LINE) std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
    std::deque<std::unique_ptr<Buffer>> m_buffers;
    /// One drained block, kept so that the next block is neither allocated
    /// nor faulted in again on the logging thread. Guarded by `m_flag`.
    std::unique_ptr<Buffer> m_spare_buffer;
};

}
