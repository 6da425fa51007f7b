#pragma once
// The job's table filter: comma-separated entries "schema.table", where each
// part is "*" or a regular expression (RE2 syntax, linear time) that must
// both equal the name and find a match in it.
//
// Since a part must equal the name, whether its pattern matches is decided
// once, against the part's own text; no compiled pattern is kept, so a long
// filter costs its text and a few flags per entry.

#include <string>
#include <string_view>
#include <vector>

namespace dump
{

class TableFilter
{
public:
    // Splits the filter text at every ","; an empty text gives one empty entry.
    // The patterns are compiled here, once; one that does not compile is
    // logged and its entry never matches.
    explicit TableFilter(std::string_view dumpTables);
    ~TableFilter();
    TableFilter(TableFilter &&) noexcept;
    TableFilter & operator=(TableFilter &&) noexcept;

    // True when some entry lets the table through (the first match decides).
    bool Passes(std::string_view schema, std::string_view table) const;

    const std::vector<std::string> & entries() const { return dumpTableVec_; }

private:
    // One part of an entry: "*" or a pattern.
    struct Part
    {
        std::string text;
        bool any = false;
        bool matchesItself = false; // the pattern finds a match in its own text
        bool matches(std::string_view name) const { return any || (matchesItself && text == name); }
    };
    struct Entry
    {
        bool twoParts = false;
        bool compiled = true; // no part failed to compile
        Part schema, table;
    };

    std::vector<std::string> dumpTableVec_;
    std::vector<Entry> compiled_;
};

} // namespace dump
