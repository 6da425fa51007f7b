#pragma once

#include "common/interval_kind.h"
#include "parser/iparser_base.h"

namespace vexo::sql
{

// Reads one interval unit word (DAY, DAYS, SQL_TSI_DAY, DD, D, ...) into `result`.
// Without a match the position and `result` stay as they were.
bool parseIntervalKind(IParser::Pos & pos, Expected & expected, IntervalKind & result);

}
