#pragma once
// A client connection to a MariaDB server with the agent's safe settings:
// the password is only ever sent scrambled (authentication restricted to
// mysql_native_password and client_ed25519), connecting and every read and
// write are bounded by timeouts, and LOAD DATA LOCAL is refused. Used by the
// replication stream and by the column catalogue query.

#include <cstdint>
#include <mutex>
#include <string>

#include "dump/status.h"

struct st_mysql;

namespace dump
{

struct ServerAddress
{
    std::string host;
    std::uint16_t port = 3306;
    std::string user;
    std::string password;
};

struct ClientTimeouts
{
    unsigned connectSeconds = 10;
    // No read may block longer than this; the replication stream asks for
    // heartbeats well inside it, so only a dead or silent server hits it.
    unsigned readSeconds = 30;
    unsigned writeSeconds = 30;
};

// The authentication plugins the client may use.
inline constexpr const char * kAllowedAuthPlugins = "mysql_native_password,client_ed25519";

class MysqlConnection
{
public:
    MysqlConnection() = default;
    ~MysqlConnection();
    MysqlConnection(const MysqlConnection &) = delete;
    MysqlConnection & operator=(const MysqlConnection &) = delete;

    // Connects; `database` may be empty. Errors carry the server's or the
    // client's text, never the password.
    Status Open(const ServerAddress & address, const std::string & database, const ClientTimeouts & timeouts = {});
    // Runs one statement whose result, if any, is discarded.
    Status Execute(const std::string & sql);
    // Shuts the socket down so that a read blocked on another thread returns
    // at once. Safe from any thread, also before Open or after Close.
    void Shutdown();
    // Frees the handle; only on the thread that uses the connection.
    void Close();

    st_mysql * handle() const { return mysql_; }
    bool isOpen() const { return mysql_ != nullptr; }
    // The last error of the handle as "text (errno N)", or "" if none.
    std::string lastError() const;

private:
    st_mysql * mysql_ = nullptr;
    std::mutex socketMutex_; // guards socket_ against Shutdown racing Close
    int socket_ = -1;
    bool shutdown_ = false;
};

} // namespace dump
