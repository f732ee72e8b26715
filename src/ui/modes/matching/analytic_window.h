// The window of the analytic-matching mode: a thin-lens doublet, triplet or quadruplet that carries given Twiss
// functions into wanted ones, chosen from a page of candidate modules and then the lattice in memory.
#pragma once

#include <optional>
#include <string_view>

#include "core/matching/analytic_table.h"
#include "ui/common/menu_table.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

/// The commands of the analytic-matching window's menu that the other modes do not have.
enum class AnalyticCommand {
    BackToMain = 700,
    Doublet = 721,
    TripletA = 722,
    TripletB = 723,
    TripletC = 724,
    QuadrupletA = 725,
    QuadrupletB = 726,
    ChooseAnotherSolution = 731,
};

/// "ANALYTIC MATCHING". A kind's first run clears the memory and offers its default boundary conditions; later
/// runs of the same kind offer the last ones. A double-click on a cell that holds a module builds it and shows its
/// Twiss table; "Back to Main Window" keeps it as the lattice.
class TAnalyticMatchingWindow : public TModeWindow {
public:
    TAnalyticMatchingWindow(Session& session, std::string_view title);

    void CMBackToMain();
    void CMDoublet() { RunMultiplet(MultipletKind::Doublet); }
    void CMTripletA() { RunMultiplet(MultipletKind::TripletA); }
    void CMTripletB() { RunMultiplet(MultipletKind::TripletB); }
    void CMTripletC() { RunMultiplet(MultipletKind::TripletC); }
    void CMQuadrupletA() { RunMultiplet(MultipletKind::QuadrupletA); }
    void CMQuadrupletB() { RunMultiplet(MultipletKind::QuadrupletB); }
    /// The page of the solutions in memory again, without a dialog; nothing while there are none.
    void CMChooseAnotherSolution();

protected:
    void Command(int command) override;
    /// On a solution page the cursor's cell is taken; the matrix tables open their dialogs as everywhere.
    void DoubleClick(TablePane pane, bool right) override;
    void UpdateMenu() override { EnableCommands(); }

private:
    static const MenuTable<TAnalyticMatchingWindow>& Menu();

    /// The lattice's commands follow the check of the lattice: grey while a solution page stands in its place.
    void EnableCommands();
    /// A kind's boundary conditions, its solutions and their page; with `again`, the page of those in memory.
    void RunMultiplet(MultipletKind kind, bool again = false);
    bool AskConditions(MultipletKind kind);
    /// The module of the cell under the cursor becomes the lattice, or "No solution".
    void TakeSolution(MultipletKind kind);

    /// The kind whose solutions are in memory: at most one at a time.
    std::optional<MultipletKind> solutions_;
};

}  // namespace kesta::ui
