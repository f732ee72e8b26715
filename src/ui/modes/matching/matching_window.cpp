/*
 * Runs the matching window in two states, with and without a prompt. Choosing variables or
 * boundary conditions shows a table and opens the prompt, which greys the matching commands;
 * double clicks then change cells, routed by the table on show and the mouse button. The prompt's
 * button, or leaving the window, passes the table to the matching data through TakePrompted, which
 * refuses while a variable lies outside its limits. The minimisation window works on what was
 * collected, and going back to the line window clears the labels, stores the lattice and closes.
 */
#include "ui/modes/matching/matching_window.h"

#include <fmt/format.h>

#include "core/files/snapshots.h"
#include "core/matching/boundary_table.h"
#include "core/matching/match_cells.h"
#include "core/matching/match_parameters.h"
#include "core/matching/match_variables.h"
#include "core/matching/matched_optics.h"
#include "core/model/families.h"
#include "core/model/points.h"
#include "platform/canvas.h"
#include "platform/message_box.h"
#include "platform/pane.h"
#include "ui/common/commands.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/graphs/dispersion_graph.h"
#include "ui/graphs/twiss_graph.h"
#include "ui/modes/matching/matching_dialogs.h"
#include "ui/modes/matching/minimisation_window.h"
#include "ui/tables/table_view.h"
#include "ui/windows/shared_menus.h"

namespace kesta::ui {

using platform::Buttons;
using platform::Icon;
using platform::ShowMessage;

/// The "Params" strip: one button that ends the choice of variables or the entry of boundary conditions. It lies in the
/// empty strip under the table, where it covers neither a status cell nor the table and its scroll bars.
class TMatchPrompt : public platform::Pane {
public:
    static constexpr int Width = 2 * LayoutStep200 - LayoutStep25, Height = LayoutStep20 + LayoutStep10;
    static constexpr int Left = ScreenWidth - Width - LayoutStep10,
                         Top = 3 * LayoutStep200 + LayoutStep50 + LayoutStep40;

    TMatchPrompt(TNumericalMatchingWindow& window, MatchPrompted purpose)
        : Pane(window, platform::PlaceAt(Left, Top, Width, Height), true), window_(window), purpose_(purpose)
    {
    }

    MatchPrompted Purpose() const { return purpose_; }

protected:
    void Paint(platform::Canvas& canvas) override
    {
        canvas.Select(PaleGreyBrush);
        canvas.Select(platform::NullPen);
        canvas.Rectangle(Bounds());
        canvas.Select(ScreenFont1);
        canvas.SetTextColor(Rgb(0x000000));
        canvas.SetTransparentText();
        canvas.Text(platform::Rect{LayoutStep4, ButtonTop, ButtonLeft - LayoutStep4, ButtonTop + ButtonHeight},
                    "Params", platform::Align::Left);
        DrawFace(canvas, !pressed_);
    }

    // The left button must go down on the face and come up on it to count. Releasing elsewhere
    // lifts the face again and does nothing more.
    void Mouse(const platform::MouseEvent& event) override
    {
        if (event.Button != platform::MouseButton::Left) return;
        const bool inside = event.X >= ButtonLeft && event.X < ButtonLeft + ButtonWidth && event.Y >= ButtonTop &&
                            event.Y < ButtonTop + ButtonHeight;
        if (event.Action == platform::MouseAction::Press && inside) {
            pressed_ = true;
            // Captured, so that the release arrives here even when the pointer has left the pane;
            // without it the face could stay pressed.
            CaptureMouse();
            Invalidate();
        } else if (event.Action == platform::MouseAction::Release && pressed_) {
            // State and capture are put right before the window is told, because nothing of this
            // pane may be touched after PromptFinished has deleted it.
            pressed_ = false;
            ReleaseMouse();
            Invalidate();
            if (inside) window_.PromptFinished();  // may delete this pane
        }
    }

private:
    static constexpr int ButtonLeft = LayoutStep100 - LayoutStep20, ButtonWidth = LayoutStep200;
    static constexpr int ButtonTop = LayoutStep2, ButtonHeight = Height - 2 * LayoutStep2;

    void DrawFace(platform::Canvas& canvas, bool released) const
    {
        const platform::Rect face{ButtonLeft, ButtonTop, ButtonLeft + ButtonWidth, ButtonTop + ButtonHeight};
        canvas.Fill(face, SilverBrush);
        DrawBevel(canvas, face.Left, face.Top, ButtonWidth, ButtonHeight, released);
        canvas.SetTextColor(Rgb(0x000000));
        canvas.SetTransparentText();
        canvas.Select(ScreenFont4);
        const int shift = released ? 0 : LayoutStep2;
        canvas.Text(platform::Rect{face.Left + shift, face.Top + shift, face.Right + shift, face.Bottom + shift},
                    "Press when finished", platform::Align::Centre);
    }

    TNumericalMatchingWindow& window_;
    // Fixed on opening; TakePrompted goes by it to decide which table to read.
    MatchPrompted purpose_;
    bool pressed_ = false;
};

namespace {

using W = TNumericalMatchingWindow;
using T = MenuTable<W>;
using C = ui::Command;
using M = MatchingCommand;

/// The commands that the prompt greys; Back, Quit, Copy and Help stay.
constexpr int GreyedWhilePrompting[] = {106, 107, 621, 622, 623, 624, 625, 131, 132, 133, 134, 161,
                                        165, 166, 171, 172, 173, 174, 175, 181, 182, 183, 186};

/// The absolute column of a screen column of the table.
int AbsoluteColumn(const TableView& view)
{
    // The first three columns stand still and the rest scroll. With LeftColumn 3, screen column 5
    // is column 5 + 3 - 1 = 7 of the table, while screen column 2 remains 2.
    return view.CursorColumn >= 4 ? view.CursorColumn + view.LeftColumn - 1 : view.CursorColumn;
}

}  // namespace

const MenuTable<W>& W::Menu()
{
    static const T table{{
        BackOptionsPopup<W>(static_cast<int>(M::BackToLine), "Back to Line Window\tF9", "F9", &W::CMBackToLine),
        T::Popup("File",
                 {
                     T::Item(C::Save, "&Save\tCtrl+S", "Ctrl+S", &W::CMSave),
                     T::Item(C::SaveAs, "Save&As...\tCtrl+A", "Ctrl+A", &W::CMSaveAs),
                 }),
        T::Popup("Minimisation",
                 {
                     T::Item(M::ChooseVariables, "Choice of variables...", "", &W::CMChooseVariables),
                     T::Item(M::BoundaryConditions, "Boundary conditions..", "", &W::CMBoundaryConditions),
                     T::Item(M::Steps, "Steps...", "", &W::CMSteps),
                     T::Item(M::StartMinimisation, "Start minimisation...", "", &W::CMStartMinimisation),
                     T::Item(M::ShowLinks, "Show variables and links", "", &W::CMShowLinks),
                 }),
        T::Popup(
            "Tables",
            JoinedItems<W>({{
                                T::Item(C::TableLatticeElements, "Lattice elements", "", &W::CMTableLatticeElements),
                                T::Item(C::TableMatrices, "Matrices", "", &W::CMTableMatrices),
                                T::Item(C::TableTwiss, "TWISS parameters\tCtrl+D", "Ctrl+D", &W::CMTableTwiss),
                                T::Item(C::TableGeometry, "Geometry", "", &W::CMTableGeometry),
                                T::Separator(),
                            },
                            FindItems<W>()})),
        T::Popup("Graphs",
                 {
                     T::Item(C::GraphTwiss, "Twiss parameters\tCtrl+T", "Ctrl+T", &W::CMGraphTwiss),
                     T::Item(166, "Normalised dispersion", "", &W::CMGraphNormalisedDispersion),
                 }),
        T::Popup("Output", JoinedItems<W>({PrintItems<W>(),
                                           {
                                               T::Separator(),
                                               T::Item(C::WriteExportFile, "&Write export file...\tCtrl+W", "Ctrl+W",
                                                       &W::CMWriteExportFile),
                                               T::Separator(),
                                               CopyItem<W>(),
                                           }})),
        HelpPopup<W>(),
    }};
    return table;
}

TNumericalMatchingWindow::TNumericalMatchingWindow(Session& session, std::string_view title)
    : TModeWindow(session, title)
{
    Menu().Install(*this);
    Model& m = model();
    // On the first entry the wanted values are the optics as they stand.
    if (!m.State.ResultValid[Result::MatchTargets]) {
        // The order matters: the table is first written from the model and the wanted values are
        // then taken from the table, so both start from the same numbers.
        FillMatchTargetTable(m);
        ReadMatchTargetTable(m);
    }
    RedrawPanes(false);
}

// Defined here, where TMatchPrompt is complete: the header only declares it, and unique_ptr needs
// the full type to delete the prompt.
TNumericalMatchingWindow::~TNumericalMatchingWindow() = default;

void W::Command(int command)
{
    Menu().Run(*this, command);
    // A command such as CMBackToLine may have closed the window, whose menu and status are then
    // left alone. Otherwise the greying is set afresh, by whether a prompt is open.
    if (!IsClosing()) {
        UpdateMenu();
        RedrawStatus();
    }
}

void W::EnableCommands(bool enabled)
{
    for (const int command : GreyedWhilePrompting) EnableCommand(command, enabled);
}

void W::OpenPrompt(MatchPrompted purpose)
{
    // Replaces a prompt that is still standing, so there is at most one, and its purpose is
    // recorded with it.
    prompt_ = std::make_unique<TMatchPrompt>(*this, purpose);
    prompt_->Invalidate();
    EnableCommands(false);
}

void W::ShowMatchingPage()
{
    Model& m = model();
    m.State.DisplayKind = DisplayKind::MatchingPage;
    ResetView(tableView());
    RedrawPanes(false);
}

void W::CMChooseVariables()
{
    Model& m = model();
    // DoubleClick goes by the table on show, so putting up this one is what lets its cells be
    // marked as variables and links.
    m.State.DisplayKind = TableOf(Result::LineTwissInput);
    ResetView(tableView());
    RedrawPanes(false);
    SetActionCode(m.State, "MV");
    OpenPrompt(MatchPrompted::Variables);
}

void W::PromptFinished()
{
    // On refusal the table, the prompt and the greyed commands all stay, so that the user can
    // change the marks and press again.
    if (!TakePrompted()) return;
    Invalidate();
    ShowMatchingPage();
    EnableCommands(true);
    RedrawStatus();
}

// Shared by the prompt's button and CMBackToLine. Without a prompt there is nothing to take and
// the answer is false, which is why CMBackToLine asks PromptOpen first.
bool W::TakePrompted()
{
    if (prompt_ == nullptr) return false;
    // By what the prompt was opened for: a command that sets the action code meanwhile, such as a title typed over
    // the table, does not change it.
    if (prompt_->Purpose() == MatchPrompted::Targets) {
        ReadMatchTargetTable(model());
    } else if (!CollectVariables()) {
        RedrawPanes(true);
        return false;
    }
    // Destroys the pane whose mouse handler may have made this call, so it comes after the last
    // use of the prompt.
    prompt_.reset();
    return true;
}

bool W::CollectVariables()
{
    Model& m = model();
    Matching& matching = m.Matching;
    // The list is collected anew at each attempt, so pressing the button again after a refusal
    // takes the marks as they are then.
    CollectMatchVariables(matching, m.Lattice);
    for (int n = 1; n <= matching.MatchVarCount; ++n) {
        const MatchVariable& variable = matching.MatchVariables[n];
        // The check is given one variable at a time: a result of 0 then means that this variable
        // is within its limits, and each one outside gets its own question.
        if (LastMatchVariableOutOfRange(m.Lattice, std::span(&variable, 1)) == 0) continue;
        const std::string caption =
            fmt::format("WARNING: Parameter {:2} out of range at line{:3}", n, variable.Cell.Unit);
        if (ShowMessage(*this, caption,
                        "Would you like the routine to edit the parameter to bring it just inside the permitted range?",
                        Icon::Question, Buttons::YesNo) == platform::Answer::Yes) {
            // This changes the model at once. Variables already brought inside stay so even if a
            // later one is declined and the method returns false.
            ClampMatchVariable(m, n);
            (void)RecomputeMatchedOptics(m);  // the table shows the optics of the clamped value as they come
            continue;
        }
        ShowMessage(*this, "ACTION",
                    "In order to continue, either the limits must be increased, or the variable be deselected.",
                    Icon::Warning);
        TableView& view = tableView();
        ResetView(view);
        // The refused variable's unit becomes the one selected line and the top row, so it is in
        // sight however far the table was scrolled.
        view.SelectedFirstLine = view.SelectedLastLine = view.TopRow = variable.Cell.Unit;
        view.SelectedFirstColumn = view.SelectedLastColumn = 0;
        return false;
    }
    return true;
}

void W::CMBoundaryConditions()
{
    Model& m = model();
    if (!RunBoundaryConditionsDialog(*this, m)) return;
    // The dialog has just stored new conditions, so labels and table are made again before the
    // table is shown.
    PrepareBoundaryLabels(m);
    FillMatchTargetTable(m);
    m.State.DisplayKind = TableOf(Result::MatchTargets);
    ResetView(tableView(), 4);
    RedrawPanes(false);
    // From here on the constructor keeps the wanted values instead of filling them from the optics
    // at the next entry.
    m.State.ResultValid[Result::MatchTargets] = true;
    SetActionCode(m.State, "MC");
    m.Start.TwissStartUnit = 1;
    m.Start.TwissStartValues = GetTwissPoint(m.Twiss, 1);
    OpenPrompt(MatchPrompted::Targets);
}

void W::CMSteps()
{
    if (RunStepsDialog(*this, model())) SetActionCode(model().State, "MS");
}

void W::CMStartMinimisation()
{
    Model& m = model();
    if (m.Matching.MatchVarCount == 0) {
        ShowMessage(*this, "NO ACTION", "No matching variables have been chosen.", Icon::Information);
        return;
    }
    OpenMinimisationWindow(*this, session());
}

void W::CMShowLinks()
{
    RunLinksDialog(*this, model());
    SetActionCode(model().State, "ML");
}

void W::CMGraphNormalisedDispersion()
{
    OpenNormalisedDispersionGraph(*this, session());
}

void W::CMBackToLine()
{
    // The marks or the wanted values on show are taken as the prompt's button takes them, so that no count of
    // variables outlives the window without the variables it counts; a variable outside its limits keeps the
    // window open with its line selected.
    if (PromptOpen() && !TakePrompted()) return;
    Model& m = model();
    ClearBoundaryLabels(m);
    FinishMatchRun(m);
    // The line window's way back to the main window reads this copy, which so keeps the match.
    for (int run = 1; run <= m.Snapshots.RunRecordCount; ++run) EraseTempLattice(m, RunSnapshot(run));
    // The run copies are erased first, with the old count still in place; then the study copy is
    // written and the count restarts at 1.
    SaveTempLattice(m, Snapshot::Study);
    m.Snapshots.RunRecordCount = 1;
    m.OffAxis.EquilibriumOrbitCount = 1;
    // Entry 1 takes the phase advances at the line's exit, to go with the count of 1 just set.
    auto& first = m.OffAxis.EquilibriumOrbitStore[1];
    first.PhaseAdvanceX = m.Twiss.MuX[m.Lattice.EndSlot()];
    first.PhaseAdvanceZ = m.Twiss.MuZ[m.Lattice.EndSlot()];
    SetActionCode(m.State, "MM");
    SetMode(m.State, Mode::Line);
    m.State.DisplayKind = TableOf(Result::Twiss);
    ResetView(tableView());
    Close();
}

void W::DoubleClick(TablePane pane, bool right)
{
    Model& m = model();
    const DisplayKind kind = m.State.DisplayKind;
    if (pane == TablePane::ColumnHeadings ||
        (kind != TableOf(Result::LineTwissInput) && kind != TableOf(Result::MatchTargets))) {
        if (!right) TModeWindow::DoubleClick(pane, right);
        return;
    }
    const int line = tableView().TopRow + tableView().CursorRow - 1;
    const int column = AbsoluteColumn(tableView());
    if (kind == TableOf(Result::MatchTargets)) {
        if (!right) BoundaryCellAction(line, column);
    } else if (right) {
        LinkCellAction(line, column);
    } else {
        VariableCellAction(line, column);
    }
}

void W::VariableCellAction(int line, int column)
{
    Model& m = model();
    if (line < 1 || line > std::min(m.Lattice.UnitCount, MaxMatchUnits)) return;
    if (column >= 4 && column <= 10) {
        // Columns 4 to 10 are the parameters 1 to 7: column 4 is the length, column 9 the gradient
        // and column 10 the position.
        const MatchCell cell{line, static_cast<MatchParameter>(column - 3)};
        if (ToggleMatchVariable(m.Matching, m.Lattice, cell) == CellRefusal::TooManyVariables) {
            ShowMessage(*this, "STOP", "Too many variables.  The maximum number of matching variables is 24.",
                        Icon::Stop);
        }
    } else if (column >= 11 && column <= 18) {
        EditCell();
        // What now stands for this unit is passed on to the units of the same name, so it must
        // follow the edit.
        PropagateMatchCellsToSameNamed(m.Matching.Cells, m.Lattice, line);
    }
    RedrawPanes(true);
}

void W::LinkCellAction(int line, int column)
{
    Model& m = model();
    // Column 10, the position, can be a variable but not a link, so the range ends one column
    // earlier than in VariableCellAction.
    if (line < 1 || line > std::min(m.Lattice.UnitCount, MaxMatchUnits) || column < 4 || column > 9) return;
    const MatchCell cell{line, static_cast<MatchParameter>(column - 3)};
    switch (CheckMatchLink(m.Matching, m.Lattice, cell)) {
        case CellRefusal::None: break;
        case CellRefusal::NotFree:
            ShowMessage(*this, "NOT FREE",
                        "This variable is not 'Free'.  First deselect variable, then reselect it as a LINK with RH "
                        "mouse button.");
            return;
        case CellRefusal::Incompatible:
            ShowMessage(*this, "INCOMPATIBLE",
                        "These variables are incompatible for linking.  You can link pairs of drifts, bending "
                        "angles, edge angles and gradients.");
            return;
        case CellRefusal::ExistingLink:
            ShowMessage(*this, "EXISTING LINK",
                        "Prior variable is ALREADY linked and cannot be linked a second time.  Each variable can "
                        "have only ONE LINK.");
            return;
        default: return;
    }
    // With no variable chosen there is nothing to link to, and the right double click selects the
    // cell as the first variable instead.
    if (m.Matching.MatchVarCount == 0) {
        // `CheckMatchLink` has refused a cell that is not available, and no variable is chosen yet.
        (void)ToggleMatchVariable(m.Matching, m.Lattice, cell);
    } else if (const std::optional<double> ratio =
                   AskLinkRatio(*this, m.Matching.MatchVarCount, cell.Parameter == MatchParameter::Length)) {
        // Reached only with a ratio in hand; cancelling the dialog, which named the last variable
        // by its number, links nothing.
        LinkMatchCell(m.Matching, m.Lattice, cell, *ratio);
    }
    RedrawPanes(true);
}

void W::BoundaryCellAction(int line, int column)
{
    Model& m = model();
    if (line < 1 || line > MatchTargetRowCount || column < 4 || column > 7) return;
    const int row = (line - 1) % 3;  // 0 "Exist", 1 "Wantd", 2 "Wght"
    if (row == 0) return;
    // The entry point's weights and, for the rows 25 to 30, its wanted values are not used.
    if (column == 4 && (row == 2 || line == 26 || line == 29)) return;
    const auto& relation = m.Matching.Conditions.MatchRelationFlags;
    if (relation[0] && (line == 2 || line == 8)) return;
    if ((relation[1] || relation[2]) && (line == 5 || line == 11)) return;
    if (relation[3] && (line == 2 || line == 5 || line == 14 || line == 17)) return;
    EditCell();
    RedrawPanes(true);
}

}  // namespace kesta::ui
