#pragma once
// The job's table filter: comma-separated entries "schema.table", where each
// part is "*" or a regular expression (RE2 syntax, linear time) that must
// both equal the name and find a match in it.

#include <string>
#include <string_view>
#include <vector>

namespace dump {

class TableFilter {
public:
  // Splits the filter text at every ","; an empty text gives one empty entry.
  explicit TableFilter(std::string_view dumpTables);

  // True when some entry lets the table through (the first match decides).
  // A pattern that does not compile is logged and does not match.
  bool Passes(std::string_view schema, std::string_view table) const;

  const std::vector<std::string>& entries() const { return dumpTableVec_; }

private:
  std::vector<std::string> dumpTableVec_;
};

}  // namespace dump
