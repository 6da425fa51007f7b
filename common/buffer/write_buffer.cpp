/*
 * Implements WriteBuffer flushing and finalization and the string-backed WriteBufferFromVector.
 * When the working buffer is full, next() hands it to nextImpl: the base class throws and the
 * vector version grows the string. The explicit instantiation provides the std::string version
 * that the header declares extern.
 */
#include "common/buffer/write_buffer.h"

#include <algorithm>

#include "common/exception.h"

namespace vexo::sql
{

void WriteBuffer::nextImpl()
{
    throw InternalException("Cannot write after end of buffer.");
}

void WriteBuffer::next()
{
    const size_t bytes_in_buffer = offset();
    if (bytes_in_buffer == 0)
        return;
    // _bytes and the cursor are updated on both paths, so count() stays consistent even when
    // nextImpl throws.
    try
    {
        nextImpl();
    }
    catch (...)
    {
        _bytes += bytes_in_buffer;
        _pos = _working_buffer.begin();
        throw;
    }
    _bytes += bytes_in_buffer;
    _pos = _working_buffer.begin();
}

void WriteBuffer::nextIfAtEnd()
{
    if (hasPendingData())
        return;
    next();
    /// A working buffer with no room that nothing was written into: ask the
    /// subclass directly, so that writing never spins without progress.
    if (!hasPendingData())
    {
        nextImpl();
        _pos = _working_buffer.begin();
    }
    if (!hasPendingData())
        throw InternalException("Cannot write after end of buffer.");
}

void WriteBuffer::write(const char * from, size_t n)
{
    if (_finalized)
        throw InternalException("Cannot write to finalized buffer");
    size_t copied = 0;
    while (copied < n)
    {
        nextIfAtEnd();
        const size_t step = std::min(available(), n - copied);
        std::memcpy(_pos, from + copied, step);
        _pos += step;
        copied += step;
    }
}

void WriteBuffer::write(char x)
{
    if (_finalized)
        throw InternalException("Cannot write to finalized buffer");
    nextIfAtEnd();
    *_pos = x;
    ++_pos;
}

void WriteBuffer::finalize()
{
    if (_finalized)
        return;
    try
    {
        finalizeImpl();
        _finalized = true;
    }
    catch (...)
    {
        // The buffer is marked finalized even on failure, so a later finalize, such as the one
        // from the destructor, does not retry.
        _pos = _working_buffer.begin();
        _finalized = true;
        throw;
    }
}

template <typename VectorType>
void WriteBufferFromVector<VectorType>::nextImpl()
{
    if (_finalized)
        throw InternalException("WriteBufferFromVector is finalized");
    // The written count is taken before resize, because resize can move the string's data. The
    // buffers are then rebuilt from the new data() with the cursor at the first unwritten byte;
    // for example, 32 full bytes grow to 64 with a working buffer over the last 32.
    const size_t written = writtenBytes();
    if (written == _vector.size())
        _vector.resize(_vector.size() * size_multiplier);
    auto * start = reinterpret_cast<Position>(_vector.data());
    _internal_buffer = Buffer(start + written, start + _vector.size());
    _working_buffer = _internal_buffer;
}

template <typename VectorType>
void WriteBufferFromVector<VectorType>::finalizeImpl()
{
    // Drops the unused tail and detaches the buffer, so no pointer into the string remains.
    _vector.resize(writtenBytes());
    set(nullptr, 0, 0);
}

template class WriteBufferFromVector<std::string>;

}
