// STAND-IN until branch sqlmask-client is merged (see client_statements_standin.h).
#include "handler/log/client_statements_standin.h"

#if !__has_include("sqlmask/client_statements.h")
#include <algorithm>
#include <cctype>

namespace sqlmask
{

namespace
{

// '_' and '$' count as word bytes beside letters and digits, so neither ends a word that word()
// then checks as a keyword.
bool isWordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string upper(std::string_view word)
{
    std::string res(word);
    std::transform(res.begin(), res.end(), res.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    return res;
}

bool isOneOf(const std::string & word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

void ClientStatements::read(std::string_view bytes, std::vector<std::uint64_t> & ends)
{
    for (const char c : bytes)
    {
        // The offset is counted before the byte is stepped, so an end pushed on a delimiter's last
        // byte lies just past it: in "SELECT 1;" the ';' is the ninth byte and 9 is pushed.
        ++offset_;
        step(c, ends);
    }
}

void ClientStatements::step(char c, std::vector<std::uint64_t> & ends)
{
    // Any byte but a blank counts, even one inside a quote or comment; end() clears the flag
    // again.
    if (!isBlank(c))
        in_statement_ = true;
    const char p1 = last_;
    const char p2 = before_last_;
    before_last_ = last_;
    last_ = c;
    switch (place_)
    {
        case Place::Apostrophes:
        case Place::DoubleQuotes:
            // A backslash escapes the next byte in both kinds of quotes; a doubled quote closes
            // here and code() opens a new quote on the second one.
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == (place_ == Place::Apostrophes ? '\'' : '"'))
                place_ = Place::Code;
            return;
        case Place::Backquotes:
            if (c == '`')
                place_ = Place::Code;
            return;
        case Place::LineComment:
            if (c == '\n')
                place_ = Place::Code;
            return;
        case Place::BlockComment:
            if (c == '/' && p1 == '*' && line_.size() > 2)
                place_ = Place::Code;
            line_ += c;
            return;
        case Place::DelimiterLine:
            if (c != '\n')
            {
                line_ += c;
                return;
            }
            {
                std::string_view text(line_);
                while (!text.empty() && isBlank(text.front()))
                    text.remove_prefix(1);
                // The new delimiter is the run of bytes up to a space, tab or CR; a line of blanks
                // keeps the old one, and the line still ends as a command of its own at its
                // newline.
                const size_t stop = std::min(text.size(), text.find_first_of(" \t\r"));
                if (stop > 0)
                    delimiter_ = std::string(text.substr(0, stop));
            }
            place_ = Place::Code;
            end(ends);
            return;
        case Place::Code:
            code(c, p1, p2, ends);
            return;
    }
}

void ClientStatements::code(char c, char p1, char p2, std::vector<std::uint64_t> & ends)
{
    const bool word_byte = isWordByte(c);
    if (word_byte)
        word_ += c;
    else
    {
        word(ends);
        // word() moves here only when a statement's first word is DELIMITER; the byte that ended
        // that word is dropped, and a newline right after it ends the command with the delimiter
        // unchanged.
        if (place_ == Place::DelimiterLine)
        {
            line_.clear();
            if (c == '\n')
            {
                place_ = Place::Code;
                end(ends);
            }
            return;
        }
        next(c);
    }
    recent_ += c;
    // recent_ keeps the last delimiter_.size() code bytes; with the delimiter "$$", the second '$'
    // makes it equal and ends the statement.
    if (recent_.size() > delimiter_.size())
        recent_.erase(0, recent_.size() - delimiter_.size());
    // Only ';' waits for open blocks to close; any other delimiter ends the statement at whatever
    // depth.
    if (recent_ == delimiter_ && (delimiter_ != ";" || depth_ <= 0))
    {
        end(ends);
        return;
    }
    if (word_byte)
        return;
    if (c == '\'')
        place_ = Place::Apostrophes;
    else if (c == '"')
        place_ = Place::DoubleQuotes;
    else if (c == '`')
        place_ = Place::Backquotes;
    else if (c == '#')
        place_ = Place::LineComment;
    else if ((isBlank(c) || c == '\0') && p1 == '-' && p2 == '-')
        place_ = Place::LineComment;
    else if (c == '*' && p1 == '/')
    {
        place_ = Place::BlockComment;
        line_ = "/*";
    }
    // Clearing recent_ keeps a delimiter from matching across the opening of a quote or comment.
    if (place_ != Place::Code)
        recent_.clear();
}

/// A code byte that is no part of a word: settles what the last word left open.
void ClientStatements::next(char c)
{
    if (isBlank(c))
        return;
    // BEGIN followed directly by ';' starts a transaction and opens no block.
    if (pending_begin_)
    {
        pending_begin_ = false;
        if (c != ';')
            ++depth_;
    }
    // IF, CASE and the like followed by '(' are function calls and open no level.
    if (pending_opener_)
    {
        pending_opener_ = false;
        if (c != '(')
            ++depth_;
    }
    if (pending_end_)
    {
        pending_end_ = false;
        --depth_;
    }
}

void ClientStatements::word(std::vector<std::uint64_t> &)
{
    if (word_.empty())
        return;
    const std::string w = upper(word_);
    word_.clear();
    // first holds only for the first word since the last end, because end() resets words_.
    const bool first = words_++ == 0;
    if (first && w == "DELIMITER")
    {
        place_ = Place::DelimiterLine;
        line_.clear();
        return;
    }
    // In END IF or END LOOP the word after END tells what closes, so it must not open a new level.
    if (pending_end_)
    {
        pending_end_ = false;
        --depth_;
        if (isOneOf(w, {"IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR"}))
            return;
    }
    if (pending_opener_)
    {
        pending_opener_ = false;
        ++depth_;
    }
    if (pending_begin_)
    {
        pending_begin_ = false;
        if (w != "WORK")
            ++depth_;
    }
    if (w == "END" && depth_ > 0)
        pending_end_ = true;
    else if (w == "BEGIN")
    {
        // A statement begun with DECLARE already counted its level, so its BEGIN opens none.
        if (oracle_declare_)
            oracle_declare_ = false;
        else
            pending_begin_ = true;
    }
    else if (first && w == "DECLARE")
    {
        ++depth_;
        oracle_declare_ = true;
    }
    else if ((first || depth_ > 0) && isOneOf(w, {"IF", "CASE", "LOOP", "WHILE", "REPEAT"}))
        pending_opener_ = true;
    else if (first && w == "FOR")
        ++depth_;
}

void ClientStatements::end(std::vector<std::uint64_t> & ends)
{
    // place_ and delimiter_ survive the reset, so a delimiter set by a DELIMITER line holds for
    // every later statement.
    ends.push_back(offset_);
    in_statement_ = false;
    recent_.clear();
    word_.clear();
    words_ = 0;
    depth_ = 0;
    pending_begin_ = pending_end_ = pending_opener_ = oracle_declare_ = false;
}

} // namespace sqlmask
#endif
