// The LOAD DATA block events read from their bytes, on exact-size heap
// buffers so that any read past the event is caught.
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <string>
#include <string_view>

#include "dump/stream/load_block.h"

namespace
{

using dump::LoadBlock;
using dump::ReadLoadBlock;

void putLe32(std::string & out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i) & 0xff);
}

// An event as the server writes it: header, file id, block, optional CRC32.
std::string makeEvent(unsigned type, std::uint32_t fileId, const std::string & block, bool checksummed)
{
    const std::uint32_t length = static_cast<std::uint32_t>(19 + 4 + block.size() + (checksummed ? 4 : 0));
    std::string ev;
    putLe32(ev, 1797423328); // timestamp
    ev += static_cast<char>(type);
    putLe32(ev, 1);             // server id
    putLe32(ev, length);        // event length
    putLe32(ev, 1000 + length); // next position
    ev += std::string(2, '\0'); // flags
    putLe32(ev, fileId);
    ev += block;
    if (checksummed)
        putLe32(ev, ::crc32(0L, reinterpret_cast<const Bytef *>(ev.data()), static_cast<uInt>(ev.size())));
    return ev;
}

// The bytes in a heap buffer of their own exact size.
struct Exact
{
    explicit Exact(std::string_view bytes) : data(new char[bytes.size() ? bytes.size() : 1]), size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    std::string_view view() const { return {data.get(), size}; }
    std::unique_ptr<char[]> data;
    size_t size;
};

TEST(LoadBlockTest, ReadsBlocksWithAndWithoutChecksum)
{
    struct Case
    {
        unsigned type;
        std::string block;
        bool checksummed;
    };
    const Case cases[] = {
        {17, "1\tone\n2\ttwo\n", true}, // text without any NUL byte
        {17, "1\tone\n2\ttwo\n", false},    {9, std::string(5000, 'x'), true},
        {9, std::string("a\0b", 3), false}, {17, "", true}, // an empty file
    };
    for (const Case & c : cases)
    {
        Exact ev(makeEvent(c.type, 42, c.block, c.checksummed));
        LoadBlock block;
        dump::Status read = ReadLoadBlock(ev.view(), 19, c.checksummed, block);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(block.fileId, 42u);
        EXPECT_EQ(block.blockSize, c.block.size());
    }
}

TEST(LoadBlockTest, RefusesMalformedEventsByName)
{
    const std::string good = makeEvent(17, 7, "1\tone\n", true);
    // Every truncation: too short for the header, or shorter than it says.
    for (size_t n = 0; n < good.size(); ++n)
    {
        Exact ev(std::string_view(good).substr(0, n));
        LoadBlock block;
        EXPECT_FALSE(ReadLoadBlock(ev.view(), 19, true, block).ok()) << n;
    }
    std::string corrupt = good;
    corrupt[25] ^= 1;
    std::string otherType = makeEvent(2, 7, "x", true);
    // A header that says exactly what it has, but too little for a file id.
    std::string headerOnly = makeEvent(17, 0, "", false).substr(0, 21);
    headerOnly[9] = 21;
    struct Case
    {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {corrupt, "BEGIN_LOAD_QUERY event fails its checksum"},
        {otherType, "event of type 2 is not a LOAD DATA block"},
        {headerOnly, "BEGIN_LOAD_QUERY event of 21 bytes is truncated"},
        {makeEvent(9, 1, "", true).substr(0, 25), "APPEND_BLOCK event says 27 bytes but has 25"},
    };
    for (const Case & c : cases)
    {
        Exact ev(c.bytes);
        LoadBlock block;
        dump::Status read = ReadLoadBlock(ev.view(), 19, true, block);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.message(), c.message);
    }
}

TEST(LoadBlockTest, HonoursTheAnnouncedHeaderLength)
{
    Exact ev(makeEvent(17, 3, "abcdef", false));
    LoadBlock block;
    ASSERT_TRUE(ReadLoadBlock(ev.view(), 21, false, block).ok());
    EXPECT_EQ(block.blockSize, 4u); // two of the bytes belong to the header
    EXPECT_FALSE(ReadLoadBlock(ev.view(), 40, false, block).ok());
    EXPECT_FALSE(ReadLoadBlock(ev.view(), 10, false, block).ok());
}

} // namespace
