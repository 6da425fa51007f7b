#pragma once
// The entry point of the client statements' fuzz target, shared with the
// test that replays saved findings (sqlmask/tests/client_statements_test.cpp).
//
// Input: a byte that seeds how the script is cut and picks the quoting it
// is read under (its top three bits: the default one or one of the others),
// then the script. The script is read whole and again in pieces of 1 to 16
// bytes, each from a heap buffer of its exact size; each piece also goes
// through the UTF-8 test and the test of whether the quoting starts there. A crash, hang, sanitizer report or runaway
// allocation is the finding; so are ends that differ between the two
// readings, ends not strictly increasing or past the script's end, and a
// finish() that adds ends where nothing was left open.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "sqlmask/client_quoting.h"
#include "sqlmask/client_statements.h"

namespace sqlmask_fuzz
{

struct ClientReading
{
    std::vector<std::uint64_t> ends;     // before finish()
    std::vector<std::uint64_t> finished; // after it
    bool inStatement = false;
};

// Reads `script` under `quoting`, cut into pieces whose sizes `seed` picks
// (0: whole).
inline ClientReading ReadClientScript(std::string_view script, unsigned seed,
                                      const sqlmask::ClientQuoting & quoting = {})
{
    sqlmask::ClientStatements reader(quoting);
    sqlmask::ScriptSoFar sofar;
    ClientReading reading;
    size_t at = 0;
    while (at < script.size())
    {
        size_t size = script.size() - at;
        if (seed != 0)
        {
            seed = seed * 1103515245u + 12345u;
            size = std::min<size_t>(size, 1 + (seed >> 16) % 16);
        }
        auto piece = std::make_unique<char[]>(size);
        std::memcpy(piece.get(), script.data() + at, size);
        reader.read({piece.get(), size}, reading.ends);
        static_cast<void>(sqlmask::isUtf8({piece.get(), size}));
        sofar.read({piece.get(), size});
        static_cast<void>(sqlmask::mayReadOtherwise(quoting, {piece.get(), size}, sofar));
        at += size;
    }
    if (reader.offset() != script.size())
        std::abort();
    reading.inStatement = reader.inStatement();
    reading.finished = reading.ends;
    reader.finish(reading.finished);
    return reading;
}

inline void ClientStatementsEntry(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return;
    const std::string_view script(reinterpret_cast<const char *>(data.data()) + 1, data.size() - 1);
    const auto quotings = sqlmask::otherClientQuotings();
    const unsigned pick = (data[0] >> 5) % (quotings.size() + 1);
    const sqlmask::ClientQuoting quoting = pick == 0 ? sqlmask::ClientQuoting{} : quotings[pick - 1];
    const ClientReading whole = ReadClientScript(script, 0, quoting);
    const ClientReading cut = ReadClientScript(script, data[0] | 1u, quoting);
    if (whole.ends != cut.ends || whole.finished != cut.finished || whole.inStatement != cut.inStatement)
        std::abort();
    std::uint64_t last = 0;
    for (std::uint64_t end : whole.finished)
    {
        if (end <= last || end > script.size())
            std::abort();
        last = end;
    }
    // finish() ends only what was left open: a statement, or a client
    // command's line left undecided, which may turn out to be none, or SQL
    // with a delimiter or more in it ("DELI" + "MI" under DELIMITER I).
    const size_t added = whole.finished.size() - whole.ends.size();
    if (added > 0 && !whole.inStatement)
        std::abort();
}

} // namespace sqlmask_fuzz
