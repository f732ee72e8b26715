// The layout steps, the table cells built from them and the EPS grid.
#include <gtest/gtest.h>

#include "ui/common/cell_layout.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

// Pins layout arithmetic to exact numbers: steps that equal their own names at a width of 1024
// pixels, rectangles of table cells on screen and on paper, and the PostScript text of a grid. The
// table checks pass one cell array from call to call, so a cell that a layout does not write still
// holds the rectangle of an earlier call, and the order of those calls matters.
TEST(LayoutSteps, AreTheirNamesOnTheReferenceScreenAndScaleWithItsWidth)
{
    struct Case {
        int Width;
        LayoutSteps Expected;
    };
    // On 800 pixels: 800 / 40.96 = 19.53 gives 20, 800 / 20.48 = 39.06 gives 39, and S60 = S40 + S20 = 31 + 16.
    const Case cases[] = {
        {1024, {2, 4, 10, 20, 25, 40, 50, 60, 100, 200, 500, 700, 800}},
        {800, {2, 3, 8, 16, 20, 31, 39, 47, 78, 156, 391, 547, 625}},
    };
    for (const Case& c : cases) {
        const LayoutSteps s = MakeLayoutSteps(c.Width);
        const LayoutSteps& e = c.Expected;
        // Both sides list the thirteen steps as arrays, so a mismatch prints the whole row of
        // values at once.
        EXPECT_EQ(
            (std::array{s.S2, s.S4, s.S10, s.S20, s.S25, s.S40, s.S50, s.S60, s.S100, s.S200, s.S500, s.S700, s.S800}),
            (std::array{e.S2, e.S4, e.S10, e.S20, e.S25, e.S40, e.S50, e.S60, e.S100, e.S200, e.S500, e.S700, e.S800}))
            << "screen width " << c.Width;
    }
    EXPECT_EQ(ModeWindowHeight, 690);
}

TEST(TableCells, TileTheScreenRowsAndThePrintedRows)
{
    CellRects cells{};
    GetTableCellRects(2, cells, 1);
    EXPECT_EQ(cells[1], (platform::Rect{2, 21, 48, 39}));
    EXPECT_EQ(cells[2], (platform::Rect{52, 21, 188, 39}));
    EXPECT_EQ(cells[3], (platform::Rect{192, 21, 248, 39}));

    GetTableCellRects(1, cells, 2);
    // These columns repeat every 100 pixels: cell 40 starts at 2 + 36 * 100 = 3602.
    EXPECT_EQ(cells[4], (platform::Rect{2, 1, 98, 19}));
    EXPECT_EQ(cells[40], (platform::Rect{3602, 1, 3698, 19}));
    EXPECT_EQ(cells[3], (platform::Rect{192, 21, 248, 39})) << "layout 2 leaves the unit column alone";

    GetTableCellRects(3, cells, -1);
    EXPECT_EQ(cells[1], (platform::Rect{1, 45, 67, 65}));
    EXPECT_EQ(cells[10], (platform::Rect{613, 45, 679, 65}));

    const PrinterSteps page{.MarginLeft = 100, .MarginTop = 50, .Step10 = 240, .Step100 = 24};
    // From cell 4 on, the printed columns are Step10 apart, 822 + 6 * 240 = 2262 for cell 10, and
    // the row is 2 * Step100 = 48 high.
    GetTableCellRects(2, cells, 17, page);
    EXPECT_EQ(cells[1], (platform::Rect{100, 98, 264, 146}));
    EXPECT_EQ(cells[2], (platform::Rect{270, 98, 674, 146}));
    EXPECT_EQ(cells[3], (platform::Rect{654, 98, 818, 146}));
    EXPECT_EQ(cells[4], (platform::Rect{822, 98, 1058, 146}));
    EXPECT_EQ(cells[10], (platform::Rect{2262, 98, 2498, 146}));

    // Taken after the printed call, so the comparison covers the whole array and not just the
    // cells checked above.
    const CellRects before = cells;
    GetTableCellRects(5, cells, 4, page);
    EXPECT_EQ(cells, before) << "an unknown layout changes nothing";
}

TEST(EpsGrid, DrawsTheAxisLinesThick)
{
    std::string eps;
    // A width of 300 in 3 intervals puts vertical lines at 50, 150, 250 and 350; a height of 200
    // in 2 puts horizontal ones at 60, 160 and 260.
    WriteEpsGrid(50, 60, 2, 300, 1, 200, 3, 2, eps);
    EXPECT_EQ(eps,
              "0 setlinewidth\n50 60 moveto\n350 60 lineto stroke\n"
              "1 setlinewidth\n50 160 moveto\n350 160 lineto stroke\n"
              "0 setlinewidth\n50 260 moveto\n350 260 lineto stroke\n"
              "1 setlinewidth\n50 60 moveto\n50 260 lineto stroke\n"
              "0 setlinewidth\n150 60 moveto\n150 260 lineto stroke\n"
              "0 setlinewidth\n250 60 moveto\n250 260 lineto stroke\n"
              "0 setlinewidth\n350 60 moveto\n350 260 lineto stroke\n");
}

}  // namespace
}  // namespace kesta::ui
