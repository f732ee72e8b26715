// The closed orbit of a ring from its dipole kicks, by the Twiss-function formula of the periodic orbit distortion:
//   y(i) = √β(i)/(2·sin πQ) · Σj √β(j)·θ(j)·cos(|μ(j) − μ(i)| − πQ).
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "core/model/model.h"

namespace kesta {

/// The displacement [m] at the entry of `monitor` that a kick of 1 rad at the entry of `corrector` causes in a ring
/// with the periodic optics `twiss`. None at an integer tune, where there is no closed orbit.
std::optional<double> OrbitResponse(const Twiss& twiss, Plane plane, int unitCount, int monitor, int corrector);

/// The periodic optics as the formula needs it, worked out once for the closed orbits of many sets of kicks.
class ClosedOrbitOptics {
public:
    /// None at an integer tune (|sin πQ| below 1e-9), where there is no closed orbit.
    static std::optional<ClosedOrbitOptics> Of(const Twiss& twiss, int unitCount);

    /// The positions [m] at units 1..N and, equal to unit 1, at N+1; the angles are not written.
    void FillOrbit(const UnitArray<Kick>& kicks, UnitArray<Coordinate>& orbitX, UnitArray<Coordinate>& orbitZ) const;

private:
    struct PlaneTerms {
        std::vector<double> SqrtBeta;              // element 0 is unit 1
        std::vector<std::complex<double>> Phase;   // e^{iμ}
        std::vector<std::complex<double>> Before;  // e^{i(μ − πQ)}, for the kicks up to the unit
        std::vector<std::complex<double>> Behind;  // e^{−i(μ + πQ)}, for the kicks behind it
        double Scale = 0;                          // 1/(2·sin πQ)
    };
    static std::optional<PlaneTerms> TermsOf(const UnitArray<double>& beta, const UnitArray<double>& mu, int n);
    void FillPlane(const PlaneTerms& terms, const UnitArray<Kick>& kicks, double Kick::*plane,
                   UnitArray<Coordinate>& orbit) const;

    PlaneTerms x_, z_;
};

/// The closed-orbit positions [m] at the entry of units 1..N of the ring, and slot N+1 equal to slot 1, from the
/// horizontal and vertical kicks [rad] of `KickArray`, whatever kind they are said to be. The angles are not written.
/// `Status::Unstable` without writing anything when a tune is an integer. Linear: the sums take O(N).
Status ComputeClosedOrbitFromKicks(Model& model);

/// The horizontal and vertical closed-orbit displacement [m] at the entry of one unit; none at an integer tune.
std::optional<std::pair<double, double>> ComputeClosedOrbitAtUnit(const Model& model, int unit);

}  // namespace kesta
