/*
 * Wraps a MariaDB client handle. Open makes a fresh handle, applies the timeout, LOAD DATA LOCAL
 * and authentication options, connects, and publishes the handle and its socket under
 * socketMutex_. Shutdown may run on any thread and only touches socket_ and the shutdown_ flag
 * under that mutex. Close clears socket_ under the mutex before freeing the handle. Execute and
 * lastError use mysql_ without the lock, so they belong to the thread that owns the connection.
 * shutdown_ is never cleared, so any Open after a Shutdown has its new socket shut at once.
 */
#include "dump/stream/mysql_client.h"

#include <sys/socket.h>

#include <mysql.h>

namespace dump
{
namespace
{

Status setOption(MYSQL * mysql, mysql_option option, const void * value, const char * name)
{
    if (mysql_optionsv(mysql, option, value) != 0)
    {
        // The message names only the option, never the value passed in.
        return Status::Error(std::string("cannot set client option ") + name);
    }
    return Status::Ok();
}

// Options are applied in order, and the first failure stops the rest and is returned.
Status applySafeOptions(MYSQL * mysql, const ClientTimeouts & timeouts)
{
    // A value of zero switches LOAD DATA LOCAL off in the client.
    const unsigned int noLocalInfile = 0;
    Status status = setOption(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeouts.connectSeconds, "connect timeout");
    if (status.ok())
        status = setOption(mysql, MYSQL_OPT_READ_TIMEOUT, &timeouts.readSeconds, "read timeout");
    if (status.ok())
        status = setOption(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeouts.writeSeconds, "write timeout");
    if (status.ok())
        status = setOption(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile, "local infile");
    if (status.ok())
    {
        status = setOption(mysql, MARIADB_OPT_RESTRICTED_AUTH, kAllowedAuthPlugins, "restricted authentication");
    }
    return status;
}

} // namespace

MysqlConnection::~MysqlConnection()
{
    Close();
}

Status MysqlConnection::Open(const ServerAddress & address, const std::string & database,
                             const ClientTimeouts & timeouts)
{
    // Closing first frees any previous handle, so calling Open twice does not leak it.
    Close();
    MYSQL * mysql = mysql_init(nullptr);
    if (mysql == nullptr)
        return Status::Error("out of memory creating a client connection");
    Status options = applySafeOptions(mysql, timeouts);
    if (!options.ok())
    {
        mysql_close(mysql);
        return options;
    }
    // Passing nullptr connects without selecting a default database.
    const char * db = database.empty() ? nullptr : database.c_str();
    if (mysql_real_connect(mysql, address.host.c_str(), address.user.c_str(), address.password.c_str(), db,
                           address.port, nullptr, 0)
        == nullptr)
    {
        // The message is built from host, port, user and the client's error text. The password is
        // never part of it.
        Status failed
            = Status::Error("connect to " + address.host + ":" + std::to_string(address.port) + " as " + address.user
                            + ": " + mysql_error(mysql) + " (errno " + std::to_string(mysql_errno(mysql)) + ")");
        mysql_close(mysql);
        return failed;
    }
    // Publishing under the lock lets a concurrent Shutdown see the socket.
    std::lock_guard<std::mutex> lock(socketMutex_);
    mysql_ = mysql;
    socket_ = static_cast<int>(mysql_get_socket(mysql));
    // If Shutdown ran while this call was still connecting, there was no socket to shut yet, so it
    // is applied here.
    if (shutdown_ && socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    return Status::Ok();
}

Status MysqlConnection::Execute(const std::string & sql)
{
    if (mysql_ == nullptr)
        return Status::Error("not connected");
    // Passing the length lets the statement contain NUL bytes.
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0)
        return Status::Error(lastError());
    // Drain any result so the connection stays usable.
    do
    {
        // Statements that produce no result set return nullptr here, and the loop carries on.
        if (MYSQL_RES * result = mysql_store_result(mysql_))
            mysql_free_result(result);
    } while (mysql_next_result(mysql_) == 0);
    // mysql_next_result stops on an error as well as at the end of the results, so this check
    // catches a failure in a later result.
    if (mysql_errno(mysql_) != 0)
        return Status::Error(lastError());
    return Status::Ok();
}

void MysqlConnection::Shutdown()
{
    std::lock_guard<std::mutex> lock(socketMutex_);
    shutdown_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

void MysqlConnection::Close()
{
    MYSQL * mysql = nullptr;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        // Once socket_ is -1, a racing Shutdown will not call shutdown on a descriptor that
        // mysql_close is about to release. The close itself runs outside the lock.
        socket_ = -1;
        mysql = mysql_;
        mysql_ = nullptr;
    }
    if (mysql != nullptr)
        mysql_close(mysql);
}

std::string MysqlConnection::lastError() const
{
    // Returns "" both when there is no handle and when the last call succeeded.
    if (mysql_ == nullptr || mysql_errno(mysql_) == 0)
        return "";
    return std::string(mysql_error(mysql_)) + " (errno " + std::to_string(mysql_errno(mysql_)) + ")";
}

} // namespace dump
