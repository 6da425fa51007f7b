#pragma once
// The quotings a client may read a script with, besides its default one:
// the multi-byte client character sets whose characters may end in '\' or
// '`' (big5; gbk; sjis and cp932, which share their bytes), and the
// server's ANSI_QUOTES and NO_BACKSLASH_ESCAPES modes (which the client
// follows) once the script names them. A script's statements are read
// under each: what any of them masks is masked.
//
// Text that is UTF-8 is read as a UTF-8 (or single-byte) client reads it:
// a character set's reading starts at bytes that are not UTF-8 (a client
// in such a set writes them: its characters are not UTF-8), from where the
// default reading stands, and rests again once back in step with it. A
// mode's reading starts where the mode may be turned on, and rests once
// back in step after the mode is known to be off (mode_watch.h).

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

// Whether a character set's quoting is to start before `bytes`: they are
// not UTF-8 and hold a lead byte of its set (a mode's quoting starts as
// its ModeWatch says, mode_watch.h).
bool mayReadOtherwise(const ClientQuoting & quoting, std::string_view bytes);

// Whether `bytes` are well-formed UTF-8 (no overlong form, surrogate or
// code point past U+10FFFF; a character cut at the end is not UTF-8).
bool isUtf8(std::string_view bytes);

} // namespace sqlmask
