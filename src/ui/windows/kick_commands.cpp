// The commands that leave a mode for the kick window, on the kicks of one kind.
#include "core/orbits/kick_editing.h"
#include "ui/common/messages.h"
#include "ui/tables/table_view.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {
namespace {

/// The horizontal kick of unit 1, where the kick window's cursor starts.
constexpr int KickColumn = 5;

void EnterKickEditing(TModeWindow& window, Result kind)
{
    Model& m = window.model();
    if (!m.State.ResultValid[Result::Lattice]) {
        ShowMessageCode(window, MessageCode::NoLatticeForKicks);
        return;
    }
    if (!m.State.LatticeCheckedOk) {
        ShowLatticeMayHaveErrors(window);
        return;
    }
    SetMode(m.State, Mode::Kick);
    m.State.DisplayKind = TableOf(kind);
    ResetView(window.tableView(), KickColumn);
    PrepareKicksForEditing(m, kind);
    window.Close();
}

}  // namespace

void TModeWindow::CMEditDipoleKicks()
{
    EnterKickEditing(*this, Result::DipoleKicks);
}

void TModeWindow::CMEditQuadrupoleKicks()
{
    EnterKickEditing(*this, Result::QuadrupoleKicks);
}

void TModeWindow::CMEditSkewQuadrupoleKicks()
{
    EnterKickEditing(*this, Result::SkewKicks);
}

}  // namespace kesta::ui
