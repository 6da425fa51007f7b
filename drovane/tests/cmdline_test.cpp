// The agent's command line: defaults, both dash forms, refusals that never
// show a value.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include <boost/lexical_cast.hpp>
#include <boost/program_options.hpp>

#include "drovane_process.h"
#include "dump/command_line.h"

namespace dump
{
namespace
{

using Outcome = ParsedCommandLine::Outcome;

// Compares each field on its own so that a failure names the field that differs; SCOPED_TRACE adds
// the context string to every failure, which tells which argument list produced it.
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
    // ASSERT rather than EXPECT: if the outcome is not Run, the flags are not worth comparing, and
    // the streamed error text shows why parsing failed.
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
    // The three forms must all give the same flags. The value "p w" checks that a space inside a
    // value survives both the separate-token form and the "=" forms.
    for (const auto & args : forms)
    {
        ParsedCommandLine parsed = ParseCommandLine(args);
        // args[0] ("-host", "--host=db1" or "-host=db1") shows which form failed, because the
        // first flag differs in each form.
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
    // "-gtid" followed by an empty token and "-password=" with nothing after "=" are both accepted
    // as empty text. Numeric flags given bad values are refused, as the next test shows.
    ParsedCommandLine parsed = ParseCommandLine({"-gtid", "", "-password="});
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.error;
    EXPECT_EQ(parsed.flags.gtid, "");
    EXPECT_EQ(parsed.flags.password, "");
}

TEST(CommandLineTest, BadCommandLinesAreRefused)
{
    // Each list must be refused on its own. For example, port 65536 is one past the 16-bit maximum
    // of 65535, and serverid 4294967296 is one past the 32-bit maximum. Serverid 0 and
    // log_file_size 0 are refused even though they are in range.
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
        // Only a Bad outcome and a non-empty error are checked here;
        // RefusalsNameTheOptionNeverTheValue checks the exact wording.
        EXPECT_EQ(parsed.outcome, Outcome::Bad) << args[0];
        EXPECT_FALSE(parsed.error.empty()) << args[0];
    }
}

TEST(CommandLineTest, ErrorsNeverCarryThePassword)
{
    // Giving the password twice forces a refusal whose text could quote the value; the check is
    // that "s3cret" appears nowhere in the error.
    ParsedCommandLine parsed = ParseCommandLine({"-password", "s3cret", "-password", "s3cret"});
    ASSERT_EQ(parsed.outcome, Outcome::Bad);
    EXPECT_EQ(parsed.error.find("s3cret"), std::string::npos) << parsed.error;
}

// A value given on a command line that must never be shown.
std::string secretValue()
{
    // The tests only search output for this text, so it has to be text that no refusal message
    // would contain by chance.
    return "S3cr3tV4lue";
}

// Every command line the parser refuses, run through the program itself: the
// refusal names the option (cut at '=', and after a flag name that a value
// may be glued to, as in "-pSECRET"), and the value given appears nowhere in
// what the program writes.
TEST(CommandLineTest, RefusalsNameTheOptionNeverTheValue)
{
    // Each case pairs an argument list with the exact refusal it must produce. The list carries
    // the secret as a value, glued to a flag name, or as a stray argument. In the expected text,
    // "-p" followed by the secret is cut to "-p..." and "--passwd=" followed by the secret is cut
    // to "--p...".
    const std::string value = secretValue();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-serverid", value}, "option '--serverid' is given a value that is not valid"},
        {{"--port=" + value}, "option '--port' is given a value that is not valid"},
        {{"-pos", "1e5" + value}, "option '--pos' is given a value that is not valid"},
        {{"-host", value, "-password"}, "option '--password' needs a value"},
        {{"--help=" + value}, "option '--help' takes no value"},
        {{"-password", value, "-password", value}, "option '--password' is given more than once"},
        {{"-host=" + value, "--host=" + value}, "option '--host' is given more than once"},
        {{"-p" + value}, "option '-p...' is not recognised"},
        {{"--passwd=" + value}, "option '--p...' is not recognised"},
        {{"-password" + value}, "option '-password...' is not recognised"},
        {{"-h" + value}, "option '-h...' is not recognised"},
        {{"-host" + value}, "option '-host...' is not recognised"},
        {{"---password=" + value}, "option '---password' is not recognised"},
        {{"--Password=" + value}, "option '--Password' is not recognised"},
        {{"-=" + value}, "option '-' is ambiguous"},
        {{"-host", "h", value}, "an argument is given that belongs to no option"},
        {{"--", value}, "an argument is given that belongs to no option"},
        {{"--=" + value}, "an argument is given that belongs to no option"},
    };
    for (const auto & [args, error] : cases)
    {
        SCOPED_TRACE(args[0]);
        const ParsedCommandLine parsed = ParseCommandLine(args);
        // The parser is checked in-process first. A wrong outcome stops the whole test before the
        // program is started.
        ASSERT_EQ(parsed.outcome, Outcome::Bad);
        EXPECT_EQ(parsed.error, error);
        // The same arguments go to the real program. It must exit with status 2, print the refusal
        // as the first line of stderr, and leave the secret out of both streams.
        testing_support::DrovaneProcess run(args);
        EXPECT_EQ(run.waitExit(std::chrono::seconds(30)), 2);
        // Searches stdout and stderr joined together, so the value cannot leak through either
        // stream.
        EXPECT_EQ((run.out() + run.err()).find(value), std::string::npos) << run.err();
        EXPECT_TRUE(run.err().starts_with(error + "\n")) << run.err();
    }
}

// Attaches to an error the option it is about, as the parser does.
template <typename Error>
Error about(Error e, const std::string & option, const std::string & token, int style)
{
    // add_context records the option name, the original token and the style, as the parser does.
    // The expected refusals then name the option in that style's dash form, for example
    // "--serverid" for allow_long.
    e.add_context(option, token, style);
    return e;
}

// Every kind of error the parser throws, each holding a value: the refusal is
// built from the kind and the option's name, never from what() (which quotes
// the value for several kinds).
TEST(CommandLineTest, EveryParserErrorIsRefusedByItsKind)
{
    // Each lambda throws one kind of error carrying the secret. CommandLineRefusal must map it to
    // the expected text using only the error's kind and option name.
    const std::string value = secretValue();
    namespace po = boost::program_options;
    using Syntax = po::invalid_command_line_syntax;
    using Validation = po::validation_error;
    // These styles set the dash form seen in the expected refusals: allow_long gives "--port",
    // allow_long_disguise gives "-password" and allow_dash_for_short gives "-h".
    const int longStyle = po::command_line_style::allow_long;
    const int disguised = po::command_line_style::allow_long_disguise;
    const int shortStyle = po::command_line_style::allow_dash_for_short;
    // The secret sits in the original token. A refusal built from the token instead of the option
    // name would therefore show it.
    const std::string token = "--serverid=" + value;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { throw about(po::invalid_option_value(value), "serverid", token, longStyle); },
         "option '--serverid' is given a value that is not valid"},
        {[&] { throw po::invalid_option_value(value); }, "an option is given a value that is not valid"},
        {[&] { throw about(po::invalid_bool_value(value), "help", token, longStyle); },
         "option '--help' needs true or false"},
        {[&] { throw Validation(Validation::multiple_values_not_allowed, "port", token, longStyle); },
         "option '--port' takes one value"},
        {[&] { throw Validation(Validation::at_least_one_value_required, "", value); }, "an option needs a value"},
        {[&] { throw Validation(Validation::invalid_option, "gtid", token, longStyle); },
         "option '--gtid' is not valid"},
        {[&] { throw Syntax(Syntax::missing_parameter, "password", "-password", disguised); },
         "option '-password' needs a value"},
        {[&] { throw Syntax(Syntax::extra_parameter, "help", "--help=" + value, longStyle); },
         "option '--help' takes no value"},
        {[&] { throw Syntax(Syntax::empty_adjacent_parameter, "", "-p=" + value); },
         "option '-p' is given an empty value"},
        {[&] { throw Syntax(Syntax::long_not_allowed, "", "--" + value); },
         "an option is written in a form that is not accepted"},
        {[&] { throw Syntax(Syntax::long_adjacent_not_allowed, "port", "--port=" + value, longStyle); },
         "option '--port' is written in a form that is not accepted"},
        {[&] { throw Syntax(Syntax::short_adjacent_not_allowed, "h", "-h" + value, shortStyle); },
         "option '-h' is written in a form that is not accepted"},
        {[&] { throw Syntax(Syntax::unrecognized_line, "", value); },
         "an option is written in a form that is not accepted"},
        {[&] { throw po::invalid_config_file_syntax(value, Syntax::unrecognized_line); },
         "an option is written in a form that is not accepted"},
        {[&] { throw po::unknown_option("-p" + value); }, "option '-p...' is not recognised"},
        {[&] { throw po::unknown_option("--bogus=" + value); }, "option '--bogus' is not recognised"},
        {[&] {
             // There is no option name here, only the token "-po=" followed by the secret. The
             // expected refusal cuts the token after "-p", as for an unknown "-p", giving "-p...".
             throw about(po::ambiguous_option({"port", "pos"}), "", "-po=" + value, disguised);
         },
         "option '-p...' is ambiguous"},
        {[&] { throw about(po::multiple_occurrences(), "password", "-password=" + value, disguised); },
         "option '-password' is given more than once"},
        {[&] { throw about(po::multiple_values(), "port", token, longStyle); }, "option '--port' takes one value"},
        {[&] { throw po::required_option("socket_file"); }, "option 'socket_file' is required"},
        {[&] { throw po::error_with_option_name("'%original_token%'", "", value); }, "an option is refused"},
        {[&] { throw po::too_many_positional_options_error(); }, "an argument is given that belongs to no option"},
        {[&] { throw po::invalid_command_line_style(value); }, "the command line is refused"},
        {[&] { throw po::reading_file(value.c_str()); }, "the command line is refused"},
        {[&] { throw po::error(value); }, "the command line is refused"},
        {[&] { throw boost::bad_lexical_cast(); }, "the command line is refused: a value cannot be read"},
        {[&] { throw std::runtime_error(value); }, "the command line is refused: a value cannot be read"},
    };
    // Each case runs its raise function inside a try block. The caught exception goes to
    // CommandLineRefusal, and e.what() is streamed only to help diagnose a mismatch.
    for (const auto & [raise, error] : cases)
    {
        try
        {
            raise();
            // Reached only if a lambda returns normally, which means the case itself is broken.
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const std::exception & e)
        {
            // The catch takes std::exception so that the last two cases, boost::bad_lexical_cast
            // and std::runtime_error, are covered too. Both are expected to map to "a value cannot
            // be read".
            EXPECT_EQ(CommandLineRefusal(e), error) << e.what();
        }
    }
}

TEST(CommandLineTest, HelpAndUsage)
{
    // The short and long help flags must both give Help, rather than Run or Bad.
    EXPECT_EQ(ParseCommandLine({"-h"}).outcome, Outcome::Help);
    EXPECT_EQ(ParseCommandLine({"--help"}).outcome, Outcome::Help);
    // Each description is searched for as a substring, so the usage text may order and lay out the
    // flags freely, but it must contain every one.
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
