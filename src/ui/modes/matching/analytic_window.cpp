/*
 * Runs the analytic-matching mode, from the choice of a multiplet kind to a finished lattice.
 * RunMultiplet asks for the boundary conditions, computes the candidates and shows their page; a
 * double-click there leads to TakeSolution, which builds the module and opens its Twiss table. The
 * field solutions_ records which kind's candidates are in memory, and the model's LatticeCheckedOk
 * decides which commands are enabled. Code that changes that flag has to be followed by
 * EnableCommands, or the menu shows the old state.
 */
#include "ui/modes/matching/analytic_window.h"

#include "core/matching/analytic_module.h"
#include "core/matching/analytic_solutions.h"
#include "core/model/reset.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/modes/matching/analytic_dialogs.h"
#include "ui/tables/solution_pages.h"
#include "ui/tables/table_kind.h"
#include "ui/tables/table_view.h"
#include "ui/windows/shared_menus.h"

namespace kesta::ui {
namespace {

using W = TAnalyticMatchingWindow;
using T = MenuTable<W>;
using C = ui::Command;
using A = AnalyticCommand;

/// The commands that need a checked lattice: grey while a page of solutions is on show.
constexpr int LatticeCommands[] = {107, 131, 133, 132, 731, 181, 161};

/// The code of the last command that a kind's run leaves.
ActionText ActionCodeOf(MultipletKind kind)
{
    switch (kind) {
        case MultipletKind::Doublet: return "DB";
        case MultipletKind::TripletA: return "TA";
        case MultipletKind::TripletB: return "TB";
        case MultipletKind::TripletC: return "TC";
        case MultipletKind::QuadrupletA: return "QA";
        case MultipletKind::QuadrupletB: return "QB";
    }
    // Reached just for a value outside the enumerators; the switch has no default.
    return "X";
}

}  // namespace

const MenuTable<W>& W::Menu()
{
    // Built on the first call and shared by all windows of this class, so it holds member pointers
    // and no state of a window.
    static const T table{{
        BackOptionsPopup<W>(static_cast<int>(A::BackToMain), "Back to Main Window\tF9", "F9", &W::CMBackToMain),
        T::Popup("File", {T::Item(C::SaveAs, "Save&As..\tCtrl+A", "Ctrl+A", &W::CMSaveAs)}),
        T::Popup("Calculations",
                 {
                     T::Item(A::Doublet, "Doublet (search)...", "", &W::CMDoublet),
                     T::Item(A::TripletA, "Triplet A (search)...", "", &W::CMTripletA),
                     T::Item(A::TripletB, "Triplet B (exact)...", "", &W::CMTripletB),
                     T::Item(A::TripletC, "Triplet C (exact)...", "", &W::CMTripletC),
                     T::Item(A::QuadrupletA, "Quadruplet A (exact)...", "", &W::CMQuadrupletA),
                     T::Item(A::QuadrupletB, "Quadruplet B (exact)...", "", &W::CMQuadrupletB),
                 }),
        T::Popup("Tables",
                 {
                     T::Item(C::TableLatticeElements, "Lattice elements", "", &W::CMTableLatticeElements),
                     T::Item(C::TableMatrices, "Matrices", "", &W::CMTableMatrices),
                     T::Item(C::TableTwiss, "Twiss parameters\tCtrl+D", "Ctrl+D", &W::CMTableTwiss),
                     T::Separator(),
                     T::Item(A::ChooseAnotherSolution, "Choose another solution...", "", &W::CMChooseAnotherSolution),
                 }),
        T::Popup("Graphs", {T::Item(C::GraphTwiss, "Twiss parameters\tCtrl+T", "Ctrl+T", &W::CMGraphTwiss)}),
        T::Popup("Output", PrintItems<W>(true)),
        HelpPopup<W>(),
    }};
    return table;
}

TAnalyticMatchingWindow::TAnalyticMatchingWindow(Session& session, std::string_view title) : TModeWindow(session, title)
{
    // The menu has to be installed before EnableCommands greys its items.
    Menu().Install(*this);
    model().Header.LatticeTitle = "Analytic matching with a thin-lens multiplet";
    EnableCommands();
    RedrawPanes(false);
}

void W::Command(int command)
{
    Menu().Run(*this, command);
    // CMBackToMain closes the window from inside Run; after that the menu and status are left
    // alone.
    if (!IsClosing()) EnableCommands();
}

void W::EnableCommands()
{
    const bool checked = model().State.LatticeCheckedOk;
    for (const int command : LatticeCommands) Menu().Enable(*this, command, checked);
    RedrawStatus();
    RedrawUnitCount();
}

void W::CMBackToMain()
{
    Model& m = model();
    // Mode and display are set before Close, so the model already describes the main window when
    // this one goes. The lattice itself is not touched.
    SetMode(m.State, Mode::Main);
    m.State.DisplayKind = DisplayKind::WelcomePage;
    ResetView(tableView());
    Close();
}

void W::CMChooseAnotherSolution()
{
    // With `again` set, the dialog and the computation are skipped and the page is shown from the
    // candidates in memory.
    if (solutions_) RunMultiplet(*solutions_, true);
}

bool W::AskConditions(MultipletKind kind)
{
    Model& m = model();
    // Doublet and triplet A go to the phase search, triplet C and quadruplet B to both
    // dispersions; what remains, triplet B and quadruplet A, matches the horizontal one.
    if (IsPhaseSearch(kind)) return RunSearchConditionsDialog(*this, m);
    if (MatchesBothDispersions(kind)) return RunDispersionXZConditionsDialog(*this, m, kind);
    return RunDispersionXConditionsDialog(*this, m, kind);
}

void W::RunMultiplet(MultipletKind kind, bool again)
{
    Model& m = model();
    m.State.DisplayKind = DisplayKind::Cleared;
    RedrawPanes(false);
    if (!again) {
        ResultFlags& valid = m.State.ResultValid;
        valid[Result::Lattice] = valid[Result::Matrices] = valid[Result::Twiss] = false;
        // An empty optional differs from every kind, so the very first run takes this branch as
        // well as a change of kind.
        if (solutions_ != kind) {
            // The first run of a kind starts from an empty memory and the kind's own defaults. The blank units
            // left behind are no checked lattice, whatever the dialog's answer.
            solutions_.reset();
            ClearUnitsFrom(m, 1);
            PutAnalyticBoundaryConditions(m, DefaultAnalyticBoundaryConditions(kind));
            m.State.LatticeCheckedOk = false;
            EnableCommands();
        }
        // After a change of kind solutions_ is still empty here, so a cancelled dialog makes the
        // next run start from the defaults again. When the same kind is run again, Cancel keeps
        // its solutions within reach of "Choose another solution".
        if (!AskConditions(kind)) {
            m.State.DisplayKind = DisplayKind::AnalyticInputPage;
            RedrawPanes(false);
            return;
        }
        ComputeAnalyticSolutions(m, kind);
    }
    TableView& view = tableView();
    PageCell cursor = AnalyticSolutionTable::PageCellOf(1, 1);
    if (IsPhaseSearch(kind)) {
        const int best = BestAnalyticSolution(m);
        const AnalyticSolutionTable table = SolutionTableOf(kind);
        // Numbers count from 201 and run down a column before moving to the next. If a table had
        // 20 rows, number 245 would have offset 44: column 44 / 20 + 1 = 3 and row 44 % 20 + 1 =
        // 5.
        cursor = AnalyticSolutionTable::PageCellOf((best - 201) / table.Rows + 1, (best - 201) % table.Rows + 1);
    }
    // A page of candidates is no lattice, even if a module was built from it before. Cleared ahead
    // of EnableCommands, which reads it.
    m.State.LatticeCheckedOk = false;
    solutions_ = kind;
    EnableCommands();
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    m.State.DisplayKind = SolutionPageOf(kind);
    ResetView(view);
    // Set after ResetView so that the reset cannot undo it. Anchor and cursor are equal, which
    // selects a single cell.
    view.CursorRow = view.AnchorRow = cursor.Row;
    view.CursorColumn = view.AnchorColumn = cursor.Column;
    RedrawPanes(false);
    SetActionCode(m.State, ActionCodeOf(kind));
}

void W::DoubleClick(TablePane pane, bool right)
{
    const Model& m = model();
    if (const std::optional<MultipletKind> kind = SolutionPageKind(m.State.DisplayKind)) {
        // On a solution page other double-clicks end here without effect and do not reach the base
        // class.
        if (pane == TablePane::Body && !right) TakeSolution(*kind);
        return;
    }
    // Elsewhere only the dialogs of a unit's matrices: no cell of this mode is edited in place.
    const std::optional<TableKind> table = DescribeTable(m);
    if (table && table->Detail != LineDetail::None) TModeWindow::DoubleClick(pane, right);
}

void W::TakeSolution(MultipletKind kind)
{
    Model& m = model();
    TableView& view = tableView();
    const std::optional<int> slot = SolutionTableOf(kind).SlotOfPageCell(view.CursorRow, view.CursorColumn);
    // The test for an empty slot must stand first, as the second test dereferences it. On "No
    // solution" the page and the model stay as they are.
    if (!slot || SolutionMarkAt(m, *slot) != SolutionMark::Valid) {
        platform::ShowMessage(*this, "INFORMATION", "No solution", platform::Icon::Information);
        return;
    }
    // solutions_ is left alone, so the page can be called up again to take another candidate.
    BuildThinLensModule(m, kind, *slot);
    view.AnchorRow = view.CursorRow;
    view.AnchorColumn = view.CursorColumn;
    ResultFlags& valid = m.State.ResultValid;
    // Set before the Twiss table is opened; RunMultiplet had cleared these three flags.
    valid[Result::Lattice] = valid[Result::Matrices] = valid[Result::Twiss] = true;
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    EnableCommands();
    Perform(C::TableTwiss);
}

}  // namespace kesta::ui
