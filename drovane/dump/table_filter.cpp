/*
 * Decides whether a schema.table pair is selected by a comma-separated list of entries. The list
 * is split once in the constructor. Passes splits each entry on "." on every call and skips any
 * entry that does not have exactly two parts. For the remaining entries, each part is checked
 * against the name by partMatches. Every call to partMatches compiles a fresh RE2 pattern.
 */
#include "dump/table_filter.h"

#include <re2/re2.h>

#include "dump/dump_log.h"

namespace dump {

namespace {

// Keeps empty parts. For example, "a,,b" gives "a", "", "b", and the empty text gives a single
// empty part.
std::vector<std::string> splitAll(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// One part of an entry against a name: "*", or a pattern that equals the
// name and also finds a match in it.
bool partMatches(const std::string& entry, const std::string& pattern, std::string_view name) {
  if (pattern == "*") return true;
  // A name that is not a valid regex, such as "t(", fails to compile here. It is logged and
  // treated as no match.
  if (pattern != name) return false;
  RE2::Options options;
  options.set_log_errors(false);
  RE2 re(pattern, options);
  if (!re.ok()) {
    DLOG_ERROR("dump table {} regex compile failed {}", entry, re.error());
    return false;
  }
  return RE2::PartialMatch(re2::StringPiece(name.data(), name.size()), re);
}

}  // namespace

TableFilter::TableFilter(std::string_view dumpTables) : dumpTableVec_(splitAll(dumpTables, ',')) {}

bool TableFilter::Passes(std::string_view schema, std::string_view table) const {
  for (const auto& entry : dumpTableVec_) {
    std::vector<std::string> parts = splitAll(entry, '.');
    // Entries such as "", "db" or "a.b.c" fall out here and select nothing.
    if (parts.size() != 2) continue;
    if (parts[0] == "*") return true;
    if (!partMatches(entry, parts[0], schema)) continue;
    if (partMatches(entry, parts[1], table)) return true;
  }
  return false;
}

}  // namespace dump
