#pragma once

#include <string>
#include <string_view>

#include "parser/iast.h"
#include "parser/iparser_base.h"

/// Test helper: prints the nodes of the account statements as short SQL-like
/// text, so the grammar tests compare whole trees as text.
///
///     u  u@h  role r1                  users and roles (host after '@')
///     GRANT PRIVILEGES [SELECT(c1, c2), INSERT] ON db.* TO [u] WITH GRANT OPTION
///     GRANT ROLES [role r1] TO [u]      GRANT PROXY ON a TO [b]
///     u IDENTIFIED {'x'} AND {WITH p 'y'}   one method per {}: WITH plugin,
///                                       INITIAL plugin, RANDOM PASSWORD,
///                                       'secret', REPLACE 'old', RETAIN
///     ALTER USER user:u ...              the single user of ALTER USER
/// Other nodes print as the common tree printer prints them.

namespace vexo::sql::testing
{

std::string printAccount(const ASTPtr & node);

/// Parses `text` with `parser`: the printed tree, then " | " and the unread
/// text when the rule stopped early; "<failed>" when it did not match.
std::string parseAccount(IParser & parser, std::string_view text);

}
