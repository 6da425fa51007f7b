#pragma once
// The quotings a client may read a script with, besides its default one:
// the multi-byte client character sets whose characters may end in '\' or
// '`' (big5; gbk; sjis and cp932, which share their bytes) or in an ASCII
// letter (euckr), and the
// server's ANSI_QUOTES and NO_BACKSLASH_ESCAPES modes (which the client
// follows) once the script names them. A script's statements are read
// under each: what any of them masks is masked.
//
// Each reading but the default one rests while in step with the default
// one and starts, from where the default reading stands, at the bytes it
// may read otherwise. A mode's reading starts once the script may have set
// a mode, and from then on is one of the client's: what the mode is after
// that is not told for certain by the text (prepared statements,
// refused values, the global mode ...). A character set's reading starts
// at a lead byte of its set once the script holds bytes that are not UTF-8
// (a client in such a set writes them: its characters are not UTF-8) or
// names the set (a `charset gbk` or `\C big5` line switches the client). A
// script that is all UTF-8 and names none is read as a UTF-8 client reads
// it: a client started in such a set (its option, which no script shows)
// is not followed (a UTF-8 character's last byte and a '\' or '`' after it
// may be one of its characters, and ordinary UTF-8 text holds such pairs).

#include <cstdint>
#include <span>
#include <string_view>

#include "sqlmask/client_statements.h"
#include "sqlmask/cut_tail.h"
#include "sqlmask/mode_watch.h"

namespace sqlmask
{

// Whether `c` is a lead / a trail byte of a character of two bytes in
// `charset` (the server's tables; none in SingleByte).
bool isLeadByte(ClientCharset charset, unsigned char c);
bool isTrailByte(ClientCharset charset, unsigned char c);

// Every quoting but the default one.
std::span<const ClientQuoting> otherClientQuotings();

// Looks for the names big5, gbk, sjis, cp932 and euckr (any letter case) in a
// script read in parts.
class MultiByteNames
{
public:
    // Whether the script's next bytes complete one of the names.
    bool read(std::string_view bytes);

private:
    // The last bytes read, ASCII letters in lower case.
    std::uint32_t last_ = 0;
};

// What the script read so far tells of the client's quoting.
struct ScriptSoFar
{
    // It held bytes that are not UTF-8: the client's character set may be
    // a multi-byte one.
    bool notUtf8 = false;
    // It named big5, gbk, sjis, cp932 or euckr (any letter case, anywhere): a
    // `charset` or `\C` line may have switched the client to that set.
    bool multiByteNamed = false;
    // The client's character set may be a multi-byte one (either of the above).
    bool mayBeMultiByte() const { return notUtf8 || multiByteNamed; }
    // It may have set a server mode that moves quotes, which the client
    // follows (mode_watch.h).
    bool mayHaveSetMode = false;
    // Takes the script's next bytes into account.
    void read(std::string_view bytes);
    // Where the look for a multi-byte set's name stands.
    const MultiByteNames & names() const { return names_; }

private:
    ModeWatch modes_;
    // The first bytes of a character the last read cut off.
    CutTail utf8Cut_;
    MultiByteNames names_;
};

// Whether `quoting`'s reading, resting in step with the default one, is
// to start before `bytes` (`script` counting them): a mode's where they
// hold a backslash, once the script may have set a mode (it reads bytes
// without one as the default one does); a character set's where they hold
// a lead byte of its set, once the script held bytes that are not UTF-8
// or named such a set.
bool mayReadOtherwise(const ClientQuoting & quoting, std::string_view bytes, const ScriptSoFar & script);

// Whether `bytes` are well-formed UTF-8 (no overlong form, surrogate or
// code point past U+10FFFF; a character cut at the end is not UTF-8).
bool isUtf8(std::string_view bytes);

} // namespace sqlmask
