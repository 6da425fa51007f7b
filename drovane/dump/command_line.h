#pragma once
// The agent's command line. Flags take one dash or two ("-host x",
// "--host=x"); a bad command line is refused with a message and the usage
// text, and the program then exits with status 2.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace dump
{

struct CommandLine
{
    std::string host = "127.0.0.1";
    std::uint16_t port = 3306;
    std::string user = "root";
    std::string password;
    std::string file;
    std::int64_t pos = 4;
    std::string gtid;
    std::uint32_t serverid = 101;
    std::string socket_file;
    std::string log_file_path;
    std::uint64_t log_file_size = 524288000;
};

struct ParsedCommandLine
{
    enum class Outcome
    {
        Run,
        Help,
        Bad
    };
    Outcome outcome = Outcome::Run;
    CommandLine flags;
    std::string error; // Bad: what was wrong (never holds a flag's value)
};

// Parses the arguments after the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string> & args);

// The message refusing a command line for an error the option parser threw
// (boost::program_options::error, or any other): built from the kind of
// error and the option's name alone, never from what(), which may quote a
// value given on the command line.
std::string CommandLineRefusal(const std::exception & e);

// The usage text: one line per flag with its help text and default.
std::string CommandLineUsage(std::string_view program);

} // namespace dump
