/*
 * Works out once what a unit does to a particle, then applies that record to a single particle or
 * to a group of lanes. Resolving copies the transverse matrix, picks one step from the unit's kind
 * and the flags, and last forms the kick offsets from the matrix finally chosen. Tracking keeps a
 * fixed order: entry rotation, kicks, transport, loss test. The group version repeats the
 * arithmetic of the single-particle code, so a formula or its grouping changed on one side must be
 * changed on the other too.
 */
#include "core/particle/tracking_unit.h"

#include "core/optics/matrix_products.h"
#include "core/particle/lane_pairs.h"

namespace kesta {
namespace {

// Matrix6 counts from 1 and R from 0, so m(1, 2) lands in R[0][1]. Column 6, dp/p, becomes column
// 4 of R; column 5 is left out.
void CopyTransverseMatrix(const Matrix6& m, TrackingUnit& unit)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) unit.R[i][j] = m(i + 1, j + 1);
        unit.R[i][4] = m(i + 1, 6);
    }
}

void SetDrift(double length, TrackingUnit& unit)
{
    // Starting from the identity also zeroes the coupling blocks and the dispersion column that an
    // earlier copy of the unit's matrix left in R.
    CopyTransverseMatrix(Matrix6::Identity(), unit);
    unit.R[0][1] = unit.R[2][3] = length;
}

/// The decimal factors of the kernel's multipole kicks, 1/6 and 1/24 rounded.
constexpr double Sixth = 0.1666667;
constexpr double TwentyFourth = 0.0416667;

/// The thin kick (Δx', Δz') of a multipole of order n and strength k at (x, z).
void AddMultipoleKick(int order, double k, double x, double z, double& xp, double& zp)
{
    // The normal kicks are the real part and minus the imaginary part of k·(x + iz)^(n−1)/(n−1)!;
    // the skew ones swap the two parts, both with a plus sign. For order 3 with k = 2, x = 0.01
    // and z = 0.02, x' changes by 0.5·2·(0.0001 − 0.0004) = −0.0003 and z' by −2·0.0002 = −0.0004.
    // Order 0 ends in the default and changes nothing.
    switch (order) {
        case 3:
            xp += 0.5 * k * (x * x - z * z);
            zp += -k * x * z;
            break;
        case 4:
            xp += Sixth * k * (x * x * x - 3 * x * z * z);
            zp += -Sixth * k * (3 * x * x * z - z * z * z);
            break;
        case 5:
            xp += TwentyFourth * k * (x * x * x * x - 6 * x * x * z * z + z * z * z * z);
            zp += -Sixth * k * (x * x * x * z - x * z * z * z);
            break;
        case -3:
            xp += k * x * z;
            zp += 0.5 * k * (x * x - z * z);
            break;
        case -4:
            xp += Sixth * k * (3 * x * x * z - z * z * z);
            zp += Sixth * k * (x * x * x - 3 * x * z * z);
            break;
        case -5:
            xp += Sixth * k * (x * x * x * z - x * z * z * z);
            zp += TwentyFourth * k * (x * x * x * x - 6 * x * x * z * z + z * z * z * z);
            break;
        default: break;
    }
}

inline void Uncoupled(const double (&r)[4][5], Particle& p)
{
    const double x = r[0][0] * p.X + r[0][1] * p.Xp + r[0][4] * p.Delta;
    const double xp = r[1][0] * p.X + r[1][1] * p.Xp + r[1][4] * p.Delta;
    const double z = r[2][2] * p.Z + r[2][3] * p.Zp + r[2][4] * p.Delta;
    const double zp = r[3][2] * p.Z + r[3][3] * p.Zp + r[3][4] * p.Delta;
    // Stored only after all four are computed, because the new angles still need the entry
    // positions.
    p.X = x, p.Xp = xp, p.Z = z, p.Zp = zp;
}

inline void Coupled(const double (&r)[4][5], Particle& p)
{
    double next[4];
    for (int i = 0; i < 4; ++i) {
        next[i] = r[i][0] * p.X + r[i][1] * p.Xp + r[i][2] * p.Z + r[i][3] * p.Zp + r[i][4] * p.Delta;
    }
    p.X = next[0], p.Xp = next[1], p.Z = next[2], p.Zp = next[3];
}

/// A fraction of the sextupole's kick at the particle's present place. Depending on the positions alone, it keeps the
/// motion symplectic.
inline void SextupoleKick(double fraction, double lk2, Particle& p)
{
    p.Xp += fraction * 0.5 * lk2 * (p.X * p.X - p.Z * p.Z);
    p.Zp += fraction * -lk2 * p.X * p.Z;
}

inline void HalfDriftKickHalfDrift(const TrackingUnit& unit, Particle& p)
{
    const double half = unit.Length / 2;
    // The matrix is not read here; the length alone gives the drifts. With L = 0.2, L·k₂ = 2 and a
    // particle at x = 0.01, z = 0 without angles, the kick is 0.5·2·0.0001 = 0.0001 and the exit x
    // is 0.01 + 0.1·0.0001 = 0.01001.
    p.X += half * p.Xp;
    p.Z += half * p.Zp;
    SextupoleKick(1, unit.SextupoleKick, p);
    p.X += half * p.Xp;
    p.Z += half * p.Zp;
}

inline void HalfKickMatrixHalfKick(const TrackingUnit& unit, Particle& p)
{
    SextupoleKick(0.5, unit.SextupoleKick, p);
    Uncoupled(unit.R, p);
    // Taken at the positions behind the matrix, so the two halves generally differ.
    SextupoleKick(0.5, unit.SextupoleKick, p);
}

bool IsDriftMatrix(const Matrix6& m, double length)
{
    Matrix6 drift = Matrix6::Identity();
    drift(1, 2) = drift(3, 4) = length;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            // Compared exactly, without a tolerance: a matrix that is off by one rounding counts
            // as no drift and leads to the step that uses the matrix itself.
            if (m(i, j) != drift(i, j)) return false;
        }
        if (m(i, 6) != 0) return false;
    }
    return true;
}

}  // namespace

namespace {

TrackingUnit ResolveStep(const Model& model, int unit, TrackFlags flags)
{
    const Lattice& lattice = model.Lattice;
    TrackingUnit t;
    t.Unit = unit;
    if (const double angle = RotationAtEntry(model, unit); angle != 0) {
        t.Rotates = true;
        t.RotationCos = std::cos(angle);
        t.RotationSin = std::sin(angle);
    }
    t.KickH = model.Orbit.KickArray[unit].H;
    t.KickV = model.Orbit.KickArray[unit].V;
    const double length = lattice.UnitLength[unit];
    const Matrix6& matrix = model.UnitMatrix[unit];
    CopyTransverseMatrix(matrix, t);

    switch (lattice.Kind(unit)) {
        case UnitKind::Multipole: {
            const int order = lattice.MultipoleOrder[unit];
            const double k = lattice.MultipoleStrength[unit];
            // A thin dipole bends the reference path, as in the survey: a particle on it stays on it, and one of
            // another momentum is bent by the matrix's dispersion term, −k·δ, which with the strength scaled to the
            // momentum is k/(1 + δ) − k.
            if (order == 1 || order == -1 || order == 2) return t;
            if (order == -2) {
                t.Step = TrackStep::Coupled;
                // The step stays Coupled and multiplies by the full matrix, which is now that of a
                // drift.
                if (!flags.CoupledTransport) SetDrift(length, t);
                return t;
            }
            if (!flags.NonlinearKicks) return t;
            t.Step = TrackStep::ThinMultipole;
            const bool kicks = order >= 3 || (order <= -3 && flags.CoupledTransport);
            // A skew multipole without coupled transport gets order 0 rather than another step:
            // its positions stay unchanged and the kicks in KickH and KickV still act.
            t.Order = kicks ? order : 0;
            t.Strength = k;
            return t;
        }
        case UnitKind::SkewQuadrupole:
        case UnitKind::Solenoid:
            t.Step = TrackStep::Coupled;
            if (!flags.CoupledTransport) SetDrift(length, t);
            return t;
        // Keeps its full matrix whatever the flags say.
        case UnitKind::Condensed: t.Step = TrackStep::Coupled; return t;
        case UnitKind::Scatterer: t.Step = TrackStep::Scatterer; return t;
        default: break;
    }
    // A sextupole of no length has no field to kick with.
    const double k2 = lattice.SextupoleStrength[unit];
    if (flags.NonlinearKicks && k2 != 0 && length > 0) {
        t.SextupoleKick = length * k2;
        t.Length = length;
        // Reached only by kinds that did not return in the switch. A pure drift around the field
        // can be split at its middle; with other matrices the kick is shared between the two ends.
        t.Step = IsDriftMatrix(matrix, length) ? TrackStep::MidSextupole : TrackStep::SextupoleEnds;
    }
    return t;
}

}  // namespace

TrackingUnit ResolveTrackingUnit(const Model& model, int unit, TrackFlags flags)
{
    TrackingUnit t = ResolveStep(model, unit, flags);
    // Has to follow ResolveStep, which may have replaced R by a drift. Columns 1 and 3 belong to
    // x' and z': for a 2 m drift with KickH = 0.001 and KickV = 0 the offsets are 0.002, 0.001, 0
    // and 0.
    for (int i = 0; i < 4; ++i) t.KickOffset[i] = t.R[i][1] * t.KickH + t.R[i][3] * t.KickV;
    return t;
}

TrackingLattice ResolveTrackingLattice(const Model& model, TrackFlags flags)
{
    TrackingLattice lattice{.Flags = flags};
    lattice.Units.reserve(model.Lattice.UnitCount);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) lattice.Units.push_back(ResolveTrackingUnit(model, k, flags));
    return lattice;
}

// Expects KickH and KickV to be in the angles already and does not add KickOffset, which would
// count them twice.
void TransportThroughUnit(const TrackingUnit& unit, Particle& p)
{
    switch (unit.Step) {
        case TrackStep::Uncoupled: Uncoupled(unit.R, p); return;  // kicks already added
        case TrackStep::Coupled: Coupled(unit.R, p); return;
        case TrackStep::MidSextupole: return HalfDriftKickHalfDrift(unit, p);
        case TrackStep::SextupoleEnds: return HalfKickMatrixHalfKick(unit, p);
        case TrackStep::ThinMultipole: AddMultipoleKick(unit.Order, unit.Strength, p.X, p.Z, p.Xp, p.Zp); return;
        case TrackStep::Scatterer: return;
    }
}

unsigned TrackGroupThroughUnit(const TrackingUnit& unit, ParticleGroup& g)
{
    constexpr int n = GroupLanes;
    if (unit.Rotates) {
        for (int l = 0; l < n; ++l) {
            Particle p = g.Lane(l);
            RotateAtEntry(unit, p);
            g.SetLane(l, p);
        }
    }
    if (unit.Step == TrackStep::Uncoupled) {
        // TrackRotatedUnit's uncoupled step, written over the lanes.
        const auto& r = unit.R;
        // Held in locals because a store into the group's doubles could, for all the compiler
        // knows, alter those of the unit and force it to read them again.
        const double r00 = r[0][0], r01 = r[0][1], r04 = r[0][4], k0 = unit.KickOffset[0];
        const double r10 = r[1][0], r11 = r[1][1], r14 = r[1][4], k1 = unit.KickOffset[1];
        const double r22 = r[2][2], r23 = r[2][3], r24 = r[2][4], k2 = unit.KickOffset[2];
        const double r32 = r[3][2], r33 = r[3][3], r34 = r[3][4], k3 = unit.KickOffset[3];
        for (int l = 0; l < n; ++l) {
            // The brackets around the dispersion term and the offset match TrackRotatedUnit;
            // another grouping could round differently and break the bitwise agreement.
            const double x = r00 * g.X[l] + r01 * g.Xp[l] + (r04 * g.Delta[l] + k0);
            const double xp = r10 * g.X[l] + r11 * g.Xp[l] + (r14 * g.Delta[l] + k1);
            const double z = r22 * g.Z[l] + r23 * g.Zp[l] + (r24 * g.Delta[l] + k2);
            const double zp = r32 * g.Z[l] + r33 * g.Zp[l] + (r34 * g.Delta[l] + k3);
            g.X[l] = x, g.Xp[l] = xp, g.Z[l] = z, g.Zp[l] = zp;
        }
    } else if (unit.Step == TrackStep::Coupled) {
        double r[4][5];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 5; ++j) r[i][j] = unit.R[i][j];
        }
        const double kickH = unit.KickH, kickV = unit.KickV;
        for (int l = 0; l < n; ++l) {
            // Here the kicks enter the angles before the matrix, as TrackRotatedUnit does for
            // steps other than the uncoupled one; KickOffset is not used.
            const double x0 = g.X[l], xp0 = g.Xp[l] + kickH, z0 = g.Z[l], zp0 = g.Zp[l] + kickV;
            const double d = g.Delta[l];
            const double x = r[0][0] * x0 + r[0][1] * xp0 + r[0][2] * z0 + r[0][3] * zp0 + r[0][4] * d;
            const double xp = r[1][0] * x0 + r[1][1] * xp0 + r[1][2] * z0 + r[1][3] * zp0 + r[1][4] * d;
            const double z = r[2][0] * x0 + r[2][1] * xp0 + r[2][2] * z0 + r[2][3] * zp0 + r[2][4] * d;
            const double zp = r[3][0] * x0 + r[3][1] * xp0 + r[3][2] * z0 + r[3][3] * zp0 + r[3][4] * d;
            g.X[l] = x, g.Xp[l] = xp, g.Z[l] = z, g.Zp[l] = zp;
        }
    } else if (unit.Step == TrackStep::MidSextupole || unit.Step == TrackStep::SextupoleEnds) {
        const bool mid = unit.Step == TrackStep::MidSextupole;
        for (int l = 0; l < n; ++l) {
            Particle p = g.Lane(l);
            p.Xp += unit.KickH;
            p.Zp += unit.KickV;
            mid ? HalfDriftKickHalfDrift(unit, p) : HalfKickMatrixHalfKick(unit, p);
            g.SetLane(l, p);
        }
    } else {
        // Thin multipoles and scatterers. TrackRotatedUnit adds the kicks itself, so they are not
        // added here.
        for (int l = 0; l < n; ++l) {
            Particle p = g.Lane(l);
            TrackRotatedUnit(unit, p);
            g.SetLane(l, p);
        }
    }
    // IsLost over the lanes: within the limit in both planes, and all four numbers finite, which their differences
    // with themselves add as +0.
    static_assert(n % 2 == 0);
    const LanePair limit = Broadcast(TrajectoryLossLimit);
    LanePairMask inside[n / 2];
    for (int i = 0; i < n / 2; ++i) {
        const LanePair x = LoadLanePair(g.X + 2 * i), xp = LoadLanePair(g.Xp + 2 * i);
        const LanePair z = LoadLanePair(g.Z + 2 * i), zp = LoadLanePair(g.Zp + 2 * i);
        // Also covers what Larger hides: if x is no number, Larger yields |z|, but x − x makes the
        // sum no number and the comparison fails. An infinite angle does the same.
        const LanePair finite = NotFinite(x) + NotFinite(z) + NotFinite(xp) + NotFinite(zp);
        inside[i] = Larger(Magnitude(x), Magnitude(z)) + finite <= limit;
    }
    // Pair i holds lanes 2i and 2i + 1, so a loss in lane 5 sets bit 5. Lost lanes are only
    // reported; their values stay in the group.
    return FailingLanes(inside);
}

}  // namespace kesta
