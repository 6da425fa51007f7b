/*
 * Acts as the test-side peer of the agent's Unix socket. It sends frames made of a 4-byte length
 * and a body, where the body is either a JSON request envelope or a one-byte type followed by a
 * 32-bit result. Incoming bytes collect in in_. Read repeats takeFrame and fill under one
 * deadline, and each frame it returns is split into a leading type byte and a payload. closed_ is
 * set once a read returns end of stream or an error. The Decode functions parse payloads with
 * PayloadReader, whose failure is sticky, and accept a message only if the whole payload matches
 * its shape.
 */
#include "fake_controller.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <thread>

namespace testing_support
{

using dump::AppendU32;
using dump::LoadU32;

FakeController FakeController::Connect(const std::string & path)
{
    dump::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zero-filled and at most size-1 bytes are copied, so a path that is too long is cut
    // off but still ends in a zero byte.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        fd.reset();
    return FakeController(std::move(fd));
}

// In one-byte mode the bytes go out as separate writes 200 µs apart, so the agent receives a frame
// in many small reads.
void FakeController::SendRaw(std::string_view bytes, bool oneByteAtATime)
{
    if (!oneByteAtATime)
    {
        dump::WriteFull(fd_.get(), bytes.data(), bytes.size());
        return;
    }
    for (char c : bytes)
    {
        dump::WriteFull(fd_.get(), &c, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void FakeController::SendFrame(std::string_view body, bool oneByteAtATime)
{
    std::string frame;
    // The length counts only the body, so the body "ab" is sent as the length 2 followed by "ab".
    AppendU32(frame, static_cast<uint32_t>(body.size()));
    frame.append(body);
    SendRaw(frame, oneByteAtATime);
}

void FakeController::SendRequest(int64_t type, std::string_view data, bool oneByteAtATime)
{
    // data is embedded as a JSON string. Type 3 with data {"a":1} becomes
    // {"type":3,"data":"{\"a\":1}"}.
    SendFrame(R"({"type":)" + std::to_string(type) + R"(,"data":)" + JsonQuote(data) + "}", oneByteAtATime);
}

void FakeController::SendAck(uint8_t typ, uint32_t res)
{
    // The body is the type byte followed by the 32-bit result, which gives a length of 5.
    std::string body(1, static_cast<char>(typ));
    AppendU32(body, res);
    SendFrame(body);
}

void FakeController::SendQueryAnswer(std::string_view msgDeal, std::string_view tableColumnInfos)
{
    std::string data = R"({"msg_deal":)" + JsonQuote(msgDeal);
    // table_column_infos is included only when it is non-empty.
    if (!tableColumnInfos.empty())
        data += R"(,"table_column_infos":)" + JsonQuote(tableColumnInfos);
    SendRequest(dump::Rsp_QueryMsg, data + "}");
}

// Reads what is available into in_ until the deadline; false on timeout or
// end of stream.
bool FakeController::fill(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With no time left, this returns without polling. With exactly 0 ms left, poll checks the
    // socket once.
    if (left.count() < 0 || closed_ || !fd_.valid())
        return false;
    pollfd p{fd_.get(), POLLIN, 0};
    // A timeout or poll error returns false without setting closed_.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char buf[65536];
    ssize_t n = ::read(fd_.get(), buf, sizeof buf);
    if (n <= 0)
    {
        closed_ = true;
        return false;
    }
    in_.append(buf, static_cast<size_t>(n));
    return true;
}

// For example, a length of 6 takes the type from in_[4] and a 5-byte payload, then drops 10 bytes
// from the buffer. A zero length is not taken as a frame.
std::optional<OutFrame> FakeController::takeFrame()
{
    if (in_.size() < 4)
        return std::nullopt;
    uint32_t len = LoadU32(in_.data());
    if (len == 0 || in_.size() < 4 + size_t{len})
        return std::nullopt;
    OutFrame frame{static_cast<uint8_t>(in_[4]), in_.substr(5, len - 1)};
    in_.erase(0, 4 + size_t{len});
    return frame;
}

std::optional<OutFrame> FakeController::Read(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // Frames already in the buffer are returned before polling, so they can still be read
        // after the agent has closed the connection.
        if (auto frame = takeFrame())
            return frame;
        if (!fill(deadline))
            return std::nullopt;
    }
}

std::optional<OutFrame> FakeController::ReadMessage(std::chrono::milliseconds timeout, int * reports)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Every pass shares the one deadline. A negative remaining time is clamped to 0 so
        // buffered frames are still returned.
        auto frame = Read(std::max(left, std::chrono::milliseconds(0)));
        // A timeout, end of stream or any frame other than a state report ends the loop.
        if (!frame || frame->type != dump::Rsp_StateMsg)
            return frame;
        if (reports != nullptr)
            ++*reports;
    }
}

// Collection stops at the end of the window, at end of stream, or as soon as no frame arrives
// before the window ends.
std::vector<OutFrame> FakeController::Collect(std::chrono::milliseconds window)
{
    auto deadline = std::chrono::steady_clock::now() + window;
    std::vector<OutFrame> frames;
    for (;;)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        auto frame = Read(left);
        if (!frame)
            break;
        frames.push_back(std::move(*frame));
    }
    return frames;
}

bool FakeController::WaitClosed(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_)
    {
        // Buffered bytes are discarded on each pass, so frames sent before the close are lost.
        in_.clear();
        if (!fill(deadline) && !closed_)
            return false;
    }
    return true;
}

std::string JsonQuote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Every value is written as a JSON string, including port and job type. A comma goes before each
// field after the first, because `out` is then longer than "{".
std::string JobRequest::Json() const
{
    std::string out = "{";
    auto field = [&](const char * key, const std::string & value) {
        if (out.size() > 1)
            out += ",";
        out += JsonQuote(key) + ":" + JsonQuote(value);
    };
    field("job_type", jobType);
    field("dump_host", host);
    field("dump_port", port);
    field("dump_user", user);
    field("dump_pwd", password);
    field("dump_binlog_file", binlogFile);
    field("dump_binlog_pos", binlogPos);
    field("dump_tables", tables);
    field("exclude_gtids", gtids);
    field("hex_blob", hexBlob);
    // When tableColumnInfos is empty (nullopt), the key is left out.
    if (tableColumnInfos)
        field("table_column_infos", *tableColumnInfos);
    return out + "}";
}

// Once a read fails, ok_ stays false, and every later read returns empty text or 0.
std::string_view PayloadReader::take(size_t n)
{
    if (!ok_ || rest_.size() < n)
    {
        ok_ = false;
        return {};
    }
    std::string_view part = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return part;
}

uint32_t PayloadReader::U32()
{
    std::string_view b = take(4);
    return ok_ ? LoadU32(b.data()) : 0;
}

uint8_t PayloadReader::U8()
{
    std::string_view b = take(1);
    return ok_ ? static_cast<uint8_t>(b[0]) : 0;
}

// A 32-bit length followed by that many bytes. If the reader has already failed, n is 0.
std::string PayloadReader::Text()
{
    uint32_t n = U32();
    return std::string(take(n));
}

std::optional<JobAnswer> DecodeJobAnswer(const OutFrame & frame)
{
    if (frame.type != dump::Rsp_DumpJob)
        return std::nullopt;
    PayloadReader r(frame.payload);
    // A braced initializer list is evaluated left to right, so the code is read before the text.
    JobAnswer answer{r.U32(), r.Text()};
    if (!r.AtEnd())
        return std::nullopt;
    return answer;
}

std::optional<QueryMessage> DecodeQueryMessage(const OutFrame & frame)
{
    if (frame.type != dump::Req_QueryMsg)
        return std::nullopt;
    return DecodeQueryPayload(frame.payload);
}

std::optional<RowMessage> DecodeRowMessage(const OutFrame & frame)
{
    if (frame.type != dump::Req_RowMsg)
        return std::nullopt;
    return DecodeRowPayload(frame.payload);
}

std::optional<GtidMessage> DecodeGtidMessage(const OutFrame & frame)
{
    if (frame.type != dump::Req_GtidMsg)
        return std::nullopt;
    return DecodeGtidPayload(frame.payload);
}

std::optional<QueryMessage> DecodeQueryPayload(std::string_view payload)
{
    PayloadReader r(payload);
    QueryMessage m;
    m.schema = r.Text();
    m.query = r.Text();
    m.gtid = r.Text();
    m.binlogFile = r.Text();
    if (!r.AtEnd())
        return std::nullopt;
    return m;
}

// The layout is rowNum, gtid, file, kind, schema, table, the gtid again, an empty text, the column
// count, the names, the types, rowNum again, and then rowNum × count values.
std::optional<RowMessage> DecodeRowPayload(std::string_view payload)
{
    PayloadReader r(payload);
    RowMessage m;
    m.rowNum = r.U32();
    m.gtid = r.Text();
    m.binlogFile = r.Text();
    m.kind = r.U8();
    m.schema = r.Text();
    m.table = r.Text();
    std::string gtidAgain = r.Text();
    std::string empty = r.Text();
    uint32_t n = r.U32();
    // The loops stop as soon as the reader fails, so a huge count in a short payload ends quickly.
    for (uint32_t i = 0; i < n && r.ok(); ++i)
        m.names.push_back(r.Text());
    for (uint32_t i = 0; i < n && r.ok(); ++i)
        m.types.push_back(r.U32());
    uint32_t rowNumAgain = r.U32();
    // The product is computed in 64 bits. In 32 bits, 70000 × 70000 would wrap.
    for (uint64_t i = 0; i < uint64_t{m.rowNum} * n && r.ok(); ++i)
        m.values.push_back(r.Text());
    // The message is accepted only if the payload is fully used and the repeated gtid and row
    // count match and the extra text is empty.
    if (!r.AtEnd() || gtidAgain != m.gtid || !empty.empty() || rowNumAgain != m.rowNum)
        return std::nullopt;
    return m;
}

std::vector<std::vector<std::string>> RowMessage::Images() const
{
    std::vector<std::vector<std::string>> images;
    const size_t n = names.size();
    // Values are grouped by the number of names. Two names and four values give two images. A
    // shorter remainder is dropped, and no names gives no images.
    for (size_t at = 0; n > 0 && at + n <= values.size(); at += n)
        images.emplace_back(values.begin() + at, values.begin() + at + n);
    return images;
}

std::optional<GtidMessage> DecodeGtidPayload(std::string_view payload)
{
    PayloadReader r(payload);
    GtidMessage m;
    m.gtid = r.Text();
    m.binlogFile = r.Text();
    if (!r.AtEnd())
        return std::nullopt;
    return m;
}

} // namespace testing_support
