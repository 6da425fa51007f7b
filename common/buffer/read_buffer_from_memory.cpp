/*
 * Seeks inside the single in-memory buffer, measuring every position from the start of the
 * internal buffer.
 */
#include "common/buffer/read_buffer_from_memory.h"

#include <cstdio>
#include <string>

#include "common/exception.h"

namespace vexo::sql
{

off_t ReadBufferFromMemory::seek(off_t off, int whence)
{
    const auto size = static_cast<off_t>(_internal_buffer.size());
    off_t target;
    if (whence == SEEK_SET)
        target = off;
    else if (whence == SEEK_CUR)
    {
        const auto current = static_cast<off_t>(_pos - _internal_buffer.begin());
        /// current + off without overflow: both stay within [0, size] when valid.
        if (off < -current || off > size - current)
            target = -1;
        else
            target = current + off;
    }
    else
        throw InternalException("Only SEEK_SET and SEEK_CUR seek modes allowed.");

    if (target < 0 || target > size)
        throw InternalException("Seek position is out of bounds. Offset: %ld, Max: %s", static_cast<long>(off),
                                std::to_string(size));

    // Restores the full working buffer, which next() empties at end of input, so reading resumes
    // after a seek.
    _working_buffer = _internal_buffer;
    _pos = _internal_buffer.begin() + target;
    return target;
}

off_t ReadBufferFromMemory::getPosition()
{
    return static_cast<off_t>(_pos - _internal_buffer.begin());
}

}
