#pragma once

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

/// The pieces (texts) joined in order into one text, sized once.
template <typename... Pieces>
String concat(const Pieces &... pieces)
{
    const std::string_view views[] = {std::string_view(pieces)...};
    size_t size = 0;
    for (const auto view : views)
        size += view.size();
    String res;
    res.reserve(size);
    for (const auto view : views)
        res.append(view);
    return res;
}

/// `name` between backquotes, every backquote in it doubled.
String quoteIdentifier(std::string_view name);
/// `value` between single quotes, every single quote in it doubled.
String quoteString(std::string_view value);
/// `first`.`second`, or only `second` when `first` is empty.
String qualifiedName(std::string_view database, std::string_view table);

/// A character-set or collation name as written into corvane text: only
/// ASCII letters, digits and '_'; anything else throws NotConvertible.
const String & checkedCharsetName(const String & name);

/// The default collation of a MySQL character set (exact, case-sensitive
/// match); empty when the set is unknown.
String defaultCollationOf(const String & charset);

/// 32 lower-case hexadecimal digits of a fresh random UUID.
String random_string();

}
