/*
 * Starts the drovane binary that sits beside the running test executable as a child process, with
 * its standard output and error sent to files in a fresh temporary directory. running() polls the
 * child with a non-blocking waitpid and records the exit status the first time it is seen.
 * waitForOutput, waitExit and stop all build on that polling. The destructor kills and reaps a
 * child that is still alive, then deletes the directory. ParsePrintedEvents splits a dump into
 * events at "=== Type ===" headers and checks the three lines after each header with gtest
 * expectations.
 */
#include "drovane_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace testing_support
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened or has no content reads as an empty string.
std::string ReadWholeFile(const fs::path & path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

DrovaneProcess::DrovaneProcess(std::vector<std::string> args, const std::vector<int> & closed)
{
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/drovane-e2e-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    // /proc/self/exe resolves to the test binary, so the program is looked up in the same
    // directory as the test.
    std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "drovane").string();
    args.insert(args.begin(), program);
    // The argv pointers point into `args`, which stays alive until execv. The array ends with a
    // null entry, and argv[0] is the program path.
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (std::string & a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The paths are built in the parent, so the child only opens, duplicates and closes
    // descriptors before exec.
    std::string outPath = dir_ / "stdout", errPath = dir_ / "stderr";
    // If fork fails, pid_ is -1, and running() then reports the process as not running.
    pid_ = ::fork();
    // If execv fails, the child exits with 127, and waitExit returns that code.
    if (pid_ == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a crashed test
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close(out);
        ::close(err);
        // These descriptors are closed after the redirection, so closing 1 or 2 also drops the
        // output file for that stream.
        for (int fd : closed)
            ::close(fd);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
}

// If the child has already exited, running() has reaped it. Otherwise it is killed and waited for,
// so no zombie is left behind.
DrovaneProcess::~DrovaneProcess()
{
    if (running())
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // This also deletes the stdout and stderr files, so a test must read out() and err() before
    // the object is destroyed.
    fs::remove_all(dir_);
}

bool DrovaneProcess::running()
{
    // exited_ stops waitpid from being called again on a pid that has already been reaped.
    if (pid_ <= 0 || exited_)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_)
    {
        exited_ = true;
        // A killed child reports 128 plus the signal number, so SIGTERM (15) gives 143 and SIGKILL
        // (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !exited_;
}

// Rereads the whole stdout file every 50 ms and passes the full text to `ready` each time.
bool DrovaneProcess::waitForOutput(const std::function<bool(const std::string &)> & ready, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (ready(out()))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The deadline is checked only while the child runs, so an exited child returns its status even
// when `limit` is zero. With no child started, the result is -1.
int DrovaneProcess::waitExit(std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (running())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(20ms);
    }
    return status_;
}

// If the program ignores SIGTERM for 10 s, the result is -1 and the destructor later sends
// SIGKILL.
int DrovaneProcess::stop()
{
    if (running())
        ::kill(pid_, SIGTERM);
    return waitExit(10s);
}

// Matches a whole line exactly, not a substring.
bool PrintedEvent::has(const std::string & line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For example, key "Log position" and the line "Log position: 120" give "120". An empty value and
// a missing key both give "".
std::string PrintedEvent::field(const std::string & key) const
{
    for (const std::string & line : lines)
        if (line.starts_with(key + ": "))
            return line.substr(key.size() + 2);
    return "";
}

// Lines before the first header and blank lines are dropped. The header itself is kept as
// lines[0].
std::vector<PrintedEvent> ParsePrintedEvents(const std::string & text)
{
    static const RE2 header(R"(=== (\w+) ===)");
    static const RE2 date(R"(Date: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    static const RE2 position(R"(Log position: \d+)");
    static const RE2 size(R"(Event size: [1-9]\d*)");
    std::vector<PrintedEvent> events;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        std::string type;
        if (RE2::FullMatch(line, header, &type))
            events.push_back({type, {line}});
        else if (!events.empty() && !line.empty())
            events.back().lines.push_back(line);
    }
    for (const PrintedEvent & e : events)
    {
        // An event with fewer than four lines fails here and skips the shape checks, which would
        // otherwise index past its lines.
        EXPECT_GE(e.lines.size(), 4u) << e.type;
        if (e.lines.size() < 4)
            continue;
        EXPECT_TRUE(RE2::FullMatch(e.lines[1], date)) << e.lines[1];
        EXPECT_TRUE(RE2::FullMatch(e.lines[2], position)) << e.lines[2];
        EXPECT_TRUE(RE2::FullMatch(e.lines[3], size)) << e.lines[3];
    }
    return events;
}

} // namespace testing_support
