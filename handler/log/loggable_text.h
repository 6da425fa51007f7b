#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Texts of requests and statements as the log may keep them: every secret
/// replaced by "***". The text is cut into tokens by the statement parser's
/// own lexer, so the two never disagree on where a quoted value begins and
/// ends. The secrets are the passwords and authentication strings of a
/// statement that names IDENTIFIED, CHALLENGE_RESPONSE or a word ending in
/// PASSWORD (PASSWORD, MASTER_PASSWORD ...): the value after BY, AS, USING,
/// REPLACE, "=", such a ...PASSWORD word or "...PASSWORD(" (a character-set
/// introducer such as _utf8mb4, white space or a comment in between changes
/// nothing); and the password of a connection string after CONNECTION:
///
///     CREATE USER u IDENTIFIED BY 'pw'                -> CREATE USER u IDENTIFIED BY '***'
///     ... IDENTIFIED VIA ed25519 USING PASSWORD('pw')  -> ... USING PASSWORD('***')
///     ... OPTIONS (USER 'fed', PASSWORD 'pw')          -> ... PASSWORD '***')
///     ... CONNECTION='mysql://fed:pw@host/db/t'       -> ... CONNECTION='mysql://fed:***@host/db/t'
///
/// Of a quoted value the text between the quotes is masked; a value of any
/// other form (a dollar-quoted text, a hexadecimal or bit string, a number,
/// bytes the lexer cannot read) is masked whole, and so is a connection
/// string that is not plainly quoted.
///
/// Comments are searched as well. Where the quoting cannot be followed the
/// text is masked more, never less: a quote left open at the end masks the
/// rest of the text, and a text that may begin inside a quote is masked as
/// each of its possible beginnings would mask it. Standard input, cut into
/// statements at every ';' outside apostrophes, yields such pieces: the
/// ';' of 'a\';b' lies inside the quoted text.

/// Where a text may begin, as a set of these bits.
enum LogTextStart : uint8_t
{
    IN_SQL = 1,
    IN_APOSTROPHES = 2,
    IN_DOUBLE_QUOTES = 4,
    IN_BACKQUOTES = 8,
    IN_BLOCK_COMMENT = 16,
    IN_LINE_COMMENT = 32,
    /// Inside a dollar-quoted text ($tag$ ... $tag$) whose tag is not known:
    /// it may run to the last '$' of the text.
    IN_DOLLAR_QUOTES = 64,
    /// With IN_SQL: the text may be a piece cut out of a longer one (a
    /// client may send a statement in pieces), so a quote left open at its
    /// end may instead have been opened before it.
    MAYBE_CUT = 128,
};

/// `text` with its secrets masked, read as beginning where `start` (a set
/// of LogTextStart bits) says. Text that can hold no secret is copied as it
/// is, without being read closely: a text that begins in plain SQL and
/// names none of IDENTIFIED, CHALLENGE_RESPONSE, PASSWORD and CONNECTION.
/// Never throws on bad input (only std::bad_alloc); time linear in the
/// text's length.
std::string loggableText(std::string_view text, uint8_t start = IN_SQL);

/// Where the text that follows `text` begins (a set of LogTextStart bits),
/// given where `text` begins.
uint8_t loggableTextEnd(std::string_view text, uint8_t start);

/// The pieces of one stream of text, in order: where each begins. Each
/// piece is also read by itself from plain SQL, as the statement parser
/// reads it.
class LoggablePieces
{
public:
    /// Takes the next piece; returns where it begins.
    uint8_t next(std::string_view piece)
    {
        const uint8_t start = next_ | IN_SQL;
        next_ = loggableTextEnd(piece, start);
        return start;
    }

private:
    uint8_t next_ = IN_SQL;
};
