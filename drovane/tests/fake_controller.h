#pragma once
// A controller for tests: speaks the agent's socket protocol from the other
// end (JSON requests and binary acknowledgements out, frames in).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dump/encode/frame.h"

namespace testing_support
{

using namespace std::chrono_literals;

// One frame from the agent.
struct OutFrame
{
    uint8_t type = 0;
    std::string payload;
};

class FakeController
{
public:
    explicit FakeController(dump::UniqueFd fd) : fd_(std::move(fd)) { }
    // Connects to the agent's socket; an invalid controller when that fails.
    static FakeController Connect(const std::string & path);

    bool connected() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }

    void SendRaw(std::string_view bytes, bool oneByteAtATime = false);
    // A length word and the body.
    void SendFrame(std::string_view body, bool oneByteAtATime = false);
    // The envelope {"type": type, "data": "<data>"}.
    void SendRequest(int64_t type, std::string_view data, bool oneByteAtATime = false);
    void SendAck(uint8_t typ, uint32_t res = 0);
    void SendQueryAnswer(std::string_view msgDeal, std::string_view tableColumnInfos = "");

    // The next frame, or nothing when none arrives in time or the agent closed
    // the connection (see closed()).
    std::optional<OutFrame> Read(std::chrono::milliseconds timeout = 10s);
    // The next frame that is not a state report; counts the reports skipped.
    std::optional<OutFrame> ReadMessage(std::chrono::milliseconds timeout = 10s, int * reports = nullptr);
    // Every frame that arrives within `window`.
    std::vector<OutFrame> Collect(std::chrono::milliseconds window);
    // Waits until the agent closes the connection; frames before it are
    // dropped. False when it stays open.
    bool WaitClosed(std::chrono::milliseconds timeout = 10s);
    bool closed() const { return closed_; }
    void Close() { fd_.reset(); }

private:
    bool fill(std::chrono::steady_clock::time_point deadline);
    std::optional<OutFrame> takeFrame();

    dump::UniqueFd fd_;
    std::string in_;
    bool closed_ = false;
};

// The text as a JSON string literal.
std::string JsonQuote(std::string_view text);

// Builds the data of a job request; the fields are inserted as JSON strings.
struct JobRequest
{
    std::string jobType = "0";
    std::string host = "127.0.0.1";
    std::string port = "3306";
    std::string user;
    std::string password;
    std::string binlogFile = "binlog.000001";
    std::string binlogPos = "4";
    std::string tables = "*.*";
    std::string gtids;
    std::string hexBlob = "0";
    std::optional<std::string> tableColumnInfos = std::string("[]");
    std::string Json() const;
};

// Reads the fields of a payload in order.
class PayloadReader
{
public:
    explicit PayloadReader(std::string_view payload) : rest_(payload) { }
    uint32_t U32();
    uint8_t U8();
    std::string Text();
    bool AtEnd() const { return rest_.empty() && ok_; }
    bool ok() const { return ok_; }

private:
    std::string_view take(size_t n);
    std::string_view rest_;
    bool ok_ = true;
};

// The answer to a job request: code and text.
struct JobAnswer
{
    uint32_t code = 0;
    std::string text;
};
std::optional<JobAnswer> DecodeJobAnswer(const OutFrame & frame);

// The event messages, decoded; nothing when the frame is of another type or
// its payload does not have the message's shape.
struct QueryMessage
{
    std::string schema, query, gtid, binlogFile;
};
struct RowMessage
{
    uint32_t rowNum = 0;
    std::string gtid, binlogFile;
    uint8_t kind = 0;
    std::string schema, table;
    std::vector<std::string> names;
    std::vector<uint32_t> types;
    std::vector<std::string> values; // rowNum images of names.size() values

    // The values grouped by image.
    std::vector<std::vector<std::string>> Images() const;
};
struct GtidMessage
{
    std::string gtid, binlogFile;
};
std::optional<QueryMessage> DecodeQueryMessage(const OutFrame & frame);
std::optional<RowMessage> DecodeRowMessage(const OutFrame & frame);
std::optional<GtidMessage> DecodeGtidMessage(const OutFrame & frame);
// The same from a bare payload, as a job hands it to its message sink.
std::optional<QueryMessage> DecodeQueryPayload(std::string_view payload);
std::optional<RowMessage> DecodeRowPayload(std::string_view payload);
std::optional<GtidMessage> DecodeGtidPayload(std::string_view payload);

} // namespace testing_support
