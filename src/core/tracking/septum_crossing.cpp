#include "core/tracking/septum_crossing.h"

#include <cmath>

namespace kesta {
namespace {

/// Every third turn lies on the same arm.
constexpr int Arms = 3;

/// The index of the last point of the outermost arm. Of equal points the later one wins.
int EndOfOutermostArm(std::span<const Coordinate> track, int count, double septum)
{
    const double outwards = septum > 0 ? 1 : -1;
    int end = count - 1;
    for (int i = count - 2; i >= count - Arms; --i) {
        if (outwards * track[i].Position > outwards * track[end].Position) end = i;
    }
    return end;
}

}  // namespace

SeptumCrossing FindTableCrossing(std::span<const Coordinate> track, double septum)
{
    const int count = static_cast<int>(track.size()) / Arms * Arms;
    if (count == 0) return {};
    const int end = EndOfOutermostArm(track, count, septum);

    int beyond = end % Arms;
    while (beyond <= end && !(std::abs(track[beyond].Position) >= std::abs(septum))) beyond += Arms;
    if (beyond > end) return {};
    if (count == Arms) return {track[beyond].Angle, SeptumReachedLast};
    if (beyond < Arms) beyond += Arms;

    const Coordinate &before = track[beyond - Arms], &after = track[beyond];
    const double step = after.Position - before.Position;
    const double fraction = step == 0 ? 0 : (septum - before.Position) / step;
    const double angle = std::lerp(before.Angle, after.Angle, fraction);
    if (beyond == end) return {angle, SeptumReachedLast};
    return {angle, std::lerp(step, track[beyond + Arms].Position - after.Position, fraction)};
}

}  // namespace kesta
