/*
 * Tests for a log writer that names files "<name>.<UTC date>.log.<n>" in a directory and rolls
 * past a size limit, and for the asynchronous logger built on it. The FileWriter tests check
 * naming, restart numbering, rolling, date changes and a missing directory, and can inject the
 * date through a callable. The Logger tests start it with initialize, log from several threads,
 * and call shutdown before reading the files, because lines are written behind. One test drives
 * ReturnedArrays directly, with give and handOver on one thread and reclaim on another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "handler/async_log.h"
#include "handler/log_file_writer.h"
#include "handler/tests/temp_dir.h"

using namespace asynclog;
using quistor_testing::TempDir;

namespace
{

std::vector<std::string> filesIn(const std::string & directory)
{
    // Sorted so the comparison with an expected vector does not depend on directory iteration
    // order.
    std::vector<std::string> names;
    for (const auto & entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void touch(const std::string & path, size_t size = 0)
{
    // Creates or truncates the file; the temporary stream writes `size` bytes and closes at the
    // end of the statement.
    std::ofstream(path) << std::string(size, 'o');
}

size_t linesIn(const std::string & path)
{
    // Counts '\n' bytes, so a last line without a newline is not counted, and a file that cannot
    // be opened counts 0.
    std::ifstream in(path);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

/// A line of about `size` bytes.
LogLine lineOf(size_t size)
{
    // The level and place fields are fixed, so only the text length varies between calls.
    LogLine line(LogLevel::INFO, "f", "g", 1);
    line << std::string(size, 'l');
    return line;
}

TEST(LogFile, NamesAndNumbering)
{
    TempDir dir;
    const std::string today = utc_date_today();
    {
        FileWriter writer(dir.path() + "/", "sys_quistor", 500);
        writer.write(lineOf(10));
        EXPECT_EQ(writer.current_file(), dir.path() + "/sys_quistor." + today + ".log.0");
    }
    {
        /// Without a trailing "/" one is put between directory and name.
        FileWriter writer(dir.path(), "sys_quistor", 500);
        EXPECT_EQ(writer.current_file(), dir.path() + "/sys_quistor." + today + ".log.0");
    }
    // Both writers resolve to the same name, so the second reuses the first one's file and only
    // one file exists.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"sys_quistor." + today + ".log.0"});
}

TEST(LogFile, ARestartContinuesTheHighestNumberOfToday)
{
    TempDir dir;
    const std::string today = utc_date_today();
    // The gap (0, 1, 7) shows the writer takes the highest number of today, not the count of
    // files; other dates and other names are ignored.
    for (const char * n : {"0", "1", "7"})
        touch(dir.file("sys_quistor." + today + ".log." + n));
    touch(dir.file("sys_quistor.1999-01-01.log.12"));
    touch(dir.file("sys_other." + today + ".log.20"));
    FileWriter writer(dir.path(), "sys_quistor", 500);
    EXPECT_EQ(writer.current_file(), dir.file("sys_quistor." + today + ".log.7"));

    TempDir old;
    touch(old.file("sys_quistor.1999-01-01.log.3"));
    FileWriter fresh(old.path(), "sys_quistor", 500);
    // Only an older date exists, so today starts at 0.
    EXPECT_EQ(fresh.current_file(), old.file("sys_quistor." + today + ".log.0"));
}

TEST(LogFile, RollsPastTheSizeAndStartsANewDateAtZero)
{
    TempDir dir;
    std::string date = "2026-03-04";
    // The lambda captures `date` by reference, so assigning `date` later changes what the writer
    // sees without rebuilding it.
    FileWriter writer(dir.path(), "sys_q", 1, [&date] { return date; });
    const size_t per_line = 1000;
    size_t lines = 0;
    while (writer.current_file() == dir.file("sys_q.2026-03-04.log.0"))
    {
        writer.write(lineOf(per_line));
        ++lines;
    }
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.1"));
    /// The file holds more than 1 MiB, and one line less would not.
    EXPECT_GT(std::filesystem::file_size(dir.file("sys_q.2026-03-04.log.0")), 1048576u);
    // Every written line is in .0, so the roll happens after the line that crosses the limit is
    // written. With 1000-byte lines that is roughly 1050 lines.
    EXPECT_EQ(linesIn(dir.file("sys_q.2026-03-04.log.0")), lines);

    /// A date change alone does not roll; the next roll starts the new date at 0.
    date = "2026-03-05";
    writer.write(lineOf(10));
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.1"));
    while (writer.current_file() == dir.file("sys_q.2026-03-04.log.1"))
        writer.write(lineOf(per_line));
    // Rolling after a date change resets the number to 0 for the new date instead of continuing at
    // 2.
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-05.log.0"));
}

TEST(LogFile, AnExistingLargeFileRollsAfterOneLine)
{
    TempDir dir;
    // One byte over 1 MiB: the writer reopens .2 as today's highest, and its first write rolls to
    // .3.
    touch(dir.file("sys_q.2026-03-04.log.2"), 1048577);
    FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.2"));
    writer.write(lineOf(10));
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.3"));
}

TEST(LogFile, AMissingDirectoryLosesTheLinesQuietly)
{
    TempDir dir;
    const std::string missing = dir.file("absent");
    testing::internal::CaptureStderr();
    FileWriter writer(missing, "sys_q", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 is a prefix check, so only the start of the message is fixed.
    EXPECT_EQ(err.rfind("open log directory " + missing + " failed 2[", 0), 0u) << err;
    for (int i = 0; i < 2000; ++i)
        writer.write(lineOf(1000));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(Logger, EverythingQueuedIsWrittenAtShutdown)
{
    TempDir dir;
    // A limit of 500 keeps every line in .log.0.
    initialize(GuaranteedLogger(), dir.path(), "sys_t", 500);
    constexpr int threads = 4;
    constexpr int per_thread = 5000;
    std::vector<std::thread> producers;
    producers.reserve(threads);
    for (int t = 0; t < threads; ++t)
        producers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i)
                LOG_INFO << "thread " << t << " line " << i;
        });
    for (auto & producer : producers)
        producer.join();
    LOG_CRIT << "last " << std::string("words");
    shutdown();
    LOG_INFO << "dropped: no logger runs";

    const std::string file = dir.file("sys_t." + utc_date_today() + ".log.0");
    // The line logged after shutdown is dropped, so the count is 4 × 5000 + 1 = 20001.
    EXPECT_EQ(linesIn(file), size_t(threads * per_thread + 1));
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    // The CRIT line was logged after all producers joined, so it must be the file's last line.
    EXPECT_NE(last.find("[CRIT]"), std::string::npos);
    EXPECT_NE(last.find("] last words"), std::string::npos);
}

/// Long records keep their text in a heap array that the writer hands back
/// for the logging threads to free: every line is written whole, and no
/// array is lost or freed twice (the sanitizer build checks both).
TEST(Logger, LongRecordsFromManyThreadsAreWrittenWhole)
{
    TempDir dir;
    initialize(GuaranteedLogger(), dir.path(), "sys_long", 500);
    const std::string text(2000, 'x');
    constexpr int threads = 4;
    constexpr int per_thread = 2000;
    std::vector<std::thread> producers;
    producers.reserve(threads);
    for (int t = 0; t < threads; ++t)
        producers.emplace_back([&text, t] {
            for (int i = 0; i < per_thread; ++i)
                LOG_INFO << "thread " << t << " " << text << " " << i;
        });
    for (auto & producer : producers)
        producer.join();
    shutdown();

    std::ifstream in(dir.file("sys_long." + utc_date_today() + ".log.0"));
    size_t whole = 0;
    for (std::string line; std::getline(in, line);)
        whole += line.find(" " + text + " ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(whole, size_t(threads * per_thread));
}

/// Arrays reach the logging threads in batches: full batches while the
/// writer gives, the rest when it hands over; what is never handed over is
/// freed with the list (the sanitizer build checks for leaks and double frees).
TEST(ReturnedArrays, FreesWhatAnotherThreadGave)
{
    ReturnedArrays arrays;
    // The writer gives and hands over while this thread reclaims concurrently, including a null
    // array of size 0.
    std::thread writer([&arrays] {
        for (int i = 0; i < 10000; ++i)
            arrays.give(std::make_unique<char[]>(512), 512);
        arrays.give(nullptr, 0);
        arrays.handOver();
        arrays.give(std::make_unique<char[]>(1 << 20), 1 << 20);
        arrays.give(std::make_unique<char[]>(512), 512);
    });
    for (int i = 0; i < 1000; ++i)
        arrays.reclaim(nullptr);
    writer.join();
    // After the join, this collects whatever was handed over but not yet reclaimed.
    arrays.reclaim(nullptr);
}

TEST(Logger, ASecondStartReplacesTheFirst)
{
    TempDir first, second;
    initialize(GuaranteedLogger(), first.path(), "sys_a", 500);
    LOG_INFO << "one";
    // Replacing the logger still writes "one" to the first directory, so each file holds exactly
    // one line.
    initialize(GuaranteedLogger(), second.path(), "sys_b", 500);
    LOG_INFO << "two";
    shutdown();
    EXPECT_EQ(linesIn(first.file("sys_a." + utc_date_today() + ".log.0")), 1u);
    EXPECT_EQ(linesIn(second.file("sys_b." + utc_date_today() + ".log.0")), 1u);
}

}
