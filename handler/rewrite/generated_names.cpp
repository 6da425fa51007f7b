/*
 * Records the names one statement generates, each with a bitmask of namespaces, and refuses a
 * second name that shares a namespace with a recorded one. Up to LINEAR_NAMES entries are scanned
 * in few_. Past that, buildIndex moves them into the hashed many_, and later calls use only that
 * map. Name bytes live in initial_ or in memory_, so each returned view lasts as long as the
 * record.
 */
#include "handler/rewrite/generated_names.h"

#include <algorithm>

#include "handler/log/async_log.h"

namespace corvane
{

namespace detail
{

void refuseMeetingName(std::string_view what, std::string_view name)
{
    LOG_CRIT << what << " name " << name << " meets another name of the statement, can't conv " << what;
    throw NotConvertible(concat(what, " name meets another name"));
}

}

GeneratedNames::GeneratedNames(std::string_view table)
{
    // Holds the table's own name as both relation and type, so a generated type or relation of
    // that name is refused.
    record(keep(table), TABLE_NAME);
}

bool GeneratedNames::meets(std::string_view name, NameSpaces spaces) const
{
    /// The names of one kind share their stem and differ at the end: the
    /// last bytes are compared first.
    if (many_.empty())
        return std::any_of(few_.begin(), few_.end(), [&](const Entry & entry) {
            // Only namespaces that overlap count. A TYPE_NAME entry never meets a RELATION_NAME
            // query, because 2 & 1 is 0.
            return (entry.spaces & spaces) && entry.name.size() == name.size()
                && (name.empty() || entry.name.back() == name.back()) && entry.name == name;
        });
    const auto it = many_.find(name);
    return it != many_.end() && (it->second & spaces);
}

void GeneratedNames::expect(size_t more)
{
    // Example: 10 names recorded and 8 expected make 18, which is over 16, so the index is built
    // now rather than partway through.
    if (few_.size() + many_.size() + more <= LINEAR_NAMES)
        return;
    if (many_.empty())
        buildIndex();
    many_.reserve(many_.size() + more);
}

char * GeneratedNames::room(size_t size)
{
    if (size <= sizeof initial_ - used_)
    {
        char * const at = initial_ + used_;
        used_ += size;
        return at;
    }
    // Asks memory_ for at least one byte, even for an empty name.
    return static_cast<char *>(memory_.allocate(std::max<size_t>(size, 1), 1));
}

bool GeneratedNames::record(std::string_view name, NameSpaces spaces)
{
    if (many_.empty())
    {
        if (meets(name, spaces))
            return false;
        if (few_.size() < LINEAR_NAMES)
        {
            few_.push_back({name, spaces});
            return true;
        }
        buildIndex();
    }
    return recordMany(name, spaces);
}

bool GeneratedNames::recordMany(std::string_view name, NameSpaces spaces)
{
    // try_emplace looks the name up once. An existing entry with no shared namespace is not a
    // meeting; it gains the new bits, so 2 | 1 gives 3.
    const auto [it, added] = many_.try_emplace(name, spaces);
    if (added)
        return true;
    if (it->second & spaces)
        return false;
    it->second = static_cast<NameSpaces>(it->second | spaces);
    return true;
}

void GeneratedNames::buildIndex()
{
    // Room for four times the linear limit, 64 names, before the map grows.
    many_.reserve(4 * LINEAR_NAMES);
    /// A name recorded in two namespaces of its own (a type and an index) joins them.
    for (const Entry & entry : few_)
        recordMany(entry.name, entry.spaces);
    few_.clear();
}

}
