/*
 * Hands each input from the fuzzing engine to the scatterer-design check and returns its result.
 */
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kesta::fuzz::CheckScattererDesignReader(data, size);
}
