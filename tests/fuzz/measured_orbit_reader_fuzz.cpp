// The measured-orbit reader on any bytes: it never fails on its own account, a refused file changes nothing, and what
// it accepts gives each monitor of the plane one reading, which reads back the same once written out.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kesta::fuzz::CheckMeasuredOrbitReader(data, size);
}
