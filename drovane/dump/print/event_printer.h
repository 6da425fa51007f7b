#pragma once
// The human-readable dump of standalone mode. Every event is printed as
//   === QueryEvent ===
//   Date: 2026-01-02 15:04:05
//   Log position: 1234
//   Event size: 210
// followed by the event's own fields and a blank line.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/decode/row_decoder.h"
#include "dump/print/account_follow.h"
#include "dump/status.h"
#include "dump/stream/binlog_stream.h"
#include "dump/stream/mysql_client.h"

namespace dump
{

// Name of a binlog event type code ("QueryEvent", "MariadbGTIDEvent", ...).
std::string_view EventTypeName(unsigned type);
// Name of a binlog column type code ("LONG", "VARCHAR", ...).
std::string_view ColumnTypeName(unsigned type);

class EventPrinter
{
public:
    // Without a catalogue: values are rendered from what the table map holds.
    EventPrinter() = default;
    // Reads the server's column catalogue where the table map leaves out
    // signedness or column definitions (binlog_row_metadata=NO_LOG, the
    // server's default), once per table id and again when the table map of
    // an id changes. The catalogue is read as of now, so a column altered
    // since its event was written is rendered with its current definition.
    explicit EventPrinter(ServerAddress catalogue);

    // Renders one event. Table-map events are kept until their statement ends
    // so that the rows events after them can be rendered.
    std::string Render(EventPtr event);
    // Renders and writes to `out`; false when the output cannot be written.
    bool Print(EventPtr event, std::FILE * out);

private:
    // A table id's columns as its rows are decoded.
    struct KnownTable
    {
        std::string tableMap; // what the table map said: names, types, metadata
        Status columns;       // whether the table map could be read
        TableColumns decoded; // with what the catalogue adds
        std::string note;     // why the catalogue added nothing, or empty
    };
    // A text larger than this is not kept for the next event.
    static constexpr size_t kKeptTextCapacity = size_t(16) << 20;

    // Appends the event's text to `out`.
    void renderInto(EventPtr event, std::string & out);
    std::string renderBody(const st_mariadb_rpl_event & event);
    void renderRows(const st_mariadb_rpl_event & event, std::string & out);
    // Notes the table map's columns under its table id.
    void learnTable(const st_mariadb_rpl_event & tableMap);
    void completeTable(const st_mariadb_rpl_event & tableMap, KnownTable & known);

    std::map<std::uint64_t, EventPtr> tableMaps_; // by table id, for the current statement
    std::unique_ptr<ColumnCatalog> catalog_;
    std::map<std::uint64_t, KnownTable> tables_; // by table id, kept across statements
    std::vector<RowImage> images_;               // storage reused by every rows event
    std::string text_;                           // the text Print writes
    AccountRowsFollower follower_;               // tables that may hold account rows
};

} // namespace dump
