#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <unordered_map>

#include <absl/container/inlined_vector.h>

#include "handler/rewrite/corvane_text.h"

/// The names one rewritten statement makes up for corvane (types,
/// constraints, indexes, child tables), so that two of them never meet.

namespace corvane
{

/// Where a generated name lives in corvane. Tables, indexes and the indexes
/// of constraints share one namespace of relations; types share another with
/// the row type that every table has under its own name.
enum NameSpaces : uint8_t
{
    RELATION_NAME = 1,
    TYPE_NAME = 2,
    /// A table or child table: a relation and its row type.
    TABLE_NAME = RELATION_NAME | TYPE_NAME,
};

namespace detail
{

/// Log why (at CRIT) and throw NotConvertible: the generated name `name` of
/// a `what` meets another name of the same statement.
[[noreturn, gnu::cold]] void refuseMeetingName(std::string_view what, std::string_view name);

}

/// The record of the names one statement creates in corvane, each with its
/// namespaces, compared byte for byte (they are written between backquotes).
/// A new name that meets a recorded one in a namespace they share makes the
/// statement not converted: corvane would refuse the statement, or take the
/// second object for the first. Start one per statement.
class GeneratedNames
{
public:
    /// The record of a statement on the table named `table` (bare), which
    /// holds that name as a table's.
    explicit GeneratedNames(std::string_view table);
    GeneratedNames(const GeneratedNames &) = delete;
    GeneratedNames & operator=(const GeneratedNames &) = delete;

    /// Records the generated name of a `what` ("enum type", "index", ...),
    /// made of `pieces` joined, in `spaces`; returns it (it lives as long as
    /// the record). Logs at CRIT and throws NotConvertible when it is longer
    /// than corvane keeps a name (checkGeneratedName) or when it meets a
    /// recorded name ("<what> name ... meets another name of the statement,
    /// can't conv <what>").
    template <typename... Pieces>
    std::string_view add(std::string_view what, NameSpaces spaces, const Pieces &... pieces)
    {
        checkGeneratedName(what, pieces...);
        const std::string_view name = keep(pieces...);
        if (!record(name, spaces))
            detail::refuseMeetingName(what, name);
        return name;
    }

    /// Whether `name` meets a recorded name in one of `spaces`.
    bool meets(std::string_view name, NameSpaces spaces) const;

    /// Makes room for `more` names to come (the child tables of a
    /// partitioned table), so that the record is not rebuilt as they come.
    void expect(size_t more);

private:
    struct Entry
    {
        std::string_view name;
        NameSpaces spaces;
    };

    /// FNV-1a: the names are short, and this costs less than the usual hash.
    struct NameHash
    {
        size_t operator()(std::string_view name) const
        {
            uint64_t hash = 14695981039346656037ULL;
            for (const char c : name)
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
            return static_cast<size_t>(hash);
        }
    };

    /// So many names are compared one by one; past that they are hashed.
    static constexpr size_t LINEAR_NAMES = 16;

    /// The pieces joined, in the record's own memory.
    template <typename... Pieces>
    std::string_view keep(const Pieces &... pieces)
    {
        const size_t size = (std::string_view(pieces).size() + ...);
        char * const kept = room(size);
        char * at = kept;
        ((at = detail::writePiece(at, std::string_view(pieces))), ...);
        return {kept, size};
    }

    /// Room for `size` bytes of a name, which stays where it is as long as the record.
    char * room(size_t size);
    /// Records `name` in `spaces`; false, recording nothing, when it meets a recorded name.
    bool record(std::string_view name, NameSpaces spaces);
    /// Adds `name` in `spaces` to the hashed names; false when it meets one.
    bool recordMany(std::string_view name, NameSpaces spaces);
    /// Moves the names compared one by one so far into the hashed ones.
    void buildIndex();

    /// The bytes of the usual statement's names, so that it asks nothing of the heap.
    char initial_[512];
    /// How many of them are taken.
    size_t used_ = 0;
    /// The bytes of the names that do not fit there and the nodes of the
    /// hashed names, all freed at once with the record.
    std::pmr::monotonic_buffer_resource memory_;
    /// The names while there are few.
    absl::InlinedVector<Entry, LINEAR_NAMES> few_;
    /// The names once there are many, each with the namespaces it is recorded in.
    std::pmr::unordered_map<std::string_view, NameSpaces, NameHash> many_{&memory_};
};

}
