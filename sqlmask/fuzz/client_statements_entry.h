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
// finish() that adds ends where nothing was left open. Its bit 4 makes the
// reader stop at each doubtful place, read otherwise or not as its bits
// pick. The dropped bytes must be the same in both readings, of the same
// kinds, inside the script and in order (a shell's command line may overlap
// the bytes dropped inside a statement, and the other shells' on its line).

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
    std::vector<sqlmask::ClientStatements::Dropped> dropped;
    std::vector<bool> decided;
};

// Reads `script` under `quoting`, cut into pieces whose sizes `seed` picks
// (0: whole).
// `decisions` (not 0): the reader stops at each doubtful place; the n-th is
// read otherwise where bit n % 8 is set.
inline ClientReading ReadClientScript(std::string_view script, unsigned seed,
                                      const sqlmask::ClientQuoting & quoting = {}, unsigned decisions = 0)
{
    sqlmask::ClientStatements reader(quoting);
    reader.stopAtDoubts(decisions != 0);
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
        std::string_view rest(piece.get(), size);
        for (;;)
        {
            rest.remove_prefix(reader.read(rest, reading.ends, &reading.dropped));
            if (!reader.doubtful())
                break;
            const bool otherwise = ((decisions >> (reading.decided.size() % 8)) & 1u) != 0;
            reading.decided.push_back(otherwise);
            reader.decide(otherwise);
        }
        if (!rest.empty())
            std::abort();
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
    const unsigned decisions = (data[0] & 0x10u) != 0 ? 0x100u | data[0] : 0u;
    const ClientReading whole = ReadClientScript(script, 0, quoting, decisions);
    const ClientReading cut = ReadClientScript(script, data[0] | 1u, quoting, decisions);
    if (whole.ends != cut.ends || whole.finished != cut.finished || whole.inStatement != cut.inStatement
        || whole.decided != cut.decided || whole.dropped.size() != cut.dropped.size())
        std::abort();
    // Each kind's parts come in order and apart: the bytes dropped inside
    // statements (Command), the line ends the client may drop (LineEnd; one
    // may stand inside a command dropped to its line's end, reported after
    // it). A shell's command line may hold dropped bytes and reach past the
    // delimiter: the shells' lines come in order of their first bytes, each
    // reported at its line's end (several on one line end there together).
    std::uint64_t commands = 0;
    std::uint64_t lineEnds = 0;
    std::uint64_t shellBegin = 0;
    std::uint64_t shellEnd = 0;
    bool shells = false;
    for (size_t i = 0; i < whole.dropped.size(); ++i)
    {
        using Kind = sqlmask::ClientStatements::Dropped::Kind;
        const auto & part = whole.dropped[i];
        if (part.begin != cut.dropped[i].begin || part.end != cut.dropped[i].end || part.kind != cut.dropped[i].kind
            || part.end <= part.begin || part.end > script.size())
            std::abort();
        if (part.kind == Kind::Shell || part.kind == Kind::ShellUnread)
        {
            if (shells && (part.begin <= shellBegin || part.end < shellEnd))
                std::abort();
            shells = true;
            shellBegin = part.begin;
            shellEnd = part.end;
            continue;
        }
        std::uint64_t & last = part.kind == Kind::Command ? commands : lineEnds;
        if (part.begin < last)
            std::abort();
        last = part.end;
    }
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
