/*
 * Describes the tables of the design aids: headings, decimals and the functions that fetch a
 * cell's value when it is needed. The magnet table reads its estimates from the orbit arrays and
 * adds a column of warnings worked out from them. The three scatterer pages share one frame and
 * one value column. Some of the functions hold a reference to the model, so a table must not
 * outlive it.
 */
#include "ui/tables/aids_tables.h"

#include "core/aids/magnet_design.h"
#include "ui/tables/cell_text.h"

namespace kesta::ui {

TableKind DescribeMagnetDesign(const Model& model)
{
    TableKind table = OneLinePerUnit(model, TableOf(Result::MagnetDesign), "ESTIMATED MAGNET PARAMETERS");
    // The orbit arrays hold magnet estimates here, not an orbit, so the headings below are right
    // only while the arrays carry that result.
    const Orbit& orbit = model.Orbit;
    // A magnet whose gap leaves no room for iron is said to be so, in the cell text too: its estimate does not hold,
    // which matters more than a pole to taper.
    const auto noYoke = [&model](const CellPlace& place) {
        const Lattice& lattice = model.Lattice;
        // A bend without length has no estimate.
        return place.Slot >= 1 && place.Slot <= lattice.UnitCount && lattice.UnitLength[place.Slot] > 0 &&
               LeavesNoYoke(lattice.Kind(place.Slot), model.Orbit.OrbitZ[place.Slot].Position);
    };
    // Texts are painted without padding, so this one and the taper note bring their own blanks to
    // fill the 17 characters of a value cell.
    static constexpr std::string_view NoYokeText = " (Gap too wide)  ";
    const auto taper = [&model, noYoke](const CellPlace& place) {
        const Lattice& lattice = model.Lattice;
        if (noYoke(place)) return CellValue{std::string{NoYokeText}};
        const bool unit = place.Slot >= 1 && place.Slot <= lattice.UnitCount;
        // `unit` has to stand first: it keeps slots outside the units from reaching the arrays.
        // The Angle passed on is the value shown as B-pole face.
        const bool tapered = unit && NeedsTaperedPole(lattice.Kind(place.Slot), model.Orbit.OrbitX[place.Slot].Angle);
        return tapered ? CellValue{std::string{"   (Taper pole)  "}} : CellValue{};
    };
    // In the warning column the painters use Value, while CellText prefers CellTextOf. A taper
    // note is therefore painted only and its cell text reads as no data; a gap that is too wide
    // shows in both.
    table.Columns = {
        {.Heading = {"Main Comp.", "[T,T/m.T/m2]"},
         .Decimals = 4,
         .Value = PerUnit(orbit.OrbitX, &Coordinate::Position)},
        {.Heading = {"B-pole face", "[T]"}, .Decimals = 4, .Value = PerUnit(orbit.OrbitX, &Coordinate::Angle)},
        {.Heading = {"Yoke length", "[m]"}, .Decimals = 4, .Value = PerUnit(orbit.OrbitZ, &Coordinate::Position)},
        {.Heading = {"NI/pole", "[A]"}, .Decimals = 1, .Value = PerUnit(orbit.OrbitZ, &Coordinate::Angle)},
        {.Heading = {},
         .Value = taper,
         .Centred = true,
         .CellTextOf =
             [noYoke](const CellPlace& place) { return std::string{noYoke(place) ? NoYokeText : NoDataText}; }},
        EndColumn(),
    };
    return table;
}

namespace {

TableKind ScattererPage(const Model& model, DisplayKind kind, std::string title)
{
    const int n = model.Lattice.UnitCount;
    TableKind table{.DisplayKind = kind,
                    .Title = std::move(title),
                    .LastLine = n + 18,
                    .LastPaintedLine = n + 16,
                    .LastNamedLine = n + 18,
                    .EndRows = {{n + 1, "Total length"}},
                    .UnitCount = n,
                    .Editable = [](const CellPlace&, int) { return false; }};
    // The separating and heading lines of the input block carry no value.
    table.LinePainted = [n](int line) { return line != n + 4 && line != n + 5 && line != n + 12 && line != n + 13; };
    return table;
}

}  // namespace

TableKind DescribeScattererLayout(const Model& model)
{
    TableKind table = ScattererPage(model, DisplayKind::ScattererLayout, "LAYOUT AND BASIC PARAMETERS");
    table.Columns = {{.Heading = {"Length", "[m]"}, .Decimals = 4, .Value = PerUnit(model.Lattice.UnitLength)},
                     // Under the page's picture.
                     EndColumn()};
    return table;
}

TableKind DescribeFieldDistribution(const Model& model)
{
    // Starting from the layout keeps lines, column and the ban on editing alike, so a change to
    // the layout page also reaches this page and the shape page.
    TableKind table = DescribeScattererLayout(model);
    table.DisplayKind = DisplayKind::FieldDistribution;
    table.Title = "FIELD DISTRIBUTION";
    return table;
}

TableKind DescribeScattererShape(const Model& model)
{
    TableKind table = DescribeScattererLayout(model);
    table.DisplayKind = DisplayKind::ScattererShape;
    table.Title = "SCATTERER SHAPE";
    return table;
}

}  // namespace kesta::ui
