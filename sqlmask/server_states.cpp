// The set of the server's states where a text may begin or end: one bit per
// (place, executable comment open, secret word read).

#include "sqlmask/server_reading.h"

namespace sqlmask
{
namespace
{

// Packs each server state into one bit of a 64-bit mask, indexed by place, then by whether an
// executable comment is open, then by whether a secret word was read. A set of states thus unions
// with one OR and compares with ==, and the named sets are built through add, which drops any
// place at or beyond Count.
constexpr unsigned kPlaces = static_cast<unsigned>(ServerPlace::Count);
constexpr unsigned kStateCount = kPlaces * 4;
static_assert(kStateCount <= 64);

std::uint64_t stateBit(ServerPlace place, bool executable, bool secret)
{
    // For example, Backquotes (3) with an executable comment open and no secret gives (3*2+1)*2+0
    // = 14, so bit 14.
    const unsigned index = (static_cast<unsigned>(place) * 2 + (executable ? 1 : 0)) * 2 + (secret ? 1 : 0);
    return std::uint64_t(1) << index;
}

} // namespace

ServerStates ServerStates::plain()
{
    ServerStates s;
    s.add(ServerPlace::Sql, false, false);
    return s;
}

ServerStates ServerStates::anywhere()
{
    ServerStates s;
    for (unsigned place = 0; place < kPlaces; ++place)
        for (bool executable : {false, true})
            s.add(static_cast<ServerPlace>(place), executable, true);
    return s;
}

ServerStates ServerStates::fromBits(std::uint64_t bits)
{
    ServerStates s;
    // Keeps only the low 28 bits (7 places times 4), so stray higher bits from a log record cannot
    // make two equal sets differ.
    s.bits_ = bits & ((std::uint64_t(1) << kStateCount) - 1);
    return s;
}

void ServerStates::add(ServerPlace place, bool executable, bool secret)
{
    if (place < ServerPlace::Count)
        bits_ |= stateBit(place, executable, secret);
}

bool ServerStates::has(ServerPlace place, bool executable, bool secret) const
{
    return place < ServerPlace::Count && (bits_ & stateBit(place, executable, secret)) != 0;
}

bool ServerStates::isPlain() const
{
    return *this == plain();
}

} // namespace sqlmask
