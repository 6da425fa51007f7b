// Fuzzes the row image decoder with arbitrary table-map types and metadata,
// signedness and column bitmaps and packed images (see fuzz_entries.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    drovane_fuzz::RowImages({data, size});
    return 0;
}
