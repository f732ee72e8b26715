// The system's clock, where the program takes a seed or a time from it.
#pragma once

#include <cstdint>

namespace kesta::platform {

/// A seed for the random generator, from the time of day; the scenario driver can fix it.
std::uint32_t ClockSeed();

}  // namespace kesta::platform
