#include "handler/log_file_writer.h"

#include "handler/system_error.h"

#include <dirent.h>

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

std::string FileWriter::current_file() const
{
    return m_name + "." + m_cur_date + ".log." + std::to_string(m_file_number);
}

void FileWriter::write(const LogLine & logline)
{
    const bool by_position = m_count_by_position || !m_os->good();
    const std::streamoff before = by_position ? std::streamoff(m_os->tellp()) : 0;
    logline.write(*m_os, m_line);
    if (by_position)
    {
        m_bytes_written += m_os->tellp() - before;
        m_count_by_position = !m_os->good();
    }
    /// A line that failed the stream counts nothing: the stream writes no more.
    else if (m_os->good())
        m_bytes_written += static_cast<std::streamoff>(m_line.text.size());
    /// The text of a very long line (a large request) is not kept for the next one.
    if (m_line.text.capacity() > KEPT_LINE_CAPACITY)
        std::string().swap(m_line.text);
    if (m_bytes_written > static_cast<std::streamoff>(m_log_file_roll_size_bytes))
        roll_file(false);
}

void FileWriter::flush()
{
    m_os->flush();
}

void FileWriter::roll_file(bool scan)
{
    if (m_os)
    {
        m_os->flush();
        m_os->close();
    }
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
    m_os = std::make_unique<std::ofstream>(current_file(), std::ofstream::out | std::ofstream::app);
    /// A file continued after a restart counts what it already holds.
    m_bytes_written = std::max<std::streamoff>(0, m_os->tellp());
    m_count_by_position = true;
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
