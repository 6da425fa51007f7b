#pragma once

#include "base/types.h"

namespace vexo::sql
{

/// Longest text of an IPv6 address, terminating zero byte included.
inline constexpr size_t IPV6_MAX_TEXT_LENGTH = 45;

/// Writes the text of the 16 address bytes at `src` (network order) to `dst`
/// and a terminating zero byte; `dst` is left on that zero byte. The last
/// `zeroed_tail_bytes_count` bytes are taken as zero. The longest run of at
/// least two zero words is written as "::"; an IPv4-compatible or IPv4-mapped
/// address ends in dotted IPv4 text.
void formatIPv6(const unsigned char * src, char *& dst, UInt8 zeroed_tail_bytes_count = 0);

}
