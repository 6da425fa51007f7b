#include <csignal>
#include <cstdio>

#include "handler/async_log.h"
#include "handler/command_line.h"
#include "handler/io_stream_handler.h"
#include "handler/socket_handler.h"

namespace
{

constexpr uint32_t LOG_ROLL_SIZE_MB = 500;

}

int main(int argc, char ** argv)
{
    std::signal(SIGQUIT, SIG_IGN);

    const StartupPlan plan = planStartup(argc, argv);
    if (plan.exit_status)
    {
        std::fputs(plan.out_text.c_str(), stdout);
        std::fputs(plan.err_text.c_str(), stderr);
        std::fflush(stdout);
        return *plan.exit_status;
    }

    const StartupOptions & options = plan.options;
    asynclog::initialize(asynclog::GuaranteedLogger(), options.logPath, logFileName(argv[0]), LOG_ROLL_SIZE_MB);
    if (plan.serve_socket)
        return DealSocket(options.serverUnixFile, options.serverIp, options.serverPort, options.workMode);
    return DealIoStream(options.workMode);
}
