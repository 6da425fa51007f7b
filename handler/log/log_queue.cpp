#include "handler/log/log_queue.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>


namespace asynclog
{

namespace
{

/// How long a producer waits before it tries again to allocate a block.
constexpr auto BLOCK_RETRY_DELAY = std::chrono::milliseconds(1);

/// The first cache-line boundary in `storage` (null stays null).
Buffer::Item * firstSlot(void * storage)
{
    auto * bytes = static_cast<char *>(storage);
    const size_t misalignment = reinterpret_cast<uintptr_t>(bytes) % CACHE_LINE;
    return reinterpret_cast<Buffer::Item *>(bytes && misalignment ? bytes + CACHE_LINE - misalignment : bytes);
}

}

Buffer::Buffer() : m_storage(std::calloc(size * sizeof(Item) + CACHE_LINE, 1)), m_buffer(firstSlot(m_storage))
{
    if (!m_storage)
        throw std::bad_alloc();
}

/// Records left in the block were never taken.
Buffer::~Buffer()
{
    const uint32_t written = m_written.load();
    for (uint32_t i = 0; i < written; ++i)
        if (flagOf(m_buffer[i]).load(std::memory_order_acquire) != 0)
            std::destroy_at(recordOf(m_buffer[i]));
    std::free(m_storage);
}

/// The next slot's lines are asked for while this block is sure to stay:
/// its count still waits for this slot.
void Buffer::write(LogLine && logline, uint32_t write_index)
{
    Item & item = m_buffer[write_index];
    new (item.record) LogLine(std::move(logline));
    flagOf(item).store(1, std::memory_order_release);
    if (write_index + 1 < size)
    {
        const char * next = reinterpret_cast<const char *>(&m_buffer[write_index + 1]);
        for (size_t line = 0; line < sizeof(Item); line += CACHE_LINE)
            prefetchForWrite(next + line);
    }
}

bool Buffer::count()
{
    return m_written.fetch_add(1, std::memory_order_acq_rel) + 1 == size;
}

bool Buffer::try_pop(LogLine & logline, uint32_t read_index)
{
    Item & item = m_buffer[read_index];
    if (flagOf(item).load(std::memory_order_acquire) == 0)
        return false;
    if (read_index == size - 1 && m_written.load(std::memory_order_acquire) != size)
        return false;
    LogLine * record = recordOf(item);
    logline = std::move(*record);
    std::destroy_at(record);
    flagOf(item).store(0, std::memory_order_relaxed);
    return true;
}

/// Every slot was written once and taken, which ended its record and
/// cleared its flag. The block becomes visible to the writer again only
/// through the queue's lock, after this store.
void Buffer::reuse()
{
    m_written.store(0, std::memory_order_relaxed);
}

QueueBuffer::QueueBuffer()
{
    setup_next_write_buffer();
}

void QueueBuffer::lock()
{
    while (m_flag.test_and_set(std::memory_order_acquire))
    { }
}

void QueueBuffer::unlock()
{
    m_flag.clear(std::memory_order_release);
}

/// A block that cannot be allocated is tried again after a short wait: the
/// writer frees or keeps each block it has drained, and no record may be dropped.
std::unique_ptr<Buffer> QueueBuffer::next_write_buffer()
{
    lock();
    std::unique_ptr<Buffer> next = std::move(m_spare_buffer);
    unlock();
    if (next)
    {
        next->reuse();
        return next;
    }
    while (true)
    {
        try
        {
            return std::make_unique<Buffer>();
        }
        catch (const std::bad_alloc &)
        {
            std::this_thread::sleep_for(BLOCK_RETRY_DELAY);
        }
    }
}

/// Called by the producer whose record filled the current block, after
/// every producer of that block has counted its slot.
void QueueBuffer::setup_next_write_buffer()
{
    std::unique_ptr<Buffer> next = next_write_buffer();
    m_current_write_buffer.store(next.get(), std::memory_order_release);
    lock();
    m_buffers.push_back(std::move(next));
    m_write_index.store(0, std::memory_order_release);
    unlock();
}

void QueueBuffer::push(LogLine && logline)
{
    while (true)
    {
        const uint32_t write_index = m_write_index.fetch_add(1, std::memory_order_acquire);
        if (write_index < Buffer::size)
        {
            if (m_current_write_buffer.load(std::memory_order_acquire)->push(std::move(logline), write_index))
                setup_next_write_buffer();
            return;
        }
        while (m_write_index.load(std::memory_order_acquire) >= Buffer::size)
        { }
    }
}

Buffer * QueueBuffer::get_next_read_buffer()
{
    lock();
    Buffer * next = m_buffers.empty() ? nullptr : m_buffers.front().get();
    unlock();
    return next;
}

void QueueBuffer::release_read_buffer()
{
    lock();
    std::unique_ptr<Buffer> drained = std::move(m_buffers.front());
    m_buffers.pop_front();
    if (!m_spare_buffer)
        m_spare_buffer = std::move(drained);
    unlock();
    /// When a spare was kept already, `drained` frees its block here, outside the lock.
}

bool QueueBuffer::try_pop(LogLine & logline)
{
    if (!m_current_read_buffer)
        m_current_read_buffer = get_next_read_buffer();
    if (!m_current_read_buffer || !m_current_read_buffer->try_pop(logline, m_read_index))
        return false;
    if (m_read_index == Buffer::size - 1)
    {
        m_read_index = 0;
        m_current_read_buffer = nullptr;
        release_read_buffer();
    }
    else
        ++m_read_index;
    return true;
}

}
