#pragma once
// The words that make the literals after them secret: a word holding
// PASSWORD, IDENTIFIED, CHALLENGE_RESPONSE, AUTHENTICATION_STRING or
// CONNECTION in any ASCII letter case, and the names of the account tables of
// the database mysql (user, global_priv, servers). A run of bytes above 0x7F
// may stand for letters of a word: a collation may take a letter with an
// accent for the plain one.

#include <string_view>

namespace dump
{

inline constexpr bool IsHighByte(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// Whether a word or quoted name holds a secret word.
bool HoldsSecretWord(std::string_view name);
// Whether a word or quoted name holds PASSWORD.
bool HoldsPassword(std::string_view name);
// Whether `text` may name the variable sql_mode (SET STATEMENT sql_mode=...
// FOR ...: the server reads the statement in one mode and writes the other).
bool MayNameSqlMode(std::string_view text);
// Whether `text` may hold a secret word or an account table's name anywhere:
// false only when nothing in it can be masked.
bool MayHoldSecretWord(std::string_view text);
// Whether a name (letter case aside) is the name of an account table.
bool IsAccountTableName(std::string_view name);

} // namespace dump
