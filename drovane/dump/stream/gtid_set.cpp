/*
 * Parses a comma-separated set of MariaDB GTIDs, each domain-server-sequence in decimal with
 * blanks or tabs allowed around items, into gtids_ in order, and renders the set back in the same
 * form. Each domain may appear once. A parse error leaves the set empty, never partly filled.
 */
#include "dump/stream/gtid_set.h"

#include <charconv>
#include <limits>
#include <unordered_set>

namespace dump
{
namespace
{

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Reads an unsigned decimal number of at most `max` that fills `text`.
template <typename T>
bool readNumber(std::string_view text, T & out)
{
    // Twenty digits is the length of the largest 64-bit value; longer text cannot fit, and
    // checking every byte for a digit first rules out signs and blanks.
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports out of range for 20-digit values above 18446744073709551615.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    // The narrower target is checked here: "4294967296" fails for a 32-bit id.
    if (value > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(value);
    return true;
}

Status parseOne(std::string_view text, MariadbGtid & out)
{
    size_t first = text.find('-');
    size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
    // Exactly two dashes are required: "1-2-3" gives first 1 and second 3, while "1-2" and
    // "1-2-3-4" fail.
    if (second == std::string_view::npos || text.find('-', second + 1) != std::string_view::npos)
    {
        return Status::Error("expected domain-server-sequence");
    }
    if (!readNumber(text.substr(0, first), out.domainId))
    {
        return Status::Error("bad domain id (expected a number up to 4294967295)");
    }
    if (!readNumber(text.substr(first + 1, second - first - 1), out.serverId))
    {
        return Status::Error("bad server id (expected a number up to 4294967295)");
    }
    if (!readNumber(text.substr(second + 1), out.sequence))
    {
        return Status::Error("bad sequence number (expected a number up to 18446744073709551615)");
    }
    return Status::Ok();
}

std::string tripleText(const MariadbGtid & gtid)
{
    return std::to_string(gtid.domainId) + "-" + std::to_string(gtid.serverId) + "-" + std::to_string(gtid.sequence);
}

} // namespace

std::string MariadbGtid::String() const
{
    // The all-zero GTID renders as empty text.
    if (domainId == 0 && serverId == 0 && sequence == 0)
        return "";
    return tripleText(*this);
}

Status GtidSet::Parse(std::string_view text, GtidSet & out)
{
    out.gtids_.clear();
    // Text of blanks only is an empty set.
    if (trimBlanks(text).empty())
        return Status::Ok();
    size_t index = 0;
    std::unordered_set<std::uint32_t> domains; // a set may be long: no pairwise search
    while (true)
    {
        // A trailing comma leaves an empty last item, which parseOne rejects.
        size_t comma = text.find(',');
        std::string_view item = trimBlanks(text.substr(0, comma));
        ++index;
        MariadbGtid gtid;
        Status parsed = parseOne(item, gtid);
        if (!parsed.ok())
        {
            out.gtids_.clear();
            return parsed.Wrap("invalid GTID #" + std::to_string(index) + " in the set");
        }
        // Duplicate domains are found with a hash set, so a long set avoids comparing every pair.
        if (!domains.insert(gtid.domainId).second)
        {
            out.gtids_.clear();
            return Status::Error("invalid GTID set: domain " + std::to_string(gtid.domainId)
                                 + " appears more than once");
        }
        out.gtids_.push_back(gtid);
        if (comma == std::string_view::npos)
            return Status::Ok();
        text.remove_prefix(comma + 1);
    }
}

std::string GtidSet::String() const
{
    std::string text;
    for (const MariadbGtid & gtid : gtids_)
    {
        if (!text.empty())
            text += ',';
        // Unlike MariadbGtid::String, a zero GTID is written here as 0-0-0.
        text += tripleText(gtid);
    }
    return text;
}

} // namespace dump
