/*
 * Runs the process's asynchronous logger. Callers hand finished lines to AsyncLogger::add, which
 * queues them. One writer thread pops each line, writes it through the file writer and passes its
 * heap buffer to ReturnedArrays. ReturnedArrays gathers those buffers on the writer side and
 * publishes each batch to m_head with a compare-exchange, so the buffers can be reclaimed from the
 * logging side in add. initialize and shutdown swap the global pointer that LogHandoff reads.
 */
#include "handler/async_log.h"

#include <chrono>
#include <cstring>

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

}

ReturnedArrays::~ReturnedArrays()
{
    freeList(m_head.load(std::memory_order_acquire));
    freeList(m_batch_head);
}

void ReturnedArrays::give(std::unique_ptr<char[]> array, size_t size)
{
    if (!array)
        return;
    char * node = array.release();
    // The first bytes of each array hold the link to the next one, so the list needs no node
    // allocations of its own.
    std::memcpy(node, &m_batch_head, sizeof(m_batch_head));
    if (m_batch_head == nullptr)
        m_batch_tail = node;
    m_batch_head = node;
    m_batch_bytes += size;
    // A batch is published once it reaches either limit, which bounds how much memory waits on the
    // writer side.
    if (++m_batch_arrays >= BATCH_ARRAYS || m_batch_bytes >= BATCH_BYTES)
        handOver();
}

void ReturnedArrays::handOver()
{
    if (m_batch_head == nullptr)
        return;
    char * head = m_head.load(std::memory_order_relaxed);
    // Links the batch's tail to the current head; on failure, head is reloaded and the tail is
    // relinked before retrying.
    do
        std::memcpy(m_batch_tail, &head, sizeof(head));
    while (!m_head.compare_exchange_weak(head, m_batch_head, std::memory_order_release, std::memory_order_relaxed));
    m_batch_head = nullptr;
    m_batch_tail = nullptr;
    m_batch_arrays = 0;
    m_batch_bytes = 0;
}

void ReturnedArrays::freeList(char * node)
{
    while (node != nullptr)
    {
        char * next = nullptr;
        std::memcpy(&next, node, sizeof(next));
        delete[] node;
        node = next;
    }
}

AsyncLogger::AsyncLogger(GuaranteedLogger, const std::string & log_directory, const std::string & log_file_name,
                         uint32_t log_file_roll_size_mb, FileWriter::DateSource date_source)
    : m_state(State::INIT)
    , m_buffer_base(std::make_unique<QueueBuffer>())
    , m_file_writer(log_directory, log_file_name, std::max<uint32_t>(1, log_file_roll_size_mb), std::move(date_source))
    , m_thread(&AsyncLogger::pop, this)
{
    // pop spins while the state is INIT, so the writer starts only after this release store.
    m_state.store(State::READY, std::memory_order_release);
}

AsyncLogger::~AsyncLogger()
{
    m_state.store(State::SHUTDOWN);
    m_thread.join();
}

void AsyncLogger::add(LogLine && logline)
{
    m_returned.freeAll();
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
        std::this_thread::sleep_for(IDLE_SLEEP);
    }
    // Lines still queued at SHUTDOWN are written before the thread ends, so join loses none.
    while (m_buffer_base->try_pop(logline))
        writeAndReturn(logline);
    m_file_writer.flush();
    m_returned.handOver();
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
    // A line is logged when its level is numerically at or above the threshold.
    return static_cast<uint8_t>(level) >= loglevel.load(std::memory_order_relaxed);
}

bool LogHandoff::operator==(LogLine & logline)
{
    if (AsyncLogger * logger = atomic_logger.load(std::memory_order_acquire))
        logger->add(std::move(logline));
    return true;
}

}
