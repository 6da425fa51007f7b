#pragma once

#include <string>
#include <string_view>

#include "parser/iast.h"
#include "parser/iparser_base.h"

/// Test helper: prints the trees of the administration statements (LOCK,
/// transactions, table maintenance, USE, FLUSH, servers, tablespaces,
/// logfile groups, spatial reference systems, ALTER INSTANCE) as text that
/// reads like the statement. Every field that differs from its default is
/// shown; option maps print as {key=value, ...} in key order; lists as [a, b].
/// Other kinds go through the shared tree printer.

namespace vexo::sql::testing
{

std::string printAdmin(const ASTPtr & node);

/// The tree of `text` parsed with `rule`, then " | " and the unread text when
/// the rule stopped early; "<failed>" when it did not match.
std::string printAdminRule(IParser & rule, std::string_view text);

/// printAdminRule with a rule of type `Rule` made for the call.
template <typename Rule>
std::string printAdminWith(std::string_view text)
{
    Rule rule;
    return printAdminRule(rule, text);
}

}
