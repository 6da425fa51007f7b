#pragma once

#include <string>

/// Runs the Unix-socket front end; returns the exit status (-1: it ended).
int DealSocket(const std::string & unix_file, const std::string & server_ip, int server_port,
               const std::string & work_mode);
