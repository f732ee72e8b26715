#include "ui/tables/aids_tables.h"

#include "core/aids/magnet_design.h"
#include "ui/tables/cell_text.h"

namespace kesta::ui {

TableKind DescribeMagnetDesign(const Model& model)
{
    TableKind table = OneLinePerUnit(model, DisplayKind::MagnetDesign, "ESTIMATED MAGNET PARAMETERS");
    const Orbit& orbit = model.Orbit;
    const auto taper = [&model](const CellPlace& place) {
        const Lattice& lattice = model.Lattice;
        const bool unit = place.Slot >= 1 && place.Slot <= lattice.UnitCount;
        const bool tapered = unit && NeedsTaperedPole(lattice.Kind(place.Slot), model.Orbit.OrbitX[place.Slot].Angle);
        return tapered ? CellValue{std::string{"   (Taper pole)  "}} : CellValue{};
    };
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
         .CellTextOf = [](const CellPlace&) { return std::string{NoDataText}; }},
        EndColumn(),
    };
    return table;
}

}  // namespace kesta::ui
