/*
 * Tests planStartup, which turns argv into a StartupPlan without running anything. A plan either
 * carries an exit status with text for stdout or stderr, or carries the options and whether to
 * serve a socket. Help exits 0, unix without a socket file exits -1, and parse errors exit 2.
 * logFileName turns a program path into a log name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handler/command_line.h"

namespace
{

// Takes args by value so a program path can be put first as argv[0]; args.data() stays valid for
// the call.
StartupPlan plan(std::vector<const char *> args)
{
    args.insert(args.begin(), "/usr/local/bin/quistor");
    return planStartup(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, Help)
{
    // Both spellings must give the same help text and exit 0.
    for (const char * flag : {"--help", "-h"})
    {
        const StartupPlan p = plan({flag});
        ASSERT_TRUE(p.exit_status.has_value());
        EXPECT_EQ(*p.exit_status, 0);
        EXPECT_EQ(p.out_text,
                  "quistor:\n"
                  "  -h [ --help ]         print usage message\n"
                  "  --protocol arg        quistor protocol, iostream|unix|tcp\n"
                  "  --serverUnixFile arg  quistor unix socket file\n"
                  "  --serverIp arg        quistor tcp listen ip\n"
                  "  --serverPort arg      quistor tcp listen port\n"
                  "  --workMode arg        quistor work mode, rewriteSql|parserSql\n"
                  "  --serverMode arg      quistor running as a demaon process\n"
                  "  --workDir arg         work current directory\n"
                  "  --logPath arg         quistor log path\n"
                  "\n");
    }
}

TEST(CommandLine, StartUpCases)
{
    // Each row holds the extra arguments, whether a socket is served, and the expected workMode
    // and logPath. Without --logPath, a unix socket file's path up to its last slash gets "/log":
    // "/run/q/s.sock" gives "/run/q/log" and "/s.sock" gives "/log". A name without a slash,
    // "s.sock", gives "s.sock/log". An explicit --logPath wins. "Unix" with no socket file neither
    // fails nor serves, unlike "unix".
    const struct
    {
        std::vector<const char *> args;
        bool socket;
        const char * work_mode;
        const char * log_path;
    } cases[] = {
        {{}, false, "rewriteSql", "./"},
        {{"--protocol", "unix", "--serverUnixFile", "/run/q/s.sock"}, true, "parserSql", "/run/q/log"},
        {{"--protocol=unix", "--serverUnixFile=/run/q/s.sock", "--serverMode", "true"},
         true,
         "rewriteSql",
         "/run/q/log"},
        {{"--protocol", "UNIX", "--serverUnixFile", "/run/q/s.sock"}, true, "parserSql", "/run/q/log"},
        {{"--protocol", "unix", "--serverUnixFile", "s.sock"}, true, "parserSql", "s.sock/log"},
        {{"--protocol", "unix", "--serverUnixFile", "/s.sock"}, true, "parserSql", "/log"},
        {{"--protocol", "unix", "--serverUnixFile", "/run/q/s.sock", "--logPath", "/var/log/q"},
         true,
         "parserSql",
         "/var/log/q"},
        {{"--protocol", "Unix"}, false, "parserSql", "./"},
        {{"--protocol", "iostream", "--workMode", "parserSql"}, false, "parserSql", "./"},
        /// tcp serves the same Unix socket, without the unix rules.
        {{"--protocol", "tcp", "--serverMode", "1"}, true, "parserSql", "./"},
        {{"--workMode", "rewriteSql", "--logPath", "/tmp/l"}, false, "rewriteSql", "/tmp/l"},
    };
    for (const auto & c : cases)
    {
        const StartupPlan p = plan(c.args);
        // Failure messages name the row by its first argument; the empty row shows as "(none)".
        const std::string label = c.args.empty() ? "(none)" : c.args[0] + std::string(" ...");
        // None of these rows may end the run.
        EXPECT_FALSE(p.exit_status.has_value()) << label;
        EXPECT_EQ(p.serve_socket, c.socket) << label;
        EXPECT_EQ(p.options.workMode, c.work_mode) << label;
        EXPECT_EQ(p.options.logPath, c.log_path) << label;
    }
}

TEST(CommandLine, ValuesReachTheOptions)
{
    const StartupPlan p = plan({"--protocol", "unix", "--serverUnixFile", "/s/q.sock", "--serverIp", "127.0.0.1",
                                "--serverPort", "7000", "--workDir", "/w"});
    EXPECT_EQ(p.options.protocol, "unix");
    EXPECT_EQ(p.options.serverUnixFile, "/s/q.sock");
    EXPECT_EQ(p.options.serverIp, "127.0.0.1");
    // The port arrives as an integer, not text.
    EXPECT_EQ(p.options.serverPort, 7000);
    EXPECT_EQ(p.options.workDir, "/w");
    const StartupPlan defaults = plan({"--workDir", "."});
    EXPECT_EQ(defaults.options.protocol, "iostream");
    EXPECT_EQ(defaults.options.serverIp, "0.0.0.0");
    EXPECT_EQ(defaults.options.serverPort, 6001);
}

TEST(CommandLine, UnixWithoutSocketFile)
{
    const StartupPlan p = plan({"--protocol", "unix"});
    ASSERT_TRUE(p.exit_status.has_value());
    // Parsing succeeds here, so the missing socket file gets its own status, -1, apart from the
    // parse errors' 2.
    EXPECT_EQ(*p.exit_status, -1);
    EXPECT_EQ(p.err_text, "Please input unix socket file, when protocol = unix\n");
}

TEST(CommandLine, RejectedCommandLines)
{
    // An unknown option, an option missing its value, a non-numeric port, a serverMode that is not
    // a boolean and a stray positional argument must all be refused.
    for (std::vector<const char *> args : std::vector<std::vector<const char *>>{
             {"--bogus"}, {"--protocol"}, {"--serverPort", "x"}, {"--serverMode", "maybe"}, {"stray"}})
    {
        const StartupPlan p = plan(args);
        ASSERT_TRUE(p.exit_status.has_value()) << args[0];
        EXPECT_EQ(*p.exit_status, 2) << args[0];
        // rfind from position 0 can only match at the start, so this checks a prefix.
        EXPECT_EQ(p.err_text.rfind("quistor: ", 0), 0u) << p.err_text;
    }
}

TEST(CommandLine, LogFileName)
{
    // The last path component is used, or the whole name when there is no slash, prefixed with
    // "sys_".
    EXPECT_EQ(logFileName("/usr/local/bin/quistor"), "sys_quistor");
    EXPECT_EQ(logFileName("quistor"), "sys_quistor");
    EXPECT_EQ(logFileName("./build/q2"), "sys_q2");
}

}
