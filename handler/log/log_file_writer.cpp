#include "handler/log/log_file_writer.h"

#include "handler/system_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace asynclog
{

namespace
{

constexpr uint32_t BYTES_PER_MB = 1048576;
/// The largest roll size whose byte count fits the 32-bit counter.
constexpr uint32_t MAX_ROLL_SIZE_MB = 4095;
/// Pending lines are handed to the file at this size at the latest.
constexpr size_t FLUSH_BYTES = 64 * 1024;

std::string joinPath(const std::string & directory, const std::string & file_name)
{
    if (!directory.empty() && directory.back() == '/')
        return directory + file_name;
    return directory + "/" + file_name;
}

/// The leading decimal digits of `text` (none: 0), saturated at the largest 32-bit value.
uint32_t leadingNumber(const char * text)
{
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value
            = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*text - '0'), std::numeric_limits<uint32_t>::max());
    return static_cast<uint32_t>(value);
}

/// Closes the directory stream it owns.
struct DirCloser
{
    void operator()(DIR * dir) const { closedir(dir); }
};

}

std::string utc_date_today()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

void FileHandle::reset(int fd)
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

FileWriter::FileWriter(const std::string & log_directory, const std::string & log_file_name,
                       uint32_t log_file_roll_size_mb, DateSource date_source)
    : m_log_file_roll_size_bytes(std::clamp<uint32_t>(log_file_roll_size_mb, 1, MAX_ROLL_SIZE_MB) * BYTES_PER_MB)
    , m_name(joinPath(log_directory, log_file_name))
    , m_log_directory(log_directory)
    , m_log_file_name(log_file_name)
    , m_date_source(date_source ? std::move(date_source) : DateSource(utc_date_today))
{
    roll_file(true);
}

FileWriter::~FileWriter()
{
    flush();
}

std::string FileWriter::current_file() const
{
    return m_name + "." + m_cur_date + ".log." + std::to_string(m_file_number);
}

void FileWriter::write(const LogLine & logline)
{
    /// A null literal ends its line early.
    if (!logline.format(m_pending, m_line))
        m_pending += '\n';
    ++m_pending_lines;
    if (m_bytes_written + static_cast<int64_t>(m_pending.size()) > static_cast<int64_t>(m_log_file_roll_size_bytes))
        roll_file(false);
    else if (logline.level() == LogLevel::CRIT || m_pending.size() >= FLUSH_BYTES)
        flush();
}

void FileWriter::flush()
{
    if (m_pending.empty() || !fileReady())
        return;
    if (m_dropped_lines > 0)
    {
        const std::string dropped = droppedLinesLine();
        if (writeOut(dropped) < dropped.size())
        {
            failed("write", errno);
            return;
        }
        m_dropped_lines = 0;
    }
    const size_t done = writeOut(m_pending);
    if (done < m_pending.size())
    {
        const int error = errno;
        /// The lines that got in whole are not lost.
        const auto whole = static_cast<uint64_t>(std::count(m_pending.data(), m_pending.data() + done, '\n'));
        m_pending_lines -= std::min(m_pending_lines, whole);
        failed("write", error);
        return;
    }
    m_failing = false;
    clearPending();
}

void FileWriter::clearPending()
{
    /// The text of a very long line (a large request) is not kept for the next ones.
    if (m_pending.capacity() > KEPT_PENDING_CAPACITY)
    {
        std::string().swap(m_pending);
        m_freed_large = true;
    }
    else
        m_pending.clear();
    m_pending_lines = 0;
}

size_t FileWriter::writeOut(std::string_view text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t wrote = ::write(m_file.get(), text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            if (wrote == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    m_bytes_written += static_cast<int64_t>(done);
    if (done > 0)
        m_partial_line = text[done - 1] != '\n';
    return done;
}

void FileWriter::failed(const char * what, int error)
{
    if (!m_failing)
    {
        /// Told once, not at every line: the log itself may not be there to tell it.
        std::fprintf(stderr, "%s log file %s failed %d[%s]\n", what, m_path.c_str(), error,
                     systemErrorText(error).c_str());
        m_failing = true;
    }
    if (m_dropped_lines == 0)
    {
        m_failure = what;
        m_failure_error = error;
    }
    m_dropped_lines += m_pending_lines;
    clearPending();
    /// The next flush opens the file anew.
    m_file.reset();
}

std::string FileWriter::droppedLinesLine() const
{
    LogLine line(LogLevel::CRIT, __FILE__, __func__, __LINE__);
    line << "dropped " << m_dropped_lines << " log lines: " << m_failure << " log file " << m_path << " failed "
         << m_failure_error << ":" << systemErrorText(m_failure_error);
    /// A line that did not get in whole is ended first.
    std::string text = m_partial_line ? "\n" : "";
    LineText second;
    line.format(text, second);
    return text;
}

bool FileWriter::fileReady()
{
    if (m_file.valid())
    {
        struct stat named
        { };
        struct stat open_file
        { };
        if (stat(m_path.c_str(), &named) == 0 && fstat(m_file.get(), &open_file) == 0
            && named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino)
            return true;
        /// Removed, renamed or replaced: a file of that name is made anew.
        m_file.reset();
    }
    return openFile();
}

bool FileWriter::openFile()
{
    m_file.reset(open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!m_file.valid())
    {
        failed("open", errno);
        return false;
    }
    /// A file continued after a restart counts what it already holds.
    struct stat opened
    { };
    m_bytes_written = fstat(m_file.get(), &opened) == 0 ? static_cast<int64_t>(opened.st_size) : 0;
    if (m_bytes_written == 0)
        m_partial_line = false;
    return true;
}

void FileWriter::roll_file(bool scan)
{
    flush();
    m_file.reset();
    const std::string date = m_date_source();
    if (scan)
    {
        scan_log_directory(date);
        m_cur_date = date;
    }
    else if (date == m_cur_date)
        ++m_file_number;
    else
    {
        m_file_number = 0;
        m_cur_date = date;
    }
    m_path = current_file();
    m_partial_line = false;
    openFile();
}

void FileWriter::scan_log_directory(const std::string & date)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(m_log_directory.c_str()));
    if (!dir)
    {
        const int error = errno;
        std::fprintf(stderr, "open log directory %s failed %d[%s]\n", m_log_directory.c_str(), error,
                     systemErrorText(error).c_str());
        return;
    }
    const std::string prefix = m_log_file_name + "." + date + ".log.";
    /// readdir is safe on a stream that no other thread reads.
    while (const dirent * entry = readdir(dir.get())) // NOLINT(concurrency-mt-unsafe)
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            m_file_number = std::max(m_file_number, leadingNumber(entry->d_name + prefix.size()));
    }
}

}
