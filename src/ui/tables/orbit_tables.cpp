/*
 * Builds the column descriptions for the closed orbit, measured orbit, betatron modulation and
 * particle loss tables. Each table starts from OneLinePerUnit, which sets its lines, end row and
 * title, and then gets its columns in screen order. The columns hold functions that refer to the
 * model and read it when a cell is asked for, so the model must outlive the returned table.
 */
#include "ui/tables/orbit_tables.h"

#include <functional>

#include "core/model/unit_search.h"
#include "core/orbits/betatron_modulation.h"

namespace kesta::ui {
namespace {

Column LengthColumn(const Model& model)
{
    return {.Heading = {"Length", "[m]"}, .Decimals = 4, .Value = PerUnit(model.Lattice.UnitLength)};
}

// The x flag picks the heading and the member read, H or V, together. The gradient flag changes
// only heading and unit, as both kinds of kick are read from the same KickArray.
Column KickColumn(const Model& model, bool x, bool gradient)
{
    const char* heading = gradient ? (x ? "Quad-kick-x" : "Quad-kick-z") : (x ? "Kick-x" : "Kick-z");
    return {.Heading = {heading, gradient ? "[m-1]" : "[rad]"},
            .Decimals = 6,
            .Value = PerUnit(model.Orbit.KickArray, x ? &Kick::H : &Kick::V)};
}

/// The shift of a plane's whole phase advance, the same in every line.
Column ShiftColumn(const Model& model, Plane plane, bool closedRing)
{
    const bool x = plane == Plane::Horizontal;
    const char* heading = closedRing ? (x ? "Qx-shift" : "Qz-shift") : (x ? "mux-shift" : "muz-shift");
    // The plane is captured by value because the parameter is gone when a cell is asked for. The
    // place is ignored, and the mode is read anew at each call.
    return {.Heading = {heading, ""}, .Decimals = 6, .Value = [&model, plane](const CellPlace&) {
                return CellValue{ModulationPhaseShift(model, StudyOf(model.State.ModeName), plane)};
            }};
}

/// The closed orbit's table. Of a measured orbit each plane's orbit is known at its monitors alone; elsewhere, and
/// at the end, a row of marks stands.
TableKind OrbitTable(const Model& model, DisplayKind kind)
{
    TableKind table =
        OneLinePerUnit(model, kind,
                       OpticsTitle(model, "CLOSED ORBITS, Off-Axis dp/p=", "CLOSED ORBITS (Distorted-Orbit matrices)",
                                   "CLOSED ORBITS (On-Axis)"));
    table.SummaryFirstLine = model.Lattice.UnitCount + 3;
    const Orbit& orbit = model.Orbit;
    const bool measured = kind == TableOf(Result::MeasuredOrbit);
    // Wraps a column's value function. The closed orbit gets it back unchanged; the measured orbit
    // gets a filter that calls it only at the plane's own monitors. The filter owns the wrapped
    // function and its plane, so it stays valid after OrbitTable returns.
    const auto orbitOf = [&model, measured](Plane plane, std::function<CellValue(const CellPlace&)> value) {
        if (!measured) return value;
        return std::function<CellValue(const CellPlace&)>{
            [&model, plane, value = std::move(value)](const CellPlace& place) {
                const Lattice& lattice = model.Lattice;
                // The range test must come before the kind is looked up, because the exit row is
                // no unit: with 100 units it has slot 101, fails here and shows the placeholder.
                const bool monitor =
                    place.Slot >= 1 && place.Slot <= lattice.UnitCount && IsPickup(lattice.Kind(place.Slot), plane);
                return monitor ? value(place) : CellValue{std::string{PickupPlaceholder}};
            }};
    };
    // Capturing orbitOf by reference holds because this lambda is called only while the columns
    // are being built; the function it returns keeps no reference to it.
    const auto normalised = [&model, &orbitOf](Plane plane) {
        return orbitOf(plane, FromSlot([&model, plane](int slot) { return NormalisedOrbit(model, plane, slot); }));
    };
    const Plane x = Plane::Horizontal, z = Plane::Vertical;
    table.Columns = {
        LengthColumn(model),
        KickColumn(model, true, false),
        {.Heading = {"x-C.O.", "[m]"},
         .Decimals = 4,
         .Value = orbitOf(x, PerUnit(orbit.OrbitX, &Coordinate::Position))},
        GapColumn(),
        KickColumn(model, false, false),
        {.Heading = {"z-C.O.", "[m]"},
         .Decimals = 4,
         .Value = orbitOf(z, PerUnit(orbit.OrbitZ, &Coordinate::Position))},
        GapColumn(),
        {.Heading = {"x-C.O.-norm.", "[m1/2]"}, .Decimals = 4, .Value = normalised(x)},
        {.Heading = {"z-C.O.-norm.", "[m1/2]"}, .Decimals = 4, .Value = normalised(z)},
        EndColumn(),
    };
    return table;
}

}  // namespace

TableKind DescribeClosedOrbit(const Model& model)
{
    return OrbitTable(model, TableOf(Result::ClosedOrbit));
}

TableKind DescribeMeasuredOrbit(const Model& model)
{
    return OrbitTable(model, TableOf(Result::MeasuredOrbit));
}

TableKind DescribeBetatronModulation(const Model& model)
{
    TableKind table = OneLinePerUnit(
        model, TableOf(Result::BetatronModulation),
        OpticsTitle(model, "BETA MODULATION, Off-Axis dp/p=", "BETA MODULATION (Distorted-Orbit matrices)",
                    "BETA MODULATION (On-Axis)"));
    // Decided once, when the table is built, and used only for the headings of the shift columns.
    // Ring mode alone is not enough: a machine that is not circular gets the mux and muz headings.
    const bool closedRing = model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
    const BetatronModulation& modulation = model.Modulation;
    const Twiss& twiss = model.Twiss;
    table.Columns = {
        LengthColumn(model),
        KickColumn(model, true, true),
        {.Heading = {"Beta-x", "[m]"}, .Decimals = 3, .Value = PerUnit(twiss.BetaX)},
        {.Heading = {"dbetax", "[m]"}, .Decimals = 3, .Value = PerUnit(modulation.DeltaBetaX)},
        {.Heading = {"dbetax/betax", ""}, .Decimals = 4, .Value = PerUnit(modulation.RelativeBetaX)},
        ShiftColumn(model, Plane::Horizontal, closedRing),
        GapColumn(),
        KickColumn(model, false, true),
        {.Heading = {"Beta-z", "[m]"}, .Decimals = 3, .Value = PerUnit(twiss.BetaZ)},
        {.Heading = {"dbetaz", "[m]"}, .Decimals = 3, .Value = PerUnit(modulation.DeltaBetaZ)},
        {.Heading = {"dbetaz/betaz", ""}, .Decimals = 4, .Value = PerUnit(modulation.RelativeBetaZ)},
        ShiftColumn(model, Plane::Vertical, closedRing),
        EndColumn(),
    };
    return table;
}

TableKind DescribeLosses(const Model& model)
{
    TableKind table = OneLinePerUnit(model, TableOf(Result::DistributionTracking), "PARTICLE LOSSES DURING TRACKING");
    const Lattice& lattice = model.Lattice;
    const auto& losses = model.Particles.LossRecord;
    // The sign tells the two walls of a plane apart: 12 particles lost at the inner or lower wall
    // show as -12, at the outer or upper wall as 12. The member pointer and sign are copied into
    // the returned function.
    const auto lost = [&losses](double UnitLosses::*side, double sign) {
        return FromSlot([&losses, side, sign](int slot) { return sign * (losses[slot].*side); });
    };
    table.Columns = {
        LengthColumn(model),
        {.Heading = {"Inner wall", "[m]"}, .Decimals = 4, .Value = PerUnit(lattice.ChamberWallsH, &Walls::Low)},
        {.Heading = {"Loss", "[#]"}, .Decimals = 0, .Value = lost(&UnitLosses::Inner, -1)},
        {.Heading = {"Outer wall", "[m]"}, .Decimals = 4, .Value = PerUnit(lattice.ChamberWallsH, &Walls::High)},
        {.Heading = {"Loss", "[#]"}, .Decimals = 0, .Value = lost(&UnitLosses::Outer, 1)},
        {.Heading = {"Lower wall", "[m]"}, .Decimals = 4, .Value = PerUnit(lattice.ChamberWallsV, &Walls::Low)},
        {.Heading = {"Loss", "[#]"}, .Decimals = 0, .Value = lost(&UnitLosses::Lower, -1)},
        {.Heading = {"Upper wall", "[m]"}, .Decimals = 4, .Value = PerUnit(lattice.ChamberWallsV, &Walls::High)},
        {.Heading = {"Loss", "[#]"}, .Decimals = 0, .Value = lost(&UnitLosses::Upper, 1)},
        EndColumn(),
    };
    return table;
}

}  // namespace kesta::ui
