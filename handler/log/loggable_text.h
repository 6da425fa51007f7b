#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sqlmask/server_reading.h"

/// Texts of requests and statements as the log may keep them, secrets
/// replaced by "***". Masked is the union of two readings: the statement
/// parser's own (its lexer cuts the text into tokens, so the log and the
/// parser never disagree on where a quoted value begins and ends) and the
/// server's (sqlmask::ReadAsServer, under every sql_mode and character set
/// that changes quoting; account tables named without their database count
/// in a statement that writes rows).
///
/// In the parser's reading a secret word is a word, bare or quoted as a
/// name, that holds one of sqlmask::kSecretWords (ASCII letter case aside:
/// VALIDATE_PASSWORD_STRENGTH, `PASSWORD`, @password), or names an account
/// table: global_priv anywhere, and user, servers or slave_master_info
/// after "mysql." or in a statement that writes rows (INSERT, REPLACE,
/// UPDATE, DELETE, LOAD). A literal whose text, as the parser decodes it,
/// holds a secret word or a credential URL ("scheme://user:password@") is
/// masked whole and counts as one. From the first secret word to the end of
/// the text every literal is masked, inside any expression (a statement the
/// parser fails on runs to the end of its request, and the statements after
/// a secret one may be such): of a text in quotes ('...', "...") the part
/// between the quotes, of any other (X'..', B'..', 0x.., numbers,
/// dollar-quoted texts, '$' words, bytes the lexer cannot read) the whole
/// token:
///
///     CREATE USER u IDENTIFIED BY 'pw'            -> CREATE USER u IDENTIFIED BY '***'
///     SET PASSWORD = PASSWORD(CONCAT('a', 1))      -> SET PASSWORD = PASSWORD(CONCAT('***', ***))
///     ... CONNECTION='mysql://fed:pw@host/db/t'   -> ... CONNECTION='mysql://fed:***@host/db/t'
///     ... COMMENT='mysql://fed:pw@host/db/t'      -> ... COMMENT='***'
///
/// The literal right after CONNECTION keeps its scheme, user and host only
/// where the password's place is certain: one plain quoted text without
/// escapes, "scheme://user:password@host/...". Any other is masked whole.
///
/// Comments are read as SQL with the state of their statement. A statement
/// is what the parser takes as one: the text is read with one lexer, and
/// where that differs from the parser's fresh lexer after each ';' (an
/// executable comment open at a ';'), with one that starts afresh there;
/// where the parser may fail, each part between two ';' is read alone as
/// well. Where the quoting cannot be followed the text is masked more,
/// never less: a literal left open masks the rest of the text, and a text
/// that may begin in several places is masked as each would mask it.

/// Where a text begins, for each of its readings. The parser reads every
/// text alone, from plain SQL: a socket request, each statement, each piece
/// of standard input; a socket request may also be cut out of a longer
/// text, and is read as well from every quote its plain reading leaves
/// open; after a piece refused for its length the next piece is read as
/// secret. The server reading (sqlmask::ReadAsServer) of a piece of
/// standard input begins where the pieces before it leave the server, or
/// afresh. Kept as ENCODED_SIZE bytes so a log record can carry it.
class LogTextStart
{
public:
    /// A flags byte and the server's states, eight bytes low first.
    static constexpr size_t ENCODED_SIZE = 9;

    /// Plain SQL at the start of a statement, for both readings.
    LogTextStart() : LogTextStart(0, sqlmask::ServerStates::plain()) { }
    /// A socket request: plain SQL, or a piece cut out of a longer text.
    static LogTextStart socketRequest();
    /// Anywhere at all, after a secret word: the piece after one that was refused.
    static LogTextStart anywhere();
    /// A piece of standard input: the parser reads it from plain SQL, the
    /// server from `server` (nothing in it: anywhere()) and afresh.
    static LogTextStart piece(sqlmask::ServerStates server);

    std::string_view encoded() const { return {bytes_.data(), bytes_.size()}; }
    /// Bytes of another size, or naming no state: anywhere().
    static LogTextStart decoded(std::string_view bytes);

    /// Where the server reading begins.
    sqlmask::ServerStates server() const;
    /// Whether the parser reads the text as after a secret word.
    bool parserSecret() const;
    /// Whether a text that its plain-SQL reading leaves inside a quote may
    /// as well have begun inside it.
    bool maybeCut() const;
    /// Whether both readings begin in plain SQL alone (a socket request's start included).
    bool plainOnly() const;

    bool operator==(const LogTextStart &) const = default;

private:
    LogTextStart(uint8_t flags, sqlmask::ServerStates server);

    std::array<char, ENCODED_SIZE> bytes_{};
};

/// The quick look of both readings, one pass over the text: false only
/// when neither can find a secret in `text` read from plain SQL. The
/// server's quick look (sqlmask::MayHoldSecret) looks for every word and
/// escape the parser's reading takes (holdsSecretWord) as well.
bool mayHoldSecret(std::string_view text);

/// `text` with its secrets masked, read from `start`. Text that begins in
/// plain SQL and that the quick look (mayHoldSecret) finds nothing in is
/// copied without being read closely. Never throws on bad input (only
/// std::bad_alloc); time linear in the text's length.
std::string loggableText(std::string_view text, const LogTextStart & start = {});

/// Whether a reading of `text` from plain SQL finds a secret: the parser's
/// a secret word (a word, a literal that holds one, an account table), the
/// server's anything to mask. What the quick look must never miss; for its
/// checks.
bool readsASecret(std::string_view text);

/// loggableText with the start given as its bytes: a log record's transform.
std::string loggableLogText(std::string_view text, std::string_view start);

/// Where the piece of standard input after `text` begins, given where `text` begins.
LogTextStart loggableTextEnd(std::string_view text, const LogTextStart & start);

/// The pieces of standard input in order (cut at each ';' outside apostrophes).
class LoggablePieces
{
public:
    /// Takes the next piece; returns where it begins.
    LogTextStart next(std::string_view piece);
    /// The next piece follows one that was refused (too long): it may begin anywhere.
    void refused();

private:
    LogTextStart next_;
};
