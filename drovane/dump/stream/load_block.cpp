/*
 * Parses the fixed little-endian layout of binlog events from raw bytes. ReadEventHeader decodes
 * and checks the common header. ReadLoadBlock runs it first, then checks the event type, the
 * length against the announced header length, and the optional CRC32 trailer, and only then reads
 * the file id. Every offset it reads lies inside `event` once these checks pass.
 */
#include "dump/stream/load_block.h"

#include <string>

#include <zlib.h>

namespace dump
{
namespace
{

constexpr std::size_t kCommonHeaderLen = 19;
constexpr std::size_t kChecksumLen = 4;
constexpr std::size_t kFileIdLen = 4;

// Builds the value byte by byte, so the pointer needs no alignment and the result does not depend
// on host byte order.
std::uint32_t le32(const unsigned char * p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::string typeName(unsigned type)
{
    if (type == kBeginLoadQueryEventType)
        return "BEGIN_LOAD_QUERY event";
    if (type == kAppendBlockEventType)
        return "APPEND_BLOCK event";
    return "event of type " + std::to_string(type);
}

} // namespace

// The header layout is timestamp at 0, type at 4, server id at 5, event length at 9, next position
// at 13 and flags at 17, which is why 19 bytes are required.
Status ReadEventHeader(std::string_view event, EventHeader & out)
{
    if (event.size() < kCommonHeaderLen)
        return Status::Error("event of " + std::to_string(event.size()) + " bytes is shorter than its header");
    const auto * p = reinterpret_cast<const unsigned char *>(event.data());
    out.timestamp = le32(p);
    out.type = p[4];
    out.serverId = le32(p + 5);
    out.eventLength = le32(p + 9);
    out.nextPosition = le32(p + 13);
    out.flags = static_cast<std::uint16_t>(p[17] | p[18] << 8);
    // The announced length must match the buffer exactly. For example, a 25-byte slice of a
    // 27-byte event is refused here as "says 27 bytes but has 25".
    if (out.eventLength != event.size())
        return Status::Error(typeName(out.type) + " says " + std::to_string(out.eventLength) + " bytes but has "
                             + std::to_string(event.size()));
    return Status::Ok();
}

Status ReadLoadBlock(std::string_view event, std::size_t headerLen, bool checksummed, LoadBlock & out)
{
    EventHeader header;
    Status read = ReadEventHeader(event, header);
    if (!read.ok())
        return read;
    if (header.type != kBeginLoadQueryEventType && header.type != kAppendBlockEventType)
        return Status::Error(typeName(header.type) + " is not a LOAD DATA block");
    const std::size_t trailer = checksummed ? kChecksumLen : 0;
    // The smallest accepted event is headerLen + 4 + trailer, which is 27 bytes for a 19-byte
    // header with a checksum. A headerLen below 19 is refused because the file id would then
    // overlap the common header.
    if (headerLen < kCommonHeaderLen || event.size() < headerLen + kFileIdLen + trailer)
        return Status::Error(typeName(header.type) + " of " + std::to_string(event.size()) + " bytes is truncated");
    const auto * p = reinterpret_cast<const unsigned char *>(event.data());
    const std::size_t body = event.size() - trailer;
    // The CRC covers every byte before the 4-byte trailer, header included, and is compared with
    // the little-endian value stored in that trailer.
    if (checksummed && le32(p + body) != ::crc32(0L, p, static_cast<uInt>(body)))
        return Status::Error(typeName(header.type) + " fails its checksum");
    out.fileId = le32(p + headerLen);
    // What remains after the header and the file id. For example, a 39-byte checksummed event with
    // headerLen 19 gives 35 - 19 - 4 = 12. With headerLen 21, six unchecksummed block bytes give
    // 4.
    out.blockSize = body - headerLen - kFileIdLen;
    return Status::Ok();
}

} // namespace dump
