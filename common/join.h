#pragma once

namespace vexo::sql
{

enum class JoinKind : int
{
    Inner = 0,
    Left = 1,
    Right = 2,
    Full = 3,
    Cross = 4,
    Comma = 5,
    Paste = 6,
};

/// "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "COMMA", "PASTE".
const char * toString(JoinKind kind);

}
