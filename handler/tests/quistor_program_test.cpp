#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "handler/log/log_file_writer.h"
#include "handler/system_error.h"
#include "handler/tests/quistor_process.h"
#include "handler/tests/socket_client.h"
#include "handler/tests/temp_dir.h"

using quistor_testing::Client;
using quistor_testing::frame;
using quistor_testing::item;
using quistor_testing::QuistorProcess;
using quistor_testing::readFile;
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

/// Runs quistor in `dir` with `args`, its standard input read from `stdin_path`.
Outcome runQuistor(const TempDir & dir, const std::vector<std::string> & args, const std::string & stdin_path)
{
    QuistorProcess program(dir, {.args = args, .input = stdin_path});
    Outcome outcome;
    outcome.status = program.end(0, QuistorProcess::forever);
    outcome.out = program.out();
    outcome.err = program.err();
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

size_t countOf(const std::string & text, const std::string & what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

/// quistor serving the unix socket q.sock in `dir`, answering in `work_mode`
/// and logging into `dir`; `setup` gives its limits.
class SocketService : public QuistorProcess
{
public:
    explicit SocketService(const TempDir & dir, const std::string & work_mode = "rewriteSql", Setup setup = {})
        : QuistorProcess(
            dir, withArgs(std::move(setup), quistor_testing::socketArgs(dir.file("q.sock"), work_mode, dir.path())))
        , _dir(dir)
    { }

    std::string path() const { return _dir.file("q.sock"); }
    /// A client connected to the service (waiting for it to listen), or none.
    std::unique_ptr<Client> connect() { return QuistorProcess::connect(path()); }
    /// Waits until the service answers a connection.
    bool serving() { return connect() != nullptr; }

    /// The log, once it holds `lines` lines with `text`.
    std::string logWith(const std::string & text, size_t lines)
    {
        std::string log;
        waitFor([&] { return countOf(log = readFile(todaysLog(_dir)), text) >= lines; });
        return log;
    }

private:
    static Setup withArgs(Setup setup, std::vector<std::string> args)
    {
        setup.args = std::move(args);
        return setup;
    }

    const TempDir & _dir;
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
    QuistorProcess program(dir, {.stdio = QuistorProcess::Stdio::pipes});
    for (const std::string statement : {"SELECT 1;", "SELECT 'two';", "DELETE FROM t;"})
    {
        ASSERT_TRUE(program.send(statement));
        const std::string reply = program.readLine();
        ASSERT_FALSE(reply.empty()) << "no reply to " << statement;
        EXPECT_EQ(reply, statement + ";\n");
    }
    program.closeInput();
    EXPECT_EQ(program.end(0, QuistorProcess::forever), 0);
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
        SocketService service(dir, "rewriteSql", {.max_fds = 64, .inherited_fds = inherited});
        const std::string path = service.path();
        ASSERT_TRUE(service.serving()) << inherited;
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
    SocketService first(dir);
    const std::string path = first.path();
    ASSERT_TRUE(first.serving());

    TempDir other;
    QuistorProcess second(other, {quistor_testing::socketArgs(path, "rewriteSql", other.path())});
    EXPECT_EQ(second.end(0, 20), 1);
    EXPECT_NE(second.err().find(path + " is in use"), std::string::npos) << second.err();

    Client client(path);
    ASSERT_TRUE(client.send(frame("SELECT 1;")));
    EXPECT_EQ(client.rewriteReply(), word(1) + item("SELECT 1;;"));
    EXPECT_EQ(first.end(SIGTERM), 0);
}

/// A descriptor of the test, closed with its holder.
class OwnedFd
{
public:
    explicit OwnedFd(int fd) : _fd(fd) { }
    ~OwnedFd()
    {
        if (_fd >= 0)
            close(_fd);
    }
    OwnedFd(const OwnedFd &) = delete;
    OwnedFd & operator=(const OwnedFd &) = delete;

    int get() const { return _fd; }

private:
    int _fd;
};

sockaddr_un unixAddress(const std::string & path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

/// A Unix stream socket bound at `path` (not listening yet).
std::unique_ptr<OwnedFd> boundSocket(const std::string & path, int type = SOCK_STREAM)
{
    auto fd = std::make_unique<OwnedFd>(socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
    const sockaddr_un address = unixAddress(path);
    if (bind(fd->get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
        ADD_FAILURE() << "bind " << path << ": " << systemErrorText(errno);
    return fd;
}

/// quistor started on `path` leaves what stands there alone (not even its
/// type or inode changes), says `why` on standard error and exits with 1.
void expectPathLeftAlone(const std::string & path, const std::string & why)
{
    struct stat before
    { };
    ASSERT_EQ(lstat(path.c_str(), &before), 0) << path;
    TempDir other;
    QuistorProcess second(other, {quistor_testing::socketArgs(path, "rewriteSql", other.path())});
    EXPECT_EQ(second.end(0, 20), 1) << path;
    EXPECT_EQ(second.err(), "quistor: unix sock file " + path + " " + why + "; not started\n");
    struct stat after
    { };
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << path;
    EXPECT_EQ(after.st_ino, before.st_ino) << path;
    EXPECT_EQ(after.st_mode, before.st_mode) << path;
}

/// A service whose listen backlog is full answers a connection with EAGAIN:
/// it is live all the same, and a second service neither removes nor takes
/// its socket.
TEST(QuistorProgram, AServiceWithAFullBacklogKeepsItsSocket)
{
    TempDir dir;
    const std::string path = dir.file("busy.sock");
    const auto listener = boundSocket(path);
    ASSERT_EQ(listen(listener->get(), 0), 0);
    /// It never accepts: connections wait until the backlog takes no more.
    const sockaddr_un address = unixAddress(path);
    std::vector<std::unique_ptr<OwnedFd>> waiting;
    bool full = false;
    while (!full && waiting.size() < 64)
    {
        waiting.push_back(std::make_unique<OwnedFd>(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)));
        full = connect(waiting.back()->get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
            && errno == EAGAIN;
    }
    ASSERT_TRUE(full);
    expectPathLeftAlone(path, "is in use by a running service");
}

/// What is not a socket at the path is never removed, nor what a symbolic
/// link there leads to (a stale socket among them); quistor says so and
/// does not start.
TEST(QuistorProgram, APathThatIsNotASocketIsLeftAlone)
{
    TempDir dir;
    std::ofstream(dir.file("plain")) << "kept";
    std::filesystem::create_directory(dir.file("directory"));
    /// A socket that nobody listens on any more: bound, then closed.
    boundSocket(dir.file("stale.sock"));
    std::filesystem::create_symlink(dir.file("stale.sock"), dir.file("to_stale_socket"));
    std::filesystem::create_symlink(dir.file("nothing"), dir.file("dangling"));
    for (const char * name : {"plain", "directory", "to_stale_socket", "dangling"})
        expectPathLeftAlone(dir.file(name), "exists and is not a socket");
    EXPECT_EQ(readFile(dir.file("plain")), "kept");
    EXPECT_TRUE(std::filesystem::is_socket(dir.file("stale.sock")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nothing")));
}

/// A socket that a stream connection cannot probe (another program's
/// datagram socket) may be in use: quistor leaves it and says so.
TEST(QuistorProgram, ASocketThatCannotBeProbedIsLeftAlone)
{
    TempDir dir;
    const auto datagram = boundSocket(dir.file("datagram.sock"), SOCK_DGRAM);
    expectPathLeftAlone(dir.file("datagram.sock"),
                        "is a socket of which it cannot be told whether a service listens on it");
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
        SocketService service(dir);
        ASSERT_TRUE(service.serving());
        Client client(service.path(), 60);
        const std::string sql = largeRequest();
        ASSERT_TRUE(client.send(frame(sql)));
        pollfd ready{client.fd(), POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 60000), 1);
        kill(service.pid(), signal);
        EXPECT_EQ(client.rewriteReply(), word(1) + item(sql, true)) << signal;
        EXPECT_TRUE(client.closedByServerInTime()) << signal;
        EXPECT_EQ(service.end(), 0) << signal << ", standard error:\n" << service.err();
        const std::string log = readFile(todaysLog(dir));
        EXPECT_NE(log.find("] parse sql failed, rewrite sql: SHOW TABLES;"), std::string::npos) << signal;
        EXPECT_NE(log.find("] quistor stopped by signal " + std::to_string(signal) + "\n"), std::string::npos)
            << signal;
    }
    TempDir dir;
    SocketService service(dir);
    ASSERT_TRUE(service.serving());
    kill(service.pid(), SIGHUP);
    std::this_thread::sleep_for(200ms);
    Client client(service.path());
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
        QuistorProcess program(dir, {.stdio = QuistorProcess::Stdio::pipes});
        const std::string sql = largeStatement();
        ASSERT_TRUE(program.send(sql));
        ASSERT_TRUE(program.send("SELECT 2"));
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
        QuistorProcess program(dir, {.stdio = QuistorProcess::Stdio::pipes});
        ASSERT_TRUE(program.send(largeStatement()));
        ASSERT_TRUE(program.outputReady());
        kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.end(), 0);
    }
    TempDir dir;
    QuistorProcess program(dir, {.stdio = QuistorProcess::Stdio::pipes});
    ASSERT_TRUE(program.send("SELECT 1;"));
    EXPECT_EQ(program.read(11), "SELECT 1;;\n");
    kill(program.pid(), SIGHUP);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(program.send("SELECT 2;"));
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
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::string HOSTILE_REQUEST = "ALTER TABLE victim DROP COLUMN `$$`, ADD COLUMN `$a$` INT, DROP COLUMN `select`, "
                                    "DROP COLUMN `1e5`, DROP COLUMN plain;"
                                    "CREATE TABLE `$$` (`a$` INT PRIMARY KEY, KEY `--` (`a$`)) COMMENT '/*';"
                                    "RENAME TABLE `$1` TO `user`;"
                                    "LOCK TABLES `a b` READ;";
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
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
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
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

/// Two names the rewrite makes up that would be one in corvane: the
/// statement comes back not converted, and the log says which name met another.
TEST(QuistorProgram, NamesThatMeetAreLogged)
{
    TempDir dir;
    const std::string sql = "CREATE TABLE t (c ENUM('x'), a INT) PARTITION BY LIST(a) (PARTITION c VALUES IN (1));";
    const Outcome outcome = runWithInput(dir, {}, sql);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, sql + ";\n");
    const std::string log = readFile(todaysLog(dir));
    EXPECT_NE(log.find("[CRIT]"), std::string::npos) << log;
    EXPECT_NE(log.find("] partition table name t_c meets another name of the statement, can't conv partition table\n"),
              std::string::npos)
        << log;
}

TEST(QuistorProgram, HostileNamesOnTheSocket)
{
    TempDir dir;
    SocketService service(dir, "rewriteSql");
    auto client = service.connect();
    ASSERT_TRUE(client && client->connected());

    ASSERT_TRUE(client->send(quistor_testing::frame(HOSTILE_REQUEST)));
    std::string expected = quistor_testing::word(4);
    for (const auto & rewrite : HOSTILE_REWRITES)
        expected += quistor_testing::item(rewrite);
    EXPECT_EQ(client->rewriteReply(), expected);

    /// On the socket a ';' inside a name does not end the statement.
    const std::string injected = "ALTER TABLE victim ADD COLUMN `$$;CREATE TABLE pwned(a int);--` INT;";
    ASSERT_TRUE(client->send(quistor_testing::frame(injected)));
    EXPECT_EQ(client->rewriteReply(),
              quistor_testing::word(1)
                  + quistor_testing::item(
                      "ALTER TABLE `victim` ADD COLUMN IF NOT EXISTS `$$;CREATE TABLE pwned(a int);--` INT   ;\n"));

    ASSERT_TRUE(client->send(quistor_testing::frame(UNTAKABLE_REQUEST)));
    EXPECT_EQ(client->rewriteReply(),
              quistor_testing::word(3) + quistor_testing::item(std::string("CREATE TABLE `a\0b` (x INT);;", 28), true)
                  + quistor_testing::item("CREATE TABLE `\xff` (x INT);;", true)
                  + quistor_testing::item("CREATE TABLE a.b.c (x INT);;", true));
}

/// The description of statements with hostile names: one JSON object each.
TEST(QuistorProgram, HostileNamesDescribedOnTheSocket)
{
    TempDir dir;
    SocketService service(dir, "parserSql");
    auto client = service.connect();
    ASSERT_TRUE(client && client->connected());
    ASSERT_TRUE(client->send(quistor_testing::frame(HOSTILE_REQUEST)));
    const std::string reply = client->descriptionReply();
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

// ---------------------------------------------------------------------------
// The log end to end: secrets stay out of it on both front ends, request
// texts are logged whole, and the log survives a full disk, a removed file
// and a directory it cannot write.
// ---------------------------------------------------------------------------

namespace
{

/// Statements that carry secrets, each with the texts of its secrets. The
/// escaped quotes put the ';' of u17 inside its quoted text, so standard
/// input cuts it there; the pieces run out of step with the quoting after it.
struct SecretStatement
{
    std::string sql;
    std::vector<std::string> secrets;
};

const std::vector<SecretStatement> & secretStatements()
{
    static const std::vector<SecretStatement> statements = {
        {"CREATE USER u01 IDENTIFIED BY 'Q01secret';", {"Q01secret"}},
        {"ALTER USER u02 IDENTIFIED BY PASSWORD '*Q02HASH';", {"Q02HASH"}},
        {"CREATE USER u03 IDENTIFIED VIA ed25519 USING PASSWORD('Q03secret');", {"Q03secret"}},
        {"ALTER USER u04 IDENTIFIED WITH mysql_native_password AS '*Q04HASH';", {"Q04HASH"}},
        {"CREATE USER u05 IDENTIFIED VIA pam USING 'Q05secret' OR unix_socket;", {"Q05secret"}},
        {"SET PASSWORD FOR u06 = 'Q06secret';", {"Q06secret"}},
        {"SET PASSWORD = PASSWORD('Q07secret');", {"Q07secret"}},
        {"GRANT SELECT ON db.* TO u08 IDENTIFIED BY 'Q08secret';", {"Q08secret"}},
        {"CREATE TABLE ft09 (a INT) ENGINE=FEDERATED CONNECTION='mysql://fed:Q09secret@host:3306/db/t';",
         {"Q09secret"}},
        {"ALTER TABLE ft10 CONNECTION='mysql://fed:Q10secret@host:3306/db/t';", {"Q10secret"}},
        {"CREATE SERVER s11 FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD 'Q11secret', HOST 'h');",
         {"Q11secret"}},
        {"ALTER SERVER s12 OPTIONS (PASSWORD 'Q12secret');", {"Q12secret"}},
        {"CREATE USER u13 IDENTIFIED BY 'Q13a''Q13b';", {"Q13a", "Q13b"}},
        {"ALTER USER u14 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 'Q14secret';", {"Q14secret"}},
        {"CREATE USER u15 IDENTIFIED BY 'Q15a\\'Q15b';", {"Q15a", "Q15b"}},
        {"CREATE USER u16 IDENTIFIED BY 'Q16secret';", {"Q16secret"}},
        {"CREATE USER u17 IDENTIFIED BY 'Q17a\\'Q17b;Q17c';", {"Q17a", "Q17b", "Q17c"}},
        {"CREATE USER u18 IDENTIFIED BY 'Q18secret';", {"Q18secret"}},
        {"CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD='Q19secret';", {"Q19secret"}},
        /// Standard input cuts these at the ';' in their double-quoted secrets.
        {"ALTER SERVER s20 OPTIONS (PASSWORD \"Q20a;Q20b\");", {"Q20a", "Q20b"}},
        {"ALTER TABLE ft21 CONNECTION=\"mysql://fed:Q21a;Q21b@host/db/t\";", {"Q21a", "Q21b"}},
    };
    return statements;
}

std::string allSecretStatements()
{
    std::string text;
    for (const auto & statement : secretStatements())
        text += statement.sql + "\n";
    return text;
}

/// Fails for every secret that the log holds in clear.
void expectNoSecretIn(const std::string & log)
{
    ASSERT_FALSE(log.empty());
    for (const auto & statement : secretStatements())
        for (const std::string & secret : statement.secrets)
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;
}

TEST(QuistorLog, NoSecretReachesTheLogFromStandardInput)
{
    TempDir dir;
    const Outcome outcome = runWithInput(dir, {}, allSecretStatements());
    EXPECT_EQ(outcome.status, 0);
    /// The replies pass the statements through as they came.
    EXPECT_NE(outcome.out.find("Q18secret"), std::string::npos);
    const std::string log = readFile(todaysLog(dir));
    expectNoSecretIn(log);
    EXPECT_NE(log.find("CONNECTION='mysql://fed:***@host:3306/db/t'"), std::string::npos) << log;

    /// Cut at the ';' inside its password, u17's statement leaves the next
    /// piece beginning inside the quote.
    TempDir cut_dir;
    const Outcome cut = runWithInput(cut_dir, {},
                                     "CREATE USER u17 IDENTIFIED BY 'S3c\\'r3t17;tail';\n"
                                     "CREATE USER u18 IDENTIFIED BY 'S3cr3t18';\n");
    EXPECT_EQ(cut.status, 0);
    const std::string cut_log = readFile(todaysLog(cut_dir));
    for (const char * secret : {"S3c", "r3t17", "tail", "S3cr3t18"})
        EXPECT_EQ(cut_log.find(secret), std::string::npos) << secret << " in the log:\n" << cut_log;
    EXPECT_NE(cut_log.find("recv sql: CREATE USER u17 IDENTIFIED BY '***\n"), std::string::npos) << cut_log;
    /// The client ends u17's statement after 'tail': the rest of its literal
    /// is masked with it, and u18's statement masks only itself.
    EXPECT_NE(cut_log.find("recv sql: ***'***\\nCREATE USER u18 IDENTIFIED BY '***';\\n\n"), std::string::npos)
        << cut_log;
}

TEST(QuistorLog, NoSecretReachesTheLogFromTheSocket)
{
    for (const std::string mode : {"rewriteSql", "parserSql"})
    {
        TempDir dir;
        SocketService service(dir, mode);
        auto client = service.connect();
        ASSERT_TRUE(client && client->connected());
        std::vector<std::string> requests;
        for (const auto & statement : secretStatements())
            requests.push_back(statement.sql);
        /// All in one request, and cut as standard input cuts them.
        requests.push_back(allSecretStatements());
        requests.push_back("CREATE USER u17 IDENTIFIED BY 'Q17a\\'Q17b;");
        requests.push_back("Q17c';\nCREATE USER u18 IDENTIFIED BY 'Q18secret';\n");
        for (const std::string & request : requests)
        {
            ASSERT_TRUE(client->send(quistor_testing::frame(request)));
            const std::string reply = mode == "rewriteSql" ? client->rewriteReply() : client->descriptionReply();
            ASSERT_GE(reply.size(), 8u) << request;
        }
        /// A rewrite's last line is its count.
        expectNoSecretIn(service.logWith(mode == "rewriteSql" ? "conv sql num " : "recv sql: ", requests.size()));
    }
}

/// A NUL byte in a request does not end its logged text: it is escaped
/// like the other control characters, and the statements after it are logged.
TEST(QuistorLog, RequestTextsAreLoggedWhole)
{
    using namespace std::string_literals;
    TempDir dir;
    SocketService service(dir, "rewriteSql");
    auto client = service.connect();
    ASSERT_TRUE(client && client->connected());
    ASSERT_TRUE(client->send(quistor_testing::frame("SELECT 1; /*\0*/ DROP DATABASE prod;"s)));
    const std::string reply = client->rewriteReply();
    EXPECT_NE(reply.find("DROP DATABASE prod"), std::string::npos);
    const std::string log = service.logWith("conv sql num", 1);
    EXPECT_NE(log.find("recv sql: SELECT 1; /*\\x00*/ DROP DATABASE prod;\n"), std::string::npos) << log;
    EXPECT_NE(log.find("rewrite sql: /*\\x00*/ DROP DATABASE prod"), std::string::npos) << log;

    TempDir text_dir;
    const Outcome outcome = runWithInput(text_dir, {}, "SELECT 1 /*\0*/, 'a\0b' AS x;"s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(readFile(todaysLog(text_dir)).find("recv sql: SELECT 1 /*\\x00*/, 'a\\x00b' AS x;\n"), std::string::npos)
        << readFile(todaysLog(text_dir));
}

/// A log directory that is missing or is a file: said once on standard
/// error, with the path and the error's text; the service goes on.
TEST(QuistorLog, ALogThatCannotBeOpenedIsToldOnce)
{
    TempDir dir;
    std::ofstream(dir.file("plain")) << "not a directory";
    for (const std::string & path : {dir.file("absent"), dir.file("plain")})
    {
        const Outcome outcome = runWithInput(dir, {"--logPath", path}, "SELECT 1; SELECT 2; SELECT 3;");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "SELECT 1;;\n SELECT 2;;\n SELECT 3;;\n");
        const std::string file = path + "/sys_quistor." + asynclog::utc_date_today() + ".log.0";
        EXPECT_EQ(countOf(outcome.err, "open log file " + file + " failed "), 1u) << outcome.err;
        EXPECT_NE(outcome.err.find(path == dir.file("absent") ? "No such file or directory" : "Not a directory"),
                  std::string::npos)
            << outcome.err;
    }
}

/// A log file that takes no line (a full device): said once on standard
/// error; the service goes on answering.
TEST(QuistorLog, ALogThatCannotBeWrittenIsToldOnce)
{
    TempDir dir;
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", todaysLog(dir));
    const Outcome outcome = runWithInput(dir, {}, "SELECT 1; SELECT 2; SELECT 3;");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "SELECT 1;;\n SELECT 2;;\n SELECT 3;;\n");
    EXPECT_EQ(countOf(outcome.err, "write log file ./sys_quistor." + asynclog::utc_date_today() + ".log.0 failed 28["),
              1u)
        << outcome.err;
}

/// The messages of the whole lines of a log text (each without its time,
/// level, thread and place).
std::vector<std::string> wholeLineMessages(const std::string & log)
{
    std::vector<std::string> messages;
    for (size_t begin = 0, end = log.find('\n'); end != std::string::npos; begin = end + 1, end = log.find('\n', begin))
    {
        const std::string line = log.substr(begin, end - begin);
        messages.push_back(line.substr(std::min(line.size(), line.find("] ") + 2)));
    }
    return messages;
}

/// The messages a stream of `statements` logs, learnt from `first`, those
/// of the stream's first statement `statements[0]` (each statement's lines
/// show its text where the first one's show it).
std::vector<std::string> messagesOf(const std::vector<std::string> & statements, const std::vector<std::string> & first)
{
    std::vector<std::string> messages;
    for (const std::string & statement : statements)
        for (std::string message : first)
        {
            for (size_t at = message.find(statements[0]); at != std::string::npos;
                 at = message.find(statements[0], at + statement.size()))
                message.replace(at, statements[0].size(), statement);
            messages.push_back(message);
        }
    return messages;
}

/// The log fills its disk (here: the file size limit of the process):
/// lines are lost while it is full, and once there is room again the log
/// goes on, led by a line that counts the lost lines. The writer runs behind
/// the replies, so when room comes back it may not have tried yet to write
/// the last lines: those are not lost. So every line the statements logged
/// is accounted for, in order: the full file holds the first ones whole, as
/// many as the count says are lost, and the log after it holds the rest.
TEST(QuistorLog, LoggingResumesAfterTheDiskFilled)
{
    TempDir dir;
    constexpr rlim_t limit = 16 * 1024;
    QuistorProcess quistor(dir, {.stdio = QuistorProcess::Stdio::pipes, .max_file_size = limit});
    std::vector<std::string> statements;
    const auto send = [&](const std::string & sql) {
        statements.push_back(sql);
        return quistor.send(sql);
    };
    const auto answered = [&] { return countOf(quistor.out(), "\n") == statements.size(); };
    const auto told = [&] { return quistor.err().find("write log file ") != std::string::npos; };
    /// Statements until the log cannot take more.
    while (!told() && statements.size() < 5000)
    {
        ASSERT_TRUE(send("SELECT 'before " + std::to_string(statements.size()) + "';"));
        quistor.waitFor([&] { return answered() || told(); });
    }
    ASSERT_TRUE(told()) << "the log never filled up";
    EXPECT_NE(quistor.err().find(" failed 27[File too large]"), std::string::npos) << quistor.err();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(send("SELECT 'lost " + std::to_string(i) + "';"));
    ASSERT_TRUE(quistor.waitFor(answered));
    /// Room again: the full file is moved aside (and kept) and an empty
    /// one takes its name at once. A write the writer began on the full
    /// file fails there; the next opens the empty one.
    std::filesystem::create_hard_link(todaysLog(dir), dir.file("full.log"));
    std::ofstream(dir.file("empty.log")).close();
    std::filesystem::rename(dir.file("empty.log"), todaysLog(dir));
    ASSERT_TRUE(send("SELECT 'after';"));
    quistor.closeInput();
    EXPECT_EQ(quistor.end(0, QuistorProcess::forever), 0);
    EXPECT_TRUE(answered());
    EXPECT_EQ(countOf(quistor.err(), "write log file "), 1u) << quistor.err();

    const std::string full = readFile(dir.file("full.log"));
    const std::string log = readFile(todaysLog(dir));
    EXPECT_EQ(countOf(log, "[CRIT]"), 1u) << log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), '[');
    const std::vector<std::string> kept = wholeLineMessages(full);
    std::vector<std::string> resumed = wholeLineMessages(log);
    ASSERT_FALSE(resumed.empty());
    const std::string lead = "dropped ";
    const std::string reason
        = " log lines: write log file ./sys_quistor." + asynclog::utc_date_today() + ".log.0 failed 27:File too large";
    ASSERT_TRUE(resumed.front().starts_with(lead) && resumed.front().ends_with(reason)) << log;
    const size_t dropped = std::stoul(resumed.front().substr(lead.size()));
    EXPECT_GE(dropped, 1u);
    resumed.erase(resumed.begin());

    const auto received = [](const std::string & message) { return message.starts_with("recv sql: "); };
    const auto first_begin = std::find_if(kept.begin(), kept.end(), received);
    ASSERT_TRUE(first_begin != kept.end() && *first_begin == "recv sql: " + statements[0]) << full;
    const auto first_end = std::find_if(first_begin + 1, kept.end(), received);
    ASSERT_TRUE(first_end != kept.end()) << full;
    /// What the service logged before the first statement, then the lines of each.
    std::vector<std::string> all(kept.begin(), first_begin);
    for (std::string & message : messagesOf(statements, {first_begin, first_end}))
        all.push_back(std::move(message));
    ASSERT_LE(kept.size() + dropped, all.size());
    EXPECT_EQ(kept, std::vector<std::string>(all.begin(), all.begin() + static_cast<ptrdiff_t>(kept.size())));
    EXPECT_EQ(resumed,
              std::vector<std::string>(all.begin() + static_cast<ptrdiff_t>(kept.size() + dropped), all.end()));
    EXPECT_EQ(resumed.back(), all.back());
    EXPECT_NE(log.find("recv sql: SELECT 'after';"), std::string::npos) << log;
}

/// A log file removed or renamed while the service runs is made anew.
TEST(QuistorLog, ARemovedOrRenamedLogFileIsMadeAnew)
{
    TempDir dir;
    QuistorProcess quistor(dir, {.stdio = QuistorProcess::Stdio::pipes});
    /// Sends `sql` and waits until the file at the log's name holds its
    /// first and its last line: each file here holds one request, whose
    /// lines may reach the file in more than one write.
    const auto logged = [&](const std::string & sql) {
        return quistor.send(sql) && quistor.waitFor([&] {
            const std::string log = readFile(todaysLog(dir));
            return log.find("recv sql: " + sql) != std::string::npos
                && log.find("] conv sql num 1\n") != std::string::npos;
        });
    };
    ASSERT_TRUE(logged("SELECT 'one';"));
    std::filesystem::remove(todaysLog(dir));
    ASSERT_TRUE(logged("SELECT 'two';"));
    std::filesystem::rename(todaysLog(dir), dir.file("moved.log"));
    ASSERT_TRUE(logged("SELECT 'three';"));
    quistor.closeInput();
    EXPECT_EQ(quistor.end(0, QuistorProcess::forever), 0);
    EXPECT_EQ(readFile(todaysLog(dir)).find("'two'"), std::string::npos);
    const std::string moved = readFile(dir.file("moved.log"));
    EXPECT_NE(moved.find("recv sql: SELECT 'two';"), std::string::npos) << moved;
    EXPECT_NE(moved.find("rewrite sql: SELECT 'two';;"), std::string::npos) << moved;
}

}
