#include "dump/command_line.h"

#include <limits>
#include <sstream>

#include <boost/program_options.hpp>

#include "dump/ascii_text.h"

namespace dump
{
namespace
{

namespace po = boost::program_options;

po::options_description describeFlags()
{
    const CommandLine defaults;
    po::options_description flags("Flags", 120, 60);
    flags.add_options()("host", po::value<std::string>()->default_value(defaults.host),
                        "Mariadb host")("port", po::value<long long>()->default_value(defaults.port),
                                        "Mariadb port")("user", po::value<std::string>()->default_value(defaults.user),
                                                        "Mariadb user, must have replication privilege")(
        "password", po::value<std::string>()->default_value(""),
        "Mariadb password")("file", po::value<std::string>()->default_value(""), "Binlog filename")(
        "pos", po::value<long long>()->default_value(defaults.pos), "Binlog position")(
        "gtid", po::value<std::string>()->default_value(""), "Binlog GTID set that this slave has executed")(
        "serverid", po::value<long long>()->default_value(defaults.serverid),
        "Server id")("socket_file", po::value<std::string>()->default_value(""), "unix socket file")(
        "log_file_path", po::value<std::string>()->default_value(""), "dump log file path")(
        "log_file_size", po::value<long long>()->default_value(static_cast<long long>(defaults.log_file_size)),
        "dump log file size")("help,h", "show this usage text");
    return flags;
}

// Reads an integer flag that must lie in [low, high].
bool readRanged(const po::variables_map & vm, const char * name, long long low, long long high, long long & out,
                std::string & error)
{
    long long value = vm[name].as<long long>();
    if (value < low || value > high)
    {
        error
            = "flag -" + std::string(name) + " must be between " + std::to_string(low) + " and " + std::to_string(high);
        return false;
    }
    out = value;
    return true;
}

// "-gtid=" and "--gtid=" give the flag an empty value, as "-gtid ''" does.
std::vector<std::string> splitEmptyValues(const std::vector<std::string> & args)
{
    std::vector<std::string> out;
    for (const std::string & arg : args)
    {
        if (arg.size() > 2 && arg.front() == '-' && arg.back() == '=' && arg.find('=') == arg.size() - 1)
        {
            out.push_back(arg.substr(0, arg.size() - 1));
            out.emplace_back();
        }
        else
        {
            out.push_back(arg);
        }
    }
    return out;
}

// An option the parser did not take, as a message may show it: without the
// value after '=', and cut after the longest flag name (or the letter p) that
// it starts with, as a value may be glued to it ("-pSECRET").
std::string shownOption(std::string_view option)
{
    option = option.substr(0, option.find('='));
    const size_t dashes = std::min(option.find_first_not_of('-'), option.size());
    const std::string_view name = option.substr(dashes);
    std::vector<std::string> prefixes = {"p"};
    const po::options_description flags = describeFlags();
    for (const auto & flag : flags.options())
        prefixes.push_back(flag->long_name());
    size_t longest = 0;
    for (const std::string & prefix : prefixes)
    {
        if (EqualsIgnoreCase(name, prefix))
            return std::string(option);
        if (prefix.size() > longest && name.size() > prefix.size()
            && EqualsIgnoreCase(name.substr(0, prefix.size()), prefix))
            longest = prefix.size();
    }
    if (longest == 0)
        return std::string(option);
    return std::string(option.substr(0, dashes + longest)) + "...";
}

// The parser's refusal as a message that never holds a value given on the
// command line for an option it could not take.
std::string refusal(const po::error & e)
{
    if (const auto * unknown = dynamic_cast<const po::unknown_option *>(&e))
        return "unrecognised option '" + shownOption(unknown->get_option_name()) + "'";
    if (const auto * ambiguous = dynamic_cast<const po::ambiguous_option *>(&e))
        return "option '" + shownOption(ambiguous->get_option_name()) + "' is ambiguous";
    return e.what();
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string> & args)
{
    ParsedCommandLine result;
    po::variables_map vm;
    try
    {
        // One or two dashes for every flag; no abbreviations.
        int style = (po::command_line_style::unix_style | po::command_line_style::allow_long_disguise)
            & ~po::command_line_style::allow_guessing;
        po::positional_options_description noPositional;
        po::store(po::command_line_parser(splitEmptyValues(args))
                      .options(describeFlags())
                      .positional(noPositional)
                      .style(style)
                      .run(),
                  vm);
        po::notify(vm);
    }
    catch (const po::error & e)
    {
        result.outcome = ParsedCommandLine::Outcome::Bad;
        result.error = refusal(e);
        return result;
    }
    if (vm.count("help"))
    {
        result.outcome = ParsedCommandLine::Outcome::Help;
        return result;
    }
    CommandLine & f = result.flags;
    f.host = vm["host"].as<std::string>();
    f.user = vm["user"].as<std::string>();
    f.password = vm["password"].as<std::string>();
    f.file = vm["file"].as<std::string>();
    f.pos = vm["pos"].as<long long>();
    f.gtid = vm["gtid"].as<std::string>();
    f.socket_file = vm["socket_file"].as<std::string>();
    f.log_file_path = vm["log_file_path"].as<std::string>();
    long long port = 0, serverid = 0, size = 0;
    // A replica cannot register with server id 0, and a port or log size out
    // of range would silently become another value.
    if (!readRanged(vm, "port", 0, 65535, port, result.error)
        || !readRanged(vm, "serverid", 1, std::numeric_limits<std::uint32_t>::max(), serverid, result.error)
        || !readRanged(vm, "log_file_size", 1, std::numeric_limits<long long>::max(), size, result.error))
    {
        result.outcome = ParsedCommandLine::Outcome::Bad;
        return result;
    }
    f.port = static_cast<std::uint16_t>(port);
    f.serverid = static_cast<std::uint32_t>(serverid);
    f.log_file_size = static_cast<std::uint64_t>(size);
    return result;
}

std::string CommandLineUsage(std::string_view program)
{
    std::ostringstream out;
    out << "Usage of " << program << ":\n" << describeFlags();
    return out.str();
}

} // namespace dump
