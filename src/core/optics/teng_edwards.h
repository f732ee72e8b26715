// The normal modes of a coupled ring. The transverse one-turn matrix is written as M = V · diag(E, F) · V⁻¹, where E
// and F are the one-turn matrices of two uncoupled modes and
//
//         (  cos φ · I    sin φ · adj K )
//     V = (                             )
//         ( −sin φ · K    cos φ · I     )
//
// with det K = 1. Where the sum resonance dominates, cosh and sinh stand for cos and sin, and det K = −1.
#pragma once

#include <optional>

#include "core/model/model.h"
#include "core/optics/plane_twiss.h"

namespace kesta {

/// Which of the two modes is called mode 1: the one of the larger cos μ, or the other.
enum class FirstMode { LargerCosine, SmallerCosine };

struct TengEdwards {
    double CouplingAngle = 0;  ///< φ [rad]; below π/2, and at most π/4 where mode 1 is the mainly horizontal one
    Matrix2 CouplingMatrix;    ///< K; zero where φ is
    Matrix4 FromModes;         ///< V, from the coordinates of the modes to x, x', z, z'
    Matrix4 ToModes;           ///< V⁻¹
    PlaneTwiss Mode1, Mode2;   ///< beta and alpha of mode 1 and mode 2
    FirstMode First = FirstMode::LargerCosine;
};

/// None if there are not two stable modes. Uncoupled planes are the modes as they stand, also with equal traces.
/// Mode 1 is the mainly horizontal mode, the one of the larger cos μ where the traces are equal.
std::optional<TengEdwards> ComputeTengEdwardsParameters(const Matrix4& turn);

/// The decomposition whose mode 1 is the one named. Where that mode is the mainly vertical one, the coupling angle
/// lies between π/4 and π/2. None also where no decomposition of this form names the modes so: where the sum
/// resonance dominates, or the coupling has a rank of one.
std::optional<TengEdwards> ComputeTengEdwardsParameters(const Matrix4& turn, FirstMode first);

/// Decomposes the one-turn matrix at every unit, from the full product and the unit matrices. Fills `model.Coupling`,
/// puts the modes' beta, alpha and phase in place of the uncoupled ones and sets the normal-mode tunes. Each mode
/// keeps its name from unit to unit, also where the mode that is mainly horizontal at unit 1 is mainly vertical, so
/// that the decomposition at a unit's exit is the one at its entry carried through it and no phase jumps; only where
/// no decomposition can go on so do the names change over. The end has the decomposition of unit 1.
/// Stops with `Unstable` at the first place without a decomposition. The caller marks the result valid.
Status PropagateTengEdwardsParameters(Model& model, Study study);

}  // namespace kesta
