#pragma once
// Text read in blocks that may end inside a unit the reader must see whole
// (a UTF-8 character, a word): the unit's first bytes are kept and read
// with the next block.

#include <string>
#include <string_view>

#include "sqlmask/secret_words.h"

namespace sqlmask
{

// How many bytes at the end of `bytes` begin a UTF-8 character that goes
// on past them (0 when none does): what a block cut off of its last one.
inline size_t CutCharacterBytes(std::string_view bytes)
{
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back)
    {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c >= 0x80 && c <= 0xBF)
            continue;
        return Utf8ContinuationBytes(c) >= back ? back : 0;
    }
    return 0;
}

class CutTail
{
public:
    // The bytes kept from the last block, then `bytes`, as one text (valid
    // until the next call).
    std::string_view join(std::string_view bytes)
    {
        if (kept_.empty())
            return bytes;
        joined_.swap(kept_);
        kept_.clear();
        joined_ += bytes;
        return joined_;
    }

    // Keeps the last `size` bytes of `text` (what join() gave) for the next
    // block: the text before them.
    std::string_view keep(std::string_view text, size_t size)
    {
        kept_.assign(text.substr(text.size() - size));
        return text.substr(0, text.size() - size);
    }

private:
    std::string kept_;
    std::string joined_;
};

} // namespace sqlmask
