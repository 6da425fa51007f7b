#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "handler/server/io_stream_handler.h"

namespace
{

/// Runs the front end over `pieces`, each written into the pipe on its own
/// (so every piece arrives as a read of its own), and returns what it printed.
struct RunResult
{
    bool input_ended = false;
    std::string printed;
};

RunResult runOn(const std::vector<std::string> & pieces, size_t max_pending = MaxMsgLen)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::FILE * out = std::tmpfile();
    RunResult result;
    {
        IoStreamHandler handler("rewriteSql", fds[0], out, max_pending);
        EXPECT_FALSE(handler.Init());
        std::thread writer([&] {
            for (const auto & piece : pieces)
            {
                EXPECT_EQ(write(fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
                /// Give the reader time to take this piece alone.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            close(fds[1]);
        });
        result.input_ended = handler.Run();
        writer.join();
    }
    close(fds[0]);
    std::rewind(out);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), out)) > 0)
        result.printed.append(chunk, got);
    std::fclose(out);
    return result;
}

TEST(IoStream, StatementsAreCutAtSemicolonsOutsideQuotes)
{
    const struct
    {
        std::vector<std::string> input;
        std::string printed;
    } cases[] = {
        {{"SELECT 1;"}, "SELECT 1;;\n"},
        {{"SELECT 1; SELECT 2;"}, "SELECT 1;;\n SELECT 2;;\n"},
        /// A newline after the last ';' is a last statement that does not parse: printed as it came.
        {{"SELECT 1;\n"}, "SELECT 1;;\n\n\n"},
        /// The quote state carries over from one read to the next.
        {{"SELECT 'a;", "b' ;"}, "SELECT 'a;b' ;;\n"},
        {{";; SELECT 1;"}, " SELECT 1;;\n"},
        /// No ';' at all: the whole text is one statement at the end, without an added ';'.
        {{"SELECT 1"}, "SELECT 1;\n"},
        {{"SELECT 1", "\n"}, "SELECT 1\n;\n"},
        {{"SHOW TABLES;"}, "SHOW TABLES;\n"},
        /// Only the apostrophe quotes: a ';' in double quotes ends the statement.
        {{"SELECT \"a;b\";"}, "SELECT \"a;\nb\";\n"},
        {{"SELECT 'it''s;' ; SELECT 2"}, "SELECT 'it''s;' ;;\n SELECT 2;\n"},
        {{""}, ""},
    };
    for (const auto & c : cases)
    {
        const RunResult result = runOn(c.input);
        EXPECT_TRUE(result.input_ended);
        EXPECT_EQ(result.printed, c.printed) << c.input[0];
    }
}

TEST(IoStream, ALongStatementAcrossManyReads)
{
    std::string statement = "INSERT INTO t VALUES ";
    for (int i = 0; i < 2000; ++i)
        statement += std::string(i ? "," : "") + "(" + std::to_string(i) + ", 'v;" + std::to_string(i) + "')";
    statement += ";";
    const RunResult result = runOn({statement.substr(0, 5000), statement.substr(5000), "SELECT 1;"});
    EXPECT_EQ(result.printed, statement + ";\nSELECT 1;;\n");
}

TEST(IoStream, PendingTextPastTheBoundIsRefused)
{
    /// The bound is 64 bytes here: the long statement is dropped up to its ';', the next one goes through.
    const RunResult result = runOn({"SELECT '" + std::string(100, 'x') + ";';", " SELECT 1;", "SELECT 2"}, 64);
    EXPECT_TRUE(result.input_ended);
    EXPECT_EQ(result.printed, " SELECT 1;;\nSELECT 2;\n");
}

TEST(IoStream, AFailedReadEndsTheFrontEnd)
{
    std::FILE * out = std::tmpfile();
    IoStreamHandler handler("rewriteSql", 987654, out);
    handler.Init();
    EXPECT_FALSE(handler.Run());
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
}

}
