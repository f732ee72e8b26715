/*
 * Gives a seed from the system clock, unless one has been fixed, which then comes back on every
 * call.
 */
#include "platform/clock.h"

#include <chrono>
#include <optional>

#include "platform/detail/native.h"

namespace kesta::platform {
namespace {

std::optional<std::uint32_t>& FixedSeed()
{
    static std::optional<std::uint32_t> seed;
    return seed;
}

}  // namespace

std::uint32_t ClockSeed()
{
    if (FixedSeed()) return *FixedSeed();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the millisecond count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace detail {

void FixClockSeed(std::uint32_t seed)
{
    FixedSeed() = seed;
}

}  // namespace detail
}  // namespace kesta::platform
