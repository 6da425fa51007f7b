/*
 * Streams binlog events from a MariaDB server as a replica: Connect opens the connection, Start
 * sets the session variables, configures the client's replication handle and begins the dump, and
 * Fetch hands out events one by one until the server, an error or Cancel ends the stream. Fetch
 * skips heartbeats. When the client refuses a LOAD DATA block event, Fetch rebuilds it from the
 * packet still in the client's network buffer into a struct allocated here, freed by EventDeleter.
 * AwaitFirstEvent keeps the first answer in pending_ for the next Fetch. Close frees the handle
 * and, after a Cancel, kills the server's dump thread over a second connection.
 */
#include "dump/stream/binlog_stream.h"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include <errmsg.h>
#include <mysql.h>
#include <ma_pvio.h>
#include <mariadb_rpl.h>
#include <zlib.h>

namespace dump
{
namespace
{

// The host name this replica reports when it registers.
std::string reportHost()
{
    char name[256] = {};
    // The buffer starts zeroed and gethostname gets one byte less than its size, so a name cut off
    // at the end still ends in a NUL; a failure or an empty name falls back to a fixed name.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "drovane";
    return name;
}

constexpr size_t kCommonHeaderLen = 19; // binlog format 4
constexpr size_t kChecksumLen = 4;
constexpr size_t kRotatePositionLen = 8;

// The event's header and body as received, or empty when the client's
// offsets do not lie inside what it received.
std::string_view eventBytes(const st_mariadb_rpl_event & ev)
{
    // Checking raw_data_ofs first keeps raw_data_size - raw_data_ofs from wrapping below zero in
    // the second test.
    if (ev.raw_data == nullptr || ev.raw_data_ofs > ev.raw_data_size
        || ev.event_length > ev.raw_data_size - ev.raw_data_ofs)
        return {};
    return {reinterpret_cast<const char *>(ev.raw_data) + ev.raw_data_ofs, ev.event_length};
}

// Whether the event ends with the CRC32 of the bytes before it. Rotate events
// carry one when the server checksums its binlog, the artificial first one
// as well; the chance that a file name ends in its own checksum is 2^-32.
bool endsWithChecksum(std::string_view event)
{
    // An event shorter than a common header plus four bytes cannot hold a body and a checksum; the
    // empty view of eventBytes also fails here.
    if (event.size() < kCommonHeaderLen + kChecksumLen)
        return false;
    const auto * bytes = reinterpret_cast<const unsigned char *>(event.data());
    size_t body = event.size() - kChecksumLen;
    uint32_t stored = uint32_t(bytes[body]) | uint32_t(bytes[body + 1]) << 8 | uint32_t(bytes[body + 2]) << 16
        | uint32_t(bytes[body + 3]) << 24;
    // zlib's crc32 starting from 0 over every byte before the last four, compared with those four
    // read least significant first.
    return stored == ::crc32(0L, bytes, static_cast<uInt>(body));
}

// The common header length the format description announced.
size_t headerLength(const st_mariadb_rpl_event & ev)
{
    // A header length below 19 is not taken from the format description; the format-4 length is
    // used instead.
    if (ev.rpl != nullptr && ev.rpl->fd_header_len >= kCommonHeaderLen)
        return ev.rpl->fd_header_len;
    return kCommonHeaderLen;
}

} // namespace

Status RotateFromEvent(const st_mariadb_rpl_event & ev, RotateTarget & out)
{
    std::string_view event = eventBytes(ev);
    const size_t header = headerLength(ev);
    // An empty view from eventBytes fails here as well, so later reads need no separate null
    // check.
    if (event.size() < header + kRotatePositionLen)
        return Status::Error("rotate event of " + std::to_string(ev.event_length) + " bytes is truncated");
    // The checksum is cut off before the file name is taken, so it never becomes part of the name.
    if (endsWithChecksum(event))
        event.remove_suffix(kChecksumLen);
    const auto * post = reinterpret_cast<const unsigned char *>(event.data() + header);
    out.position = 0;
    // The 8 position bytes are little-endian: the loop runs from the last byte down, shifting each
    // in; bytes 04 00 00 00 00 00 00 00 give position 4.
    for (size_t i = kRotatePositionLen; i-- > 0;)
        out.position = out.position << 8 | post[i];
    out.file.assign(event.substr(header + kRotatePositionLen));
    if (out.file.empty() || out.file.find('\0') != std::string::npos)
        return Status::Error("rotate event without a valid file name");
    return Status::Ok();
}

Status LoadBlockFromEvent(const st_mariadb_rpl_event & ev, LoadBlock & out)
{
    // Whether the server checksums its binlog is taken from the replication handle, so an event
    // without one counts as unchecksummed.
    const bool checksummed = ev.rpl != nullptr && ev.rpl->use_checksum;
    return ReadLoadBlock(eventBytes(ev), headerLength(ev), checksummed, out);
}

void EventDeleter::operator()(st_mariadb_rpl_event * event) const
{
    // Events the client decoded go back to the client's own free function; events built in
    // takeLoadBlock own both the struct and raw_data, each allocated with new.
    if (!decodedHere)
    {
        mariadb_free_rpl_event(event);
        return;
    }
    if (event != nullptr)
        delete[] event->raw_data;
    delete event;
}

BinlogStream::~BinlogStream()
{
    Close();
}

Status BinlogStream::Connect(const StreamSettings & settings)
{
    // The settings are stored before they are checked, since Start and killServerThread read
    // settings_ later.
    settings_ = settings;
    if (settings.serverId == 0)
        return Status::Error("server id 0 cannot register as a replica");
    if (cancelled())
        return Status::Error("binlog stream cancelled");
    // The connection is opened with no default database.
    return connection_.Open(settings.server, "", settings.timeouts);
}

Status BinlogStream::Start(const GtidSet & gtids)
{
    if (!connection_.isOpen())
        return Status::Error("not connected");
    // The set is rendered from parsed numbers, so only digits, "-" and "," reach
    // the statement. The heartbeat keeps an idle stream inside the read timeout.
    unsigned long long heartbeatNs = settings_.heartbeatSeconds * 1000000000ULL;
    // These variables must be set on the connection before mariadb_rpl_open sends the dump
    // request; the server reads the start GTIDs and checksum setting from them.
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
    // The filename option takes a writable char pointer, so an empty static array is passed with
    // length 0; together with start position 4 the dump position comes from @slave_connect_state.
    static char kNoFile[] = "";
    bool optionsSet
        = mariadb_rpl_optionsv(rpl_, MARIADB_RPL_SERVER_ID, static_cast<unsigned int>(settings_.serverId)) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_FILENAME, kNoFile, static_cast<size_t>(0)) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_START, 4UL) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_FLAGS, 0U) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_UNCOMPRESS, 1U) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_HOST, host.c_str()) == 0
        && mariadb_rpl_optionsv(rpl_, MARIADB_RPL_PORT, 0U) == 0;
    // On a failed option rpl_ stays allocated; Close frees it.
    if (!optionsSet)
        return Status::Error("cannot configure the replication handle");
    if (mariadb_rpl_open(rpl_) != 0)
        return fetchError().Wrap("start binlog dump");
    return Status::Ok();
}

Status BinlogStream::AwaitFirstEvent()
{
    // Fetch receives pending_ itself: its reset and pending check see the same empty pointer, so
    // it reads from the server and the event ends up in pending_.
    return Fetch(pending_);
}

bool BinlogStream::packetBuffered() const
{
    // The client reads small packets through a read-ahead cache of its
    // connection; what is left there has already left the socket.
    MYSQL * mysql = connection_.handle();
    const MARIADB_PVIO * pvio = mysql != nullptr ? mysql->net.pvio : nullptr;
    // Bytes remain when the read position has not reached the end of the cache.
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
    event.reset();
    // A kept first event is handed out without touching the connection, unless the stream was
    // cancelled meanwhile.
    if (pending_ && !cancelled())
    {
        event = std::move(pending_);
        return Status::Ok();
    }
    if (rpl_ == nullptr)
        return Status::Error("binlog stream not started");
    // The read timeout in seconds becomes milliseconds for beforeWait; with no socket to wait on
    // (fd -1) the limit passed is 0.
    const std::chrono::milliseconds limit = std::chrono::seconds(settings_.timeouts.readSeconds);
    while (!cancelled())
    {
        // beforeWait runs only when the next packet is not already buffered, since otherwise a
        // wait on the socket could block while the data sits in the client.
        if (beforeWait && !packetBuffered())
        {
            const int fd = waitSocket();
            if (!beforeWait(fd, fd < 0 ? std::chrono::milliseconds(0) : limit))
                return Status::Error("binlog stream cancelled");
        }
        EventPtr next(mariadb_rpl_fetch(rpl_, nullptr));
        if (!next)
        {
            // A null fetch may be a refused LOAD DATA block; takeLoadBlock fills `next` only then,
            // and every other null result becomes the error of fetchError.
            Status block = takeLoadBlock(next);
            if (!block.ok() || !next)
                return block.ok() ? fetchError() : block;
        }
        // Heartbeats are dropped and the loop goes back to waiting, running beforeWait again.
        if (next->event_type == HEARTBEAT_LOG_EVENT)
            continue;
        event = std::move(next);
        return Status::Ok();
    }
    // Reached only by cancellation, which fetchError reports as such.
    return fetchError();
}

std::string_view BinlogStream::lastPacketEvent() const
{
    MYSQL * mysql = connection_.handle();
    if (mysql == nullptr || rpl_ == nullptr)
        return {};
    const NET & net = mysql->net;
    // The read position must lie inside the packet buffer, or the buffer holds nothing this can
    // read.
    if (net.buff == nullptr || net.read_pos < net.buff || net.read_pos >= net.buff_end)
        return {};
    // An OK byte, with semi-sync its indicator and flags, then the event.
    const size_t skip = rpl_->is_semi_sync ? 3 : 1;
    const size_t room = static_cast<size_t>(net.buff_end - net.read_pos);
    if (room < skip + kCommonHeaderLen || net.read_pos[0] != 0)
        return {};
    const unsigned char * event = net.read_pos + skip;
    // The event length sits at header offset 9, after the 4-byte timestamp, type byte and 4-byte
    // server id, little-endian: bytes 2A 00 00 00 give 42.
    const size_t length
        = uint32_t(event[9]) | uint32_t(event[10]) << 8 | uint32_t(event[11]) << 16 | uint32_t(event[12]) << 24;
    if (length > room - skip)
        return {};
    return {reinterpret_cast<const char *>(event), length};
}

Status BinlogStream::takeLoadBlock(EventPtr & event)
{
    MYSQL * mysql = connection_.handle();
    // A nonzero code implies a non-null handle, which the later error reset relies on.
    const unsigned refused = mysql != nullptr ? mysql_errno(mysql) : 0;
    // Only the two refusals of an unparsed binlog event are examined; on any other error `event`
    // stays empty and Fetch reports the error.
    if (cancelled() || (refused != CR_BINLOG_ERROR && refused != CR_UNKNOWN_BINLOG_EVENT))
        return Status::Ok();
    const std::string_view bytes = lastPacketEvent();
    EventHeader header;
    if (!ReadEventHeader(bytes, header).ok()
        || (header.type != kBeginLoadQueryEventType && header.type != kAppendBlockEventType))
        return Status::Ok();
    // The bytes are copied because the network buffer is reused by the next read;
    // EventDeleter{true} frees them with delete[].
    EventPtr own(new st_mariadb_rpl_event{}, EventDeleter{true});
    own->raw_data = new unsigned char[bytes.size()];
    std::memcpy(own->raw_data, bytes.data(), bytes.size());
    own->raw_data_size = bytes.size();
    own->event_type = static_cast<mariadb_rpl_event>(header.type);
    own->timestamp = header.timestamp;
    own->server_id = header.serverId;
    own->event_length = header.eventLength;
    own->next_event_pos = header.nextPosition;
    own->flags = header.flags;
    // Setting rpl lets headerLength and LoadBlockFromEvent use the format description's header
    // length and checksum setting.
    own->rpl = rpl_;
    LoadBlock block;
    Status read = LoadBlockFromEvent(*own, block);
    if (!read.ok())
    {
        // The event's start is its next position minus its length, or 0 when that would go below
        // zero.
        const uint32_t start = header.nextPosition >= header.eventLength ? header.nextPosition - header.eventLength : 0;
        return read.Wrap("event at log position " + std::to_string(start));
    }
    own->event.begin_load_query.file_id = block.fileId;
    // The block data begins after the common header and the 4-byte file id.
    own->event.begin_load_query.data = own->raw_data + headerLength(*own) + sizeof(uint32_t); // past the file id
    // The client's refusal of this event is answered.
    mysql->net.last_errno = 0;
    mysql->net.last_error[0] = '\0';
    std::strcpy(mysql->net.sqlstate, "00000");
    rpl_clear_error(rpl_);
    event = std::move(own);
    return Status::Ok();
}

Status BinlogStream::fetchError() const
{
    // Order matters: a cancellation is reported first, then a client connection error, then a
    // replication handle error; none of them means the server ended the stream.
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
    // The flag is set before the socket is shut down, so a Fetch woken by the shutdown finds it
    // cancelled.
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
    // Clearing rpl_ makes the destructor's second Close skip the handle.
    rpl_ = nullptr;
    connection_.Close();
    if (dumpThread != 0)
        killServerThread(dumpThread);
}

void BinlogStream::killServerThread(unsigned long id)
{
    MysqlConnection killer;
    // A separate short-lived connection with 5-second timeouts; its outcome is ignored, so Close
    // does not fail when the kill does.
    ClientTimeouts quick{5, 5, 5};
    if (killer.Open(settings_.server, "", quick).ok())
    {
        (void)killer.Execute("KILL CONNECTION " + std::to_string(id));
    }
}

} // namespace dump
