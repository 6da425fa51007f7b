/*
 * Returns the text that strerror_r gives, which need not be the local buffer.
 */
#include "handler/system_error.h"

#include <cstring>

std::string systemErrorText(int error)
{
    char text[256];
    return strerror_r(error, text, sizeof(text));
}
