#pragma once
// MariaDB GTIDs and GTID sets in their text form: "domain-server-sequence"
// triples, comma separated ("0-1-42,1-2-7"); the empty text is the empty set.
// A set is only ever built by parsing into numbers, so its rendering is safe
// to hand to the server.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/status.h"

namespace dump
{

struct MariadbGtid
{
    std::uint32_t domainId = 0;
    std::uint32_t serverId = 0;
    std::uint64_t sequence = 0;

    bool operator==(const MariadbGtid &) const = default;
    // "domain-server-sequence"; the empty text while all three are zero.
    std::string String() const;
};

class GtidSet
{
public:
    // Accepts the empty text, or triples of decimal numbers in range separated
    // by "-" and joined by ","; blanks around a triple are allowed. A domain
    // may appear only once. Anything else is refused with a reason.
    static Status Parse(std::string_view text, GtidSet & out);

    const std::vector<MariadbGtid> & gtids() const { return gtids_; }
    bool empty() const { return gtids_.empty(); }
    // The canonical text: triples joined by "," in the order given.
    std::string String() const;

private:
    std::vector<MariadbGtid> gtids_;
};

} // namespace dump
