/*
 * Maps the inputs and candidate modules of analytic matching onto fields of the model's per-unit
 * arrays and back, and derives the matrices that a module must have. The Put and Get functions are
 * pairs over the same fields, so a change to one needs the same change in the other. Where a
 * module parameter is kept depends on the kind, so a slot must be read with the kind that filled
 * it. ComputeWantedMatrices joins the entry and exit values with the phases of a column and a row,
 * which must already stand in the axis slots.
 */
#include "core/matching/analytic_table.h"

#include <cmath>

#include "base/numbers.h"
#include "core/model/points.h"
#include "core/optics/plane_twiss.h"

namespace kesta {
namespace {

// The axis phases share slots 201 to 209 with the first cells. They do not collide, because a cell
// keeps nothing in MuX or MuZ.
constexpr int AxisSlot(int index)
{
    return 200 + index;
}

/// The fields that hold the n-th drift and the n-th lens of a cell, n from 0. A module has at most four of each.
template <class M>
auto& DriftField(M& model, int n, int slot)
{
    // n = 0 to 3 goes to SurveyX.Position, SurveyX.Angle, SurveyZ.Position and SurveyZ.Angle. The
    // fields are plain storage here, so an Angle holds a length in m.
    auto& point = (n < 2 ? model.Survey.SurveyX : model.Survey.SurveyZ)[slot];
    return n % 2 == 0 ? point.Position : point.Angle;
}

// With M deduced as Model or const Model, one mapping serves both writing and reading.
template <class M>
auto& LensField(M& model, int n, int slot)
{
    auto& l = model.Lattice;
    switch (n) {
        case 0: return l.QuadGradient[slot];
        case 1: return l.SextupoleStrength[slot];
        case 2: return l.ChamberWallsH[slot].Low;
        default: return l.ChamberWallsV[slot].Low;
    }
}

/// The field of the module's p-th parameter (from 0): drifts and lenses alternate, beginning as the kind begins.
template <class M>
auto& ModuleField(M& model, MultipletKind kind, int p, int slot)
{
    // Example: p = 2 is s3 in a doublet, the drift with n = 1, kept in SurveyX.Angle; in a
    // quadruplet it is g3, the lens with n = 1, kept in SextupoleStrength.
    const bool drift = (p % 2 == 0) == StartsWithDrift(kind);
    return drift ? DriftField(model, p / 2, slot) : LensField(model, p / 2, slot);
}

}  // namespace

AnalyticBoundaryConditions GetAnalyticBoundaryConditions(const Model& model)
{
    const Twiss& t = model.Twiss;
    return {.Entry = GetTwissPoint(t, AnalyticEntrySlot),
            .Exit = GetTwissPoint(t, AnalyticExitSlot),
            .MinMuX = t.MuX[AnalyticEntrySlot],
            .StepMuX = t.MuX[AnalyticStepSlot],
            .MinMuZ = t.MuZ[AnalyticEntrySlot],
            .StepMuZ = t.MuZ[AnalyticStepSlot],
            .MinS1 = model.Survey.SurveyX[AnalyticEntrySlot].Position,
            .StepS1 = model.Lattice.UnitLength[AnalyticStepSlot],
            .MinG1 = model.Lattice.QuadGradient[AnalyticEntrySlot],
            .StepG1 = model.Lattice.QuadGradient[AnalyticStepSlot]};
}

// The minima go to the entry slot and the steps to slot 100, partly in different arrays: MinS1
// lies in SurveyX, StepS1 in UnitLength.
void PutAnalyticBoundaryConditions(Model& model, const AnalyticBoundaryConditions& c)
{
    Twiss& t = model.Twiss;
    PutTwissPoint(t, AnalyticEntrySlot, c.Entry);
    PutTwissPoint(t, AnalyticExitSlot, c.Exit);
    t.MuX[AnalyticEntrySlot] = c.MinMuX;
    t.MuX[AnalyticStepSlot] = c.StepMuX;
    t.MuZ[AnalyticEntrySlot] = c.MinMuZ;
    t.MuZ[AnalyticStepSlot] = c.StepMuZ;
    model.Survey.SurveyX[AnalyticEntrySlot].Position = c.MinS1;
    model.Lattice.UnitLength[AnalyticStepSlot] = c.StepS1;
    model.Lattice.QuadGradient[AnalyticEntrySlot] = c.MinG1;
    model.Lattice.QuadGradient[AnalyticStepSlot] = c.StepG1;
}

AnalyticBoundaryConditions DefaultAnalyticBoundaryConditions(MultipletKind kind)
{
    using K = MultipletKind;
    // Members not named stay 0. The exact kinds leave MinMuX and StepMuX so, since their
    // horizontal phase comes from the dispersion.
    switch (kind) {
        case K::Doublet:
            return {.Entry = {.BetaX = 10, .AlphaX = 0, .BetaZ = 5, .AlphaZ = 0},
                    .Exit = {.BetaX = 34.35, .AlphaX = 0, .BetaZ = 11.64, .AlphaZ = 0},
                    .MinMuX = 0.8,
                    .StepMuX = 0.1,
                    .MinMuZ = 0.8,
                    .StepMuZ = 0.1};
        case K::TripletA:
            return {.Entry = {.BetaX = 33.476, .AlphaX = -1.733, .BetaZ = 11.968, .AlphaZ = 0.6567},
                    .Exit = {.BetaX = 26.545, .AlphaX = 1.7337, .BetaZ = 9.667, .AlphaZ = -0.6774},
                    .MinMuX = 0.5,
                    .StepMuX = 0.2,
                    .MinMuZ = 0.5,
                    .StepMuZ = 0.2};
        case K::TripletB:
        case K::TripletC: {
            // Triplet C has a vertical dispersion where triplet B has a scan of the vertical
            // phase, here from 1 to 2.6 rad.
            const bool both = kind == K::TripletC;
            AnalyticBoundaryConditions c{.Entry = {.BetaX = 33.473,
                                                   .AlphaX = 1.7329,
                                                   .BetaZ = 11.941,
                                                   .AlphaZ = -0.6554,
                                                   .Dx = 1.477,
                                                   .DDx = -0.0771},
                                         .Exit = {.BetaX = 5, .AlphaX = 0, .BetaZ = 2, .AlphaZ = 0},
                                         .MinS1 = 1,
                                         .StepS1 = 1};
            if (both) {
                c.Entry.Dz = 0.918;
                c.Entry.DDz = 0.0471;
                // The entry values give H = 0.0652 horizontally and 0.0707 vertically. With α = 0
                // and no dispersion at the exit the slopes are ±√(H/β), here −√(0.0652/5) =
                // −0.1142 and +√(0.0707/2) = 0.188.
                c.Exit.DDx = -0.1142;
                c.Exit.DDz = 0.188;
            } else {
                c.MinMuZ = 1;
                c.StepMuZ = 0.2;
            }
            return c;
        }
        case K::QuadrupletA:
        case K::QuadrupletB: {
            const bool both = kind == K::QuadrupletB;
            AnalyticBoundaryConditions c{
                .Entry = {.BetaX = 10, .AlphaX = 0.1, .BetaZ = 5, .AlphaZ = -0.1, .Dx = 1.5, .DDx = 0.2},
                .Exit = {.BetaX = 48.83, .AlphaX = -3.05, .BetaZ = 66.45, .AlphaZ = -0.15, .Dx = 4.95, .DDx = 0.248},
                .MinG1 = -0.1,
                .StepG1 = 0.02};
            // The same choice as for the triplets: a vertical dispersion for quadruplet B, a phase
            // scan from 0.5 to 1.3 rad for quadruplet A.
            if (both) {
                c.Entry.Dz = 1.5;
                c.Entry.DDz = -0.2;
                c.Exit.Dz = 2;
                c.Exit.DDz = -2;
            } else {
                c.MinMuZ = 0.5;
                c.StepMuZ = 0.1;
            }
            return c;
        }
    }
    // Reached only with a value outside the enumeration, as the switch returns for the six kinds.
    return {};
}

ExitSlopeChoice ExitDispersionSlopes(const AnalyticBoundaryConditions& c, Plane plane)
{
    const bool h = plane == Plane::Horizontal;
    const TwissPoint& in = c.Entry;
    const TwissPoint& out = c.Exit;
    const PlaneTwiss entry =
        h ? PlaneTwiss{in.BetaX, in.AlphaX, in.Dx, in.DDx} : PlaneTwiss{in.BetaZ, in.AlphaZ, in.Dz, in.DDz};
    // H = γ·D² + 2·α·D·D' + β·D'². Drifts and thin lenses do not bend the reference orbit, so the
    // dispersion travels through the module like a free trajectory and keeps its H.
    const double invariant =
        entry.Gamma() * Square(entry.D) + 2 * entry.Alpha * entry.D * entry.DD + entry.Beta * Square(entry.DD);
    const double beta2 = h ? out.BetaX : out.BetaZ;
    const double alpha2 = h ? out.AlphaX : out.AlphaZ;
    const double d2 = h ? out.Dx : out.Dz;

    // γ2·D2² + 2·α2·D2·D2' + β2·D2'² = H, solved for D2'.
    const double a = alpha2 * d2 / beta2;
    // Equals (H − D2²/β2)/β2, so it turns negative once D2² exceeds β2·H.
    const double q = Square(a) + (invariant - (1 + Square(alpha2)) * Square(d2) / beta2) / beta2;
    // The roots lie 2·√q apart, so below this limit they differ by less than 0.002 and count as
    // one. An entry without dispersion has H = 0 and ends here whatever exit dispersion is given,
    // with a dispersion and slopes of 0.
    if (q < 1e-6) {
        // On the largest dispersion that the invariant allows, the vector is upright in normalised space.
        const double largest = std::sqrt(beta2 * invariant);
        // Where the two roots meet, α2·D2 + β2·D2' = 0.
        const double slope = -alpha2 * largest / beta2;
        return {.DispersionTooLarge = true, .Dispersion = largest, .FirstRoot = slope, .SecondRoot = slope};
    }
    // FirstRoot is the lower slope and SecondRoot the higher one.
    return {.Dispersion = d2, .FirstRoot = -a - std::sqrt(q), .SecondRoot = -a + std::sqrt(q)};
}

void SetExitDispersion(AnalyticBoundaryConditions& c, Plane plane, double dispersion, double slope)
{
    (plane == Plane::Horizontal ? c.Exit.Dx : c.Exit.Dz) = dispersion;
    (plane == Plane::Horizontal ? c.Exit.DDx : c.Exit.DDz) = slope;
}

AnalyticSolution GetAnalyticSolution(const Model& model, MultipletKind kind, int slot)
{
    const Matrix6& r = model.UnitMatrix[slot];
    AnalyticSolution cell{.Mark = SolutionMarkAt(model, slot),
                          .Length = model.Lattice.UnitLength[slot],
                          .Mismatch = model.Orbit.KickArray[slot].H,
                          .MismatchSquare = model.Orbit.KickArray[slot].V,
                          .WantedH = Block<2>(r, 1, 1),
                          .WantedZ = Block<2>(r, 3, 3)};
    // For a module of five parameters the last two entries of Module stay 0.
    for (int p = 0; p < ModuleUnitCount(kind); ++p) cell.Module[p] = ModuleField(model, kind, p, slot);
    return cell;
}

void PutAnalyticSolution(Model& model, MultipletKind kind, int slot, const AnalyticSolution& cell)
{
    // The mark is kept as a unit name of one character, which SolutionMarkAt reads back.
    const char mark[] = {static_cast<char>(cell.Mark), '\0'};
    model.Lattice.UnitName[slot] = cell.Mark == SolutionMark::None ? BlankUnitName : NameText{mark};
    model.Lattice.UnitLength[slot] = cell.Length;
    model.Orbit.KickArray[slot] = {cell.Mismatch, cell.MismatchSquare};
    SetBlock(model.UnitMatrix[slot], 1, 1, cell.WantedH);
    SetBlock(model.UnitMatrix[slot], 3, 3, cell.WantedZ);
    // Writes only the fields that the kind uses. A doublet sets drifts 0 to 2 and lenses 0 and 1;
    // the fields of drift 3 and of lenses 2 and 3 keep what they held.
    for (int p = 0; p < ModuleUnitCount(kind); ++p) ModuleField(model, kind, p, slot) = cell.Module[p];
}

SolutionMark SolutionMarkAt(const Model& model, int slot)
{
    const std::string_view name = model.Lattice.UnitName[slot].View();
    for (const SolutionMark mark :
         {SolutionMark::Valid, SolutionMark::ZeroDivisor, SolutionMark::Imaginary, SolutionMark::NegativeDrift}) {
        // The length is tested too, so that a longer unit name that happens to begin with Y does
        // not pass for a module.
        if (name.size() == 1 && name[0] == static_cast<char>(mark)) return mark;
    }
    return SolutionMark::None;
}

// Returns what ComputeAnalyticSolutions last wrote to the axis, so it belongs to the kind computed
// last.
double ColumnPhase(const Model& model, int column)
{
    return model.Twiss.MuX[AxisSlot(column)];
}

double RowPhase(const Model& model, int row)
{
    return model.Twiss.MuZ[AxisSlot(row)];
}

double ColumnAxisValue(const Model& model, MultipletKind kind, int column)
{
    if (IsPhaseSearch(kind)) return ColumnPhase(model, column);
    // Row 1 can stand for the whole column, as its rows share the same s1 or g1. The exact solvers
    // store that value before their first check, so a refused cell still has it.
    return GetAnalyticSolution(model, kind, SolutionTableOf(kind).Slot(column, 1)).Module[0];
}

// Both β must be positive, since they stand under roots and in divisors. The determinant is 1, so
// a plane poses three independent conditions and the two planes six. Example: β1 = 10, β2 = 34.35,
// α1 = α2 = 0 and mu = 0.8 give R12 = √343.5·sin 0.8 = 13.3 m.
Matrix2 WantedPlaneMatrix(double beta1, double alpha1, double beta2, double alpha2, double mu)
{
    const double c = std::cos(mu);
    const double s = std::sin(mu);
    const double root = std::sqrt(beta1 * beta2);
    const double ratio = std::sqrt(beta2 / beta1);
    Matrix2 r;
    r(1, 1) = ratio * (c + alpha1 * s);
    r(1, 2) = root * s;
    r(2, 1) = -((1 + alpha1 * alpha2) * s + (alpha2 - alpha1) * c) / root;
    r(2, 2) = (c - alpha2 * s) / ratio;
    return r;
}

WantedMatrices ComputeWantedMatrices(Model& model, int slot, int column, int row)
{
    const Twiss& t = model.Twiss;
    const int in = AnalyticEntrySlot;
    const int out = AnalyticExitSlot;
    const Matrix2 h =
        WantedPlaneMatrix(t.BetaX[in], t.AlphaX[in], t.BetaX[out], t.AlphaX[out], ColumnPhase(model, column));
    const Matrix2 z = WantedPlaneMatrix(t.BetaZ[in], t.AlphaZ[in], t.BetaZ[out], t.AlphaZ[out], RowPhase(model, row));
    // Kept in the cell so that GetAnalyticSolution can return them as WantedH and WantedZ.
    SetBlock(model.UnitMatrix[slot], 1, 1, h);
    SetBlock(model.UnitMatrix[slot], 3, 3, z);

    WantedMatrices w;
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
            // The horizontal matrix is S + D and the vertical one S − D. For a single lens R21 is
            // g and −g, which gives S21 = 0 and D21 = g.
            w.S(i, j) = (h(i, j) + z(i, j)) / 2;
            w.D(i, j) = (h(i, j) - z(i, j)) / 2;
        }
    }
    return w;
}

}  // namespace kesta
