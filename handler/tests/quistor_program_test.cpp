#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "handler/log_file_writer.h"
#include "handler/tests/socket_client.h"
#include "handler/tests/temp_dir.h"

using quistor_testing::Client;
using quistor_testing::frame;
using quistor_testing::item;
using quistor_testing::TempDir;
using quistor_testing::word;
using namespace std::chrono_literals;

namespace
{

struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::string & path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs quistor in `dir` with `args`, its standard input read from `stdin_path`.
Outcome runQuistor(const TempDir & dir, const std::vector<std::string> & args, const std::string & stdin_path)
{
    const std::string out_path = dir.file(".out");
    const std::string err_path = dir.file(".err");
    const pid_t child = fork();
    if (child == 0)
    {
        const int in = open(stdin_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0
            || chdir(dir.path().c_str()) != 0)
            _exit(111);
        std::vector<char *> argv{const_cast<char *>(QUISTOR_BINARY)};
        for (const auto & arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(QUISTOR_BINARY, argv.data());
        _exit(112);
    }
    Outcome outcome;
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = readFile(out_path);
    outcome.err = readFile(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return outcome;
}

Outcome runWithInput(const TempDir & dir, const std::vector<std::string> & args, const std::string & input)
{
    const std::string in_path = dir.file(".in");
    std::ofstream(in_path) << input;
    Outcome outcome = runQuistor(dir, args, in_path);
    std::filesystem::remove(in_path);
    return outcome;
}


std::string todaysLog(const TempDir & dir)
{
    return dir.file("sys_quistor." + asynclog::utc_date_today() + ".log.0");
}

/// The options of a rewriting socket service at `path`, logging into `dir`.
std::vector<std::string> socketArgs(const TempDir & dir, const std::string & path)
{
    return {"--protocol", "unix", "--serverUnixFile", path, "--workMode", "rewriteSql", "--logPath", dir.path()};
}

/// quistor running in the background in `dir`: its standard input and
/// output are pipes of the test (or /dev/null and a file for a service).
class Program
{
public:
    struct Setup
    {
        std::vector<std::string> args;
        /// The descriptor limit of the program (0: inherited).
        rlim_t max_fds = 0;
        /// Standard input and output are pipes held by the test.
        bool pipes = false;
        /// Descriptors the program inherits open, the highest below its limit.
        int inherited_fds = 0;
    };

    Program(const TempDir & dir, const Setup & setup) : _err_path(dir.file(".err"))
    {
        int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
        if (setup.pipes && (pipe(to_child) != 0 || pipe(from_child) != 0))
            return;
        const std::string out_path = dir.file(".out");
        std::vector<char *> argv{const_cast<char *>(QUISTOR_BINARY)};
        for (const auto & arg : setup.args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        _pid = fork();
        if (_pid == 0)
        {
            const int in = setup.pipes ? to_child[0] : open("/dev/null", O_RDONLY);
            const int out = setup.pipes ? from_child[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(_err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0
                || chdir(dir.path().c_str()) != 0)
                _exit(111);
            if (setup.pipes)
            {
                close(to_child[1]);
                close(from_child[0]);
            }
            const rlimit limit{setup.max_fds, setup.max_fds};
            if (setup.max_fds != 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(113);
            for (int i = 1; i <= setup.inherited_fds; ++i)
                if (dup2(in, static_cast<int>(setup.max_fds) - i) < 0)
                    _exit(114);
            execv(QUISTOR_BINARY, argv.data());
            _exit(112);
        }
        if (setup.pipes)
        {
            close(to_child[0]);
            close(from_child[1]);
            _in = to_child[1];
            _out = from_child[0];
        }
    }
    ~Program()
    {
        closeInput();
        if (_out != -1)
            close(_out);
        if (running())
        {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    Program(const Program &) = delete;
    Program & operator=(const Program &) = delete;

    pid_t pid() const { return _pid; }
    /// What it wrote to standard error.
    std::string errText() const { return readFile(_err_path); }
    bool running() { return _pid > 0 && !_ended && waitpid(_pid, &_status, WNOHANG) == 0; }

    /// Waits until the service answers a connection on `path`.
    bool serving(const std::string & path)
    {
        for (int i = 0; i < 3000 && running(); ++i)
        {
            if (Client(path).connected())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    /// Sends `signal` (none when 0) and waits up to `wait_s` seconds for the
    /// end: the exit status, 128 + the signal that ended it, or -1 while it runs.
    int end(int signal = 0, int wait_s = 60)
    {
        if (signal != 0 && running())
            kill(_pid, signal);
        for (int i = 0; i < wait_s * 100 && running(); ++i)
            std::this_thread::sleep_for(10ms);
        if (running())
            return -1;
        _ended = true;
        return WIFEXITED(_status) ? WEXITSTATUS(_status) : 128 + WTERMSIG(_status);
    }

    /// The program's CPU time so far, in seconds.
    double cpuSeconds() const
    {
        const std::string stat = readFile("/proc/" + std::to_string(_pid) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 0; i < 13 && fields >> field; ++i)
            if (i >= 11)
                ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    void write(const std::string & bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            const ssize_t n = ::write(_in, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
    void closeInput()
    {
        if (_in != -1)
            close(_in);
        _in = -1;
    }
    /// Waits up to 30 s for output to read.
    bool outputReady()
    {
        pollfd ready{_out, POLLIN, 0};
        return poll(&ready, 1, 30000) == 1;
    }
    /// Reads output until `n` bytes arrived or it ended.
    std::string read(size_t n)
    {
        std::string out;
        char chunk[65536];
        while (out.size() < n && outputReady())
        {
            const ssize_t got = ::read(_out, chunk, std::min(sizeof(chunk), n - out.size()));
            if (got <= 0)
                break;
            out.append(chunk, static_cast<size_t>(got));
        }
        return out;
    }

private:
    std::string _err_path;
    pid_t _pid = -1;
    int _status = 0;
    bool _ended = false;
    int _in = -1;
    int _out = -1;
};

TEST(QuistorProgram, StandardInputPassesStatementsThrough)
{
    TempDir dir;
    const Outcome outcome = runWithInput(dir, {},
                                         "INSERT INTO t VALUES (1, 'a;b');\n"
                                         "UPDATE t SET a = 2 WHERE b = 'x'; DELETE FROM t WHERE a = 1;"
                                         "SET autocommit = 1;SHOW TABLES; SELECT a FROM t UNION SELECT 2");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "INSERT INTO t VALUES (1, 'a;b');;\n"
              "\nUPDATE t SET a = 2 WHERE b = 'x';;\n"
              " DELETE FROM t WHERE a = 1;;\n"
              "SET autocommit = 1;;\n"
              "SHOW TABLES;\n"
              " SELECT a FROM t UNION SELECT 2;\n");
    EXPECT_EQ(outcome.err, "");

    /// The log holds the traffic, with the newline of a request escaped.
    const std::string log = readFile(todaysLog(dir));
    EXPECT_NE(log.find("[INFO]"), std::string::npos);
    EXPECT_NE(log.find("] recv sql: \\nUPDATE t SET a = 2 WHERE b = 'x';\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] parse sql failed, rewrite sql: SHOW TABLES;\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] conv sql num 1\n"), std::string::npos) << log;
}

/// Stored programs whose bodies hold no ";" of their own pass through
/// standard input unchanged; so do the DROP statements of a schema's programs.
TEST(QuistorProgram, StoredProgramsPassThroughStandardInput)
{
    TempDir dir;
    const Outcome outcome = runWithInput(
        dir, {},
        "CREATE TRIGGER orders_ai AFTER INSERT ON orders FOR EACH ROW UPDATE stats SET orders = orders + 1;\n"
        "CREATE FUNCTION net_price(price DECIMAL(10,2), rate DECIMAL(4,2)) RETURNS DECIMAL(10,2) RETURN price * (1 - "
        "rate);\n"
        "CREATE EVENT rotate_stats ON SCHEDULE EVERY 1 DAY STARTS CURRENT_DATE DO DELETE FROM stats;\n"
        "DROP TRIGGER IF EXISTS orders_ai;");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(
        outcome.out,
        "CREATE TRIGGER orders_ai AFTER INSERT ON orders FOR EACH ROW UPDATE stats SET orders = orders + 1;;\n"
        "\nCREATE FUNCTION net_price(price DECIMAL(10,2), rate DECIMAL(4,2)) RETURNS DECIMAL(10,2) RETURN price * "
        "(1 - rate);;\n"
        "\nCREATE EVENT rotate_stats ON SCHEDULE EVERY 1 DAY STARTS CURRENT_DATE DO DELETE FROM stats;;\n"
        "\nDROP TRIGGER IF EXISTS orders_ai;;\n");
    EXPECT_EQ(readFile(todaysLog(dir)).find("parse sql failed"), std::string::npos);
}

TEST(QuistorProgram, PasswordsStayOutOfTheLog)
{
    TempDir dir;
    const Outcome outcome = runWithInput(dir, {}, "CREATE USER u IDENTIFIED BY 'hunter2';");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "CREATE USER u IDENTIFIED BY 'hunter2';;\n");
    const std::string log = readFile(todaysLog(dir));
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
    EXPECT_NE(log.find("recv sql: CREATE USER u IDENTIFIED BY '***';"), std::string::npos) << log;
}

TEST(QuistorProgram, RepliesReachAWaitingClientOneByOne)
{
    TempDir dir;
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        if (dup2(to_child[0], 0) < 0 || dup2(from_child[1], 1) < 0 || chdir(dir.path().c_str()) != 0)
            _exit(111);
        close(to_child[1]);
        close(from_child[0]);
        execl(QUISTOR_BINARY, QUISTOR_BINARY, static_cast<char *>(nullptr));
        _exit(112);
    }
    close(to_child[0]);
    close(from_child[1]);

    for (const std::string statement : {"SELECT 1;", "SELECT 'two';", "DELETE FROM t;"})
    {
        ASSERT_EQ(write(to_child[1], statement.data(), statement.size()), static_cast<ssize_t>(statement.size()));
        std::string reply;
        while (reply.empty() || reply.back() != '\n')
        {
            pollfd ready{from_child[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 30000), 1) << "no reply to " << statement;
            char chunk[256];
            const ssize_t got = read(from_child[0], chunk, sizeof(chunk));
            ASSERT_GT(got, 0);
            reply.append(chunk, static_cast<size_t>(got));
        }
        EXPECT_EQ(reply, statement + ";\n");
    }
    close(to_child[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(from_child[0]);
}

TEST(QuistorProgram, CommandLineStatuses)
{
    TempDir dir;
    Outcome help = runWithInput(dir, {"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("quistor:\n  -h [ --help ]         print usage message\n", 0), 0u) << help.out;

    Outcome missing = runWithInput(dir, {"--protocol", "unix"}, "");
    EXPECT_EQ(missing.status, 255);
    EXPECT_EQ(missing.err, "Please input unix socket file, when protocol = unix\n");

    Outcome bad = runWithInput(dir, {"--serverPort", "many"}, "");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("quistor: "), std::string::npos);
    /// None of these started the logger.
    EXPECT_FALSE(std::filesystem::exists(todaysLog(dir)));

    /// protocol iostream with parserSql still rewrites, logging into logPath.
    std::filesystem::create_directory(dir.file("logs"));
    Outcome iostream
        = runWithInput(dir, {"--protocol", "iostream", "--workMode", "parserSql", "--logPath", "logs"}, "SELECT 1;");
    EXPECT_EQ(iostream.status, 0);
    EXPECT_EQ(iostream.out, "SELECT 1;;\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("logs/sys_quistor." + asynclog::utc_date_today() + ".log.0")));
}

/// With its descriptors used up by idle connections, the service neither
/// spins nor floods its log, and keeps descriptors for its own files; once
/// those clients go, the next is served. Also when it inherits descriptors.
TEST(QuistorProgram, DescriptorExhaustionNeitherSpinsNorFloodsTheLog)
{
    for (const int inherited : {0, 40})
    {
        TempDir dir;
        const std::string path = dir.file("q.sock");
        Program service(dir, {socketArgs(dir, path), 64, false, inherited});
        ASSERT_TRUE(service.serving(path)) << inherited;
        {
            std::vector<std::unique_ptr<Client>> idle;
            for (int i = 0; i < 100; ++i)
            {
                idle.push_back(std::make_unique<Client>(path));
                ASSERT_TRUE(idle.back()->connected()) << i;
            }
            std::this_thread::sleep_for(500ms);
            const double cpu_before = service.cpuSeconds();
            std::this_thread::sleep_for(1500ms);
            ASSERT_TRUE(service.running()) << inherited;
            /// A loop that spins takes all of the 1.5 s and more (the logger
            /// thread alone takes a little while it waits for lines).
            EXPECT_LT(service.cpuSeconds() - cpu_before, 1.0) << inherited;
            std::error_code ignored;
            EXPECT_LT(std::filesystem::file_size(todaysLog(dir), ignored), 64u << 10) << inherited;
        }
        Client next(path);
        ASSERT_TRUE(next.send(frame("SELECT 1;")));
        EXPECT_EQ(next.rewriteReply(), word(1) + item("SELECT 1;;")) << inherited;
        EXPECT_EQ(service.end(SIGTERM), 0) << inherited;
        const std::string log = readFile(todaysLog(dir));
        EXPECT_EQ(log.find("accept connect failed"), std::string::npos) << log;
        EXPECT_LT(log.size(), 64u << 10) << inherited;
    }
}

/// A second service started on the socket of a running one is refused and
/// leaves it alone; the first goes on serving at its path.
TEST(QuistorProgram, SecondServiceLeavesALiveSocketAlone)
{
    TempDir dir;
    const std::string path = dir.file("q.sock");
    Program first(dir, {socketArgs(dir, path)});
    ASSERT_TRUE(first.serving(path));

    TempDir other;
    Program second(other, {socketArgs(other, path)});
    EXPECT_EQ(second.end(0, 20), 1);
    EXPECT_NE(second.errText().find(path + " is in use"), std::string::npos) << second.errText();

    Client client(path);
    ASSERT_TRUE(client.send(frame("SELECT 1;")));
    EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 1;;"));
    EXPECT_EQ(first.end(SIGTERM), 0);
}

/// The text of a request whose reply is far larger than a socket or pipe
/// buffer: the first statement does not parse, so it all comes back.
std::string largeRequest()
{
    return "SHOW TABLES; SELECT '" + std::string(4 << 20, 'x') + "'";
}

/// One statement of the same size, passed through.
std::string largeStatement()
{
    return "SELECT '" + std::string(4 << 20, 'x') + "';";
}

/// SIGTERM and SIGINT stop the socket service after the reply in hand,
/// which the client receives whole; the log is written out and the status
/// is 0. SIGHUP does not stop it.
TEST(QuistorProgram, StopSignalsEndTheSocketServiceCleanly)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        TempDir dir;
        const std::string path = dir.file("q.sock");
        Program service(dir, {socketArgs(dir, path)});
        ASSERT_TRUE(service.serving(path));
        Client client(path, 60);
        const std::string sql = largeRequest();
        ASSERT_TRUE(client.send(frame(sql)));
        pollfd ready{client.fd(), POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 60000), 1);
        kill(service.pid(), signal);
        EXPECT_EQ(client.rewriteReply(), word(1) + item(sql, true)) << signal;
        EXPECT_TRUE(client.closedByServerInTime()) << signal;
        EXPECT_EQ(service.end(), 0) << signal;
        const std::string log = readFile(todaysLog(dir));
        EXPECT_NE(log.find("] parse sql failed, rewrite sql: SHOW TABLES;"), std::string::npos) << signal;
        EXPECT_NE(log.find("] quistor stopped by signal " + std::to_string(signal) + "\n"), std::string::npos)
            << signal;
    }
    TempDir dir;
    const std::string path = dir.file("q.sock");
    Program service(dir, {socketArgs(dir, path)});
    ASSERT_TRUE(service.serving(path));
    kill(service.pid(), SIGHUP);
    std::this_thread::sleep_for(200ms);
    Client client(path);
    ASSERT_TRUE(client.send(frame("SELECT 1;")));
    EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 1;;"));
    EXPECT_EQ(service.end(SIGTERM), 0);
}

/// The same on standard input: the reply in hand is printed whole, a
/// statement not yet ended by ';' is dropped, and SIGHUP does not stop it.
/// A reader that takes nothing more does not keep a stopped front end.
TEST(QuistorProgram, StopSignalsEndTheStandardInputFrontEndCleanly)
{
    /// A program that ended makes writing its input fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGTERM, SIGINT})
    {
        TempDir dir;
        Program program(dir, {{}, 0, true});
        const std::string sql = largeStatement();
        program.write(sql);
        program.write("SELECT 2");
        ASSERT_TRUE(program.outputReady());
        kill(program.pid(), signal);
        EXPECT_EQ(program.read(sql.size() + 2), sql + ";\n") << signal;
        EXPECT_EQ(program.end(), 0) << signal;
        const std::string log = readFile(todaysLog(dir));
        EXPECT_NE(log.find("] quistor stopped by signal " + std::to_string(signal) + "\n"), std::string::npos)
            << signal;
        EXPECT_EQ(log.find("recv sql: SELECT 2"), std::string::npos) << signal;
    }
    {
        TempDir dir;
        Program program(dir, {{}, 0, true});
        program.write(largeStatement());
        ASSERT_TRUE(program.outputReady());
        kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.end(), 0);
    }
    TempDir dir;
    Program program(dir, {{}, 0, true});
    program.write("SELECT 1;");
    EXPECT_EQ(program.read(11), "SELECT 1;;\n");
    kill(program.pid(), SIGHUP);
    std::this_thread::sleep_for(200ms);
    program.write("SELECT 2;");
    EXPECT_EQ(program.read(11), "SELECT 2;;\n");
    program.closeInput();
    EXPECT_EQ(program.end(), 0);
}

TEST(QuistorProgram, AFailedReadIsStatusOne)
{
    TempDir dir;
    /// Reading a directory fails.
    const Outcome outcome = runQuistor(dir, {}, dir.path());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(readFile(todaysLog(dir)).find("[CRIT]"), std::string::npos);
    EXPECT_NE(readFile(todaysLog(dir)).find("read stdio failed 21:"), std::string::npos);
}

}

/// The sample shop schema converts completely: no statement comes back
/// unconverted or unparsed, and the rewrite holds its corvane forms.
TEST(QuistorProgram, SampleSchemaConverts)
{
    TempDir dir;
    /// The white space after the last statement would come back as a statement that does not parse.
    std::string schema = readFile(std::string(QUISTOR_EXAMPLES) + "/shop_schema.sql");
    schema.erase(schema.find_last_not_of(" \n") + 1);
    const Outcome outcome = runWithInput(dir, {}, schema);
    EXPECT_EQ(outcome.status, 0);
    const std::string log = readFile(todaysLog(dir));
    EXPECT_EQ(log.find("conv sql failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("parse sql failed"), std::string::npos) << log;
    for (const char * expected : {
             "CREATE DATABASE IF NOT EXISTS `shop`;",
             "CREATE TYPE `shop`.`products_status` AS ENUM ('draft','active','retired');\n",
             "\t`email` varchar(191) COLLATE utf8mb4_unicode_ci  NOT NULL ,\n",
             "\t`karma` INT  NOT NULL DEFAULT -1,\n",
             "\tCONSTRAINT `users_pkey` PRIMARY KEY (`id`)\n);\n",
             "ALTER TABLE `shop`.`users` ALTER COLUMN `updated_at` SET (on_update_current_timestamp = true);\n",
             "ALTER TABLE `shop`.`users` ALTER COLUMN `id` ADD AUTO_INCREMENT (START WITH 42);\n",
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written on two lines
             "CREATE INDEX `products_idx_idx_category_name` ON `shop`.`products` (\n\t`category_id`,\n"
             "\tleft(`name`, 32));\n",
             "COMMENT ON TABLE `shop`.`products` IS 'what we sell, incl. the shop''s own brand';\n",
             "ALTER TABLE `shop`.`categories` ADD CONSTRAINT `categories_slug` UNIQUE (`slug`);\n",
             ") WITH (ENGINE=rocksdb, SHARD=8);\n",
             "ALTER TABLE `shop`.`audit_log` RENAME TO `shop`.`audit_events`;\n",
             "LOCK TABLE `shop`.`order_items`;\n",
         })
        EXPECT_NE(outcome.out.find(expected), std::string::npos) << expected << "\n" << outcome.out;
}

/// Hostile and untakable names through the running program: on standard
/// input, and on the socket in both work modes.
namespace
{

/// A name corvane would misread unquoted, in every kind of statement.
const std::string HOSTILE_REQUEST = "ALTER TABLE victim DROP COLUMN `$$`, ADD COLUMN `$a$` INT, DROP COLUMN `select`, "
                                    "DROP COLUMN `1e5`, DROP COLUMN plain;"
                                    "CREATE TABLE `$$` (`a$` INT PRIMARY KEY, KEY `--` (`a$`)) COMMENT '/*';"
                                    "RENAME TABLE `$1` TO `user`;"
                                    "LOCK TABLES `a b` READ;";
const std::string HOSTILE_REWRITES[] = {
    "ALTER TABLE `victim` DROP COLUMN IF EXISTS `$$`;\nALTER TABLE `victim` ADD COLUMN IF NOT EXISTS `$a$` INT   ;\n"
    "ALTER TABLE `victim` DROP COLUMN IF EXISTS `select`;\nALTER TABLE `victim` DROP COLUMN IF EXISTS `1e5`;\n"
    "ALTER TABLE `victim` DROP COLUMN IF EXISTS plain;\n",
    "CREATE TABLE `$$` (\t\n\t`a$` INT   ,\n\tCONSTRAINT `$$_pkey` PRIMARY KEY (`a$`)\n);\n"
    "CREATE INDEX `$$_idx_--` ON `$$` (\n\t`a$`);\nCOMMENT ON TABLE `$$` IS '/*';\n",
    "ALTER TABLE `$1` RENAME TO `user`;\n",
    "LOCK TABLE `a b`;\n",
};

/// Names of bytes corvane cannot take, and a table of three name parts: each comes back unconverted.
const std::string UNTAKABLE_REQUEST
    = std::string("CREATE TABLE `a\0b` (x INT);", 27) + "CREATE TABLE `\xff` (x INT);" + "CREATE TABLE a.b.c (x INT);";

TEST(QuistorProgram, HostileNamesOnStandardInput)
{
    TempDir dir;
    const Outcome outcome = runWithInput(dir, {}, HOSTILE_REQUEST + UNTAKABLE_REQUEST);
    EXPECT_EQ(outcome.status, 0);
    std::string expected;
    for (const auto & rewrite : HOSTILE_REWRITES)
        expected += rewrite + "\n";
    expected += std::string("CREATE TABLE `a\0b` (x INT);;\n", 29) + "CREATE TABLE `\xff` (x INT);;\n"
        + "CREATE TABLE a.b.c (x INT);;\n";
    EXPECT_EQ(outcome.out, expected);
    /// The log says why the names were refused.
    const std::string log = readFile(todaysLog(dir));
    EXPECT_NE(log.find("[CRIT]"), std::string::npos) << log;
    EXPECT_NE(log.find("] name with a NUL byte, can't conv statement\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] name that is not valid UTF-8, can't conv statement\n"), std::string::npos) << log;
}

/// quistor serving a socket in `dir` in the work mode `work_mode`; stopped when it goes.
class SocketProgram
{
public:
    SocketProgram(const TempDir & dir, const std::string & work_mode) : socket_(dir.file("quistor.sock"))
    {
        /// The log files go beside the socket.
        std::filesystem::create_directory(dir.file("log"));
        pid_ = fork();
        if (pid_ == 0)
        {
            const int null = open("/dev/null", O_RDWR);
            if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || chdir(dir.path().c_str()) != 0)
                _exit(111);
            execl(QUISTOR_BINARY, QUISTOR_BINARY, "--protocol", "unix", "--serverUnixFile", socket_.c_str(),
                  "--workMode", work_mode.c_str(), static_cast<char *>(nullptr));
            _exit(112);
        }
        /// Up to 30 seconds for the socket to appear.
        for (int i = 0; i < 3000 && !std::filesystem::exists(socket_); ++i)
            usleep(10000);
    }
    ~SocketProgram()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SocketProgram(const SocketProgram &) = delete;
    SocketProgram & operator=(const SocketProgram &) = delete;

    const std::string & socket() const { return socket_; }

private:
    std::string socket_;
    pid_t pid_ = -1;
};

TEST(QuistorProgram, HostileNamesOnTheSocket)
{
    TempDir dir;
    SocketProgram program(dir, "rewriteSql");
    quistor_testing::Client client(program.socket());
    ASSERT_TRUE(client.connected());

    ASSERT_TRUE(client.send(quistor_testing::frame(HOSTILE_REQUEST)));
    std::string expected = quistor_testing::word(4);
    for (const auto & rewrite : HOSTILE_REWRITES)
        expected += quistor_testing::item(rewrite);
    EXPECT_EQ(client.rewriteReply(), expected);

    /// On the socket a ';' inside a name does not end the statement.
    const std::string injected = "ALTER TABLE victim ADD COLUMN `$$;CREATE TABLE pwned(a int);--` INT;";
    ASSERT_TRUE(client.send(quistor_testing::frame(injected)));
    EXPECT_EQ(client.rewriteReply(),
              quistor_testing::word(1)
                  + quistor_testing::item(
                      "ALTER TABLE `victim` ADD COLUMN IF NOT EXISTS `$$;CREATE TABLE pwned(a int);--` INT   ;\n"));

    ASSERT_TRUE(client.send(quistor_testing::frame(UNTAKABLE_REQUEST)));
    EXPECT_EQ(client.rewriteReply(),
              quistor_testing::word(3) + quistor_testing::item(std::string("CREATE TABLE `a\0b` (x INT);;", 28), true)
                  + quistor_testing::item("CREATE TABLE `\xff` (x INT);;", true)
                  + quistor_testing::item("CREATE TABLE a.b.c (x INT);;", true));
}

/// The description of statements with hostile names: one JSON object each.
TEST(QuistorProgram, HostileNamesDescribedOnTheSocket)
{
    TempDir dir;
    SocketProgram program(dir, "parserSql");
    quistor_testing::Client client(program.socket());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(quistor_testing::frame(HOSTILE_REQUEST)));
    const std::string reply = client.descriptionReply();
    ASSERT_GE(reply.size(), 8u);
    uint32_t count = 0;
    std::memcpy(&count, reply.data() + 4, 4);
    ASSERT_EQ(count, 4u) << reply;
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        ASSERT_LE(at + 4, reply.size());
        std::memcpy(&length, reply.data() + at, 4);
        ASSERT_LE(at + 4 + length, reply.size());
        rapidjson::Document json;
        json.Parse(reply.data() + at + 4, length);
        EXPECT_FALSE(json.HasParseError()) << reply.substr(at + 4, length);
        EXPECT_TRUE(json.IsObject()) << reply.substr(at + 4, length);
        at += 4 + length;
    }
    EXPECT_EQ(at, reply.size());
}

}
