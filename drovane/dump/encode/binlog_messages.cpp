/*
 * Turns MariaDB replication events, given one by one to dumpToSql, into messages for a
 * MessageSink, each carrying the event's GTID and binlog file. Statements become query messages
 * and XID events become XID messages. Table maps record each table id's schema, table, filter
 * decision and column types in tables_ until the statement ends, and keep the shared LayoutMap
 * current, from the server catalogue when a table has no layout. Rows of one table and kind gather
 * in rowBuf_ and go out as one row message when the table or kind changes, the statement ends, a
 * query or XID arrives, or maxGatheredBytes is reached.
 */
#include "dump/encode/binlog_messages.h"

#include <fmt/format.h>
#include <mysql.h>
#include <mariadb_rpl.h>
#include <zlib.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "dump/ascii_text.h"
#include "dump/decode/value_text.h"
#include "dump/dump_log.h"
#include "dump/encode/payload.h"
#include "dump/encode/row_workers.h"

namespace dump
{

namespace
{

// Row message kind of a rows event type, or 0 for other events.
uint8_t rowKind(unsigned type)
{
    switch (type)
    {
        case 20:
        case 23:
        case 30:
        case 166:
        case 169:
            return kRowKindWrite;
        case 21:
        case 24:
        case 31:
        case 167:
        case 170:
            return kRowKindUpdate;
        case 22:
        case 25:
        case 32:
        case 168:
        case 171:
            return kRowKindDelete;
        default:
            return 0;
    }
}

std::string_view view(const MARIADB_STRING & s)
{
    // A null str gives an empty view, whatever length says.
    return s.str ? std::string_view(s.str, s.length) : std::string_view();
}

// No table statement touches more tables than this; a stream that maps more
// without ending the statement is not a MariaDB binlog.
constexpr size_t kMaxMappedTables = 1 << 16;
// zlib never expands more than about a thousand times.
constexpr uint64_t kMaxInflation = 1032;
// 1 GiB is the largest statement DecompressQuery will inflate.
constexpr uint64_t kMaxStatementBytes = 1u << 30;

// Workers for the rows of large statements, and what they may hold at once.
constexpr size_t kMaxRowWorkers = 3;
// These bound what is queued to the workers at once: 16 events and 4 MiB of event rows. gatherRows
// takes results back before submitting beyond them.
constexpr size_t kMaxWorkerEvents = 16;
constexpr size_t kMaxWorkerBytes = size_t(4) << 20;
// A larger event is decoded on the job task rather than copied.
constexpr size_t kMaxWorkerEventBytes = size_t(1) << 20;

} // namespace

Status DecompressQuery(std::string_view compressed, std::string & out)
{
    out.clear();
    // The first byte needs its top bit set. Its lowest three bits give how many length bytes
    // follow (1 to 4), and the bits under mask 0x70 must be zero.
    if (compressed.empty() || !(static_cast<uint8_t>(compressed[0]) & 0x80))
        return Status::Error("compressed query event without its header");
    const uint8_t header = static_cast<uint8_t>(compressed[0]);
    const size_t lengthBytes = header & 0x07;
    if ((header & 0x70) != 0)
        return Status::Error("compressed query event with an unknown algorithm");
    if (lengthBytes < 1 || lengthBytes > 4 || compressed.size() < 1 + lengthBytes)
        return Status::Error("compressed query event with a bad length");
    uint64_t length = 0;
    // The length is big-endian: a header of 0x82 followed by 0x01 0x00 gives lengthBytes 2 and
    // length 256, and the body starts at byte 3.
    for (size_t k = 1; k <= lengthBytes; ++k)
        length = (length << 8) | static_cast<uint8_t>(compressed[k]);
    std::string_view body = compressed.substr(1 + lengthBytes);
    // The claim is bounded before anything is allocated: at most 1 GiB, and at most body*1032+64,
    // so a 10-byte body may claim no more than 10384 bytes.
    if (length > kMaxStatementBytes || length > body.size() * kMaxInflation + 64)
        return Status::Error("compressed query event claims an impossible length");
    out.resize(length);
    uLongf produced = static_cast<uLongf>(length);
    int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &produced, reinterpret_cast<const Bytef *>(body.data()),
                        static_cast<uLong>(body.size()));
    // A body that inflates to fewer bytes than claimed fails too, and out is left empty on every
    // failure.
    if (rc != Z_OK || produced != length)
    {
        out.clear();
        return Status::Error(fmt::format("compressed query event does not inflate ({})", rc));
    }
    return Status::Ok();
}

BinlogMessages::BinlogMessages(MessageSettings settings, LayoutMap & layouts)
    : settings_(std::move(settings))
    , layouts_(layouts)
    , filter_(settings_.dumpTables)
    , catalog_(settings_.server)
{ }

BinlogMessages::~BinlogMessages() = default;

Status BinlogMessages::dumpToSql(const st_mariadb_rpl_event & event, std::string_view gtid, std::string_view binlogFile,
                                 MessageSink & sink)
{
    // Set for every event, including ones that send nothing, so each message carries the position
    // of the event that produced it.
    gtid_.assign(gtid);
    binlogFile_.assign(binlogFile);
    switch (event.event_type)
    {
        case QUERY_EVENT:
        case QUERY_COMPRESSED_EVENT:
            return dealQueryEvent(event, sink);
        case EXECUTE_LOAD_QUERY_EVENT:
            return dealExecuteLoadEvent(event, sink);
        case XID_EVENT:
            return dealXidEvent(sink);
        case TABLE_MAP_EVENT:
            return dealTableMapEvent(event);
        default:
            if (uint8_t kind = rowKind(event.event_type))
                return dealRowsEvent(event, kind, sink);
            // Event types not listed pass without a message.
            return Status::Ok();
    }
}

// A LOAD DATA in statement format: its statement goes out as any other
// statement the server logged as text (the file's blocks went before it).
Status BinlogMessages::dealExecuteLoadEvent(const st_mariadb_rpl_event & event, MessageSink & sink)
{
    // Gathered rows go out before the statement, so the sink sees messages in binlog order.
    Status flushed = flushRows(sink);
    if (!flushed.ok())
        return flushed;
    const st_mariadb_execute_load_query_event & load = event.event.execute_load_query;
    EncodeQueryMsg(evBuf_, view(load.schema), view(load.statement), gtid_, binlogFile_);
    sink.SendQueryMsg(evBuf_);
    return Status::Ok();
}

Status BinlogMessages::dealQueryEvent(const st_mariadb_rpl_event & event, MessageSink & sink)
{
    Status flushed = flushRows(sink);
    if (!flushed.ok())
        return flushed;
    std::string_view statement = view(event.event.query.statement);
    // BEGIN and COMMIT keep catalog_ as it is; any other statement clears it.
    if (!EqualsIgnoreCase(statement, "BEGIN") && !EqualsIgnoreCase(statement, "COMMIT"))
        catalog_.Clear(); // DDL may have changed any table
    // The client may have inflated the statement already.
    const bool inflated = event.rpl != nullptr && event.rpl->uncompress;
    if (event.event_type == QUERY_COMPRESSED_EVENT && !inflated)
    {
        Status s = DecompressQuery(statement, tmpBuf_);
        if (!s.ok())
            return s;
        statement = tmpBuf_;
    }
    EncodeQueryMsg(evBuf_, view(event.event.query.database), statement, gtid_, binlogFile_);
    sink.SendQueryMsg(evBuf_);
    return Status::Ok();
}

Status BinlogMessages::dealXidEvent(MessageSink & sink)
{
    Status flushed = flushRows(sink);
    if (!flushed.ok())
        return flushed;
    // Table ids hold only within the transaction. evBuf_ is emptied, so the XID message is sent
    // with an empty buffer.
    tables_.clear();
    evBuf_.clear();
    sink.SendXidMsg(evBuf_);
    return Status::Ok();
}

void BinlogMessages::sendGtid(MessageSink & sink)
{
    EncodeGtidMsg(evBuf_, gtid_, binlogFile_);
    sink.SendGtidMsg(evBuf_);
}

Status BinlogMessages::layoutError(std::string message)
{
    DLOG_PANIC("{}", message);
    return Status::Error(std::move(message));
}

Status BinlogMessages::dealTableMapEvent(const st_mariadb_rpl_event & event)
{
    const auto & tm = event.event.table_map;
    MappedTable mapped;
    mapped.schema.assign(view(tm.database));
    mapped.table.assign(view(tm.table));
    mapped.key = mapped.schema + "." + mapped.table;
    mapped.skip = !filter_.Passes(mapped.schema, mapped.table);
    // isSkipDT_ holds the decision of the latest table map only.
    isSkipDT_ = mapped.skip;
    // Filtered tables still get an entry in tables_, so their rows events find a map and are
    // passed over.
    if (!mapped.skip)
    { // a filtered table's columns are never decoded
        Status s = TableColumnsFromEvent(event, mapped.columns);
        if (!s.ok())
            return s.Wrap("table map event of " + mapped.key);
        mapped.hasSignedness = tm.signed_indicator != nullptr;
        for (const auto & col : mapped.columns.columns)
            mapped.typeCodes.push_back(col.type);
    }
    // A table id that is already mapped may be mapped again at the limit; only new ids count
    // against it.
    if (tables_.size() >= kMaxMappedTables && !tables_.count(tm.table_id))
        return Status::Error("too many table maps in one statement");
    const MappedTable & stored = tables_[tm.table_id] = std::move(mapped);
    if (stored.skip)
        return Status::Ok();

    LayoutPtr layout = layouts_.Get(stored.key);
    // With no layout yet, one is built from the catalogue and this event's type codes.
    if (!layout)
        return fetchColumnName(stored);
    // A different column count means the table no longer matches the stored layout; this is logged
    // at the panic level and fails the event.
    if (layout->size() != stored.typeCodes.size())
        return layoutError(
            fmt::format("get row type len {} is not equal ColumnType len {}", stored.typeCodes.size(), layout->size()));
    if (HasTypeCodes(*layout, stored.typeCodes))
        return Status::Ok(); // nothing to refresh
    // Changed type codes go into a copy that is stored as the new layout; the object layout points
    // to is not modified.
    std::vector<ColumnParam> refreshed = *layout;
    ApplyTypeCodes(refreshed, stored.typeCodes);
    layouts_.Set(stored.key, std::move(refreshed));
    return Status::Ok();
}

Status BinlogMessages::catalogColumns(const MappedTable & mapped, const std::vector<ColumnParam> *& columns)
{
    bool queried = false;
    Status read = catalog_.Columns(mapped.schema, mapped.table, columns, &queried);
    // The query is logged only when Columns reports that it ran it.
    if (queried)
        DLOG_INFO("fetch table structure sql: {}", kColumnQuery);
    return read.ok() ? read : layoutError(read.message());
}

Status BinlogMessages::completeColumns(const MappedTable & mapped, TableColumns & columns)
{
    // The catalogue is read only when CatalogCompletes says these columns need it.
    if (!CatalogCompletes(columns, mapped.hasSignedness))
        return Status::Ok();
    const std::vector<ColumnParam> * catalog = nullptr;
    Status s = catalogColumns(mapped, catalog);
    if (!s.ok())
        return s;
    // A table changed since this event was written: its values are read
    // without what the catalogue would add.
    if (!CompleteFromCatalog(*catalog, mapped.hasSignedness, columns))
        DLOG_ERROR("table {} has {} columns in the catalogue, {} in its table map", mapped.key, catalog->size(),
                   columns.columns.size());
    return Status::Ok();
}

Status BinlogMessages::fetchColumnName(const MappedTable & mapped)
{
    const std::vector<ColumnParam> * catalog = nullptr;
    Status s = catalogColumns(mapped, catalog);
    if (!s.ok())
        return s;
    // The catalogue's vector is copied, so applying type codes leaves it as read.
    std::vector<ColumnParam> layout = *catalog;
    if (layout.size() != mapped.typeCodes.size())
        return layoutError(fmt::format("get schema: {}, table: {} columnCount {} is not equal TableMap columnCount {}",
                                       mapped.schema, mapped.table, layout.size(), mapped.typeCodes.size()));
    ApplyTypeCodes(layout, mapped.typeCodes);
    layouts_.Set(mapped.key, std::move(layout));
    return Status::Ok();
}

Status BinlogMessages::dealRowsEvent(const st_mariadb_rpl_event & event, uint8_t kind, MessageSink & sink)
{
    const auto & rows = event.event.rows;
    auto it = tables_.find(rows.table_id);
    if (it == tables_.end())
        return Status::Error(fmt::format("rows event for table id {} without a table map", rows.table_id));
    MappedTable & mapped = it->second;
    Status s;
    // A different table or kind ends the current run: an update on t1 after writes to t1 sends the
    // writes first.
    if (hasPendingRows() && (pending_.key != mapped.key || pending_.kind != kind))
        s = flushRows(sink);

    if (s.ok())
    {
        if (!mapped.skip)
        {
            s = gatherRows(event, mapped, kind, sink);
        }
        else if (kind == kRowKindWrite)
        {
            // Write rows of a filtered table send a GTID message; its update and delete rows send
            // nothing.
            sendGtid(sink);
        }
    }
    // At a statement's end everything gathered is sent and the table ids are dropped, whether the
    // table was filtered or not.
    if (s.ok() && (rows.flags & STMT_END_F))
    {
        s = flushRows(sink);
        tables_.clear();
    }
    return s;
}

Status BinlogMessages::gatherRows(const st_mariadb_rpl_event & event, MappedTable & mapped, uint8_t kind,
                                  MessageSink & sink)
{
    const auto & rows = event.event.rows;
    LayoutPtr layout = layouts_.Get(mapped.key);
    // A missing layout counts as zero columns, so rows of such a table fail here unless the event
    // has no columns.
    const size_t layoutSize = layout ? layout->size() : 0;
    if (layoutSize != rows.column_count)
        return layoutError(fmt::format("get {} columnCount {} is not equal row event columnCount {}",
                                       kind == kRowKindUpdate ? "update" : "rows event", layoutSize,
                                       rows.column_count));
    // decodeColumns is rebuilt only when the layout object differs from the one used for this
    // map's last rows event.
    Status s = decodeColumns(mapped, layout);
    if (!s.ok())
        return s;
    RowsEventData data;
    s = RowsEventFromEvent(event, data);
    if (!s.ok())
        return s.Wrap(fmt::format("rows event of {}", mapped.key));

    pending_.key = mapped.key;
    pending_.schema = mapped.schema;
    pending_.table = mapped.table;
    pending_.kind = kind;
    pending_.layout = layout;

    // A statement of many events goes through the workers; a statement of one
    // event, and a very large event, is done here at once.
    const bool statementEnd = rows.flags & STMT_END_F;
    const size_t bytes = data.rows.size();
    const bool inFlight = workers_ && workers_->InFlight() > 0;
    // The workers are also used at a statement's end while they still hold results, so this
    // event's text cannot overtake theirs.
    if ((inFlight || !statementEnd) && bytes <= kMaxWorkerEventBytes && startWorkers())
    {
        // Finished results are taken, oldest first, until fewer than 16 events are queued and this
        // event fits in 4 MiB: with 3.5 MiB queued and a 1 MiB event, results are taken until at
        // most 3 MiB remain.
        while (workers_->InFlight() > 0
               && (workers_->InFlight() >= kMaxWorkerEvents || workers_->InFlightBytes() + bytes > kMaxWorkerBytes))
        {
            s = takeOldestRows(sink);
            if (!s.ok())
                return s;
        }
        workers_->Submit(mapped.decodeColumns, std::move(layout), settings_.hexBlob, data);
        return Status::Ok();
    }
    // Rows decoded here must follow every queued result in rowBuf_, so the workers are drained
    // first.
    s = drainWorkers(sink);
    if (!s.ok())
        return s;
    uint32_t images = 0;
    s = AppendRowsText(*mapped.decodeColumns, data, *layout, settings_.hexBlob, images_, rowBuf_, images);
    if (!s.ok())
        return s.Wrap(fmt::format("rows event of {}", mapped.key));
    addRows(images, sink);
    return Status::Ok();
}

Status BinlogMessages::decodeColumns(MappedTable & mapped, const LayoutPtr & layout)
{
    if (mapped.decodeColumns && mapped.decodeLayout == layout)
        return Status::Ok();
    TableColumns columns = mapped.columns;
    for (size_t j = 0; j < columns.columns.size() && j < layout->size(); ++j)
        columns.columns[j].padBinary = ((*layout)[j].Type & ColumnBinaryFlag) != 0;
    Status s = completeColumns(mapped, columns);
    if (!s.ok())
        return s;
    mapped.decodeColumns = std::make_shared<const TableColumns>(std::move(columns));
    mapped.decodeLayout = layout;
    return Status::Ok();
}

bool BinlogMessages::startWorkers()
{
    if (workers_)
        return true;
    // hardware_concurrency reports 0 when unknown, which also keeps rows on the job task.
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2)
        return false; // one core: the job does its rows itself
    try
    {
        // One core is left to the job: 2 cores give 1 worker, and 8 give kMaxRowWorkers, 3.
        workers_ = std::make_unique<RowTextWorkers>(std::min<size_t>(kMaxRowWorkers, cores - 1));
    }
    catch (const std::system_error & e)
    {
        DLOG_ERROR("cannot start row workers, rows are decoded on the job task: {}", e.what());
        return false;
    }
    return true;
}

Status BinlogMessages::takeOldestRows(MessageSink & sink)
{
    // An error from any result ends the gathering and names the pending table.
    RowsText done = workers_->TakeOldest();
    if (!done.status.ok())
        return done.status.Wrap(fmt::format("rows event of {}", pending_.key));
    rowBuf_ += done.text;
    addRows(done.images, sink);
    return Status::Ok();
}

Status BinlogMessages::drainWorkers(MessageSink & sink)
{
    while (workers_ && workers_->InFlight() > 0)
    {
        Status s = takeOldestRows(sink);
        if (!s.ok())
            return s;
    }
    return Status::Ok();
}

void BinlogMessages::addRows(uint32_t images, MessageSink & sink)
{
    rowNum_ += images;
    pending_.active = true;
    // Once rowBuf_ reaches maxGatheredBytes the run is sent early, so one run of rows may span
    // several row messages, each with its own count.
    if (rowBuf_.size() >= settings_.maxGatheredBytes)
        sendRows(sink);
}

bool BinlogMessages::hasPendingRows() const
{
    // Events still queued to the workers count as pending, even before any of their text has
    // reached rowBuf_.
    return pending_.active || (workers_ && workers_->InFlight() > 0);
}

Status BinlogMessages::flushRows(MessageSink & sink)
{
    Status s = drainWorkers(sink);
    if (!s.ok())
        return s;
    sendRows(sink);
    return Status::Ok();
}

void BinlogMessages::sendRows(MessageSink & sink)
{
    // With nothing gathered no message is sent, so a second flush sends nothing.
    if (!pending_.active)
        return;
    rowEventType_ = pending_.kind;
    // rowNum_ is the number of row images added since the last send, and the layout goes into the
    // message head.
    RowMsgHeader header{rowNum_, gtid_, binlogFile_, pending_.kind, pending_.schema, pending_.table};
    EncodeRowMsgHead(evBuf_, header, *pending_.layout);
    sink.SendRowMsg(evBuf_, rowBuf_);
    rowBuf_.clear();
    rowNum_ = 0;
    pending_.active = false;
}

} // namespace dump
