#pragma once

#include <string_view>

#include "base/types.h"
#include "common/buffer/read_buffer.h"
#include "common/buffer/string_holder.h"

namespace vexo::sql
{

/// Reads bytes the caller keeps alive; never copies them.
class ReadBufferFromMemory : public SeekableReadBuffer
{
public:
    ReadBufferFromMemory(const char * buf, size_t size) : SeekableReadBuffer(const_cast<char *>(buf), size, 0) { }

    explicit ReadBufferFromMemory(std::string_view text) : ReadBufferFromMemory(text.data(), text.size()) { }

    /// SEEK_SET from the start or SEEK_CUR from the cursor, within [begin, end].
    off_t seek(off_t off, int whence) override;
    off_t getPosition() override;
};

/// Views the bytes of a string.
class ReadBufferFromString : public ReadBufferFromMemory
{
public:
    explicit ReadBufferFromString(std::string_view text) : ReadBufferFromMemory(text) { }
};

/// Reads its own copy of a string.
class ReadBufferFromOwnString
    : private detail::StringHolder
    , public ReadBufferFromString
{
public:
    explicit ReadBufferFromOwnString(std::string_view text)
        : detail::StringHolder(String(text))
        , ReadBufferFromString(_value)
    { }
};

}
