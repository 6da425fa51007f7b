#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "parser/iast.h"
#include "parser/iparser_base.h"

/// Test helper: prints a syntax tree as a short string, so grammar tests
/// compare trees as text instead of walking them by hand.
///
///     a.b                      identifier
///     1  'x'  NULL  true       literals (strings single-quoted)
///     plus(a, 1)               function node; "f(a) AS x" with an alias
///     [a, b]                   expression list (separator shown when not ',')
///     *  t.*  COLUMNS(a, b)    asterisks and matchers
///     {engine: InnoDB}         option map, keys in the order written (more in definition_tree_printer.h)
///
/// A kind without a printing case prints as "<kind 53>". To add a kind,
/// add one line to the table in tree_printer.cpp.

namespace vexo::sql::testing
{

std::string printTree(const ASTPtr & node);
std::string printTree(const IAST & node);

/// The elements of a list printed one after another, joined by ", ".
std::string printList(const ASTPtrs & nodes);

/// Parses the whole of `text` with `parser` (blanks and comments skipped)
/// and prints the tree. When the rule fails: "<failed>"; when it succeeds
/// but stops before the end: "<stopped at: REST>" with the unread text.
/// Exceptions pass through.
std::string parseAndPrint(IParser & parser, std::string_view text, uint32_t max_depth = 0);

}
