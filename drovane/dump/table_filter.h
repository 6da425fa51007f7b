#pragma once
// The job's table filter: comma-separated entries "schema.table", where each
// part is "*" or a regular expression (RE2 syntax, linear time) that must
// both equal the name and find a match in it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace dump {

class TableFilter {
public:
  // Splits the filter text at every ","; an empty text gives one empty entry.
  // The patterns are compiled here, once; one that does not compile is
  // logged and its entry never matches.
  explicit TableFilter(std::string_view dumpTables);
  ~TableFilter();
  TableFilter(TableFilter&&) noexcept;
  TableFilter& operator=(TableFilter&&) noexcept;

  // True when some entry lets the table through (the first match decides).
  bool Passes(std::string_view schema, std::string_view table) const;

  const std::vector<std::string>& entries() const { return dumpTableVec_; }

private:
  // One part of an entry: "*" or a pattern.
  struct Part {
    std::string text;
    bool any = false;
    std::unique_ptr<re2::RE2> pattern;
    bool matches(std::string_view name) const;
  };
  struct Entry {
    bool twoParts = false;
    bool compiled = true;  // no part failed to compile
    Part schema, table;
  };

  std::vector<std::string> dumpTableVec_;
  std::vector<Entry> compiled_;
};

}  // namespace dump
