/*
 * Runs a disposable MariaDB server for tests by calling the shell script named by SANDBOX_SCRIPT
 * with start, restart and stop commands, each keyed by the data directory. The stdout of start is
 * parsed as key=value words to fill in the port, socket, user, password and pid. execute, query
 * and gtidBinlogPos share one root connection over the socket, opened lazily and cached in conn_.
 * restart and kill close that connection first, so the next call reconnects.
 */
#include "testing/mariadb_sandbox.h"

#include <mysql.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace testing_support
{
namespace
{

// Captures only stdout. status is pclose's wait status, so any nonzero value means a failed or
// abnormal exit; it is -1 when popen itself fails.
std::string runCommand(const std::string & cmd, int & status)
{
    std::string out;
    FILE * p = ::popen(cmd.c_str(), "r");
    if (!p)
    {
        status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    status = ::pclose(p);
    return out;
}

// Returns the value of the first whitespace-separated word that starts with key and "="; for
// "pid=42 port=3307", key "port" gives "3307". Throws when no word matches.
std::string field(const std::string & line, const std::string & key)
{
    std::istringstream in(line);
    std::string word;
    while (in >> word)
    {
        if (word.rfind(key + "=", 0) == 0)
            return word.substr(key.size() + 1);
    }
    throw std::runtime_error("mariadb sandbox: no " + key + " in '" + line + "'");
}

} // namespace

MariaDbSandbox::MariaDbSandbox()
{
    char tmpl[] = "/tmp/mariadb-sandbox-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mariadb sandbox: mkdtemp failed");
    base_ = tmpl;
    dir_ = base_ + "/db";
    int status = 0;
    std::string out = runCommand(
        "SANDBOX_OWNER_PID=" + std::to_string(::getpid()) + " bash " + SANDBOX_SCRIPT + " start " + dir_, status);
    if (status != 0)
    {
        ::rmdir(base_.c_str());
        throw std::runtime_error("mariadb sandbox: server did not start: " + out);
    }
    port_ = static_cast<unsigned>(std::stoul(field(out, "port")));
    socket_ = field(out, "socket");
    user_ = field(out, "user");
    password_ = field(out, "password");
    pid_ = std::stoi(field(out, "pid"));
}

MariaDbSandbox::~MariaDbSandbox()
{
    // The connection is closed before the server stops, so the client does not outlive its server.
    if (conn_)
        mysql_close(conn_);
    int status = 0;
    runCommand(std::string("bash ") + SANDBOX_SCRIPT + " stop " + dir_, status);
    ::rmdir(base_.c_str());
}

st_mysql * MariaDbSandbox::connection()
{
    if (conn_)
        return conn_;
    conn_ = mysql_init(nullptr);
    // With a null host the client connects through socket_ as root with an empty password.
    // CLIENT_MULTI_STATEMENTS lets execute send several statements in one string.
    if (!mysql_real_connect(conn_, nullptr, "root", "", nullptr, 0, socket_.c_str(), CLIENT_MULTI_STATEMENTS))
    {
        std::string err = mysql_error(conn_);
        // The handle is freed and reset, so a later call retries from scratch.
        mysql_close(conn_);
        conn_ = nullptr;
        throw std::runtime_error("mariadb sandbox: connect: " + err);
    }
    return conn_;
}

void MariaDbSandbox::execute(const std::string & sql)
{
    st_mysql * c = connection();
    if (mysql_real_query(c, sql.data(), sql.size()) != 0)
        throw std::runtime_error("mariadb sandbox: " + std::string(mysql_error(c)) + " in: " + sql);
    // Every result set must be drained before the connection can run another command. A null
    // result with a field count of zero is a statement that returns no rows, such as an INSERT.
    do
    {
        MYSQL_RES * res = mysql_store_result(c);
        if (res)
            mysql_free_result(res);
        else if (mysql_field_count(c) != 0)
            throw std::runtime_error("mariadb sandbox: " + std::string(mysql_error(c)));
    } while (mysql_next_result(c) == 0);
    // mysql_next_result returns a positive value when a later statement fails, which ends the
    // loop, so the error is checked here.
    if (mysql_errno(c) != 0)
        throw std::runtime_error("mariadb sandbox: " + std::string(mysql_error(c)) + " in: " + sql);
}

std::vector<MariaDbSandbox::Row> MariaDbSandbox::query(const std::string & sql)
{
    st_mysql * c = connection();
    if (mysql_real_query(c, sql.data(), sql.size()) != 0)
        throw std::runtime_error("mariadb sandbox: " + std::string(mysql_error(c)) + " in: " + sql);
    MYSQL_RES * res = mysql_store_result(c);
    std::vector<Row> rows;
    // A statement that returns no result set yields an empty vector.
    if (!res)
        return rows;
    unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW r = mysql_fetch_row(res))
    {
        // The column lengths keep values with embedded zero bytes whole.
        unsigned long * lengths = mysql_fetch_lengths(res);
        Row row;
        for (unsigned i = 0; i < n; ++i)
        {
            if (r[i])
                row.emplace_back(std::string(r[i], lengths[i]));
            else
                row.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    mysql_free_result(res);
    return rows;
}

std::string MariaDbSandbox::gtidBinlogPos()
{
    auto rows = query("SELECT @@gtid_binlog_pos");
    // An empty string stands for both "no row" and a NULL position.
    return rows.empty() || !rows[0][0] ? std::string() : *rows[0][0];
}

void MariaDbSandbox::restart()
{
    if (conn_)
    {
        mysql_close(conn_);
        conn_ = nullptr;
    }
    int status = 0;
    std::string out
        = runCommand(std::string("bash ") + SANDBOX_SCRIPT + " restart " + dir_ + " " + std::to_string(port_), status);
    if (status != 0)
        throw std::runtime_error("mariadb sandbox: server did not restart: " + out);
    pid_ = std::stoi(field(out, "pid"));
}

void MariaDbSandbox::kill()
{
    if (conn_)
    {
        mysql_close(conn_);
        conn_ = nullptr;
    }
    if (pid_ > 0)
    {
        ::kill(pid_, SIGKILL);
        // Signal 0 only probes whether the process exists. Up to 100 polls at 50 ms each wait at
        // most about five seconds for it to disappear.
        for (int i = 0; i < 100 && ::kill(pid_, 0) == 0; ++i)
            ::usleep(50000);
    }
}

} // namespace testing_support
