#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

#include "handler/log/log_file_writer.h"
#include "handler/log/log_line.h"

using namespace asynclog;

namespace
{

std::string printed(const LogLine & line)
{
    std::ostringstream out;
    line.stringify(out);
    return out.str();
}

/// The line with its level but without its time and thread id: "[INFO][site] text".
std::string withoutHeader(const std::string & text)
{
    const size_t level = text.find("][") + 1;
    const size_t thread = text.find("][", level) + 1;
    const size_t site = text.find("][", thread) + 1;
    EXPECT_EQ(text.substr(0, 1), "[");
    return text.substr(level, thread - level) + text.substr(site);
}

TEST(LogLine, LineFormat)
{
    LogLine line(LogLevel::INFO, "src/file.cpp", "deal", 42);
    const std::string copied = "statement";
    line << "literal " << int32_t(-7) << ' ' << uint32_t(7) << ' ' << int64_t(-1234567890123) << ' '
         << uint64_t(18446744073709551615ull) << ' ' << 1.5 << ' ' << copied;
    const std::string text = printed(line);

    EXPECT_EQ(withoutHeader(text),
              "[INFO][src/file.cpp:deal:42] literal -7 7 -1234567890123 18446744073709551615 1.5 statement\n");
    /// The time is UTC.
    EXPECT_EQ(text.substr(1, 10), utc_date_today());
    EXPECT_EQ(text.substr(0, 1), "[");
}

/// The writer keeps the date and time of the last second it printed: a
/// stale one is not reused, and lines print as they do alone.
TEST(LogLine, LinesOfOneSecondShareTheirDate)
{
    LogLine first(LogLevel::INFO, "f", "g", 1);
    first << "first";
    LogLine second(LogLevel::CRIT, "f", "g", 2);
    second << "second";
    LineText line;
    line.second = 0;
    line.second_text = "[stale ";
    std::ostringstream out;
    first.write(out, line);
    second.write(out, line);
    first.write(out, line);
    EXPECT_EQ(out.str(), printed(first) + printed(second) + printed(first));
}

TEST(LogLine, LevelNames)
{
    EXPECT_EQ(withoutHeader(printed(LogLine(LogLevel::WARN, "f", "g", 1))), "[WARN][f:g:1] \n");
    EXPECT_EQ(withoutHeader(printed(LogLine(LogLevel::CRIT, "f", "g", 1))), "[CRIT][f:g:1] \n");
    EXPECT_EQ(withoutHeader(printed(LogLine(static_cast<LogLevel>(9), "f", "g", 1))), "[XXXX][f:g:1] \n");
}

TEST(LogLine, LongTextsMoveToTheHeap)
{
    LogLine small(LogLevel::INFO, "f", "g", 1);
    small << "x" << uint64_t(1);
    EXPECT_FALSE(small.on_heap());

    LogLine line(LogLevel::INFO, "f", "g", 1);
    const size_t before = line.bytes_used();
    EXPECT_EQ(before, 37u);
    const std::string text(1000, 'q');
    line << text;
    EXPECT_TRUE(line.on_heap());
    EXPECT_EQ(line.buffer_size(), before + 1002);
    EXPECT_EQ(line.bytes_used(), before + 1002);

    line << std::string(10, 'r');
    EXPECT_EQ(line.buffer_size(), 2 * (before + 1002));
    EXPECT_EQ(withoutHeader(printed(line)), "[INFO][f:g:1] " + text + std::string(10, 'r') + "\n");

    LogLine moved(std::move(line));
    EXPECT_EQ(withoutHeader(printed(moved)), "[INFO][f:g:1] " + text + std::string(10, 'r') + "\n");
}

/// A move takes the bytes in use, inline or on the heap, and leaves the source empty.
TEST(LogLine, MovesKeepTheWholeRecord)
{
    for (const size_t length : {10u, 500u})
    {
        LogLine line(LogLevel::WARN, "f", "g", 3);
        line << std::string(length, 'm') << uint64_t(7);
        const std::string expected = printed(line);
        LogLine constructed(std::move(line));
        // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): checks the emptied source
        EXPECT_EQ(line.bytes_used(), 0u);
        LogLine assigned;
        assigned = std::move(constructed);
        // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): checks the emptied source
        EXPECT_EQ(constructed.bytes_used(), 0u);
        EXPECT_EQ(printed(assigned), expected);
        EXPECT_EQ(withoutHeader(expected), "[WARN][f:g:3] " + std::string(length, 'm') + "7\n");
    }
}

TEST(LogLine, EmptyTextsAddNothing)
{
    LogLine line(LogLevel::INFO, "f", "g", 1);
    const size_t before = line.bytes_used();
    const char * none = nullptr;
    line << std::string() << none;
    EXPECT_EQ(line.bytes_used(), before);
}

TEST(LogLine, LoggedTextCannotForgeLines)
{
    LogLine line(LogLevel::INFO, "f", "g", 1);
    line << "recv sql: " << std::string("SELECT 1;\n[2026-01-01 00:00:00.000000][CRIT] forged\r\t\x01\x7f") << '\n';
    EXPECT_EQ(withoutHeader(printed(line)),
              "[INFO][f:g:1] recv sql: SELECT 1;\\n[2026-01-01 00:00:00.000000][CRIT] forged\\r\\t\\x01\\x7f\\n\n");
}

/// A run-time text is printed whole: a NUL byte in it is escaped like the
/// other control characters, so that it cannot hide what follows it.
TEST(LogLine, NulBytesAreEscapedNotTheEnd)
{
    using namespace std::string_view_literals;
    LogLine line(LogLevel::INFO, "f", "g", 1);
    line << std::string("ab\0cd", 5) << "|"
         << "ef\0gh"sv
         << "|" << std::string_view() << "SELECT 1; /*\0*/ DROP DATABASE prod;"sv;
    EXPECT_EQ(withoutHeader(printed(line)),
              "[INFO][f:g:1] ab\\x00cd|ef\\x00gh|SELECT 1; /*\\x00*/ DROP DATABASE prod;\n");
    /// A long one too, on the heap.
    LogLine heap(LogLevel::INFO, "f", "g", 1);
    const std::string text = std::string(600, 'a') + std::string(1, '\0') + "tail";
    heap << text;
    EXPECT_TRUE(heap.on_heap());
    EXPECT_EQ(withoutHeader(printed(heap)), "[INFO][f:g:1] " + std::string(600, 'a') + "\\x00tail\n");
}

/// The text in capitals, and the context behind it.
std::string shouted(std::string_view text, std::string_view context)
{
    std::string res(text);
    res += context;
    for (char & c : res)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return res;
}

/// The text and its context are copied whole when logged, and the text
/// transformed with its context when the line is written; what the
/// transform gives is printed whole.
TEST(LogLine, TransformedTextsAreTransformedByTheWriter)
{
    std::string text("ab\ncd\0ef", 8);
    std::string context("7\0x", 3);
    LogLine line(LogLevel::INFO, "f", "g", 1);
    line << transformed_text_t{text, shouted, context} << "|" << transformed_text_t{std::string_view(), shouted, {}}
         << "|" << transformed_text_t{"q", shouted, {}};
    text = "changed";
    context = "zzz";
    EXPECT_EQ(withoutHeader(printed(line)), "[INFO][f:g:1] AB\\nCD\\x00EF7\\x00X||Q\n");
}

TEST(LogLine, RunTimeTextsAreCopied)
{
    char text[16] = "first";
    const char * pointer = text;
    LogLine line(LogLevel::INFO, "f", "g", 1);
    line << text << "|" << pointer;
    text[0] = 'X';
    EXPECT_EQ(withoutHeader(printed(line)), "[INFO][f:g:1] first|first\n");
}

}
