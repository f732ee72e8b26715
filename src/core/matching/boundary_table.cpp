/*
 * Keeps a table of three rows per matched quantity, existing value, wanted value and weight, so
 * that quantity q (0 to 9) starts at row 3q + 1. Filling copies the optics of four slots into the
 * existing rows, and sets the wanted values and weights too while no entered ones are valid.
 * Reading back goes the other way: column 0 becomes the start of the line, columns 1 to 3 go to
 * the target slots and the weights, and the optics are then propagated again. Quantities 8 and 9
 * share rows 25 to 30 between phases, emittances and widths, so both directions first ask which of
 * these is in force.
 */
#include "core/matching/boundary_table.h"

#include "core/matching/matched_optics.h"
#include "core/matching/mismatch.h"
#include "core/model/points.h"
#include "core/optics/space_charge.h"
#include "core/optics/twiss.h"

namespace kesta {
namespace {

using Q = MatchQuantity;

/// The table's columns: entry, the two inner points, exit.
constexpr MatchPoint ColumnPoints[] = {MatchPoint::Mid1, MatchPoint::Mid2, MatchPoint::Out};

// The position in this list is the q of the row formula, so its order must agree with OpticsArray,
// with startValues in ReadMatchTargetTable and with the label texts; a swap in one of them would
// exchange quantities without any error.
constexpr Q OpticsQuantities[] = {Q::BetaX, Q::AlphaX, Q::BetaZ, Q::AlphaZ, Q::Dx, Q::DDx, Q::Dz, Q::DDz};

// Returns the whole array by reference, so that filling can read it at the present slots and
// reading back can write it at the target slots. q must be 0 to 7; it is not checked.
UnitArray<double>& OpticsArray(Twiss& t, int q)
{
    UnitArray<double>* arrays[] = {&t.BetaX, &t.AlphaX, &t.BetaZ, &t.AlphaZ, &t.Dx, &t.DDx, &t.Dz, &t.DDz};
    return *arrays[q];
}

/// The slots whose values the four columns show.
std::array<int, 4> PresentSlots(const Model& model)
{
    const Matching& m = model.Matching;
    return {1, m.MatchMid1Unit, m.MatchMid2Unit, model.Lattice.EndSlot()};
}

/// The value of row 25 (horizontal) or 28 (vertical) at a slot, and the weight that the rows carry.
double ExtraValue(Model& model, MatchExtraRows kind, Plane plane, int slot)
{
    const bool h = plane == Plane::Horizontal;
    switch (kind) {
        case MatchExtraRows::Phases: return (h ? model.Twiss.MuX : model.Twiss.MuZ)[slot];
        case MatchExtraRows::Emittances:
            return (h ? model.Scattered.ScatteredEmittanceX : model.Scattered.ScatteredEmittanceZ)[slot];
        case MatchExtraRows::Widths: return MatchBeamWidth(model, plane, slot);
        case MatchExtraRows::None: break;
    }
    return 0;
}

// None falls into the default and would yield a phase, so callers leave before asking when no
// extra rows are in force.
Q ExtraQuantity(MatchExtraRows kind, Plane plane)
{
    const bool h = plane == Plane::Horizontal;
    switch (kind) {
        case MatchExtraRows::Emittances: return h ? Q::EmittanceX : Q::EmittanceZ;
        case MatchExtraRows::Widths: return h ? Q::WidthX : Q::WidthZ;
        default: return h ? Q::MuX : Q::MuZ;
    }
}

/// The arrays behind the end slot that keep the wanted values of rows 25 to 30.
UnitArray<double>& ExtraTargets(Model& model, MatchExtraRows kind, Plane plane)
{
    // Widths have no array of their own here: their wanted values go into the target slots of the
    // emittance arrays, which therefore hold a width or an emittance according to the kind in
    // force.
    const bool h = plane == Plane::Horizontal;
    if (kind == MatchExtraRows::Phases) return h ? model.Twiss.MuX : model.Twiss.MuZ;
    return h ? model.Scattered.ScatteredEmittanceX : model.Scattered.ScatteredEmittanceZ;
}

}  // namespace

// The order of the tests decides. Without scatterers the answer is Phases whatever the flags say,
// and with both flags set the emittances win over the widths.
MatchExtraRows ExtraRowsNow(const Model& model)
{
    const MatchConditionFlags& flags = model.Matching.Conditions;
    if (!model.Options.ScatterersInBeam) return MatchExtraRows::Phases;
    if (flags.Emittances) return MatchExtraRows::Emittances;
    if (flags.BeamSizes) return MatchExtraRows::Widths;
    return MatchExtraRows::None;
}

void FillMatchTargetTable(Model& model)
{
    Matching& m = model.Matching;
    auto& rows = m.MatchTargetRows;
    const std::array<int, 4> slots = PresentSlots(model);
    // Once the entered targets are valid, only the existing rows are refreshed, so a new fill does
    // not overwrite what was typed.
    const bool loaded = model.State.ResultValid[Result::MatchTargets];
    const auto fillWanted = [&](int q, Q quantity) {
        // For q = 8 this is row 25, with the wanted values in row 26 and the weights in row 27.
        // The existing row must be filled before this runs, because the wanted row is copied from
        // it.
        const int exist = 3 * q + 1;
        for (int c = 0; c < 4; ++c) rows[exist + 1][c] = rows[exist][c];
        // The entry column gives start values rather than a condition to be matched, so it has no
        // weight; ColumnPoints begins at column 1, hence c - 1 below.
        rows[exist + 2][0] = 0;
        for (int c = 1; c < 4; ++c) rows[exist + 2][c] = m.MatchWeights(ColumnPoints[c - 1], quantity);
    };
    for (int q = 0; q < 8; ++q) {
        for (int c = 0; c < 4; ++c) rows[3 * q + 1][c] = OpticsArray(model.Twiss, q)[slots[c]];
        if (!loaded) fillWanted(q, OpticsQuantities[q]);
    }
    const MatchExtraRows kind = ExtraRowsNow(model);
    // Leaving here also leaves ExtraRowsFilled as it was, so if the earlier kind comes back, its
    // wanted values are still accepted as belonging to it.
    if (kind == MatchExtraRows::None) return;
    for (const Plane plane : BothPlanes) {
        const int q = plane == Plane::Horizontal ? 8 : 9;
        for (int c = 0; c < 4; ++c) rows[3 * q + 1][c] = ExtraValue(model, kind, plane, slots[c]);
        // The phase at the entry is shown as zero. This comes before fillWanted so that the wanted
        // row copies the zero too.
        if (kind == MatchExtraRows::Phases) rows[3 * q + 1][0] = 0;
        // Rows that held another quantity before offer the present values again, never the other's.
        if (!loaded || kind != m.ExtraRowsFilled) fillWanted(q, ExtraQuantity(kind, plane));
    }
    m.ExtraRowsFilled = kind;
}

void ReadMatchTargetTable(Model& model)
{
    Matching& m = model.Matching;
    const auto& rows = m.MatchTargetRows;
    Twiss& twiss = model.Twiss;
    TwissPoint start;
    double* startValues[] = {&start.BetaX, &start.AlphaX, &start.BetaZ, &start.AlphaZ,
                             &start.Dx,    &start.DDx,    &start.Dz,    &start.DDz};
    // Column 0 of the wanted rows, 2, 5, 8 up to 23, supplies the eight start values.
    for (int q = 0; q < 8; ++q) *startValues[q] = rows[3 * q + 2][0];
    PutTwissPoint(twiss, 1, start);
    // Save and the line window's resets start from the record.
    model.Start.TwissStartValues = start;
    model.Start.TwissStartUnit = 1;

    const MatchExtraRows kind = ExtraRowsNow(model);
    if (kind == MatchExtraRows::Emittances || kind == MatchExtraRows::Widths) {
        Beam& beam = model.Beam;
        // Rows 26 and 29 are the wanted rows of the horizontal and the vertical extra quantity.
        double h = rows[26][0], v = rows[29][0];
        if (kind == MatchExtraRows::Widths) {
            // Turns a width into an emittance by (width / sigmas)² / beta: a width of 6 at 2
            // sigmas with a beta of 3 gives 9 / 3 = 3. The beta is that of slot 1, so the start
            // point has to be put there first.
            h = (h / beam.EnvelopeSigmasH) * (h / beam.EnvelopeSigmasH) / twiss.BetaX[1];
            v = (v / beam.EnvelopeSigmasV) * (v / beam.EnvelopeSigmasV) / twiss.BetaZ[1];
        }
        // The beam, the default beam in the settings and slot 1 of the scattered emittances are
        // set together so that the three agree on the starting emittance.
        beam.EmittanceH = model.Settings.DefaultBeam.EmittanceH = model.Scattered.ScatteredEmittanceX[1] = h;
        beam.EmittanceV = model.Settings.DefaultBeam.EmittanceV = model.Scattered.ScatteredEmittanceZ[1] = v;
    }

    const Lattice& lattice = model.Lattice;
    for (int q = 0; q < 8; ++q) {
        for (int c = 1; c < 4; ++c) {
            // Wanted values go to the slots that MatchTargetSlot names, not to the slots that the
            // table was filled from, so the optics of the line are not overwritten by targets.
            OpticsArray(twiss, q)[MatchTargetSlot(lattice, ColumnPoints[c - 1])] = rows[3 * q + 2][c];
            m.MatchWeights(ColumnPoints[c - 1], OpticsQuantities[q]) = rows[3 * q + 3][c];
        }
    }
    if (kind != MatchExtraRows::None) {
        for (const Plane plane : BothPlanes) {
            const int q = plane == Plane::Horizontal ? 8 : 9;
            for (int c = 1; c < 4; ++c) {
                ExtraTargets(model, kind, plane)[MatchTargetSlot(lattice, ColumnPoints[c - 1])] = rows[3 * q + 2][c];
                m.MatchWeights(ColumnPoints[c - 1], ExtraQuantity(kind, plane)) = rows[3 * q + 3][c];
            }
        }
    }
    // The images were found when the space charge was switched on, and matching changes no aperture.
    if (model.SpaceCharge.IncoherentSpaceChargeOn) (void)ComputeSpaceChargeMatrices(model);
    // The table shows the optics of the start values typed as they come, values that are not finite too.
    (void)PropagateTwiss(model, Study::Line);
}

void PrepareBoundaryLabels(Model& model)
{
    AuxiliaryRows& rows = model.Condensed;
    rows.CondensedUnitCount = MatchTargetRowCount;
    // With 20 units and 30 rows the labels take slots 23 to 52. The range must be set before
    // ClearBoundaryLabels is called, since that function blanks from CondensedFirstSlot.
    rows.CondensedFirstSlot = model.Lattice.UnitCount + 3;
    rows.CondensedLastSlot = rows.CondensedFirstSlot + MatchTargetRowCount - 1;
    ClearBoundaryLabels(model);
    const MatchConditionFlags flags = MatchConditionsInForce(model);
    static constexpr const char* Labels[] = {"Beta-x [m]", "Alpa-x", "Beta-z [m]", "Alpa-z",
                                             "D-x [m]",    "DD-x",   "D-z [m]",    "DD-z"};
    static constexpr const char* Kinds[] = {"Exist", "Wantd", "Wght"};
    Lattice& lattice = model.Lattice;
    const auto label = [&](int q, const char* name) {
        // The quantity's name stands on the first of its three rows only; the types tell the three
        // apart.
        const int first = rows.CondensedFirstSlot + 3 * q;
        lattice.UnitName[first] = name;
        for (int r = 0; r < 3; ++r) lattice.UnitType[first + r] = Kinds[r];
    };
    for (int q = 0; q < 4; ++q) label(q, Labels[q]);
    // Rows of a dispersion that is not matched stay blank from the clearing above, but keep their
    // places, so the row numbers do not depend on the switches.
    if (flags.DispersionX) {
        label(4, Labels[4]);
        label(5, Labels[5]);
    }
    if (flags.DispersionZ) {
        label(6, Labels[6]);
        label(7, Labels[7]);
    }
    // A later choice writes over an earlier one.
    const auto last = [&](const char* x, const char* z) {
        label(8, x);
        label(9, z);
    };
    if (flags.PhaseAdvances) last("mu-x [rad]", "mu-z [rad]");
    if (flags.Emittances) last("Ex[Pimmmrad]", "Ez[Pimmmrad]");
    if (flags.BeamSizes) last("Width-x [mm]", "Width-z [mm]");
}

void ClearBoundaryLabels(Model& model)
{
    const AuxiliaryRows& rows = model.Condensed;
    // A first slot at or before the end slot means that the label range does not lie behind the
    // line; blanking from there would wipe the names and types of real units.
    if (rows.CondensedFirstSlot <= model.Lattice.EndSlot()) return;
    for (int k = 0; k < MatchTargetRowCount; ++k) {
        model.Lattice.UnitName[rows.CondensedFirstSlot + k] = BlankUnitName;
        model.Lattice.UnitType[rows.CondensedFirstSlot + k] = BlankUnitType;
    }
}

}  // namespace kesta
