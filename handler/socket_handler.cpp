#include "handler/socket_handler.h"

#include <cstdio>

#include "handler/async_log.h"

/// The socket front end is not part of this build yet: it reports that and ends.
int DealSocket(const std::string & unix_file, const std::string & /*server_ip*/, int /*server_port*/,
               const std::string & /*work_mode*/)
{
    std::fprintf(stderr, "quistor: the unix socket front end is not available in this build\n");
    LOG_CRIT << "unix socket front end not available, socket file " << unix_file;
    return -1;
}
