/*
 * libFuzzer entry: each input goes through HandleRequest, which aborts on any malformed reply.
 */
#include "handler/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    quistor_fuzz::HandleRequest(data, size);
    return 0;
}
