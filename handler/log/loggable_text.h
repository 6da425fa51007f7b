#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Texts of requests and statements as the log may keep them, secrets
/// replaced by "***". The text is cut into tokens by the statement parser's
/// own lexer, so the two never disagree on where a quoted value begins and
/// ends.
///
/// A secret word is a word, bare or quoted as a name, that holds PASSWORD,
/// IDENTIFIED, CHALLENGE_RESPONSE, AUTHENTICATION_STRING or CONNECTION
/// (ASCII letter case aside: VALIDATE_PASSWORD_STRENGTH, `PASSWORD`,
/// @password), or names an account table: mysql.user, mysql.servers and
/// global_priv anywhere, and user or servers in a statement that writes
/// rows (INSERT, REPLACE, UPDATE, DELETE, LOAD). From the first secret word
/// to the end of its statement every literal is masked, inside any
/// expression: of a text in quotes ('...', "...") the part between the
/// quotes, of any other (X'..', B'..', 0x.., numbers, dollar-quoted texts,
/// '$' words, bytes the lexer cannot read) the whole token:
///
///     CREATE USER u IDENTIFIED BY 'pw'            -> CREATE USER u IDENTIFIED BY '***'
///     SET PASSWORD = PASSWORD(CONCAT('a', 1))      -> SET PASSWORD = PASSWORD(CONCAT('***', ***))
///     ... CONNECTION='mysql://fed:pw@host/db/t'   -> ... CONNECTION='mysql://fed:***@host/db/t'
///
/// A connection string keeps its scheme, user and host only where the
/// password's place is certain: one plain quoted text without escapes,
/// "scheme://user:password@host/...". Any other is masked whole.
///
/// Comments are read as SQL with the state of their statement. A statement
/// is what the parser takes as one: the text is read with one lexer, and
/// where that differs from the parser's fresh lexer after each ';' (an
/// executable comment open at a ';'), with one that starts afresh there;
/// where the parser may fail, each part between two ';' is read alone as
/// well. Where the quoting cannot be followed the text is masked more,
/// never less: a literal left open masks the rest of the text, and a text
/// that may begin in several states is masked as each would mask it.

/// Simple places a text may begin in.
enum LogTextPlace : uint8_t
{
    IN_SQL = 1,
    IN_APOSTROPHES = 2,
    IN_DOUBLE_QUOTES = 4,
    IN_BACKQUOTES = 8,
    IN_BLOCK_COMMENT = 16,
    IN_LINE_COMMENT = 32,
    IN_DOLLAR_QUOTES = 64,
};

/// How much of the tag of a dollar-quoted text is known.
enum class DollarTag : uint8_t
{
    COMPLETE = 0, /// the whole tag, "$t$"
    PARTIAL = 1,  /// its beginning "$t...", no closing '$' yet
    UNKNOWN = 2,  /// not known: the text may end at any '$'
};

/// One state of the lexer where a text begins.
struct LogTextState
{
    uint8_t place = IN_SQL; /// one LogTextPlace
    bool exec_comment = false;
    bool secret = false; /// the statement has read a secret word
    bool block = false;  /// the statement is a block that ';' does not end
    uint32_t depth = 1;  /// IN_BLOCK_COMMENT: comments open
    DollarTag tag_kind = DollarTag::UNKNOWN;
    std::string tag;   /// IN_DOLLAR_QUOTES, COMPLETE or PARTIAL
    std::string carry; /// COMPLETE: the last bytes read inside, which may begin its end

    bool operator==(const LogTextState &) const = default;
};

/// Where a text may begin: a set of lexer states (a place: plain SQL,
/// inside apostrophes / double quotes / backquotes, inside a block comment
/// of some depth, a line comment, a dollar-quoted text with its tag, or the
/// part of a dollar tag read so far; whether an executable comment is open;
/// whether the statement has read a secret word). Kept as bytes so a log
/// record can carry it.
class LogTextStart
{
public:
    /// At most this many states; a larger set is anywhere().
    static constexpr size_t MAX_STATES = 16;
    /// A dollar tag longer than this is taken as unknown.
    static constexpr size_t MAX_TAG = 256;

    /// Plain SQL at the start of a statement, as the parser reads a request.
    LogTextStart();
    /// A socket request: plain SQL, or a piece cut out of a longer text (may
    /// also begin inside a quote or dollar quote that its reading leaves open).
    static LogTextStart socketRequest();
    /// Anywhere at all, after a secret word: the piece after one that was refused.
    static LogTextStart anywhere();
    /// For tests: the union of simple places (bits of LogTextPlace) with the
    /// secret state given; block comment depth 1, dollar tag unknown.
    static LogTextStart places(uint8_t place_bits, bool secret = true);
    /// The set of `states` (anywhere() when there are more than MAX_STATES
    /// or none); `maybe_cut` as a socket request's.
    static LogTextStart of(const std::vector<LogTextState> & states, bool maybe_cut = false);

    std::string_view encoded() const { return bytes_; }
    /// Bad bytes -> anywhere().
    static LogTextStart decoded(std::string_view bytes);

    /// The states, in order.
    std::vector<LogTextState> states() const;
    /// Whether a text that its plain-SQL reading leaves inside a quote may
    /// as well have begun inside it.
    bool maybeCut() const;
    /// Whether this is plain SQL alone (a socket request's start included).
    bool plainOnly() const;

private:
    explicit LogTextStart(std::string bytes) : bytes_(std::move(bytes)) { }

    std::string bytes_;
};

/// `text` with its secrets masked, read from every state of `start`. Text
/// that begins in plain SQL and holds no secret word (holdsSecretWord) is
/// copied without being read closely. Never throws on bad input (only
/// std::bad_alloc); time linear in the text's length.
std::string loggableText(std::string_view text, const LogTextStart & start = {});

/// loggableText from one simple place (LogTextStart::places, no secret read
/// yet): IN_SQL reads as the parser reads a request.
inline std::string loggableText(std::string_view text, LogTextPlace place)
{
    return loggableText(text, LogTextStart::places(place, false));
}

/// loggableText with the start given as its bytes: a log record's transform.
std::string loggableLogText(std::string_view text, std::string_view start);

/// The states the text after `text` may begin in, given where `text` begins.
LogTextStart loggableTextEnd(std::string_view text, const LogTextStart & start);

/// The pieces of standard input in order (cut at each ';' outside apostrophes).
class LoggablePieces
{
public:
    /// Takes the next piece; returns where it begins: plain SQL (the parser
    /// reads each piece alone) and every lexer state the previous pieces
    /// leave at its start.
    LogTextStart next(std::string_view piece);
    /// The next piece follows one that was refused (too long): it may begin anywhere.
    void refused();

private:
    LogTextStart next_;
};
