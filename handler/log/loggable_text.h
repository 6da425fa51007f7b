#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Texts of requests and statements as the log may keep them: every secret
/// replaced by "***". The secrets are the quoted passwords and
/// authentication strings of a statement that names IDENTIFIED,
/// CHALLENGE_RESPONSE or a word ending in PASSWORD (PASSWORD,
/// MASTER_PASSWORD ...): a quoted value after BY, AS, USING, REPLACE, "=",
/// such a ...PASSWORD word or "...PASSWORD(" (a character-set introducer
/// such as _utf8mb4 in between changes nothing); and the password of a
/// connection string after CONNECTION:
///
///     CREATE USER u IDENTIFIED BY 'pw'                -> CREATE USER u IDENTIFIED BY '***'
///     ... IDENTIFIED VIA ed25519 USING PASSWORD('pw')  -> ... USING PASSWORD('***')
///     ... OPTIONS (USER 'fed', PASSWORD 'pw')          -> ... PASSWORD '***')
///     ... CONNECTION='mysql://fed:pw@host/db/t'       -> ... CONNECTION='mysql://fed:***@host/db/t'
///
/// Comments are searched as well. Where the quoting cannot be followed the
/// text is masked more, never less: a quote left open at the end masks the
/// rest of the text, and a text that may begin inside a quote is masked as
/// each of its possible beginnings would mask it. Standard input, cut into
/// statements at every ';' outside apostrophes, yields such pieces: the
/// ';' of 'a\';b' lies inside the quoted text.
///
/// Quoting follows MySQL: texts in apostrophes or double quotes and names
/// in backquotes, a backslash taking the byte after it, a doubled quote
/// standing for itself; comments from "#" or "-- " to the end of the line
/// and from "/*" to the first "*/", except that "/*!" and "/*M!" comments
/// hold SQL.

/// Where a text may begin, as a set of these bits.
enum LogTextStart : uint8_t
{
    IN_SQL = 1,
    IN_APOSTROPHES = 2,
    IN_DOUBLE_QUOTES = 4,
    IN_BACKQUOTES = 8,
    IN_BLOCK_COMMENT = 16,
    IN_LINE_COMMENT = 32,
    /// With IN_SQL: the text may be a piece cut out of a longer one, so a
    /// quote left open at its end may instead have been opened before it.
    MAYBE_CUT = 64,
};

/// `text` with its secrets masked, read as beginning where `start` (a set
/// of LogTextStart bits) says. Text that can hold no secret is copied as it
/// is, without being read closely. Never throws on bad input (only
/// std::bad_alloc); time linear in the text's length.
std::string loggableText(std::string_view text, uint8_t start = IN_SQL | MAYBE_CUT);

/// Where the text that follows `text` begins (a set of LogTextStart bits),
/// given where `text` begins.
uint8_t loggableTextEnd(std::string_view text, uint8_t start);

/// The pieces of one stream of text, in order: where each begins.
class LoggablePieces
{
public:
    /// Takes the next piece; returns where it begins.
    uint8_t next(std::string_view piece)
    {
        const uint8_t start = next_;
        next_ = loggableTextEnd(piece, start);
        return start;
    }

private:
    uint8_t next_ = IN_SQL;
};
