#pragma once

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/types.h"

/// The one place where corvane text quotes names and values, and the small
/// lookups the table rewrites share.

namespace corvane
{

using vexo::sql::String;

/// The longest name corvane keeps, in bytes: a longer generated name (of
/// a type, constraint or table) is not written.
constexpr size_t MAX_NAME = 63;

/// Raised while a statement is rewritten when some part of it cannot be
/// written safely; the statement then goes back unconverted.
class NotConvertible : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A text with every `quote` in it doubled, written between two quotes
/// unless `enclosed` is false: an append piece.
class Quoted
{
public:
    Quoted(std::string_view text, char quote, bool enclosed = true)
        : text_(text)
        , quote_(quote)
        , enclosed_(enclosed)
        , quotes_(countQuotes(text, quote))
    { }

    /// Its size as written.
    size_t size() const { return text_.size() + quotes_ + (enclosed_ ? 2 : 0); }
    /// Writes it at `at`, which has room for size() bytes; returns the end.
    char * write(char * at) const;

private:
    /// How many times `quote` stands in `text`: the usual text holds none,
    /// which one memchr finds out.
    static size_t countQuotes(std::string_view text, char quote)
    {
        const size_t first = text.find(quote);
        if (first == std::string_view::npos)
            return 0;
        return static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), quote));
    }

    std::string_view text_;
    char quote_;
    bool enclosed_;
    /// How many quotes the text holds (each is written twice).
    size_t quotes_;
};

namespace detail
{

/// Whether `bytes` holds only ASCII bytes and no NUL byte: the usual name
/// or text. One pass without a branch per byte, which the compiler widens.
inline bool plainAscii(std::string_view bytes)
{
    unsigned char seen = 0;
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        seen |= byte | static_cast<unsigned char>(byte - 1); /// NUL wraps to 0xFF
    }
    return (seen & 0x80) == 0;
}

/// The whole check of a name (`what` "name") or text value (`what` "text
/// value") that holds a NUL byte or a byte of 0x80 or above: logs why at CRIT
/// and throws NotConvertible when it holds a NUL byte or is not well-formed UTF-8.
void checkBytesSlow(std::string_view bytes, std::string_view what);
/// Log why (at CRIT) and throw NotConvertible: a name is empty.
[[noreturn, gnu::cold]] void refuseEmptyName();
/// Log why (at CRIT) and throw NotConvertible: the generated name `name` of
/// a `what` is longer than corvane keeps a name.
[[noreturn, gnu::cold]] void refuseLongName(std::string_view what, std::string_view name);

}

/// The length of the well-formed UTF-8 sequence that starts `text`, which is
/// not empty; 0 when its first byte begins none (the table of well-formed
/// sequences of the Unicode standard, chapter 3: no overlong forms, no
/// surrogates, nothing past U+10FFFF).
size_t wellFormedUtf8Length(std::string_view text);

/// The offset of the first byte of `text` that begins no well-formed
/// sequence; the size when there is none.
size_t firstInvalidUtf8Byte(std::string_view text);

/// Whether `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

/// `name`, or part of a name, when corvane can take its bytes: no NUL byte
/// and well-formed UTF-8. Anything else is logged at CRIT and throws
/// NotConvertible.
inline std::string_view checkedNameBytes(std::string_view name)
{
    if (!detail::plainAscii(name))
        detail::checkBytesSlow(name, "name");
    return name;
}

/// `value`, a text written between quotes, when corvane can take its bytes
/// as checkedNameBytes takes a name's: corvane refuses a statement whose
/// text is not UTF-8, and only the client knows the character set such
/// bytes belong to. Anything else is logged at CRIT and throws NotConvertible.
inline std::string_view checkedTextBytes(std::string_view value)
{
    if (!detail::plainAscii(value))
        detail::checkBytesSlow(value, "text value");
    return value;
}

/// A whole name: not empty, and bytes corvane can take (checkedNameBytes).
inline std::string_view checkedName(std::string_view name)
{
    if (name.empty())
        detail::refuseEmptyName();
    return checkedNameBytes(name);
}

/// Whether `name` may stand bare in corvane text: an ordinary word (a
/// lower-case ASCII letter or '_' first, then lower-case letters, digits and
/// '_') that is not a reserved word. Anything else would be read otherwise
/// ('$' opens a dollar-quoted string, capitals are folded, a digit starts a
/// number) and is written between backquotes.
bool isBareName(std::string_view name);

/// Part of a name with every `quote` in it doubled, without enclosing
/// quotes, as an append piece: the caller writes the quotes around the
/// whole name. Its bytes are checked as a name's (checkedNameBytes), or as
/// a text value's when `quote` is not the backquote.
inline Quoted escaped(std::string_view text, char quote = '`')
{
    return {quote == '`' ? checkedNameBytes(text) : checkedTextBytes(text), quote, false};
}

/// `name` between backquotes, as an append piece (checkedName).
inline Quoted identifier(std::string_view name)
{
    return {checkedName(name), '`'};
}

/// `name` bare when isBareName takes it, else between backquotes, as an
/// append piece (checkedName): where corvane text writes a name without quotes.
inline Quoted bareOrQuoted(std::string_view name)
{
    return {checkedName(name), '`', !isBareName(name)};
}

/// `value` between single quotes, as an append piece (checkedTextBytes).
inline Quoted stringLiteral(std::string_view value)
{
    return {checkedTextBytes(value), '\''};
}

/// The decimal digits of an integer, with its sign, as an append piece.
class Decimal
{
public:
    template <typename Integer>
    explicit Decimal(Integer number)
        : size_(static_cast<size_t>(std::to_chars(std::begin(digits_), std::end(digits_), number).ptr - digits_))
    { }

    operator std::string_view() const { return {digits_, size_}; } // NOLINT(google-explicit-constructor)

private:
    char digits_[24];
    size_t size_;
};

namespace detail
{

/// Each piece as a text or a Quoted text: string literals become views
/// where they are written, so their sizes are known there.
[[gnu::always_inline]] inline std::string_view piece(std::string_view text)
{
    return text;
}

[[gnu::always_inline]] inline const Quoted & piece(const Quoted & quoted)
{
    return quoted;
}

[[gnu::always_inline]] inline size_t pieceSize(std::string_view text)
{
    return text.size();
}

[[gnu::always_inline]] inline size_t pieceSize(const Quoted & quoted)
{
    return quoted.size();
}

[[gnu::always_inline]] inline char * writePiece(char * at, std::string_view text)
{
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

[[gnu::always_inline]] inline char * writePiece(char * at, const Quoted & quoted)
{
    return quoted.write(at);
}

template <typename... Pieces>
[[gnu::always_inline]] inline void appendPieces(String & out, const Pieces &... pieces)
{
    const size_t at = out.size();
    out.resize(at + (pieceSize(pieces) + ...));
    char * cursor = out.data() + at;
    ((cursor = writePiece(cursor, pieces)), ...);
}

}

/// Appends the pieces in order: texts, and Quoted texts written between
/// their quotes. `out` grows once, by their whole size.
template <typename... Pieces>
[[gnu::always_inline]] inline void append(String & out, const Pieces &... pieces)
{
    detail::appendPieces(out, detail::piece(pieces)...);
}

/// The pieces joined in order into one text, sized once.
template <typename... Pieces>
String concat(const Pieces &... pieces)
{
    String res;
    append(res, pieces...);
    return res;
}

/// Checks a generated name (of an enumeration type, a constraint, a child
/// table), made of `pieces` joined: corvane cuts a name at MAX_NAME bytes,
/// so a longer one would be changed and could meet another name. Logs at
/// CRIT ("<what> name ... is too long, can't conv <what>") and throws
/// NotConvertible when it is longer. A name the statement creates is
/// checked through its record of names (GeneratedNames::add), which also
/// refuses two that meet.
template <typename... Pieces>
void checkGeneratedName(std::string_view what, const Pieces &... pieces)
{
    if ((std::string_view(pieces).size() + ...) > MAX_NAME)
        detail::refuseLongName(what, concat(pieces...));
}

/// Appends the decimal digits of an integer, with its sign.
template <typename Integer>
void appendDecimal(String & out, Integer number)
{
    out.append(std::string_view(Decimal(number)));
}

/// Appends `text` with every `quote` in it doubled, without enclosing quotes.
void appendEscaped(String & out, std::string_view text, char quote);
/// Appends `name` between backquotes, every backquote in it doubled (as identifier() writes it).
inline void appendIdentifier(String & out, std::string_view name)
{
    append(out, identifier(name));
}

/// Appends `value` between single quotes, every single quote in it doubled (as stringLiteral() writes it).
inline void appendString(String & out, std::string_view value)
{
    append(out, stringLiteral(value));
}

/// `name` between backquotes, every backquote in it doubled (as identifier() writes it).
String quoteIdentifier(std::string_view name);
/// `value` between single quotes, every single quote in it doubled (as stringLiteral() writes it).
String quoteString(std::string_view value);
/// `first`.`second`, or only `second` when `first` is empty.
String qualifiedName(std::string_view database, std::string_view table);
/// A quoted name without its closing quote (empty stays empty): where a
/// suffix joins the last name inside its quotes.
inline std::string_view withoutLastChar(std::string_view quoted)
{
    return quoted.substr(0, quoted.empty() ? 0 : quoted.size() - 1);
}

/// The qualified name of a child of the table `qualified` (which ends with
/// its closing backquote): `suffix` joins the last name inside its quotes.
void appendChildName(String & out, std::string_view qualified, std::string_view suffix);

/// `word` in capitals equals `upper`, itself in capitals (only ASCII
/// letters are folded, as ToUpper folds them), without building the
/// upper-cased copy.
inline bool equalsUpper(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    /// Keywords are mostly written in capitals already.
    if (word == upper)
        return true;
    for (size_t i = 0; i < word.size(); ++i)
    {
        const char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - ('a' - 'A')) : word[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

/// The default collation of a MySQL character set (exact, case-sensitive
/// match); empty when the set is unknown.
std::string_view defaultCollationOf(std::string_view charset);

/// 32 lower-case hexadecimal digits of a fresh random UUID.
String random_string();

}
