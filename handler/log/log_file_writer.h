#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "handler/log/log_line.h"

/// The log files of the asynchronous logger: DIR/NAME.<UTC date>.log.<n>,
/// numbered from 0 within a date and rolled when a file passes its size.

namespace asynclog
{

/// An open file descriptor, closed by its owner.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) { }
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle &) = delete;
    FileHandle & operator=(const FileHandle &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    /// Closes the descriptor held and takes `fd`.
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

class FileWriter
{
public:
    /// Today's UTC date as year-month-day; tests pass their own clock.
    using DateSource = std::function<std::string()>;

    /// Opens the file to continue with: the highest number of today's files
    /// in the directory, or number 0. A directory or file that cannot be
    /// opened is told on standard error; the writer tries again with the
    /// lines that follow.
    FileWriter(const std::string & log_directory, const std::string & log_file_name, uint32_t log_file_roll_size_mb,
               DateSource date_source = {});
    /// Hands what is pending to the file.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter & operator=(const FileWriter &) = delete;

    /// Writes one line and rolls to the next file once the count passes the
    /// roll size. Lines are handed to the file by flush, when many are
    /// pending and at once after a CRIT line.
    void write(const LogLine & logline);
    /// Hands the lines written so far to the file. When the file cannot be
    /// opened or written, they are lost and counted, and the next flush
    /// tries again, on a file opened anew (created when it was removed or
    /// renamed meanwhile); the first lines that reach the file again are
    /// led by one line that tells how many were lost and why. The first
    /// failure after lines were written (or at start-up) is also told on
    /// standard error.
    void flush();
    /// Whether a large pending text was freed since the last call.
    bool takeFreedLarge() { return std::exchange(m_freed_large, false); }

    /// The file being written.
    std::string current_file() const;

private:
    void roll_file(bool scan);
    void scan_log_directory(const std::string & date);
    /// Whether the file is open, opening it when it is not or when its name
    /// no longer leads to the file open.
    bool fileReady();
    bool openFile();
    /// Writes `text`; returns how much of it the file took (when less
    /// than all of it, errno tells why).
    size_t writeOut(std::string_view text);
    /// A failure to open or write the file: what is pending is lost.
    void failed(const char * what, int error);
    /// Empties the pending text, freeing it when a very long line made it large.
    void clearPending();
    /// The line that tells how many lines were lost, and why.
    std::string droppedLinesLine() const;

    uint32_t m_file_number = 0;
    /// Bytes in the current file: what it held when opened and what was written since.
    int64_t m_bytes_written = 0;
    const uint32_t m_log_file_roll_size_bytes;
    const std::string m_name;
    FileHandle m_file;
    const std::string m_log_directory;
    const std::string m_log_file_name;
    std::string m_cur_date;
    DateSource m_date_source;
    /// current_file(), kept for every flush.
    std::string m_path;
    /// The date and time of the last second printed, which the lines of that second share.
    LineText m_line;
    /// Formatted lines not yet handed to the file, and how many; a text of
    /// more than KEPT_PENDING_CAPACITY bytes is freed once handed over.
    static constexpr size_t KEPT_PENDING_CAPACITY = 1 << 20;
    std::string m_pending;
    uint64_t m_pending_lines = 0;
    /// Whether a large pending text was freed since `takeFreedLarge`.
    bool m_freed_large = false;
    /// Lines lost since the file was last written, and the failure that lost the first of them.
    uint64_t m_dropped_lines = 0;
    const char * m_failure = "";
    int m_failure_error = 0;
    /// The last write failed; the next that fails is not told on standard error.
    bool m_failing = false;
    /// The file ends in part of a line.
    bool m_partial_line = false;
};

/// The current UTC date, "2026-01-02".
std::string utc_date_today();

}
