/*
 * Tests Buffer's storage rules: a new buffer holds 4096 bytes, fills to exactly that without
 * growing, and doubles when a write needs more. Printf grows before formatting whenever free space
 * is short. Write(Buffer, n) moves bytes out of the source. A moved-from buffer has no storage
 * until its first append.
 */
#include <gtest/gtest.h>

#include <string>

#include "handler/buffer.h"

using corvane::Buffer;

namespace
{

// Copies the unread bytes from data() for readable() bytes, so embedded NULs survive and no
// terminator is needed.
std::string content(const Buffer & buffer)
{
    return std::string(buffer.data(), buffer.readable());
}

TEST(Buffer, FillsExactlyWithoutGrowingThenDoubles)
{
    Buffer buffer;
    EXPECT_EQ(buffer.capacity(), 4096u);
    const std::string full(4096, 'x');
    EXPECT_EQ(buffer.Write(full.data(), full.size()), 4096);
    EXPECT_EQ(buffer.capacity(), 4096u);
    /// No room for a NUL: c_str() leaves the storage as it is.
    EXPECT_EQ(std::string(buffer.c_str(), buffer.readable()), full);

    // One byte past a full 4096 needs 4097, so capacity doubles to 8192.
    EXPECT_EQ(buffer.Write("y", 1), 1);
    EXPECT_EQ(buffer.capacity(), 8192u);
    EXPECT_EQ(content(buffer), full + "y");
    // After the growth there is room past the data, so c_str() terminates it; offset 4096 is where
    // "y" sits.
    EXPECT_STREQ(buffer.c_str() + 4096, "y");

    Buffer large;
    const std::string big(10000, 'z');
    EXPECT_EQ(large.Write(big.data(), big.size()), 10000);
    // 10000 bytes exceed both 4096 and 8192, so doubling stops at 16384.
    EXPECT_EQ(large.capacity(), 16384u);
    EXPECT_EQ(content(large), big);
}

TEST(Buffer, PrintfFormatsInPlaceOrGrowsFirst)
{
    Buffer buffer;
    EXPECT_EQ(buffer.Printf("%s-%d", "a", 42), 4);
    EXPECT_EQ(content(buffer), "a-42");
    EXPECT_EQ(buffer.capacity(), 4096u);

    /// 63 bytes free: it grows before formatting, even for a short text.
    Buffer nearly_full;
    const std::string filler(4096 - 63, 'f');
    nearly_full.Write(filler.data(), filler.size());
    // Printf returns the formatted length without the NUL, here 1.
    EXPECT_EQ(nearly_full.Printf("%d", 7), 1);
    EXPECT_EQ(nearly_full.capacity(), 8192u);
    EXPECT_EQ(content(nearly_full), filler + "7");

    /// A text of exactly the free space needs room for the formatter's NUL.
    Buffer exact;
    exact.Write(std::string(4000, 'e').data(), 4000);
    const std::string text(96, 't');
    EXPECT_EQ(exact.Printf("%s", text.c_str()), 96);
    // 4000 used leaves 96 free, but 96 bytes plus the NUL need 97, so it must grow; only a lower
    // bound of 4192 is pinned.
    EXPECT_GE(exact.capacity(), 4000u + 2 * 96);
    EXPECT_EQ(content(exact), std::string(4000, 'e') + text);

    /// A text far larger than the storage.
    Buffer long_text;
    const std::string huge(100000, 'h');
    // 100002 is the 100000 h's plus the two brackets, many doublings past 4096.
    EXPECT_EQ(long_text.Printf("<%s>", huge.c_str()), 100002);
    EXPECT_EQ(content(long_text), "<" + huge + ">");
}

TEST(Buffer, MovesBytesFromAnotherBuffer)
{
    Buffer source;
    source.Write("hello", 5);
    Buffer target;
    target.Write(">", 1);
    // Asking for 10 with 5 readable moves just 5 and empties the source; the repeat on the empty
    // source moves 0.
    EXPECT_EQ(target.Write(source, 10), 5);
    EXPECT_EQ(source.readable(), 0u);
    EXPECT_EQ(content(target), ">hello");
    EXPECT_EQ(target.Write(source, 10), 0);

    source.Write("abcdef", 6);
    // A limit below the readable count moves only the first two bytes; "cdef" stays readable in
    // the source.
    EXPECT_EQ(target.Write(source, 2), 2);
    EXPECT_EQ(content(source), "cdef");
    EXPECT_EQ(content(target), ">helloab");
}

TEST(Buffer, BinaryContentAndPositions)
{
    Buffer buffer;
    const char bytes[] = {'a', '\0', 'b'};
    buffer.Write(bytes, 3);
    EXPECT_EQ(buffer.readable(), 3u);
    buffer.Skip(1);
    EXPECT_EQ(content(buffer), std::string("\0b", 2));
    // Skipping 100 with 2 readable clamps to empty.
    buffer.Skip(100);
    EXPECT_EQ(buffer.readable(), 0u);
    // Reset rewinds the write index and keeps the storage, so capacity stays 4096.
    buffer.Reset();
    EXPECT_EQ(buffer.write_index(), 0u);
    EXPECT_EQ(buffer.capacity(), 4096u);
}

TEST(Buffer, WithoutStorage)
{
    Buffer buffer;
    Buffer moved(std::move(buffer));
    /// The moved-from buffer has no storage; it reads as empty and allocates on the first append.
    EXPECT_STREQ(buffer.c_str(), ""); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.Printf("%s", "x"), 1);
    EXPECT_EQ(buffer.capacity(), 4096u);
    EXPECT_STREQ(buffer.c_str(), "x");
    // The target kept the storage, and the source regrew its own 4096 above.
    EXPECT_EQ(moved.capacity(), 4096u);
}

}
