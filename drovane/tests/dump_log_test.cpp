// Log lines and the dated, rotating log files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <re2/re2.h>
#include <sstream>

#include <spdlog/pattern_formatter.h>

#include "dump/dump_log.h"
#include "dump/log_file_writer.h"

namespace dump
{
namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Reads the whole file as text. A missing file gives an empty string.
std::string readFile(const fs::path & path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory below the system's temporary directory.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "drovane-log-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the string's own buffer, which becomes the directory
        // path.
        path_ = ::mkdtemp(pattern.data());
    }
    // Deletes the directory and everything written into it.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path & path() const { return path_; }

private:
    fs::path path_;
};

// Local wall-clock time as a time point.
Clock::time_point localTime(int year, int month, int day, int hour, int minute, int second)
{
    // tm counts years from 1900 and months from 0, so 2026-03-09 becomes tm_year 126 and tm_mon 2.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // -1 lets mktime work out daylight saving time, so the result is the given local wall-clock
    // time.
    fields.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&fields));
}

void setModified(const fs::path & path, Clock::time_point when)
{
    // times[0] is the access time and times[1] the modification time. Both are set to the same
    // whole second.
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = Clock::to_time_t(when);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(CallerFormatTest, KeepsFileBaseNameLineAndQualifiedFunction)
{
    struct Case
    {
        const char * file;
        int line;
        const char * function;
        const char * expected;
    };
    // The expectations require the file's base name only, the return type and parameters dropped,
    // and the namespaces, template arguments and "operator()" kept. A lambda's "::<lambda()>"
    // suffix is dropped so the enclosing function is named.
    const Case cases[] = {
        {"/work/drovane/dump/binlog_parser.cpp", 42,
         "dump::Status dump::BinlogParser::Run(std::stop_token, dump::MessageSink*)",
         "  [caller - binlog_parser.cpp:42 dump::BinlogParser::Run -]"},
        {"main.cpp", 7, "int main(int, char**)", "  [caller - main.cpp:7 main -]"},
        {"a/b.cpp", 1, "void dump::{anonymous}::send()", "  [caller - b.cpp:1 dump::{anonymous}::send -]"},
        {"x.cpp", 3, "std::vector<int> dump::Cache<std::pair<int, int> >::get(int) const",
         "  [caller - x.cpp:3 dump::Cache<std::pair<int, int> >::get -]"},
        {"y.cpp", 9, "dump::Worker::start()::<lambda()>", "  [caller - y.cpp:9 dump::Worker::start -]"},
        {"z.cpp", 5, "bool dump::Less::operator()(int, int) const", "  [caller - z.cpp:5 dump::Less::operator() -]"},
    };
    for (const Case & c : cases)
    {
        EXPECT_EQ(CallerFormat(c.file, c.line, c.function), c.expected) << c.function;
    }
}

TEST(LevelNameTest, FourLetterNames)
{
    EXPECT_EQ(LevelName(spdlog::level::info), "INFO");
    EXPECT_EQ(LevelName(spdlog::level::err), "ERRO");
    // The critical level is written as PANI.
    EXPECT_EQ(LevelName(spdlog::level::critical), "PANI");
    EXPECT_EQ(LevelName(spdlog::level::warn), "WARN");
    EXPECT_EQ(LevelName(spdlog::level::debug), "DEBU");
    EXPECT_EQ(LevelName(spdlog::level::trace), "TRAC");
}

TEST(DatedLogNameTest, NewNameAtLocalMidnight)
{
    // One second before and exactly at local midnight, a 24-hour period gives names with
    // consecutive dates.
    EXPECT_EQ(DatedLogName("sys_d", localTime(2026, 3, 9, 23, 59, 59), std::chrono::hours(24)), "sys_d.2026-03-09.log");
    EXPECT_EQ(DatedLogName("sys_d", localTime(2026, 3, 10, 0, 0, 0), std::chrono::hours(24)), "sys_d.2026-03-10.log");
}

// Set-up of the file logger and the form of its lines. This changes the
// program's logger, so it is the only test here that logs through Log().
TEST(SetUpLoggerTest, WritesLeveledLinesWithCaller)
{
    TempDir dir;
    // Clearing the prefix lets the InitLogging call below set it.
    PrefixLogName.clear();
    // The prefix is "sys_" followed by the executable's base name.
    InitLogging("/usr/local/bin/drovane");
    EXPECT_EQ(PrefixLogName, "sys_drovane");
    InitLogging("/elsewhere/other"); // set once only
    EXPECT_EQ(PrefixLogName, "sys_drovane");

    fs::path logDir = dir.path() / "a" / "b"; // missing directories are created
    // 1 << 20 is 1048576 bytes.
    ASSERT_TRUE(SetUpLogger(logDir.string(), 1 << 20).ok());
    EXPECT_EQ(Directory, logDir.string());
    EXPECT_EQ(RotationSize, 1u << 20);
    // The created directory has mode 0755.
    EXPECT_EQ(fs::status(logDir).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                  | fs::perms::others_exec);

    // The expected text shows the two leading spaces and the trailing newline of the message
    // removed, and a "{}" argument printed literally.
    DLOG_INFO("  recv msg type: {}, data: {}\n", 1, "{}");
    DLOG_ERROR("send msg failed {}", "broken pipe");
    DLOG_PANIC("layout mismatch");
    DLOG_WARN("w");
    DLOG_DEBUG("d");
    DLOG_TRACE("t");
    // Flushing before reading ensures all six lines are in the file.
    Log().flush();

    fs::path file = logDir / DatedLogName("sys_drovane", Clock::now(), std::chrono::hours(24));
    ASSERT_TRUE(fs::exists(file)) << file;
    // The log file has mode 0644.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    std::string text = readFile(file);
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";
    const std::string caller
        = R"(  \[caller - dump_log_test\.cpp:\d+ dump::\{anonymous\}::SetUpLoggerTest_WritesLeveledLinesWithCaller_Test::TestBody -\])";
    // The whole file must be exactly these six lines in order, so trace lines must pass the
    // logger's level filter too.
    const RE2 expected(stamp + R"( \[INFO\] recv msg type: 1, data: \{\})" + caller + "\n" + stamp
                       + R"( \[ERRO\] send msg failed broken pipe)" + caller + "\n" + stamp
                       + R"( \[PANI\] layout mismatch)" + caller + "\n" + stamp + R"( \[WARN\] w)" + caller + "\n"
                       + stamp + R"( \[DEBU\] d)" + caller + "\n" + stamp + R"( \[TRAC\] t)" + caller + "\n");
    EXPECT_TRUE(RE2::FullMatch(text, expected)) << text;
}

// A writer over a directory with a clock the test moves.
class LogFileWriterTest : public ::testing::Test
{
protected:
    // The clock lambda reads now_, so a test moves the writer's time by assigning to now_.
    std::shared_ptr<LogFileWriter> makeWriter(std::uint64_t size)
    {
        LogFileOptions options;
        options.directory = dir_.path().string();
        options.prefix = "sys_t";
        options.rotationSize = size;
        options.clock = [this] { return now_; };
        auto writer = std::make_shared<LogFileWriter>(options);
        // "%v" writes only the message, and the formatter appends a newline, so "aaaaaa" takes 7
        // bytes.
        writer->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v"));
        EXPECT_TRUE(writer->Open().ok());
        return writer;
    }

    void write(LogFileWriter & writer, const std::string & text)
    {
        // Calls the writer's log method directly with a message whose logger name is "t", without
        // going through a logger.
        spdlog::details::log_msg msg("t", spdlog::level::info, spdlog::string_view_t(text.data(), text.size()));
        writer.log(msg);
    }

    std::string file(const std::string & name) const { return readFile(dir_.path() / name); }

    TempDir dir_;
    Clock::time_point now_ = localTime(2026, 3, 9, 12, 0, 0);
};

TEST_F(LogFileWriterTest, SizeLimitContinuesInNumberedFiles)
{
    // The size is checked before each write, so a file rotates only once it has reached 10 bytes
    // and may exceed the limit by one message.
    auto writer = makeWriter(10);
    write(*writer, "aaaaaa"); // 7 bytes with the newline
    write(*writer, "bbbbbb"); // still below 10 before this write
    write(*writer, "cccccc"); // the file reached 14: continue in .1
    write(*writer, "dddddd");
    write(*writer, "eeeeee"); // .1 reached 14: .2
    EXPECT_EQ(file("sys_t.2026-03-09.log"), "aaaaaa\nbbbbbb\n");
    EXPECT_EQ(file("sys_t.2026-03-09.log.1"), "cccccc\ndddddd\n");
    EXPECT_EQ(file("sys_t.2026-03-09.log.2"), "eeeeee\n");
    // CurrentPath names the numbered file now being written.
    EXPECT_EQ(writer->CurrentPath(), (dir_.path() / "sys_t.2026-03-09.log.2").string());
}

TEST_F(LogFileWriterTest, NumberingSkipsFilesThatExist)
{
    std::ofstream(dir_.path() / "sys_t.2026-03-09.log.1") << "old\n";
    // With a limit of 1, every write after the first rotates. "b" finds .1 already taken, so it
    // goes to .2 and leaves "old" untouched.
    auto writer = makeWriter(1);
    write(*writer, "a");
    write(*writer, "b");
    EXPECT_EQ(file("sys_t.2026-03-09.log.1"), "old\n");
    EXPECT_EQ(file("sys_t.2026-03-09.log.2"), "b\n");
}

TEST_F(LogFileWriterTest, LocalMidnightStartsThePlainDatedName)
{
    now_ = localTime(2026, 3, 9, 23, 59, 59);
    // "one\n" is 4 bytes, which reaches the limit and sends "two" to .1.
    auto writer = makeWriter(4);
    write(*writer, "one");
    write(*writer, "two"); // .1
    now_ = localTime(2026, 3, 10, 0, 0, 0);
    // A new local date opens the plain name for that day, and numbering starts again from the
    // plain file.
    write(*writer, "three");
    EXPECT_EQ(file("sys_t.2026-03-09.log"), "one\n");
    EXPECT_EQ(file("sys_t.2026-03-09.log.1"), "two\n");
    EXPECT_EQ(file("sys_t.2026-03-10.log"), "three\n");
}

TEST_F(LogFileWriterTest, RestartAppendsToTheDaysFile)
{
    {
        // The first writer is destroyed at the end of this scope. The second writer opens the same
        // dated name and appends to it rather than truncating it.
        auto writer = makeWriter(1000);
        write(*writer, "before");
    }
    auto writer = makeWriter(1000);
    write(*writer, "after");
    EXPECT_EQ(file("sys_t.2026-03-09.log"), "before\nafter\n");
}

TEST_F(LogFileWriterTest, DeletesDatedFilesOlderThanMaxAgeWhenOpeningAFile)
{
    const fs::path d = dir_.path();
    struct Old
    {
        const char * name;
        int hoursAgo;
        bool kept;
    };
    // The age limit lies between 167 and 169 hours. Only plain dated names with this prefix and
    // two-digit month and day are removed.
    const Old files[] = {
        {"sys_t.2026-02-28.log", 169, false},  // dated and too old
        {"sys_t.2026-03-02.log", 167, true},   // dated, young enough
        {"sys_t.2026-02-27.log.1", 500, true}, // numbered: never deleted
        {"other.2026-02-27.log", 500, true},   // another prefix
        {"sys_t.2026-2-27.log", 500, true},    // not the dated shape
    };
    for (const Old & f : files)
    {
        std::ofstream(d / f.name) << "x\n";
        setModified(d / f.name, now_ - std::chrono::hours(f.hoursAgo));
    }
    // Opening the writer runs the clean-up against the writer's clock, which is now_.
    auto writer = makeWriter(1000);
    for (const Old & f : files)
        EXPECT_EQ(fs::exists(d / f.name), f.kept) << f.name;

    // A day later the next file is opened and the 167-hour file has aged.
    now_ += std::chrono::hours(24);
    // The new day's first write opens sys_t.2026-03-10.log, which runs the clean-up again; the
    // 167-hour file is now 191 hours old.
    write(*writer, "next day");
    EXPECT_FALSE(fs::exists(d / "sys_t.2026-03-02.log"));
    EXPECT_TRUE(fs::exists(d / "sys_t.2026-03-09.log")); // in use yesterday, just created
}

TEST_F(LogFileWriterTest, UnusableDirectoryIsReported)
{
    std::ofstream(dir_.path() / "file") << "x";
    LogFileOptions options;
    // "file" is a regular file, so no directory can be created below it.
    options.directory = (dir_.path() / "file" / "sub").string();
    options.prefix = "sys_t";
    options.rotationSize = 10;
    LogFileWriter writer(options);
    Status status = writer.Open();
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("file/sub"), std::string::npos) << status.message();
}

} // namespace
} // namespace dump
