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

// The names a refused option may start with: every long and short flag
// name, and the letter p (the client takes "-pSECRET").
std::vector<std::string> flagNames()
{
    std::vector<std::string> names = {"p"};
    const po::options_description flags = describeFlags();
    for (const auto & flag : flags.options())
    {
        names.push_back(flag->long_name());
        const std::string shortName = flag->canonical_display_name(po::command_line_style::allow_dash_for_short);
        if (shortName.size() == 2 && shortName[0] == '-')
            names.push_back(shortName.substr(1));
    }
    return names;
}

// The length of the longest of flagNames() that `name` starts with, letter
// case aside; 0 when it starts with none.
size_t knownPrefix(std::string_view name)
{
    size_t longest = 0;
    for (const std::string & flag : flagNames())
        if (flag.size() > longest && name.size() >= flag.size() && EqualsIgnoreCase(name.substr(0, flag.size()), flag))
            longest = flag.size();
    return longest;
}

// An option as a refusal may show it: without the value after '=', and cut
// after the longest flag name it starts with, as a value may be glued to it
// ("-pSECRET"). An option that starts with no flag name is shown only when it
// was `typed` as one (an unknown option); otherwise the parser may have put a
// value in its place, and it is not shown at all.
std::string shownOption(std::string_view option, bool typed)
{
    option = option.substr(0, option.find('='));
    const size_t dashes = std::min(option.find_first_not_of('-'), option.size());
    const std::string_view name = option.substr(dashes);
    const size_t known = knownPrefix(name);
    if (known == name.size())
        return std::string(option);
    if (known > 0)
        return std::string(option.substr(0, dashes + known)) + "...";
    return typed ? std::string(option) : std::string();
}

// "option '<name>'" for an error about one option, "an option" when its name
// cannot be shown.
std::string subject(const po::error_with_option_name & e)
{
    const bool typed = dynamic_cast<const po::error_with_no_option_name *>(&e) != nullptr;
    const std::string name = shownOption(e.get_option_name(), typed);
    return name.empty() ? std::string("an option") : "option '" + name + "'";
}

// What is wrong in the way an option is written.
std::string syntaxFault(po::invalid_syntax::kind_t kind)
{
    switch (kind)
    {
        case po::invalid_syntax::missing_parameter:
            return "needs a value";
        case po::invalid_syntax::extra_parameter:
            return "takes no value";
        case po::invalid_syntax::empty_adjacent_parameter:
            return "is given an empty value";
        default:
            return "is written in a form that is not accepted";
    }
}

// What is wrong with the value given to an option.
std::string valueFault(po::validation_error::kind_t kind)
{
    switch (kind)
    {
        case po::validation_error::multiple_values_not_allowed:
            return "takes one value";
        case po::validation_error::at_least_one_value_required:
            return "needs a value";
        case po::validation_error::invalid_bool_value:
            return "needs true or false";
        case po::validation_error::invalid_option_value:
            return "is given a value that is not valid";
        default:
            return "is not valid";
    }
}

// What is wrong about an option, by the kind of error the parser reports.
std::string optionFault(const po::error_with_option_name & e)
{
    if (dynamic_cast<const po::unknown_option *>(&e) != nullptr)
        return "is not recognised";
    if (dynamic_cast<const po::ambiguous_option *>(&e) != nullptr)
        return "is ambiguous";
    if (const auto * syntax = dynamic_cast<const po::invalid_syntax *>(&e))
        return syntaxFault(syntax->kind());
    if (const auto * validation = dynamic_cast<const po::validation_error *>(&e))
        return valueFault(validation->kind());
    if (dynamic_cast<const po::multiple_occurrences *>(&e) != nullptr)
        return "is given more than once";
    if (dynamic_cast<const po::multiple_values *>(&e) != nullptr)
        return "takes one value";
    if (dynamic_cast<const po::required_option *>(&e) != nullptr)
        return "is required";
    return "is refused";
}

} // namespace

std::string CommandLineRefusal(const std::exception & e)
{
    if (const auto * named = dynamic_cast<const po::error_with_option_name *>(&e))
        return subject(*named) + " " + optionFault(*named);
    if (dynamic_cast<const po::too_many_positional_options_error *>(&e) != nullptr)
        return "an argument is given that belongs to no option";
    if (dynamic_cast<const po::error *>(&e) != nullptr)
        return "the command line is refused";
    return "the command line is refused: a value cannot be read";
}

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
    catch (const std::exception & e)
    {
        // boost::bad_lexical_cast and the like, that the parser may let
        // through, as well as its own errors.
        result.outcome = ParsedCommandLine::Outcome::Bad;
        result.error = CommandLineRefusal(e);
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
