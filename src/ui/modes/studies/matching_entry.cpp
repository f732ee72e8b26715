// The line window's way into numerical matching.
#include "core/matching/match_cells.h"
#include "platform/message_box.h"
#include "ui/modes/studies/study_window.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {

void TStudyWindow::CMMatching()
{
    Model& m = model();
    if (m.Lattice.UnitCount > MaxMatchUnits) {
        platform::ShowMessage(*this, "NO ACTION!",
                              "For reasons of speed, matching is limited to lattices with a maximum of 1000 elements.",
                              platform::Icon::Stop);
        return;
    }
    // The tables keep the variables of an earlier matching until the lattice changes.
    if (!m.State.ResultValid[Result::LineTwissInput]) {
        PrepareMatchingTables(m.Matching, m.Lattice);
        m.Matching.MatchVarCount = 0;
        SetResultValid(m, Result::LineTwissInput);
        EnableStudyMenu();
    }
    // The minimisation window keeps its beam-size curves in the survey arrays.
    m.State.ResultValid[Result::Geometry] = false;
    SetResultValid(m, Result::Geometry, false);
    SetMode(m.State, Mode::NumericalMatching);
    m.State.DisplayKind = DisplayKind::MatchingPage;
    ResetView(tableView());
    Close();
}

}  // namespace kesta::ui
