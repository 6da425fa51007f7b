// Statements of compressed query events.

#include <zlib.h>

#include <gtest/gtest.h>

#include "dump/encode/binlog_messages.h"

namespace dump
{
namespace
{

// A compressed event body: header byte, big-endian length, zlib data.
std::string compressedEvent(const std::string & statement, int lengthBytes)
{
    uLongf size = compressBound(statement.size());
    std::string z(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(statement.data()),
                       statement.size()),
              Z_OK);
    z.resize(size);
    std::string out(1, static_cast<char>(0x80 | lengthBytes));
    for (int k = lengthBytes - 1; k >= 0; --k)
        out += static_cast<char>((statement.size() >> (8 * k)) & 0xff);
    return out + z;
}

TEST(CompressedQueryTest, InflatesWithEveryLengthSize)
{
    std::string statement = "CREATE TABLE t (a INT, b VARCHAR(100)) -- " + std::string(300, 'x');
    for (int lengthBytes : {2, 3, 4})
    {
        std::string out;
        Status s = DecompressQuery(compressedEvent(statement, lengthBytes), out);
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(out, statement);
    }
}

TEST(CompressedQueryTest, RejectsDamagedEvents)
{
    std::string good = compressedEvent("DROP TABLE t", 1);
    std::string wrongLength = good;
    wrongLength[1] = 5; // shorter than the data inflates to
    std::string huge = compressedEvent("x", 4);
    huge[1] = '\x7f'; // claims about 2 GiB from a few bytes
    const std::string cases[] = {
        "",                         // nothing
        std::string("\x01\x05", 2), // no compression bit
        std::string("\x91\x05", 2), // unknown algorithm
        std::string("\x85", 1),     // five length bytes
        std::string("\x82\x00", 2), // length cut short
        good.substr(0, good.size() - 3),
        wrongLength,
        huge,
    };
    for (const auto & c : cases)
    {
        std::string out;
        EXPECT_FALSE(DecompressQuery(c, out).ok()) << testing::PrintToString(c);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
} // namespace dump
