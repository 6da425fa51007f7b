// drovane, the binlog dump agent. With -socket_file it serves a controller on
// a Unix socket and logs to rotating files; without it, it streams the binlog
// of one server to standard output.

#include <cstdio>
#include <string>
#include <vector>

#include "dump/command_line.h"
#include "dump/dump_log.h"

namespace {

int runStandalone(const dump::CommandLine& flags) {
  std::printf("standalone mode is not available in this build\n");
  return 1;
}

int runSocketServer(const dump::CommandLine& flags) {
  dump::Status logged = dump::SetUpLogger(flags.log_file_path, flags.log_file_size);
  if (!logged.ok()) {
    std::printf("Failed to set up log files error: %s\n", logged.message().c_str());
    return 1;
  }
  std::printf("socket mode is not available in this build\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  dump::InitLogging(argc > 0 ? argv[0] : "drovane");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  dump::ParsedCommandLine parsed = dump::ParseCommandLine(args);
  const char* program = argc > 0 ? argv[0] : "drovane";
  switch (parsed.outcome) {
    case dump::ParsedCommandLine::Outcome::Help:
      std::fputs(dump::CommandLineUsage(program).c_str(), stdout);
      return 0;
    case dump::ParsedCommandLine::Outcome::Bad:
      std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), dump::CommandLineUsage(program).c_str());
      return 2;
    case dump::ParsedCommandLine::Outcome::Run:
      break;
  }
  return parsed.flags.socket_file.empty() ? runStandalone(parsed.flags) : runSocketServer(parsed.flags);
}
