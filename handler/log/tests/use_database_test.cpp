#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/tests/stdin_front_end.h"
#include "handler/tests/temp_dir.h"
#include "testing/mariadb_sandbox.h"

/// Why standard input does not take a `use db` line as the default
/// database: the text cannot tell that it succeeds, and a client that goes
/// on after an error (--force) keeps the database it had, which may be
/// mysql (`-D mysql`). An account table named alone after `use appdb` is
/// then still read as the database being unknown.

namespace
{

/// Runs `command` in a shell, its output dropped.
void run(const std::string & command)
{
    if (FILE * pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (std::fread(buffer, 1, sizeof(buffer), pipe) > 0)
        { }
        ::pclose(pipe);
    }
}

/// What quistor's standard-input log shows of `script`.
std::string stdinLog(const std::string & script)
{
    quistor_testing::CapturedLog log;
    {
        StandardInputLog input(size_t{1} << 20);
        quistor_testing::feedAsFrontEnd(input, script, {});
    }
    std::string res;
    for (const std::string & line : log.lines())
        res += line + "\n";
    return res;
}

/// Each form of `use`: the real client, going on after errors, from
/// database mysql; the server stores the row in mysql.servers, and the log
/// shows no credential.
TEST(UseDatabase, AFailedUseKeepsTheDatabaseItHad)
{
    testing_support::MariaDbSandbox server;
    quistor_testing::TempDir dir;
    const std::vector<std::string> uses = {"use nosuchdb\n", "\\u nosuchdb\n", "USE nosuchdb;\n", "use `nosuchdb`\n"};
    for (size_t i = 0; i < uses.size(); ++i)
    {
        const std::string name = "u" + std::to_string(i);
        const std::string marker = "pwUse" + std::to_string(i) + "q";
        std::string script = uses[i];
        script += "INSERT INTO servers VALUES ('";
        script += name;
        script += "','h','d','u','";
        script += marker;
        script += "',0,'','mysql','');\n";
        const std::string file = dir.file(name + ".sql");
        std::ofstream(file) << script;
        std::string client = "mariadb --no-defaults -uroot -S '";
        client += server.socket();
        client += "' --batch --force -D mysql < '";
        client += file;
        client += "' 2>&1";
        run(client);
        const auto rows = server.query("SELECT Password FROM mysql.servers WHERE Server_name = '" + name + "'");
        ASSERT_EQ(rows.size(), 1u) << script;
        EXPECT_EQ(rows[0][0], marker) << script;
        EXPECT_EQ(stdinLog(script).find(marker), std::string::npos) << script;
    }
}

} // namespace
