// A libFuzzer program for one target of fuzz/FuzzEntries.h, named by MURKHOLD_FUZZ_TARGET at build time.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mh::fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mh::fuzz::Run(MURKHOLD_FUZZ_TARGET, data, size);
    return 0;
}
