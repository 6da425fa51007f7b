/*
 * Carries the byte-level I/O of the controller connection: full reads and writes that retry on
 * EINTR, a buffered reader that cuts the incoming stream into length-prefixed in-frames,
 * little-endian packing, and the building of out-frame headers and fixed answer payloads.
 * InFrameReader keeps its unread bytes between pos_ and end_ of one buffer. takeBuffered takes
 * whole frames from there, and Next or TryNext call readMore only when it reports Pending;
 * readMore first compacts and grows the buffer through makeRoom. BuildOutFrame writes only the
 * length word, type and head, so a large tail can follow through WriteFull2 without being copied.
 */
#include "dump/encode/frame.h"

#include <poll.h>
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
    // The other descriptor is released first, and reset then closes the one this object held
    // before taking it over.
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release()
{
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
    while (r.done < n)
    {
        ssize_t got = ::read(fd, buf + r.done, n - r.done);
        if (got > 0)
        {
            r.done += static_cast<size_t>(got);
        }
        else if (got == 0)
        {
            // End of stream before n bytes leaves err at 0, so callers recognise a short read by
            // done < n.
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
    // An empty tail is left out of the vector, so sendmsg sees a single part.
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
    // Example: head 10 bytes, tail 100, sendmsg took 30. The head is skipped (sent drops to 20),
    // and WriteFull sends the tail from offset 20 (80 bytes), so done ends at 110.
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

void InFrameReader::makeRoom(size_t want)
{
    if (pos_ > 0)
    { // keep the unread bytes at the front
        std::memmove(buf_.data(), buf_.data() + pos_, buffered());
        end_ -= pos_;
        pos_ = 0;
    }
    // Example: a frame claims 50 MiB with 100 bytes buffered. target = max(64 KiB, min(50 MiB + 4,
    // 100 + 1 MiB)) = 1 MiB + 100, so growth follows what arrived. A want of 4 gives the 64 KiB
    // read-ahead.
    const size_t target = std::max(kReadAhead, std::min(want, end_ + kInFrameChunk));
    if (buf_.size() < target)
        buf_.resize(target);
}

namespace
{

// One read that does not wait: -1 with EAGAIN when nothing is there.
ssize_t readNow(int fd, char * into, size_t room)
{
    ssize_t got = ::recv(fd, into, room, MSG_DONTWAIT);
    // MSG_DONTWAIT works only on sockets; ENOTSOCK sends a pipe down the poll path instead.
    if (got >= 0 || errno != ENOTSOCK)
        return got;
    // Not a socket (a pipe): ask first, then read what is there.
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 0);
    // poll returning 0 means no data; EAGAIN makes the caller treat that as Pending. A failed poll
    // keeps its own errno.
    if (ready == 0)
        errno = EAGAIN;
    return ready > 0 ? ::read(fd, into, room) : -1;
}

} // namespace

IoResult InFrameReader::readMore(size_t want, bool wait)
{
    makeRoom(want);
    IoResult r;
    for (;;)
    {
        char * into = buf_.data() + end_;
        const size_t room = buf_.size() - end_;
        // Waiting uses plain read, so a result of 0 is end of stream and returns done 0 with err
        // 0.
        ssize_t got = wait ? ::read(fd_, into, room) : readNow(fd_, into, room);
        if (got >= 0)
        {
            r.done = static_cast<size_t>(got);
            // The read may fill more than `want`; the extra bytes stay buffered for the next
            // frames.
            end_ += r.done;
            return r;
        }
        if (errno != EINTR)
        {
            r.err = errno;
            return r;
        }
    }
}

InFrameReader::Outcome InFrameReader::takeBuffered(std::string & body, size_t & need, Status & failure)
{
    // The length word itself is incomplete, so four bytes are needed before the body size is
    // known.
    if (buffered() < 4)
    {
        need = 4;
        return Outcome::Pending;
    }
    const uint32_t n = LoadU32(buf_.data() + pos_);
    // The limit is checked before anything sized by n is allocated or awaited.
    if (n > kMaxInFrameLen)
    {
        failure = Status::Error("recv msg len " + std::to_string(n) + " exceeds limit " + std::to_string(kMaxInFrameLen)
                                + ", so close");
        return Outcome::Failed;
    }
    // need includes the length word: an acknowledgement (n = 5) needs 9 buffered bytes.
    need = 4 + size_t(n);
    if (buffered() < need)
        return Outcome::Pending;
    body.assign(buf_.data() + pos_ + 4, n);
    pos_ += need;
    // A large request does not keep its buffer for the rest of the connection.
    if (pos_ == end_ && buf_.size() > kReadAhead)
    {
        std::string().swap(buf_);
        pos_ = end_ = 0;
    }
    return Outcome::Frame;
}

Status InFrameReader::readFailure(const IoResult & r, size_t need) const
{
    // need 4 means the failure came while waiting for a length word: nothing buffered is a clean
    // end between frames, while 1 to 3 bytes is a length cut short.
    if (need == 4)
    {
        if (r.err != 0)
            return Status::Error(ErrnoText(r.err));
        return Status::Error(buffered() == 0 ? "EOF" : "recv msg len != 4, so skip");
    }
    if (r.err != 0)
        return Status::Error("read msg failed " + ErrnoText(r.err));
    // Example: need 104 with 50 bytes buffered reports "read msg len 46 isn't equal to 100".
    return Status::Error("read msg len " + std::to_string(buffered() - 4) + " isn't equal to "
                         + std::to_string(need - 4));
}

Status InFrameReader::Next(std::string & body)
{
    // Buffered frames are taken before any read, so several frames from one read cost no further
    // calls.
    for (;;)
    {
        size_t need = 0;
        Status failure;
        Outcome taken = takeBuffered(body, need, failure);
        if (taken == Outcome::Frame)
            return Status::Ok();
        if (taken == Outcome::Failed)
            return failure;
        IoResult r = readMore(need, true);
        if (r.err != 0 || r.done == 0)
            return readFailure(r, need);
    }
}

InFrameReader::Outcome InFrameReader::TryNext(std::string & body, Status & failure)
{
    size_t need = 0;
    Outcome taken = takeBuffered(body, need, failure);
    if (taken != Outcome::Pending)
        return taken;
    IoResult r = readMore(need, false);
    // Nothing arrived yet, which is not a failure.
    if (r.err == EAGAIN || r.err == EWOULDBLOCK)
        return Outcome::Pending;
    if (r.err != 0 || r.done == 0)
    {
        failure = readFailure(r, need);
        return Outcome::Failed;
    }
    // One read may still leave the frame incomplete, in which case this returns Pending again.
    return takeBuffered(body, need, failure);
}

// The byte order is little-endian whatever the host order is, which matches LoadU32.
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
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

bool BuildOutFrame(std::string & out, MessageType type, std::string_view payload)
{
    return BuildOutFrame(out, type, payload, 0);
}

bool BuildOutFrame(std::string & out, MessageType type, std::string_view head, size_t tailSize)
{
    out.clear();
    // These bounds keep head + tail at most UINT32_MAX - 1, so the length word with its type byte
    // still fits in 32 bits.
    if (tailSize >= UINT32_MAX || head.size() >= UINT32_MAX - tailSize)
        return false;
    // The length counts the type byte, head and tail, but out holds only the head; the tail bytes
    // must follow on the wire.
    AppendU32(out, static_cast<uint32_t>(head.size() + tailSize + 1));
    out.push_back(static_cast<char>(type));
    out.append(head);
    return true;
}

AckMsg DecodeAck(std::string_view body)
{
    // Byte 0 is the message type and bytes 1 to 4 are the little-endian result.
    return AckMsg{static_cast<uint8_t>(body[0]), LoadU32(body.data() + 1)};
}

std::string RspInitCfgPayload()
{
    // The init answer is a dump-job answer with code 0 and text "ok".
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
