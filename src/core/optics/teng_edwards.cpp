#include "core/optics/teng_edwards.h"

#include <array>
#include <complex>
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

/// The angle that differs from `angle` by whole turns and lies in [lowest, lowest + 2π).
double WithinTurnFrom(double angle, double lowest)
{
    return angle - TwoPi * std::floor((angle - lowest) / TwoPi);
}

/// V from cos φ and sin φ · K. The opposite sign of the latter gives V⁻¹.
Matrix4 CouplingRotation(double cosPhi, const Matrix2& sinPhiK)
{
    Matrix4 v = cosPhi * Matrix4::Identity();
    SetBlock(v, 1, 3, AdjugateMatrix(sinPhiK));
    SetBlock(v, 3, 1, -1 * sinPhiK);
    return v;
}

/// The phase only grows in an ordinary unit. In a thin one it stands still but for rounding, which must not count as a
/// whole turn, and while a unit changes the coupling it may truly run back a little.
double LowestPhaseAdvance(double length, const Matrix4& transfer)
{
    if (length == 0) return -Pi;
    return BlockOf(transfer, X, Z) == Matrix2{} ? 0 : -Pi / 2;
}

/// How far the vertical part of a mode's oscillation runs ahead of its horizontal part [rad], up to whole turns. It
/// depends on the coupling and the mode's beta and alpha alone, not on the phase, and so changes little from unit to
/// unit.
double LeadOfVerticalPart(const TengEdwards& place, Plane mode)
{
    const PlaneTwiss& twiss = InPlane(mode, place.Mode1, place.Mode2);
    const int at = PositionIndex(mode);
    // The mode's complex oscillation (√β, (i − α)/√β) at phase 0, in x, x', z, z'.
    const std::complex<double> position = std::sqrt(twiss.Beta),
                               slope{-twiss.Alpha / position.real(), 1 / position.real()};
    const auto part = [&](int row) {
        return place.FromModes(row, at) * position + place.FromModes(row, at + 1) * slope;
    };
    return std::arg(part(3)) - std::arg(part(1));
}

/// The leads of both modes of one decomposition, worked out once for the units on either side of it.
struct DecompositionLeads {
    double X = 0, Z = 0;

    explicit DecompositionLeads(const TengEdwards& place)
        : X(LeadOfVerticalPart(place, Plane::Horizontal)), Z(LeadOfVerticalPart(place, Plane::Vertical))
    {
    }
    double Of(Plane mode) const { return mode == Plane::Horizontal ? X : Z; }
};

/// An eigenvector of the one-turn matrix followed round the ring: the phases [rad] of its horizontal and vertical
/// parts, each counted on through every unit, and the name that the decomposition gives it here.
struct TrackedMode {
    double X = 0, Z = 0;
    Plane Name;
};

/// Carries a mode through `unit`. Where it is mainly in one plane its phase there is that of the decomposition,
/// which the Twiss functions give within a turn; its other part keeps its lead, which changes by less than half a
/// turn. Where the modes exchange their names, the phase that the mode is known by passes from one part to the other:
/// counting the parts on, and not the names, keeps the turns of the mode.
void AdvanceMode(TrackedMode& mode, const Matrix4& u, const TengEdwards& entry, const DecompositionLeads& entryLeads,
                 const DecompositionLeads& exitLeads, Plane name, double lowest)
{
    const Plane from = mode.Name;
    const double newLead = mode.Z - mode.X + std::remainder(exitLeads.Of(name) - entryLeads.Of(from), TwoPi);
    // The phase of the part in plane `from` at the entry to that of the part in plane `name` at the exit.
    const double across = PhaseAdvance(InPlane(from, entry.Mode1, entry.Mode2), AsPlaneMatrix(BlockOf(u, name, from)));
    // The advance of the part in plane `from` itself, whichever part the name passes to.
    const double shift = from == name ? 0 : (from == X ? -newLead : newLead);
    const double advance = WithinTurnFrom(across + shift, lowest);
    if (from == X) {
        mode.X += advance;
        mode.Z = mode.X + newLead;
    } else {
        mode.Z += advance;
        mode.X = mode.Z - newLead;
    }
    mode.Name = name;
}

/// Adds the phases gained in `unit`, whose ends have the decompositions `entry` and `exit`; `transfer` is the unit's
/// matrix in the coordinates of the decompositions.
void AdvanceModePhases(Model& model, int unit, const Matrix4& transfer, std::array<TrackedMode, 2>& modes,
                       const TengEdwards& entry, const TengEdwards& exit, const DecompositionLeads& entryLeads,
                       const DecompositionLeads& exitLeads)
{
    const Matrix4 u = exit.ToModes * transfer * entry.FromModes;

    // Under strong coupling the mainly horizontal mode may leave a unit as the mainly vertical one. Then U has its two
    // blocks off the diagonal, and each mode goes on under the other name.
    const bool exchanged = std::abs(Determinant(BlockOf(u, Z, X))) > std::abs(Determinant(BlockOf(u, X, X)));
    const double lowest = LowestPhaseAdvance(model.Lattice.UnitLength[unit], transfer);
    for (TrackedMode& mode : modes) {
        const Plane name = exchanged ? InPlane(mode.Name, Z, X) : mode.Name;
        AdvanceMode(mode, u, entry, entryLeads, exitLeads, name, lowest);
    }

    Twiss& twiss = model.Twiss;
    for (const TrackedMode& mode : modes) {
        InPlane(mode.Name, twiss.MuX, twiss.MuZ)[unit + 1] = mode.Name == X ? mode.X : mode.Z;
    }
}

/// From x, x', z, z' to canonical coordinates at the entry of unit `slot`. They differ between two slices of a
/// solenoid, where the slopes include the turn of the helix: px = x' − k·z/2, pz = z' + k·x/2. A map in slopes is
/// not symplectic there, and its decomposition would fail or mislead; the field's ends, which give the slopes that
/// turn, lie at the solenoid's ends.
Matrix4 ToCanonical(const Lattice& lattice, int slot)
{
    Matrix4 gauge = Matrix4::Identity();
    if (slot < 2 || slot > lattice.UnitCount) return gauge;
    const int before = slot - 1;
    const bool within = lattice.Kind(before) == UnitKind::Solenoid && lattice.Kind(slot) == UnitKind::Solenoid &&
                        lattice.SolenoidExitEnd[before] == NoEndField && lattice.SolenoidEntryEnd[slot] == NoEndField;
    if (!within) return gauge;
    const double strength = lattice.SolenoidStrength[before];
    gauge(2, 3) = -strength / 2;
    gauge(4, 1) = strength / 2;
    return gauge;
}

/// The inverse of such a change, which turns only the slopes.
Matrix4 FromCanonical(Matrix4 gauge)
{
    gauge(2, 3) = -gauge(2, 3);
    gauge(4, 1) = -gauge(4, 1);
    return gauge;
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

/// The decomposition that names mode 1 as asked, or by the traces: the mode of the larger half trace, and the one
/// of the larger cos μ where they are equal.
std::optional<TengEdwards> Decompose(const Matrix4& turn, std::optional<FirstMode> first)
{
    const double deltaT = (turn(1, 1) + turn(2, 2) - turn(3, 3) - turn(4, 4)) / 2;
    const FirstMode byTraces = deltaT < 0 ? FirstMode::SmallerCosine : FirstMode::LargerCosine;
    const bool exchanged = first && *first != byTraces;
    const Matrix2 h = BlockOf(turn, Z, X) + AdjugateMatrix(BlockOf(turn, X, Z));
    TengEdwards result{.FromModes = Matrix4::Identity(), .ToModes = Matrix4::Identity(), .First = byTraces};
    if (h != Matrix2{}) {
        // (cos μ1 − cos μ2)² = ΔT² + det H, which is negative where the modes' frequencies are complex. Where the
        // planes have equal traces the coupling angle is π/4, and the mode taken as the horizontal one is that of cos
        // μ1 > cos μ2. Otherwise these hold in both forms, and also where det H vanishes.
        const double squaredW = Square(deltaT) + Determinant(h);
        if (!(squaredW > 0)) return std::nullopt;
        double w = deltaT < 0 ? -std::sqrt(squaredW) : std::sqrt(squaredW);  // cos μ1 − cos μ2
        double cosPhi = 0;
        if (!exchanged) {
            cosPhi = std::sqrt((1 + deltaT / w) / 2);
        } else {
            // Mode 1 is the mainly vertical mode: cos² φ = (1 − |ΔT/W|)/2, written without the difference. It has
            // no such form where the sum resonance dominates, nor where the coupling has a rank of one.
            w = -w;
            const double squaredCos = Determinant(h) / (2 * std::abs(w) * (std::abs(w) + std::abs(deltaT)));
            if (!(squaredCos > 0)) return std::nullopt;
            cosPhi = std::sqrt(squaredCos);
        }
        const Matrix2 sinPhiK = -1 / (2 * w * cosPhi) * h;
        result.FromModes = CouplingRotation(cosPhi, sinPhiK);
        result.ToModes = CouplingRotation(cosPhi, -1 * sinPhiK);
        result.First = w < 0 ? FirstMode::SmallerCosine : FirstMode::LargerCosine;

        const double q = Determinant(h) / squaredW;                  // sin² 2φ, or −sinh² 2φ
        if (std::abs(q) > std::numeric_limits<double>::epsilon()) {  // otherwise K would be rounding noise
            const double sinTwoPhi = std::sqrt(std::abs(q));
            double phi = (q > 0 ? std::asin(std::min(sinTwoPhi, 1.0)) : std::asinh(sinTwoPhi)) / 2;
            if (exchanged) phi = Pi / 2 - phi;
            result.CouplingAngle = phi;
            result.CouplingMatrix = 1 / (q > 0 ? std::sin(phi) : std::sinh(phi)) * sinPhiK;
        }
    } else if (exchanged && deltaT != 0) {
        // Uncoupled planes, of which the vertical one is mode 1.
        result.CouplingAngle = Pi / 2;
        result.CouplingMatrix = Matrix2::Identity();
        result.FromModes = CouplingRotation(0, Matrix2::Identity());
        result.ToModes = CouplingRotation(0, -1 * Matrix2::Identity());
        result.First = *first;
    }

    const Matrix4 modes = result.ToModes * turn * result.FromModes;
    const auto mode1 = PeriodicTwiss(AsPlaneMatrix(BlockOf(modes, X, X)));
    const auto mode2 = PeriodicTwiss(AsPlaneMatrix(BlockOf(modes, Z, Z)));
    if (!mode1 || !mode2) return std::nullopt;
    result.Mode1 = *mode1;
    result.Mode2 = *mode2;
    return result;
}

}  // namespace

std::optional<TengEdwards> ComputeTengEdwardsParameters(const Matrix4& turn)
{
    return Decompose(turn, std::nullopt);
}

std::optional<TengEdwards> ComputeTengEdwardsParameters(const Matrix4& turn, FirstMode first)
{
    return Decompose(turn, first);
}

Status PropagateTengEdwardsParameters(Model& model, Study study)
{
    Matrix4 turn = Block<4>(model.UnitMatrix[FullProductSlot(model.Lattice)]);
    std::optional<TengEdwards> entry = ComputeTengEdwardsParameters(turn);
    if (!entry) return Status::Unstable;
    const FirstMode firstAtStart = entry->First;
    StoreDecomposition(model, 1, *entry);
    model.Twiss.MuX[1] = model.Twiss.MuZ[1] = 0;
    DecompositionLeads entryLeads(*entry);
    std::array<TrackedMode, 2> modes{TrackedMode{.X = 0, .Z = entryLeads.X, .Name = X},
                                     TrackedMode{.X = -entryLeads.Z, .Z = 0, .Name = Z}};

    Matrix4 entryGauge = Matrix4::Identity();
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const Matrix4 transfer = Block<4>(model.UnitMatrix[k]);
        turn = transfer * turn * AdjugateMatrix(transfer);
        const Matrix4 exitGauge = ToCanonical(model.Lattice, k + 1);
        const Matrix4 exitTurn = exitGauge * turn * FromCanonical(exitGauge);
        // Mode 1 stays the same mode, whichever plane it is mainly in, and it is again at the end what it was at the
        // start. Where it cannot, the modes exchange their names.
        const FirstMode wanted = k == model.Lattice.UnitCount ? firstAtStart : entry->First;
        std::optional<TengEdwards> exit = ComputeTengEdwardsParameters(exitTurn, wanted);
        if (!exit) exit = ComputeTengEdwardsParameters(exitTurn);
        if (!exit) return Status::Unstable;
        StoreDecomposition(model, k + 1, *exit);
        const DecompositionLeads exitLeads(*exit);
        AdvanceModePhases(model, k, exitGauge * transfer * FromCanonical(entryGauge), modes, *entry, *exit, entryLeads,
                          exitLeads);
        entryGauge = exitGauge;
        entry = exit;
        entryLeads = exitLeads;
    }

    const double phasePerTune = IsClosedRing(study, model.Survey) ? TwoPi : 1;
    model.Twiss.NormalModeTune1 = model.Twiss.MuX[model.Lattice.EndSlot()] / phasePerTune;
    model.Twiss.NormalModeTune2 = model.Twiss.MuZ[model.Lattice.EndSlot()] / phasePerTune;
    return Status::Ok;
}

}  // namespace kesta
