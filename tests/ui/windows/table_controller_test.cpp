#include "ui/windows/table_controller.h"

#include <map>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "ui/tables/table_navigation.h"

namespace kesta::ui {
namespace {

/// Keeps what the panes would show: which screen cells are highlighted. A redraw paints from the view, as the real
/// painters do, so that incremental painting can be compared with it.
class FakeWindow : public TableWindow {
public:
    explicit FakeWindow(const TableView& view) : view_{view} {}

    void PaintCell(int row, int column, bool highlight, bool /*framed*/) override
    {
        if (row >= 1 && row <= ScreenRows) cells_[{row, column}] = highlight;
    }
    void PaintLines(int first, int last, bool highlight) override
    {
        for (int line = std::min(first, last); line <= std::max(first, last); ++line) {
            const int row = line - view_.TopRow + 1;
            for (int column = 1; column <= LastBodyColumn(view_); ++column) PaintCell(row, column, highlight, false);
        }
    }
    void RedrawPanes(bool /*partial*/) override
    {
        ++redraws;
        cells_ = Expected();
    }
    void ShowCurrentCell() override { ++shows; }
    void Scrolled(bool /*columns*/) override
    {
        ++scrolls;
        cells_ = Expected();
    }
    void DoubleClick(TablePane pane, bool /*right*/) override { doubleClicks.push_back(pane); }
    void StartAutoScroll(TablePane /*pane*/) override { timerRunning = true; }
    void StopAutoScroll(TablePane /*pane*/) override { timerRunning = false; }

    /// The highlighted cells that the view stands for.
    std::map<std::pair<int, int>, bool> Expected() const
    {
        const TableView& view = view_;
        std::map<std::pair<int, int>, bool> cells;
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= LastBodyColumn(view); ++column) {
                const int line = view.TopRow + row - 1, absolute = column + view.LeftColumn - 1;
                bool on = false;
                if (view.SelectedFirstColumn != 0) {
                    on = column >= FirstBodyColumn &&
                         absolute >= std::min(view.SelectedFirstColumn, view.SelectedLastColumn) &&
                         absolute <= std::max(view.SelectedFirstColumn, view.SelectedLastColumn);
                } else if (view.SelectedFirstLine != 0) {
                    on = line >= std::min(view.SelectedFirstLine, view.SelectedLastLine) &&
                         line <= std::max(view.SelectedFirstLine, view.SelectedLastLine);
                } else {
                    on = row >= std::min(view.AnchorRow, view.CursorRow) &&
                         row <= std::max(view.AnchorRow, view.CursorRow) &&
                         column >= std::min(view.AnchorColumn, view.CursorColumn) &&
                         column <= std::max(view.AnchorColumn, view.CursorColumn);
                }
                cells[{row, column}] = on;
            }
        }
        return cells;
    }

    /// Whether every cell shows what the view says.
    bool Consistent() const
    {
        const auto expected = Expected();
        for (const auto& [cell, on] : expected) {
            const auto painted = cells_.find(cell);
            if ((painted != cells_.end() && painted->second) != on) return false;
        }
        return true;
    }

    int redraws = 0, shows = 0, scrolls = 0;
    bool timerRunning = false;
    std::vector<TablePane> doubleClicks;

private:
    const TableView& view_;
    std::map<std::pair<int, int>, bool> cells_;
};

struct Table : ::testing::Test {
    Table() : model{test::ModelOf(test::Repeat({test::Drift("D", 1), test::Quadrupole("Q", 1, 1)}, 2500))}
    {
        model.State.DisplayKind = TableOf(Result::Lattice);
        window.RedrawPanes(false);
    }

    void Keys(TableKey key, int times, bool control = false)
    {
        for (int k = 0; k < times; ++k) controller.Key(key, control);
    }
    void Click(TablePane pane, PanePoint point)
    {
        controller.Press(pane, point);
        controller.Release(pane, point);
    }

    Model model;
    TableView view;
    FakeWindow window{view};
    TableController controller{model, view, window};
};

TEST_F(Table, ArrowKeysMoveTheCursorAndScrollAtTheEdges)
{
    Keys(TableKey::Right, 8);
    EXPECT_EQ(view.CursorColumn, 10);
    EXPECT_EQ(view.LeftColumn, 1);
    Keys(TableKey::Right, 40);
    EXPECT_EQ(view.CursorColumn, 10);
    EXPECT_EQ(view.LeftColumn, 31);
    Keys(TableKey::Left, 50);
    EXPECT_EQ(view.CursorColumn, 2);
    EXPECT_EQ(view.LeftColumn, 1);

    Keys(TableKey::Down, 30);
    EXPECT_EQ(view.CursorRow, 24);
    EXPECT_EQ(view.TopRow, 8);
    controller.Key(TableKey::End, true);
    EXPECT_EQ(view.TopRow, 4993);
    Keys(TableKey::Down, 3);
    EXPECT_EQ(view.TopRow, 4993);
    EXPECT_EQ(view.CursorRow, 24);
    Keys(TableKey::End, 1);
    EXPECT_EQ(view.CursorColumn, 10);
    Keys(TableKey::Home, 1);
    EXPECT_EQ(view.CursorColumn, 2);
    controller.Key(TableKey::Home, true);
    EXPECT_EQ(view.TopRow, 1);

    const int shown = window.shows;
    const TableView before = view;
    controller.Key(TableKey::Right, true);  // Ctrl+Right only refreshes the selection box
    EXPECT_EQ(view, before);
    EXPECT_EQ(window.shows, shown + 1);
    EXPECT_TRUE(window.Consistent());
}

TEST_F(Table, PageKeysStepTwentyThreeLinesAndKeepOutOfTheSummary)
{
    Keys(TableKey::PageDown, 2);
    EXPECT_EQ(view.TopRow, 47);
    Keys(TableKey::PageUp, 5);
    EXPECT_EQ(view.TopRow, 1);

    // In the Twiss table of a short lattice the summary lies under line N + 3.
    model = test::ModelOf(test::Repeat({test::Drift("D", 1)}, 30));
    model.State.DisplayKind = TableOf(Result::Twiss);
    view.CursorColumn = view.AnchorColumn = 6;
    view.CursorRow = view.AnchorRow = 20;
    controller.Key(TableKey::PageDown, false);
    EXPECT_EQ(view.TopRow, 24);
    EXPECT_EQ(view.CursorColumn, 4);  // line 43 lies in the summary's columns
    Keys(TableKey::Right, 3);
    EXPECT_EQ(view.CursorColumn, 4);
    Keys(TableKey::Up, 1);
    EXPECT_EQ(view.CursorRow, 19);
}

TEST_F(Table, KeysWaitWhileLinesAreSelected)
{
    Click(TablePane::UnitColumn, {10, 45});
    EXPECT_EQ(view.SelectedFirstLine, 3);
    const TableView before = view;
    for (const TableKey key : {TableKey::Enter, TableKey::Down, TableKey::PageDown, TableKey::End}) {
        controller.Key(key, false);
    }
    EXPECT_EQ(view, before);
}

// The keys act at once after "Go to line", as for lines selected with the mouse.
TEST_F(Table, AKeyLetsAFoundLineGoAndMovesFromItsName)
{
    GoToSelectedLine(view, 300);
    ASSERT_EQ(view.SelectedFirstLine, 300);
    controller.Key(TableKey::Right, false);
    EXPECT_EQ(view.SelectedFirstLine, 0);
    EXPECT_EQ(view.CursorColumn, 3);
    EXPECT_EQ(view.TopRow + view.CursorRow - 1, 300);
    controller.Key(TableKey::Down, false);
    EXPECT_EQ(view.TopRow + view.CursorRow - 1, 301);
    EXPECT_TRUE(window.Consistent());

    Click(TablePane::UnitColumn, {10, 45});  // a line chosen with the mouse still holds the keys
    const TableView before = view;
    controller.Key(TableKey::Down, false);
    EXPECT_EQ(view, before);
}

// Home scrolls the value columns back too, so that Length follows Type.
TEST_F(Table, HomeBringsTheNameAndTheFirstValueColumnsBack)
{
    Keys(TableKey::Right, 20);
    ASSERT_GT(view.LeftColumn, 1);
    Keys(TableKey::Home, 1);
    EXPECT_EQ(view.CursorColumn, 2);
    EXPECT_EQ(view.LeftColumn, 1);
    EXPECT_TRUE(window.Consistent());
}

// A scroll bar that moves the view leaves the selection box with the text of the cell now there.
TEST_F(Table, EveryScrollShowsTheCurrentCell)
{
    for (const auto scroll : {&TableController::RowScrolled, &TableController::ColumnScrolled}) {
        const int shown = window.shows;
        (controller.*scroll)(5);
        EXPECT_EQ(window.shows, shown + 1);
    }
}

TEST_F(Table, AnArrowKeyLeavesOneCellOfABlock)
{
    controller.Press(TablePane::Body, {150, 50});
    controller.Move(TablePane::Body, {450, 90});
    controller.Release(TablePane::Body, {450, 90});
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{3, 5, 5, 8}));
    EXPECT_TRUE(window.Consistent());
    controller.Key(TableKey::Down, false);
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{6, 8, 6, 8}));
    EXPECT_TRUE(window.Consistent());
}

TEST_F(Table, BlocksAreOrderedWhicheverWayTheyAreDragged)
{
    // From a value cell up and left into the name column, and back over the anchor.
    controller.Press(TablePane::Body, {350, 300});
    for (const PanePoint point : {PanePoint{150, 200}, {-70, 90}, {-30, 95}, {250, 350}, {-80, 10}}) {
        controller.Move(TablePane::Body, point);
        EXPECT_TRUE(window.Consistent());
    }
    controller.Release(TablePane::Body, {-80, 10});
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{1, 2, 16, 7}));
    EXPECT_TRUE(window.Consistent());

    // From the name column into the body.
    controller.Press(TablePane::UnitColumn, {100, 30});
    controller.Move(TablePane::UnitColumn, {520, 70});
    controller.Release(TablePane::UnitColumn, {520, 70});
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{2, 2, 4, 6}));
    EXPECT_TRUE(window.Consistent());

    // Released on the anchor, the block shrinks to it.
    controller.Press(TablePane::Body, {50, 50});
    controller.Move(TablePane::Body, {350, 150});
    controller.Release(TablePane::Body, {50, 50});
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{3, 4, 3, 4}));
    EXPECT_TRUE(window.Consistent());
}

TEST_F(Table, LineDragsScrollPastThePaneAndEndInOrder)
{
    // From line 5 down, 30 pixels below the pane: five lines a tick.
    controller.Press(TablePane::UnitColumn, {20, 85});
    EXPECT_TRUE(window.timerRunning);
    controller.Move(TablePane::UnitColumn, {20, 510});
    for (int tick = 0; tick < 4; ++tick) controller.Tick(TablePane::UnitColumn);
    EXPECT_EQ(view.TopRow, 21);
    EXPECT_EQ(view.SelectedLastLine, 44);
    controller.Release(TablePane::UnitColumn, {20, 510});
    EXPECT_FALSE(window.timerRunning);
    EXPECT_EQ(view.SelectedFirstLine, 5);
    EXPECT_EQ(view.SelectedLastLine, 44);
    EXPECT_EQ(view.CursorRow, 5 - 21 + 1);  // above the panes; it still names the first line
    EXPECT_TRUE(window.Consistent());

    // Up from line 30 past the top, then released above it: the range comes out in order.
    view.TopRow = 20;
    window.RedrawPanes(false);
    controller.Press(TablePane::UnitColumn, {20, 205});
    controller.Move(TablePane::UnitColumn, {20, -30});
    controller.Tick(TablePane::UnitColumn);
    controller.Tick(TablePane::UnitColumn);
    EXPECT_EQ(view.TopRow, 10);
    controller.Move(TablePane::UnitColumn, {20, 45});
    EXPECT_TRUE(window.Consistent());
    controller.Release(TablePane::UnitColumn, {20, 45});
    EXPECT_EQ(view.SelectedFirstLine, 12);
    EXPECT_EQ(view.SelectedLastLine, 30);

    // Ten pixels above the pane with line 3 on top: two ticks reach line 1 and stop there.
    view.TopRow = 3;
    window.RedrawPanes(false);
    controller.Press(TablePane::UnitColumn, {20, 5});
    controller.Move(TablePane::UnitColumn, {20, -10});
    for (int tick = 0; tick < 5; ++tick) controller.Tick(TablePane::UnitColumn);
    controller.Release(TablePane::UnitColumn, {20, -10});
    EXPECT_EQ(view.TopRow, 1);
    EXPECT_EQ(view.SelectedFirstLine, 1);
    EXPECT_EQ(view.SelectedLastLine, 3);
}

TEST_F(Table, DragsStayWithinTheEndsOfABigLattice)
{
    // At the bottom the drag scrolls no further than line 5002 on the last screen row.
    view.TopRow = 4960;
    window.RedrawPanes(false);
    controller.Press(TablePane::UnitColumn, {20, 5});
    controller.Move(TablePane::UnitColumn, {20, 600});
    for (int tick = 0; tick < 10; ++tick) controller.Tick(TablePane::UnitColumn);
    EXPECT_EQ(view.TopRow, 4970);
    controller.Release(TablePane::UnitColumn, {20, 600});
    EXPECT_EQ(view.SelectedLastLine, 4993);

    // A press below line 5002 takes line 5002.
    view.TopRow = 4993;
    view.SelectedFirstLine = view.SelectedLastLine = 0;
    window.RedrawPanes(false);
    controller.Press(TablePane::Body, {120, 470});
    controller.Release(TablePane::Body, {120, 470});
    EXPECT_EQ(view.TopRow + view.CursorRow - 1, LastTableLine);

    // Column drags stop at the last left column.
    controller.Press(TablePane::ColumnHeadings, {650, 10});
    controller.Move(TablePane::ColumnHeadings, {750, 10});
    for (int tick = 0; tick < 40; ++tick) controller.Tick(TablePane::ColumnHeadings);
    EXPECT_EQ(view.LeftColumn, 31);
    controller.Release(TablePane::ColumnHeadings, {750, 10});
    EXPECT_EQ(view.SelectedFirstColumn, 10);
    EXPECT_EQ(view.SelectedLastColumn, 40);
    EXPECT_EQ(view.CursorColumn, 10);
}

TEST_F(Table, ColumnSelectionsRunEitherWay)
{
    view.LeftColumn = 9;
    window.RedrawPanes(false);
    controller.Press(TablePane::ColumnHeadings, {350, 10});  // column 15
    controller.Move(TablePane::ColumnHeadings, {650, 10});
    controller.Move(TablePane::ColumnHeadings, {50, 10});
    EXPECT_TRUE(window.Consistent());
    controller.Release(TablePane::ColumnHeadings, {150, 10});
    EXPECT_EQ(view.SelectedFirstColumn, 13);
    EXPECT_EQ(view.SelectedLastColumn, 15);
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{1, 5, 24, 7}));
    EXPECT_TRUE(window.Consistent());

    // A press elsewhere lets the columns go.
    Click(TablePane::Body, {10, 10});
    EXPECT_EQ(view.SelectedFirstColumn, 0);
    EXPECT_TRUE(window.Consistent());
}

TEST_F(Table, AWiderViewMovesScrollsAndHitsOverItsOwnCells)
{
    // Eleven cells, as a window some 1500 pixels wide shows them: screen columns 4 to 14.
    view.ValueColumns = 11;
    window.RedrawPanes(false);
    Keys(TableKey::Right, 12);
    EXPECT_EQ(view.CursorColumn, 14);
    EXPECT_EQ(view.LeftColumn, 1);
    Keys(TableKey::Right, 40);
    EXPECT_EQ(view.LeftColumn, LastLeftColumn(view));
    EXPECT_EQ(view.LeftColumn + 10, 37) << "the last column, 40, stands in the last cell";
    controller.ColumnScrolled(60);
    EXPECT_EQ(view.LeftColumn, 27) << "a position past the range is held to it";
    EXPECT_EQ(ColumnPageStep(view), 10);

    // A click on the tenth cell and a drag to the right end of the pane.
    controller.ColumnScrolled(0);
    Click(TablePane::Body, {950, 30});
    EXPECT_EQ(view.CursorColumn, 13);
    controller.Press(TablePane::Body, {950, 30});
    controller.Move(TablePane::Body, {1099, 70});
    controller.Release(TablePane::Body, {1500, 70});
    EXPECT_EQ((std::array{view.AnchorColumn, view.CursorColumn, view.CursorRow}), (std::array{13, 14, 4}));
    EXPECT_TRUE(window.Consistent());

    // Narrowed again, the view keeps the cursor and its block on screen.
    FitView(view, 7);
    EXPECT_EQ(view.CursorColumn, 10);
    EXPECT_EQ(view.AnchorColumn, 10);
    EXPECT_LE(view.LeftColumn, 31);
}

TEST_F(Table, TheEditorSelectsSingleCells)
{
    model.State.ModeName = Mode::Edit;
    controller.Press(TablePane::Body, {150, 50});
    controller.Move(TablePane::Body, {450, 90});
    controller.Release(TablePane::Body, {450, 90});
    EXPECT_EQ((std::array{view.AnchorRow, view.AnchorColumn, view.CursorRow, view.CursorColumn}),
              (std::array{3, 5, 3, 5}));
    Click(TablePane::ColumnHeadings, {150, 10});
    EXPECT_EQ(view.SelectedFirstColumn, 0);

    controller.Key(TableKey::Enter, false);
    EXPECT_EQ(window.doubleClicks, std::vector<TablePane>{TablePane::Body});
    model.State.ModeName = Mode::Ring;
    controller.Key(TableKey::Enter, false);
    EXPECT_EQ(window.doubleClicks.size(), 1U);
}

TEST_F(Table, NothingHappensWithoutATable)
{
    model.State.DisplayKind = DisplayKind::WelcomePage;
    const TableView before = view;
    Click(TablePane::Body, {150, 50});
    Click(TablePane::UnitColumn, {20, 50});
    controller.Key(TableKey::Down, false);
    controller.RowScrolled(100);
    EXPECT_EQ(view, before);
    EXPECT_EQ(window.scrolls, 0);
}

}  // namespace
}  // namespace kesta::ui
