#pragma once
// The drovane program run by a test: started from the build directory beside
// the test, its standard output and error kept in files, killed when the
// object goes away. Also the parser of its command-line mode event dump.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support
{

std::string ReadWholeFile(const std::filesystem::path & path);

class DrovaneProcess
{
public:
    // `closed`: standard descriptors (0, 1, 2) the program starts without.
    explicit DrovaneProcess(std::vector<std::string> args, const std::vector<int> & closed = {});
    ~DrovaneProcess();
    DrovaneProcess(const DrovaneProcess &) = delete;
    DrovaneProcess & operator=(const DrovaneProcess &) = delete;

    std::string out() const { return ReadWholeFile(dir_ / "stdout"); }
    std::string err() const { return ReadWholeFile(dir_ / "stderr"); }
    const std::filesystem::path & dir() const { return dir_; }
    pid_t pid() const { return pid_; }
    bool running();

    // Waits until the output satisfies `ready`; false after `limit`.
    bool waitForOutput(const std::function<bool(const std::string &)> & ready, std::chrono::seconds limit);
    // The exit status (128 + signal when killed by one); -1 when the program
    // still runs after `limit`.
    int waitExit(std::chrono::seconds limit);
    // SIGTERM, then the exit status.
    int stop();

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

// One event of the dump: its type and all its lines, header included.
struct PrintedEvent
{
    std::string type;
    std::vector<std::string> lines;

    bool has(const std::string & line) const;
    // The value of the first line "<key>: value", or "" when there is none.
    std::string field(const std::string & key) const;
};

// Splits the dump into events; every event must open with the four header
// lines (checked with EXPECT).
std::vector<PrintedEvent> ParsePrintedEvents(const std::string & text);

} // namespace testing_support
