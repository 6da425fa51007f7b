#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "handler/log/log_array_pool.h"
#include "handler/log/log_file_writer.h"
#include "handler/log/log_line.h"
#include "handler/log/log_queue.h"

/// The service's asynchronous file logger. A logging call only encodes its
/// arguments into a record and queues it; one background thread formats the
/// records into the log file in order. A line reaches the file as soon as
/// the writer has caught up with the queue, a CRIT line at once.
///
///     LOG_INFO << "conv sql num " << count;
///     LOG_CRIT << "read stdio failed " << errno << ":" << text;

namespace asynclog
{

/// Selects the unbounded queue, which never drops a record.
struct GuaranteedLogger
{ };

/// Heap arrays of long records that the writer thread is done with, given
/// back to the logging threads. Freed on the writer, each array would take
/// the allocator lock of the thread that made it while that thread works;
/// given back, the common ones are reused (see ArrayPool). The writer
/// gathers the arrays in a batch of its own and hands the batch over whole,
/// so that logging threads find the shared list changed only once a batch
/// rather than at every record. A batch lists the arrays by pointer, so
/// that taking them back reads none of the arrays themselves.
class ReturnedArrays
{
public:
    ReturnedArrays() = default;
    ~ReturnedArrays();
    ReturnedArrays(const ReturnedArrays &) = delete;
    ReturnedArrays & operator=(const ReturnedArrays &) = delete;

    /// Writer thread: keeps `array` of `size` bytes (null is ignored) in the
    /// batch. A full batch is handed over. An array of more than
    /// FREED_AT_ONCE bytes (the text of a large request) is freed at once: a
    /// logging thread may not log again for a long time.
    void give(std::unique_ptr<char[]> array, size_t size);
    /// Writer thread: whether `give` freed such an array since the last call.
    bool takeFreedLarge() { return std::exchange(m_freed_large, false); }

    static constexpr size_t FREED_AT_ONCE = size_t{1} << 20;
    /// Writer thread: hands the batch over to the logging threads.
    void handOver();
    /// Any logging thread: takes every array handed over so far into `pool`,
    /// which frees what it does not keep (all of them when `pool` is null).
    void reclaim(ArrayPool * pool)
    {
        if (m_head.load(std::memory_order_relaxed) != nullptr)
            reclaimList(m_head.exchange(nullptr, std::memory_order_acquire), pool);
    }

private:
    struct Batch;

    static void reclaimList(Batch * batch, ArrayPool * pool);

    alignas(CACHE_LINE) std::atomic<Batch *> m_head{nullptr};
    /// The writer's batch.
    alignas(CACHE_LINE) Batch * m_batch = nullptr;
    bool m_freed_large = false;
};

class AsyncLogger
{
public:
    enum class State
    {
        INIT = 0,
        READY = 1,
        SHUTDOWN = 2,
    };

    AsyncLogger(GuaranteedLogger, const std::string & log_directory, const std::string & log_file_name,
                uint32_t log_file_roll_size_mb, FileWriter::DateSource date_source = {});
    /// Writes every queued record, then closes the file.
    ~AsyncLogger();
    AsyncLogger(const AsyncLogger &) = delete;
    AsyncLogger & operator=(const AsyncLogger &) = delete;

    void add(LogLine && logline);

private:
    /// The writer thread.
    void pop();
    /// Writes one record and hands its heap array back to the logging threads.
    void writeAndReturn(LogLine & logline);
    /// Hands the pages of freed large lines back to the system.
    void trimAfterLargeLines();

    std::atomic<State> m_state;
    ReturnedArrays m_returned;
    std::unique_ptr<BufferBase> m_buffer_base;
    /// Changed at every line by the writer: kept off the lines the logging threads read.
    alignas(CACHE_LINE) FileWriter m_file_writer;
    std::thread m_thread;
};

/// Starts the process's logger; a logger started before is shut down first
/// (its queued records are written).
void initialize(GuaranteedLogger, const std::string & log_directory, const std::string & log_file_name,
                uint32_t log_file_roll_size_mb);

/// Writes every queued record and stops the process's logger; later log
/// calls are dropped until the next initialize. The normal end of the
/// process does the same.
void shutdown();

/// Whether records of `level` are logged.
bool is_logged(LogLevel level);

/// Takes the records logged on one thread in place of the logger while it
/// is installed there (standard input holds a piece's lines until the
/// statements they show have ended).
class LineHold
{
public:
    virtual void hold(LogLine && logline) = 0;

protected:
    ~LineHold() = default;
};

/// Installs `hold` for the calling thread (null: none); returns the one it replaces.
LineHold * holdLines(LineHold * hold);

/// Hands a record to the process's logger past any hold (dropped when none runs).
void handOff(LogLine && logline);

/// Hands a finished record to the calling thread's hold, or to the process's logger.
struct LogHandoff
{
    bool operator==(LogLine & logline);
    bool operator==(LogLine && logline) { return *this == logline; }
};

}

#define ASYNCLOG_AT(LEVEL)                                                                                             \
    asynclog::is_logged(LEVEL) && asynclog::LogHandoff() == asynclog::LogLine(LEVEL, __FILE__, __func__, __LINE__)
#define LOG_INFO ASYNCLOG_AT(asynclog::LogLevel::INFO)
#define LOG_WARN ASYNCLOG_AT(asynclog::LogLevel::WARN)
#define LOG_CRIT ASYNCLOG_AT(asynclog::LogLevel::CRIT)
