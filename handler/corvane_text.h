#pragma once

#include <algorithm>
#include <charconv>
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

/// The longest name corvane keeps, in bytes: a longer generated table or
/// constraint name is not written.
constexpr size_t MAX_NAME = 63;

/// Raised while a statement is rewritten when some part of it cannot be
/// written safely; the statement then goes back unconverted.
class NotConvertible : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Appends the pieces (texts) to `out` in order, growing it at most once.
template <typename... Pieces>
void append(String & out, const Pieces &... pieces)
{
    const std::string_view views[] = {std::string_view(pieces)...};
    size_t size = out.size();
    for (const auto view : views)
        size += view.size();
    if (size > out.capacity())
        out.reserve(std::max(size, 2 * out.capacity()));
    for (const auto view : views)
        out.append(view);
}

/// The pieces (texts) joined in order into one text, sized once.
template <typename... Pieces>
String concat(const Pieces &... pieces)
{
    String res;
    append(res, pieces...);
    return res;
}

/// Appends the decimal digits of an integer, with its sign.
template <typename Integer>
void appendDecimal(String & out, Integer number)
{
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end);
}

/// Appends `text` with every `quote` in it doubled, without enclosing quotes.
void appendEscaped(String & out, std::string_view text, char quote);
/// Appends `name` between backquotes, every backquote in it doubled.
void appendIdentifier(String & out, std::string_view name);
/// Appends `value` between single quotes, every single quote in it doubled.
void appendString(String & out, std::string_view value);

/// `name` between backquotes, every backquote in it doubled.
String quoteIdentifier(std::string_view name);
/// `value` between single quotes, every single quote in it doubled.
String quoteString(std::string_view value);
/// `first`.`second`, or only `second` when `first` is empty.
String qualifiedName(std::string_view database, std::string_view table);
/// The qualified name of a child of the table `qualified` (which ends with
/// its closing backquote): `suffix` joins the last name inside its quotes.
void appendChildName(String & out, std::string_view qualified, std::string_view suffix);

/// `word` in capitals equals `upper` (only ASCII letters are folded, as
/// ToUpper folds them), without building the upper-cased copy.
bool equalsUpper(std::string_view word, std::string_view upper);

/// A character-set or collation name as written into corvane text: only
/// ASCII letters, digits and '_'; anything else throws NotConvertible.
std::string_view checkedCharsetName(std::string_view name);

/// The default collation of a MySQL character set (exact, case-sensitive
/// match); empty when the set is unknown.
std::string_view defaultCollationOf(std::string_view charset);

/// 32 lower-case hexadecimal digits of a fresh random UUID.
String random_string();

}
