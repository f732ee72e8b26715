// Where a new beamlet stands: the position of its centre, or the corners of a segment of a slow-extracted beam.
// Both dialogs take coordinates as the calling window shows them, normalised or in real space.
#pragma once

#include <optional>
#include <utility>

#include "core/tracking/beam_generation.h"
#include "platform/owner.h"

namespace kesta::ui {

/// A beamlet centre (x, x', z, z') and, for an injection, the final z of the vertical painting.
struct BeamletPosition {
    Coordinate X, Z;
    double FinalZ = 0;

    bool operator==(const BeamletPosition&) const = default;
};

/// "Dialog_65", or "Dialog_156" for an injection: the centre as edited from `defaults`, or the estimate shown (the
/// defaults to their six decimals, not offered for an injection), or `last`. None when cancelled.
std::optional<BeamletPosition> AskBeamletPosition(platform::Owner owner, const BeamletPosition& defaults,
                                                  const BeamletPosition& last, bool normalised, bool injection);

/// "Dialog_113": four points of the horizontal phase plane, named as corners, and the vertical centre, starting from
/// `corners` and `centreZ`. None when cancelled.
std::optional<std::pair<SegmentCorners, Coordinate>> AskExtractedSegment(platform::Owner owner,
                                                                         const SegmentCorners& corners,
                                                                         Coordinate centreZ, bool normalised);

}  // namespace kesta::ui
