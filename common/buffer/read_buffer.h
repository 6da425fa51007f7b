#pragma once

#include <functional>
#include <sys/types.h>

#include "base/types.h"
#include "common/buffer/buffer_base.h"

namespace vexo::sql
{

/// A cursor-style reader of bytes. `next()` asks the subclass for the next
/// working buffer; memory buffers have only one, so their end is the end of input.
class ReadBuffer : public BufferBase
{
public:
    ReadBuffer(Position ptr, size_t size) : BufferBase(ptr, size, 0) { }
    ReadBuffer(Position ptr, size_t size, size_t offset) : BufferBase(ptr, size, offset) { }
    virtual ~ReadBuffer() = default;

    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer & operator=(const ReadBuffer &) = delete;

    /// Moves to the next working buffer; false at the end of input.
    bool next();

    /// True when no byte is left.
    bool eof() { return !hasPendingData() && !next(); }

    /// Copies up to n bytes; returns the number copied (fewer only at the end of input).
    size_t read(char * to, size_t n) { return readBig(to, n); }

    /// Reads one byte into `c`; false at the end of input.
    bool read(char & c);

    /// Steps over up to n bytes; returns the number skipped.
    size_t tryIgnore(size_t n);

    virtual size_t readBig(char * to, size_t n);
    virtual void setReadUntilPosition(size_t /*position*/) { }
    virtual void setReadUntilEnd() { }

protected:
    /// Makes the next working buffer current; false when there is none.
    virtual bool nextImpl() { return false; }

    /// Where the cursor lands inside the working buffer that nextImpl produced.
    size_t _nextimpl_working_buffer_offset = 0;
};

/// A read buffer that can move its cursor.
class SeekableReadBuffer : public ReadBuffer
{
public:
    using ReadBuffer::ReadBuffer;

    /// `whence` is SEEK_SET or SEEK_CUR; returns the new offset.
    virtual off_t seek(off_t off, int whence) = 0;
    virtual off_t getPosition() = 0;
    virtual String getInfoForLog() { return ""; }
    virtual size_t getFileOffsetOfBufferEnd() const;
    virtual bool supportsRightBoundedReads() const { return false; }
    virtual bool checkIfActuallySeekable() { return true; }
    virtual size_t readBigAt(char * to, size_t n, size_t range_begin,
                             const std::function<bool(size_t)> & progress_callback) const;
    virtual bool supportsReadAt() { return false; }
    virtual bool isSeekCheap() { return false; }
    virtual bool isContentCached(size_t /*offset*/, size_t /*size*/) { return false; }
};

}
