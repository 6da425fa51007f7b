#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"

/// The option-list mechanism of the MySQL grammar. A clause such as
/// "ENGINE = InnoDB DEFAULT CHARSET = utf8mb4" is described by a table of
/// rows (keyword as written, option key, value parser); the list parser reads
/// options in any order until no row matches and maps each key to the node
/// of its value.

namespace vexo::sql::myparser
{

/// One row of an option table.
struct OptionDescribe
{
    /// The keyword that introduces the option, one word or several separated
    /// by single blanks; empty for a row whose value parser is tried directly.
    /// Kept by address: it is listed in syntax errors.
    StaticText _usage_name;
    /// The key under which the value is stored (lower case by convention).
    String _option_name;
    /// Reads the value; shared by every copy of the row.
    std::shared_ptr<IParser> _value_parser;

    OptionDescribe(StaticText usage_name, const String & option_name, const std::shared_ptr<IParser> & value_parser)
        : _usage_name(usage_name)
        , _option_name(option_name)
        , _value_parser(value_parser)
    { }
};

using OptionDescribes = std::vector<OptionDescribe>;

/// Option key to value node, in the order the options were written. Each
/// key appears once. The interface follows the standard maps (find, end,
/// contains, at) so readers look keys up as in any map; lookups scan the
/// entries, of which a list has at most as many as its table has keys.
class OptionMap
{
public:
    using value_type = std::pair<String, ASTPtr>;
    using Entries = std::vector<value_type>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }
    size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

    /// The value under `key`; throws InternalException when the key is absent.
    const ASTPtr & at(std::string_view key) const;
    /// The value under `key`, or an empty pointer.
    ASTPtr get(std::string_view key) const;

    /// Adds the pair unless the key is present; true when added.
    bool tryEmplace(const String & key, ASTPtr value);
    /// The same in the manner of std::map::emplace: the entry of the key, and whether it was added.
    std::pair<iterator, bool> emplace(const String & key, ASTPtr value);

private:
    Entries _entries;
};

/// The options read by one option list.
class ASTDeclareOptions : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclareOptions;

    OptionMap _changes;

    ASTDeclareOptions() : IAST(KIND) { }
    /// Shares the value nodes with `other`.
    ASTDeclareOptions(const ASTDeclareOptions & other) = default;
    ~ASTDeclareOptions() override;

    /// Same keys, in the same order, each value deep-copied.
    ASTPtr clone() const override;
};

/// Whether a list consumes one "," after each option, or leaves commas to
/// an enclosing comma-separated list.
enum class OptionCommas : uint8_t
{
    Consumed,
    Left,
};

/// The option-list parser. The repeating form (`recursive` true, the one
/// every table uses) scans the table again from its first row after each
/// option until a pass matches nothing; the other form makes a single pass.
template <bool recursive>
class ParserDeclareOptionImpl : public IParserBase
{
public:
    /// Takes over a table built for this one parser.
    explicit ParserDeclareOptionImpl(OptionDescribes && options, OptionCommas commas = OptionCommas::Consumed)
        : _options_collection(std::move(options))
        , _commas(commas)
    { }
    /// Reads a table that outlives the parser (one built once for the
    /// program, or the caller's own) without copying it. There is no copying
    /// form: a table kept elsewhere is never copied per statement.
    explicit ParserDeclareOptionImpl(const OptionDescribes * table, OptionCommas commas)
        : _table(table)
        , _commas(commas)
    { }

    const char * getName() const override { return "option declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    const OptionDescribes & rows() const { return _table ? *_table : _options_collection; }

    OptionDescribes _options_collection;
    /// A table kept elsewhere, read in place of `_options_collection`.
    const OptionDescribes * _table = nullptr;
    OptionCommas _commas;
};

extern template class ParserDeclareOptionImpl<true>;
extern template class ParserDeclareOptionImpl<false>;

/// Value parser of flag options: reads nothing, gives UInt64 1.
class ParserAlwaysTrue : public IParserBase
{
public:
    const char * getName() const override { return "always true"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// Value parser of flag options: reads nothing, gives UInt64 0.
class ParserAlwaysFalse : public IParserBase
{
public:
    const char * getName() const override { return "always false"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
