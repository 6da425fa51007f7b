// Printing one event in command-line mode, as the program does for each event
// of a binlog. Items are events.
//
// Query events: the header, the fields and the statement with its secrets
// masked. The statements are those a binlog mostly holds (BEGIN and COMMIT
// around row events, DDL) and account statements, short and long, with and
// without a secret word.
//
// An annotate-rows event (the statement text of the rows that follow) and a
// rows event of one wide row, the row of the throughput benchmark's `wide`
// workload (scripts/bench-drovane.sh): 40 columns with a 36 KB MEDIUMTEXT,
// partly not ASCII, a 4 KB JSON document, a 30 KB BLOB of binary bytes and
// nine groups of INT, VARCHAR(64), DATETIME(3) and DECIMAL(14,4).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <mysql.h>
#include <mariadb_rpl.h>

#include "dump/decode/row_decoder.h"
#include "dump/print/event_printer.h"

namespace
{

// flags2, sql_mode (the server's default), catalog, character sets.
constexpr std::string_view kStatus("\x00\x00\x00\x00\x00\x01\x00\x20\x62\x05\x00\x00\x00\x00\x06\x03std\x04\x21\x00"
                                   "\x21\x00\x08\x00",
                                   26);

std::string longProcedure(bool secret)
{
    std::string body = "CREATE PROCEDURE shop.refresh() BEGIN\n";
    for (int i = 0; i < 200; ++i)
        body += "  UPDATE shop.items SET price = price * 1.01, note = 'step " + std::to_string(i)
            + "' WHERE id = " + std::to_string(i) + "; -- keep prices current\n";
    if (secret)
        body += "  ALTER USER 'app'@'%' IDENTIFIED BY 'rotated-secret';\n";
    return body + "END";
}

const std::vector<std::string> & statements()
{
    static const std::vector<std::string> all = {
        "BEGIN",
        "COMMIT",
        "CREATE TABLE shop.items (id INT PRIMARY KEY, name VARCHAR(20), price DECIMAL(6,2))",
        std::string("ALTER TABLE shop.items /* widen */ ADD COLUMN note VARCHAR(255) NOT NULL DEFAULT 'none' ")
            + "COMMENT 'it''s free text', ADD INDEX (name), ALGORITHM=INPLACE, LOCK=NONE",
        "CREATE USER 'app'@'%' IDENTIFIED BY 'secret1'",
        "GRANT SELECT, INSERT ON shop.* TO 'app'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('secret2')",
        longProcedure(false),
        longProcedure(true),
    };
    return all;
}

dump::EventPtr queryEvent(const std::string & statement)
{
    auto * ev = static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event)));
    ev->event_type = QUERY_EVENT;
    ev->timestamp = 1767366305;
    ev->next_event_pos = 1234;
    ev->event_length = static_cast<uint32_t>(statement.size() + 60);
    auto & q = ev->event.query;
    q.thread_id = 9;
    q.database = {const_cast<char *>("shop"), 4};
    q.status = {const_cast<char *>(kStatus.data()), kStatus.size()};
    q.statement = {const_cast<char *>(statement.data()), statement.size()};
    return dump::EventPtr(ev);
}

void BM_PrintQueryEvent(benchmark::State & state)
{
    const std::string & statement = statements()[static_cast<size_t>(state.range(0))];
    dump::EventPrinter printer;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        std::string text = printer.Render(queryEvent(statement));
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * statement.size()));
    state.SetLabel(std::to_string(statement.size()) + " bytes: " + statement.substr(0, 24));
}
BENCHMARK(BM_PrintQueryEvent)->DenseRange(0, 7);

// An event of `type` allocated as the client allocates one (the printer
// frees it), its raw data `raw`.
dump::EventPtr blankEvent(mariadb_rpl_event type, std::string & raw)
{
    auto * ev = static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event)));
    ev->event_type = type;
    ev->timestamp = 1767366305;
    ev->next_event_pos = 1234;
    ev->event_length = static_cast<uint32_t>(raw.size() + 19);
    ev->raw_data = reinterpret_cast<unsigned char *>(raw.data());
    ev->raw_data_size = raw.size();
    return dump::EventPtr(ev);
}

// The statement that wrote the wide rows, as the workload sends it.
std::string wideInsert()
{
    std::string text = "INSERT INTO wide SELECT seq + 10,\n      CONCAT(REPEAT('Gr\xc3\xbc\xc3\x9f"
                       "e aus K\xc3\xb6ln, ', 1500), REPEAT('plain ascii text ', 700)),\n"
                       "      JSON_OBJECT('k', seq, 'name', REPEAT('\xc3\xb1', 1000), 'list', "
                       "JSON_ARRAY(REPEAT('x', 1800))),\n      REPEAT(UNHEX(SHA2(seq, 256)), 937)";
    for (int c = 1; c <= 9; ++c)
    {
        const std::string n = std::to_string(c);
        text.append(", seq * ").append(n).append(", CONCAT('v\xc3\xa4rde-', seq, '-', ").append(n);
        text.append("), TIMESTAMP'2026-03-04 05:06:07.890' + INTERVAL seq MINUTE,\n      seq * ")
            .append(n)
            .append(" / 3");
    }
    return text + " FROM seq_1_to_10";
}

void BM_PrintAnnotateRowsEvent(benchmark::State & state)
{
    std::string statement = wideInsert();
    dump::EventPrinter printer;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        dump::EventPtr ev = blankEvent(ANNOTATE_ROWS_EVENT, statement);
        ev->event.annotate_rows.statement = {statement.data(), statement.size()};
        std::string text = printer.Render(std::move(ev));
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * statement.size()));
    state.SetLabel(std::to_string(statement.size()) + " bytes");
}
BENCHMARK(BM_PrintAnnotateRowsEvent);

void putLittle(std::string & out, uint64_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<char>(value >> (8 * k)));
}

void putBig(std::string & out, uint64_t value, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k)
        out.push_back(static_cast<char>(value >> (8 * k)));
}

// A blob value: its length in `lengthBytes`, then its bytes.
void putBlob(std::string & out, const std::string & value, int lengthBytes)
{
    putLittle(out, value.size(), lengthBytes);
    out += value;
}

// DATETIME(3) of 2026-03-04 05:06:07.890 plus `minutes` (less than a day).
void putDatetime3(std::string & out, uint32_t minutes)
{
    const uint64_t t = 5 * 3600 + 6 * 60 + 7 + uint64_t(minutes) * 60;
    const uint64_t ymd = ((2026 * 13 + 3) << 5) | (4 + t / 86400);
    const uint64_t hms = (t / 3600 % 24) << 12 | (t / 60 % 60) << 6 | t % 60;
    putBig(out, ((ymd << 17) | hms) + 0x8000000000ULL, 5);
    putBig(out, 8900, 2);
}

// DECIMAL(14,4) of a non-negative value in ten-thousandths: one digit, nine
// digits, four fraction digits in two bytes.
void putDecimal14x4(std::string & out, uint64_t tenThousandths)
{
    const size_t at = out.size();
    const uint64_t whole = tenThousandths / 10000;
    putBig(out, whole / 1000000000, 1);
    putBig(out, whole % 1000000000, 4);
    putBig(out, tenThousandths % 10000, 2);
    out[at] = static_cast<char>(out[at] ^ 0x80);
}

std::string repeated(std::string_view piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// 32 bytes that look like a SHA-256 digest of `seq`.
std::string digestLike(uint32_t seq)
{
    std::string out;
    uint64_t x = 0x9e3779b97f4a7c15ULL * (seq + 1);
    for (int i = 0; i < 32; ++i)
    {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        out.push_back(static_cast<char>(x >> 56));
    }
    return out;
}

// The table map and one full image of the wide table's row `seq`.
struct WideTable
{
    std::string mapRaw; // types, metadata, signedness
    std::string bitmap; // every column present
    std::string row;    // the image
    static constexpr uint32_t kColumns = 40;

    explicit WideTable(uint32_t seq)
    {
        std::string types{char(dump::kTypeLong), char(dump::kTypeBlob), char(dump::kTypeBlob), char(dump::kTypeBlob)};
        std::string meta{3, 4, 2};
        for (int c = 1; c <= 9; ++c)
        {
            types += {char(dump::kTypeLong), char(dump::kTypeVarchar), char(dump::kTypeDatetime2),
                      char(dump::kTypeNewDecimal)};
            meta += {char(0), char(1), char(3), char(14), char(4)}; // VARCHAR 256 bytes, fsp 3, (14,4)
        }
        mapRaw = types + meta + std::string(3, '\0'); // signedness: 19 signed numbers
        bitmap.assign((kColumns + 7) / 8, '\xff');
        row.assign((kColumns + 7) / 8, '\0'); // no nulls
        putLittle(row, seq, 4);
        putBlob(row,
                repeated("Gr\xc3\xbc\xc3\x9f"
                         "e aus K\xc3\xb6ln, ",
                         1500)
                    + repeated("plain ascii text ", 700),
                3);
        putBlob(row,
                "{\"k\": " + std::to_string(seq) + ", \"name\": \"" + repeated("\xc3\xb1", 1000) + "\", \"list\": [\""
                    + std::string(1800, 'x') + "\"]}",
                4);
        putBlob(row, repeated(digestLike(seq), 937), 2);
        for (uint32_t c = 1; c <= 9; ++c)
        {
            putLittle(row, seq * c, 4);
            const std::string text = "v\xc3\xa4rde-" + std::to_string(seq) + "-" + std::to_string(c);
            putLittle(row, text.size(), 2);
            row += text;
            putDatetime3(row, seq);
            putDecimal14x4(row, uint64_t(seq) * c * 10000 / 3);
        }
    }

    dump::EventPtr tableMap()
    {
        dump::EventPtr ev = blankEvent(TABLE_MAP_EVENT, mapRaw);
        auto & tm = ev->event.table_map;
        tm.table_id = 18;
        tm.database = {const_cast<char *>("bench"), 5};
        tm.table = {const_cast<char *>("wide"), 4};
        tm.column_count = kColumns;
        tm.column_types = {mapRaw.data(), kColumns};
        tm.metadata = {mapRaw.data() + kColumns, mapRaw.size() - kColumns - 3};
        tm.signed_indicator = reinterpret_cast<unsigned char *>(mapRaw.data() + mapRaw.size() - 3);
        return ev;
    }

    // A rows event of the one row, not the statement's last (the table map stays).
    dump::EventPtr rows()
    {
        dump::EventPtr ev = blankEvent(WRITE_ROWS_EVENT_V1, row);
        auto & r = ev->event.rows;
        r.type = WRITE_ROWS;
        r.table_id = 18;
        r.column_count = kColumns;
        r.column_bitmap = reinterpret_cast<unsigned char *>(bitmap.data());
        r.row_data = row.data();
        r.row_data_size = row.size();
        return ev;
    }
};

void BM_PrintWideRowsEvent(benchmark::State & state)
{
    WideTable wide(7);
    dump::EventPrinter printer;
    printer.Render(wide.tableMap()); // kept for the rows that follow
    if (printer.Render(wide.rows()).find("Row 1: 7, ") == std::string::npos)
        state.SkipWithError("the wide row was not decoded");
    size_t printed = 0;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        std::string text = printer.Render(wide.rows());
        printed = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wide.row.size()));
    state.SetLabel(std::to_string(wide.row.size()) + " bytes of row, " + std::to_string(printed) + " printed");
}
BENCHMARK(BM_PrintWideRowsEvent);

} // namespace

BENCHMARK_MAIN();
