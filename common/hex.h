#pragma once

#include "base/types.h"

namespace vexo::sql
{

/// Value of a hexadecimal digit (either case), or -1 for any other byte.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool isHexDigit(char c)
{
    return hexDigitValue(c) >= 0;
}

/// The byte written as two hexadecimal digits, high digit first; both must be hex digits.
inline UInt8 unhex2(const char * data)
{
    return static_cast<UInt8>(hexDigitValue(data[0]) * 16 + hexDigitValue(data[1]));
}

}
