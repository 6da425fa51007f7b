#pragma once
// The entry points of the agent's fuzz targets, shared with the regression
// test that replays saved findings (tests/fuzz_regressions_test.cpp), so a
// finding is replayed through exactly the code the fuzzer ran.
//
// - ControllerFrames: the bytes a controller sends, read by a connection
//   manager over a real socket pair (frame reader, acknowledgements, JSON
//   requests, a job that waits for its acknowledgements, state reports).
// - RequestJson: one JSON text through every request decoder.
// - RowImages: a table map's column types and metadata, a signedness bitmap,
//   the column bitmaps and the packed images of a rows event.
//
// Each returns normally for every input; a crash, hang, sanitizer report or
// runaway allocation inside is the finding.

#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/decode/request_json.h"
#include "dump/decode/row_decoder.h"
#include "dump/decode/value_text.h"
#include "dump/deliver/dump_manager.h"
#include "dump/dump_log.h"
#include "dump/encode/frame.h"
#include "dump/encode/payload.h"
#include "dump/stream/gtid_set.h"

namespace drovane_fuzz
{

// Log lines would only slow the runs down; their arguments (the masked
// request text among them) are still evaluated.
inline void QuietLog()
{
    dump::Log().set_level(spdlog::level::off);
}

// ---- controller frames -------------------------------------------------

// A job that sends one message of each kind through the connection, then
// waits until it is stopped. Its layout map takes the controller's changes.
class FuzzJob : public dump::DumpJob
{
public:
    explicit FuzzJob(dump::BinlogParserConfig cfg) : cfg_(std::move(cfg)) { }

    dump::Status Init(const std::vector<dump::ColumnStatMsg> & layouts) override
    {
        layouts_.dealRspQuery(layouts);
        dump::GtidSet gtids;
        return dump::GtidSet::Parse(cfg_.BinlogGtid, gtids);
    }

    dump::Status Run(std::stop_token stop, dump::MessageSink * sink) override
    {
        std::string payload;
        dump::EncodeQueryMsg(payload, "db", "CREATE TABLE t (a INT)", "0-1-1", cfg_.Binlogfile);
        if (sink->SendQueryMsg(payload))
        {
            dump::LayoutPtr stored = layouts_.Get("db.t");
            std::vector<dump::ColumnParam> layout = stored ? *stored : std::vector<dump::ColumnParam>{};
            std::string values;
            for (size_t j = 0; j < layout.size(); ++j)
                dump::AppendText(values, "1");
            dump::RowMsgHeader header{1, "0-1-1", cfg_.Binlogfile, dump::kRowKindWrite, "db", "t"};
            dump::EncodeRowMsg(payload, header, layout, values);
            sink->SendRowMsg(payload);
        }
        sink->SendXidMsg("");
        // Like a quiet binlog: the connection serves the controller until
        // the job is to stop.
        while (sink->AwaitReadable(-1, std::chrono::hours(1)))
        { }
        return dump::Status::Error("job stopped");
    }

    void ApplyLayoutChanges(const std::vector<dump::ColumnStatMsg> & changes) override
    {
        layouts_.dealRspQuery(changes);
    }
    void Close() override { }

private:
    dump::BinlogParserConfig cfg_;
    dump::LayoutMap layouts_;
};

class FuzzJobs : public dump::DumpJobFactory
{
public:
    dump::Status ServerIdsInUse(const dump::BinlogParserConfig &, std::vector<uint32_t> & ids) override
    {
        ids.push_back(1);
        return dump::Status::Ok();
    }
    std::unique_ptr<dump::DumpJob> Create(const dump::BinlogParserConfig & cfg) override
    {
        return std::make_unique<FuzzJob>(cfg);
    }
};

// Feeds `input` to a connection manager as the controller's byte stream,
// then ends the stream; drains whatever the agent writes back.
inline void ControllerFrames(std::span<const uint8_t> input)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    dump::UniqueFd agent(fds[0]);
    dump::UniqueFd controller(fds[1]);
    const int peer = controller.get();

    std::thread writer([peer, input] {
        dump::WriteFull(peer, reinterpret_cast<const char *>(input.data()), input.size());
        ::shutdown(peer, SHUT_WR);
    });
    std::thread drain([peer] {
        char buf[4096];
        while (::read(peer, buf, sizeof buf) > 0)
        { }
    });
    {
        dump::DumpManager::Options options;
        options.reportInterval = std::chrono::milliseconds(1);
        dump::DumpManager manager(std::move(agent), std::make_shared<FuzzJobs>(), options);
        manager.Run();
    }
    writer.join();
    drain.join();
}

// ---- JSON requests -------------------------------------------------------

inline void layoutChanges(std::string_view json)
{
    std::vector<dump::ColumnStatMsg> changes;
    if (!dump::DecodeColumnStatMsgs(json, changes).ok())
        return;
    dump::LayoutMap layouts;
    layouts.dealRspQuery(changes);
    for (const auto & change : changes)
        (void)layouts.Get(change.TableName);
}

inline void RequestJson(std::span<const uint8_t> input)
{
    std::string_view text(reinterpret_cast<const char *>(input.data()), input.size());
    if (text.size() == dump::kAckFrameLen)
        (void)dump::DecodeAck(text);

    dump::UnixCommMsg envelope;
    if (dump::DecodeUnixCommMsg(text, envelope).ok())
    {
        (void)envelope.Type();
        (void)dump::MaskedForLog(envelope.MsgData);
    }
    (void)dump::MaskedForLog(text);

    dump::DumpConfig config;
    (void)dump::DecodeDumpConfig(text, config);

    dump::DumpJobMsg job;
    if (dump::DecodeDumpJobMsg(text, job).ok())
    {
        for (const std::string * number : {&job.JobType, &job.DumpPort, &job.DumpBinlogPos, &job.HexBlob})
            (void)dump::ParseDecimal(*number);
        dump::GtidSet gtids;
        if (dump::GtidSet::Parse(job.ExcludeGtids, gtids).ok())
            (void)gtids.String();
        layoutChanges(job.TableColumnInfos);
    }

    dump::RspQueryMsg answer;
    if (dump::DecodeRspQueryMsg(text, answer).ok())
        layoutChanges(answer.TableColumnInfos);

    layoutChanges(text);
}

// ---- row images ------------------------------------------------------------

// Input: three header bytes (column count, metadata size, flags), then the
// column types, the metadata, a signedness bitmap, the (before) column
// bitmap, the after bitmap and the packed images.
inline void RowImages(std::span<const uint8_t> input)
{
    if (input.size() < 3)
        return;
    const size_t columns = input[0] % 64 + 1;
    const size_t metaSize = input[1] % 128;
    const uint8_t flags = input[2];
    const bool isUpdate = flags & 1;
    const bool hexBlob = flags & 2;
    const bool signedness = flags & 4;
    const bool padBinary = flags & 8;
    const bool countMismatch = flags & 16;
    const size_t bitmap = (columns + 7) / 8;
    std::span<const uint8_t> rest = input.subspan(3);
    if (rest.size() < columns + metaSize + 3 * bitmap)
        return;

    dump::TableColumns table;
    if (!dump::ParseTableColumns(rest.subspan(0, columns), rest.subspan(columns, metaSize), table).ok())
        return;
    rest = rest.subspan(columns + metaSize);
    if (signedness && !dump::ApplySignedness(rest.subspan(0, bitmap), table).ok())
        return;
    for (auto & column : table.columns)
        column.padBinary = padBinary;
    rest = rest.subspan(bitmap);

    dump::RowsEventData event;
    event.columnCount = static_cast<uint32_t>(columns + (countMismatch ? 1 : 0));
    event.presentBitmap = rest.subspan(0, bitmap);
    event.afterBitmap = rest.subspan(bitmap, bitmap);
    event.isUpdate = isUpdate;
    event.rows = rest.subspan(2 * bitmap);

    std::vector<dump::RowImage> images;
    std::vector<uint8_t> typeCodes;
    for (const auto & column : table.columns)
        typeCodes.push_back(column.type);
    std::string rowBuf, tmp;
    if (dump::DecodeRows(table, event, images).ok())
    {
        for (const auto & image : images)
        {
            for (size_t j = 0; j < image.size(); ++j)
            {
                tmp.clear();
                dump::AppendValueText(image[j], table.columns[j].type, hexBlob, tmp);
                dump::AppendText(rowBuf, tmp);
            }
            (void)dump::RowImageText(image, typeCodes, {}, hexBlob);
        }
    }
    // Storage reuse: the images of a later event, decoded into the vector that
    // held this one's, are exactly those of a fresh decode.
    dump::RowsEventData later = event;
    later.rows = event.rows.subspan(event.rows.size() / 2);
    size_t count = 0;
    std::vector<dump::RowImage> fresh;
    const bool reusedOk = dump::DecodeRows(table, later, images, count).ok();
    if (reusedOk != dump::DecodeRows(table, later, fresh).ok())
        __builtin_trap();
    if (reusedOk)
    {
        if (count != fresh.size())
            __builtin_trap();
        for (size_t i = 0; i < count; ++i)
        {
            if (images[i].size() != fresh[i].size())
                __builtin_trap();
            for (size_t j = 0; j < fresh[i].size(); ++j)
            {
                const dump::RowValue &a = images[i][j], &b = fresh[i][j];
                const bool sameDouble = a.d == b.d || (a.d != a.d && b.d != b.d);
                if (a.kind != b.kind || a.i != b.i || a.u != b.u || !sameDouble || a.text != b.text)
                    __builtin_trap();
            }
        }
    }
    // Each column type alone at the front of the image bytes.
    for (const auto & column : table.columns)
    {
        dump::RowValue value;
        size_t used = 0;
        if (dump::DecodeValue(column, event.rows, value, used).ok() && used > event.rows.size())
            __builtin_trap();
    }
}

} // namespace drovane_fuzz
