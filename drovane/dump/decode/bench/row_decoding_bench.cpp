// Decoding the row images of one rows event and writing the text of every
// value into a row message body, the work the job thread does per event.
//
// The table is the one of the throughput benchmark's bulk workload:
//   bulk (id INT PRIMARY KEY, k INT NOT NULL, amount DECIMAL(12,2),
//         name VARCHAR(64), note VARCHAR(255), created DATETIME(6),
//         flag TINYINT, big BIGINT UNSIGNED, ratio DOUBLE)
// with the same values: an insert event and an update event (before and
// after images) of 1,000 rows each, and of 100 rows, about what one rows event
// of the default 8 KiB holds. Items are row images.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "dump/decode/row_decoder.h"
#include "dump/decode/value_text.h"
#include "dump/encode/frame.h"

namespace
{

constexpr uint32_t kColumns = 9;

void putLittle(std::vector<uint8_t> & out, uint64_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void putBig(std::vector<uint8_t> & out, uint64_t value, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void putString(std::vector<uint8_t> & out, const std::string & text)
{
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// DECIMAL(12,2) of a non-negative amount in cents: one digit, nine digits, two.
void putDecimal12x2(std::vector<uint8_t> & out, uint64_t cents)
{
    const size_t at = out.size();
    const uint64_t whole = cents / 100;
    putBig(out, whole / 1000000000, 1);
    putBig(out, whole % 1000000000, 4);
    putBig(out, cents % 100, 1);
    out[at] ^= 0x80;
}

// DATETIME(6) of 2026-01-02 03:04:05.123456 plus `seconds` (less than a day).
void putDatetime6(std::vector<uint8_t> & out, uint32_t seconds)
{
    const uint64_t t = 3 * 3600 + 4 * 60 + 5 + seconds;
    const uint64_t ymd = ((2026 * 13 + 1) << 5) | (2 + t / 86400);
    const uint64_t hms = (t / 3600 % 24) << 12 | (t / 60 % 60) << 6 | t % 60;
    putBig(out, ((ymd << 17) | hms) + 0x8000000000ULL, 5);
    putBig(out, 123456, 3);
}

// One full image of row `seq` (1-based); `updated` gives the row after
// "SET k = k + 1, note = 'updated'".
void putImage(std::vector<uint8_t> & out, uint32_t seq, bool updated)
{
    putLittle(out, 0, 2); // null bitmap: no nulls
    putLittle(out, seq, 4);
    putLittle(out, seq % 1000 + (updated ? 1 : 0), 4);
    putDecimal12x2(out, uint64_t(seq) * 125);
    putString(out, "name-" + std::to_string(seq));
    putString(out, updated ? std::string("updated") : std::string(seq % 100, 'n'));
    putDatetime6(out, seq);
    putLittle(out, seq % 128, 1);
    putLittle(out, uint64_t(seq) * 1000003, 8);
    putLittle(out, std::bit_cast<uint64_t>(std::round(seq / 7.0 * 10000) / 10000), 8);
}

struct BulkTable
{
    dump::TableColumns table;
    std::vector<uint32_t> typeCodes;
    std::vector<uint8_t> bitmap{0xff, 0x01};
    std::vector<uint8_t> inserted, updated;

    explicit BulkTable(uint32_t rows)
    {
        const std::vector<uint8_t> types{dump::kTypeLong,    dump::kTypeLong,     dump::kTypeNewDecimal,
                                         dump::kTypeVarchar, dump::kTypeVarchar,  dump::kTypeDatetime2,
                                         dump::kTypeTiny,    dump::kTypeLongLong, dump::kTypeDouble};
        const std::vector<uint8_t> meta{0x0c, 0x02, 0x40, 0x00, 0xff, 0x00, 0x06, 0x08};
        if (!dump::ParseTableColumns(types, meta, table).ok())
            std::abort();
        table.columns[7].isUnsigned = true;
        typeCodes.assign(types.begin(), types.end());
        for (uint32_t seq = 1; seq <= rows; ++seq)
        {
            putImage(inserted, seq, false);
            putImage(updated, seq, false);
            putImage(updated, seq, true);
        }
    }
};

// What the job does with the images of one event: each value's text with
// its length word in front, written straight into the message body.
void appendValues(const std::vector<dump::RowImage> & images, size_t count, const std::vector<uint32_t> & typeCodes,
                  std::string & body)
{
    for (size_t i = 0; i < count; ++i)
    {
        const dump::RowImage & image = images[i];
        for (size_t j = 0; j < image.size(); ++j)
        {
            const size_t at = body.size();
            body.append(4, '\0');
            dump::AppendValueText(image[j], typeCodes[j], false, body);
            dump::StoreU32(body.data() + at, static_cast<uint32_t>(body.size() - at - 4));
        }
    }
}

void runEvent(benchmark::State & state, bool update)
{
    const uint32_t rows = static_cast<uint32_t>(state.range(0));
    const BulkTable bulk(rows);
    const dump::RowsEventData event{kColumns, bulk.bitmap, update ? bulk.bitmap : std::span<const uint8_t>{}, update,
                                    update ? bulk.updated : bulk.inserted};
    std::vector<dump::RowImage> images;
    std::string body;
    size_t count = 0;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        body.clear();
        if (!dump::DecodeRows(bulk.table, event, images, count).ok())
            state.SkipWithError("decode failed");
        appendValues(images, count, bulk.typeCodes, body);
        benchmark::DoNotOptimize(body.data());
    }
    if (count != (update ? 2 : 1) * rows)
        state.SkipWithError("wrong number of images");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
    state.counters["ns_per_image"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(event.rows.size()));
}

void BM_BulkInsertEvent(benchmark::State & state)
{
    runEvent(state, false);
}
void BM_BulkUpdateEvent(benchmark::State & state)
{
    runEvent(state, true);
}
BENCHMARK(BM_BulkInsertEvent)->Arg(1000)->Arg(100)->ArgName("rows");
BENCHMARK(BM_BulkUpdateEvent)->Arg(1000)->Arg(100)->ArgName("rows");

} // namespace

BENCHMARK_MAIN();
