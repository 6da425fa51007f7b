#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Expected reply bytes: 32-bit little-endian words and texts.
struct Bytes
{
    std::string bytes;
    Bytes & word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        return *this;
    }
    Bytes & text(std::string_view value)
    {
        bytes.append(value);
        return *this;
    }
    /// A rewrite item on the socket: length word (top bit when flagged) and text.
    Bytes & item(std::string_view value, bool flagged = false)
    {
        return word(static_cast<uint32_t>(value.size()) | (flagged ? 0x80000000u : 0)).text(value);
    }
};
