#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/lexer.h"
#include "sqlmask/program_head.h"
#include "sqlmask/server_reading.h"
#include "sqlmask/table_place.h"

/// Where the parser's reading of a text begins: plain SQL, or inside a
/// quote that a longer text, which this one is cut out of, opened.
enum ParserPlace : uint8_t
{
    IN_SQL = 1,
    IN_APOSTROPHES = 2,
    IN_DOUBLE_QUOTES = 4,
    IN_BACKQUOTES = 8,
    /// A dollar-quoted text whose tag is not known: it may end at any '$'.
    IN_DOLLAR_QUOTES = 16,
};

/// Finds the secrets of one text (see loggable_text.h) with the statement
/// parser's lexer: walks the tokens with what the statement read so far
/// says, collecting the parts to mask and the quotes the text leaves open.
class SecretReader
{
public:
    using MaskSpan = sqlmask::MaskSpan;

    /// What one reading found.
    struct Reading
    {
        /// A ';' token was read inside an executable comment: a fresh lexer
        /// after it reads the rest otherwise.
        bool semicolon_in_exec_comment = false;
        /// The ';' tokens read outside comments.
        size_t semicolons = 0;
        /// The last token is a quote (or a '$' that may begin one) left open.
        bool quote_open_at_end = false;
    };

    /// Collects the parts of `text` to mask into `spans`.
    SecretReader(std::string_view text, std::vector<MaskSpan> & spans);

    /// Reads the whole text as beginning in `place` (one ParserPlace), after
    /// a secret word when `secret`; with `fresh_after_semicolon` the lexer
    /// starts afresh after each ';' read inside an executable comment, as
    /// the parser does after each statement.
    Reading read(uint8_t place, bool secret, bool fresh_after_semicolon);
    /// Reads each part of the text after a ';' byte, up to the next one,
    /// alone from plain SQL, but inside the stored program the parts before
    /// it may not have ended yet (its database decides what a name without
    /// one stands for); each as secret once a secret word stands anywhere
    /// before it, or `secret_start` says the text begins so.
    void readPieces(bool secret_start);

    /// The quotes (ParserPlace bits) the readings so far leave open at the
    /// end of the text.
    uint8_t openAtEnd() const { return open_at_end_; }
    /// Whether a statement of the readings so far was secret.
    bool secretRead() const { return secret_read_; }

private:
    using Token = vexo::sql::Token;

    /// What the statement read so far says.
    struct Statement
    {
        bool secret = false; /// a secret word was read
        /// A statement before it in this text read a secret word: the
        /// parser takes the rest of a text as one statement once one fails.
        bool earlier_secret = false;
        bool block = false; /// BEGIN was read: ';' does not end it
        /// The next word is the first of a statement (of the text, or after
        /// a ';' that does not end this one).
        bool expects_first_word = true;
        /// A first word was INSERT, REPLACE, UPDATE, DELETE, LOAD, WITH or SET
        /// (or ANALYZE [FORMAT = ...] and one of these).
        bool writes = false;
        /// The first word was ANALYZE: the statement it runs comes next.
        bool after_analyze = false;
        /// Whether a name read now may be a table.
        sqlmask::TablePlaces tables;
        uint8_t words = 0; /// words of the statement read, up to 2
        /// Its first word may begin a statement on accounts (CREATE USER ...).
        bool may_name_accounts = false;
        /// A statement on accounts: GRANT, REVOKE, CREATE, ALTER, DROP or
        /// RENAME then USER or ROLE. Its account names stay readable.
        bool accounts = false;
        /// It names an account table (and is no statement on accounts):
        /// every literal from its start is masked.
        bool names_account_table = false;
        /// The text read now is a comment's: its literals are the
        /// statement's only inside a program or its head.
        bool in_comment = false;
        /// Whether it defines a stored program or runs a compound block, and
        /// the database of the program's name.
        sqlmask::ProgramHead head;
        /// The last token is a bare BEGIN: the next tells whether it opens a block.
        bool after_begin = false;
        /// A BEGIN that opens a block was read: the program's body is one
        /// (a column named begin opens none).
        bool body_block = false;
        /// The program may have ended: at a ';' before its body's block, or
        /// at an END. Its database then no longer decides what a name
        /// without one stands for.
        bool program_may_have_ended = false;
        uint8_t qualified = 0;           /// 1 after the word mysql, 2 after "mysql."
        bool after_dot = false;          /// the last token is a '.': a name read now is qualified
        bool expects_connection = false; /// CONNECTION [=] [introducer] was just read
        const char * pending = nullptr;  /// a connection string waiting for the token after it
        const char * pending_end = nullptr;
    };

    /// How one run of the lexer reads.
    struct Pass
    {
        int depth = 0; /// comments around the text
        bool fresh_after_semicolon = false;
        vexo::sql::HereDocIndex * here_docs = nullptr;
        /// The run reads to the end of the text: note the quotes it leaves open.
        bool at_end = false;
    };

    const char * leading(uint8_t place);
    Reading sql(const char * begin, const char * end, Statement & statement, const Pass & pass);
    void skipped(const char * begin, const char * end, Statement & statement, const Pass & pass);
    void take(const Token & token, Statement & statement, int depth);
    void significant(const Token & token, Statement & statement, int depth);
    void comment(std::string_view body, Statement & statement, int depth);
    void literal(const Token & token, Statement & statement);
    void maskLiteral(const char * begin, const char * end, const Statement & statement);
    static void word(const Token & token, Statement & statement);
    static void blockOpened(const Token & token, Statement & statement);
    static void opening(std::string_view name, bool quoted, Statement & statement);
    static void head(const Token & token, Statement & statement);
    static bool accountTable(std::string_view name, const Statement & statement);
    static void placeAfter(const Token & token, Statement & statement);
    /// Whether the statement is a stored program or compound block (or read
    /// a BEGIN): once secret, every literal from its start is masked.
    static bool program(const Statement & statement) { return statement.head.program() || statement.block; }
    /// What a piece read alone after `statement`'s piece begins with: the
    /// program it may still be inside.
    static Statement continued(const Statement & statement);
    /// Whether the literals read now are masked.
    static bool masking(const Statement & statement) { return statement.secret || statement.earlier_secret; }
    static void punctuation(const Token & token, Statement & statement);
    void resolvePending(Statement & statement, bool joined);
    void maskConnection(const char * begin, const char * end, char quote);
    void noteOpenAtEnd(const Token & last);
    void mask(const char * begin, const char * end);

    const char * const begin_;
    const char * const end_;
    std::vector<MaskSpan> & spans_;
    vexo::sql::HereDocIndex here_docs_;
    uint8_t open_at_end_ = 0;
    /// The literals of the statement read before a secret word: masked once
    /// it turns out a stored program or names an account table.
    std::vector<MaskSpan> held_;
    bool secret_read_ = false;
};
