#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handler/log/tests/captured_log.h"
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

/// `before_piece(i)` runs in the writer before piece i is written.
RunResult runOn(const std::vector<std::string> & pieces, size_t max_pending = MaxMsgLen,
                const std::function<void(size_t)> & before_piece = {})
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::FILE * out = std::tmpfile();
    RunResult result;
    {
        IoStreamHandler handler("rewriteSql", fds[0], out, max_pending);
        EXPECT_FALSE(handler.Init());
        std::thread writer([&] {
            for (size_t i = 0; i < pieces.size(); ++i)
            {
                const std::string & piece = pieces[i];
                if (before_piece)
                    before_piece(i);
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

/// The log lines of the front end run over `pieces` (each a read of its own).
std::vector<std::string> logOn(const std::vector<std::string> & pieces, size_t max_pending = MaxMsgLen)
{
    quistor_testing::CapturedLog log;
    runOn(pieces, max_pending);
    return log.lines();
}

std::string joined(const std::vector<std::string> & lines)
{
    std::string res;
    for (const std::string & line : lines)
        res += line + "\n";
    return res;
}

/// A script as a client sends it, cut by the front end at each ';' outside
/// apostrophes: the log reads each client statement whole, so no secret of
/// one shows in a line of a piece before the secret word came, or long
/// after it.
TEST(IoStreamLog, NoPieceShowsASecretOfItsStatement)
{
    const struct
    {
        std::vector<std::string> pieces;
        std::vector<std::string> secrets;
    } cases[] = {
        {{"BEGIN NOT ATOMIC DECLARE x VARCHAR(40) DEFAULT 'S3a';",
          " EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x));", " END;"},
         {"S3a"}},
        {{"IF @a THEN SET @x = 'S3b';", " EXECUTE IMMEDIATE CONCAT('ALTER USER a IDENTIFIED BY ', QUOTE(@x));",
          " END IF;"},
         {"S3b"}},
        {{"DECLARE x VARCHAR2(20) := 'S3c';", " BEGIN EXECUTE IMMEDIATE 'ALTER USER a IDENTIFIED BY ' || x;", " END;"},
         {"S3c"}},
        {{"CREATE PROCEDURE p() BEGIN DECLARE v TEXT DEFAULT 'S3d';",
          " SET @s = CONCAT('CREATE USER x IDENTIFIED BY ', QUOTE(v));", " PREPARE st FROM @s;", " END;"},
         {"S3d"}},
        {{"DELIMITER $$\nCREATE PROCEDURE q() BEGIN SELECT 'S3e';", " ALTER USER a IDENTIFIED BY 'S3f';",
          " END$$\nDELIMITER ;\n"},
         {"S3e", "S3f"}},
        /// The block goes on past the piece after the secret word's.
        {{"BEGIN NOT ATOMIC DECLARE cmd TEXT DEFAULT 'ALTER USER app IDENTIFIED BY ';", " SET @n = 1;",
          " SET cmd = CONCAT(cmd, QUOTE('S3g'));", " SET @m = 'S3h';", " EXECUTE IMMEDIATE cmd;", " END;"},
         {"S3g", "S3h"}},
        {{"/*!50000 CREATE PROCEDURE p() BEGIN SELECT 1;", " SET @p = 'hunter2', @q = PASSWORD('x');", " END */;"},
         {"hunter2"}},
        {{"CREATE TABLE t (a INT) CONNECTION='mysql://u:p;", "w@h/db/t';"}, {"u:p", "p;w", "w@"}},
        /// The input ends inside a statement that names a secret word: every literal is masked.
        {{"BEGIN NOT ATOMIC SELECT 'S3i';", " SELECT 'S3j', PASSWORD"}, {"S3i", "S3j"}},
    };
    for (const auto & c : cases)
    {
        const std::vector<std::string> lines = logOn(c.pieces);
        ASSERT_FALSE(lines.empty());
        for (const std::string & secret : c.secrets)
            EXPECT_EQ(joined(lines).find(secret), std::string::npos) << secret << " in\n" << joined(lines);
    }
}

/// What holds no secret word is logged as it came, whatever quote or
/// program the pieces before it were cut in; a later secret statement
/// masks itself alone.
TEST(IoStreamLog, AStatementWithoutASecretIsLoggedAsItCame)
{
    const struct
    {
        std::vector<std::string> clear;
        std::vector<std::string> after;
    } cases[] = {
        {{"SELECT LENGTH(\"a\\\"b\");", " SELECT 'c';"}, {}},
        {{"SELECT 1 FROM t WHERE b = \"x;", "END\"where name = \"P1\";", " SELECT 'c';"}, {}},
        {{"DELIMITER //\nCREATE PROCEDURE r() BEGIN SELECT 'a';", " SELECT \"b\";", " END//\nDELIMITER ;\n",
          "SELECT 'c';"},
         {}},
        {{"CREATE PROCEDURE s() BEGIN SELECT 'x';", " SELECT 'y';", " END;", " SELECT 'z';"}, {}},
    };
    for (const auto & c : cases)
    {
        std::vector<std::string> pieces = c.clear;
        pieces.push_back(" CREATE USER u IDENTIFIED BY 'S3k';");
        pieces.push_back(" SELECT 'kept';");
        const std::vector<std::string> lines = logOn(pieces);
        const std::string log = joined(lines);
        EXPECT_EQ(log.find("S3k"), std::string::npos) << log;
        /// Only the secret statement's lines hold a mask.
        for (const std::string & line : lines)
            EXPECT_TRUE(line.find("***") == std::string::npos
                        || line.find("CREATE USER u IDENTIFIED BY '***'") != std::string::npos)
                << log;
        EXPECT_NE(log.find("recv sql:  SELECT 'kept';\n"), std::string::npos) << log;
    }
}

/// A statement that passes the length limit is not kept: what shows it is
/// masked as after a secret word, and the statements after it are read afresh.
TEST(IoStreamLog, AStatementPastTheLimitIsMaskedAsSecret)
{
    const std::vector<std::string> lines
        = logOn({"BEGIN NOT ATOMIC SELECT 'S3l';", " SELECT '" + std::string(40, 'a') + "';", " SELECT 'S3m';", " END;",
                 " SELECT 'kept';"},
                64);
    const std::string log = joined(lines);
    for (const char * secret : {"S3l", "S3m", "aaaa"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    EXPECT_NE(log.find("recv sql:  SELECT 'kept';\n"), std::string::npos) << log;
}

/// Past the limit the open statement's lines are not held: they go, masked,
/// while it is still open (a statement that never ends holds no line).
TEST(IoStreamLog, LinesPastTheLimitGoWhileTheStatementIsOpen)
{
    quistor_testing::CapturedLog log;
    const std::vector<std::string> pieces
        = {"BEGIN NOT ATOMIC SELECT 'S3q';", " SELECT '" + std::string(80, 'a') + "';", " SELECT 'b';", " END;"};
    bool written_while_open = false;
    runOn(pieces, 64, [&](size_t next) {
        if (next + 1 != pieces.size())
            return;
        for (int tries = 0; tries < 1000 && !written_while_open; ++tries)
        {
            const std::string text = log.written();
            written_while_open = text.find("recv sql: ") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string all = joined(log.lines());
    EXPECT_TRUE(written_while_open) << all;
    for (const char * secret : {"S3q", "aaaa"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in\n" << all;
}

/// At the end of the input the statement left open is whole: a block that
/// is only missing its END is read as one statement, while one that ends
/// inside a quoted text or comment may have been cut before its secret word
/// and is masked as after one.
TEST(IoStreamLog, TheStatementLeftOpenAtTheEndOfTheInput)
{
    const struct
    {
        std::vector<std::string> pieces;
        const char * shown;  // must show as it came
        const char * hidden; // must not show
    } cases[] = {
        {{"SELECT 'kept';", " BEGIN NOT ATOMIC SELECT 'plain';", " SELECT 'text'"}, "SELECT 'text'", nullptr},
        {{"BEGIN NOT ATOMIC SELECT 'S3n';", " SET @p = PASSWORD('x')"}, "BEGIN NOT ATOMIC SELECT '", "S3n"},
        {{"BEGIN NOT ATOMIC SELECT 'a';", " SELECT 'S3o"}, "BEGIN NOT ATOMIC SELECT '", "S3o"},
        {{"SELECT 1;", " SELECT 'S3p' /* cut"}, "SELECT 1;", "S3p"},
    };
    for (const auto & c : cases)
    {
        const std::string log = joined(logOn(c.pieces));
        EXPECT_NE(log.find(c.shown), std::string::npos) << c.shown << " not in\n" << log;
        if (c.hidden != nullptr)
            EXPECT_EQ(log.find(c.hidden), std::string::npos) << c.hidden << " in\n" << log;
        else
            EXPECT_EQ(log.find("***"), std::string::npos) << log;
    }
}

/// Every line of a piece waits with the piece's held lines, in order.
TEST(IoStreamLog, HeldLinesKeepTheirOrder)
{
    const std::vector<std::string> lines
        = logOn({"BEGIN NOT ATOMIC SELECT 'a';", " SELECT 'b';", " END;", " SELECT 'c';"});
    std::vector<std::string> shown;
    for (const std::string & line : lines)
        if (line.starts_with("recv sql: ") || line.starts_with("conv sql num"))
            shown.push_back(line);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"recv sql: BEGIN NOT ATOMIC SELECT 'a';", "conv sql num 1",
                                        "recv sql:  SELECT 'b';", "conv sql num 1", "recv sql:  END;", "conv sql num 1",
                                        "recv sql:  SELECT 'c';", "conv sql num 1"}))
        << joined(lines);
}

}
