/*
 * Builds the two tables of uncoupled optics, one line per unit: the lattice's and the condensed
 * lattice's. Both start from OneLinePerUnit, then set their own limits and take their columns from
 * TwissColumns, which calls AddPlane once for each plane. The normalised dispersion columns keep a
 * reference to the model's optics, so the model has to outlive the table. Scatterers in the beam
 * change the columns of the lattice's table; the condensed table is built without them.
 */
#include "ui/tables/twiss_tables.h"

#include <cmath>

#include "core/model/beam_sizes.h"

namespace kesta::ui {
namespace {

/// Dispersion divided by the root of beta [m^1/2]: `Position` for D, `Angle` for its slope. No value where beta is
/// not positive.
auto NormalisedDispersion(const Twiss& twiss, Plane plane, double Coordinate::*part)
{
    // The optics are captured by reference and read when a cell is filled, while plane and part
    // are copied because they end with this call.
    return [&twiss, plane, part](const CellPlace& place) {
        // The negated comparison also catches a beta that is not a number, so such a cell stays
        // empty as well.
        if (!(InPlane(plane, twiss.BetaX, twiss.BetaZ)[place.Slot] > 0)) return CellValue{};
        return CellValue{ComputeNormalisedDispersion(twiss, plane, place.Slot).*part};
    };
}

/// The columns of one plane: beta, alpha, phase, dispersion and its slope, normalised dispersion and its slope.
/// With scatterers in the beam of a line, the phase and the normalised dispersion give way to the beam's data.
void AddPlane(std::vector<Column>& columns, const Model& model, Plane plane, bool scattered)
{
    const Twiss& twiss = model.Twiss;
    const BeamAlongLine& beam = model.Scattered;
    const bool x = plane == Plane::Horizontal;
    columns.push_back({.Heading = {x ? "Beta-x" : "Beta-z", "[m]"},
                       .Decimals = 3,
                       .Value = PerUnit(InPlane(plane, twiss.BetaX, twiss.BetaZ))});
    columns.push_back({.Heading = {x ? "Alpha-x" : "Alpha-z", ""},
                       .Decimals = 4,
                       .Value = PerUnit(InPlane(plane, twiss.AlphaX, twiss.AlphaZ))});
    // Either branch adds one column here and two at the end, so a plane has seven columns with or
    // without scattering.
    if (scattered) {
        columns.push_back({.Heading = {x ? "Ex-scattered" : "Ez-scattered", "[Pi mm mrad]"},
                           .Decimals = 4,
                           .Value = PerUnit(InPlane(plane, beam.ScatteredEmittanceX, beam.ScatteredEmittanceZ))});
    } else {
        columns.push_back({.Heading = {x ? "Mu-x" : "Mu-z", "[rad]"},
                           .Decimals = 4,
                           .Value = PerUnit(InPlane(plane, twiss.MuX, twiss.MuZ))});
    }
    columns.push_back(
        {.Heading = {x ? "Dx" : "Dz", "[m]"}, .Decimals = 4, .Value = PerUnit(InPlane(plane, twiss.Dx, twiss.Dz))});
    columns.push_back({.Heading = {x ? "dDx/ds" : "dDz/ds", ""},
                       .Decimals = 5,
                       .Value = PerUnit(InPlane(plane, twiss.DDx, twiss.DDz))});
    // These four values describe the beam and not a plane, so they are shared out: transmission
    // and energy go to the horizontal half, the average and the spread of dp/p to the vertical
    // half.
    if (scattered && x) {
        columns.push_back({.Heading = {"Transmission", ""}, .Decimals = 4, .Value = PerUnit(beam.Transmission)});
        columns.push_back(
            {.Heading = {"Kin. energy", "[GeV]"}, .Decimals = 4, .Value = PerUnit(beam.UnitKineticEnergy)});
    } else if (scattered) {
        columns.push_back({.Heading = {"Average dp/p", ""}, .Decimals = 5, .Value = PerUnit(beam.AverageDpp)});
        columns.push_back({.Heading = {"dp/p spread", ""}, .Decimals = 5, .Value = PerUnit(beam.DppSpread)});
    } else {
        columns.push_back({.Heading = {x ? "Dx-norm." : "Dz-norm.", "[m1/2]"},
                           .Decimals = 4,
                           .Value = NormalisedDispersion(twiss, plane, &Coordinate::Position)});
        columns.push_back({.Heading = {x ? "DDx-norm." : "DDz-norm.", "[m1/2]"},
                           .Decimals = 5,
                           .Value = NormalisedDispersion(twiss, plane, &Coordinate::Angle)});
    }
}

/// Length and the horizontal plane, a gap, length and the vertical plane, and the end.
std::vector<Column> TwissColumns(const Model& model, bool scattered, bool lengths)
{
    // Called once for each half. With lengths false the column stays, heading and all, and just
    // its cells turn empty, so both tables keep the same layout.
    const auto length = [&] {
        Column column{.Heading = {"Length", "[m]"}, .Decimals = 4, .Value = PerUnit(model.Lattice.UnitLength)};
        if (!lengths) column.Value = [](const CellPlace&) { return CellValue{}; };
        return column;
    };
    std::vector<Column> columns{length()};
    AddPlane(columns, model, Plane::Horizontal, scattered);
    columns.push_back(GapColumn());
    columns.push_back(length());
    AddPlane(columns, model, Plane::Vertical, scattered);
    columns.push_back(EndColumn());
    return columns;
}

}  // namespace

TableKind DescribeTwiss(const Model& model)
{
    const bool scattered = model.Options.ScatterersInBeam;
    TableKind table =
        OneLinePerUnit(model, TableOf(Result::Twiss),
                       OpticsTitle(model, "BEAM PARAMETERS, Off-Axis dp/p=", "BEAM PARAMETERS (Distorted Orbit)",
                                   scattered ? "ENVELOPE PARAMETERS WITH SCATTERING" : "BEAM PARAMETERS (On-Axis)"));
    table.SummaryFirstLine = model.Lattice.UnitCount + 3;
    table.Columns = TwissColumns(model, scattered, true);
    table.Detail = LineDetail::UnitMatrix;
    table.LastDetailLine = model.Lattice.UnitCount + 2;
    return table;
}

TableKind DescribeCondensedTwiss(const Model& model)
{
    const AuxiliaryRows& condensed = model.Condensed;
    TableKind table = OneLinePerUnit(model, TableOf(Result::CondensedTwiss), "CONDENSED LATTICE TWISS PARAMETERS");
    table.SlotOffset = condensed.CondensedFirstSlot - 1;
    // The condensed count replaces the limits that follow the lattice, since the two lattices can
    // differ in their number of units.
    table.LastLine = table.LastPaintedLine = table.LastNamedLine = condensed.CondensedUnitCount;
    table.EndRows.clear();
    // Condensed units carry no length of their own; the headings stay those of the lattice's table.
    table.Columns = TwissColumns(model, false, false);
    table.Detail = LineDetail::UnitMatrix;
    table.LastDetailLine = condensed.CondensedUnitCount + 2;
    return table;
}

}  // namespace kesta::ui
