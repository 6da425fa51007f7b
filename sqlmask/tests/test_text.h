#pragma once
// Test helpers: texts read from heap buffers of their exact size, so that a
// read past a text's end is seen by the address sanitizer.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "sqlmask/server_reading.h"

namespace sqlmask::testing
{

// A copy of a text in a heap buffer of its exact size.
class HeapText
{
public:
    explicit HeapText(const std::string & text) : buffer_(std::make_unique<char[]>(text.size())), size_(text.size())
    {
        if (size_ > 0)
            std::memcpy(buffer_.get(), text.data(), size_);
    }
    std::string_view view() const { return {buffer_.get(), size_}; }

private:
    std::unique_ptr<char[]> buffer_;
    size_t size_;
};

// `text` masked as the server reading masks it, from `options.start`.
inline std::string MaskedOnHeap(const std::string & text, const ServerReadOptions & options = {})
{
    const HeapText heap(text);
    return MaskAsServer(heap.view(), options);
}

} // namespace sqlmask::testing
