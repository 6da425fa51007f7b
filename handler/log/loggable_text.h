#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
/// table as the server resolves its name: after "mysql." (any letter
/// case); inside a stored program by the program's own database (`mysql.p`
/// always, `d.p` never); else, the default database being unknown,
/// global_priv anywhere and user, servers or slave_master_info in a
/// statement that writes (INSERT, REPLACE, UPDATE, DELETE, LOAD, WITH, SET,
/// or a program). A statement naming an account table has every literal
/// masked from its start, account statements aside. A literal whose text, as the parser decodes it,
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
/// text from plain SQL. A socket request may also be cut out of a longer
/// text, and is read as well from every quote its plain reading leaves
/// open. A text whose start is not known (a part shown without its whole)
/// is read from anywhere, after a secret word.
class LogTextStart
{
public:
    /// Plain SQL at the start of a statement, for both readings.
    LogTextStart() : LogTextStart(0, sqlmask::ServerStates::plain()) { }
    /// A socket request: plain SQL, or a piece cut out of a longer text.
    static LogTextStart socketRequest();
    /// Anywhere at all, after a secret word.
    static LogTextStart anywhere();
    /// Plain SQL at the start of a statement, as after a secret word.
    static LogTextStart secretStatement();

    /// Where the server reading begins.
    sqlmask::ServerStates server() const { return server_; }
    /// Whether the parser reads the text as after a secret word.
    bool parserSecret() const;
    /// Whether a text that its plain-SQL reading leaves inside a quote may
    /// as well have begun inside it.
    bool maybeCut() const;
    /// Whether both readings begin in plain SQL alone (a socket request's start included).
    bool plainOnly() const;

    bool operator==(const LogTextStart &) const = default;

private:
    LogTextStart(uint8_t flags, sqlmask::ServerStates server) : flags_(flags), server_(server) { }

    uint8_t flags_ = 0;
    sqlmask::ServerStates server_;
};

/// The quick look of both readings, one pass over the text: false only
/// when neither can find a secret in `text` read from plain SQL. The
/// server's quick look (sqlmask::MayHoldSecret) looks for every word and
/// escape the parser's reading takes (holdsSecretWord) as well.
bool mayHoldSecret(std::string_view text);

/// The parts of `text` to mask, read from `start`, sorted and merged; none
/// for a text that begins in plain SQL and that the quick look finds
/// nothing in. Time linear in the text's length.
std::vector<sqlmask::MaskSpan> secretSpans(std::string_view text, const LogTextStart & start = {});

/// The parts to mask of one statement that a client sent whole (standard
/// input), read as one statement from plain SQL: no ';' in it ends it for
/// either reading. Sorted and merged; none where the quick look finds nothing.
std::vector<sqlmask::MaskSpan> clientStatementSpans(std::string_view text);

/// The part [begin, end) of `text`, masked by `spans` (sorted and merged,
/// of the whole text) where they meet it. "***" put in at the text's end
/// goes with the part that ends there.
std::string maskedPart(std::string_view text, const std::vector<sqlmask::MaskSpan> & spans, size_t begin, size_t end);

/// `text` with each of `spans` (sorted, apart from each other) shown as
/// "***"; linear in the text and the spans.
std::string renderMerged(std::string_view text, const std::vector<sqlmask::MaskSpan> & spans);

/// Sorts `spans` and merges those that overlap or touch (as renderMerged
/// takes them).
void mergeSpans(std::vector<sqlmask::MaskSpan> & spans);

/// The spans of a text of `size` bytes (sorted and merged) that meet its
/// part [begin, end), made relative to `begin` and moved by `shift`,
/// appended to `out` in order.
void appendPartSpans(const std::vector<sqlmask::MaskSpan> & spans, size_t size, size_t begin, size_t end, size_t shift,
                     std::vector<sqlmask::MaskSpan> & out);

/// `text` with its secrets masked, read from `start`. Text that begins in
/// plain SQL and that the quick look (mayHoldSecret) finds nothing in is
/// copied without being read closely. Never throws on bad input (only
/// std::bad_alloc); time linear in the text's length.
std::string loggableText(std::string_view text, const LogTextStart & start = {});

/// A log record's transform: loggableText from plain SQL (the context is unused).
std::string loggableStatement(std::string_view text, std::string_view context);

/// Whether a reading of `text` from plain SQL finds a secret: the parser's
/// a secret word (a word, a literal that holds one, an account table), the
/// server's anything to mask. What the quick look must never miss; for its
/// checks.
bool readsASecret(std::string_view text);
