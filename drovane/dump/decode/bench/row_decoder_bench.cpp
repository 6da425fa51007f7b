// Decoding and rendering the row images of one rows event: 1000 rows of
// INT, VARCHAR, DATETIME(6), DECIMAL(12,2) and BLOB values.

#include <benchmark/benchmark.h>

#include "dump/decode/row_decoder.h"
#include "dump/decode/value_text.h"
#include "dump/encode/payload.h"

namespace
{

// Builds the bytes of one rows event: 1000 rows for a five-column table whose column types are
// listed below.
struct Fixture
{
    dump::TableColumns table;
    std::vector<uint8_t> bitmap{0x1f};
    std::vector<uint8_t> rows;

    Fixture()
    {
        std::vector<uint8_t> types{dump::kTypeLong, dump::kTypeVarchar, dump::kTypeDatetime2, dump::kTypeNewDecimal,
                                   dump::kTypeBlob};
        std::vector<uint8_t> meta{0x40, 0x00, 0x06, 0x0c, 0x02, 0x02};
        (void)dump::ParseTableColumns(types, meta, table);
        const uint8_t datetime[] = {0x99, 0xb2, 0x44, 0x31, 0x05, 0x01, 0xe2, 0x40};
        const uint8_t decimal[] = {0x80, 0x00, 0x04, 0xd2, 0x38, 0x00};
        for (uint32_t i = 0; i < 1000; ++i)
        {
            // Each row holds a zero null-bitmap byte and i as four little-endian bytes (i = 258
            // gives 02 01 00 00). Then come a length byte and the text, the same datetime and
            // decimal bytes every time, and a two-byte little-endian length of 40 with 40 bytes.
            rows.push_back(0); // null bitmap
            for (int k = 0; k < 4; ++k)
                rows.push_back(static_cast<uint8_t>(i >> (8 * k)));
            std::string text = "customer name " + std::to_string(i);
            // "customer name " plus at most three digits is at most 17 bytes, so one length byte
            // holds it.
            rows.push_back(static_cast<uint8_t>(text.size()));
            rows.insert(rows.end(), text.begin(), text.end());
            rows.insert(rows.end(), std::begin(datetime), std::end(datetime));
            rows.insert(rows.end(), std::begin(decimal), std::end(decimal));
            rows.push_back(40);
            rows.push_back(0);
            // k * 7 wraps when narrowed to a byte: k = 39 gives 273, stored as 17.
            for (int k = 0; k < 40; ++k)
                rows.push_back(static_cast<uint8_t>(k * 7));
        }
    }
};

void BM_DecodeAndRenderRowsEvent(benchmark::State & state)
{
    Fixture f;
    // The same fixture bytes are decoded on every iteration; images and the string buffers are
    // reused, so their capacity carries over between iterations.
    dump::RowsEventData event{5, f.bitmap, {}, false, f.rows};
    std::vector<dump::RowImage> images;
    std::string rowBuf, tmp;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        rowBuf.clear();
        if (!dump::DecodeRows(f.table, event, images).ok())
            state.SkipWithError("decode failed");
        for (const auto & image : images)
        {
            for (size_t j = 0; j < image.size(); ++j)
            {
                tmp.clear();
                // state.range(0) is the hexBlob argument, 0 or 1, passed on as the flag. Each
                // value is rendered into tmp and then appended to rowBuf through AppendText.
                dump::AppendValueText(image[j], f.table.columns[j].type, state.range(0) != 0, tmp);
                dump::AppendText(rowBuf, tmp);
            }
        }
        benchmark::DoNotOptimize(rowBuf.data());
    }
    // Items are the 1000 rows of each iteration; bytes are the size of the encoded rows buffer.
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.rows.size()));
}
BENCHMARK(BM_DecodeAndRenderRowsEvent)->Arg(0)->Arg(1)->ArgName("hexBlob");

} // namespace

BENCHMARK_MAIN();
