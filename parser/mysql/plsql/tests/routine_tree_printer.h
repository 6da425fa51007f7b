#pragma once

#include <optional>
#include <string>

#include "parser/iast.h"

/// Test helper: printing cases of the cursor, diagnostics, trigger, procedure,
/// function and event nodes for the stored-program printer. The printed form
/// reads like the statement:
///
///     OPEN c    CLOSE c
///     GET STACKED DIAGNOSTICS CONDITION 2 [m MESSAGE_TEXT, e MYSQL_ERRNO]
///     CREATE DEFINER=u IF NOT EXISTS TRIGGER t BEFORE INSERT ON db.x FOLLOWS o DO body
///     CREATE PROCEDURE p([IN a INT, b TEXT]) {deterministic: 1} DO body
///     CREATE FUNCTION f([a INT]) RETURNS INT DO body    CREATE FUNCTION f RETURNS <loadable>
///     CREATE EVENT IF NOT EXISTS DEFINER u e EVERY 1 DAY STARTS a COMPLETION PRESERVE DISABLED DO body
///
/// Parts that hold their default are left out; a value outside its
/// enumeration prints as "?".

namespace vexo::sql::testing
{

/// The text of one of these nodes; nothing for other kinds.
std::optional<std::string> printRoutineNode(const IAST & node);

}
