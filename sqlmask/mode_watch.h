#pragma once
// Whether a server mode that moves where the client's quoted texts end may
// be on, as a script's own statements set sql_mode (the client follows the
// server's mode: NO_BACKSLASH_ESCAPES in '...' and "...", ANSI_QUOTES in
// "...").
//
// Read piece by piece, in order. sql_mode set to a quoted list or a bare
// mode name turns the mode on where the list names a mode that holds it
// (ANSI, ORACLE ... for ANSI_QUOTES), else off; DEFAULT (the global mode)
// turns it off unless the script has set a global mode that may hold it
// (and not set it back to DEFAULT or a list without the mode since).
// Set from a user variable, it holds what the variable was saved from:
// off where it was saved from @@sql_mode while the mode was off (as dumps
// save and restore it); any other variable, a number or an expression may
// turn it on. A piece that sets the global mode never turns it off.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/client_statements.h"

namespace sqlmask
{

// What a piece of a script does to a mode.
struct ModeChange
{
    // Some assignment in it may turn the mode on.
    bool mayTurnOn = false;
    // Its last assignment leaves the mode off.
    bool leavesOff = false;
};

class ModeWatch
{
public:
    // Watches the mode of `quoting`; none for a character set's quoting
    // (nor by default).
    ModeWatch() = default;
    explicit ModeWatch(const ClientQuoting & quoting);
    // Reads the script's next piece; `mayBeOn`: whether the mode may be on
    // before it.
    ModeChange read(std::string_view piece, bool mayBeOn);

private:
    void saveOrForget(std::string_view piece, size_t at, bool mayBeOn);
    ModeChange assigned(std::string_view value, bool global) const;

    std::span<const std::string_view> modes_;
    // User variables (upper case) saved from @@sql_mode while it was off.
    std::vector<std::string> savedOff_;
    bool globalSet_ = false;
};

} // namespace sqlmask
