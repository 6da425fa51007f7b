#pragma once
// The status variables of a query event: the session settings under which the
// server ran the statement, as a block of (code, value) entries.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dump
{

// sql_mode bits that change how the server splits a statement into tokens.
inline constexpr std::uint64_t kSqlModeAnsiQuotes = std::uint64_t(1) << 2;
inline constexpr std::uint64_t kSqlModeNoBackslashEscapes = std::uint64_t(1) << 20;

// The sql_mode a query event's status block records. Empty when the block
// records none or cannot be read to its sql_mode entry (a value running past
// the block's end): the mode is then unknown.
std::optional<std::uint64_t> SqlModeFromStatus(std::string_view status);

} // namespace dump
