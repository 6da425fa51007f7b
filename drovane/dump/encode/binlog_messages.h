#pragma once
// The message side of a dump job: query, rows, XID and table-map events
// become query, row, commit and GTID messages for the controller.
//
// Rows are gathered per statement and sent as one row message. A statement
// may touch several tables (multi-table UPDATE and DELETE, triggers,
// INSERT ... ON DUPLICATE KEY UPDATE): every rows event is matched to its own
// table through the table id of the table maps, and the gathered rows are
// sent whenever the table or the kind of row changes, and at the statement
// end.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/decode/row_decoder.h"
#include "dump/decode/table_filter.h"
#include "dump/encode/message_sink.h"
#include "dump/status.h"
#include "dump/stream/mysql_client.h"

struct st_mariadb_rpl_event;

namespace dump
{

class RowTextWorkers;

struct MessageSettings
{
    ServerAddress server; // for the column catalogue query
    bool hexBlob = false;
    std::string dumpTables; // the table filter
    // A statement's rows are sent as one message; past this many bytes of
    // values the gathered rows go out early, so that a huge statement neither
    // outgrows the 32-bit frame length nor holds much memory: the values are
    // held up to three times while their message is built and written, and the
    // agent stays well under 64 MiB whatever the statement.
    size_t maxGatheredBytes = size_t(8) << 20;
};

// Restores the statement of a compressed query event (zlib behind a header
// byte holding the size of the big-endian uncompressed length).
Status DecompressQuery(std::string_view compressed, std::string & out);

class BinlogMessages
{
public:
    BinlogMessages(MessageSettings settings, LayoutMap & layouts);
    ~BinlogMessages();

    // Handles one event; `gtid` and `binlogFile` are the texts the messages
    // carry. An error ends the job (a malformed event, a layout that does not
    // fit the table, a failed layout query).
    Status dumpToSql(const st_mariadb_rpl_event & event, std::string_view gtid, std::string_view binlogFile,
                     MessageSink & sink);

private:
    // One table as its table map describes it, with the filter's decision.
    struct MappedTable
    {
        std::string schema, table, key;
        bool skip = false;
        TableColumns columns;
        bool hasSignedness = false;
        std::vector<uint8_t> typeCodes;
        // The columns as the decoder reads them under `decodeLayout`: what the
        // layout and the catalogue add to the table map. Worked out once per
        // statement and layout, not per rows event.
        LayoutPtr decodeLayout;
        std::shared_ptr<const TableColumns> decodeColumns;
    };
    // The rows gathered for one table and kind of row.
    struct PendingRows
    {
        bool active = false;
        std::string key, schema, table;
        uint8_t kind = 0;
        LayoutPtr layout;
    };

    Status dealQueryEvent(const st_mariadb_rpl_event & event, MessageSink & sink);
    Status dealExecuteLoadEvent(const st_mariadb_rpl_event & event, MessageSink & sink);
    Status dealXidEvent(MessageSink & sink);
    Status dealTableMapEvent(const st_mariadb_rpl_event & event);
    Status fetchColumnName(const MappedTable & mapped);
    // Reads the table's rows from the column catalogue (cached per table).
    Status catalogColumns(const MappedTable & mapped, const std::vector<ColumnParam> *& columns);
    // Signedness, old-form fractions and fixed binary types (whose trailing
    // zero bytes the binlog drops), which the table map does not carry.
    Status completeColumns(const MappedTable & mapped, TableColumns & columns);
    Status dealRowsEvent(const st_mariadb_rpl_event & event, uint8_t kind, MessageSink & sink);
    Status gatherRows(const st_mariadb_rpl_event & event, MappedTable & mapped, uint8_t kind, MessageSink & sink);
    // The columns the decoder reads `mapped`'s rows with under `layout`.
    Status decodeColumns(MappedTable & mapped, const LayoutPtr & layout);
    void sendGtid(MessageSink & sink);

    // Gathered rows: the texts of the statement's rows events, some of them
    // still with the workers, taken back in order.
    bool startWorkers();
    Status takeOldestRows(MessageSink & sink);
    Status drainWorkers(MessageSink & sink);
    // Counts rows just appended; past the size bound they go out at once.
    void addRows(uint32_t images, MessageSink & sink);
    bool hasPendingRows() const;
    // Takes back every event from the workers and sends the gathered rows.
    Status flushRows(MessageSink & sink);
    // Sends the rows gathered so far as one row message.
    void sendRows(MessageSink & sink);
    Status layoutError(std::string message);

    MessageSettings settings_;
    LayoutMap & layouts_;
    TableFilter filter_;
    std::map<uint64_t, MappedTable> tables_; // by table id, for the current statement
    // What the column catalogue says per table key; emptied by DDL.
    ColumnCatalog catalog_;
    bool isSkipDT_ = false; // decision of the latest table map

    PendingRows pending_;
    std::string rowBuf_;
    uint32_t rowNum_ = 0;
    uint8_t rowEventType_ = 0;
    std::vector<RowImage> images_;
    std::unique_ptr<RowTextWorkers> workers_; // started with the first large statement
    std::string tmpBuf_;
    std::string evBuf_;
    std::string gtid_, binlogFile_; // of the event being handled
};

} // namespace dump
