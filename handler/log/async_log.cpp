#include "handler/log/async_log.h"

#include <malloc.h>

#include <chrono>
#include <new>

namespace asynclog
{

namespace
{

/// How long the writer sleeps when the queue is empty.
constexpr auto IDLE_SLEEP = std::chrono::microseconds(50);

std::atomic<uint8_t> loglevel{static_cast<uint8_t>(LogLevel::INFO)};

/// The process's logger and the pointer that logging calls read.
std::unique_ptr<AsyncLogger> logger_owner;
std::atomic<AsyncLogger *> atomic_logger{nullptr};

/// The calling thread's hold, if any.
thread_local LineHold * thread_hold = nullptr;

}

/// The arrays of a batch with the sizes they were allocated for.
struct ReturnedArrays::Batch
{
    /// A batch is handed over at this many arrays or bytes, whichever comes first.
    static constexpr size_t ARRAYS = 64;
    static constexpr size_t BYTES = 256 * 1024;

    Batch * next = nullptr;
    size_t count = 0;
    size_t bytes = 0;
    char * arrays[ARRAYS];
    size_t sizes[ARRAYS];

    bool full() const { return count == ARRAYS || bytes >= BYTES; }
};

ReturnedArrays::~ReturnedArrays()
{
    reclaimList(m_head.load(std::memory_order_acquire), nullptr);
    reclaimList(m_batch, nullptr);
}

void ReturnedArrays::give(std::unique_ptr<char[]> array, size_t size)
{
    if (!array)
        return;
    if (size > FREED_AT_ONCE)
    {
        array.reset();
        m_freed_large = true;
        return;
    }
    if (!m_batch)
        m_batch = new (std::nothrow) Batch;
    /// Without memory for a batch, the writer frees the array itself.
    if (!m_batch)
        return;
    m_batch->arrays[m_batch->count] = array.release();
    m_batch->sizes[m_batch->count++] = size;
    m_batch->bytes += size;
    if (m_batch->full())
        handOver();
}

void ReturnedArrays::handOver()
{
    if (!m_batch)
        return;
    m_batch->next = m_head.load(std::memory_order_relaxed);
    while (!m_head.compare_exchange_weak(m_batch->next, m_batch, std::memory_order_release, std::memory_order_relaxed))
    { }
    m_batch = nullptr;
}

void ReturnedArrays::reclaimList(Batch * batch, ArrayPool * pool)
{
    while (batch != nullptr)
    {
        for (size_t i = 0; i < batch->count; ++i)
        {
            std::unique_ptr<char[]> array(batch->arrays[i]);
            if (pool)
                pool->keep(std::move(array), batch->sizes[i]);
        }
        Batch * next = batch->next;
        delete batch;
        batch = next;
    }
    if (pool)
        pool->prefetchNext();
}

AsyncLogger::AsyncLogger(GuaranteedLogger, const std::string & log_directory, const std::string & log_file_name,
                         uint32_t log_file_roll_size_mb, FileWriter::DateSource date_source)
    : m_state(State::INIT)
    , m_buffer_base(std::make_unique<QueueBuffer>())
    , m_file_writer(log_directory, log_file_name, std::max<uint32_t>(1, log_file_roll_size_mb), std::move(date_source))
    , m_thread(&AsyncLogger::pop, this)
{
    m_state.store(State::READY, std::memory_order_release);
}

AsyncLogger::~AsyncLogger()
{
    m_state.store(State::SHUTDOWN);
    m_thread.join();
}

void AsyncLogger::add(LogLine && logline)
{
    m_returned.reclaim(ArrayPool::local());
    m_buffer_base->push(std::move(logline));
}

void AsyncLogger::writeAndReturn(LogLine & logline)
{
    m_file_writer.write(logline);
    const size_t size = logline.buffer_size();
    m_returned.give(logline.releaseHeapBuffer(), size);
}

void AsyncLogger::pop()
{
    while (m_state.load(std::memory_order_acquire) == State::INIT)
        std::this_thread::sleep_for(IDLE_SLEEP);

    LogLine logline;
    while (m_state.load() == State::READY)
    {
        if (m_buffer_base->try_pop(logline))
        {
            writeAndReturn(logline);
            continue;
        }
        /// Caught up: what was written reaches the file before the writer
        /// sleeps. While records wait, their lines share one write.
        m_file_writer.flush();
        m_returned.handOver();
        trimAfterLargeLines();
        std::this_thread::sleep_for(IDLE_SLEEP);
    }
    while (m_buffer_base->try_pop(logline))
        writeAndReturn(logline);
    m_file_writer.flush();
    m_returned.handOver();
}

void AsyncLogger::trimAfterLargeLines()
{
    /// Both are asked, so that both forget what they freed.
    const bool array_freed = m_returned.takeFreedLarge();
    const bool text_freed = m_file_writer.takeFreedLarge();
    /// The request thread handed its memory back already; what the lines of
    /// a large request held is given back once, when the writer has caught up.
    if (array_freed || text_freed)
        ::malloc_trim(0);
}

void initialize(GuaranteedLogger tag, const std::string & log_directory, const std::string & log_file_name,
                uint32_t log_file_roll_size_mb)
{
    auto next = std::make_unique<AsyncLogger>(tag, log_directory, log_file_name, log_file_roll_size_mb);
    /// Callers see the new logger before the old one goes away.
    atomic_logger.store(next.get());
    logger_owner = std::move(next);
}

void shutdown()
{
    atomic_logger.store(nullptr);
    logger_owner.reset();
}

bool is_logged(LogLevel level)
{
    return static_cast<uint8_t>(level) >= loglevel.load(std::memory_order_relaxed);
}

LineHold * holdLines(LineHold * hold)
{
    return std::exchange(thread_hold, hold);
}

void handOff(LogLine && logline)
{
    if (AsyncLogger * logger = atomic_logger.load(std::memory_order_acquire))
        logger->add(std::move(logline));
}

bool LogHandoff::operator==(LogLine & logline)
{
    if (thread_hold)
        thread_hold->hold(std::move(logline));
    else
        handOff(std::move(logline));
    return true;
}

}
