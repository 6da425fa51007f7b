#pragma once

#include <cstring>
#include <string>

#include "base/types.h"
#include "common/buffer/buffer_base.h"
#include "common/buffer/string_holder.h"

namespace vexo::sql
{

/// A cursor-style writer of bytes. When the working buffer is full, `next()`
/// hands it to the subclass (nextImpl), which provides room for more.
class WriteBuffer : public BufferBase
{
public:
    WriteBuffer(Position ptr, size_t size) : BufferBase(ptr, size, 0) { }
    virtual ~WriteBuffer() = default;

    WriteBuffer(const WriteBuffer &) = delete;
    WriteBuffer & operator=(const WriteBuffer &) = delete;

    /// Flushes the working buffer; nothing happens when nothing was written into it.
    void next();

    void write(const char * from, size_t n);
    void write(char x);

    /// Completes the buffer; afterwards every write throws.
    void finalize();
    bool isFinalized() const { return _finalized; }

    virtual void preFinalize() { next(); }
    virtual void sync() { next(); }

protected:
    virtual void finalizeImpl() { next(); }
    virtual void nextImpl();

    /// Makes room for at least one byte, or throws.
    void nextIfAtEnd();

    bool _finalized = false;
};

/// Writes into a caller's string, starting at its first byte and growing it
/// geometrically; finalization cuts the string to the bytes written.
template <typename VectorType>
class WriteBufferFromVector : public WriteBuffer
{
public:
    static constexpr size_t initial_size = 32;
    static constexpr size_t size_multiplier = 2;

    explicit WriteBufferFromVector(VectorType & vector) : WriteBuffer(nullptr, 0), _vector(vector)
    {
        if (_vector.empty())
            _vector.resize(initial_size);
        set(reinterpret_cast<Position>(_vector.data()), _vector.size(), 0);
    }

    ~WriteBufferFromVector() override
    {
        if (!_finalized)
        {
            try
            {
                finalize();
            }
            catch (...) /// NOLINT: a destructor must not throw; shrinking a string does not fail.
            { }
        }
    }

protected:
    void nextImpl() override;
    void finalizeImpl() override;

private:
    size_t writtenBytes() const { return static_cast<size_t>(_pos - reinterpret_cast<Position>(_vector.data())); }

    VectorType & _vector;
};

/// Owns the string it writes; str() finalizes and returns exactly the text written.
class WriteBufferFromOwnString
    : public detail::StringHolder
    , public WriteBufferFromVector<std::string>
{
public:
    WriteBufferFromOwnString() : WriteBufferFromVector<std::string>(_value) { }

    String & str()
    {
        finalize();
        return _value;
    }
};

extern template class WriteBufferFromVector<std::string>;

}
