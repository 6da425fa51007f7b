#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_set.h>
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
        const std::string_view name = keep({std::string_view(pieces)...});
        if (meets(name, spaces))
            detail::refuseMeetingName(what, name);
        insert(name, spaces);
        return name;
    }

    /// Whether `name` meets a recorded name in one of `spaces`.
    bool meets(std::string_view name, NameSpaces spaces) const;

private:
    struct Entry
    {
        std::string_view name;
        NameSpaces spaces;
    };

    /// So many names are compared one by one; past that they are hashed.
    static constexpr size_t LINEAR_NAMES = 16;

    /// The pieces joined, in the record's own memory.
    std::string_view keep(std::initializer_list<std::string_view> pieces);
    void insert(std::string_view name, NameSpaces spaces);
    /// Builds the hashed index from the names compared one by one so far.
    void buildIndex();

    /// Room for the usual statement's names, so that it asks nothing of the heap.
    alignas(std::max_align_t) char initial_[512];
    /// Holds the names' bytes, all freed at once with the record.
    std::pmr::monotonic_buffer_resource memory_{initial_, sizeof initial_};
    /// The names while there are few.
    absl::InlinedVector<Entry, LINEAR_NAMES> few_;
    /// The names once there are many: one key per name and namespace.
    absl::flat_hash_set<std::pair<std::string_view, uint8_t>> many_;
};

}
