#pragma once

#include <cstddef>

namespace vexo::sql
{

/// A cursor over a working area of bytes, shared by read and write buffers.
/// The working buffer is the part of the internal buffer that can be read or
/// written now; `_bytes` counts the bytes passed through in earlier working buffers.
class BufferBase
{
public:
    using Position = char *;

    struct Buffer
    {
        Buffer() = default;
        Buffer(Position begin_pos, Position end_pos) : _begin_pos(begin_pos), _end_pos(end_pos) { }

        Position begin() const { return _begin_pos; }
        Position end() const { return _end_pos; }
        size_t size() const { return static_cast<size_t>(_end_pos - _begin_pos); }
        bool empty() const { return size() == 0; }
        void resize(size_t size) { _end_pos = _begin_pos + size; }

        Position _begin_pos = nullptr;
        Position _end_pos = nullptr;
    };

    BufferBase(Position ptr, size_t size, size_t offset)
        : _pos(ptr + offset)
        , _working_buffer(ptr, ptr + size)
        , _internal_buffer(ptr, ptr + size)
    { }

    /// New internal and working buffer [ptr, ptr + size), cursor at ptr + offset.
    void set(Position ptr, size_t size, size_t offset)
    {
        _internal_buffer = Buffer(ptr, ptr + size);
        _working_buffer = Buffer(ptr, ptr + size);
        _pos = ptr + offset;
    }

    Buffer & internalBuffer() { return _internal_buffer; }
    Buffer & buffer() { return _working_buffer; }
    Position & position() { return _pos; }

    /// Bytes read or written in the current working buffer.
    size_t offset() const { return static_cast<size_t>(_pos - _working_buffer.begin()); }
    /// Bytes left in the current working buffer.
    size_t available() const { return static_cast<size_t>(_working_buffer.end() - _pos); }
    /// All bytes consumed or produced so far.
    size_t count() const { return _bytes + offset(); }
    bool hasPendingData() const { return available() > 0; }
    bool isPadded() const { return _padded; }

protected:
    Position _pos;
    size_t _bytes = 0;
    Buffer _working_buffer;
    Buffer _internal_buffer;
    bool _padded = false;
};

}
