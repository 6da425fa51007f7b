/*
 * Hands each fuzz input to ServeStream as one client's whole connection stream.
 */
#include "handler/server/fuzz/framing_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    quistor_fuzz::ServeStream(data, size);
    return 0;
}
