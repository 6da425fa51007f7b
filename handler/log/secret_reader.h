#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "handler/log/loggable_text.h"
#include "parser/lexer.h"

/// A part of a text, by byte offsets, that the log prints as "***"; an
/// empty part puts "***" in.
struct MaskSpan
{
    size_t begin;
    size_t end;
};

/// Finds the secrets of one text (see loggable_text.h) with the statement
/// parser's lexer: walks the tokens with what the statement read so far
/// says, collecting the parts to mask and the states the text may end in.
class SecretReader
{
public:
    /// What one reading found.
    struct Reading
    {
        /// A ';' token was read inside an executable comment: a fresh lexer
        /// after it reads the rest otherwise.
        bool semicolon_in_exec_comment = false;
        /// The ';' tokens read outside comments.
        size_t semicolons = 0;
    };

    /// Collects the parts of `text` to mask into `spans`.
    SecretReader(std::string_view text, std::vector<MaskSpan> & spans);

    /// Reads the whole text as beginning in `from`; with `fresh_after_semicolon`
    /// the lexer starts afresh after each ';' read inside an executable
    /// comment, as the parser does after each statement.
    Reading read(const LogTextState & from, bool fresh_after_semicolon);
    /// Reads each part of the text after a ';' byte, up to the next one,
    /// alone from plain SQL.
    void readPieces();

    /// The states the text after this one may begin in, as the readings so far end.
    const std::vector<LogTextState> & ends() const { return ends_; }
    /// Whether there were more of them than LogTextStart keeps.
    bool endsOverflow() const { return ends_overflow_; }

private:
    using Token = vexo::sql::Token;

    /// What the statement read so far says.
    struct Statement
    {
        bool secret = false; /// a secret word was read
        bool block = false;  /// BEGIN was read: ';' does not end it
        bool first_word_read = false;
        bool writes = false;             /// its first word is INSERT, REPLACE, UPDATE, DELETE or LOAD
        uint8_t qualified = 0;           /// 1 after the word mysql, 2 after "mysql."
        bool expects_connection = false; /// CONNECTION [=] [introducer] was just read
        const char * pending = nullptr;  /// a connection string waiting for the token after it
        const char * pending_end = nullptr;
    };

    /// How one run of the lexer reads.
    struct Pass
    {
        int depth = 0;             /// comments around the text
        bool exec_comment = false; /// begins inside an executable comment
        bool fresh_after_semicolon = false;
        vexo::sql::HereDocIndex * here_docs = nullptr;
        bool collect_ends = false;
    };

    const char * leading(const LogTextState & from, Statement & statement);
    const char * dollarLeading(const LogTextState & from, Statement & statement);
    const char * closeOfTag(const LogTextState & from, std::string_view tag, const char * from_pos);
    Reading sql(const char * begin, const char * end, Statement & statement, const Pass & pass);
    void skipped(const char * begin, const char * end, Statement & statement, const Pass & pass);
    void take(const Token & token, Statement & statement, int depth);
    void comment(std::string_view body, Statement & statement, int depth);
    void literal(const Token & token, Statement & statement, int depth);
    static void word(const Token & token, Statement & statement);
    static void punctuation(const Token & token, Statement & statement);
    void resolvePending(Statement & statement, bool joined);
    void maskConnection(const char * begin, const char * end, char quote);
    void dollarCandidate(const Token & token, const char * end, const Statement & statement, bool exec_comment,
                         bool collect_ends);
    void endState(const Token & last, const char * end, const Statement & statement, bool exec_comment);
    LogTextState stateOf(uint8_t place, const Statement & statement, bool exec_comment) const;
    void addEnd(LogTextState state);
    void mask(const char * begin, const char * end);

    const char * const begin_;
    const char * const end_;
    std::vector<MaskSpan> & spans_;
    vexo::sql::HereDocIndex here_docs_;
    std::vector<LogTextState> ends_;
    bool ends_overflow_ = false;
};
