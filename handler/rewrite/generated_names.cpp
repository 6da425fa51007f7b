#include "handler/rewrite/generated_names.h"

#include <algorithm>

#include "handler/log/async_log.h"

namespace corvane
{

namespace
{

/// Each namespace of `spaces` on its own.
constexpr NameSpaces SINGLE_SPACES[] = {RELATION_NAME, TYPE_NAME};

}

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
    insert(keep({table}), TABLE_NAME);
}

bool GeneratedNames::meets(std::string_view name, NameSpaces spaces) const
{
    if (many_.empty())
        return std::any_of(few_.begin(), few_.end(),
                           [&](const Entry & entry) { return (entry.spaces & spaces) && entry.name == name; });
    return std::any_of(std::begin(SINGLE_SPACES), std::end(SINGLE_SPACES), [&](NameSpaces space) {
        return (space & spaces) && many_.contains({name, space});
    });
}

std::string_view GeneratedNames::keep(std::initializer_list<std::string_view> pieces)
{
    size_t size = 0;
    for (const auto piece : pieces)
        size += piece.size();
    char * const kept = static_cast<char *>(memory_.allocate(std::max<size_t>(size, 1), 1));
    char * at = kept;
    for (const auto piece : pieces)
        at += piece.copy(at, piece.size());
    return {kept, size};
}

void GeneratedNames::insert(std::string_view name, NameSpaces spaces)
{
    if (many_.empty() && few_.size() < LINEAR_NAMES)
    {
        few_.push_back({name, spaces});
        return;
    }
    if (many_.empty())
        buildIndex();
    for (const NameSpaces space : SINGLE_SPACES)
        if (space & spaces)
            many_.insert({name, space});
}

void GeneratedNames::buildIndex()
{
    many_.reserve(4 * LINEAR_NAMES);
    for (const Entry & entry : few_)
        for (const NameSpaces space : SINGLE_SPACES)
            if (space & entry.spaces)
                many_.insert({entry.name, space});
    few_.clear();
}

}
