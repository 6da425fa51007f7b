#include "handler/log/loggable_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{

constexpr std::string_view MASK = "***";

/// The bits of LogTextStart that name a place to begin in.
constexpr uint8_t ALL_PLACES
    = IN_SQL | IN_APOSTROPHES | IN_DOUBLE_QUOTES | IN_BACKQUOTES | IN_BLOCK_COMMENT | IN_LINE_COMMENT;
constexpr uint8_t IN_QUOTES = IN_APOSTROPHES | IN_DOUBLE_QUOTES | IN_BACKQUOTES;

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether [begin, end) is `word` (in capitals), ASCII letter case aside.
bool isWord(const char * begin, const char * end, std::string_view word)
{
    if (static_cast<size_t>(end - begin) != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (upper(begin[i]) != word[i])
            return false;
    return true;
}

/// Whether the word [begin, end) ends in PASSWORD (PASSWORD, MASTER_PASSWORD ...).
bool endsInPassword(const char * begin, const char * end)
{
    constexpr std::string_view suffix = "PASSWORD";
    return static_cast<size_t>(end - begin) >= suffix.size() && isWord(end - suffix.size(), end, suffix);
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isQuote(char c)
{
    return c == '\'' || c == '"' || c == '`';
}

/// A byte of a word: ASCII letters, digits, "_", "$" and every byte of a multi-byte character.
bool isWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
        || u >= 0x80;
}

uint8_t placeOfQuote(char quote)
{
    return quote == '\'' ? IN_APOSTROPHES : quote == '"' ? IN_DOUBLE_QUOTES : IN_BACKQUOTES;
}

char quoteOfPlace(uint8_t place)
{
    return place == IN_APOSTROPHES ? '\'' : place == IN_DOUBLE_QUOTES ? '"' : '`';
}

/// The closing quote of a quoted text whose opening `quote` stands before
/// `from`: a backslash takes the byte after it, a doubled quote stands for
/// itself. Null when the text runs to `end`.
const char * closingQuote(const char * from, const char * end, char quote)
{
    for (const char * p = from; p < end; ++p)
    {
        if (*p == '\\')
        {
            if (++p == end)
                break;
        }
        else if (*p == quote)
        {
            if (p + 1 == end || p[1] != quote)
                return p;
            ++p;
        }
    }
    return nullptr;
}

const char * closingCommentMark(const char * from, const char * end)
{
    const std::string_view rest(from, static_cast<size_t>(end - from));
    const size_t at = rest.find("*/");
    return at == std::string_view::npos ? nullptr : from + at;
}

const char * lineEnd(const char * from, const char * end)
{
    return static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
}

/// What begins at a byte of plain SQL.
enum class Mark
{
    NONE,
    LINE_COMMENT,  /// "#" or "-- "
    BLOCK_COMMENT, /// "/*"
    SQL_COMMENT,   /// "/*!" or "/*M!" and its version: SQL follows
};

/// The mark at `p` and its length.
Mark markAt(const char * p, const char * end, size_t & length)
{
    const size_t left = static_cast<size_t>(end - p);
    if (*p == '#')
    {
        length = 1;
        return Mark::LINE_COMMENT;
    }
    if (*p == '-' && left >= 2 && p[1] == '-' && (left == 2 || static_cast<unsigned char>(p[2]) <= ' '))
    {
        length = 2;
        return Mark::LINE_COMMENT;
    }
    if (*p != '/' || left < 2 || p[1] != '*')
        return Mark::NONE;
    length = 2;
    if (left >= 3 && p[2] == '!')
        length = 3;
    else if (left >= 4 && p[2] == 'M' && p[3] == '!')
        length = 4;
    else
        return Mark::BLOCK_COMMENT;
    while (length < left && p[length] >= '0' && p[length] <= '9')
        ++length;
    return Mark::SQL_COMMENT;
}

/// The leading part of a text that begins inside a quote or a comment:
/// where that quote or comment ends, and where plain SQL resumes (null when
/// it never does).
struct Leading
{
    const char * end;
    const char * resume;
};

Leading leadingPart(const char * begin, const char * end, uint8_t place)
{
    const char * close = nullptr;
    switch (place)
    {
        case IN_APOSTROPHES:
        case IN_DOUBLE_QUOTES:
        case IN_BACKQUOTES:
            close = closingQuote(begin, end, quoteOfPlace(place));
            return {close ? close : end, close ? close + 1 : nullptr};
        case IN_BLOCK_COMMENT:
            close = closingCommentMark(begin, end);
            return {close ? close : end, close ? close + 2 : nullptr};
        case IN_LINE_COMMENT:
            close = lineEnd(begin, end);
            return {close ? close : end, close};
        default:
            return {begin, begin};
    }
}

/// The words that make a text worth reading closely, in lower case.
constexpr std::string_view SECRET_WORDS[] = {"password", "identified", "challenge_response", "connection"};

/// What a byte may begin, for the quick look: a secret word (bits by index
/// into SECRET_WORDS), a quote, or a comment.
constexpr uint8_t MAY_QUOTE = 0x40;
constexpr uint8_t MAY_COMMENT = 0x80;

/// For each byte, the secret words (bits) whose letter at `at` it is, in
/// either case.
constexpr std::array<uint8_t, 256> lettersAt(size_t at)
{
    std::array<uint8_t, 256> res{};
    for (size_t i = 0; i < std::size(SECRET_WORDS); ++i)
    {
        const auto letter = static_cast<unsigned char>(SECRET_WORDS[i][at]);
        res[letter] |= static_cast<uint8_t>(1u << i);
        res[letter - 'a' + 'A'] |= static_cast<uint8_t>(1u << i);
    }
    return res;
}

constexpr std::array<uint8_t, 256> byteClasses()
{
    std::array<uint8_t, 256> res = lettersAt(0);
    for (const unsigned char c : std::string_view("'\"`"))
        res[c] = MAY_QUOTE;
    for (const unsigned char c : std::string_view("#-/"))
        res[c] = MAY_COMMENT;
    return res;
}

constexpr std::array<uint8_t, 256> BYTE_CLASSES = byteClasses();


constexpr std::array<uint8_t, 256> SECOND_LETTERS = lettersAt(1);

/// Whether one of the secret words `words` (bits) begins at `p`, letter case aside.
bool secretWordAt(const char * p, const char * end, uint8_t words)
{
    /// Most words that start with one of these letters go no further than the second.
    if (p + 1 < end)
        words &= SECOND_LETTERS[static_cast<unsigned char>(p[1])];
    else
        words = 0;
    for (; words != 0; words &= static_cast<uint8_t>(words - 1))
    {
        const std::string_view word = SECRET_WORDS[std::countr_zero(words)];
        if (static_cast<size_t>(end - p) < word.size())
            continue;
        size_t i = 2;
        while (i < word.size() && lower(p[i]) == word[i])
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

/// Whether [p, end) holds one of the secret words anywhere.
bool holdsSecretWord(const char * p, const char * end)
{
    for (; p < end; ++p)
    {
        const uint8_t words = BYTE_CLASSES[static_cast<unsigned char>(*p)] & ~(MAY_QUOTE | MAY_COMMENT);
        if (words != 0 && secretWordAt(p, end, words))
            return true;
    }
    return false;
}

/// Where plain SQL from `p` stands at `end`: IN_SQL, or the quote or
/// comment left open. When `find_words`, SECRET_WORD instead as soon as a
/// secret word stands outside quoted texts (in comments too).
constexpr uint8_t SECRET_WORD = 0x80;

uint8_t walk(const char * p, const char * end, bool find_words)
{
    const uint8_t words = find_words ? static_cast<uint8_t>(~(MAY_QUOTE | MAY_COMMENT)) : 0;
    while (p < end)
    {
        const uint8_t what = BYTE_CLASSES[static_cast<unsigned char>(*p)] & (words | MAY_QUOTE | MAY_COMMENT);
        if (what == 0)
            ++p;
        else if (what == MAY_QUOTE)
        {
            const char * close = closingQuote(p + 1, end, *p);
            if (!close)
                return placeOfQuote(*p);
            p = close + 1;
        }
        else if (what != MAY_COMMENT)
        {
            if (secretWordAt(p, end, what))
                return SECRET_WORD;
            ++p;
        }
        else
        {
            size_t length = 0;
            const Mark mark = markAt(p, end, length);
            if (mark == Mark::NONE || mark == Mark::SQL_COMMENT)
            {
                p += std::max<size_t>(length, 1);
                continue;
            }
            const uint8_t place = mark == Mark::LINE_COMMENT ? IN_LINE_COMMENT : IN_BLOCK_COMMENT;
            const Leading body = leadingPart(p + length, end, place);
            if (find_words && holdsSecretWord(p + length, body.end))
                return SECRET_WORD;
            if (!body.resume)
                return place;
            p = body.resume;
        }
    }
    return IN_SQL;
}

/// Whether masking could change a text read from plain SQL: only a
/// statement that names one of the secret words has secrets, and only a
/// quote or comment left open is masked without them. The usual text is
/// looked at once, quickly, and copied as it is.
bool mayHoldSecrets(std::string_view text)
{
    return walk(text.data(), text.data() + text.size(), true) != IN_SQL;
}

/// Where the text after [begin, end) begins when it began at `place` (one bit).
uint8_t placeAtEnd(const char * begin, const char * end, uint8_t place)
{
    const char * resume = leadingPart(begin, end, place).resume;
    return resume ? walk(resume, end, false) : place;
}

/// The places to read a text from: each of `start`, and, for a text that
/// may be cut, the quote left open at its end.
uint8_t readings(const char * begin, const char * end, uint8_t start)
{
    uint8_t places = start & ALL_PLACES;
    if ((start & MAYBE_CUT) != 0 && (start & IN_SQL) != 0)
        places |= walk(begin, end, false) & IN_QUOTES;
    return places;
}

/// A part of the text printed as "***"; an empty part puts "***" in.
struct Span
{
    size_t begin;
    size_t end;
};

/// Collects the parts of a text to mask, reading it from one place at a time.
class Masker
{
public:
    Masker(std::string_view text, std::vector<Span> & spans)
        : begin_(text.data())
        , end_(text.data() + text.size())
        , spans_(spans)
    { }

    /// Reads the whole text as beginning at `place` (one bit).
    void read(uint8_t place)
    {
        Statement statement;
        const char * p = begin_;
        if (place != IN_SQL)
        {
            /// What an earlier piece opened is a secret, or a comment in a
            /// statement that may have one; so may be the next value.
            const Leading leading = leadingPart(begin_, end_, place);
            statement.secret = true;
            if ((place & IN_QUOTES) != 0)
            {
                if (leading.end > begin_)
                    mask(begin_, leading.end);
            }
            else
                comment(begin_, leading.end, statement);
            if (!leading.resume)
                return;
            p = leading.resume;
            statement.after_trigger = true;
        }
        sql(p, end_, statement, true);
    }

private:
    /// What the statement read so far says about the next quoted value.
    struct Statement
    {
        bool secret = false;        /// IDENTIFIED, CHALLENGE_RESPONSE or a ...PASSWORD word was read
        bool after_trigger = false; /// the last token announces a secret value
        bool after_password_word = false;
        bool after_connection = false; /// CONNECTION [=]: a connection string follows
        bool connection_begun = false; /// a first quoted part of it was read
    };

    /// Reads plain SQL [p, end); comments are searched only at the top, not
    /// inside a comment.
    void sql(const char * p, const char * end, Statement & statement, bool top)
    {
        while (p < end)
        {
            const char c = *p;
            if (isBlank(c))
                ++p;
            else if (isQuote(c))
            {
                const char * close = closingQuote(p + 1, end, c);
                quoted(p + 1, close ? close : end, close != nullptr, statement, top);
                p = close ? close + 1 : end;
            }
            else if (isWordByte(c))
            {
                const char * word_begin = p;
                while (p < end && isWordByte(*p))
                    ++p;
                word(word_begin, p, p < end && isQuote(*p), statement);
            }
            else
                p = top ? markOrPunctuation(p, end, statement) : punctuation(p, statement);
        }
    }

    /// A comment, a SQL comment's mark or one byte of punctuation at `p`; returns where it ends.
    const char * markOrPunctuation(const char * p, const char * end, Statement & statement)
    {
        size_t length = 0;
        const Mark mark = markAt(p, end, length);
        if (mark == Mark::NONE)
            return punctuation(p, statement);
        p += length;
        if (mark == Mark::SQL_COMMENT)
            return p;
        const Leading body = leadingPart(p, end, mark == Mark::LINE_COMMENT ? IN_LINE_COMMENT : IN_BLOCK_COMMENT);
        comment(p, body.end, statement);
        return body.resume ? body.resume : end;
    }

    /// A comment's body is read like the text around it, from the state
    /// before the comment; the state after it is the one before.
    void comment(const char * begin, const char * end, const Statement & statement)
    {
        Statement inside = statement;
        sql(begin, end, inside, false);
    }

    /// The text between the quotes of a quoted value; `closed` when its closing quote was found.
    void quoted(const char * begin, const char * end, bool closed, Statement & statement, bool top)
    {
        if (statement.after_connection)
        {
            /// The first part of a connection string is read; parts joined to it are masked whole.
            if (statement.connection_begun)
                mask(begin, end);
            else
                maskConnectionPassword(begin, end);
            statement.connection_begun = true;
        }
        else if (statement.secret && statement.after_trigger)
            mask(begin, end);
        /// A quote left open at the end: where its text ends cannot be told.
        if (!closed && top)
            mask(begin, end);
        /// Adjacent quoted texts ('pass' 'word') are one value: the state stays.
        statement.after_password_word = false;
    }

    void word(const char * begin, const char * end, bool quote_follows, Statement & statement)
    {
        /// A dollar-quoted value ($$pw$$), which the statement parser takes for a string.
        if (*begin == '$' && statement.secret && statement.after_trigger)
        {
            mask(begin, end);
            return;
        }
        const bool password_word = endsInPassword(begin, end);
        if (password_word || isWord(begin, end, "IDENTIFIED") || isWord(begin, end, "CHALLENGE_RESPONSE"))
            statement.secret = true;
        /// A character-set introducer (_utf8mb4'x', _utf8mb4 'x', N'x', X'41') stands between a trigger and its value.
        if ((statement.after_trigger || statement.after_connection)
            && (quote_follows || *begin == '_' || isWord(begin, end, "N")))
            return;
        statement.after_trigger = password_word || isWord(begin, end, "BY") || isWord(begin, end, "AS")
            || isWord(begin, end, "USING") || isWord(begin, end, "REPLACE");
        statement.after_password_word = password_word;
        statement.after_connection = isWord(begin, end, "CONNECTION");
        statement.connection_begun = false;
    }

    /// One byte of punctuation.
    static const char * punctuation(const char * p, Statement & statement)
    {
        switch (*p)
        {
            case ';':
                statement = Statement{};
                break;
            case '=':
                /// CONNECTION = 'string' stays a connection string.
                statement.after_trigger = true;
                statement.after_password_word = false;
                break;
            case '(':
                statement.after_trigger = statement.after_password_word;
                statement.after_password_word = false;
                statement.after_connection = false;
                break;
            default:
                statement.after_trigger = false;
                statement.after_password_word = false;
                statement.after_connection = false;
                break;
        }
        return p + 1;
    }

    /// The password of a connection string, scheme://user:password@host...:
    /// from the first ':' after the user's start to the last '@'. A string
    /// with a scheme but without '@' has everything after its first ':' masked.
    void maskConnectionPassword(const char * begin, const char * end)
    {
        const std::string_view value(begin, static_cast<size_t>(end - begin));
        const size_t scheme = value.find("://");
        const size_t user = scheme == std::string_view::npos ? 0 : scheme + 3;
        const size_t at = value.rfind('@');
        const size_t colon = value.find(':', user);
        if (colon == std::string_view::npos)
            return;
        if (at != std::string_view::npos && at > colon)
            mask(begin + colon + 1, begin + at);
        else if (at == std::string_view::npos && scheme != std::string_view::npos)
            mask(begin + colon + 1, end);
    }

    void mask(const char * begin, const char * end)
    {
        spans_.push_back({static_cast<size_t>(begin - begin_), static_cast<size_t>(end - begin_)});
    }

    const char * const begin_;
    const char * const end_;
    std::vector<Span> & spans_;
};

/// `text` with every span (merged where they overlap or touch) printed as "***".
std::string render(std::string_view text, std::vector<Span> & spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span & a, const Span & b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t i = 0; i < spans.size();)
    {
        const size_t begin = spans[i].begin;
        size_t end = spans[i].end;
        for (++i; i < spans.size() && spans[i].begin <= end; ++i)
            end = std::max(end, spans[i].end);
        out.append(text, copied, begin - copied);
        out += MASK;
        copied = end;
    }
    out.append(text, copied);
    return out;
}

}

std::string loggableText(std::string_view text, uint8_t start)
{
    if ((start & ALL_PLACES) == 0)
        start |= IN_SQL;
    if ((start & ALL_PLACES) == IN_SQL && !mayHoldSecrets(text))
        return std::string(text);
    const char * begin = text.data();
    const char * end = begin + text.size();
    std::vector<Span> spans;
    Masker masker(text, spans);
    for (uint8_t places = readings(begin, end, start); places != 0; places &= static_cast<uint8_t>(places - 1))
        masker.read(static_cast<uint8_t>(places & -places));
    return render(text, spans);
}

uint8_t loggableTextEnd(std::string_view text, uint8_t start)
{
    const char * begin = text.data();
    const char * end = begin + text.size();
    if ((start & ALL_PLACES) == 0)
        start |= IN_SQL;
    uint8_t after = 0;
    for (uint8_t places = readings(begin, end, start); places != 0; places &= static_cast<uint8_t>(places - 1))
        after |= placeAtEnd(begin, end, static_cast<uint8_t>(places & -places));
    return after;
}
