#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "handler/server/socket_handler.h"
#include "handler/tests/temp_dir.h"

/// A socket front end served on a thread of its own, and a plain client for it.

namespace quistor_testing
{

/// The frame of one request: the length word, the flavour byte, the SQL text.
inline std::string frame(const std::string & sql, char flavour = 'm')
{
    const auto length = static_cast<uint32_t>(sql.size() + 1);
    std::string out(reinterpret_cast<const char *>(&length), 4);
    out += flavour;
    return out + sql;
}

inline std::string word(uint32_t value)
{
    return std::string(reinterpret_cast<const char *>(&value), 4);
}

/// A rewrite item: its length word (top bit when flagged) and its text.
inline std::string item(const std::string & text, bool flagged = false)
{
    return word(static_cast<uint32_t>(text.size()) | (flagged ? 0x80000000u : 0)) + text;
}

/// A description reply holding the given items (each a JSON object).
inline std::string descriptions(const std::vector<std::string> & objects)
{
    std::string items;
    for (const auto & object : objects)
        items += word(static_cast<uint32_t>(object.size())) + object;
    return word(static_cast<uint32_t>(items.size() + 4)) + word(static_cast<uint32_t>(objects.size())) + items;
}

class SocketServer
{
public:
    explicit SocketServer(const std::string & work_mode, int recv_timeout_ms = 2000)
        : _path(_dir.file("quistor.sock"))
        , _handler(work_mode, _path, "", 0, recv_timeout_ms)
    {
        _init_failed = _handler.Init();
        if (!_init_failed)
            _thread = std::thread([this] { _run_failed = _handler.Run(); });
    }
    ~SocketServer()
    {
        _handler.Stop();
        if (_thread.joinable())
            _thread.join();
    }

    const std::string & path() const { return _path; }
    bool initFailed() const { return _init_failed; }
    bool runFailed() const { return _run_failed; }

private:
    TempDir _dir;
    std::string _path;
    SocketHandler _handler;
    bool _init_failed = false;
    bool _run_failed = false;
    std::thread _thread;
};

/// A client of the socket front end. A read waits at most `receive_timeout_s`
/// seconds (0: as long as the service takes).
class Client
{
public:
    explicit Client(const std::string & path, int receive_timeout_s = 10)
    {
        _fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        timeval limit{receive_timeout_s, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    }
    ~Client() { close(); }
    Client(const Client &) = delete;
    Client & operator=(const Client &) = delete;

    bool connected() const { return _connected; }
    void close()
    {
        if (_fd != -1)
            ::close(_fd);
        _fd = -1;
    }

    bool send(const std::string & bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            const ssize_t sent = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }

    /// Up to `n` bytes; fewer when the server closed the connection.
    std::string receive(size_t n)
    {
        std::string out(n, '\0');
        size_t done = 0;
        while (done < n)
        {
            const ssize_t got = ::read(_fd, out.data() + done, n - done);
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        out.resize(done);
        return out;
    }

    uint32_t receiveWord()
    {
        const std::string bytes = receive(4);
        uint32_t value = 0;
        std::memcpy(&value, bytes.data(), std::min<size_t>(4, bytes.size()));
        return value;
    }

    /// A whole rewrite reply: the count and each item with its length word.
    std::string rewriteReply()
    {
        const uint32_t count = receiveWord();
        std::string out = word(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t length = receiveWord();
            out += word(length) + receive(length & 0x7fffffffu);
        }
        return out;
    }

    /// A whole description reply: its length word and what it counts.
    std::string descriptionReply()
    {
        const uint32_t length = receiveWord();
        return word(length) + receive(length);
    }

    /// True when the server has closed the connection.
    bool closedByServer() { return receive(1).empty(); }

    /// Waits, up to the receive timeout, for the server to close the
    /// connection; false when it is still open then (or sent bytes).
    bool closedByServerInTime()
    {
        char byte;
        const ssize_t got = ::read(_fd, &byte, 1);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }

    int fd() const { return _fd; }

private:
    int _fd = -1;
    bool _connected = false;
};

}
