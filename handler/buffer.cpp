/*
 * Implements the growable byte buffer. Every append goes through Reserve or growTo, which double
 * the capacity into a new malloc'd block, copy the old bytes over and free the old block only when
 * it was heap-owned. Formatted appends try vsnprintf straight into the free space and format again
 * after growing when the text did not fit. The read and write indices never move on their own:
 * Write, Skip and Commit advance them, and Skip and Commit clamp to the readable bytes or the free
 * space.
 */
#include "handler/buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace corvane
{

namespace
{

/// Formatted appends format directly into the free space when at least this much is left.
constexpr size_t MIN_FORMAT_SPACE = 64;

}

Buffer::Buffer()
{
    m_buffer = static_cast<char *>(std::malloc(DEFAULT_BUFFER_SIZE));
    if (m_buffer)
    {
        m_buffer_len = DEFAULT_BUFFER_SIZE;
        m_in_heap = true;
    }
}

Buffer::~Buffer()
{
    if (m_buffer && m_in_heap)
        std::free(m_buffer);
}

// The source is left with no storage and zero capacity. Its destructor frees nothing, and its next
// append allocates through growTo starting from DEFAULT_BUFFER_SIZE.
Buffer::Buffer(Buffer && other) noexcept
    : m_buffer(std::exchange(other.m_buffer, nullptr))
    , m_buffer_len(std::exchange(other.m_buffer_len, 0))
    , m_write_idx(std::exchange(other.m_write_idx, 0))
    , m_read_idx(std::exchange(other.m_read_idx, 0))
    , m_in_heap(std::exchange(other.m_in_heap, false))
{ }

Buffer & Buffer::operator=(Buffer && other) noexcept
{
    if (this != &other)
    {
        // Moving `other` into a temporary and swapping hands this buffer's old storage to the
        // temporary, whose destructor frees it at the end of the block.
        Buffer moved(std::move(other));
        std::swap(m_buffer, moved.m_buffer);
        std::swap(m_buffer_len, moved.m_buffer_len);
        std::swap(m_write_idx, moved.m_write_idx);
        std::swap(m_read_idx, moved.m_read_idx);
        std::swap(m_in_heap, moved.m_in_heap);
    }
    return *this;
}

/// Doubling from the current capacity (or the default size) until `needed` fits.
bool Buffer::growTo(size_t needed)
{
    if (needed <= m_buffer_len)
        return true;
    // Example: capacity 4096 and needed 10000 double to 8192, then to 16384. The check before each
    // doubling returns false rather than letting the size wrap around.
    size_t size = m_buffer_len ? m_buffer_len : DEFAULT_BUFFER_SIZE;
    while (size < needed)
    {
        if (size > std::numeric_limits<size_t>::max() / 2)
            return false;
        size *= 2;
    }
    char * storage = static_cast<char *>(std::malloc(size));
    if (!storage)
        return false;
    if (m_buffer)
    {
        // The whole old capacity is copied, not only the readable bytes, so both indices stay
        // valid in the new block.
        std::memcpy(storage, m_buffer, m_buffer_len);
        if (m_in_heap)
            std::free(m_buffer);
    }
    m_buffer = storage;
    m_buffer_len = size;
    m_in_heap = true;
    return true;
}

bool Buffer::Reserve(size_t n)
{
    // Refuses an n for which m_write_idx + n would overflow.
    if (n > std::numeric_limits<size_t>::max() - m_write_idx)
        return false;
    return growTo(m_write_idx + n);
}

int Buffer::Write(const void * data, size_t n)
{
    // Counts beyond int's range are refused because the count is returned as an int.
    if (n > static_cast<size_t>(std::numeric_limits<int>::max()) || !Reserve(n))
        return -1;
    if (n)
        std::memcpy(m_buffer + m_write_idx, data, n);
    m_write_idx += n;
    return static_cast<int>(n);
}

int Buffer::Write(Buffer & source, size_t n)
{
    // Only bytes the source actually holds are moved. The source's read index advances only after
    // the copy succeeded, so a failed grow leaves the source unchanged.
    const size_t count = std::min(n, source.readable());
    if (count == 0)
        return 0;
    const int written = Write(source.data(), count);
    if (written < 0)
        return -1;
    source.m_read_idx += count;
    return written;
}

int Buffer::Printf(const char * format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VPrintf(format, args);
    va_end(args);
    return result;
}

/// Formats into the free space; returns the length of the whole text, or -1.
int Buffer::formatIntoFreeSpace(const char * format, va_list args)
{
    va_list attempt;
    // vsnprintf consumes the va_list it is given, so each attempt works on a copy and VPrintf can
    // retry with the original args.
    va_copy(attempt, args);
    const int len = std::vsnprintf(m_buffer ? m_buffer + m_write_idx : nullptr, free_space(), format, attempt);
    va_end(attempt);
    return len;
}

/// The text is formatted straight into the free space; when it did not fit
/// (the limit keeps room for the formatter's NUL) the storage grows to twice
/// its length and it is formatted again.
int Buffer::VPrintf(const char * format, va_list args)
{
    // At least MIN_FORMAT_SPACE bytes are freed first, so short texts usually fit on the first
    // attempt.
    if (free_space() < MIN_FORMAT_SPACE && !growTo(m_write_idx + MIN_FORMAT_SPACE))
        return -1;
    while (true)
    {
        const int len = formatIntoFreeSpace(format, args);
        if (len < 0)
            return -1;
        // The comparison is strict because len equal to the free space means the NUL took the last
        // byte and the text was cut. Example: with 10 bytes free, a 10-character text is stored as
        // 9 characters and a NUL, so the buffer grows to fit 20 more bytes and the text is
        // formatted again.
        if (static_cast<size_t>(len) < free_space())
        {
            m_write_idx += static_cast<size_t>(len);
            return len;
        }
        if (!growTo(m_write_idx + 2 * static_cast<size_t>(len)))
            return -1;
    }
}

const char * Buffer::c_str()
{
    if (!m_buffer)
        return "";
    // The NUL lies outside the readable bytes and the write index stays where it is, so the next
    // append overwrites it.
    if (m_write_idx < m_buffer_len)
        m_buffer[m_write_idx] = '\0';
    return m_buffer + m_read_idx;
}

void Buffer::Skip(size_t n)
{
    m_read_idx += std::min(n, readable());
}

void Buffer::Commit(size_t n)
{
    // The clamp keeps the write index within the capacity, so free_space() cannot wrap around.
    m_write_idx += std::min(n, free_space());
}

}
