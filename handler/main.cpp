#include <csignal>
#include <cstdio>

#include "handler/log/async_log.h"
#include "handler/command_line.h"
#include "handler/server/io_stream_handler.h"
#include "handler/server/socket_handler.h"
#include "handler/stop_signals.h"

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

    /// Before any thread starts, so that every thread leaves the stop
    /// signals to the front end.
    StopSignals stop_signals;
    const StartupOptions & options = plan.options;
    asynclog::initialize(asynclog::GuaranteedLogger(), options.logPath, logFileName(argv[0]), LOG_ROLL_SIZE_MB);
    const int status = plan.serve_socket
        ? DealSocket(options.serverUnixFile, options.serverIp, options.serverPort, options.workMode, stop_signals.fd())
        : DealIoStream(options.workMode, stop_signals.fd());
    if (const int signal = stop_signals.received())
        LOG_INFO << "quistor stopped by signal " << signal;
    /// Every queued line reaches the file while the stop signals still wait.
    asynclog::shutdown();
    return status;
}
