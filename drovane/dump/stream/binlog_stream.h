#pragma once
// The replication stream: registers with a MariaDB server as a replica,
// starts the binlog dump from a MariaDB GTID set and hands out the decoded
// events one at a time, with their headers. Built on MariaDB Connector/C.
//
// Threads: Connect, Start, Fetch and Close run on the thread that owns the
// stream; Cancel may be called from any thread and makes a blocked Fetch
// return an error (it shuts the socket down and never frees the handle).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dump/status.h"
#include "dump/stream/gtid_set.h"
#include "dump/stream/load_block.h"
#include "dump/stream/mysql_client.h"

struct st_mariadb_rpl;
struct st_mariadb_rpl_event;

namespace dump
{

// Frees an event: the client's own, or one drovane decoded itself (see
// BinlogStream::Fetch), whose struct and bytes were allocated here.
struct EventDeleter
{
    bool decodedHere = false;
    void operator()(st_mariadb_rpl_event * event) const;
};
// One decoded event; owns its memory.
using EventPtr = std::unique_ptr<st_mariadb_rpl_event, EventDeleter>;

// What a rotate event says: the next event is at `position` of `file`.
struct RotateTarget
{
    std::uint64_t position = 0;
    std::string file;
};

// Reads a rotate event from its own bytes: the common header, the 8-byte
// position and the file name up to the end of the event, less the CRC32
// checksum when the event carries one. Every read is checked against the
// received event; a malformed event is an error.
Status RotateFromEvent(const st_mariadb_rpl_event & event, RotateTarget & out);

// Reads a BEGIN_LOAD_QUERY or APPEND_BLOCK event from its own bytes (see
// ReadLoadBlock); a malformed event is an error.
Status LoadBlockFromEvent(const st_mariadb_rpl_event & event, LoadBlock & out);

struct StreamSettings
{
    ServerAddress server;
    std::uint32_t serverId = 0; // the id this replica registers under (not 0)
    ClientTimeouts timeouts;    // readSeconds bounds the wait for any event
    unsigned heartbeatSeconds = 5;
};

class BinlogStream
{
public:
    BinlogStream() = default;
    ~BinlogStream();
    BinlogStream(const BinlogStream &) = delete;
    BinlogStream & operator=(const BinlogStream &) = delete;

    // Connects to the server with the settings' credentials.
    Status Connect(const StreamSettings & settings);
    // Registers as a replica and starts the dump after the GTIDs of `gtids`.
    // Errors the server finds with the GTID set (unknown or purged) arrive on
    // the first Fetch.
    Status Start(const GtidSet & gtids);
    // Waits for the server's first answer after Start, which comes at once: an
    // event (kept for the next Fetch) or the error that refuses the start,
    // such as an unknown GTID.
    Status AwaitFirstEvent();
    // Called before Fetch would wait on the connection's socket `fd` for the
    // next packet (-1 when the client may hold bytes the socket does not show,
    // as under TLS), with the longest time a read may block; false gives up
    // the fetch as cancelled.
    using BeforeWait = std::function<bool(int fd, std::chrono::milliseconds limit)>;

    // Blocks for the next event. Heartbeats are consumed here. The blocks of a
    // LOAD DATA file, which the client cannot parse (it reads a
    // BEGIN_LOAD_QUERY block as text ending in a NUL byte and knows no
    // APPEND_BLOCK event), are decoded here from the packet it received; any
    // other event it cannot parse is an error. The stream's end,
    // a lost or silent server and a cancellation are errors. `beforeWait`, if
    // given, runs before every wait for the server, heartbeats included.
    Status Fetch(EventPtr & event, const BeforeWait & beforeWait = {});
    // Thread-safe: makes a blocked or later Fetch fail.
    void Cancel();
    bool cancelled() const { return cancelled_.load(); }
    // Frees the replication handle and the connection (owner thread only).
    void Close();

private:
    Status fetchError() const;
    // After the client refused the packet it just read: decodes the LOAD DATA
    // block event in it into `event`, which stays empty when the packet holds
    // no such event; a malformed block is an error.
    Status takeLoadBlock(EventPtr & event);
    // The event bytes of the packet the client read last, or empty.
    std::string_view lastPacketEvent() const;
    // Whether the client holds bytes of the next packet already, so that
    // reading it does not wait on the socket.
    bool packetBuffered() const;
    // The socket to wait on for the next packet, or -1 (see BeforeWait).
    int waitSocket() const;
    void killServerThread(unsigned long id);

    StreamSettings settings_;
    MysqlConnection connection_;
    st_mariadb_rpl * rpl_ = nullptr;
    EventPtr pending_; // fetched by AwaitFirstEvent, not yet handed out
    std::atomic<bool> cancelled_{false};
};

} // namespace dump
