#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <ios>
#include <memory>
#include <string>

#include "handler/log_line.h"

/// The log files of the asynchronous logger: DIR/NAME.<UTC date>.log.<n>,
/// numbered from 0 within a date and rolled when a file passes its size.

namespace asynclog
{

class FileWriter
{
public:
    /// Today's UTC date as year-month-day; tests pass their own clock.
    using DateSource = std::function<std::string()>;

    /// Opens the file to continue with: the highest number of today's files
    /// in the directory, or number 0.
    FileWriter(const std::string & log_directory, const std::string & log_file_name, uint32_t log_file_roll_size_mb,
               DateSource date_source = {});

    /// Writes one line and rolls to the next file once the count passes the
    /// roll size. Only a CRIT line is flushed at once; see flush.
    void write(const LogLine & logline);
    /// Hands the lines written so far to the file.
    void flush();

    /// The file being written.
    std::string current_file() const;

private:
    void roll_file(bool scan);
    void scan_log_directory(const std::string & date);

    uint32_t m_file_number = 0;
    std::streamoff m_bytes_written = 0;
    const uint32_t m_log_file_roll_size_bytes;
    const std::string m_name;
    std::unique_ptr<std::ofstream> m_os;
    const std::string m_log_directory;
    const std::string m_log_file_name;
    std::string m_cur_date;
    DateSource m_date_source;
    /// The line being written and the date of its second, kept from line to
    /// line; a line text of more than KEPT_LINE_CAPACITY bytes is freed.
    static constexpr size_t KEPT_LINE_CAPACITY = 1 << 20;
    LineText m_line;
    /// Whether the next line is counted by the growth of the stream's
    /// position: the first line of a file continued in append mode moves
    /// the position to the file's end, so its count takes in what the file
    /// already held. Later lines count their own length, without asking the
    /// file for its position.
    bool m_count_by_position = true;
};

/// The current UTC date, "2026-01-02".
std::string utc_date_today();

}
