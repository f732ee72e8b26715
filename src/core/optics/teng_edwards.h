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

struct TengEdwards {
    double CouplingAngle = 0;  ///< φ [rad]; at most π/4 in the circular form
    Matrix2 CouplingMatrix;    ///< K; zero where φ is
    Matrix4 FromModes;         ///< V, from the coordinates of the modes to x, x', z, z'
    Matrix4 ToModes;           ///< V⁻¹
    PlaneTwiss Mode1, Mode2;   ///< beta and alpha of the mode that is mainly horizontal here, and of the other
};

/// None if there are not two stable modes. Uncoupled planes are the modes as they stand, also with equal traces.
std::optional<TengEdwards> ComputeTengEdwardsParameters(const Matrix4& turn);

/// Decomposes the one-turn matrix at every unit, from the full product and the unit matrices. Fills `model.Coupling`,
/// puts the modes' beta, alpha and phase in place of the uncoupled ones and sets the normal-mode tunes.
/// Stops with `Unstable` at the first place without a decomposition. The caller marks the result valid.
Status PropagateTengEdwardsParameters(Model& model);

}  // namespace kesta
