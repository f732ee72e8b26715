#include "ui/graphs/graph_series.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "core/model/beam_sizes.h"
#include "core/model/plot_limits.h"
#include "core/model/unit_search.h"

namespace kesta::ui {

namespace {

/// The slot of the widths at a point: the lattice's end for the last point of one turn, else its unit.
int WidthSlot(int point, int unitCount)
{
    return point <= unitCount + 1 || unitCount <= 0 ? point : (point - 1) % unitCount + 1;
}

/// Whether two values of a curve agree to the rounding of the calculations that made them.
bool Agree(double a, double b)
{
    return std::abs(a - b) <= 1e-9 + 1e-6 * std::max(std::abs(a), std::abs(b));
}

PlaneFunctions FunctionsAt(const TwissPoint& t, Plane plane)
{
    return plane == Plane::Horizontal ? PlaneFunctions{t.BetaX, t.AlphaX, t.Dx, t.DDx}
                                      : PlaneFunctions{t.BetaZ, t.AlphaZ, t.Dz, t.DDz};
}

/// The unit of the segment from point i of a graph of that many units, from 1: later turns repeat the first.
int UnitOfSegment(int i, int units)
{
    return i <= units ? i : (i - 1) % units + 1;  // the division only for later turns: curves ask at every unit
}

/// The interior of the unit of the segment from point i, if the graph keeps one of any length.
const UnitInterior* InteriorOf(const StoredGraph& graph, int i)
{
    const int units = static_cast<int>(graph.Interiors.size());
    if (units == 0 || i < 1) return nullptr;
    const UnitInterior& interior = graph.Interiors[UnitOfSegment(i, units) - 1];
    return interior.Length > 0 ? &interior : nullptr;
}

/// How a curve follows a unit inside: not at all (it runs straight), through each plane's own matrix as the uncoupled
/// optics has it, or through the matrix that couples the planes.
enum class View { Straight, Uncoupled, Coupled };

/// The unit of segment i and its entry and exit values, where the graph keeps an interior for it.
struct SegmentEnds {
    const UnitInterior* Interior;
    int Unit;  ///< the point of the entry in the lattice functions of one turn, which serve every turn
    const TwissPoint *Entry, *Exit;
};
std::optional<SegmentEnds> EndsOf(const StoredGraph& graph, int i)
{
    const UnitInterior* interior = InteriorOf(graph, i);
    if (interior == nullptr) return std::nullopt;
    const int unit = UnitOfSegment(i, static_cast<int>(graph.Interiors.size()));
    if (unit >= std::ssize(graph.Twiss)) return std::nullopt;
    return SegmentEnds{interior, unit, &graph.Twiss[unit - 1], &graph.Twiss[unit]};
}

ModeFunctions ModesAt(const StoredGraph& graph, int point)
{
    const TwissPoint& t = graph.Twiss[point - 1];
    return {t.BetaX, t.AlphaX, t.BetaZ, t.AlphaZ, graph.Coupling[point - 1]};
}

std::array<double, 4> DispersionAt(const TwissPoint& t)
{
    return {t.Dx, t.DDx, t.Dz, t.DDz};
}

std::array<double, 4> Transported(const InteriorTransfer& m, const std::array<double, 4>& v, double dpp)
{
    std::array<double, 4> out{};
    for (int i = 1; i <= 4; ++i) {
        out[i - 1] = m.D[i - 1] * dpp;
        for (int j = 1; j <= 4; ++j) out[i - 1] += m.M(i, j) * v[j - 1];
    }
    return out;
}

/// What a curve of the lattice functions needs followed inside a unit.
enum class Needs { Beta, Dispersion, Both };

/// The views of a unit's beta and dispersion in a plane.
struct Views {
    View Beta = View::Straight, Dispersion = View::Straight;
};

/// How the beta function and the dispersion of a plane follow the unit, as far as they are needed: its own matrix,
/// where the values at the exit show the uncoupled optics, or the coupled matrix, where the beta functions are those
/// of the normal modes and the dispersion is carried through the full matrix. The thin lens of an uncoupled exit face
/// changes neither beta nor the dispersion; a coupling end may change both.
Views ViewsOf(const StoredGraph& graph, Plane plane, int i, Needs needs = Needs::Both)
{
    const auto ends = EndsOf(graph, i);
    if (!ends) return {};
    const UnitInterior& interior = *ends->Interior;
    const PlaneFunctions entry = FunctionsAt(*ends->Entry, plane), exit = FunctionsAt(*ends->Exit, plane);
    const PlaneFunctions reached = TransportFunctions(InteriorMatrix(interior, plane, interior.Length), entry);
    Views views;
    if (needs != Needs::Dispersion && entry.Beta > 0) {
        if (Agree(reached.Beta, exit.Beta)) {
            views.Beta = View::Uncoupled;
        } else if (ends->Unit < std::ssize(graph.Coupling)) {
            const auto modes = TransportModes(CoupledUnitMatrix(interior).M, ModesAt(graph, ends->Unit));
            if (modes && Agree(modes->Beta1, ends->Exit->BetaX) && Agree(modes->Beta2, ends->Exit->BetaZ)) {
                views.Beta = View::Coupled;
            }
        }
    }
    if (needs != Needs::Beta) {
        if (Agree(reached.D, exit.D)) {
            views.Dispersion = View::Uncoupled;
        } else {
            const auto d = Transported(CoupledUnitMatrix(interior), DispersionAt(*ends->Entry), 1);
            if (Agree(d[plane == Plane::Horizontal ? 0 : 2], exit.D)) views.Dispersion = View::Coupled;
        }
    }
    return views;
}

/// A bound on β, or on |D|, inside a unit of uniform focusing k > 0 from its values behind the entry face. With
/// u = C and v = √k·S on the unit circle, β = β0·u² − 2(α0/√k)·u·v + (γ0/k)·v² is at most the larger eigenvalue of
/// that form, and C·D0 + S·D0′ is at most the length of (D0, D0′/√k), to which the source adds at most 2|h|/k.
/// Infinite elsewhere.
double BoundInUnit(const StoredGraph& graph, Plane plane, int i, bool beta)
{
    const auto ends = EndsOf(graph, i);
    if (!ends || ends->Interior->Coupling != InteriorCoupling::None) return INFINITY;
    const InteriorPlane& p = InPlane(plane, ends->Interior->X, ends->Interior->Z);
    if (!(p.Strength > 0)) return INFINITY;
    const PlaneFunctions e = FunctionsAt(*ends->Entry, plane);
    const double k = p.Strength;
    if (beta) {
        if (!(e.Beta > 0)) return INFINITY;
        const double alpha = e.Alpha - p.EntryKick * e.Beta;
        const double a = e.Beta, c = (1 + alpha * alpha) / e.Beta / k, b = alpha / std::sqrt(k);
        return (a + c) / 2 + std::hypot((a - c) / 2, b);
    }
    const double slope = e.DD + p.EntryKick * e.D;
    return std::hypot(e.D, slope / std::sqrt(k)) + 2 * std::abs(p.Source) / k;
}

/// Whether β stays convex inside a unit of weak uniform focusing k > 0, so that it peaks at an end. From β′ = −2α and
/// α′ = kβ − γ, β″ = 2γ − 2kβ ≥ 2(1 − kβ²)/β, since γβ = 1 + α²: convex wherever kβ² < 1. While √k·s ≤ π/2, C lies in
/// [0, 1] and S in [0, s], so β = β0·C² − 2α0·C·S + γ0·S² stays below β0 + 2|α0|·L + γ0·L², with α0 and γ0 behind
/// the entry face.
bool BetaConvexInUnit(const StoredGraph& graph, Plane plane, int i)
{
    const auto ends = EndsOf(graph, i);
    if (!ends || ends->Interior->Coupling != InteriorCoupling::None) return false;
    const InteriorPlane& p = InPlane(plane, ends->Interior->X, ends->Interior->Z);
    const double k = p.Strength, length = ends->Interior->Length;
    const PlaneFunctions e = FunctionsAt(*ends->Entry, plane);
    if (!(k > 0) || !(e.Beta > 0) || !(std::sqrt(k) * length <= std::numbers::pi / 2)) return false;
    const double alpha = e.Alpha - p.EntryKick * e.Beta, gamma = (1 + alpha * alpha) / e.Beta;
    const double highest = e.Beta + 2 * std::abs(alpha) * length + gamma * length * length;
    return k * highest * highest < 1;
}

/// Adds to `turns` the s in (0, L) at which a·sin ωs + b·cos ωs vanishes, as fractions of L; unknown if there are more
/// than it holds.
void ZerosOfWave(double a, double b, double omega, double length, UnitTurns& turns)
{
    if (a == 0 && b == 0) return;  // no wave: the curve is level throughout
    const double reach = omega * length;
    // Zeros lie π apart: a reach shorter than that holds one exactly where the wave changes sign over it.
    if (reach < std::numbers::pi && (b > 0) == (a * std::sin(reach) + b * std::cos(reach) > 0)) return;
    double x = std::atan2(-b, a);  // in (−π, π]
    if (x <= 0) x += std::numbers::pi;
    for (; x < reach; x += std::numbers::pi) {
        if (turns.Count == std::ssize(turns.At)) {
            turns.Known = false;
            return;
        }
        turns.At[turns.Count++] = x / omega / length;
    }
}

/// Where β, or the dispersion, of a plane turns inside a unit of uniform focusing k, from its values behind the entry
/// face. β turns where α = 0 and the dispersion where D′ = 0. With C and S the cosine-like and sine-like solutions,
/// α(s) = −C·C′·β0 + (C·S′ + S·C′)·α0 − S·S′·γ0, which for k = ω² > 0 is ½(ωβ0 − γ0/ω)·sin 2ωs + α0·cos 2ωs, for
/// k = −ω² is α0·cosh 2ωs − ½(ωβ0 + γ0/ω)·sinh 2ωs and in a drift α0 − γ0·s; D′(s) = D0·C′ + D0′·S′ + h·S, which for
/// k = ω² is (h/ω − ωD0)·sin ωs + D0′·cos ωs, for k = −ω² is (ωD0 + h/ω)·sinh ωs + D0′·cosh ωs and without focusing
/// D0′ + h·s. Not known in a unit that couples the planes, nor for β where the graph keeps the normal modes, which
/// an upright unit carries with the coupling that they hold.
UnitTurns TurnsInUnit(const StoredGraph& graph, Plane plane, int i, bool beta)
{
    const auto ends = EndsOf(graph, i);
    if (!ends || ends->Interior->Coupling != InteriorCoupling::None) return {};
    if (beta && !graph.Coupling.empty()) return {};
    const InteriorPlane& p = InPlane(plane, ends->Interior->X, ends->Interior->Z);
    const PlaneFunctions e = FunctionsAt(*ends->Entry, plane);
    const double k = p.Strength, length = ends->Interior->Length, omega = std::sqrt(std::abs(k));
    UnitTurns turns{.Known = true};
    const auto once = [&](double s) {
        if (s > 0 && s < length) turns.At[turns.Count++] = s / length;
    };
    if (beta) {
        if (!(e.Beta > 0)) return {};
        const double alpha = e.Alpha - p.EntryKick * e.Beta, gamma = (1 + alpha * alpha) / e.Beta;
        if (k > 0) {
            ZerosOfWave((omega * e.Beta - gamma / omega) / 2, alpha, 2 * omega, length, turns);
        } else if (k < 0) {
            const double q = 2 * alpha / (omega * e.Beta + gamma / omega);  // tanh 2ωs
            if (q > 0 && q < 1) once(std::atanh(q) / (2 * omega));
        } else {
            once(alpha / gamma);
        }
    } else {
        const double slope = e.DD + p.EntryKick * e.D, h = p.Source;
        if (k > 0) {
            ZerosOfWave(h / omega - omega * e.D, slope, omega, length, turns);
        } else if (k < 0) {
            const double q = -slope / (omega * e.D + h / omega);  // tanh ωs
            if (q > 0 && q < 1) once(std::atanh(q) / omega);
        } else if (h != 0) {
            once(-slope / h);
        }
    }
    return turns;
}

/// The functions at t of a unit in the views given; what a view does not follow is not a number.
PlaneFunctions FunctionsAtFraction(const StoredGraph& graph, Plane plane, int i, double t, Views views)
{
    const SegmentEnds ends = *EndsOf(graph, i);
    const UnitInterior& interior = *ends.Interior;
    const double s = t * interior.Length;
    const PlaneFunctions entry = FunctionsAt(*ends.Entry, plane);
    PlaneFunctions f{NAN, NAN, NAN, NAN};
    const bool uncoupled = views.Beta == View::Uncoupled || views.Dispersion == View::Uncoupled;
    const PlaneFunctions own = uncoupled ? TransportFunctions(InteriorMatrix(interior, plane, s), entry) : f;
    const bool coupled = views.Beta == View::Coupled || views.Dispersion == View::Coupled;
    const InteriorTransfer m = coupled ? CoupledInteriorMatrix(interior, s) : InteriorTransfer{};
    if (views.Beta == View::Uncoupled) {
        f.Beta = own.Beta;
        f.Alpha = own.Alpha;
    } else if (views.Beta == View::Coupled) {
        const Matrix4 canonical = CanonicalInteriorMatrix(interior, s);
        if (const auto modes = TransportModes(canonical, ModesAt(graph, ends.Unit))) {
            const bool h = plane == Plane::Horizontal;
            f.Beta = h ? modes->Beta1 : modes->Beta2;
            f.Alpha = h ? modes->Alpha1 : modes->Alpha2;
        }
    }
    if (views.Dispersion == View::Uncoupled) {
        f.D = own.D;
        f.DD = own.DD;
    } else if (views.Dispersion == View::Coupled) {
        const auto d = Transported(m, DispersionAt(*ends.Entry), 1);
        const int row = plane == Plane::Horizontal ? 0 : 2;
        f.D = d[row];
        f.DD = d[row + 1];
    }
    return f;
}

bool Follows(Views views, Needs needs)
{
    const bool beta = views.Beta != View::Straight, dispersion = views.Dispersion != View::Straight;
    return needs == Needs::Beta ? beta : needs == Needs::Dispersion ? dispersion : beta && dispersion;
}

/// The inside of a curve of the lattice functions of a plane: how a unit is followed is found once for the unit.
std::function<std::optional<double>(int, double)> FollowFunctions(const StoredGraph& graph, Plane plane, Needs needs,
                                                                  double (*value)(const PlaneFunctions&))
{
    return
        [&graph, plane, needs, value, checked = 0, views = Views{}](int i, double t) mutable -> std::optional<double> {
            if (i != checked) {
                checked = i;
                views = ViewsOf(graph, plane, i, needs);
            }
            if (!Follows(views, needs)) return std::nullopt;
            return value(FunctionsAtFraction(graph, plane, i, t, views));
        };
}

/// The betatron phase advance [rad] of a plane from the entry of a unit to s [m] inside it, through the plane's own
/// matrix `m` to there from the lattice functions at the entry. It grows with s: below π without focusing, and where
/// the unit focuses with √k·s between nπ and (n + 1)π, between nπ and (n + 1)π, since at each nπ the matrix is ±1 but
/// for the entry face's lens, which adds no phase.
double PhaseInside(const PlaneMatrix& m, const UnitInterior& interior, Plane plane, const PlaneFunctions& entry,
                   double s)
{
    constexpr double pi = std::numbers::pi;
    const double wrapped = std::atan2(m.R12, entry.Beta * m.R11 - entry.Alpha * m.R12);
    const double k = interior.Coupling == InteriorCoupling::None ? InPlane(plane, interior.X, interior.Z).Strength : 0;
    const double base = k > 0 ? std::floor(std::sqrt(k) * s / pi) * pi : 0;
    double above = std::remainder(wrapped - base, 2 * pi);
    if (above < -pi / 2) above += 2 * pi;  // not what rounding leaves just below the least value
    return base + above;
}

/// How fast the motion of a plane turns inside a unit [rad/m]: the root of the strength with which it focuses or
/// defocuses; in a unit that couples the planes, the strongest of both planes and the solenoid's (Bs/2Bρ).
double TurnRate(const UnitInterior& interior, Plane plane)
{
    if (interior.Coupling == InteriorCoupling::None) {
        return std::sqrt(std::abs(InPlane(plane, interior.X, interior.Z).Strength));
    }
    const double solenoid = interior.SolenoidStrength / 2;
    return std::sqrt(std::max({std::abs(interior.X.Strength), std::abs(interior.Z.Strength), solenoid * solenoid}));
}

/// How far the normalised motion of a plane has turned at t inside the unit of segment i: its phase advance where the
/// beta function follows the plane's own matrix, and else as fast as the unit focuses.
double NormalisedTurn(const StoredGraph& graph, Plane plane, int i, double t, View beta)
{
    const SegmentEnds ends = *EndsOf(graph, i);
    const double s = t * ends.Interior->Length;
    if (beta == View::Uncoupled) {
        return PhaseInside(InteriorMatrix(*ends.Interior, plane, s), *ends.Interior, plane,
                           FunctionsAt(*ends.Entry, plane), s);
    }
    return TurnRate(*ends.Interior, plane) * s;
}

/// (y/√β, (αy + βy′)/√β) of a pair (y, y′) with the lattice functions there; none where it is not finite.
std::optional<platform::Point> Normalised(double y, double slope, double beta, double alpha)
{
    const double root = std::sqrt(beta);
    const platform::Point p{y / root, (alpha * y + beta * slope) / root};
    if (!(beta > 0) || !std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
    return p;
}

/// The course of normalised motion inside the unit of segment i, where the plane's own matrix carries the lattice
/// functions (and with `source` the dispersion) from its entry to its exit: on a circle about the origin, turning by
/// the phase advance, which stays within π in a unit without focusing or one that focuses with √k·L ≤ π. A source of
/// dispersion, or a momentum that a track carries, moves the centre.
InsideCourse NormalisedCourse(const StoredGraph& graph, Plane plane, int i, bool source)
{
    const UnitInterior* interior = InteriorOf(graph, i);
    if (interior == nullptr || interior->Coupling != InteriorCoupling::None) return InsideCourse::Unknown;
    const Views views = ViewsOf(graph, plane, i, source ? Needs::Both : Needs::Beta);
    if (views.Beta != View::Uncoupled || (source && views.Dispersion != View::Uncoupled)) return InsideCourse::Unknown;
    const InteriorPlane& p = InPlane(plane, interior->X, interior->Z);
    if (source && p.Source != 0) return InsideCourse::Unknown;
    if (p.Strength > 0 && !(std::sqrt(p.Strength) * interior->Length <= std::numbers::pi)) {
        return InsideCourse::Unknown;
    }
    return InsideCourse::ArcAboutOrigin;
}

/// The position and angle of a plane of an orbit or a track at s [m] inside the unit of segment i, from those at its
/// entry through the unit's matrix in that view, with the dispersion of the momentum that the orbit carries. A
/// track's entry is already turned by the rotation planes there. At the exit the coupled matrix takes in the exit face
/// if asked for, which moves the angles alone.
Coordinate OrbitInside(const StoredGraph& graph, Plane plane, int i, double s, View view, bool exitFace = true)
{
    const Coordinate x = graph.OrbitX[i - 1], z = graph.OrbitZ[i - 1];
    const UnitInterior& interior = *InteriorOf(graph, i);
    const double dpp = graph.OrbitMomentumDeviation;
    if (view == View::Uncoupled) {
        const PlaneMatrix m = InteriorMatrix(interior, plane, s);
        const Coordinate c = plane == Plane::Horizontal ? x : z;
        return {m.R11 * c.Position + m.R12 * c.Angle + m.R13 * dpp, m.R21 * c.Position + m.R22 * c.Angle + m.R23 * dpp};
    }
    const std::array<double, 4> entry{x.Position, x.Angle, z.Position, z.Angle};
    const InteriorTransfer m =
        s < interior.Length || !exitFace ? CoupledInteriorMatrix(interior, s) : CoupledUnitMatrix(interior);
    const std::array<double, 4> v = Transported(m, entry, dpp);
    const int row = plane == Plane::Horizontal ? 0 : 2;
    return {v[row], v[row + 1]};
}

/// How an orbit or a track follows the unit of segment i inside: through the coupled matrix, or for a track that took
/// no coupling the plane's own, whichever leads to its position at the exit; straight where neither does.
View OrbitView(const StoredGraph& graph, Plane plane, int i)
{
    const UnitInterior* interior = InteriorOf(graph, i);
    const bool both = i < std::ssize(graph.OrbitX) && i < std::ssize(graph.OrbitZ);
    if (interior == nullptr || !both) return View::Straight;
    const double exit = (plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ)[i].Position;
    for (const View v : {View::Coupled, View::Uncoupled}) {
        if (Agree(OrbitInside(graph, plane, i, interior->Length, v).Position, exit)) return v;
    }
    return View::Straight;
}

}  // namespace

std::optional<PlaneFunctions> FunctionsInside(const StoredGraph& graph, Plane plane, int i, double t)
{
    const Views views = ViewsOf(graph, plane, i);
    if (!Follows(views, Needs::Both)) return std::nullopt;
    return FunctionsAtFraction(graph, plane, i, t, views);
}

Series TwissSeries(const StoredGraph& graph, Plane plane, double PlaneFunctions::*value)
{
    Series series;
    series.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& point : graph.Twiss) series.Values.push_back(FunctionsAt(point, plane).*value);
    if (value == &PlaneFunctions::Beta) {
        series.Inside = FollowFunctions(graph, plane, Needs::Beta, [](const PlaneFunctions& f) { return f.Beta; });
    } else if (value == &PlaneFunctions::D) {
        series.Inside = FollowFunctions(graph, plane, Needs::Dispersion, [](const PlaneFunctions& f) { return f.D; });
    } else if (value == &PlaneFunctions::Alpha) {
        series.Inside = FollowFunctions(graph, plane, Needs::Beta, [](const PlaneFunctions& f) { return f.Alpha; });
    } else {
        series.Inside = FollowFunctions(graph, plane, Needs::Dispersion, [](const PlaneFunctions& f) { return f.DD; });
    }
    // Without focusing β is convex, and under focusing too weak to bend it back; without a source as well the
    // dispersion is convex. A unit that couples the planes may move either anywhere.
    const bool beta = value == &PlaneFunctions::Beta;
    series.MayPeakInside = [&graph, plane, beta](int i) {
        const UnitInterior* interior = InteriorOf(graph, i);
        if (interior == nullptr) return false;
        if (interior->Coupling != InteriorCoupling::None) return true;
        const InteriorPlane& p = InPlane(plane, interior->X, interior->Z);
        if (beta) return p.Strength > 0 && !BetaConvexInUnit(graph, plane, i);
        return p.Strength > 0 || p.Source != 0;
    };
    if (beta || value == &PlaneFunctions::D) {
        series.BoundInside = [&graph, plane, beta](int i) { return BoundInUnit(graph, plane, i, beta); };
        series.TurnsInside = [&graph, plane, beta](int i) { return TurnsInUnit(graph, plane, i, beta); };
    }
    return series;
}

void KeepUnitInteriors(StoredGraph& graph, const Model& model, GraphFamily family)
{
    const Orbit& orbit = model.Orbit;
    const bool orbitFamily = family == GraphFamily::Trajectories || family == GraphFamily::ClosedOrbits ||
                             family == GraphFamily::CorrectionOrbits;
    // An orbit off momentum carries the dispersion's share; a track sees the strengths of its momentum as well.
    const double dpp = orbitFamily && !orbit.OrbitOnMomentum ? model.Beam.MomentumDeviation : 0;
    graph.OrbitMomentumDeviation = dpp;
    graph.Interiors = UnitInteriors(model, orbit.LinearOpticsOrbit ? 0 : dpp);
    const int points = static_cast<int>(graph.Twiss.size());
    if (model.State.ResultValid[Result::TengEdwards] && !graph.Twiss.empty()) {
        graph.Coupling.clear();
        for (int k = 1; k <= points; ++k) {
            graph.Coupling.push_back({model.Coupling.CouplingAngle[k], model.Coupling.CouplingMatrix[k]});
        }
    }
    const OpticsOptions& options = model.Options;
    if (family == GraphFamily::Envelopes && (options.RotationPlanesOn || options.CoupledOpticsOn)) {
        graph.Sigma.assign(model.Sigma.begin(), model.Sigma.begin() + points);
    }
}

namespace {

/// The parts of an envelope inside a unit: its centre and the betatron and momentum half widths.
struct EnvelopeParts {
    double Centre, Betatron, Dispersion;
};

/// A quantity proportional to the dispersion at both ends of a unit: the factor; 0 where the dispersion and the
/// quantity vanish at both; none where the two do not go together.
std::optional<double> DispersionFactor(double d0, double d1, double v0, double v1)
{
    const double d = std::abs(d0) >= std::abs(d1) ? d0 : d1, v = std::abs(d0) >= std::abs(d1) ? v0 : v1;
    const double k = d != 0 ? v / d : 0;
    if (!Agree(k * d0, v0) || !Agree(k * d1, v1)) return std::nullopt;
    return k;
}

/// The betatron half width at t of the way through the unit of segment i, from that at its entry: with √β, or
/// with the root of the sigma matrix's element where the graph keeps the coupled beam's.
std::optional<double> BetatronWidthInside(const StoredGraph& graph, Plane plane, int slot0, int i, double t,
                                          const BeamWidth& w0, const BeamWidth& w1, const PlaneFunctions& f)
{
    if (slot0 + 1 > std::ssize(graph.Sigma)) {
        const PlaneFunctions e = FunctionsAt(graph.Twiss[slot0 - 1], plane), x = FunctionsAt(graph.Twiss[slot0], plane);
        if (!Agree(w0.Betatron * std::sqrt(x.Beta / e.Beta), w1.Betatron)) return std::nullopt;
        return w0.Betatron * std::sqrt(f.Beta / e.Beta);
    }
    const UnitInterior* interior = InteriorOf(graph, i);
    if (interior == nullptr) return std::nullopt;
    const int k = plane == Plane::Horizontal ? 1 : 3;
    const Matrix4& sigma = graph.Sigma[slot0 - 1];
    if (!(sigma(k, k) > 0)) return std::nullopt;
    // Σ = M·R·Σ₀·Rᵀ·Mᵀ, with R the turn of the rotation planes at the entry, whose Σ₀ is before it; its diagonal
    // element is the square of the width.
    const Matrix4 rotation = EntryRotationMatrix(*interior);
    const auto element = [&](const Matrix4& unit) {
        const Matrix4 m = unit * rotation;
        double sum = 0;
        for (int a = 1; a <= 4; ++a) {
            for (int b = 1; b <= 4; ++b) sum += m(k, a) * sigma(a, b) * m(k, b);
        }
        return sum;
    };
    if (!Agree(w0.Betatron * std::sqrt(element(CoupledUnitMatrix(*interior).M) / sigma(k, k)), w1.Betatron)) {
        return std::nullopt;
    }
    return w0.Betatron * std::sqrt(element(CoupledInteriorMatrix(*interior, t * interior->Length).M) / sigma(k, k));
}

std::optional<EnvelopeParts> EnvelopeInside(const StoredGraph& graph, Plane plane, int unitCount, int i, double t)
{
    const std::vector<BeamWidth>& widths = plane == Plane::Horizontal ? graph.WidthX : graph.WidthZ;
    const std::vector<Coordinate>& centres = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    const int slot0 = WidthSlot(i, unitCount), slot1 = slot0 + 1;
    if (slot1 > std::ssize(widths) || i >= std::ssize(centres) || slot1 > std::ssize(graph.Twiss)) return std::nullopt;
    const Views views = ViewsOf(graph, plane, i);
    const bool coupledWidths = slot1 <= std::ssize(graph.Sigma);
    if (!Follows(views, coupledWidths ? Needs::Dispersion : Needs::Both)) return std::nullopt;
    const PlaneFunctions f = FunctionsAtFraction(graph, plane, i, t, views);
    const PlaneFunctions e = FunctionsAt(graph.Twiss[slot0 - 1], plane), x = FunctionsAt(graph.Twiss[slot1 - 1], plane);
    const BeamWidth w0 = widths[slot0 - 1], w1 = widths[slot1 - 1];
    // The betatron width goes with √β, the momentum width with |D|, and the centre with D where it lies off the axis
    // by the momentum alone; a centre of any other origin is taken straight.
    const auto betatron = BetatronWidthInside(graph, plane, slot0, i, t, w0, w1, f);
    if (!betatron) return std::nullopt;
    const auto spread = DispersionFactor(std::abs(e.D), std::abs(x.D), w0.Dispersion, w1.Dispersion);
    if (!spread) return std::nullopt;
    const double c0 = centres[i - 1].Position, c1 = centres[i].Position;
    const auto offset = DispersionFactor(e.D, x.D, c0, c1);
    return EnvelopeParts{offset ? *offset * f.D : c0 + t * (c1 - c0), *betatron, *spread * std::abs(f.D)};
}

}  // namespace

EnvelopeCurves MakeEnvelopeCurves(const StoredGraph& graph, Plane plane, int unitCount)
{
    const std::vector<BeamWidth>& widths = plane == Plane::Horizontal ? graph.WidthX : graph.WidthZ;
    const std::vector<Coordinate>& centres = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    EnvelopeCurves c;
    const std::size_t n = centres.size();
    for (Series* s : {&c.Top, &c.Bottom, &c.MomentumTop, &c.MomentumBottom, &c.Centre}) s->Values.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const int slot = WidthSlot(static_cast<int>(k) + 1, unitCount);
        const BeamWidth w = slot <= std::ssize(widths) ? widths[slot - 1] : BeamWidth{NAN, NAN};
        const double centre = centres[k].Position;
        c.Top.Values.push_back(centre + w.Betatron + w.Dispersion);
        c.Bottom.Values.push_back(centre - w.Dispersion - w.Betatron);
        c.MomentumTop.Values.push_back(centre + w.Dispersion);
        c.MomentumBottom.Values.push_back(centre - w.Dispersion);
        c.Centre.Values.push_back(centre);
    }
    const auto inside = [&graph, plane, unitCount](auto part) {
        return [&graph, plane, unitCount, part](int i, double t) -> std::optional<double> {
            const auto e = EnvelopeInside(graph, plane, unitCount, i, t);
            if (!e) return std::nullopt;
            return part(*e);
        };
    };
    c.Top.Inside = inside([](const EnvelopeParts& e) { return e.Centre + e.Betatron + e.Dispersion; });
    c.Bottom.Inside = inside([](const EnvelopeParts& e) { return e.Centre - e.Dispersion - e.Betatron; });
    c.MomentumTop.Inside = inside([](const EnvelopeParts& e) { return e.Centre + e.Dispersion; });
    c.MomentumBottom.Inside = inside([](const EnvelopeParts& e) { return e.Centre - e.Dispersion; });
    c.Centre.Inside = inside([](const EnvelopeParts& e) { return e.Centre; });
    return c;
}

void PutEnvelopeCentres(StoredGraph& graph, const Model& model)
{
    graph.OrbitX.clear();
    graph.OrbitZ.clear();
    for (int p = 1; p <= graph.PointCount; ++p) {
        graph.OrbitX.push_back({EnvelopeCentre(model, Plane::Horizontal, p), 0});
        graph.OrbitZ.push_back({EnvelopeCentre(model, Plane::Vertical, p), 0});
    }
}

double OpeningScale(double largest)
{
    return NiceScaleLimit(1.05 * largest);
}

double LargestMagnitude(const Series& series)
{
    double largest = 0;
    const auto take = [&](double v) {
        if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    };
    for (const double v : series.Values) take(v);
    if (!series.Inside) return largest;
    // A curve may peak inside a unit, as β does in a quadrupole: at a turn, where the turns are known, and else a
    // look at its middle and quarters comes within a few per cent of the peak, which the scale's rounding up covers.
    for (int i = 1; i < std::ssize(series.Values); ++i) {
        if (series.MayPeakInside && !series.MayPeakInside(i)) continue;
        if (series.BoundInside && series.BoundInside(i) <= largest) continue;
        if (const UnitTurns turns = series.TurnsInside ? series.TurnsInside(i) : UnitTurns{}; turns.Known) {
            for (int k = 0; k < turns.Count; ++k) take(series.Inside(i, turns.At[k]).value_or(NAN));
            continue;
        }
        const auto middle = series.Inside(i, 0.5);
        if (!middle) continue;
        take(*middle);
        for (const double t : {0.25, 0.75}) take(series.Inside(i, t).value_or(NAN));
    }
    return largest;
}

double LargestMagnitude(const XYSeries& series)
{
    double largest = 0;
    for (const auto& p : series.Values) {
        if (p) largest = std::max({largest, std::abs(p->X), std::abs(p->Y)});
    }
    return largest;
}

double EnvelopeExtent(const StoredGraph& graph, int unitCount)
{
    double extent = 0;
    for (const Plane plane : BothPlanes) {
        const EnvelopeCurves c = MakeEnvelopeCurves(graph, plane, unitCount);
        extent = std::max({extent, LargestMagnitude(c.Top), LargestMagnitude(c.Bottom)});
    }
    return extent;
}

Series NormalisedDispersion(const StoredGraph& graph, Plane plane)
{
    Series s;
    s.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& t : graph.Twiss) {
        const double beta = plane == Plane::Horizontal ? t.BetaX : t.BetaZ;
        const double d = plane == Plane::Horizontal ? t.Dx : t.Dz;
        s.Values.push_back(beta > 0 ? d / std::sqrt(beta) : NAN);
    }
    s.Inside = FollowFunctions(graph, plane, Needs::Both,
                               [](const PlaneFunctions& f) { return f.Beta > 0 ? f.D / std::sqrt(f.Beta) : NAN; });
    return s;
}

XYSeries NormalisedDispersionPhase(const StoredGraph& graph, Plane plane)
{
    XYSeries s;
    s.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& t : graph.Twiss) {
        const bool h = plane == Plane::Horizontal;
        const double beta = h ? t.BetaX : t.BetaZ, alpha = h ? t.AlphaX : t.AlphaZ;
        const double d = h ? t.Dx : t.Dz, slope = h ? t.DDx : t.DDz;
        const double root = std::sqrt(beta);
        const platform::Point p{d / root, (alpha * d + beta * slope) / root};
        s.Values.push_back(beta > 0 && std::isfinite(p.X) && std::isfinite(p.Y) ? std::optional{p} : std::nullopt);
    }
    s.Inside = [&graph, plane, checked = 0, views = Views{}](int i, double t) mutable -> std::optional<XYInside> {
        if (i != checked) {
            checked = i;
            views = ViewsOf(graph, plane, i, Needs::Both);
        }
        if (!Follows(views, Needs::Both)) return std::nullopt;
        if (views.Beta == View::Uncoupled && views.Dispersion == View::Uncoupled) {
            // Both through the plane's own matrix, worked out once for the functions and the phase.
            const SegmentEnds ends = *EndsOf(graph, i);
            const double s = t * ends.Interior->Length;
            const PlaneFunctions entry = FunctionsAt(*ends.Entry, plane);
            const PlaneMatrix m = InteriorMatrix(*ends.Interior, plane, s);
            const PlaneFunctions f = TransportFunctions(m, entry);
            const auto p = Normalised(f.D, f.DD, f.Beta, f.Alpha);
            if (!p) return std::nullopt;
            return XYInside{*p, PhaseInside(m, *ends.Interior, plane, entry, s)};
        }
        const PlaneFunctions f = FunctionsAtFraction(graph, plane, i, t, views);
        const auto p = Normalised(f.D, f.DD, f.Beta, f.Alpha);
        if (!p) return std::nullopt;
        return XYInside{*p, NormalisedTurn(graph, plane, i, t, views.Beta)};
    };
    s.Course = [&graph, plane](int i) { return NormalisedCourse(graph, plane, i, true); };
    return s;
}

XYSeries OrbitPhase(const StoredGraph& graph, Plane plane)
{
    const std::vector<Coordinate>& orbit = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    XYSeries s;
    s.Values.reserve(orbit.size());
    for (const Coordinate& c : orbit) {
        const bool finite = std::isfinite(c.Position) && std::isfinite(c.Angle);
        s.Values.push_back(finite ? std::optional{platform::Point{c.Position, c.Angle}} : std::nullopt);
    }
    s.Inside = [&graph, plane, checked = 0, view = View::Straight](int i, double t) mutable -> std::optional<XYInside> {
        if (i != checked) {
            checked = i;
            view = OrbitView(graph, plane, i);
        }
        if (view == View::Straight) return std::nullopt;
        const double at = t * InteriorOf(graph, i)->Length;
        const Coordinate c = OrbitInside(graph, plane, i, at, view, false);
        return XYInside{{c.Position, c.Angle}, TurnRate(*InteriorOf(graph, i), plane) * at};
    };
    // Without focusing or face lenses the angle stays as it is: a straight line.
    s.Course = [&graph, plane](int i) {
        const UnitInterior* interior = InteriorOf(graph, i);
        if (interior == nullptr || interior->Coupling != InteriorCoupling::None) return InsideCourse::Unknown;
        const InteriorPlane& p = InPlane(plane, interior->X, interior->Z);
        const double exitKick = plane == Plane::Horizontal ? interior->ExitKickX : interior->ExitKickZ;
        const bool drift = p.Strength == 0 && p.Source == 0 && p.EntryKick == 0 && exitKick == 0;
        return drift ? InsideCourse::Straight : InsideCourse::Unknown;
    };
    return s;
}

XYSeries NormalisedOrbitPhase(const StoredGraph& graph, Plane plane)
{
    XYSeries s = OrbitPhase(graph, plane);
    const int units = static_cast<int>(graph.Twiss.size()) - 1;
    const bool h = plane == Plane::Horizontal;
    for (std::size_t k = 0; k < s.Values.size(); ++k) {
        auto& value = s.Values[k];
        if (!value) continue;
        if (units < 1) {
            value.reset();
            continue;
        }
        // The lattice functions of the point's unit; the last point of every turn takes those of the lattice's end.
        const int point = static_cast<int>(k) + 1;
        const int slot = point <= units + 1 ? point : (point - 2) % units + 2;
        const TwissPoint& t = graph.Twiss[slot - 1];
        const double beta = h ? t.BetaX : t.BetaZ, alpha = h ? t.AlphaX : t.AlphaZ;
        const double root = std::sqrt(beta);
        const platform::Point p{value->X / root, (alpha * value->X + beta * value->Y) / root};
        value = beta > 0 && std::isfinite(p.X) && std::isfinite(p.Y) ? std::optional{p} : std::nullopt;
    }
    if (units < 1) {
        s.Inside = nullptr;
        s.Course = nullptr;
        return s;
    }
    // The track through the unit, normalised with the lattice functions there.
    s.Inside = [&graph, plane, checked = 0, view = View::Straight, views = Views{}](
                   int i, double t) mutable -> std::optional<XYInside> {
        if (i != checked) {
            checked = i;
            view = OrbitView(graph, plane, i);
            views = ViewsOf(graph, plane, i, Needs::Beta);
        }
        if (view == View::Straight || !Follows(views, Needs::Beta)) return std::nullopt;
        const Coordinate c = OrbitInside(graph, plane, i, t * InteriorOf(graph, i)->Length, view, false);
        const PlaneFunctions f = FunctionsAtFraction(graph, plane, i, t, views);
        const auto p = Normalised(c.Position, c.Angle, f.Beta, f.Alpha);
        if (!p) return std::nullopt;
        return XYInside{*p, NormalisedTurn(graph, plane, i, t, views.Beta)};
    };
    s.Course = [&graph, plane](int i) {
        const bool onCircle = graph.OrbitMomentumDeviation == 0 && OrbitView(graph, plane, i) != View::Straight;
        return onCircle ? NormalisedCourse(graph, plane, i, false) : InsideCourse::Unknown;
    };
    return s;
}

XYSeries WVectorSeries(const StoredGraph& graph, Plane plane)
{
    // The W-vector graphs keep b and a as the orbit's position and angle, which no unit's matrix carries.
    XYSeries s = OrbitPhase(graph, plane);
    s.Inside = nullptr;
    s.Course = nullptr;
    return s;
}

std::array<std::vector<platform::Point>, 4> WallSteps(const Lattice& lattice, const DistanceAxis& axis)
{
    std::array<std::vector<platform::Point>, 4> steps;
    const auto wall = [&](int k, int unit) {
        const Walls& w = k < 2 ? lattice.ChamberWallsH[unit] : lattice.ChamberWallsV[unit];
        return k % 2 == 0 ? w.High : w.Low;
    };
    for (int k = 0; k < 4; ++k) {
        std::vector<platform::Point>& corners = steps[k];
        for (int j = axis.First; j <= axis.Last; ++j) {
            const int unit = axis.UnitOf(j);
            corners.push_back({axis.At(j), wall(k, unit)});
            corners.push_back({axis.At(j + 1), wall(k, unit)});
        }
    }
    return steps;
}

Series OrbitPositions(const StoredGraph& graph, Plane plane)
{
    const std::vector<Coordinate>& orbit = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    Series s;
    s.Values.reserve(orbit.size());
    for (const Coordinate& c : orbit) s.Values.push_back(c.Position);
    s.Inside = [&graph, plane, checked = 0, view = View::Straight](int i, double t) mutable -> std::optional<double> {
        if (i != checked) {
            checked = i;
            view = OrbitView(graph, plane, i);
        }
        if (view == View::Straight) return std::nullopt;
        return OrbitInside(graph, plane, i, t * InteriorOf(graph, i)->Length, view).Position;
    };
    // Without focusing an orbit's distance from the axis is largest at an end.
    s.MayPeakInside = [&graph, plane](int i) {
        const UnitInterior* interior = InteriorOf(graph, i);
        return interior != nullptr &&
               (interior->Coupling != InteriorCoupling::None || InPlane(plane, interior->X, interior->Z).Strength > 0);
    };
    return s;
}

std::vector<PickupBar> PickupReadings(const Lattice& lattice, const DistanceAxis& axis, const StoredGraph& graph,
                                      Plane plane)
{
    const Series values = OrbitPositions(graph, plane);
    std::vector<PickupBar> bars;
    for (int i = axis.First; i <= axis.Last; ++i) {
        if (!IsPickup(lattice.Kind(axis.UnitOf(i)), plane)) continue;
        if (i < graph.ClipFirst || i > graph.ClipLast) continue;
        const double v = values.At(i);
        if (std::isfinite(v)) bars.push_back({i, axis.At(i + 1), v});
    }
    return bars;
}

}  // namespace kesta::ui
