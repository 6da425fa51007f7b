/*
 * Reads quistor's command line with Boost.Program_options into a StartupPlan. describeOptions
 * binds each option straight to a field of the plan's StartupOptions, so po::notify fills those
 * fields. planStartup turns a parse error or --help into an exit_status and the text to print,
 * uses rewriteSql and "./" when no arguments are given, and otherwise lets settleProtocol fix the
 * protocol, work mode, log path and whether a socket is served. An empty exit_status means
 * start-up goes on with the settled options.
 */
#include "handler/command_line.h"

#include <sstream>

#include <boost/program_options.hpp>

namespace po = boost::program_options;

namespace
{

/// Exit status of a command line the option library rejects.
constexpr int BAD_COMMAND_LINE_STATUS = 2;
/// Exit status of protocol unix without a socket path.
constexpr int MISSING_SOCKET_STATUS = -1;

po::options_description describeOptions(StartupOptions & options)
{
    // Options not given keep the defaults already set in StartupOptions, since notify writes only
    // values that were parsed.
    po::options_description description("quistor");
    description.add_options()("help,h", "print usage message")("protocol", po::value<std::string>(&options.protocol),
                                                               "quistor protocol, iostream|unix|tcp")(
        "serverUnixFile", po::value<std::string>(&options.serverUnixFile),
        "quistor unix socket file")("serverIp", po::value<std::string>(&options.serverIp), "quistor tcp listen ip")(
        "serverPort", po::value<int>(&options.serverPort), "quistor tcp listen port")(
        "workMode", po::value<std::string>(&options.workMode), "quistor work mode, rewriteSql|parserSql")(
        "serverMode", po::value<bool>(&options.serverMode), "quistor running as a demaon process")(
        "workDir", po::value<std::string>(&options.workDir),
        "work current directory")("logPath", po::value<std::string>(&options.logPath), "quistor log path");
    return description;
}

/// The socket's directory followed by "/log"; a path without "/" is taken whole.
std::string logPathBesideSocket(const std::string & socket_path)
{
    const auto slash = socket_path.rfind('/');
    // Example: "/run/q.sock" gives "/run/log", and "q.sock" gives "q.sock/log".
    return (slash == std::string::npos ? socket_path : socket_path.substr(0, slash)) + "/log";
}

/// Settles protocol, work mode and log directory of a command line with arguments.
void settleProtocol(StartupPlan & plan)
{
    StartupOptions & options = plan.options;
    // Only "unix" and "UNIX" are accepted as the unix protocol; any other spelling is left as
    // given, and only exactly "unix" or "tcp" serves a socket.
    if (options.protocol == "UNIX")
        options.protocol = "unix";
    if (options.protocol == "unix")
    {
        if (options.serverUnixFile.empty())
        {
            plan.err_text = "Please input unix socket file, when protocol = unix\n";
            // The early return leaves serve_socket false and the log path unset; the set
            // exit_status tells the caller to stop.
            plan.exit_status = MISSING_SOCKET_STATUS;
            return;
        }
        // In server mode the unix front end always rewrites, overriding any workMode given.
        if (options.serverMode)
            options.workMode = "rewriteSql";
        if (options.logPath.empty())
            options.logPath = logPathBesideSocket(options.serverUnixFile);
    }
    else if (options.logPath.empty())
        options.logPath = "./";
    plan.serve_socket = options.protocol == "unix" || options.protocol == "tcp";
}

}

StartupPlan planStartup(int argc, const char * const * argv)
{
    StartupPlan plan;
    const po::options_description description = describeOptions(plan.options);
    po::variables_map values;
    try
    {
        /// No positional arguments: a stray word is refused, not ignored.
        const po::positional_options_description no_positionals;
        po::store(po::command_line_parser(argc, argv).options(description).positional(no_positionals).run(), values);
        po::notify(values);
    }
    catch (const po::error & e)
    {
        std::ostringstream text;
        text << "quistor: " << e.what() << "\n"
             << "Try 'quistor --help' for the options.\n";
        plan.err_text = text.str();
        plan.exit_status = BAD_COMMAND_LINE_STATUS;
        return plan;
    }

    if (values.count("help"))
    {
        std::ostringstream text;
        text << description << "\n";
        plan.out_text = text.str();
        plan.exit_status = 0;
        return plan;
    }
    // Help is handled above, so a bare program name starts in rewriteSql on standard input, unlike
    // the parserSql default kept when arguments are given.
    if (argc <= 1)
    {
        plan.options.logPath = "./";
        plan.options.workMode = "rewriteSql";
        return plan;
    }
    settleProtocol(plan);
    return plan;
}

std::string logFileName(const std::string & program_path)
{
    const auto slash = program_path.rfind('/');
    // Example: "/usr/bin/quistor" gives "sys_quistor".
    return "sys_" + (slash == std::string::npos ? program_path : program_path.substr(slash + 1));
}
