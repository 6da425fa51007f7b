/*
 * Gives the upper-case name of a join kind; a value outside the enumerators leaves the switch and
 * gets "UNKNOWN".
 */
#include "common/join.h"

namespace vexo::sql
{

const char * toString(JoinKind kind)
{
    switch (kind)
    {
        case JoinKind::Inner:
            return "INNER";
        case JoinKind::Left:
            return "LEFT";
        case JoinKind::Right:
            return "RIGHT";
        case JoinKind::Full:
            return "FULL";
        case JoinKind::Cross:
            return "CROSS";
        case JoinKind::Comma:
            return "COMMA";
        case JoinKind::Paste:
            return "PASTE";
    }
    return "UNKNOWN";
}

}
