#pragma once
// One dump job: a BinlogParser registers with a MariaDB server as a replica,
// streams the binlog from a MariaDB GTID set and either prints every event
// (standalone mode) or turns the events into the controller's messages. It
// keeps the current GTID and binlog file name, which every message carries.
//
// Lifecycle: NewBinlogParser -> Init (caller's thread) -> Run (the job's
// thread, until the stream fails or is cancelled) -> Close.

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/encode/binlog_messages.h"
#include "dump/encode/message_sink.h"
#include "dump/print/event_printer.h"
#include "dump/status.h"
#include "dump/stream/binlog_stream.h"
#include "dump/stream/gtid_set.h"

namespace dump
{

struct BinlogParserConfig
{
    std::string Host;
    std::uint16_t Port = 3306;
    std::string User;
    std::string Password;
    std::uint32_t Serverid = 0;
    std::string Binlogfile;     // reported until the first rotate event
    std::int64_t BinlogPos = 4; // kept, not used: the stream starts from the GTID set
    std::string BinlogGtid;     // MariaDB GTID set; empty is the empty set
    bool DumpStdout = false;    // standalone: print events instead of sending messages
    bool HexBlob = false;
    std::string DumpTables; // table filter
};

class BinlogParser
{
public:
    explicit BinlogParser(BinlogParserConfig cfg);
    ~BinlogParser();
    BinlogParser(const BinlogParser &) = delete;
    BinlogParser & operator=(const BinlogParser &) = delete;

    // Applies the job's layouts, parses the GTID set (an invalid set is refused
    // before anything is sent to the server) and starts the stream. Failures
    // are printed on standard output and returned.
    Status Init(const std::vector<ColumnStatMsg> & layouts);

    // The event loop. Returns only when the stream fails or `stop` is
    // requested (another thread may request it at any time; a blocked read
    // then returns at once). `sink` receives the messages; null in standalone
    // mode.
    Status Run(std::stop_token stop, MessageSink * sink);

    // Applies layout changes from an answer to a query message; safe from the
    // connection's reader thread while Run is active.
    void ApplyLayoutChanges(const std::vector<ColumnStatMsg> & changes);

    // Closes the replication client. Safe from any thread: while Run is active
    // it only cancels the stream, and Run frees the client on its way out.
    void Close();

    const MariadbGtid & curGtid() const { return curGtid_; }
    const std::string & curBinlogFile() const { return curBinlogFile_; }

private:
    // One event: track GTID and file, then print it or hand it to dumpToSql.
    Status handleEvent(EventPtr event, MessageSink * sink);
    // Message side (socket mode): query, rows and XID events become messages
    // for `sink` (see BinlogMessages).
    Status dumpToSql(const st_mariadb_rpl_event & event, MessageSink * sink);

    BinlogStream stream_;
    BinlogParserConfig cfg_;
    MariadbGtid curGtid_;
    std::string curBinlogFile_;
    LayoutMap tbColumnParamMap_;
    BinlogMessages messages_; // uses tbColumnParamMap_
    EventPrinter printer_;

    std::mutex lifecycleMutex_; // guards running_ and closeRequested_
    bool running_ = false;
    bool closeRequested_ = false;
};

// Copies the settings; nothing is connected until Init.
std::unique_ptr<BinlogParser> NewBinlogParser(const BinlogParserConfig & cfg);

} // namespace dump
