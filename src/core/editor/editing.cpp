#include "core/editor/editing.h"

#include "core/editor/table_editing.h"
#include "core/model/families.h"
#include "core/model/reset.h"

namespace kesta {
namespace {

constexpr int LengthColumn = static_cast<int>(UnitField::Length);

void SetCheckState(ProgramState& state, CheckState check)
{
    state.LatticeCheckedOk = check == CheckState::Checked;
    state.LatticeCompressed = check == CheckState::Compressed;
}

}  // namespace

void BeginEditing(Model& model)
{
    ClearUnitsFrom(model, model.Lattice.EndSlot());
    model.Lattice.UnitCount = MaxUnits;
    model.Header.MachineKind = std::string(decltype(model.Header.MachineKind)::MaxLength, ' ');
    model.View = {.CursorColumn = LengthColumn, .AnchorColumn = LengthColumn};
    model.State.DisplayKind = DisplayKind::LatticeElements;
    SetMode(model.State, Mode::Edit);
    SetActionCode(model.State, "E");
    SetResultValid(model, Result::Matrices, false);
    SetCheckState(model.State, CheckState::Unchecked);
}

void EndEditing(Model& model, CheckState state)
{
    Lattice& lattice = model.Lattice;
    lattice.UnitCount = FindLastUsedUnit(lattice);
    SetUnits(lattice, GetUnits(lattice), BlankUnit(model.Settings));
    ResolveUnitTables(model.Tables, lattice);

    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    model.View = {};
    model.State.DisplayKind = DisplayKind::LatticeElements;
    SetMode(model.State, Mode::Main);
    SetResultValid(model, Result::Lattice, lattice.UnitCount > 0);
    SetCheckState(model.State, state);
}

}  // namespace kesta
