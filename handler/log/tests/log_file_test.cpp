#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/log/log_file_writer.h"
#include "handler/tests/temp_dir.h"

using namespace asynclog;
using quistor_testing::TempDir;

namespace
{

std::vector<std::string> filesIn(const std::string & directory)
{
    std::vector<std::string> names;
    for (const auto & entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void touch(const std::string & path, size_t size = 0)
{
    std::ofstream(path) << std::string(size, 'o');
}

size_t linesIn(const std::string & path)
{
    std::ifstream in(path);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

/// A line of about `size` bytes.
LogLine lineOf(size_t size)
{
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
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"sys_quistor." + today + ".log.0"});
}

TEST(LogFile, ARestartContinuesTheHighestNumberOfToday)
{
    TempDir dir;
    const std::string today = utc_date_today();
    for (const char * n : {"0", "1", "7"})
        touch(dir.file("sys_quistor." + today + ".log." + n));
    touch(dir.file("sys_quistor.1999-01-01.log.12"));
    touch(dir.file("sys_other." + today + ".log.20"));
    FileWriter writer(dir.path(), "sys_quistor", 500);
    EXPECT_EQ(writer.current_file(), dir.file("sys_quistor." + today + ".log.7"));

    TempDir old;
    touch(old.file("sys_quistor.1999-01-01.log.3"));
    FileWriter fresh(old.path(), "sys_quistor", 500);
    EXPECT_EQ(fresh.current_file(), old.file("sys_quistor." + today + ".log.0"));
}

TEST(LogFile, RollsPastTheSizeAndStartsANewDateAtZero)
{
    TempDir dir;
    std::string date = "2026-03-04";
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
    EXPECT_EQ(linesIn(dir.file("sys_q.2026-03-04.log.0")), lines);

    /// A date change alone does not roll; the next roll starts the new date at 0.
    date = "2026-03-05";
    writer.write(lineOf(10));
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.1"));
    while (writer.current_file() == dir.file("sys_q.2026-03-04.log.1"))
        writer.write(lineOf(per_line));
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-05.log.0"));
}

TEST(LogFile, AnExistingLargeFileRollsAfterOneLine)
{
    TempDir dir;
    touch(dir.file("sys_q.2026-03-04.log.2"), 1048577);
    FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.2"));
    writer.write(lineOf(10));
    EXPECT_EQ(writer.current_file(), dir.file("sys_q.2026-03-04.log.3"));
}

TEST(LogFile, AMissingDirectoryIsNeverCreated)
{
    TempDir dir;
    const std::string missing = dir.file("absent");
    testing::internal::CaptureStderr();
    FileWriter writer(missing, "sys_q", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("open log directory " + missing + " failed 2[", 0), 0u) << err;
    for (int i = 0; i < 2000; ++i)
        writer.write(lineOf(1000));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

std::string contentOf(const std::string & path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t countOf(const std::string & text, const std::string & what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

/// A file that takes no line (a full device): the lines are lost and
/// counted, the failure is told once on standard error, and once the file
/// takes lines again, the first is the count of the lost ones.
TEST(LogFile, LinesLostToAFullDeviceAreCountedOnceItTakesLinesAgain)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string file = dir.file("sys_q.2026-03-04.log.0");
    std::filesystem::create_symlink("/dev/full", file);
    testing::internal::CaptureStderr();
    {
        FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
        for (int i = 0; i < 3; ++i)
        {
            writer.write(lineOf(10));
            writer.flush();
        }
        for (int i = 0; i < 2000; ++i)
            writer.write(lineOf(100));
        writer.flush();
        /// Room again: the name leads to a file that can be written.
        std::filesystem::remove(file);
        LogLine last(LogLevel::INFO, "f", "g", 1);
        last << "back";
        writer.write(last);
        writer.flush();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "write log file " + file + " failed 28[No space left on device]\n");
    const std::string log = contentOf(file);
    EXPECT_EQ(linesIn(file), 2u) << log;
    EXPECT_NE(log.find("[CRIT]"), std::string::npos) << log;
    EXPECT_NE(log.find("] dropped 2003 log lines: write log file " + file + " failed 28:No space left on device\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("] back\n"), std::string::npos) << log;
}

/// A file removed or renamed while lines are written is made anew under its name.
TEST(LogFile, ARemovedOrRenamedFileIsMadeAnew)
{
    TempDir dir;
    FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
    const std::string file = dir.file("sys_q.2026-03-04.log.0");
    writer.write(lineOf(10));
    writer.flush();
    std::filesystem::remove(file);
    writer.write(lineOf(20));
    writer.flush();
    EXPECT_EQ(linesIn(file), 1u);
    std::filesystem::rename(file, dir.file("old"));
    writer.write(lineOf(30));
    writer.write(lineOf(30));
    writer.flush();
    EXPECT_EQ(linesIn(file), 2u);
    EXPECT_EQ(linesIn(dir.file("old")), 1u);
    EXPECT_EQ(writer.current_file(), file);
}

/// Another file renamed onto the name of the one being written (as a tool
/// that rotates logs does) takes the next lines; the file it replaced, kept
/// here under a second name, takes no more.
TEST(LogFile, AFileRenamedOntoTheNameTakesTheNextLines)
{
    TempDir dir;
    FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
    const std::string file = dir.file("sys_q.2026-03-04.log.0");
    writer.write(lineOf(10));
    writer.flush();
    std::filesystem::create_hard_link(file, dir.file("replaced"));
    touch(dir.file("new"), 5);
    std::filesystem::rename(dir.file("new"), file);
    writer.write(lineOf(20));
    writer.flush();
    EXPECT_EQ(linesIn(dir.file("replaced")), 1u);
    const std::string log = contentOf(file);
    EXPECT_EQ(log.rfind("ooooo[", 0), 0u) << log;
    EXPECT_EQ(linesIn(file), 1u) << log;
}

/// Each failure of the log is told on standard error once, however many
/// lines it loses; one that comes after the log worked again is told again.
TEST(LogFile, EachFailureIsToldOnceAgainAfterTheLogWorked)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string file = dir.file("sys_q.2026-03-04.log.0");
    testing::internal::CaptureStderr();
    {
        FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
        const auto writeLines = [&writer] {
            for (int i = 0; i < 3; ++i)
            {
                writer.write(lineOf(10));
                writer.flush();
            }
        };
        /// Between the failures the name leads to a file that takes lines.
        for (const auto & fail : std::vector<std::function<void()>>{
                 [&] { std::filesystem::create_symlink("/dev/full", file); },
                 [&] { std::filesystem::create_directory(file); },
                 [&] { std::filesystem::create_symlink("/dev/full", file); },
             })
        {
            writeLines();
            std::filesystem::remove(file);
            fail();
            writeLines();
            std::filesystem::remove(file);
        }
        writeLines();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string full = "write log file " + file + " failed 28[No space left on device]\n";
    EXPECT_EQ(err, full + "open log file " + file + " failed 21[Is a directory]\n" + full);
    EXPECT_NE(contentOf(file).find("] dropped 3 log lines: write log file " + file + " failed 28:"), std::string::npos)
        << contentOf(file);
}

/// A directory missing at start-up is told once, with the file; lines wait
/// for nobody, and once the directory is there the log begins with their count.
TEST(LogFile, AMissingDirectoryIsToldOnceAndTheLogBeginsWhenItIsThere)
{
    TempDir dir;
    const std::string missing = dir.file("later");
    const std::string file = missing + "/sys_q.2026-03-04.log.0";
    testing::internal::CaptureStderr();
    FileWriter writer(missing, "sys_q", 1, [] { return std::string("2026-03-04"); });
    for (int i = 0; i < 5; ++i)
    {
        writer.write(lineOf(10));
        writer.flush();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "open log file " + file + " failed 2[No such file or directory]\n"), 1u) << err;
    std::filesystem::create_directory(missing);
    writer.write(lineOf(10));
    writer.flush();
    const std::string log = contentOf(file);
    EXPECT_EQ(linesIn(file), 2u) << log;
    EXPECT_NE(log.find("] dropped 5 log lines: open log file " + file + " failed 2:No such file or directory\n"),
              std::string::npos)
        << log;
}

/// A line cut short by a full disk is ended before the count of lost lines.
/// The disk is the file size limit of a child process.
TEST(LogFile, ALineCutShortIsEndedBeforeTheCount)
{
    TempDir dir;
    const std::string file = dir.file("sys_q.2026-03-04.log.0");
    const pid_t child = fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t was = limit.rlim_cur;
        limit.rlim_cur = 1000;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        {
            FileWriter writer(dir.path(), "sys_q", 1, [] { return std::string("2026-03-04"); });
            for (int i = 0; i < 4; ++i)
                writer.write(lineOf(300));
            writer.flush();
            limit.rlim_cur = was;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(3);
            writer.write(lineOf(5));
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string log = contentOf(file);
    /// Two whole lines (of about 370 bytes), the one cut at 1000 bytes, the
    /// count of the two lost, the last line.
    EXPECT_EQ(linesIn(file), 5u) << log;
    const size_t cut = log.find('\n', 1000);
    ASSERT_NE(cut, std::string::npos) << log;
    EXPECT_EQ(cut, 1000u) << log;
    EXPECT_EQ(log.substr(cut + 1, 1), "[");
    EXPECT_NE(log.find("] dropped 2 log lines: write log file " + file + " failed 27:File too large\n"),
              std::string::npos)
        << log;
}

TEST(Logger, EverythingQueuedIsWrittenAtShutdown)
{
    TempDir dir;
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
    EXPECT_EQ(linesIn(file), size_t(threads * per_thread + 1));
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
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
    arrays.reclaim(nullptr);
}

TEST(Logger, ASecondStartReplacesTheFirst)
{
    TempDir first, second;
    initialize(GuaranteedLogger(), first.path(), "sys_a", 500);
    LOG_INFO << "one";
    initialize(GuaranteedLogger(), second.path(), "sys_b", 500);
    LOG_INFO << "two";
    shutdown();
    EXPECT_EQ(linesIn(first.file("sys_a." + utc_date_today() + ".log.0")), 1u);
    EXPECT_EQ(linesIn(second.file("sys_b." + utc_date_today() + ".log.0")), 1u);
}

}
