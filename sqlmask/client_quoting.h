#pragma once
// The quotings a client may read a script with, besides its default one:
// the multi-byte client character sets whose characters may end in '\' or
// '`' (big5; gbk; sjis and cp932, which share their bytes), and the
// server's ANSI_QUOTES and NO_BACKSLASH_ESCAPES modes (which the client
// follows) once the script names them. A script's statements are read
// under each: what any of them masks is masked.

#include <span>
#include <string_view>

#include "sqlmask/client_statements.h"

namespace sqlmask
{

// Whether `c` is a lead / a trail byte of a character of two bytes in
// `charset` (the server's tables; none in SingleByte).
bool isLeadByte(ClientCharset charset, unsigned char c);
bool isTrailByte(ClientCharset charset, unsigned char c);

// Every quoting but the default one.
std::span<const ClientQuoting> otherClientQuotings();

// Whether `quoting` is to start before `bytes`: they hold a lead byte of
// its character set (text without one is read alike, from alike states),
// or name its server mode (a mode that sets it).
bool mayReadOtherwise(const ClientQuoting & quoting, std::string_view bytes);

} // namespace sqlmask
