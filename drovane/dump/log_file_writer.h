#pragma once
// The log-file writer of socket mode: a sink of the leveled logger that
// writes to dated files "<dir>/<prefix>.%Y-%m-%d.log", one per local day,
// continued in "<dated>.1", "<dated>.2", ... when the next line would take a
// file past the size limit (no file ever exceeds it; a longer line is cut), and that deletes dated files older than the maximum age whenever it
// opens a new file. Files are never renamed. The clock is injectable so
// rotation can be tested.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

#include "dump/status.h"

namespace dump
{

struct LogFileOptions
{
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    std::string directory;
    std::string prefix; // file name prefix, e.g. "sys_drovane"
    std::uint64_t rotationSize = 0;
    std::chrono::hours maxAge{168};
    std::chrono::hours period{24};
    Clock clock = [] { return std::chrono::system_clock::now(); };
};

// The dated file name (without directory) of the rotation period that holds
// `when`, periods counted on the local wall clock.
std::string DatedLogName(const std::string & prefix, std::chrono::system_clock::time_point when,
                         std::chrono::hours period);

class LogFileWriter final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    explicit LogFileWriter(LogFileOptions options);
    ~LogFileWriter() override;

    // Creates the directory and opens the current file; call before logging.
    Status Open();
    // Path of the file in use (empty before Open).
    std::string CurrentPath();

protected:
    void sink_it_(const spdlog::details::log_msg & msg) override;
    void flush_() override { }

private:
    // Switches files as needed before a line of `incoming` bytes is written.
    Status rotateIfNeeded(std::uint64_t incoming);
    Status openFile(const std::string & path);
    std::string numberedPath(unsigned number) const;
    void deleteExpired();
    void closeFile();

    LogFileOptions options_;
    int fd_ = -1;
    std::string datedPath_; // dated name of the period in use
    std::string path_;      // file in use: datedPath_ or a numbered follow-on
    unsigned number_ = 0;   // 0 for the plain dated file
    std::uint64_t size_ = 0;
    bool reportedFailure_ = false;
};

} // namespace dump
