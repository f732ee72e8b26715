// The moments of the live particles: their centroid, the 4×4 sigma matrix in x, x', z, z', the Twiss values and
// emittances of ellipses fitted to them, and the share of them inside given ellipses.
#pragma once

#include "core/model/model.h"

namespace kesta {

struct DistributionSigma {
    int Live = 0;
    double MeanX = 0, MeanXp = 0, MeanZ = 0, MeanZp = 0;
    /// Central moments divided by the number of live particles [m², m·rad, rad²].
    double Sxx = 0, Sxpxp = 0, Sxxp = 0, Szz = 0, Szpzp = 0, Szzp = 0, Sxz = 0, Sxpzp = 0, Sxzp = 0, Szxp = 0;
    /// √det of the 4×4 moment matrix [(m·rad)²]; 0 where rounding leaves the determinant below zero.
    double Emittance4D = 0;
};

/// Over the live particles; all zero when there is none.
DistributionSigma ComputeDistributionSigmaMatrix(const ParticleStore& store);

/// Twiss values [m, 1] and 1-σ emittances [π mm mrad] fitted to the live particles, and their centroid.
struct FittedBeam {
    double BetaX = 1, AlphaX = 0, EmittanceX = 1, BetaZ = 1, AlphaZ = 0, EmittanceZ = 1;
    double MeanX = 0, MeanXp = 0, MeanZ = 0, MeanZp = 0;
};

/// An emittance is 1 where a plane's position or angle moment is zero (or the rms area rounds to zero), and a beta 1
/// where its position moment is zero.
FittedBeam FitEllipsesToDistribution(const ParticleStore& store);

/// An ellipse of a phase plane about its centre: semi-axes and the tilt [rad] of the major axis.
struct PlaneEllipse {
    double SemiMajor = 0, SemiMinor = 0, Tilt = 0;
    Coordinate Centre;
};

struct EllipseShares {
    double InX = 0, InZ = 0, InBoth = 0;  ///< fractions of the live particles, 0 to 1
};

/// A particle on the ellipse counts as inside.
EllipseShares CountInsideEllipses(const ParticleStore& store, const PlaneEllipse& horizontal,
                                  const PlaneEllipse& vertical);

}  // namespace kesta
