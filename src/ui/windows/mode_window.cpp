/*
 * Joins the table view, the model and the panes of a mode window. Mouse and keys go from the panes
 * to the table controller, which moves the cursor and selection in the view and calls back here to
 * paint cells, lines or whole panes. Painting reads the model and view afresh, either when a pane
 * asks for it or at once through a canvas drawn on the pane. The remaining methods edit cells and
 * the title, and serve the push buttons, several of which pass a command to Perform.
 */
#include "ui/windows/mode_window.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/aids/magnet_cost_chart.h"
#include "ui/aids/scatterer_pages.h"
#include "ui/common/commands.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"
#include "ui/common/matrix_dialogs.h"
#include "ui/common/messages.h"
#include "ui/tables/cell_editing.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/solution_pages.h"
#include "ui/tables/table_navigation.h"
#include "ui/tables/table_painting.h"
#include "ui/windows/help_pages.h"
#include "ui/windows/mode_panes.h"
#include "ui/windows/module_sketches.h"
#include "ui/windows/results_summary.h"
#include "ui/windows/status_panel.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Dialog;
using platform::PlaceAt;

constexpr int S10 = LayoutStep10, S20 = LayoutStep20, S40 = LayoutStep40, S50 = LayoutStep50, S60 = LayoutStep60,
              S100 = LayoutStep100, S200 = LayoutStep200, S500 = LayoutStep500;

// FootY and RightX repeat the values in mode_panes.cpp and must stay equal to them: the buttons
// placed here line up with the scroll bars there, and ModePanes::Place tells by RightX which
// buttons to shift.
constexpr int FootY = 3 * S200 + S50 + S20;
constexpr int RightX = 2 * S500 - S10;
constexpr int AutoScrollTimer = 1;

/// The kinds whose body is a picture rather than cells.
bool ShowsNoCells(DisplayKind kind)
{
    // The range test rests on the order of DisplayKind: a kind inserted between ScattererLayout
    // and FlatApproximation counts as a picture too.
    const int k = static_cast<int>(kind);
    return k == 26 || (k >= static_cast<int>(DisplayKind::ScattererLayout) &&
                       k <= static_cast<int>(DisplayKind::FlatApproximation));
}

// Keys without a meaning for the table give none, and KeyDown then ignores them.
std::optional<TableKey> TableKeyOf(platform::Key key)
{
    using platform::Key;
    switch (key) {
        case Key::Enter: return TableKey::Enter;
        case Key::Left: return TableKey::Left;
        case Key::Right: return TableKey::Right;
        case Key::Up: return TableKey::Up;
        case Key::Down: return TableKey::Down;
        case Key::PageUp: return TableKey::PageUp;
        case Key::PageDown: return TableKey::PageDown;
        case Key::Home: return TableKey::Home;
        case Key::End: return TableKey::End;
        default: return std::nullopt;
    }
}

}  // namespace

TModeWindow::TModeWindow(Session& session, std::string_view title)
    : Window(title, ClientHeight), session_(session), caption_(title), controller_(session.Model, session.View, *this)
{
    RefreshTitle();
    SetBackground(SilverBrush);
    // The window is 1024 wide until it is laid out on the screen.
    FitView(session.View, 7);
    // Made last, because ModePanes calls back into this window for behaviours, button faces and
    // the fitted view. Whatever runs earlier in the constructor must not touch panes_.
    panes_ = std::make_unique<ModePanes>(*this);
}

// Defined here, where ModePanes is a complete type, as deleting it through its owning pointer
// requires.
TModeWindow::~TModeWindow() = default;

int TModeWindow::LayoutWidth(int available) const
{
    // Whole cells: the window is drawn a little smaller rather than leave most of a cell unused, so that a
    // 1920 x 1080 screen shows both planes of the Twiss table side by side.
    const int widest = platform::WidestLayout(available);
    // With a ScreenWidth of 1024 and a step of 100, a widest layout of 1900 leaves 876, so 8 more
    // columns and a width of 1824, if MaxValueColumns allows them. A narrower screen gives a
    // negative count, which the next line turns into 0.
    const int columns = std::min(MaxValueColumns - 7, (widest - ScreenWidth) / LayoutStep100);
    return ScreenWidth + std::max(0, columns) * LayoutStep100;
}

void TModeWindow::Resized()
{
    // The reverse of LayoutWidth: at 1824 the extra 800 makes 8 columns beside the basic 7. The
    // view is fitted first, because the range and page step of the column bar are worked out from
    // it.
    const int extra = Width() - ScreenWidth;
    TableView& view = tableView();
    FitView(view, 7 + extra / LayoutStep100);
    panes_->Place(extra);
    panes_->Columns.SetRange(0, LastColumnPosition(view));
    panes_->Columns.SetSteps(1, ColumnPageStep(view));
    panes_->Columns.SetPosition(view.LeftColumn - 1);
}

// The panes.

ModePane::Behaviour TModeWindow::StatusBehaviour()
{
    // The fill wipes the whole strip, so captions, status panel and selection box must all follow
    // it. RedrawStatus and ShowCurrentCell later repaint just their own parts.
    return {[this](platform::Canvas& canvas) {
                canvas.Fill(canvas.Bounds(), SilverBrush);
                PaintSelectionCaptions(canvas, model());
                PaintStatusPanel(canvas, model());
                PaintSelectionBox(canvas, SelectionText(model(), tableView(), CursorCellText()));
            },
            nullptr, nullptr};
}

ModePane::Behaviour TModeWindow::TitleBehaviour()
{
    return {[this](platform::Canvas& canvas) { PaintTableTitleBlock(canvas, model()); },
            [this](const platform::MouseEvent& event) {
                // A left press alone can open the title editor; TitlePressed then decides by
                // position and page.
                if (event.Action == platform::MouseAction::Press && event.Button == platform::MouseButton::Left) {
                    TitlePressed(event.X, event.Y);
                }
            },
            nullptr};
}

ModePane::Behaviour TModeWindow::CornerBehaviour()
{
    return {[this](platform::Canvas& canvas) { PaintCornerCaptions(canvas, model()); }, nullptr, nullptr};
}

ModePane::Behaviour TModeWindow::TableBehaviour(TablePane pane)
{
    // The three table panes share these functions, and each copy carries its own pane so that the
    // controller knows where an event came from.
    return {[this, pane](platform::Canvas& canvas) { PaintTablePane(canvas, pane); },
            [this, pane](const platform::MouseEvent& event) { TableMouse(pane, event); },
            [this, pane](int id) {
                if (id == AutoScrollTimer) controller_.Tick(pane);
            }};
}

void TModeWindow::PaintTablePane(platform::Canvas& canvas, TablePane pane)
{
    // Serves both the panes' own painting and the direct redraws. The general table painter comes
    // first, and a page that belongs to the present display kind is then painted over it.
    const Model& m = model();
    const TableView& view = tableView();
    switch (pane) {
        case TablePane::ColumnHeadings: PaintColumnHeadings(canvas, m, view); break;
        case TablePane::UnitColumn:
            PaintUnitColumn(canvas, m, view);
            if (m.State.DisplayKind == DisplayKind::AnalyticInputPage) PaintModuleList(canvas);
            // Solution pages have a legend beside them here, while their cells are painted in the
            // body.
            if (SolutionPageKind(m.State.DisplayKind)) PaintSolutionLegend(canvas);
            if (m.State.DisplayKind == DisplayKind::MagnetCostPage) PaintPriceChartText(canvas);
            break;
        case TablePane::Body:
            // The results summary is handed over as a function, so that the table painter decides
            // when to draw it.
            PaintTableBody(canvas, m, view, [&m, &view](platform::Canvas& c) { PaintResultsSummary(c, m, view); });
            if (m.State.DisplayKind == DisplayKind::WelcomePage) PaintWelcomePage(canvas);
            if (m.State.DisplayKind == DisplayKind::MatchingPage) PaintMatchingHelpPage(canvas);
            if (m.State.DisplayKind == DisplayKind::AnalyticInputPage) PaintModuleSketches(canvas);
            if (const auto kind = SolutionPageKind(m.State.DisplayKind)) PaintSolutionPage(canvas, m, view, *kind);
            if (m.State.DisplayKind == DisplayKind::MagnetCostPage) PaintPriceChart(canvas);
            if (m.State.DisplayKind == DisplayKind::ScattererLayout) PaintNozzleLayout(canvas);
            if (m.State.DisplayKind == DisplayKind::FieldDistribution) PaintFieldDistributionPage(canvas, m.Scatterer);
            if (m.State.DisplayKind == DisplayKind::ScattererShape) PaintScattererShapePage(canvas, m.Scatterer);
            break;
    }
}

void TModeWindow::TableMouse(TablePane pane, const platform::MouseEvent& event)
{
    using platform::MouseAction;
    using platform::MouseButton;
    const PanePoint point{event.X, event.Y};
    ModePane& place = panes_->Of(pane);
    switch (event.Action) {
        case MouseAction::Press:
            if (event.Button == MouseButton::None) return;
            // With the mouse captured, a drag that leaves the pane still sends its moves and its
            // release here.
            place.CaptureMouse();
            controller_.Press(pane, point, event.Button == MouseButton::Right);
            break;
        case MouseAction::Move: controller_.Move(pane, point); break;
        case MouseAction::Release:
            place.ReleaseMouse();
            controller_.Release(pane, point);
            break;
        case MouseAction::DoubleClick:
            // The first click of the pair has set the cursor; this one acts on it.
            place.ReleaseMouse();
            // The drag begun by the first click is ended before a dialog opens, so that the
            // controller does not go on selecting afterwards.
            if (controller_.Dragging()) controller_.Release(pane, point);
            DoubleClick(pane, event.Button == MouseButton::Right);
            break;
    }
}

std::vector<ButtonFace> TModeWindow::ButtonFaces()
{
    // Wraps a fixed text as the function that ButtonFace::Released expects; the unit count gives a
    // function of its own instead, which reads the model.
    const auto text = [](std::string value) { return [value] { return value; }; };
    const platform::Color black = Rgb(0x000000), red = Rgb(0xff0000);
    const int small = S20 + S10;
    // The fields follow ButtonFace: place, face width and height, raised text, sunken text,
    // colour, alignment, shift and action. The last two faces are higher than their panes, so
    // their lower edge is not seen.
    std::vector<ButtonFace> faces{
        {PlaceAt(S40 + S50, FootY, S200, S20), S200, S20, text(fmt::format("KESTA Version No. {:4.1f}", 3.5)),
         "Synchrotron Design", black, Align::Centre, false, [this] { Perform(ui::Command::About); }},
        {PlaceAt(S40, FootY, S50, S20), S50, S20, [this] { return fmt::format("{:4}", model().Lattice.UnitCount); },
         "5000", black, Align::Centre, false, nullptr},
        {PlaceAt(0, S100 - S10, S40, S60), S40, S60, text("Quit"), "Quit", red, Align::Centre, true,
         [this] { Perform(ui::Command::Quit); }},
        {PlaceAt(0, S100 + S50, S40, S40), S40, S40, text("Grid"), "Grid", black, Align::Centre, true,
         [this] {
             // The grid belongs to the table panes, so a partial redraw is enough.
             model().Settings.GridOn = !model().Settings.GridOn;
             RedrawPanes(true);
         }},
        {PlaceAt(RightX, S100 + S50 + S20, small, S20), small, S20, text("Top"), "Top", black, Align::Left, false,
         [this] { TopOrEnd(false); }},
        {PlaceAt(RightX, FootY, small, S20), small, S20, text("End"), "End", black, Align::Left, false,
         [this] { TopOrEnd(true); }},
        {PlaceAt(0, FootY, S40, S20), S40, S20, text(""), "3.5", black, Align::Centre, false, nullptr},
        {PlaceAt(RightX, S100 + S50, small, S20), small, S20, text("All"), "All", black, Align::Left, false,
         [this] { SelectAllLines(); }},
        {PlaceAt(RightX, S50 + S40, small, S60), small, S60, text("Grh"), "Grh", red, Align::Left, false,
         [this] { ShowTableGraph(); }},
        {PlaceAt(0, S200 - S10, S40, S20), S40, S40, text(""), "", black, Align::Centre, false,
         [this] { AskAccessCode(); }},
        {PlaceAt(0, S200 + S10, S40, S20), S40, S40, text(""), "", black, Align::Centre, false,
         [this] { ShowDebugWatches(); }},
    };
    return faces;
}

// The bars report positions from 0, and the controller turns the new position into a scroll of the
// view.
void TModeWindow::ColumnBarMoved()
{
    controller_.ColumnScrolled(panes_->Columns.Position());
}

void TModeWindow::RowBarMoved()
{
    controller_.RowScrolled(panes_->Rows.Position());
}

// Painting.

std::string TModeWindow::CursorCellText() const
{
    const Model& m = model();
    const TableView& view = tableView();
    // Solution pages are asked first and addressed by cursor row and column directly, without the
    // conversion to table lines used below.
    if (const auto kind = SolutionPageKind(m.State.DisplayKind)) {
        return FormatCellSolution(m, *kind, view.CursorRow, view.CursorColumn);
    }
    if (!IsTable(m.State.DisplayKind)) return "";
    return FormatCellText(m, LineOfRow(view, view.CursorRow), ColumnOfScreen(view, view.CursorColumn));
}

TModeWindow::TitleParts TModeWindow::WindowTitle() const
{
    // " \x97 " is the em dash between the parts, in the program's Windows-1252.
    constexpr std::string_view dash = " \x97 ";
    // With a file the parts read caption, dash, file name, dash, KESTA; without one the dash
    // before the name is left out, so that two dashes never meet.
    TitleParts title{.Before = caption_, .After = std::string{dash} + "KESTA"};
    const std::filesystem::path name = TitleFile().filename();
    const std::string bytes = name.string();
    // A name with * or ? is a search pattern rather than a file, and is not shown.
    if (!bytes.empty() && bytes.find_first_of("*?") == std::string::npos) {
        title.Before += dash;
        title.FileName = name;
    }
    return title;
}

std::filesystem::path TModeWindow::TitleFile() const
{
    const Model& m = model();
    // A file path can remain in the settings while no lattice is valid; the title then names no
    // file.
    return m.State.ResultValid[Result::Lattice] ? m.Settings.FilePaths[FileKind::Lattice] : std::filesystem::path{};
}

// The constructor calls this before the panes exist, so it must work from the model and caption
// alone.
void TModeWindow::RefreshTitle()
{
    const TitleParts title = WindowTitle();
    SetTitle(title.Before, title.FileName, title.After);
}

void TModeWindow::FollowView()
{
    RefreshTitle();
    const TableView& view = tableView();
    // The view counts rows and columns from 1 and the bars from 0: TopRow 1 is position 0.
    panes_->Rows.SetPosition(view.TopRow - 1);
    panes_->Columns.SetPosition(view.LeftColumn - 1);
}

void TModeWindow::RedrawPanes(bool partial)
{
    const Model& m = model();
    // Must be read before FollowView moves the bar to the view's column, or the two would always
    // agree and the headings would keep showing the old columns.
    const bool columnsStayed = panes_->Columns.Position() == tableView().LeftColumn - 1;
    FollowView();
    // A full redraw adds the status panel, title block and corner. Each canvas is closed before
    // the next pane is drawn on.
    if (!partial) {
        {
            platform::Canvas canvas = panes_->Status.Draw();
            PaintStatusPanel(canvas, m);
        }
        {
            platform::Canvas canvas = panes_->Title.Draw();
            PaintTableTitleBlock(canvas, m);
        }
        platform::Canvas canvas = panes_->Corner.Draw();
        PaintCornerCaptions(canvas, m);
    }
    for (const TablePane pane : {TablePane::ColumnHeadings, TablePane::UnitColumn, TablePane::Body}) {
        // Headings depend on the leftmost column, so a partial redraw leaves them alone while it
        // has not changed.
        if (pane == TablePane::ColumnHeadings && partial && columnsStayed) continue;
        platform::Canvas canvas = panes_->Of(pane).Draw();
        PaintTablePane(canvas, pane);
    }
    ShowCurrentCell();
}

void TModeWindow::ShowCurrentCell()
{
    // The text is made again from the present cursor, so call this after the view has moved.
    cellText_ = SelectionText(model(), tableView(), CursorCellText());
    platform::Canvas canvas = panes_->Status.Draw();
    PaintSelectionBox(canvas, cellText_);
}

void TModeWindow::RedrawStatus()
{
    platform::Canvas canvas = panes_->Status.Draw();
    PaintStatusPanel(canvas, model());
}

void TModeWindow::RedrawTitle()
{
    platform::Canvas canvas = panes_->Title.Draw();
    PaintTableTitleBlock(canvas, model());
    // The window's title names the same file as the title block, also at once after Save As.
    RefreshTitle();
}

void TModeWindow::RedrawUnitCount()
{
    platform::Canvas canvas = panes_->UnitCount->Draw();
    // Drawn raised, the face asks for its text again and so picks up the present number of units.
    panes_->UnitCount->DrawFace(canvas, true);
}

// Picks the panes that a cell touches: solution cells go to the body, name columns to the unit
// column, and value columns to the body. A framed cell is painted in both table panes, whatever
// its column.
void TModeWindow::PaintCell(int row, int column, bool highlight, bool framed)
{
    const Model& m = model();
    if (const auto kind = SolutionPageKind(m.State.DisplayKind)) {
        platform::Canvas canvas = panes_->Body.Draw();
        PaintSolutionCell(canvas, m, *kind, row, column, highlight);
        return;
    }
    // Rows off the screen are passed over, so a caller may hand on a row that has scrolled away.
    if (row < 1 || row > ScreenRows) return;
    if (column < FirstValueColumn || framed) {
        platform::Canvas canvas = panes_->UnitColumn.Draw();
        PaintUnitColumnCell(canvas, m, tableView(), row, column, highlight, framed);
    }
    if (column < FirstValueColumn && !framed) return;
    // Cells under a picture or under the results summary are left out, as painting them would
    // spoil what stands there.
    if (ShowsNoCells(m.State.DisplayKind) || IsCellInSummaryArea(m, tableView(), tableView().TopRow, column, row))
        return;
    platform::Canvas canvas = panes_->Body.Draw();
    PaintTableCell(canvas, m, tableView(), row, column, highlight, framed);
}

// The lines run across two panes, so both are painted, one canvas after the other; the summary is
// handed over because the lines may reach it.
void TModeWindow::PaintLines(int first, int last, bool highlight)
{
    const Model& m = model();
    const TableView& view = tableView();
    {
        platform::Canvas canvas = panes_->UnitColumn.Draw();
        PaintUnitColumnLines(canvas, m, view, first, last, highlight);
    }
    platform::Canvas canvas = panes_->Body.Draw();
    PaintTableLines(canvas, m, view, first, last, highlight,
                    [&m, &view](platform::Canvas& c) { PaintResultsSummary(c, m, view); });
}

// The quick counterpart of RedrawPanes while scrolling: it leaves the window title and the
// selection box untouched, and paints the headings just when the columns have moved.
void TModeWindow::Scrolled(bool columnsMoved)
{
    const TableView& view = tableView();
    panes_->Rows.SetPosition(view.TopRow - 1);
    panes_->Columns.SetPosition(view.LeftColumn - 1);
    for (const TablePane pane : {TablePane::ColumnHeadings, TablePane::UnitColumn, TablePane::Body}) {
        if (pane == TablePane::ColumnHeadings && !columnsMoved) continue;
        platform::Canvas canvas = panes_->Of(pane).Draw();
        PaintTablePane(canvas, pane);
    }
}

void TModeWindow::StartAutoScroll(TablePane pane)
{
    // The timer belongs to the pane, whose Timer function passes each tick to the controller until
    // StopAutoScroll is called for that same pane.
    panes_->Of(pane).StartTimer(AutoScrollTimer, AutoScrollPeriod);
}

void TModeWindow::StopAutoScroll(TablePane pane)
{
    panes_->Of(pane).StopTimer(AutoScrollTimer);
}

// Keys and the mouse.

void TModeWindow::CloseBox()
{
    // The close box takes the same way as the Quit button.
    Perform(Command::Quit);
}

void TModeWindow::KeyDown(const platform::KeyEvent& key)
{
    if (const auto tableKey = TableKeyOf(key.Code)) controller_.Key(*tableKey, key.Control);
}

void TModeWindow::DoubleClick(TablePane pane, bool right)
{
    const Model& m = model();
    // Headings and the right button have no double-click action.
    if (pane == TablePane::ColumnHeadings || right) return;
    const std::optional<TableKind> table = DescribeTable(m);
    if (!table) return;
    const int line = tableView().TopRow + tableView().CursorRow - 1;
    // In a table with matrix details a double click opens the matrix of the line and never the
    // cell editor. A line outside the detail range does nothing.
    if (table->Detail != LineDetail::None) {
        if (line < 1 || line > table->LastDetailLine) return;
        const int slot = table->PlaceOf(line).Slot;
        if (table->Detail == LineDetail::UnitMatrix)
            RunUnitMatrixDialog(*this, m, slot);
        else
            RunSigmaMatrixDialog(*this, m, slot);
        return;
    }
    // The first column cannot be edited.
    if (pane == TablePane::UnitColumn && tableView().CursorColumn == 1) return;
    EditCell();
}

void TModeWindow::EditCell()
{
    Model& m = model();
    // No edit comes back for a cell that cannot be changed, and no dialog opens.
    const std::optional<CellEdit> edit = BeginCellEdit(m, tableView());
    if (!edit) return;
    // Made once outside the loop, so after Retry the user finds the rejected text still there to
    // correct.
    Dialog dialog{"EDIT  CELL", {platform::Edit{101, "", edit->Text, 30, 30, platform::Holds::Text}}};
    dialog.Focus(101);
    for (;;) {
        if (dialog.Run(*this) != platform::IdOk) return;
        const std::string typed = dialog.Text(101);
        // An unchanged text is not stored, so OK without typing has no effect on the model.
        if (typed == edit->Text) return;
        const EditOutcome outcome = StoreCellText(m, *edit, typed);
        // Unreadable, NotAName and Refused each have their own message and come back to the dialog
        // on Retry; any other answer gives up the edit.
        if (outcome.Result == EditResult::Unreadable) {
            if (ShowMessageCode(*this, MessageCode::CannotDecipher, outcome.FieldName) == platform::Answer::Retry) {
                continue;
            }
            return;
        }
        if (outcome.Result == EditResult::NotAName) {
            constexpr const char* text =
                "A name has at most 12 characters, and none of  < > * % # ~ $ _ ? @ ^ ! | / { } &  "
                "which the editor gives to the units that it makes.";
            if (ShowMessage(*this, "INVALID  NAME", text, platform::Icon::Stop, platform::Buttons::RetryCancel) ==
                platform::Answer::Retry) {
                continue;
            }
            return;
        }
        if (outcome.Result == EditResult::Refused) {
            if (ShowMessage(*this, "INPUT ERROR", outcome.Message, platform::Icon::Stop,
                            platform::Buttons::RetryCancel) == platform::Answer::Retry) {
                continue;
            }
            return;
        }
        // Storing can alter more than the edited cell, so the table panes are painted again, not
        // just the one cell.
        if (outcome.Result == EditResult::Stored) RedrawPanes(true);
        return;
    }
}

void TModeWindow::TitlePressed(int x, int y)
{
    // These pages have no user title to edit.
    switch (model().State.DisplayKind) {
        case DisplayKind::Nothing:
        case DisplayKind::WelcomePage:
        case DisplayKind::RingPage:
        case DisplayKind::LinePage:
        case DisplayKind::EditPage:
        case DisplayKind::MatchingPage:
        case DisplayKind::Calculating:
        case DisplayKind::MagnetCostPage: return;
        default: break;
    }
    // The coordinates are those of the title pane. The title line is its lowest band, between S40
    // and S60, and reaches further right by as much as the window is wider than ScreenWidth.
    if (x > 0 && x < 2 * S500 - S60 + Width() - ScreenWidth && y > S40 && y < S60) EditTitle();
}

void TModeWindow::EditTitle()
{
    Model& m = model();
    Dialog dialog{"OPTIONAL USER TITLE (69 char max.)",
                  {platform::Edit{401, "", m.Header.LatticeTitle.View(), 69, 69, platform::Holds::Text}}};
    dialog.Focus(401);
    if (dialog.Run(*this) != platform::IdOk) return;
    const std::string title = dialog.Text(401);
    // An unchanged title must not mark the lattice as changed.
    if (title == m.Header.LatticeTitle.View()) return;
    m.Header.LatticeTitle = title;
    MarkLatticeChanged("UT");
    RedrawTitle();
}

void TModeWindow::MarkLatticeChanged(ActionText code)
{
    // Without a valid lattice there is nothing to mark, and the action code stays as it was.
    if (model().State.ResultValid[Result::Lattice]) SetActionCode(model().State, code);
}

// The buttons.

void TModeWindow::TopOrEnd(bool end)
{
    const Model& m = model();
    if (!IsTable(m.State.DisplayKind)) return;
    if (!end) {
        GoToLine(1, 2);
    } else if (m.State.DisplayKind == TableOf(Result::Trajectory) && m.Orbit.TrackLossSlot > 0) {
        GoToLine(m.Orbit.TrackLossSlot, 2);  // a lost track's table ends at the loss
    } else if (m.Orbit.MultiTurnDisplay) {
        GoToLine(m.Orbit.DisplayTurnCount * m.Lattice.UnitCount, 2);
    } else if (m.State.DisplayKind == TableOf(Result::Maps)) {
        GoToLine(4997, 0);
    } else {
        GoToLine(m.Lattice.UnitCount, 2);
    }
    RedrawPanes(true);
    ShowCurrentCell();
}

void TModeWindow::SelectAllLines()
{
    Model& m = model();
    if (!IsTable(m.State.DisplayKind)) return;
    TableView& view = tableView();
    // Outside the editor there is one line more than units: 40 units give 41, and 3 turns of them
    // 3 · 40 + 1 = 121. The editor goes by the last used unit instead.
    const int last = m.State.ModeName == Mode::Edit ? FindLastUsedUnit(m.Lattice)
                     : m.Orbit.MultiTurnDisplay     ? m.Orbit.DisplayTurnCount * m.Lattice.UnitCount + 1
                                                    : m.Lattice.UnitCount + 1;
    // The selection may have been dragged upwards, so its ends are put in order before the
    // comparison.
    const bool allSelected = std::min(view.SelectedFirstLine, view.SelectedLastLine) == 1 &&
                             std::max(view.SelectedFirstLine, view.SelectedLastLine) == last;
    // The button works as a switch: if all lines are already selected, 0 for both ends clears the
    // selection. Either way the cursor and anchor go to the top.
    view.SelectedFirstLine = allSelected ? 0 : 1;
    view.SelectedLastLine = allSelected ? 0 : last;
    view.CursorRow = view.AnchorRow = 1;
    view.CursorColumn = view.AnchorColumn = 2;
    view.TopRow = 1;
    RedrawPanes(true);
}

void TModeWindow::AskAccessCode()
{
    // Leaving without OK keeps the present code.
    Dialog dialog{"", {platform::MaskedEdit{101, "", "******", 6}}};
    if (dialog.Run(*this) != platform::IdOk) return;
    // A text that is no whole number of the 16-bit range leaves the code as it was.
    if (const std::optional<int> code = dialog.Integer(101)) model().Settings.AccessCode = *code;
}

void TModeWindow::ShowDebugWatches()
{
    using platform::Static;
    // The program keeps no watch values of its own, so they show as they start.
    Dialog dialog{"Debug Watches",
                  {platform::Note{"[For program development]"}, Static{101, "Real 1", Fixed(0, 12, 6)},
                   Static{102, "Real 2", Fixed(0, 12, 6)}, Static{103, "Integer 1", fmt::format("{:12}", 0)},
                   Static{104, "Integer 2", fmt::format("{:12}", 0)}, Static{105, "String 1", ""},
                   Static{106, "String 2", ""}, Static{107, "Flag 1", "false"}, Static{108, "Flag 2", "false"}},
                  {platform::OkButton}};
    dialog.Run(*this);
}

void TModeWindow::ShowTableGraph()
{
    const Model& m = model();
    const Mode mode = m.State.ModeName;
    // Picks the graph by the result that the table shows; a result without a graph does nothing.
    switch (ShownResult(m.State.DisplayKind)) {
        case Result::Lattice:
        case Result::Matrices:
            // These tables exist in other modes as well, but the Twiss graph is opened from them
            // in these four alone.
            if (mode == Mode::Line || mode == Mode::Ring || mode == Mode::AnalyticMatching ||
                mode == Mode::NumericalMatching) {
                Perform(ui::Command::GraphTwiss);
            }
            break;
        case Result::Twiss: Perform(ui::Command::GraphTwiss); break;
        case Result::Geometry: Perform(ui::Command::PlanView); break;
        case Result::Trajectory: Perform(ui::Command::GraphTrajectories); break;
        case Result::ClosedOrbit:
        case Result::MeasuredOrbit: Perform(ui::Command::GraphClosedOrbits); break;
        case Result::OffAxisOrbit:
        case Result::DistortedOrbit:
            // In a ring these orbits go to the closed-orbit graph, in other modes to the
            // trajectories.
            Perform(mode == Mode::Ring ? ui::Command::GraphClosedOrbits : ui::Command::GraphTrajectories);
            break;
        case Result::Envelopes: Perform(ui::Command::GraphBeamEnvelopes); break;
        case Result::WVectors: ShowChromaticGraph(); break;
        case Result::DifferenceCoupling:
        case Result::SumCoupling: Perform(ui::Command::GraphLinearCoupling); break;
        case Result::TengEdwards: Perform(ui::Command::GraphTengEdwards); break;
        default: break;
    }
}

void TModeWindow::GoToLine(int line, int column)
{
    // The qualifier is needed, as the member of the same name hides the free function. That one
    // moves the view without painting the table, so callers such as TopOrEnd redraw the panes
    // afterwards.
    ui::GoToLine(tableView(), line, column);
    ShowCurrentCell();
}

}  // namespace kesta::ui
