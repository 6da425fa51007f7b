#pragma once

#include <string_view>

/// The words that make a statement secret as the statement parser reads it
/// (see loggable_text.h): a name holding one of sqlmask::kSecretWords, ASCII
/// letter case aside, and the names of the account tables
/// (sqlmask::kAccountTables).

/// Whether `text` may hold a secret word anywhere, quoted or not, or a
/// literal that the parser decodes to one: a quick look at its bytes,
/// without reading its tokens. It also answers yes for an escape ("\x",
/// "\N") that may spell a word inside a quoted text, and for "://", which
/// may begin a credential URL. Never misses a word that isSecretName or
/// isAccountTable takes, nor a quoted text that literalHoldsSecret takes.
bool holdsSecretWord(std::string_view text);

/// Whether a name (a bare word, or the bytes between the quotes of a
/// quoted one, `quoted` true) holds one of the secret words, as
/// sqlmask::HoldsSecretWord matches a name. A quoted name with an escape
/// that may decode to a letter counts as well.
bool isSecretName(std::string_view name, bool quoted);

/// Whether `name` is the name of an account table that `qualified`
/// (after "mysql.") or `writes` (in a statement that writes rows) make
/// secret; global_priv is secret anywhere.
bool isAccountTable(std::string_view name, bool qualified, bool writes);

/// Whether a literal's text, as the parser decodes it, holds a secret word
/// (as sqlmask::LiteralHoldsSecretWord matches a decoded text) or a
/// credential URL ("scheme://user:password@").
bool decodedHoldsSecret(std::string_view decoded);

/// Whether `name` equals `word` (upper case), ASCII letter case aside.
bool nameIs(std::string_view name, std::string_view word);
