/*
 * Streams replication events from a MariaDB server as a registered replica, using the client
 * library's rpl API. Connect stores the settings and opens the connection. Start sets session
 * variables on that same connection (GTID start state, checksum, heartbeat), then creates,
 * configures and opens the replication handle. AwaitFirstEvent and Fetch then read events and skip
 * heartbeats; the event AwaitFirstEvent reads is parked in pending_ and handed out by the next
 * Fetch. Cancel sets an atomic flag that Connect, Fetch and Close check, and shuts the connection
 * down; Close frees everything and, after a cancel, kills the server's dump thread.
 */
#include "dump/binlog_stream.h"

#include <unistd.h>

#include <mysql.h>
#include <ma_pvio.h>
#include <mariadb_rpl.h>

namespace dump
{
namespace
{

// The host name this replica reports when it registers.
std::string reportHost()
{
    char name[256] = {};
    // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
    // terminated even if it is cut short.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "drovane";
    return name;
}

} // namespace

void EventDeleter::operator()(st_mariadb_rpl_event * event) const
{
    mariadb_free_rpl_event(event);
}

BinlogStream::~BinlogStream()
{
    Close();
}

Status BinlogStream::Connect(const StreamSettings & settings)
{
    // Settings are kept even when the call is refused, since Start, Fetch and killServerThread
    // read settings_ later.
    settings_ = settings;
    if (settings.serverId == 0)
        return Status::Error("server id 0 cannot register as a replica");
    if (cancelled())
        return Status::Error("binlog stream cancelled");
    return connection_.Open(settings.server, "", settings.timeouts);
}

Status BinlogStream::Start(const GtidSet & gtids)
{
    if (!connection_.isOpen())
        return Status::Error("not connected");
    // The set is rendered from parsed numbers, so only digits, "-" and "," reach
    // the statement. The heartbeat keeps an idle stream inside the read timeout.
    unsigned long long heartbeatNs = settings_.heartbeatSeconds * 1000000000ULL;
    // These variables must be set on the connection before the dump starts, because the dump is
    // opened on this same connection handle.
    Status session
        = connection_.Execute("SET @mariadb_slave_capability=4, @slave_connect_state='" + gtids.String()
                              + "', @master_binlog_checksum=@@global.binlog_checksum, @master_heartbeat_period="
                              + std::to_string(heartbeatNs));
    if (!session.ok())
        return session.Wrap("set up replication session");

    rpl_ = mariadb_rpl_init(connection_.handle());
    if (rpl_ == nullptr)
        return Status::Error("cannot create the replication handle");
    std::string host = reportHost();
    static char kNoFile[] = "";
    // The && chain stops at the first option that fails, and every failure gives the same generic
    // error.
    bool optionsSet
        = mariadb_rpl_optionsv(rpl_, MARIADB_RPL_SERVER_ID, static_cast<unsigned int>(settings_.serverId)) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_FILENAME, kNoFile, static_cast<size_t>(0)) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_START, 4UL) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_FLAGS, 0U) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_UNCOMPRESS, 1U) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_HOST, host.c_str()) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_PORT, 0U) == 0;
    if (!optionsSet)
        return Status::Error("cannot configure the replication handle");
    // fetchError picks the connection's or the handle's error message for the failed open.
    if (mariadb_rpl_open(rpl_) != 0)
        return fetchError().Wrap("start binlog dump");
    return Status::Ok();
}

Status BinlogStream::AwaitFirstEvent()
{
    // Blocks until the first non-heartbeat event arrives. The event is parked in pending_ so the
    // next Fetch returns it without reading.
    return Fetch(pending_);
}

bool BinlogStream::packetBuffered() const
{
    // The client reads small packets through a read-ahead cache of its
    // connection; what is left there has already left the socket.
    MYSQL * mysql = connection_.handle();
    const MARIADB_PVIO * pvio = mysql != nullptr ? mysql->net.pvio : nullptr;
    // Unread bytes remain while cache_pos is short of the cache's end. Waiting on the socket then
    // could block even though a packet is already in hand, so Fetch skips the wait.
    return pvio != nullptr && pvio->cache != nullptr && pvio->cache_pos < pvio->cache + pvio->cache_size;
}

int BinlogStream::waitSocket() const
{
    MYSQL * mysql = connection_.handle();
    // A TLS layer keeps decrypted bytes of its own.
    if (mysql == nullptr || mysql_get_ssl_cipher(mysql) != nullptr)
        return -1;
    return static_cast<int>(mysql_get_socket(mysql));
}

Status BinlogStream::Fetch(EventPtr & event, const BeforeWait & beforeWait)
{
    // Cleared first, so on any error the caller holds no stale event.
    event.reset();
    // After a cancel the pending event is not handed out. The loop below is skipped, and
    // fetchError reports the cancellation.
    if (pending_ && !cancelled())
    {
        event = std::move(pending_);
        return Status::Ok();
    }
    if (rpl_ == nullptr)
        return Status::Error("binlog stream not started");
    // For example, readSeconds 30 gives a 30000 ms wait limit.
    const std::chrono::milliseconds limit = std::chrono::seconds(settings_.timeouts.readSeconds);
    while (!cancelled())
    {
        if (beforeWait && !packetBuffered())
        {
            const int fd = waitSocket();
            if (!beforeWait(fd, fd < 0 ? std::chrono::milliseconds(0) : limit))
                return Status::Error("binlog stream cancelled");
        }
        EventPtr next(mariadb_rpl_fetch(rpl_, nullptr));
        if (!next)
            return fetchError();
        // Each heartbeat is freed by EventPtr as next goes out of scope, and reading continues.
        if (next->event_type == HEARTBEAT_LOG_EVENT)
            continue;
        event = std::move(next);
        return Status::Ok();
    }
    return fetchError();
}

Status BinlogStream::fetchError() const
{
    // Cancellation is checked first, so errors caused by Shutdown are reported as a cancel rather
    // than as a connection failure.
    if (cancelled())
        return Status::Error("binlog stream cancelled");
    MYSQL * mysql = connection_.handle();
    if (mysql != nullptr && mysql_errno(mysql) != 0)
        return Status::Error(connection_.lastError());
    if (rpl_ != nullptr && mariadb_rpl_errno(rpl_) != 0)
    {
        return Status::Error(std::string(mariadb_rpl_error(rpl_)) + " (errno " + std::to_string(mariadb_rpl_errno(rpl_))
                             + ")");
    }
    return Status::Error("binlog stream ended by the server");
}

void BinlogStream::Cancel()
{
    // The flag is set before Shutdown, so a fetch that fails because of the shutdown already sees
    // cancelled() as true.
    cancelled_.store(true);
    connection_.Shutdown();
}

void BinlogStream::Close()
{
    pending_.reset();
    // The server's dump thread of a cancelled stream would notice the closed
    // connection only at its next heartbeat; end it now.
    unsigned long dumpThread = cancelled() && connection_.isOpen() ? mysql_thread_id(connection_.handle()) : 0;
    if (rpl_ != nullptr)
        mariadb_rpl_close(rpl_);
    rpl_ = nullptr;
    connection_.Close();
    if (dumpThread != 0)
        killServerThread(dumpThread);
}

void BinlogStream::killServerThread(unsigned long id)
{
    // A second connection with 5-second timeouts. If it fails to open, or the KILL fails, nothing
    // is reported.
    MysqlConnection killer;
    ClientTimeouts quick{5, 5, 5};
    if (killer.Open(settings_.server, "", quick).ok())
    {
        (void)killer.Execute("KILL CONNECTION " + std::to_string(id));
    }
}

} // namespace dump
