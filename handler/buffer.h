#pragma once

#include <cstdarg>
#include <cstddef>

/// The service's growable byte buffer: requests while they are read, the
/// replies of the request handler and every piece of rewritten text.

namespace corvane
{

/// Bytes are appended at the write position and consumed from the read
/// position; the readable bytes lie between the two. The storage doubles
/// when an append does not fit; it never shrinks and its content never moves
/// towards the start on its own: users reset both positions to reuse it.
class Buffer
{
public:
    static constexpr size_t DEFAULT_BUFFER_SIZE = 4096;

    /// Allocates DEFAULT_BUFFER_SIZE bytes; without memory it starts empty
    /// and the first append allocates.
    Buffer();
    ~Buffer();

    Buffer(const Buffer &) = delete;
    Buffer & operator=(const Buffer &) = delete;
    Buffer(Buffer && other) noexcept;
    Buffer & operator=(Buffer && other) noexcept;

    /// Appends n bytes; returns n, or -1 (nothing appended) when growing failed.
    int Write(const void * data, size_t n);
    /// Moves up to n readable bytes of `source` here; returns the count
    /// moved, or -1 (nothing moved) when growing failed.
    int Write(Buffer & source, size_t n);

    /// Appends printf-formatted text; returns its length, or -1 on a
    /// formatting error or when growing failed (nothing appended).
    int Printf(const char * format, ...) __attribute__((format(printf, 2, 3)));
    int VPrintf(const char * format, va_list args) __attribute__((format(printf, 2, 0)));

    /// The readable bytes as a C string. A NUL byte is stored behind them
    /// when there is room; a buffer that is exactly full gets none, so use
    /// the pointer with readable() when the content matters.
    const char * c_str();

    /// Makes sure that n more bytes fit without growing; false when growing failed.
    bool Reserve(size_t n);

    const char * data() const { return m_buffer ? m_buffer + m_read_idx : ""; }
    size_t readable() const { return m_write_idx - m_read_idx; }
    size_t capacity() const { return m_buffer_len; }
    size_t free_space() const { return m_buffer_len - m_write_idx; }
    size_t read_index() const { return m_read_idx; }
    size_t write_index() const { return m_write_idx; }

    /// Consumes n readable bytes (at most all of them).
    void Skip(size_t n);
    /// Marks n more bytes behind the write position as written (at most the free space).
    void Commit(size_t n);
    /// Forgets the content; the storage is kept.
    void Reset() { m_read_idx = m_write_idx = 0; }

private:
    /// Grows the storage so that `needed` bytes fit from position 0.
    bool growTo(size_t needed);
    int formatIntoFreeSpace(const char * format, va_list args);

    char * m_buffer = nullptr;
    size_t m_buffer_len = 0;
    size_t m_write_idx = 0;
    size_t m_read_idx = 0;
    bool m_in_heap = false;
};

}
