/// The log of standard input where the client hands a line to a shell: the
/// mariadb client runs the rest of a `\!` line (from the first space after
/// it, whatever delimiter stands in it) and of a `system` line through
/// /bin/sh, which removes quotes and backslashes before the program it runs
/// reads its arguments. Each line is masked as the shell reads it, too.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/tests/stdin_front_end.h"
#include "testing/mariadb_sandbox.h"

namespace
{

/// The lines logged for `input` fed as the front end reads it, cut every
/// `chunk` bytes (0: whole).
std::vector<std::string> logged(const std::string & input, size_t chunk)
{
    quistor_testing::CapturedLog log;
    {
        StandardInputLog pieces(1 << 20);
        quistor_testing::feedAsFrontEnd(
            pieces, input, chunk == 0 ? std::vector<size_t>{} : quistor_testing::everyChunk(input.size(), chunk));
    }
    return log.lines();
}

void expectHidden(const std::string & input, const std::vector<std::string> & secrets)
{
    for (const size_t chunk : {0, 1, 7, 64})
        for (const std::string & line : logged(input, chunk))
            for (const std::string & secret : secrets)
                EXPECT_EQ(line.find(secret), std::string::npos)
                    << secret << " in " << line << "\ninput: " << input << "\nchunk " << chunk;
}

/// A credential that only the shell's reading spells: a doubled quote the
/// shell joins (SQL reads it as one quote), quotes and backslashes it
/// removes, a shell inside a shell, a `\!` inside a statement and the part
/// of its line after the delimiter (the shell runs the whole line).
TEST(StandardInputShell, ALineAShellRunsIsReadAsTheShellReadsIt)
{
    const std::vector<std::string> inputs = {
        std::string("\\! mariadb --no-defaults -uroot -e \"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS ")
            + "(HOST 'h', PASS\"\"WORD 'pw')\"\n",
        "system mariadb -e \"ALTER USER a IDENTI\"\"FIED BY 'pw'\"\nSELECT 1;\n",
        "SyStEm mariadb -e 'ALTER USER a IDENTI'\"FIED BY 'pw'\"",
        "\\! mariadb -e ALTER\\ USER\\ a\\ IDENTI\\FIED\\ BY\\ \\'pw\\'\n",
        "\\! sh -c \"mariadb -e \\\"ALTER USER a IDENTI\\\"\\\"FIED BY 'pw'\\\"\"\n",
        "SELECT 1 AS x \\! echo; mariadb -e \"ALTER USER a IDENTI\"\"FIED BY 'pw'\"\nSELECT 2;\n",
        "\\! echo a; mariadb -e \"ALTER USER a IDENTI\"\"FIED BY 'pw'\"; echo b\n",
        "CREATE TABLE t (a INT) \\! mariadb -e \"SET PASS\"\"WORD FOR u = PASS\"\"WORD('pw')\"\n;\n",
        /// Past the few shells read on one line, the rest of it is masked whole.
        "\\! a; \\! b; \\! c; \\! d; \\! mariadb -e \"ALTER USER a IDENTI\"\"FIED BY 'pw'\"\n",
    };
    for (const std::string & input : inputs)
        expectHidden(input, {"pw"});
}

/// The values of the client's password options on a shell's line:
/// `-ppw`, a bundle of short options from its `p` on, `--password=` and
/// the prefixes the client takes for it, MYSQL_PWD. `-p db` names a
/// database (the client asks for the password): it is shown.
TEST(StandardInputShell, PasswordOptionsOnAShellLineAreMasked)
{
    const struct
    {
        const char * input;
        const char * shown;
    } cases[] = {
        {"\\! mariadb -uapp -ppw1 -e 'SELECT 1'\n", "\\! mariadb -uapp -p*** -e 'SELECT 1'"},
        {"\\! mariadb -uapp -p'pw1' db\n", "\\! mariadb -uapp -p'***' db"},
        {"\\! mariadb -Bppw1 db\n", "\\! mariadb -Bp*** db"},
        {"\\! mariadb --password=pw1 db\n", "\\! mariadb --password=*** db"},
        {"\\! mariadb --pas=\"pw1\" db\n", "\\! mariadb --pas=\"***\" db"},
        {"\\! mariadb --loose-password=pw1 db\n", "\\! mariadb --loose-password=*** db"},
        {"\\! MYSQL_PWD=pw1 mariadb db\n", "\\! MYSQL_PWD=*** mariadb db"},
        {"system mariadb-dump -ppw1 db > d.sql\n", "system mariadb-dump -p*** db > d.sql"},
        {"\\! mariadb -uroot -p db\n", "\\! mariadb -uroot -p db"},
        {"\\! ls -l --color=never\n", "\\! ls -l --color=never"},
    };
    for (const auto & c : cases)
        for (const size_t chunk : {0, 3})
        {
            const std::vector<std::string> lines = logged(c.input, chunk);
            ASSERT_FALSE(lines.empty()) << c.input;
            const std::string & line = lines.front();
            EXPECT_NE(line.find(std::string(c.shown)), std::string::npos) << line << " for " << c.input;
            EXPECT_EQ(line.find("pw1"), std::string::npos) << line;
        }
}

/// A line that names no secret is logged as it came, and so is the
/// statement after a shell's line.
TEST(StandardInputShell, PlainShellLinesAreCopied)
{
    const std::string input = "\\! mariadb -uroot -e \"SELECT 'x'\" db\nSELECT 'y';\n";
    for (const size_t chunk : {0, 5})
    {
        const std::vector<std::string> lines = logged(input, chunk);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("\\! mariadb -uroot -e \"SELECT 'x'\" db\\nSELECT 'y';"), std::string::npos)
            << lines[0];
    }
}

/// What the mariadb 10.11 client runs: a `\!` line (also inside a
/// statement, and past the delimiter that ends its argument) and a system
/// line go to /bin/sh, which joins "PASS""WORD"; `-ppw` is a password and
/// `-p db` names the database (the client asks for the password). The
/// same script's log shows none of the passwords stored.
TEST(StandardInputShell, TheClientRunsShellLinesAsTheLogReadsThem)
{
    testing_support::MariaDbSandbox server;
    server.execute("CREATE USER shu@localhost IDENTIFIED BY 'pwShell5'; GRANT ALL ON *.* TO shu@localhost; "
                   "CREATE DATABASE shelldb");
    const std::string client = "mariadb --no-defaults -S '" + server.socket() + "'";
    const auto server_of = [&](const std::string & name, const std::string & marker) {
        return "\"CREATE SERVER " + name + " FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PASS\"\"WORD '" + marker
            + "')\"";
    };
    const std::string script = "\\! " + client + " -uroot -e " + server_of("sh1", "pwShell1") + "\n"
        + "SELECT 1 AS x \\! " + client + " -uroot -e " + server_of("sh2", "pwShell2") + "; " + client + " -uroot -e "
        + server_of("sh3", "pwShell3") + "\n;\n" + "system " + client + " -uroot -e " + server_of("sh4", "pwShell4")
        + "\n" + "\\! " + client + " -ushu -ppwShell5 -e 'CREATE DATABASE shellpw'\n" + "\\! setsid " + client
        + " -uroot -p shelldb -e 'CREATE TABLE t (a INT)' < /dev/null\n";
    const std::string path = server.directory() + "/shell.sql";
    {
        std::FILE * file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(script.data(), 1, script.size(), file);
        std::fclose(file);
    }
    const std::string command = client + " -uroot --batch --force < '" + path + "' > /dev/null 2>&1";
    /// (The statement the client sends after the delimiter fails.)
    if (FILE * pipe = ::popen(command.c_str(), "r"))
        ::pclose(pipe);
    for (int i = 1; i <= 4; ++i)
    {
        const auto rows
            = server.query("SELECT Password FROM mysql.servers WHERE Server_name = 'sh" + std::to_string(i) + "'");
        ASSERT_EQ(rows.size(), 1u) << "sh" << i;
        EXPECT_EQ(rows[0][0].value_or(""), "pwShell" + std::to_string(i));
    }
    EXPECT_EQ(server.query("SHOW DATABASES LIKE 'shellpw'").size(), 1u);
    EXPECT_EQ(server.query("SHOW TABLES FROM shelldb LIKE 't'").size(), 1u);
    for (const size_t chunk : {0, 9})
        for (const std::string & line : logged(script, chunk))
            for (int i = 1; i <= 5; ++i)
                EXPECT_EQ(line.find("pwShell" + std::to_string(i)), std::string::npos) << line;
}

}
