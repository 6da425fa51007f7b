#pragma once

#include <optional>
#include <string>

/// The start-up settings of quistor, read from its command line only.

struct StartupOptions
{
    std::string protocol = "iostream";
    std::string serverUnixFile;
    std::string serverIp = "0.0.0.0";
    int serverPort = 6001;
    std::string workMode = "parserSql";
    bool serverMode = false;
    std::string workDir = ".";
    std::string logPath;
};

/// What the command line asks for: either an exit at once (help, a bad
/// command line), with the texts to print, or the settled options.
struct StartupPlan
{
    std::optional<int> exit_status;
    std::string out_text;
    std::string err_text;
    StartupOptions options;
    /// The socket front end (protocol unix or tcp) instead of standard input.
    bool serve_socket = false;
};

/// Reads and settles the command line (argv[0] is the program path).
StartupPlan planStartup(int argc, const char * const * argv);

/// The log file name: "sys_" and the base name of the program path.
std::string logFileName(const std::string & program_path);
