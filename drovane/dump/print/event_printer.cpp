/*
 * Renders each binlog event as text: a header of type, local time, position and size, then a body
 * chosen by event type. Statements pass through the AccountRowsFollower before masking, and rows
 * of tables it follows print every value as ***. EventPrinter keeps two maps keyed by table id:
 * `tables_`, the decoded columns of each table map (capped, and kept across statements), and
 * `tableMaps_`, the table map events themselves, dropped at each statement's end flag. A table map
 * must therefore be rendered before the rows events that use its id. Print reuses one buffer
 * across calls, while Render returns a fresh string.
 */
#include "dump/print/event_printer.h"

#include <ctime>

#include <fmt/format.h>
#include <mysql.h>
#include <mariadb_rpl.h>

#include "dump/decode/row_decoder.h"
#include "dump/decode/value_text.h"
#include "dump/encode/binlog_messages.h"
#include "dump/print/account_follow.h"
#include "dump/print/secret_mask.h"

namespace dump
{
namespace
{

std::string_view view(const MARIADB_STRING & s)
{
    // A null pointer gives an empty view whatever the length says.
    return s.str == nullptr ? std::string_view() : std::string_view(s.str, s.length);
}

// localtime_r writes into a local struct, so no shared static result is used.
std::string localTime(unsigned seconds)
{
    std::time_t t = seconds;
    std::tm fields{};
    localtime_r(&t, &fields);
    char text[32];
    // The formatted text is 19 characters plus the terminator, well within the 32-byte buffer for
    // four-digit years.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    return text;
}

// A statement's text as printed: masked as the server reads it, and every
// literal of it where it names a table that may hold an account table's
// rows. A statement that copies or moves such rows is followed first.
std::string maskStatement(std::string_view statement, std::string_view schema, bool annotate,
                          AccountRowsFollower & follower)
{
    // Noting comes before the test, so words that this statement itself starts following (RENAME
    // TABLE mysql.user TO x follows x) already count when its own literals are judged. An
    // annotate-rows event carries no default database, hence `schemaKnown` is false there.
    follower.noteStatement(statement, schema, !annotate);
    if (follower.namesFollowed(statement))
        return MaskAllLiterals(statement);
    // Otherwise masking depends on the event kind: a query statement is read with its default
    // database, an annotate-rows text without one.
    return annotate ? MaskAnnotateStatement(statement) : MaskQueryStatement(statement, schema);
}

void renderQuery(const st_mariadb_rpl_event & ev, AccountRowsFollower & follower, std::string & out)
{
    const st_mariadb_rpl_query_event & q = ev.event.query;
    std::string statement(view(q.statement));
    // The client inflates compressed statements when told to.
    const bool inflated = ev.rpl != nullptr && ev.rpl->uncompress;
    if (ev.event_type == QUERY_COMPRESSED_EVENT && !inflated)
    {
        std::string plain;
        Status restored = DecompressQuery(statement, plain);
        // On failure the error text stands in the statement's place and still goes through
        // maskStatement below.
        statement = restored.ok() ? plain : "(compressed statement unreadable: " + restored.message() + ")";
    }
    fmt::format_to(std::back_inserter(out),
                   "Slave proxy ID: {}\nExecution time: {}\nError code: {}\nSchema: {}\nQuery: {}\n", q.thread_id,
                   q.seconds, q.errornr, view(q.database), maskStatement(statement, view(q.database), false, follower));
}

void renderLoadBlock(const st_mariadb_rpl_event & ev, std::string & out)
{
    LoadBlock block;
    Status read = LoadBlockFromEvent(ev, block);
    // A block that cannot be decoded is reported in one line instead of stopping the dump.
    if (!read.ok())
        fmt::format_to(std::back_inserter(out), "Load block: cannot decode: {}\n", read.message());
    else
        fmt::format_to(std::back_inserter(out), "File ID: {}\nBlock size: {}\n", block.fileId, block.blockSize);
}

void renderExecuteLoad(const st_mariadb_execute_load_query_event & q, AccountRowsFollower & follower, std::string & out)
{
    // The event's own schema serves as the default database for masking, as in renderQuery.
    fmt::format_to(std::back_inserter(out),
                   "Slave proxy ID: {}\nExecution time: {}\nError code: {}\nSchema: {}\nFile ID: {}\nQuery: {}\n",
                   q.thread_id, q.execution_time, q.error_code, view(q.schema), q.file_id,
                   maskStatement(view(q.statement), view(q.schema), false, follower));
}

void renderRotate(const st_mariadb_rpl_event & ev, std::string & out)
{
    RotateTarget target;
    Status read = RotateFromEvent(ev, target);
    if (!read.ok())
        fmt::format_to(std::back_inserter(out), "Rotate: cannot decode: {}\n", read.message());
    else
        fmt::format_to(std::back_inserter(out), "Position: {}\nNext log name: {}\n", target.position, target.file);
}

void renderGtid(const st_mariadb_rpl_event & ev, std::string & out)
{
    const auto & g = ev.event.gtid;
    fmt::format_to(std::back_inserter(out), "GTID: {}-{}-{}\nFlags: {}\n", g.domain_id, ev.server_id, g.sequence_nr,
                   g.flags);
    // The commit id is printed only when the group-commit flag says the event carries one.
    if (g.flags & FL_GROUP_COMMIT_ID)
        fmt::format_to(std::back_inserter(out), "Commit ID: {}\n", g.commit_id);
    fmt::format_to(std::back_inserter(out), "Standalone: {}\n", (g.flags & FL_STANDALONE) ? "true" : "false");
}

void renderGtidList(const st_mariadb_rpl_gtid_list_event & list, std::string & out)
{
    std::string gtids;
    // A null array prints an empty list even when the count is non-zero.
    for (uint32_t i = 0; i < list.gtid_cnt && list.gtid != nullptr; ++i)
    {
        if (!gtids.empty())
            gtids += ',';
        // Each GTID prints as domain-server-sequence, comma-separated with no spaces.
        gtids += fmt::format("{}-{}-{}", list.gtid[i].domain_id, list.gtid[i].server_id, list.gtid[i].sequence_nr);
    }
    fmt::format_to(std::back_inserter(out), "GTIDs: {}\n", gtids);
}

void renderTableMap(const st_mariadb_rpl_table_map_event & tm, std::string & out)
{
    fmt::format_to(std::back_inserter(out), "TableID: {}\nSchema: {}\nTable: {}\nColumn count: {}\n", tm.table_id,
                   view(tm.database), view(tm.table), tm.column_count);
    // Each byte of column_types is one column's type code.
    std::string_view types = view(tm.column_types);
    std::string names;
    for (char code : types)
    {
        if (!names.empty())
            names += ", ";
        // The cast keeps codes above 127 (JSON is 245) from turning negative on a signed char and
        // landing on UNKNOWN.
        names += ColumnTypeName(static_cast<unsigned char>(code));
    }
    fmt::format_to(std::back_inserter(out), "Column types: {}\n", names);
}

// A row of an account table, whose values hold password hashes: every value
// shown as ***, the column names kept.
void appendMaskedImage(size_t values, const std::vector<std::string> & names, std::string & out)
{
    // The value count comes from the image, and the names may be fewer. With 3 values and names
    // {"Host","User"} the line reads Host=***, User=***, ***.
    for (size_t j = 0; j < values; ++j)
    {
        if (j > 0)
            out += ", ";
        if (j < names.size() && !names[j].empty())
            out.append(names[j]).append(1, '=');
        out += "***";
    }
}

// The row images as text lines, decoded with `columns`. `images` keeps the
// decoded images' storage from one event to the next.
void renderImages(const TableColumns & columns, const st_mariadb_rpl_event & tableMap,
                  const st_mariadb_rpl_event & rows, AccountRowsFollower & follower, std::vector<RowImage> & images,
                  std::string & out)
{
    RowsEventData data;
    size_t count = 0;
    const auto & tm = tableMap.event.table_map;
    // (Asked before the rows are decoded: a table written right after a
    // statement that copies account rows becomes followed.)
    const bool accountTable = follower.holdsAccountRows(view(tm.database), view(tm.table));
    // Decoding writes into the reused `images`, and `count` is how many images this event filled,
    // not `images.size()`.
    Status decoded = RowsEventFromEvent(rows, data);
    if (decoded.ok())
        decoded = DecodeRows(columns, data, images, count);
    // A decoding error prints one line and no row lines, but the table was already followed above.
    if (!decoded.ok())
    {
        fmt::format_to(std::back_inserter(out), "Rows: cannot decode: {}\n", decoded.message());
        return;
    }
    // Type codes are taken from the decoded columns, which the catalogue may have completed, not
    // from the raw table map.
    std::vector<uint8_t> typeCodes;
    for (const ColumnDef & column : columns.columns)
        typeCodes.push_back(column.type);
    std::vector<std::string> names = ColumnNamesFromEvent(tableMap);
    bool isUpdate = data.isUpdate;
    // An update event holds before and after images in pairs. A count of 6 prints Row count: 3,
    // then Before 1, After 1 through Before 3, After 3.
    fmt::format_to(std::back_inserter(out), "Row count: {}\n", isUpdate ? count / 2 : count);
    for (size_t i = 0; i < count; ++i)
    {
        const char * label = !isUpdate ? "Row" : (i % 2 == 0 ? "Before" : "After");
        size_t number = isUpdate ? i / 2 + 1 : i + 1;
        fmt::format_to(std::back_inserter(out), "{} {}: ", label, number);
        if (accountTable)
            appendMaskedImage(images[i].size(), names, out);
        else
            AppendRowImageText(images[i], typeCodes, names, false, out);
        out += '\n';
    }
}

// What a table map says about its table, as one text: an id whose text
// changes maps another table or a changed one.
std::string tableMapText(const st_mariadb_rpl_event & ev)
{
    const auto & tm = ev.event.table_map;
    std::string text;
    // The NUL after each part keeps different splits apart: database "ab" with table "c" differs
    // from "a" with "bc".
    for (const MARIADB_STRING * part : {&tm.database, &tm.table, &tm.column_types, &tm.metadata})
        text.append(view(*part)).append(1, '\0');
    // Only whether signedness is present enters the text, not its bytes.
    text += tm.signed_indicator != nullptr ? '1' : '0';
    return text;
}

// The most table ids whose columns are kept; past it they are read again.
constexpr size_t kMaxKnownTables = 4096;

bool isRowsEvent(unsigned type)
{
    // These ranges are the write, update and delete rows events: 20–25 for V0 and V1, 30–32 for
    // V2, and 166–171 for the compressed kinds, as EventTypeName names them.
    return (type >= 20 && type <= 25) || (type >= 30 && type <= 32) || (type >= 166 && type <= 171);
}

// An event after which the rows events written next belong to another
// statement: a statement, a transaction's start or its commit.
bool endsStatementRows(unsigned type)
{
    // A table map is not listed, so one between an annotate-rows event and its rows does not end
    // them.
    return type == QUERY_EVENT || type == QUERY_COMPRESSED_EVENT || type == ANNOTATE_ROWS_EVENT || type == GTID_EVENT
        || type == XID_EVENT || type == EXECUTE_LOAD_QUERY_EVENT;
}

} // namespace

// Codes not listed, such as 36 to 159, print the same name as code 0.
std::string_view EventTypeName(unsigned type)
{
    switch (type)
    {
        case 0:
            return "UnknownEvent";
        case 1:
            return "StartEventV3";
        case 2:
            return "QueryEvent";
        case 3:
            return "StopEvent";
        case 4:
            return "RotateEvent";
        case 5:
            return "IntVarEvent";
        case 6:
            return "LoadEvent";
        case 7:
            return "SlaveEvent";
        case 8:
            return "CreateFileEvent";
        case 9:
            return "AppendBlockEvent";
        case 10:
            return "ExecLoadEvent";
        case 11:
            return "DeleteFileEvent";
        case 12:
            return "NewLoadEvent";
        case 13:
            return "RandEvent";
        case 14:
            return "UserVarEvent";
        case 15:
            return "FormatDescriptionEvent";
        case 16:
            return "XIDEvent";
        case 17:
            return "BeginLoadQueryEvent";
        case 18:
            return "ExecuteLoadQueryEvent";
        case 19:
            return "TableMapEvent";
        case 20:
            return "WriteRowsEventV0";
        case 21:
            return "UpdateRowsEventV0";
        case 22:
            return "DeleteRowsEventV0";
        case 23:
            return "WriteRowsEventV1";
        case 24:
            return "UpdateRowsEventV1";
        case 25:
            return "DeleteRowsEventV1";
        case 26:
            return "IncidentEvent";
        case 27:
            return "HeartbeatEvent";
        case 28:
            return "IgnorableEvent";
        case 29:
            return "RowsQueryEvent";
        case 30:
            return "WriteRowsEventV2";
        case 31:
            return "UpdateRowsEventV2";
        case 32:
            return "DeleteRowsEventV2";
        case 33:
            return "GTIDEvent";
        case 34:
            return "AnonymousGTIDEvent";
        case 35:
            return "PreviousGTIDsEvent";
        case 160:
            return "MariadbAnnotateRowsEvent";
        case 161:
            return "MariadbBinlogCheckPointEvent";
        case 162:
            return "MariadbGTIDEvent";
        case 163:
            return "MariadbGTIDListEvent";
        case 164:
            return "MariadbStartEncryptionEvent";
        case 165:
            return "MariadbQueryCompressedEvent";
        case 166:
            return "MariadbWriteRowsCompressedEventV1";
        case 167:
            return "MariadbUpdateRowsCompressedEventV1";
        case 168:
            return "MariadbDeleteRowsCompressedEventV1";
        case 169:
            return "MariadbWriteRowsCompressedEvent";
        case 170:
            return "MariadbUpdateRowsCompressedEvent";
        case 171:
            return "MariadbDeleteRowsCompressedEvent";
        default:
            return "UnknownEvent";
    }
}

// Codes 20 to 244 and any unlisted code print as UNKNOWN.
std::string_view ColumnTypeName(unsigned type)
{
    switch (type)
    {
        case 0:
            return "DECIMAL";
        case 1:
            return "TINY";
        case 2:
            return "SHORT";
        case 3:
            return "LONG";
        case 4:
            return "FLOAT";
        case 5:
            return "DOUBLE";
        case 6:
            return "NULL";
        case 7:
            return "TIMESTAMP";
        case 8:
            return "LONGLONG";
        case 9:
            return "INT24";
        case 10:
            return "DATE";
        case 11:
            return "TIME";
        case 12:
            return "DATETIME";
        case 13:
            return "YEAR";
        case 14:
            return "NEWDATE";
        case 15:
            return "VARCHAR";
        case 16:
            return "BIT";
        case 17:
            return "TIMESTAMP2";
        case 18:
            return "DATETIME2";
        case 19:
            return "TIME2";
        case 245:
            return "JSON";
        case 246:
            return "NEWDECIMAL";
        case 247:
            return "ENUM";
        case 248:
            return "SET";
        case 249:
            return "TINY_BLOB";
        case 250:
            return "MEDIUM_BLOB";
        case 251:
            return "LONG_BLOB";
        case 252:
            return "BLOB";
        case 253:
            return "VAR_STRING";
        case 254:
            return "STRING";
        case 255:
            return "GEOMETRY";
        default:
            return "UNKNOWN";
    }
}

// The printer owns the catalogue built from the given address, and completeTable uses it.
EventPrinter::EventPrinter(ServerAddress catalogue) : catalog_(std::make_unique<ColumnCatalog>(std::move(catalogue)))
{ }

void EventPrinter::learnTable(const st_mariadb_rpl_event & ev)
{
    const std::string text = tableMapText(ev);
    auto known = tables_.find(ev.event.table_map.table_id);
    // An identical map keeps the columns and note decoded before, so a table mapped again each
    // statement is read only once.
    if (known != tables_.end() && known->second.tableMap == text)
        return; // the same table as before: nothing to read again
    // At the cap, a new id clears every known table rather than one. The rows of those ids then
    // report that their table map was not kept until the id is mapped again.
    if (known == tables_.end() && tables_.size() >= kMaxKnownTables)
        tables_.clear();
    KnownTable & table = tables_[ev.event.table_map.table_id];
    // The entry is reset first, so no note or columns from an earlier mapping of this id survive.
    table = KnownTable{};
    table.tableMap = text;
    table.columns = TableColumnsFromEvent(ev, table.decoded);
    // The catalogue is consulted only when the table map itself decoded.
    if (table.columns.ok())
        completeTable(ev, table);
}

void EventPrinter::completeTable(const st_mariadb_rpl_event & ev, KnownTable & table)
{
    const auto & tm = ev.event.table_map;
    const bool hasSignedness = tm.signed_indicator != nullptr;
    // Without a catalogue, or when CatalogCompletes says the table map's own description suffices,
    // the columns stay as decoded.
    if (!catalog_ || !CatalogCompletes(table.decoded, hasSignedness))
        return;
    const std::string schema(view(tm.database)), name(view(tm.table));
    catalog_->Forget(schema, name); // a new or changed table map: read it as it is now
    const std::vector<ColumnParam> * columns = nullptr;
    Status read = catalog_->Columns(schema, name, columns);
    // A catalogue failure or a column-count mismatch is kept as a note. The columns stay usable,
    // and the note is printed before every rows event of the table.
    if (!read.ok())
        table.note = "column catalogue unavailable: " + read.message();
    else if (!CompleteFromCatalog(*columns, hasSignedness, table.decoded))
        table.note = fmt::format("column catalogue has {} columns, the table map {}", columns->size(),
                                 table.decoded.columns.size());
}

std::string EventPrinter::Render(EventPtr event)
{
    // Each call builds a new string, unlike Print, which reuses `text_`.
    std::string out;
    renderInto(std::move(event), out);
    return out;
}

void EventPrinter::renderInto(EventPtr event, std::string & out)
{
    const st_mariadb_rpl_event & ev = *event;
    // The reset comes before the body is rendered, so a query or annotate-rows event first ends
    // the previous statement's rows. Its own noteStatement call in renderBody then decides for the
    // rows after it; in the reverse order a copying statement's mark would be cleared at once.
    if (endsStatementRows(ev.event_type))
        follower_.endStatementRows();
    fmt::format_to(std::back_inserter(out), "=== {} ===\nDate: {}\nLog position: {}\nEvent size: {}\n",
                   EventTypeName(ev.event_type), localTime(ev.timestamp), ev.next_event_pos, ev.event_length);
    // Rows, nearly all of a large binlog, are written in place.
    if (isRowsEvent(ev.event_type))
        renderRows(ev, out);
    else
        out += renderBody(ev);
    out += '\n';
    // The table map is learned after its own text is printed, and the event is kept owned so that
    // renderImages can later read its column names from it.
    if (ev.event_type == TABLE_MAP_EVENT)
    {
        learnTable(ev);
        // A later map under the same id replaces the kept event.
        tableMaps_[ev.event.table_map.table_id] = std::move(event);
    }
    else if (isRowsEvent(ev.event_type) && (ev.event.rows.flags & STMT_END_F))
    {
        tableMaps_.clear(); // table ids are mapped again before the next statement
    }
}

bool EventPrinter::Print(EventPtr event, std::FILE * out)
{
    // Clearing keeps the buffer's capacity for the next event.
    text_.clear();
    renderInto(std::move(event), text_);
    // Buffered: the program flushes the stream (see main), not every event.
    bool written = std::fwrite(text_.data(), 1, text_.size(), out) == text_.size();
    // The text of an unusually large event is not kept.
    if (text_.capacity() > kKeptTextCapacity)
        std::string().swap(text_);
    // ferror is sticky, so a write error from any earlier event also makes this call return false.
    return written && !std::ferror(out);
}

std::string EventPrinter::renderBody(const st_mariadb_rpl_event & ev)
{
    std::string out;
    // Event types without a case print only the header and the blank line that follows it.
    switch (ev.event_type)
    {
        case QUERY_EVENT:
        case QUERY_COMPRESSED_EVENT:
            renderQuery(ev, follower_, out);
            break;
        case ROTATE_EVENT:
            renderRotate(ev, out);
            break;
        case BEGIN_LOAD_QUERY_EVENT:
        case APPEND_BLOCK_EVENT:
            renderLoadBlock(ev, out);
            break;
        case EXECUTE_LOAD_QUERY_EVENT:
            renderExecuteLoad(ev.event.execute_load_query, follower_, out);
            break;
        case FORMAT_DESCRIPTION_EVENT:
            fmt::format_to(
                std::back_inserter(out), "Version: {}\nServer version: {}\n", ev.event.format_description.format,
                ev.event.format_description.server_version ? ev.event.format_description.server_version : "");
            break;
        case XID_EVENT:
            fmt::format_to(std::back_inserter(out), "XID: {}\n", ev.event.xid.transaction_nr);
            break;
        case GTID_EVENT:
            renderGtid(ev, out);
            break;
        case GTID_LIST_EVENT:
            renderGtidList(ev.event.gtid_list, out);
            break;
        case BINLOG_CHECKPOINT_EVENT:
            fmt::format_to(std::back_inserter(out), "Binlog file: {}\n", view(ev.event.checkpoint.filename));
            break;
        case ANNOTATE_ROWS_EVENT:
            // An annotate-rows event is masked with no default database and noted by the follower
            // like a query.
            fmt::format_to(std::back_inserter(out), "Query: {}\n",
                           maskStatement(view(ev.event.annotate_rows.statement), {}, true, follower_));
            break;
        case TABLE_MAP_EVENT:
            renderTableMap(ev.event.table_map, out);
            break;
        default:
            if (isRowsEvent(ev.event_type))
                renderRows(ev, out);
            break;
    }
    return out;
}

void EventPrinter::renderRows(const st_mariadb_rpl_event & ev, std::string & out)
{
    const auto & rows = ev.event.rows;
    fmt::format_to(std::back_inserter(out), "TableID: {}\nFlags: {}\nColumn count: {}\n", rows.table_id, rows.flags,
                   rows.column_count);
    // Without a kept map, for instance after the previous statement's end flag cleared them and no
    // new map came, the rows cannot be decoded.
    auto tableMap = tableMaps_.find(rows.table_id);
    if (tableMap == tableMaps_.end())
    {
        out += "Rows: no table map for this table id\n";
        return;
    }
    auto known = tables_.find(rows.table_id);
    // The id can have a kept map but no known table when the cap cleared `tables_` in between.
    if (known == tables_.end() || !known->second.columns.ok())
    {
        fmt::format_to(std::back_inserter(out), "Rows: cannot decode: {}\n",
                       known == tables_.end() ? "table map not kept" : known->second.columns.message());
        return;
    }
    if (!known->second.note.empty())
        fmt::format_to(std::back_inserter(out), "Note: {}\n", known->second.note);
    // The decoded columns give the layout, while the kept table map event supplies the column
    // names and the table's database and name for the follower.
    renderImages(known->second.decoded, *tableMap->second, ev, follower_, images_, out);
}

} // namespace dump
