#include "parser/mysql/password_mask.h"

#include <strings.h>

#include "parser/lexer.h"

namespace vexo::sql::myparser
{

namespace
{

constexpr std::string_view MASK = "'***'";

/// Comments inside comments are searched this many levels deep; a deeper
/// comment that holds a quote is masked whole.
constexpr int MAX_COMMENT_DEPTH = 3;

bool wordIs(const Token & token, std::string_view word)
{
    return token.size() == word.size() && strncasecmp(token._begin, word.data(), word.size()) == 0;
}

bool endsWithPassword(const Token & token)
{
    constexpr std::string_view suffix = "PASSWORD";
    return token.size() >= suffix.size() && strncasecmp(token._end - suffix.size(), suffix.data(), suffix.size()) == 0;
}

/// A token that holds a quoted value, or an open quote running to the end.
bool isQuotedValue(TokenType type)
{
    switch (type)
    {
        case TokenType::StringLiteral:
        case TokenType::QuotedIdentifier:
        case TokenType::HereDoc:
        case TokenType::ErrorSingleQuoteIsNotClosed:
        case TokenType::ErrorDoubleQuoteIsNotClosed:
        case TokenType::ErrorBackQuoteIsNotClosed:
            return true;
        default:
            return false;
    }
}

/// The body of a comment token: without its markers and the version of /*!NNNNN.
std::string_view commentBody(const Token & token)
{
    std::string_view text(token._begin, token.size());
    if (text.starts_with("--") || text.starts_with("#"))
        return text.substr(text.starts_with("#") ? 1 : 2);
    if (!text.starts_with("/*"))
        return {};
    text.remove_prefix(2);
    if (text.ends_with("*/"))
        text.remove_suffix(2);
    if (text.starts_with("!"))
    {
        text.remove_prefix(1);
        while (!text.empty() && text.front() >= '0' && text.front() <= '9')
            text.remove_prefix(1);
    }
    return text;
}

class PasswordMasker
{
public:
    explicit PasswordMasker(String & out) : _out(out) { }

    /// Appends [begin, end) to the output, masked.
    void run(const char * begin, const char * end, int depth)
    {
        const char * copied = begin;
        Lexer lexer(begin, end);
        while (true)
        {
            const Token token = lexer.nextToken();
            if (token.isEnd() || token._type == TokenType::ErrorMaxQuerySizeExceeded)
                break;
            if (token._begin < copied)
                continue; /// overlaps a range already written
            if (token._type == TokenType::Comment)
                copied = comment(token, copied, depth);
            else if (isQuotedValue(token._type) && _state.secret_statement && _state.after_trigger)
                copied = replace(token, copied, MASK);
            if (token.isSignificant())
                see(token);
        }
        _out.append(copied, end);
    }

private:
    const char * replace(const Token & token, const char * copied, std::string_view with)
    {
        _out.append(copied, token._begin);
        _out.append(with);
        return token._end;
    }

    /// A comment's body is masked like the text around it, starting from the
    /// state before the comment; the state after it is the one before.
    const char * comment(const Token & token, const char * copied, int depth)
    {
        const std::string_view body = commentBody(token);
        if (body.empty())
            return copied;
        if (depth >= MAX_COMMENT_DEPTH)
        {
            const bool quoted = body.find_first_of("'\"`$") != std::string_view::npos;
            return quoted ? replace(token, copied, "/* *** */") : copied;
        }
        _out.append(copied, body.data());
        const State saved = _state;
        run(body.data(), body.data() + body.size(), depth + 1);
        _state = saved;
        return body.data() + body.size();
    }

    /// Updates the statement state with one significant token.
    void see(const Token & token)
    {
        if (token._type == TokenType::Semicolon)
        {
            _state = State{};
            return;
        }
        const bool word = token._type == TokenType::BareWord;
        if (word && (wordIs(token, "IDENTIFIED") || wordIs(token, "CHALLENGE_RESPONSE") || endsWithPassword(token)))
            _state.secret_statement = true;
        /// A character-set introducer (_utf8mb4'x', N'x') stands between a trigger and its
        /// value; adjacent quoted texts ('pass' 'word') are one value.
        if (_state.after_trigger
            && (isQuotedValue(token._type) || (word && (token._begin[0] == '_' || wordIs(token, "N")))))
            return;
        const bool password_word = word && endsWithPassword(token);
        _state.after_trigger = password_word || token._type == TokenType::Equals
            || (token._type == TokenType::OpeningRoundBracket && _state.after_password_word)
            || (word
                && (wordIs(token, "BY") || wordIs(token, "AS") || wordIs(token, "USING") || wordIs(token, "REPLACE")));
        _state.after_password_word = password_word;
    }

    /// What the statement read so far says about the next quoted value.
    struct State
    {
        bool secret_statement = false; /// IDENTIFIED, a ...PASSWORD word or CHALLENGE_RESPONSE was read
        bool after_trigger = false;    /// the last token announces a secret value
        bool after_password_word = false;
    };

    String & _out;
    State _state;
};

}

String maskPasswords(std::string_view text)
{
    String out;
    out.reserve(text.size());
    PasswordMasker(out).run(text.data(), text.data() + text.size(), 0);
    return out;
}

}
