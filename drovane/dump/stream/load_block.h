#pragma once
// The blocks of a LOAD DATA file in a statement-format binlog: a
// BEGIN_LOAD_QUERY event carries the file's first block, APPEND_BLOCK events
// the blocks after it; the EXECUTE_LOAD_QUERY event that follows holds the
// statement. Both block events are a common header, a 4-byte file id and the
// block's bytes up to the end of the event (less the CRC32 checksum when the
// binlog carries checksums).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dump/status.h"

namespace dump
{

constexpr unsigned kAppendBlockEventType = 9;
constexpr unsigned kBeginLoadQueryEventType = 17;

// The common header every event opens with (binlog format 4, little endian).
struct EventHeader
{
    std::uint32_t timestamp = 0;
    unsigned type = 0;
    std::uint32_t serverId = 0;
    std::uint32_t eventLength = 0;
    std::uint32_t nextPosition = 0;
    std::uint16_t flags = 0;
};

struct LoadBlock
{
    std::uint32_t fileId = 0;
    std::size_t blockSize = 0; // the file's bytes the event carries
};

// Reads the 19-byte common header at the start of `event`; an event shorter
// than that, or whose header names another length than `event`'s, is an error.
Status ReadEventHeader(std::string_view event, EventHeader & out);

// Reads a BEGIN_LOAD_QUERY or APPEND_BLOCK event: `event` is the whole event
// as received, `headerLen` the common header length the format description
// announced, `checksummed` whether it ends with a CRC32 of the bytes before
// it (then checked). Every read is bounded by `event`; any other type, a
// truncated event or a wrong checksum is an error naming the event type.
Status ReadLoadBlock(std::string_view event, std::size_t headerLen, bool checksummed, LoadBlock & out);

} // namespace dump
