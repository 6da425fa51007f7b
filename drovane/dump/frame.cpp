/*
 * Frames messages over file descriptors. UniqueFd owns a descriptor and closes it on reset.
 * ReadFull, WriteFull and WriteFull2 loop until all bytes are moved, retrying on EINTR.
 * InFrameReader keeps one buffer between pos_ and end_: readMore compacts and refills it,
 * optionally after a short nonblocking poll, and Next cuts off one frame of u32 little-endian
 * length plus body. Outbound frames start with an u32 length that counts a type byte and the
 * payload; the response payloads are built from the same u32 and length-prefixed text encoders.
 */
#include "dump/frame.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dump
{

namespace
{
// The buffer grows by at most this much beyond the bytes that arrived.
constexpr size_t kInFrameChunk = 1 << 20;
// What InFrameReader reads at once when frames are small.
constexpr size_t kReadAhead = 64 * 1024;
} // namespace

UniqueFd & UniqueFd::operator=(UniqueFd && other) noexcept
{
    // The self-check matters: resetting to itself would close the descriptor it then keeps.
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release()
{
    // The descriptor is handed back without being closed, and this object is left empty.
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

IoResult ReadFull(int fd, char * buf, size_t n)
{
    IoResult r;
    // Reads stop early at end of stream, with `err` still 0, so callers compare `done` with `n` to
    // spot a short read.
    while (r.done < n)
    {
        ssize_t got = ::read(fd, buf + r.done, n - r.done);
        if (got > 0)
        {
            r.done += static_cast<size_t>(got);
        }
        else if (got == 0)
        {
            return r;
        }
        else if (errno != EINTR)
        {
            r.err = errno;
            return r;
        }
    }
    return r;
}

IoResult WriteFull(int fd, const char * buf, size_t n)
{
    IoResult r;
    while (r.done < n)
    {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE in `err` instead of a signal that ends
        // the process.
        ssize_t put = ::send(fd, buf + r.done, n - r.done, MSG_NOSIGNAL);
        if (put >= 0)
        {
            r.done += static_cast<size_t>(put);
        }
        else if (errno != EINTR)
        {
            r.err = errno;
            return r;
        }
    }
    return r;
}

IoResult WriteFull2(int fd, std::string_view head, std::string_view tail)
{
    IoResult r;
    iovec parts[2] = {{const_cast<char *>(head.data()), head.size()}, {const_cast<char *>(tail.data()), tail.size()}};
    msghdr msg{};
    msg.msg_iov = parts;
    // An empty tail is left out of the message, so a single buffer is sent.
    msg.msg_iovlen = tail.empty() ? 1 : 2;
    ssize_t put;
    do
        put = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    while (put < 0 && errno == EINTR);
    if (put < 0)
    {
        r.err = errno;
        return r;
    }
    // When the socket took only part of it, the rest goes out piece by piece.
    r.done = static_cast<size_t>(put);
    size_t sent = r.done;
    // Bytes already sent are counted off each piece in turn. With a head of 10 and a tail of 100,
    // 50 sent skips the head and resumes the tail at offset 40 for its last 60 bytes.
    for (std::string_view piece : {head, tail})
    {
        if (sent >= piece.size())
        {
            sent -= piece.size();
            continue;
        }
        IoResult rest = WriteFull(fd, piece.data() + sent, piece.size() - sent);
        r.done += rest.done;
        sent = 0;
        if (rest.err != 0)
        {
            r.err = rest.err;
            return r;
        }
    }
    return r;
}

IoResult InFrameReader::readMore(size_t want)
{
    if (pos_ > 0)
    { // keep the unread bytes at the front
        // The unread bytes move to the front, so new data is appended at end_ and the buffer's
        // length bounds what is held.
        std::memmove(buf_.data(), buf_.data() + pos_, buffered());
        end_ -= pos_;
        pos_ = 0;
    }
    // Room to read ahead, growing with the bytes that arrive rather than with
    // the length the peer claims.
    const size_t target = std::max(kReadAhead, std::min(want, end_ + kInFrameChunk));
    if (buf_.size() < target)
        buf_.resize(target);
    IoResult r;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // spin_ gives how long to poll without blocking first, and is told how long each read took.
    const std::chrono::nanoseconds spin = spin_.Next();
    ssize_t got = spin.count() > 0 ? spinRead(buf_.data() + end_, buf_.size() - end_, spin) : -1;
    for (;;)
    {
        if (got < 0)
            got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (got >= 0)
        {
            r.done = static_cast<size_t>(got);
            end_ += r.done;
            spin_.Record(Clock::now() - start);
            return r;
        }
        if (errno != EINTR)
        {
            r.err = errno;
            return r;
        }
        // After an interrupted read, the loop retries with a plain blocking read, not another
        // poll.
        got = -1;
    }
}

ssize_t InFrameReader::spinRead(char * into, size_t room, std::chrono::nanoseconds spin)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + spin;
    for (;;)
    {
        ssize_t got = ::recv(fd_, into, room, MSG_DONTWAIT);
        // Errors other than "nothing yet" are left to the blocking read.
        if (got >= 0)
            return got;
        // Polling gives up on any real error or once the spin time has run out, and the blocking
        // read then reports or waits.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || Clock::now() >= until)
            return -1;
    }
}

Status InFrameReader::Next(std::string & body)
{
    while (buffered() < 4)
    {
        IoResult r = readMore(4);
        if (r.err != 0)
            return Status::Error(ErrnoText(r.err));
        if (r.done == 0)
            return Status::Error(buffered() == 0 ? "EOF" : "recv msg len != 4, so skip");
    }
    const uint32_t n = LoadU32(buf_.data() + pos_);
    // The claimed length is checked before any body bytes are read, so an oversized frame ends the
    // read with nothing grown for it.
    if (n > kMaxInFrameLen)
    {
        return Status::Error("recv msg len " + std::to_string(n) + " exceeds limit " + std::to_string(kMaxInFrameLen)
                             + ", so close");
    }
    while (buffered() - 4 < n)
    {
        // The whole frame is asked for, but readMore caps how far the buffer grows per call.
        IoResult r = readMore(4 + size_t(n));
        if (r.err != 0)
            return Status::Error("read msg failed " + ErrnoText(r.err));
        if (r.done == 0)
        {
            return Status::Error("read msg len " + std::to_string(buffered() - 4) + " isn't equal to "
                                 + std::to_string(n));
        }
    }
    body.assign(buf_.data() + pos_ + 4, n);
    pos_ += 4 + size_t(n);
    // A large request does not keep its buffer for the rest of the connection.
    if (pos_ == end_ && buf_.size() > kReadAhead)
    {
        std::string().swap(buf_);
        pos_ = end_ = 0;
    }
    return Status::Ok();
}

// Stores little-endian whatever the host byte order, so frames are the same on every platform.
void StoreU32(char * p, uint32_t v)
{
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
    p[2] = static_cast<char>(v >> 16);
    p[3] = static_cast<char>(v >> 24);
}

void AppendU32(std::string & out, uint32_t v)
{
    char b[4];
    StoreU32(b, v);
    out.append(b, sizeof b);
}

void AppendText(std::string & out, std::string_view text)
{
    AppendU32(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

uint32_t LoadU32(const char * p)
{
    auto b = reinterpret_cast<const unsigned char *>(p);
    // Bytes are read as unsigned, so values of 0x80 and above do not sign-extend into the higher
    // bits.
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

bool BuildOutFrame(std::string & out, MessageType type, std::string_view payload)
{
    return BuildOutFrame(out, type, payload, 0);
}

bool BuildOutFrame(std::string & out, MessageType type, std::string_view head, size_t tailSize)
{
    // The output is cleared first, so a rejected size leaves it empty.
    out.clear();
    // The length word counts head + tail + 1 and has to fit in u32; this test checks that without
    // overflowing the sum.
    if (tailSize >= UINT32_MAX || head.size() >= UINT32_MAX - tailSize)
        return false;
    AppendU32(out, static_cast<uint32_t>(head.size() + tailSize + 1));
    out.push_back(static_cast<char>(type));
    out.append(head);
    return true;
}

AckMsg DecodeAck(std::string_view body)
{
    // The body has to hold at least five bytes: the type, then an u32 result.
    return AckMsg{static_cast<uint8_t>(body[0]), LoadU32(body.data() + 1)};
}

std::string RspInitCfgPayload()
{
    // The init-config answer is a dump-job answer with code 0 and text "ok".
    return RspDumpJobPayload(0, "ok");
}

std::string RspDumpJobPayload(uint32_t code, std::string_view text)
{
    std::string out;
    AppendU32(out, code);
    AppendText(out, text);
    return out;
}

std::string RspStateMsgPayload(uint32_t state)
{
    std::string out;
    AppendU32(out, state);
    return out;
}

} // namespace dump
