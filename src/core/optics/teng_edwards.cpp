#include "core/optics/teng_edwards.h"

#include <limits>

#include "base/numbers.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/twiss.h"

namespace kesta {
namespace {

/// The block of a transverse matrix that takes the plane or mode `from` into `to`.
Matrix2 BlockOf(const Matrix4& m, Plane to, Plane from)
{
    return Block<2>(m, PositionIndex(to), PositionIndex(from));
}

PlaneMatrix AsPlaneMatrix(const Matrix2& m)
{
    return {.R11 = m(1, 1), .R12 = m(1, 2), .R21 = m(2, 1), .R22 = m(2, 2)};
}

constexpr Plane X = Plane::Horizontal, Z = Plane::Vertical;

/// V from cos φ and sin φ · K. The opposite sign of the latter gives V⁻¹.
Matrix4 CouplingRotation(double cosPhi, const Matrix2& sinPhiK)
{
    Matrix4 v = cosPhi * Matrix4::Identity();
    SetBlock(v, 1, 3, AdjugateMatrix(sinPhiK));
    SetBlock(v, 3, 1, -1 * sinPhiK);
    return v;
}

/// The phase that a mode gains in its transfer matrix `m`, within one turn from `lowest` on.
double ModePhaseAdvance(const PlaneTwiss& entry, const Matrix2& m, double lowest)
{
    const double advance = PhaseAdvance(entry, AsPlaneMatrix(m));
    return advance > lowest + TwoPi ? advance - TwoPi : advance;
}

/// The phase only grows in an ordinary unit. In a thin one it stands still but for rounding, which must not count as a
/// whole turn, and while a unit changes the coupling it may truly run back a little.
double LowestPhaseAdvance(double length, const Matrix4& transfer)
{
    if (length == 0) return -Pi;
    return BlockOf(transfer, X, Z) == Matrix2{} ? 0 : -Pi / 2;
}

/// Adds the phases gained in `unit`, whose ends have the decompositions `entry` and `exit`.
void AdvanceModePhases(Model& model, int unit, const TengEdwards& entry, const TengEdwards& exit)
{
    const Matrix4 transfer = Block<4>(model.UnitMatrix[unit]);
    const Matrix4 u = exit.ToModes * transfer * entry.FromModes;

    // Under strong coupling the mainly horizontal mode may leave a unit as the mainly vertical one. Then U has its two
    // blocks off the diagonal, and each phase goes on under the other name.
    const bool exchanged = std::abs(Determinant(BlockOf(u, Z, X))) > std::abs(Determinant(BlockOf(u, X, X)));
    const double lowest = exchanged ? -Pi : LowestPhaseAdvance(model.Lattice.UnitLength[unit], transfer);

    Twiss& twiss = model.Twiss;
    for (const Plane from : BothPlanes) {
        const Plane to = exchanged ? InPlane(from, Z, X) : from;
        const double advance = ModePhaseAdvance(InPlane(from, entry.Mode1, entry.Mode2), BlockOf(u, to, from), lowest);
        InPlane(to, twiss.MuX, twiss.MuZ)[unit + 1] = InPlane(from, twiss.MuX, twiss.MuZ)[unit] + advance;
    }
}

void StoreDecomposition(Model& model, int slot, const TengEdwards& place)
{
    model.Coupling.CouplingAngle[slot] = place.CouplingAngle;
    model.Coupling.CouplingMatrix[slot] = place.CouplingMatrix;
    model.Twiss.BetaX[slot] = place.Mode1.Beta;
    model.Twiss.AlphaX[slot] = place.Mode1.Alpha;
    model.Twiss.BetaZ[slot] = place.Mode2.Beta;
    model.Twiss.AlphaZ[slot] = place.Mode2.Alpha;
}

}  // namespace

std::optional<TengEdwards> ComputeTengEdwardsParameters(const Matrix4& turn)
{
    const double deltaT = (turn(1, 1) + turn(2, 2) - turn(3, 3) - turn(4, 4)) / 2;
    if (deltaT == 0) return std::nullopt;
    const Matrix2 h = BlockOf(turn, Z, X) + AdjugateMatrix(BlockOf(turn, X, Z));
    const double q = Determinant(h) / Square(deltaT);  // tan² 2φ, or −tanh² 2φ
    if (!(q > -1)) return std::nullopt;                // the modes' frequencies are complex

    // These hold in both forms, and also where det H vanishes while H does not.
    const double w = deltaT * std::sqrt(1 + q);  // cos μ1 − cos μ2
    const double cosPhi = std::sqrt((1 + deltaT / w) / 2);
    const Matrix2 sinPhiK = -1 / (2 * w * cosPhi) * h;
    TengEdwards result{.FromModes = CouplingRotation(cosPhi, sinPhiK),
                       .ToModes = CouplingRotation(cosPhi, -1 * sinPhiK)};

    if (std::abs(q) > std::numeric_limits<double>::epsilon()) {  // otherwise K would be rounding noise
        const double phi = (q > 0 ? std::atan(std::sqrt(q)) : std::atanh(std::sqrt(-q))) / 2;
        result.CouplingAngle = phi;
        result.CouplingMatrix = 1 / (q > 0 ? std::sin(phi) : std::sinh(phi)) * sinPhiK;
    }

    const Matrix4 modes = result.ToModes * turn * result.FromModes;
    const auto mode1 = PeriodicTwiss(AsPlaneMatrix(BlockOf(modes, X, X)));
    const auto mode2 = PeriodicTwiss(AsPlaneMatrix(BlockOf(modes, Z, Z)));
    if (!mode1 || !mode2) return std::nullopt;
    result.Mode1 = *mode1;
    result.Mode2 = *mode2;
    return result;
}

Status PropagateTengEdwardsParameters(Model& model)
{
    Matrix4 turn = Block<4>(model.UnitMatrix[FullProductSlot(model.Lattice)]);
    std::optional<TengEdwards> entry = ComputeTengEdwardsParameters(turn);
    if (!entry) return Status::Unstable;
    StoreDecomposition(model, 1, *entry);
    model.Twiss.MuX[1] = model.Twiss.MuZ[1] = 0;

    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const Matrix4 transfer = Block<4>(model.UnitMatrix[k]);
        turn = transfer * turn * AdjugateMatrix(transfer);
        const std::optional<TengEdwards> exit = ComputeTengEdwardsParameters(turn);
        if (!exit) return Status::Unstable;
        StoreDecomposition(model, k + 1, *exit);
        AdvanceModePhases(model, k, *entry, *exit);
        entry = exit;
    }

    const double phasePerTune = IsClosedRing(model) ? TwoPi : 1;
    model.Twiss.NormalModeTune1 = model.Twiss.MuX[model.Lattice.EndSlot()] / phasePerTune;
    model.Twiss.NormalModeTune2 = model.Twiss.MuZ[model.Lattice.EndSlot()] / phasePerTune;
    return Status::Ok;
}

}  // namespace kesta
