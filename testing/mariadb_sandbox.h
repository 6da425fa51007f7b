#pragma once
// A throwaway MariaDB server for tests: started in a private temporary
// directory on its own socket and loopback port, stopped and removed when the
// object goes away (also when the test fails).

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct st_mysql;

namespace testing_support
{

class MariaDbSandbox
{
public:
    // Starts the server; throws std::runtime_error when it does not come up.
    MariaDbSandbox();
    ~MariaDbSandbox();
    MariaDbSandbox(const MariaDbSandbox &) = delete;
    MariaDbSandbox & operator=(const MariaDbSandbox &) = delete;

    const std::string & host() const { return host_; }
    unsigned port() const { return port_; }
    const std::string & socket() const { return socket_; }
    // The replication user the sandbox creates (all privileges).
    const std::string & user() const { return user_; }
    const std::string & password() const { return password_; }
    const std::string & directory() const { return dir_; }
    int pid() const { return pid_; }

    // Runs one or more statements as root over the Unix socket; throws on error.
    void execute(const std::string & sql);
    // Runs one query and returns its rows; a NULL value is std::nullopt.
    using Row = std::vector<std::optional<std::string>>;
    std::vector<Row> query(const std::string & sql);
    // The server's @@gtid_binlog_pos.
    std::string gtidBinlogPos();

    // Stops the server now (the directory stays until destruction).
    void kill();
    // Shuts the server down cleanly and starts it again on the same data,
    // socket and port; throws when it does not come back.
    void restart();

private:
    st_mysql * connection();

    std::string base_;
    std::string dir_;
    std::string host_ = "127.0.0.1";
    unsigned port_ = 0;
    std::string socket_;
    std::string user_;
    std::string password_;
    int pid_ = 0;
    st_mysql * conn_ = nullptr;
};

} // namespace testing_support
