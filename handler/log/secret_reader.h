#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/lexer.h"

/// A part of a text, by byte offsets, that the log prints as "***"; an
/// empty part puts "***" in.
struct MaskSpan
{
    size_t begin;
    size_t end;
};

/// Finds the secrets of one text (see loggable_text.h) with the statement
/// parser's lexer: walks the significant tokens with what the statement
/// read so far says about the next value.
class SecretReader
{
public:
    /// Collects the parts of `text` to mask into `spans`.
    SecretReader(std::string_view text, std::vector<MaskSpan> & spans);

    /// Reads the whole text as beginning at `place` (one LogTextStart bit);
    /// returns where the text that follows it may begin (LogTextStart bits).
    uint8_t read(uint8_t place);

private:
    /// What the statement read so far says about the next value.
    struct Statement
    {
        bool secret = false;              /// IDENTIFIED, CHALLENGE_RESPONSE or a ...PASSWORD word was read
        bool announced = false;           /// the last token announces a secret value
        bool after_password_word = false; /// the last token is a ...PASSWORD word
        bool connection = false;          /// CONNECTION [=]: a connection string follows
        bool connection_begun = false;    /// a first part of it was read
    };

    using Token = vexo::sql::Token;

    uint8_t sql(const char * begin, const char * end, Statement & statement, int depth);
    uint8_t take(const Token & token, const char * end, Statement & statement, int depth);
    uint8_t skipped(const char * begin, const char * end, const Statement & statement, int depth);
    void comment(std::string_view body, const Statement & statement, int depth);
    void quoted(const Token & token, Statement & statement);
    void value(const Token & token, Statement & statement);
    void error(const Token & token, Statement & statement, int depth);
    static void word(const Token & token, Statement & statement);
    static void punctuation(const Token & token, Statement & statement);
    void maskConnectionPassword(const char * begin, const char * end);
    void mask(const char * begin, const char * end);

    const char * const begin_;
    const char * const end_;
    std::vector<MaskSpan> & spans_;
};
