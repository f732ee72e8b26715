// Where a new beamlet stands: the position of its centre, or the corners of a segment of a slow-extracted beam.
// Both dialogs take coordinates as the calling window shows them, normalised or in real space.
#pragma once

#include <optional>
#include <utility>

#include "core/model/optics_data.h"
#include "core/tracking/beam_generation.h"
#include "platform/owner.h"

namespace kesta::ui {

/// The beam that "INPUT OF MONO-ENERGETIC BEAMLETS", or "Beam for multi-turn injection", starts from and gives back.
struct BeamDistributionEntry {
    BeamDistributionKind Kind = BeamDistributionKind::UniformCorrelated;
    double EmittanceH = 1, EmittanceV = 1;  ///< 1-σ geometric [π mm mrad]
    double MomentumDeviation = 0;
    int Beamlets = 1;
    double SigmasH = 2, SigmasV = 2;  ///< the truncation of the Gaussian kinds
    int Colour = 1;                   ///< 1 to 6: yellow, red, cyan, green, magenta, white
    TwissPoint At;                    ///< the beam's Twiss values and dispersions

    bool operator==(const BeamDistributionEntry&) const = default;
};

/// The kind of distribution, its emittances and truncation, the beamlets, their colour and the beam's Twiss values.
/// Each kind shows its own fields; an injection offers no slow-extracted beam, nor dp/p and beamlet count, whose
/// defaults it gives back. `room` particles fit in the store. None when cancelled or when no kind was chosen.
std::optional<BeamDistributionEntry> AskBeamDistribution(platform::Owner owner, const BeamDistributionEntry& defaults,
                                                         bool injection, int room);

/// A beamlet centre (x, x', z, z') and, for an injection, the final z of the vertical painting.
struct BeamletPosition {
    Coordinate X, Z;
    double FinalZ = 0;

    bool operator==(const BeamletPosition&) const = default;
};

/// "POSITION OF BEAMLET", or "BEAM POSITION AND VERTICAL PAINTING" for an injection: the centre as edited from
/// `defaults`, or the estimate shown (the defaults to their six decimals, not offered for an injection), or `last`.
/// None when cancelled.
std::optional<BeamletPosition> AskBeamletPosition(platform::Owner owner, const BeamletPosition& defaults,
                                                  const BeamletPosition& last, bool normalised, bool injection);

/// "SLOW-EXTRACTED BEAM SEGMENT": four points of the horizontal phase plane, named as corners, and the vertical centre,
/// starting from `corners` and `centreZ`. None when cancelled.
std::optional<std::pair<SegmentCorners, Coordinate>> AskExtractedSegment(platform::Owner owner,
                                                                         const SegmentCorners& corners,
                                                                         Coordinate centreZ, bool normalised);

}  // namespace kesta::ui
