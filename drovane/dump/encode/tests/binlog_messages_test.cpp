// The message side of a dump job on hand-built events: which messages a
// sequence of table-map and rows events gives, without a server.

#include <cstring>
#include <deque>

#include <mysql.h>
#include <mariadb_rpl.h>

#include <gtest/gtest.h>

#include "dump/encode/binlog_messages.h"
#include "dump/encode/payload.h"

namespace dump
{
namespace
{

// One message the sink received: its kind letter and its payload bytes.
struct Sent
{
    // 'Q', 'R', 'X' or 'G', after the sink method that was called.
    char kind;
    std::string payload;
};

// Records each message instead of sending it, and reports every send as successful.
class ListSink : public MessageSink
{
public:
    bool SendQueryMsg(std::string_view p) override { return add('Q', p); }
    bool SendRowMsg(std::string_view head, std::string_view values) override
    {
        // The row header and the values are joined into one payload, so describe can read them as
        // a single message.
        return add('R', std::string(head).append(values));
    }
    bool SendXidMsg(std::string_view p) override { return add('X', p); }
    bool SendGtidMsg(std::string_view p) override { return add('G', p); }
    std::vector<Sent> sent;

private:
    bool add(char kind, std::string_view p)
    {
        sent.push_back({kind, std::string(p)});
        return true;
    }
};

// Events over buffers the test keeps alive.
class EventFactory
{
public:
    // A table map of INT columns; the type codes and metadata lie in its raw data.
    // The signedness bitmap (one bit per column, high bit first) is logged too,
    // so no catalogue is asked.
    st_mariadb_rpl_event tableMap(uint64_t id, const char * schema, const char * table, size_t columns,
                                  uint8_t unsignedBits = 0)
    {
        // The raw data holds one type byte per column, then a single signedness byte; this covers
        // at most eight columns.
        std::string & raw = keep(std::string(columns, char(kTypeLong)) + std::string(1, char(unsignedBits)));
        st_mariadb_rpl_event ev = blank(TABLE_MAP_EVENT, raw);
        auto & tm = ev.event.table_map;
        tm.table_id = id;
        tm.database = {const_cast<char *>(schema), std::strlen(schema)};
        tm.table = {const_cast<char *>(table), std::strlen(table)};
        tm.column_count = static_cast<uint32_t>(columns);
        tm.column_types = {raw.data(), columns};
        // INT columns carry no metadata, so the metadata span is empty.
        tm.metadata = {raw.data(), 0};
        // The signedness byte is the one just after the type codes in the same buffer.
        tm.signed_indicator = reinterpret_cast<unsigned char *>(raw.data() + columns);
        return ev;
    }
    // A rows event with full images of INT values.
    st_mariadb_rpl_event rows(unsigned type, mariadb_row_event_type kind, uint64_t id, size_t columns,
                              const std::vector<int32_t> & values, bool statementEnd)
    {
        // All bits set means every column is present in both the before and the after image.
        std::string & bitmap = keep(std::string((columns + 7) / 8, '\xff'));
        std::string data;
        for (size_t at = 0; at < values.size(); at += columns)
        {
            // Each row starts with its own null bitmap, sized like the column bitmap. For two
            // columns that is one byte, then 8 bytes of values, so 9 bytes per row.
            data += std::string((columns + 7) / 8, '\0'); // no nulls
            for (size_t j = 0; j < columns; ++j)
                AppendU32(data, static_cast<uint32_t>(values[at + j]));
        }
        // Values are consumed `columns` at a time, so `values.size()` must be a multiple of
        // `columns`.
        std::string & stored = keep(std::move(data));
        st_mariadb_rpl_event ev = blank(static_cast<mariadb_rpl_event>(type), bitmap);
        auto & r = ev.event.rows;
        r.type = kind;
        r.table_id = id;
        // Only the last rows event of a statement carries the statement-end flag.
        r.flags = statementEnd ? STMT_END_F : 0;
        r.column_count = static_cast<uint32_t>(columns);
        r.column_bitmap = reinterpret_cast<unsigned char *>(bitmap.data());
        // The update bitmap reuses the same buffer, so after-images have the same columns as
        // before-images.
        r.column_update_bitmap = reinterpret_cast<unsigned char *>(bitmap.data());
        r.row_data = stored.data();
        r.row_data_size = stored.size();
        return ev;
    }
    st_mariadb_rpl_event xid() { return blank(XID_EVENT, keep("")); }

    // A deque keeps references to earlier elements valid on emplace_back, so events built earlier
    // still point at live bytes.
    std::string & keep(std::string s) { return buffers_.emplace_back(std::move(s)); }
    static st_mariadb_rpl_event blank(mariadb_rpl_event type, std::string & raw)
    {
        st_mariadb_rpl_event ev;
        // Zeroing first means every field the test does not set reads as zero or null.
        std::memset(&ev, 0, sizeof ev);
        ev.event_type = type;
        ev.raw_data = reinterpret_cast<unsigned char *>(raw.data());
        ev.raw_data_size = raw.size();
        return ev;
    }

private:
    std::deque<std::string> buffers_;
};

// "R schema.table kind rows names... | values..." or the kind letter.
std::string describe(const Sent & s)
{
    // Any message other than a row message is described by its kind letter alone.
    if (s.kind != 'R')
        return std::string(1, s.kind);
    std::string_view p = s.payload;
    // Reads a little-endian u32 from the front of `p` and consumes it.
    auto u32 = [&] {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<uint8_t>(p[k]);
        p.remove_prefix(4);
        return v;
    };
    auto text = [&] {
        uint32_t n = u32();
        std::string t(p.substr(0, n));
        p.remove_prefix(n);
        return t;
    };
    // The layout read below is: row count, GTID and file texts, kind byte, schema and table texts,
    // GTID again and an empty text, column count, column names, one type word per column, row
    // count again, then the values.
    uint32_t rows = u32();
    text(), text();
    int kind = static_cast<uint8_t>(p[0]);
    p.remove_prefix(1);
    std::string out = "R " + text();
    out += "." + text() + " " + std::to_string(kind) + " " + std::to_string(rows);
    // The repeated GTID is skipped, and the u32 read here is the zero length of the empty text
    // that follows it.
    text(), u32();
    uint32_t n = u32();
    for (uint32_t j = 0; j < n; ++j)
        out += " " + text();
    for (uint32_t j = 0; j < n; ++j)
        u32();
    // This is the second copy of the row count, which is not checked against the first.
    u32();
    out += " |";
    // There are rows × columns value texts: 2 rows of 2 columns give 4.
    for (uint32_t k = 0; k < rows * n; ++k)
        out += " " + text();
    return out;
}

class BinlogMessagesTest : public ::testing::Test
{
protected:
    // Both tables have two columns, so any table map or rows event with another column count
    // disagrees with its layout.
    BinlogMessagesTest()
    {
        layouts_.Set("d.a", {{"a1", 0, "", false}, {"a2", 0, "", false}});
        layouts_.Set("d.b", {{"b1", 0, "", false}, {"b2", 0, "", false}});
    }
    // Every event is fed with the same GTID and file name.
    Status feed(BinlogMessages & m, const st_mariadb_rpl_event & ev) { return m.dumpToSql(ev, "0-1-7", "f.1", sink_); }
    std::vector<std::string> described()
    {
        std::vector<std::string> out;
        for (const auto & s : sink_.sent)
            out.push_back(describe(s));
        return out;
    }
    // The default pattern lets every table of schema d through.
    MessageSettings settings(const char * filter = "d.*")
    {
        MessageSettings s;
        s.dumpTables = filter;
        return s;
    }

    LayoutMap layouts_;
    EventFactory ev_;
    ListSink sink_;
};

TEST_F(BinlogMessagesTest, EachTableKeepsItsOwnNameLayoutAndKind)
{
    BinlogMessages m(settings(), layouts_);
    // The UPDATE_ROWS values come in pairs of images: {1, -1} before and {2, -1} after.
    const st_mariadb_rpl_event events[]
        = {ev_.tableMap(1, "d", "a", 2, 0x40),
           ev_.tableMap(2, "d", "b", 2),
           ev_.rows(24, UPDATE_ROWS, 1, 2, {1, -1, 2, -1}, false), // a: before, after
           ev_.rows(24, UPDATE_ROWS, 2, 2, {3, 3, 4, 4}, false),   // b
           ev_.rows(23, WRITE_ROWS, 2, 2, {5, 5}, false),          // b, another kind
           ev_.rows(23, WRITE_ROWS, 2, 2, {6, 6}, true),           // same table and kind: gathered
           ev_.xid()};
    for (const auto & e : events)
        ASSERT_TRUE(feed(m, e).ok());
    // Signedness bit 0x40 is the second column's bit, high bit first, so the -1 in a2 is read as
    // unsigned: 4294967295. Kinds 14 and 13 are update and write. The row count 2 counts before
    // and after images separately.
    EXPECT_EQ(described(),
              (std::vector<std::string>{"R d.a 14 2 a1 a2 | 1 4294967295 2 4294967295", // a2 is unsigned
                                        "R d.b 14 2 b1 b2 | 3 3 4 4", "R d.b 13 2 b1 b2 | 5 5 6 6", "X"}));
}

TEST_F(BinlogMessagesTest, FilteredTablesInsideAStatement)
{
    BinlogMessages m(settings("d.a"), layouts_);
    const st_mariadb_rpl_event events[]
        = {ev_.tableMap(1, "d", "a", 2),
           ev_.tableMap(2, "d", "b", 2),
           ev_.rows(23, WRITE_ROWS, 1, 2, {1, 1}, false),
           ev_.rows(23, WRITE_ROWS, 2, 2, {2, 2}, false), // filtered write: a GTID message
           ev_.rows(25, DELETE_ROWS, 2, 2, {2, 2}, true), // filtered delete, ends the statement
           ev_.xid()};
    for (const auto & e : events)
        ASSERT_TRUE(feed(m, e).ok());
    // Only rows of d.a are sent. The filtered write gives one GTID message, and the filtered
    // delete adds nothing.
    EXPECT_EQ(described(), (std::vector<std::string>{"R d.a 13 1 a1 a2 | 1 1", "G", "X"}));
}

TEST_F(BinlogMessagesTest, LargeStatementsGoOutInPieces)
{
    MessageSettings s = settings();
    // A one-byte limit is exceeded by any event, so each rows event goes out as soon as it is
    // gathered instead of waiting for the statement's end.
    s.maxGatheredBytes = 1;
    BinlogMessages m(s, layouts_);
    const st_mariadb_rpl_event events[]
        = {ev_.tableMap(1, "d", "b", 2), ev_.rows(23, WRITE_ROWS, 1, 2, {1, 1, 2, 2}, false),
           ev_.rows(23, WRITE_ROWS, 1, 2, {3, 3}, true)};
    for (const auto & e : events)
        ASSERT_TRUE(feed(m, e).ok());
    // The first message holds the first event's two rows, and the second holds the last event's
    // one row.
    EXPECT_EQ(described(), (std::vector<std::string>{"R d.b 13 2 b1 b2 | 1 1 2 2", "R d.b 13 1 b1 b2 | 3 3"}));
}

// A statement of many rows events is decoded on workers; its rows arrive in
// event order, and a malformed event among them still ends the job with
// nothing of that statement sent.
TEST_F(BinlogMessagesTest, ManyEventStatementsKeepTheirOrder)
{
    BinlogMessages m(settings(), layouts_);
    ASSERT_TRUE(feed(m, ev_.tableMap(1, "d", "b", 2)).ok());
    // 300 events of six values each, at two columns per row, give 900 rows, all in one message.
    std::string expected = "R d.b 13 900 b1 b2 |";
    for (int e = 0; e < 300; ++e)
    {
        std::vector<int32_t> values;
        for (int k = 0; k < 6; ++k)
        {
            values.push_back(e * 6 + k);
            expected += " " + std::to_string(e * 6 + k);
        }
        // Only the last event carries the statement end, so all 300 belong to one statement.
        ASSERT_TRUE(feed(m, ev_.rows(23, WRITE_ROWS, 1, 2, values, e == 299)).ok());
    }
    ASSERT_TRUE(feed(m, ev_.xid()).ok());
    EXPECT_EQ(described(), (std::vector<std::string>{expected, "X"}));

    sink_.sent.clear();
    // The table map is fed again before the second statement.
    ASSERT_TRUE(feed(m, ev_.tableMap(1, "d", "b", 2)).ok());
    Status s;
    // Feeding stops at the first failed status. Which later feed reports the damaged event is left
    // open, since its decoding may run on a worker.
    for (int e = 0; e < 40 && s.ok(); ++e)
    {
        st_mariadb_rpl_event rows = ev_.rows(23, WRITE_ROWS, 1, 2, {e, e}, e == 39);
        if (e == 20)
            rows.event.rows.row_data_size -= 1; // truncated row image
        s = feed(m, rows);
    }
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("rows event of d.b"), std::string::npos) << s.message();
    // No row of the statement goes out, not even the events decoded before the bad one.
    EXPECT_TRUE(sink_.sent.empty());
}

// A LOAD DATA in statement format goes out as a statement, after the rows
// before it, like any other the server logged as text.
TEST_F(BinlogMessagesTest, ALoadStatementGoesOutAsAStatement)
{
    BinlogMessages m(settings(), layouts_);
    ASSERT_TRUE(feed(m, ev_.tableMap(1, "d", "a", 2)).ok());
    ASSERT_TRUE(feed(m, ev_.rows(23, WRITE_ROWS, 1, 2, {1, 1}, true)).ok());
    // The load event is built by hand with empty raw data; only its schema and statement fields
    // are set.
    std::string & raw = ev_.keep("");
    std::string & schema = ev_.keep("d");
    std::string & statement = ev_.keep("LOAD DATA INFILE '/tmp/ld.txt' INTO TABLE a");
    st_mariadb_rpl_event load = EventFactory::blank(EXECUTE_LOAD_QUERY_EVENT, raw);
    load.event.execute_load_query.schema = {schema.data(), schema.size()};
    load.event.execute_load_query.statement = {statement.data(), statement.size()};
    ASSERT_TRUE(feed(m, load).ok());
    ASSERT_TRUE(feed(m, ev_.xid()).ok());
    EXPECT_EQ(described(), (std::vector<std::string>{"R d.a 13 1 a1 a2 | 1 1", "Q", "X"}));
    ASSERT_EQ(sink_.sent.size(), 3u);
    // The statement text appears inside the query message's payload.
    EXPECT_NE(sink_.sent[1].payload.find(statement), std::string::npos);
}

TEST_F(BinlogMessagesTest, BadInputEndsTheJob)
{
    {
        BinlogMessages m(settings(), layouts_);
        Status s = feed(m, ev_.tableMap(1, "d", "a", 3)); // the layout has two columns
        // The table map declares three columns, but the layout of d.a has two.
        EXPECT_EQ(s.message(), "get row type len 3 is not equal ColumnType len 2");
    }
    {
        BinlogMessages m(settings(), layouts_);
        // Table id 9 was never mapped, so the rows event has no table to refer to.
        EXPECT_FALSE(feed(m, ev_.rows(23, WRITE_ROWS, 9, 2, {1, 1}, true)).ok()); // no table map
    }
    {
        BinlogMessages m(settings(), layouts_);
        st_mariadb_rpl_event unknown = ev_.tableMap(1, "d", "b", 2);
        // Type codes are checked only for tables that pass the filter, as the next lines show.
        unknown.event.table_map.column_types.str[1] = 100; // a type code no server writes
        EXPECT_FALSE(feed(m, unknown).ok());
        BinlogMessages filtered(settings("x.*"), layouts_);
        EXPECT_TRUE(feed(filtered, unknown).ok()); // a filtered table is not decoded
    }
    {
        BinlogMessages m(settings(), layouts_);
        ASSERT_TRUE(feed(m, ev_.tableMap(1, "d", "a", 2)).ok());
        // The layout is replaced after the table map was accepted, so the mismatch is found only
        // when the rows are decoded.
        layouts_.Set("d.a", {{"only", 3, "", false}}); // changed by the controller meanwhile
        Status s = feed(m, ev_.rows(24, UPDATE_ROWS, 1, 2, {1, 1, 1, 1}, true));
        // An update event carries two images per row, and the one-column layout cannot match the
        // event's two columns.
        EXPECT_EQ(s.message(), "get update columnCount 1 is not equal row event columnCount 2");
    }
    {
        BinlogMessages m(settings(), layouts_);
        ASSERT_TRUE(feed(m, ev_.tableMap(1, "d", "b", 2)).ok());
        st_mariadb_rpl_event cut = ev_.rows(23, WRITE_ROWS, 1, 2, {1, 1}, true);
        cut.event.rows.row_data_size -= 1; // truncated row image
        EXPECT_FALSE(feed(m, cut).ok());
    }
    // None of the failing cases above sends any message.
    EXPECT_TRUE(sink_.sent.empty());
}

} // namespace
} // namespace dump
