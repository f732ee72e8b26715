#include "ui/tables/kick_tables.h"

#include <utility>

#include "ui/tables/cell_editing.h"

namespace kesta::ui {
namespace {

Column Blank()
{
    return {.Value = [](const CellPlace&) { return CellValue{}; }};
}

/// An edit leaves the kicks in memory unsaved.
CellStore Unsaved(CellStore store)
{
    store.Write = [write = std::move(store.Write)](Model& model, const CellPlace& place, const TypedValue& value) {
        write(model, place, value);
        model.Orbit.KicksSaved = false;
    };
    return store;
}

/// A blank column, the horizontal value, a blank, the vertical value, a blank and the end.
TableKind DescribeKicks(const Model& model, DisplayKind kind, std::string title, bool gradients, CellStore storeH,
                        CellStore storeV)
{
    TableKind table = OneLinePerUnit(model, kind, std::move(title));
    const UnitArray<Kick>& kicks = model.Orbit.KickArray;
    const char* unit = gradients ? "[m-1]" : "[rad]";
    table.Columns = {Blank(),
                     {.Heading = {gradients ? "Quad-kick-x" : "Kick-x", unit},
                      .Decimals = 6,
                      .Value = PerUnit(kicks, &Kick::H),
                      .Store = Unsaved(std::move(storeH))},
                     Blank(),
                     {.Heading = {gradients ? "Quad-kick-z" : "Kick-z", unit},
                      .Decimals = 6,
                      .Value = PerUnit(kicks, &Kick::V),
                      .Store = Unsaved(std::move(storeV))},
                     Blank(),
                     EndColumn()};
    // The kick file holds the units alone, so the end row shows its kicks but does not take an edit.
    table.Editable = [&model](const CellPlace& place, int) {
        return model.State.ModeName == Mode::Kick && place.Slot >= 1 && place.Slot <= model.Lattice.UnitCount;
    };
    return table;
}

}  // namespace

TableKind DescribeDipoleKicks(const Model& model)
{
    return DescribeKicks(model, TableOf(Result::DipoleKicks), "DIPOLE KICKS", false, DipoleKickStore(Plane::Horizontal),
                         DipoleKickStore(Plane::Vertical));
}

TableKind DescribeQuadrupoleKicks(const Model& model)
{
    return DescribeKicks(model, TableOf(Result::QuadrupoleKicks), "QUADRUPOLE KICKS", true,
                         QuadrupoleKickStore(Plane::Horizontal), QuadrupoleKickStore(Plane::Vertical));
}

TableKind DescribeSkewKicks(const Model& model)
{
    return DescribeKicks(model, TableOf(Result::SkewKicks), "SKEW QUADRUPOLE KICKS", true, SkewKickStore(),
                         SkewKickStore());
}

}  // namespace kesta::ui
