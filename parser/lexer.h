#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

/// The lexer of the MySQL dialect: cuts a byte range into tokens. A token is
/// a type and a half-open byte range into the caller's text; nothing is
/// copied or decoded. Lexical faults are error tokens, never exceptions.

namespace vexo::sql
{

/// Token kinds. The numbers are fixed: parsers and the syntax-error text rely on them.
enum class TokenType : int
{
    Whitespace = 0,
    Comment = 1,
    BareWord = 2,
    Number = 3,
    StringLiteral = 4,
    QuotedIdentifier = 5,
    OpeningRoundBracket = 6,
    ClosingRoundBracket = 7,
    OpeningSquareBracket = 8,
    ClosingSquareBracket = 9,
    OpeningCurlyBrace = 10,
    ClosingCurlyBrace = 11,
    Comma = 12,
    Semicolon = 13,
    VerticalDelimiter = 14,
    Dot = 15,
    Asterisk = 16,
    HereDoc = 17,
    DollarSign = 18,
    Plus = 19,
    Minus = 20,
    Slash = 21,
    Percent = 22,
    Arrow = 23,
    QuestionMark = 24,
    Colon = 25,
    DoubleColon = 26,
    Equals = 27,
    NotEquals = 28,
    Less = 29,
    Greater = 30,
    LessOrEquals = 31,
    GreaterOrEquals = 32,
    Spaceship = 33,
    PipeMark = 34,
    Concatenation = 35,
    At = 36,
    DoubleAt = 37,
    EndOfStream = 38,
    Error = 39,
    ErrorMultilineCommentIsNotClosed = 40,
    ErrorSingleQuoteIsNotClosed = 41,
    ErrorDoubleQuoteIsNotClosed = 42,
    ErrorBackQuoteIsNotClosed = 43,
    ErrorSingleExclamationMark = 44,
    ErrorSinglePipeMark = 45,
    ErrorWrongNumber = 46,
    ErrorMaxQuerySizeExceeded = 47,
};

/// The enumerator's own name ("BareWord", "ClosingRoundBracket" ...), a static string.
const char * getTokenName(TokenType type);

struct Token
{
    TokenType _type = TokenType::Whitespace;
    const char * _begin = nullptr;
    const char * _end = nullptr;

    Token() = default;
    Token(TokenType type, const char * begin, const char * end) : _type(type), _begin(begin), _end(end) { }

    size_t size() const { return static_cast<size_t>(_end - _begin); }
    bool isSignificant() const { return _type != TokenType::Whitespace && _type != TokenType::Comment; }
    bool isError() const { return _type > TokenType::EndOfStream; }
    bool isEnd() const { return _type == TokenType::EndOfStream; }
};

/// Where each here-document delimiter ("$tag$") occurs in a text, so that
/// finding the closing delimiter does not rescan the rest of the text for
/// every '$' (which would make lexing quadratic). Built on first use; one
/// index may serve several lexers whose texts end at the same place.
class HereDocIndex
{
public:
    HereDocIndex(const char * begin, const char * end) : _begin(begin), _end(end) { }

    /// Start of the first occurrence of `delimiter` at or after `from`, or null.
    const char * findDelimiter(std::string_view delimiter, const char * from);

private:
    void build();

    const char * _begin;
    const char * _end;
    bool _built = false;
    absl::flat_hash_map<std::string_view, std::vector<const char *>> _starts;
};

/// One pass over one text.
class Lexer
{
public:
    /// Server version that executable comments /*!NNNNN ... */ are compared with.
    static constexpr uint64_t MYSQL_VERSION = 80026;

    /// max_query_size 0 means no limit. `here_docs`, when given, must cover a
    /// text that ends at `end` and outlive the lexer.
    Lexer(const char * begin, const char * end, size_t max_query_size = 0, HereDocIndex * here_docs = nullptr)
        : _begin(begin)
        , _pos(begin)
        , _end(end)
        , _max_query_size(max_query_size)
        , _here_docs(here_docs)
    { }

    /// The next token; after the end of the text, EndOfStream tokens for ever.
    Token nextToken();

    /// Lexes the text as beginning inside an executable comment ("/*!"
    /// read before it). Call before the first token.
    void startInsideExecutableComment() { _mysql_exec_comment_state = true; }
    /// Whether an executable comment is open at the current position.
    bool insideExecutableComment() const { return _mysql_exec_comment_state; }

private:
    Token nextTokenImpl();
    Token lexNumber(const char * token_begin);
    Token lexQuoted(const char * token_begin, char quote, TokenType error_type);
    Token lexBitOrHexString(const char * token_begin, bool hex);
    Token lexHereDocOrDollar(const char * token_begin);
    Token lexBlockComment(const char * token_begin);
    /// Empty when lexing goes on inside the comment's body.
    std::optional<Token> lexExecutableComment(const char * token_begin);
    Token lexLineComment(const char * token_begin);
    Token finishNumber(const char * token_begin, const char * number_end);
    Token lexOther(const char * token_begin);
    Token make(TokenType type, const char * token_begin, const char * token_end);

    const char * const _begin;
    const char * _pos;
    const char * const _end;
    size_t _max_query_size = 0;
    const uint64_t _mysql_version = MYSQL_VERSION;
    bool _mysql_exec_comment_state = false;
    TokenType _prev_significant_token_type = TokenType::Whitespace;
    HereDocIndex * _here_docs = nullptr;
    std::unique_ptr<HereDocIndex> _own_here_docs;
};

/// The end of a quoted run whose opening `quote` stands just before `pos`:
/// the position after its closing quote, or null when the run reaches `end`.
/// A backslash takes the byte after it; a doubled quote stands for itself.
const char * scanQuoted(const char * pos, const char * end, char quote);

/// The end of a block comment whose opening "/*" stands just before `pos`,
/// comments nested in it counted: the position after its closing "*/", or
/// null when it is not closed before `end`; `stop` then receives where the
/// scan gave up (fewer than two bytes before `end`).
const char * scanNestedComment(const char * pos, const char * end, const char *& stop);

/// scanNestedComment from inside `depth` (at least 1) levels of block
/// comments: the position after the "*/" that closes the outermost, or null
/// when the text ends first; `depth` then receives the levels still open,
/// and `stop` where the scan gave up.
const char * scanNestedComment(const char * pos, const char * end, size_t & depth, const char *& stop);

/// The first position at or after `pos` that does not start a white-space
/// character (the six ASCII blanks and the Unicode spaces), never beyond `end`.
const char * skipWhitespacesUTF8(const char * pos, const char * end);

}
