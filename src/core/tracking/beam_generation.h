// Beamlets of 100 particles, drawn in normalised phase space about a centre and turned into real coordinates with
// the Twiss values given: X = x/√β, X' = (αx + βx')/√β, so that X² + X'² is the particle's invariant.
#pragma once

#include <array>

#include "base/random.h"
#include "core/model/model.h"

namespace kesta {

enum class BeamDistributionKind {
    UniformCorrelated = 1,      ///< on the surface of a 4-D ellipsoid: εx/a_H + εz/a_V constant
    GaussianCorrelated = 4,     ///< truncated Gaussians, a quarter of them paired small with large
    UniformUncorrelated = 7,    ///< independent uniform discs
    GaussianUncorrelated = 10,  ///< independent truncated Gaussians
    ExtractedSegment = 11,      ///< uniform in a horizontal quadrilateral, truncated Gaussian vertically
};

/// The colour of `ParticleColourCode` 1 to 6: yellow, red, cyan, green, magenta, white; yellow for any other.
std::uint32_t ParticleColour(int code);

/// The corners (x, x') of a slow-extracted segment.
struct SegmentCorners {
    Coordinate LeftUpper{-0.005, 5e-5}, LeftLower{-0.005, -5e-5}, RightUpper{0.005, 5e-5}, RightLower{0.005, -5e-5};

    bool operator==(const SegmentCorners&) const = default;
};

/// Four points, as typed, named as corners: the two of smallest x are the left ones, the upper of each pair the one
/// of larger x' (the later one of the left pair on a tie, the right pair's fourth).
SegmentCorners SortSegmentCorners(const std::array<Coordinate, 4>& points);

struct BeamletRequest {
    int Beamlets = 1;
    BeamDistributionKind Kind = BeamDistributionKind::UniformCorrelated;
    std::uint32_t Colour = 0;
    double MomentumDeviation = 0;
    double EmittanceH = 1, EmittanceV = 1;  ///< 1-σ [π mm mrad]
    double SigmasH = 2, SigmasV = 2;        ///< the truncation of the Gaussian kinds
    /// The centre and corners are normalised coordinates, or real ones.
    bool Normalised = false;
    Coordinate CentreX, CentreZ;
    SegmentCorners Corners;
    double BetaX = 1, AlphaX = 0, BetaZ = 1, AlphaZ = 0;
};

/// Appends 100 particles per beamlet; the store must have room. The uniform kinds set both truncations to 2, which
/// the caller keeps. False, with nothing added, when a segment of no area gives no point in a bounded search.
bool GenerateBeamlets(ParticleStore& store, BeamletRequest& request, RandomGenerator& random);

Coordinate NormaliseCoordinate(const Coordinate& real, double beta, double alpha);
Coordinate DenormaliseCoordinate(const Coordinate& normalised, double beta, double alpha);

/// A truncated Gaussian amplitude [√(mm mrad)] of emittance ε, cut at k√ε, by rejection from the Rayleigh density.
double TruncatedGaussianAmplitude(double emittance, double sigmas, RandomGenerator& random);

}  // namespace kesta
