// Estimates of conventional magnets from the lattice: the field, the field on the pole, the length of the yoke and the
// ampere-turns of every bend, quadrupole and sextupole.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// μ0 [T·m/A].
inline constexpr double MagneticConstant = 1.256637062e-6;

/// One magnet. Fields keep their signs; the yoke and the excitation, judged on the magnitude of the pole field, do not
/// depend on them.
struct MagnetEstimate {
    double Strength = 0;     ///< B [T], G [T/m] or B'' [T/m²]
    double PoleField = 0;    ///< [T]
    double YokeLength = 0;   ///< [m]
    double AmpereTurns = 0;  ///< per pole [A], positive
};

/// The estimate for a unit of `kind` of length `length` [m] and half gap or inscribed radius `gap` [m], whose strength
/// in the lattice (bending angle, gradient or sextupole strength) gives the field at rigidity `rigidity` [T·m];
/// none for other kinds and for a bend without length.
std::optional<MagnetEstimate> EstimateMagnet(UnitKind kind, double length, double gap, double latticeStrength,
                                             double rigidity);

/// Which kinds lack gap data: no bend, quadrupole or sextupole has a non-zero `MagnetGap`.
struct MissingGaps {
    bool Dipoles = true, Quadrupoles = true, Sextupoles = true;
    bool All() const { return Dipoles && Quadrupoles && Sextupoles; }
};
MissingGaps FindMissingGaps(const Lattice& lattice);

/// Writes every magnet's estimate into the orbit arrays as the magnet table shows them: `OrbitX` the strength and the
/// pole field, `OrbitZ` the yoke length and the ampere-turns. Other units keep what the arrays held.
void ComputeMagnetDesign(Model& model);

/// Whether the magnet table marks the unit's pole to be tapered: a quadrupole or sextupole with more than 0.75 T on
/// the pole, of either sign.
bool NeedsTaperedPole(UnitKind kind, double poleField);

/// Whether the estimate leaves a bend, quadrupole or sextupole no iron: its yoke length is not above 0 because the end
/// fields of a gap that large take the whole of the magnet's length, and the estimate does not hold for it.
bool LeavesNoYoke(UnitKind kind, double yokeLength);

}  // namespace kesta
