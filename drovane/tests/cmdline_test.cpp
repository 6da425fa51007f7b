// The agent's command line: defaults, both dash forms, refusals.
#include <gtest/gtest.h>

#include "dump/command_line.h"

namespace dump
{
namespace
{

using Outcome = ParsedCommandLine::Outcome;

void expectFlags(const CommandLine & f, const CommandLine & want, const std::string & context)
{
    SCOPED_TRACE(context);
    EXPECT_EQ(f.host, want.host);
    EXPECT_EQ(f.port, want.port);
    EXPECT_EQ(f.user, want.user);
    EXPECT_EQ(f.password, want.password);
    EXPECT_EQ(f.file, want.file);
    EXPECT_EQ(f.pos, want.pos);
    EXPECT_EQ(f.gtid, want.gtid);
    EXPECT_EQ(f.serverid, want.serverid);
    EXPECT_EQ(f.socket_file, want.socket_file);
    EXPECT_EQ(f.log_file_path, want.log_file_path);
    EXPECT_EQ(f.log_file_size, want.log_file_size);
}

TEST(CommandLineTest, NoFlagsGivesTheDefaults)
{
    ParsedCommandLine parsed = ParseCommandLine({});
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.error;
    expectFlags(parsed.flags,
                {.host = "127.0.0.1",
                 .port = 3306,
                 .user = "root",
                 .password = "",
                 .file = "",
                 .pos = 4,
                 .gtid = "",
                 .serverid = 101,
                 .socket_file = "",
                 .log_file_path = "",
                 .log_file_size = 524288000},
                "no flags");
}

TEST(CommandLineTest, EveryFlagInEveryDashForm)
{
    // Each flag once with one dash and a separate value, once with two dashes
    // and "=", once with one dash and "=".
    const std::vector<std::vector<std::string>> forms = {
        {"-host",        "db1",         "-port",          "3307",      "-user",          "u",     "-password", "p w",
         "-file",        "bin.000002",  "-pos",           "120",       "-gtid",          "0-1-5", "-serverid", "7",
         "-socket_file", "/tmp/x.sock", "-log_file_path", "/tmp/logs", "-log_file_size", "1024"},
        {"--host=db1", "--port=3307", "--user=u", "--password=p w", "--file=bin.000002", "--pos=120", "--gtid=0-1-5",
         "--serverid=7", "--socket_file=/tmp/x.sock", "--log_file_path=/tmp/logs", "--log_file_size=1024"},
        {"-host=db1", "-port=3307", "-user=u", "-password=p w", "-file=bin.000002", "-pos=120", "-gtid=0-1-5",
         "-serverid=7", "-socket_file=/tmp/x.sock", "-log_file_path=/tmp/logs", "-log_file_size=1024"},
    };
    for (const auto & args : forms)
    {
        ParsedCommandLine parsed = ParseCommandLine(args);
        ASSERT_EQ(parsed.outcome, Outcome::Run) << args[0] << ": " << parsed.error;
        expectFlags(parsed.flags,
                    {.host = "db1",
                     .port = 3307,
                     .user = "u",
                     .password = "p w",
                     .file = "bin.000002",
                     .pos = 120,
                     .gtid = "0-1-5",
                     .serverid = 7,
                     .socket_file = "/tmp/x.sock",
                     .log_file_path = "/tmp/logs",
                     .log_file_size = 1024},
                    args[0]);
    }
}

TEST(CommandLineTest, EmptyTextValuesAreAccepted)
{
    ParsedCommandLine parsed = ParseCommandLine({"-gtid", "", "-password="});
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.error;
    EXPECT_EQ(parsed.flags.gtid, "");
    EXPECT_EQ(parsed.flags.password, "");
}

TEST(CommandLineTest, BadCommandLinesAreRefused)
{
    const std::vector<std::vector<std::string>> bad = {
        {"-bogus"},         // unknown flag
        {"--hos=x"},        // no abbreviations
        {"-port"},          // missing value
        {"-port", "abc"},   // not a number
        {"-port", "65536"}, // out of the 16-bit range
        {"-port", "-1"},
        {"-serverid", "0"}, // cannot register as a replica
        {"-serverid", "4294967296"},
        {"-log_file_size", "0"},
        {"-host", "a", "-host", "b"}, // given twice
        {"stray"},                    // positional argument
    };
    for (const auto & args : bad)
    {
        ParsedCommandLine parsed = ParseCommandLine(args);
        EXPECT_EQ(parsed.outcome, Outcome::Bad) << args[0];
        EXPECT_FALSE(parsed.error.empty()) << args[0];
    }
}

TEST(CommandLineTest, ErrorsNeverCarryThePassword)
{
    ParsedCommandLine parsed = ParseCommandLine({"-password", "s3cret", "-password", "s3cret"});
    ASSERT_EQ(parsed.outcome, Outcome::Bad);
    EXPECT_EQ(parsed.error.find("s3cret"), std::string::npos) << parsed.error;
}

// Every shape of option the parser refuses is reported without a value given
// with it: cut at '=', and after a flag's name (or the letter p, as the
// client takes "-pSECRET") that a value may be glued to.
TEST(CommandLineTest, RefusedOptionsNeverEchoTheirValue)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"---password=V4lue"}, "unrecognised option '---password'"},
        {{"--passwd=V4lue"}, "unrecognised option '--p...'"},
        {{"--Password=V4lue"}, "unrecognised option '--Password'"},
        {{"-passwordV4lue"}, "unrecognised option '-password...'"},
        {{"-pV4lue"}, "unrecognised option '-p...'"},
        {{"-hostV4lue"}, "unrecognised option '-host...'"},
        {{"-h=V4lue"}, "unrecognised option '-h'"},
        {{"---=V4lue"}, "unrecognised option '---'"},
        {{"-=V4lue"}, "option '-' is ambiguous"},
        {{"--=V4lue"}, ""},
        {{"--help=V4lue"}, ""},
        {{"-password", "V4lue", "-password=V4lue"}, ""},
        {{"-host", "h", "V4lue"}, ""},
    };
    for (const auto & [args, error] : cases)
    {
        ParsedCommandLine parsed = ParseCommandLine(args);
        ASSERT_EQ(parsed.outcome, Outcome::Bad) << args[0];
        EXPECT_EQ(parsed.error.find("V4lue"), std::string::npos) << parsed.error;
        if (!error.empty())
        {
            EXPECT_EQ(parsed.error, error);
        }
    }
}

TEST(CommandLineTest, HelpAndUsage)
{
    EXPECT_EQ(ParseCommandLine({"-h"}).outcome, Outcome::Help);
    EXPECT_EQ(ParseCommandLine({"--help"}).outcome, Outcome::Help);
    std::string usage = CommandLineUsage("drovane");
    for (const char * text :
         {"Mariadb host", "Mariadb port", "Mariadb user, must have replication privilege", "Mariadb password",
          "Binlog filename", "Binlog position", "Binlog GTID set that this slave has executed", "Server id",
          "unix socket file", "dump log file path", "dump log file size"})
    {
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    }
}

} // namespace
} // namespace dump
