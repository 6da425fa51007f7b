/*
 * Implements the ReadBuffer cursor operations on top of next(), which takes each new working
 * buffer from nextImpl, and gives two optional SeekableReadBuffer methods defaults that throw.
 */
#include "common/buffer/read_buffer.h"

#include <algorithm>
#include <cstring>

#include "common/exception.h"

namespace vexo::sql
{

bool ReadBuffer::next()
{
    // The finished working buffer's bytes go into _bytes first. At end of input the working buffer
    // becomes empty at the cursor, so count() keeps its value and available() is zero.
    _bytes += offset();
    bool has_more = nextImpl();
    if (!has_more)
        _working_buffer = Buffer(_pos, _pos);
    else
        _pos = _working_buffer.begin() + _nextimpl_working_buffer_offset;
    _nextimpl_working_buffer_offset = 0;
    return has_more;
}

bool ReadBuffer::read(char & c)
{
    if (eof())
        return false;
    c = *_pos++;
    return true;
}

size_t ReadBuffer::tryIgnore(size_t n)
{
    size_t skipped = 0;
    // eof() refills the working buffer once it is used up, so each step moves at least one byte.
    while (skipped < n && !eof())
    {
        size_t step = std::min(available(), n - skipped);
        _pos += step;
        skipped += step;
    }
    return skipped;
}

size_t ReadBuffer::readBig(char * to, size_t n)
{
    size_t copied = 0;
    while (copied < n && !eof())
    {
        size_t step = std::min(available(), n - copied);
        std::memcpy(to + copied, _pos, step);
        _pos += step;
        copied += step;
    }
    return copied;
}

size_t SeekableReadBuffer::getFileOffsetOfBufferEnd() const
{
    throw InternalException("Method getFileOffsetOfBufferEnd() not implemented");
}

size_t SeekableReadBuffer::readBigAt(char *, size_t, size_t, const std::function<bool(size_t)> &) const
{
    throw InternalException("Method readBigAt() not implemented");
}

}
