#pragma once
// Framing of the controller connection.
//
// In-frames (controller to agent): u32 length N (little-endian), then N bytes:
// 5 bytes are an acknowledgement (u8 message type, u32 result), anything else
// is a JSON request. Out-frames (agent to controller): u32 length L, a message
// type byte and the payload, where L counts the type byte and the payload.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dump/status.h"

namespace dump
{

enum MessageType : uint8_t
{
    Req_InitCfg = 0,
    Req_DumpJob = 1,
    Rsp_DumpJob = 2,
    Req_RowMsg = 3,
    Rsp_RowMsg = 4,
    Rsp_StateMsg = 5,
    Req_QueryMsg = 6,
    Rsp_DumpCfg = 7,
    Rsp_QueryMsg = 8,
    Rsp_InitCfg = 9,
    Req_XidMsg = 10,
    Rsp_XidMsg = 11,
    Req_GtidMsg = 12,
    Rsp_GtidMsg = 13,
};

// Requests are small JSON texts; a longer in-frame ends the connection before
// anything is allocated for it.
inline constexpr uint32_t kMaxInFrameLen = 64u << 20;
// Body length of an acknowledgement frame.
inline constexpr uint32_t kAckFrameLen = 5;

// Owns a file descriptor; closes it on destruction.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) { }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd && other) noexcept : fd_(other.release()) { }
    UniqueFd & operator=(UniqueFd && other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd & operator=(const UniqueFd &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Outcome of a read or write loop: `done` bytes were transferred; `err` is the
// errno that stopped it, 0 when it stopped at end of stream (reads) or
// completed.
struct IoResult
{
    size_t done = 0;
    int err = 0;
};

// Reads exactly n bytes unless the stream ends or fails; retries on EINTR.
IoResult ReadFull(int fd, char * buf, size_t n);
// Writes all n bytes unless the socket fails; retries on EINTR. Uses
// MSG_NOSIGNAL, so a vanished peer gives EPIPE instead of a signal.
IoResult WriteFull(int fd, const char * buf, size_t n);
// Writes `head` and then `tail` as one stream of bytes, in one call when the
// socket takes them at once; otherwise as WriteFull.
IoResult WriteFull2(int fd, std::string_view head, std::string_view tail);

// Reads in-frames through one buffer, so that a frame that arrives whole
// costs one read call.
class InFrameReader
{
public:
    // What TryNext found.
    enum class Outcome
    {
        Frame,   // a whole frame is in `body`
        Pending, // no whole frame yet; nothing more to read without waiting
        Failed,  // the connection ended or failed (see Next for the texts)
    };

    explicit InFrameReader(int fd) : fd_(fd) { }
    // Reads the next in-frame into body, waiting for it. On failure the status
    // carries the line to log: the read error's text, "EOF" for a stream that
    // ended between frames, or one of the fixed messages for a frame cut short
    // or too long. The buffer grows with the bytes that arrive, not with the
    // length the peer claims, so a frame cut short costs no more than it
    // delivered.
    Status Next(std::string & body);
    // The same without waiting: takes a frame that is buffered already, or
    // reads once what the connection holds and takes a frame from that.
    Outcome TryNext(std::string & body, Status & failure);
    // The room the buffer holds now.
    size_t BufferCapacity() const { return buf_.capacity(); }

private:
    size_t buffered() const { return end_ - pos_; }
    // Takes a whole buffered frame into body, or says what is missing:
    // `need` buffered bytes in all. A length above the limit fails.
    Outcome takeBuffered(std::string & body, size_t & need, Status & failure);
    // Makes room toward `want` buffered bytes, growing with the bytes that
    // arrive rather than with the length the peer claims.
    void makeRoom(size_t want);
    // Reads once into the room; waits for bytes unless `wait` is false (then
    // EAGAIN when there are none).
    IoResult readMore(size_t want, bool wait);
    // The failure for a read that ended (done 0, err 0) or failed with
    // `need` bytes buffered.
    Status readFailure(const IoResult & r, size_t need) const;

    int fd_;
    std::string buf_;
    size_t pos_ = 0, end_ = 0;
};

// Little-endian integers and texts (u32 byte count, then the bytes).
void AppendU32(std::string & out, uint32_t v);
void AppendText(std::string & out, std::string_view text);
uint32_t LoadU32(const char * p);
void StoreU32(char * p, uint32_t v);

// Empties out and builds an out-frame: u32 payload length + 1, type, payload.
// False when the payload does not fit the length word.
bool BuildOutFrame(std::string & out, MessageType type, std::string_view payload);
// The same for a payload whose last `tailSize` bytes the caller writes
// after `out` itself (WriteFull2), so a large payload is not copied.
bool BuildOutFrame(std::string & out, MessageType type, std::string_view head, size_t tailSize);

// An acknowledgement: the packed record (u8 Typ, u32 Res).
struct AckMsg
{
    uint8_t Typ = 0;
    uint32_t Res = 0;
};
// body must hold exactly kAckFrameLen bytes.
AckMsg DecodeAck(std::string_view body);

// Payloads of the agent's answers.
std::string RspInitCfgPayload();
std::string RspDumpJobPayload(uint32_t code, std::string_view text);
std::string RspStateMsgPayload(uint32_t state);

} // namespace dump
