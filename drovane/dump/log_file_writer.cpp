/*
 * Writes the logger's formatted lines into dated files in a configured directory. For each
 * message, sink_it_ formats the line and caps it at rotationSize. It then calls rotateIfNeeded,
 * which opens the period's dated file when the period's name changes or no file is open, or the
 * next free numbered follow-on when the line would overflow the current file. openFile creates the
 * directory, appends to the chosen file, takes its existing size, and prunes expired dated files.
 * fd_, size_, path_, datedPath_ and number_ are shared by these steps, and each public entry takes
 * mutex_ first.
 */
#include "dump/log_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dump
{
namespace
{

namespace fs = std::filesystem;

// True for "<prefix>.YYYY-MM-DD.log": the dated pattern with the date fields
// as wildcards. Numbered follow-on files do not match.
bool isDatedName(const std::string & name, const std::string & prefix)
{
    static constexpr std::string_view kShape = "0000-00-00.log";
    // The length test alone rejects numbered follow-ons, whose extra ".N" makes the name longer.
    if (name.size() != prefix.size() + 1 + kShape.size())
        return false;
    if (name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '.')
        return false;
    std::string_view rest(name.data() + prefix.size() + 1, kShape.size());
    for (size_t i = 0; i < kShape.size(); ++i)
    {
        bool digit = rest[i] >= '0' && rest[i] <= '9';
        // A '0' in the shape requires a digit; any other shape character must match exactly.
        if (kShape[i] == '0' ? !digit : rest[i] != kShape[i])
            return false;
    }
    return true;
}

// Creates each missing directory of `path` with rwxr-xr-x.
Status makeDirectories(const std::string & path)
{
    std::string prefix;
    for (const fs::path & part : fs::path(path))
    {
        // The path is rebuilt one component at a time, so each ancestor is created before its
        // child.
        prefix = (fs::path(prefix) / part).string();
        if (part == "/" || part.empty())
            continue;
        // An existing entry is tolerated here; the stat below rejects one that is not a directory.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
        {
            return Status::Errno("create log directory " + prefix, errno);
        }
    }
    struct stat st
    { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        return Status::Error("log directory " + path + " is not a directory");
    }
    return Status::Ok();
}

bool writeAll(int fd, const char * data, size_t size)
{
    while (size > 0)
    {
        // write may store fewer bytes than asked, so the loop resumes after the part already
        // written and retries on EINTR.
        ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string DatedLogName(const std::string & prefix, std::chrono::system_clock::time_point when,
                         std::chrono::hours period)
{
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds on the local wall clock, truncated to whole periods.
    long long localSeconds = static_cast<long long>(t) + local.tm_gmtoff;
    // A zero or negative period becomes one second, which avoids division by zero.
    long long periodSeconds = std::max<long long>(1, period.count() * 3600LL);
    // The modulo is floored so times before the epoch round down too: with 86400-second periods,
    // -10 gives ((-10 % 86400) + 86400) % 86400 = 86390, so start is -86400.
    long long start = localSeconds - ((localSeconds % periodSeconds) + periodSeconds) % periodSeconds;
    std::time_t startT = static_cast<std::time_t>(start);
    std::tm fields{};
    gmtime_r(&startT, &fields);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &fields);
    return prefix + "." + date + ".log";
}

LogFileWriter::LogFileWriter(LogFileOptions options) : options_(std::move(options))
{ }

LogFileWriter::~LogFileWriter()
{
    closeFile();
}

Status LogFileWriter::Open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rotateIfNeeded(0);
}

std::string LogFileWriter::CurrentPath()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

void LogFileWriter::sink_it_(const spdlog::details::log_msg & msg)
{
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    // No file outgrows the limit: a line longer than the limit is cut to it.
    if (options_.rotationSize > 0 && line.size() > options_.rotationSize)
    {
        // The last kept byte becomes a newline so the cut line still ends a line.
        line.resize(options_.rotationSize);
        line[line.size() - 1] = '\n';
    }
    Status status = rotateIfNeeded(line.size());
    if (status.ok() && fd_ >= 0)
    {
        if (writeAll(fd_, line.data(), line.size()))
        {
            size_ += line.size();
            return;
        }
        status = Status::Errno("write " + path_, errno);
    }
    // The log itself failed: say so once on standard error rather than lose
    // every line silently.
    if (!reportedFailure_)
    {
        // openFile clears this flag, so each newly opened file may report once.
        reportedFailure_ = true;
        std::fprintf(stderr, "log file failure: %s\n", status.message().c_str());
    }
}

Status LogFileWriter::rotateIfNeeded(std::uint64_t incoming)
{
    std::string dated = options_.directory + "/" + DatedLogName(options_.prefix, options_.clock(), options_.period);
    // A new period or a closed file restarts at the plain dated file, and reopening appends to it.
    if (dated != datedPath_ || fd_ < 0)
    {
        datedPath_ = dated;
        number_ = 0;
        return openFile(dated);
    }
    // A line that would take the file past the limit starts the next one.
    if (size_ == 0 || size_ + incoming <= options_.rotationSize)
        return Status::Ok();
    unsigned next = number_ + 1;
    std::error_code ec;
    // Numbers already on disk are skipped: if ".1" and ".2" exist, the next file is ".3".
    while (fs::exists(numberedPath(next), ec))
        ++next;
    number_ = next;
    return openFile(numberedPath(next));
}

std::string LogFileWriter::numberedPath(unsigned number) const
{
    return number == 0 ? datedPath_ : datedPath_ + "." + std::to_string(number);
}

Status LogFileWriter::openFile(const std::string & path)
{
    // The old descriptor is closed first, so after a failed open fd_ stays -1 and the next line
    // retries from the dated file.
    closeFile();
    Status made = makeDirectories(options_.directory);
    if (!made.ok())
        return made;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Status::Errno("open log file " + path, errno);
    struct stat st
    { };
    // The size counts bytes already in the file, so appending to a reopened file keeps the limit.
    size_ = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    fd_ = fd;
    path_ = path;
    reportedFailure_ = false;
    deleteExpired();
    return Status::Ok();
}

// Deletes dated files last modified more than maxAge before now. Runs when a
// new file is opened, which happens at most a few times a day.
void LogFileWriter::deleteExpired()
{
    auto cutoff = options_.clock() - options_.maxAge;
    std::error_code ec;
    fs::directory_iterator it(options_.directory, ec);
    if (ec)
        return;
    for (const fs::directory_entry & entry : it)
    {
        std::string name = entry.path().filename().string();
        // Numbered follow-ons and the file in use are never removed here.
        if (!isDatedName(name, options_.prefix) || entry.path().string() == path_)
            continue;
        struct stat st
        { };
        if (::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
        // Removal errors are ignored, and the file is simply left in place.
        if (modified < cutoff)
            fs::remove(entry.path(), ec);
    }
}

void LogFileWriter::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace dump
