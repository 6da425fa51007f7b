#pragma once

#include <string_view>

/// The words that make a statement secret (see loggable_text.h), ASCII
/// letter case aside: a name holding IDENTIFIED, CHALLENGE_RESPONSE,
/// PASSWORD, AUTHENTICATION_STRING or CONNECTION, and the names of the
/// account tables (user, global_priv, servers).

/// Whether `text` may hold a secret word anywhere, quoted or not: a quick
/// look at its bytes, without reading its tokens. It also answers yes for
/// an escape ("\x", "\N") that may spell one inside a quoted name. Never
/// misses a word that isSecretName or isAccountTable takes.
bool holdsSecretWord(std::string_view text);

/// Whether a name (a bare word, or the bytes between the quotes of a
/// quoted one, `quoted` true) holds one of the five secret words. A quoted
/// name with an escape that may decode to a letter counts as well.
bool isSecretName(std::string_view name, bool quoted);

/// Whether `name` is the name of an account table that `qualified`
/// (after "mysql.") or `writes` (in a statement that writes rows) make secret.
bool isAccountTable(std::string_view name, bool qualified, bool writes);

/// Whether `name` equals `word` (upper case), ASCII letter case aside.
bool nameIs(std::string_view name, std::string_view word);
