/*
 * Takes the model into the editor and out again. BeginEditing widens the lattice to the whole page
 * and drops its checked state. EndEditing and a passed CheckAfterEditing both go through
 * AdoptLines, which cuts the unit count back to the last line in use before it stores the units
 * and resolves the tables.
 */
#include "core/editor/editing.h"

#include "core/editor/expansion.h"
#include "core/editor/line_page.h"
#include "core/editor/table_editing.h"
#include "core/model/families.h"
#include "core/model/reset.h"

namespace kesta {
namespace {

// At most one of the two flags is set; Unchecked clears both.
void SetCheckState(ProgramState& state, CheckState check)
{
    state.LatticeCheckedOk = check == CheckState::Checked;
    state.LatticeCompressed = check == CheckState::Compressed;
}

/// The lines in use become the lattice, without results, and the tables follow their units.
void AdoptLines(Model& model, CheckState state)
{
    Lattice& lattice = model.Lattice;
    lattice.UnitCount = FindLastUsedUnit(lattice);
    SetUnits(lattice, GetUnits(lattice), BlankUnit(model.Settings));
    ResolveUnitTables(model.Tables, lattice);
    SetResultValid(model, Result::Lattice, lattice.UnitCount > 0);
    SetCheckState(model.State, state);
}

}  // namespace

void BeginEditing(Model& model)
{
    // The slots behind the present end are cleared before the count is raised, because the raised
    // count makes them lines of the lattice.
    ClearUnitsFrom(model, model.Lattice.EndSlot());
    model.Lattice.UnitCount = MaxUnits;
    model.Header.MachineKind = std::string(decltype(model.Header.MachineKind)::MaxLength, ' ');
    model.State.DisplayKind = TableOf(Result::Lattice);
    SetMode(model.State, Mode::Edit);
    SetActionCode(model.State, "E");
    SetResultValid(model, Result::Matrices, false);
    SetCheckState(model.State, CheckState::Unchecked);
}

void EndEditing(Model& model, CheckState state)
{
    AdoptLines(model, state);
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    model.State.DisplayKind = TableOf(Result::Lattice);
    SetMode(model.State, Mode::Main);
}

std::optional<LatticeFault> CheckAfterEditing(Model& model)
{
    // The check works on a page of its own. A fault returns before StoreIn, so the lattice keeps
    // its lines even if the page has been normalised and partly expanded by then.
    LinePage page{model.Lattice, BlankUnit(model.Settings)};
    if (const auto fault = CheckAndExpand(page)) return fault;
    page.StoreIn(model.Lattice);
    AdoptLines(model, CheckState::Checked);
    return std::nullopt;
}

}  // namespace kesta
