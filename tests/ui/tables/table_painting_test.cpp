// The panes as painted: every value cell shows the cell's own text within its rounding, in its own cell, and no
// text is squeezed out of legibility.
#include "ui/tables/table_painting.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "platform/detail/native.h"
#include "platform/pane.h"
#include "platform/window.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_models.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

using platform::Rect;

/// The five table panes, placed in a window as a mode window places them.
struct Panes {
    static constexpr Rect TitlePlace{0, 0, 1024, 64};
    static constexpr Rect CornerPlace{0, 100, 250, 140};
    static constexpr Rect HeadingPlace{250, 100, 950, 140};
    static constexpr Rect UnitPlace{0, 140, 250, 640};
    static constexpr Rect BodyPlace{250, 140, 950, 640};

    platform::Window Window{"TABLE", 700};
    platform::Pane Title{Window, TitlePlace}, Corner{Window, CornerPlace}, Headings{Window, HeadingPlace},
        Units{Window, UnitPlace}, Body{Window, BodyPlace};

    void PaintAll(const Model& model, const TableView& view = {})
    {
        auto title = Title.Draw();
        PaintTableTitleBlock(title, model);
        auto corner = Corner.Draw();
        PaintCornerCaptions(corner, model);
        auto headings = Headings.Draw();
        PaintColumnHeadings(headings, model, view);
        auto units = Units.Draw();
        PaintUnitColumn(units, model, view);
        auto body = Body.Draw();
        PaintTableBody(body, model, view);
    }

    /// The texts on show inside `place`, with their boxes in its coordinates.
    std::vector<std::pair<std::string, Rect>> TextsIn(const Rect& place) const
    {
        std::vector<std::pair<std::string, Rect>> texts;
        for (const auto& painted : platform::detail::PaintedTexts(Window)) {
            if (!place.Contains(painted.Box.Left, painted.Box.Top)) continue;
            texts.emplace_back(platform::detail::ToWindows1252(painted.Text),
                               painted.Box.Moved(-place.Left, -place.Top));
        }
        return texts;
    }
};

using test::KindCase;

class PaintedTables : public testing::TestWithParam<KindCase> {};

INSTANTIATE_TEST_SUITE_P(Tables, PaintedTables, testing::ValuesIn(test::KindCases()),
                         [](const auto& info) { return test::KindCaseName(info.param); });

int DecimalsOf(std::string_view text)
{
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

/// Every view of the table's columns, at its top and at its end.
std::vector<TableView> ViewsOf(const TableKind& table)
{
    std::vector<TableView> views;
    for (const int top : {1, std::max(1, table.LastLine - 20)}) {
        for (int left = 1; left <= table.LastColumn() - 3; left += 7) {
            views.push_back({.TopRow = top,
                             .LeftColumn = left,
                             .CursorRow = 3,
                             .CursorColumn = 5,
                             .AnchorRow = 3,
                             .AnchorColumn = 5});
        }
    }
    return views;
}

TEST_P(PaintedTables, ShowTheCellTextsInTheirCells)
{
    Model model = test::TableModel();
    model.State.DisplayKind = GetParam().Kind;
    const TableKind table = *DescribeTable(model);
    for (const TableView& view : ViewsOf(table)) {
        Panes panes;
        panes.PaintAll(model, view);
        std::map<std::pair<int, int>, std::string> painted;
        for (const auto& [text, box] : panes.TextsIn(Panes::BodyPlace)) {
            const int row = box.Top / LayoutStep20 + 1, cell = box.Left / LayoutStep100 + FirstBodyColumn;
            EXPECT_TRUE(painted.emplace(std::pair{row, cell}, text).second) << "two texts in one cell: " << text;
        }
        for (int row = 1; row <= ScreenLines; ++row) {
            const int line = LineOfRow(view, row);
            for (int cell = FirstBodyColumn; cell <= LastBodyColumn(view); ++cell) {
                const int column = ColumnOfScreen(view, cell);
                const Column* described = table.ColumnAt(column);
                const auto shown = painted.find({row, cell});
                SCOPED_TRACE(testing::Message() << "line " << line << ", column " << column);
                const bool single = row == view.CursorRow && cell == view.CursorColumn;
                const std::string expected{Trim(PaintedCellText(table, line, column, single))};
                if (expected.empty()) {
                    EXPECT_EQ(shown, painted.end());
                    continue;
                }
                ASSERT_NE(shown, painted.end());
                if (described->Role == ColumnRole::End) {
                    EXPECT_EQ(shown->second, "\"");
                    continue;
                }
                // The painted number is the cell text, rounded to the column's decimals; a letter is the same.
                const std::string cellText = CellText(model, table, line, column);
                const auto value = ParseReal(shown->second);
                const auto text = ParseReal(cellText);
                if (!value) {
                    EXPECT_EQ(shown->second, Trim(cellText));
                    continue;
                }
                ASSERT_TRUE(text) << cellText;
                EXPECT_LE(std::abs(*value - *text), 0.5 * std::pow(10, -DecimalsOf(shown->second)) * (1 + 1e-9));
            }
        }
    }
}

TEST_P(PaintedTables, HeadingsNamesAndTitleAreThoseOfTheDescription)
{
    Model model = test::TableModel();
    model.State.DisplayKind = GetParam().Kind;
    const TableKind table = *DescribeTable(model);
    for (const TableView& view : ViewsOf(table)) {
        Panes panes;
        panes.PaintAll(model, view);
        std::multiset<std::string> headings, expected;
        for (const auto& [text, box] : panes.TextsIn(Panes::HeadingPlace)) headings.insert(text);
        for (int cell = FirstBodyColumn; cell <= LastBodyColumn(view); ++cell) {
            if (const Column* column = table.ColumnAt(ColumnOfScreen(view, cell))) {
                for (const std::string& line : {column->Heading.Top, column->Heading.Bottom}) {
                    if (!line.empty()) expected.insert(line);
                }
            }
        }
        EXPECT_EQ(headings, expected);
        std::multiset<std::string> names, unitTexts;
        for (int line = view.TopRow; line < view.TopRow + ScreenLines; ++line) {
            names.insert(std::to_string(line));
            if (line > table.LastNamedLine) continue;
            for (const int column : {NameColumn, TypeColumn}) {
                const std::string text{Trim(CellText(model, table, line, column))};
                if (!text.empty()) names.insert(text);
            }
        }
        for (const auto& [text, box] : panes.TextsIn(Panes::UnitPlace)) unitTexts.insert(std::string{Trim(text)});
        EXPECT_EQ(unitTexts, names);
        bool titled = false;
        for (const auto& [text, box] : panes.TextsIn(Panes::TitlePlace)) titled = titled || text == table.Title;
        EXPECT_TRUE(titled) << table.Title;
    }
}

/// How far a text must be narrowed to fit its box; 1 if it fits as it is.
double Narrowing(platform::Canvas& canvas, const platform::Font& font, std::string_view text, const Rect& box)
{
    canvas.Select(font);
    const double width = canvas.TextWidth(Trim(text));
    return width > box.Width() ? box.Width() / width : 1.0;
}

TEST_P(PaintedTables, NoTextIsNarrowedPastLegibilityNorOverlapsAnother)
{
    Model model = test::TableModel();
    model.State.DisplayKind = GetParam().Kind;
    const TableKind table = *DescribeTable(model);
    Panes panes;
    auto canvas = panes.Body.Draw();
    // Headings in the bold font of their strip, cell texts as the cursor shows them, in bold.
    CellRects top{};
    GetTableCellRects(1, top, 2);
    for (const Column& column : table.Columns) {
        for (const std::string& line : {column.Heading.Top, column.Heading.Bottom}) {
            EXPECT_GE(Narrowing(canvas, ScreenFont2, line, top[4]), 0.75) << line;
        }
    }
    for (int line = 1; line <= table.LastLine; ++line) {
        for (int column = FirstValueColumn; column <= table.LastColumn(); ++column) {
            const std::string text = PaintedCellText(table, line, column, true);
            EXPECT_GE(Narrowing(canvas, ScreenFont2, text, top[4]), 0.9) << text;
        }
    }
    // Every variant of headings and titles: scatterers in the beam, a distorted and an off-axis orbit.
    const Rect titleBox{LayoutStep200 - LayoutStep20, LayoutStep2, 3 * LayoutStep200 + LayoutStep50 + LayoutStep20,
                        LayoutStep20};
    Model variant = model;
    variant.Options.ScatterersInBeam = true;
    variant.OffAxis.EquilibriumOrbitStore[1].MomentumDeviation = -0.00125;
    for (const auto set :
         {&OpticsOptions::ScatterersInBeam, &OpticsOptions::DistortedOrbitOn, &OpticsOptions::OffAxisOpticsOn}) {
        variant.Options.*set = true;
        const TableKind shown = *DescribeTable(variant);
        EXPECT_GE(Narrowing(canvas, ScreenFont2, shown.Title, titleBox), 0.75) << shown.Title;
        for (const Column& column : shown.Columns) {
            for (const std::string& line : {column.Heading.Top, column.Heading.Bottom}) {
                EXPECT_GE(Narrowing(canvas, ScreenFont2, line, top[4]), 0.75) << line;
            }
        }
    }
    EXPECT_GE(Narrowing(canvas, ScreenFont2, table.Title, titleBox), 0.75) << table.Title;

    // What the panes show lies inside them, and no two texts share a pixel.
    panes.PaintAll(model, {.LeftColumn = 2});
    // The title block's texts stay on the white that it clears: the user's title once reached below it, where the
    // band under the block covered its descenders.
    for (const auto& [text, box] : panes.TextsIn(Panes::TitlePlace)) {
        EXPECT_LE(box.Bottom, 3 * LayoutStep2 + LayoutStep50) << text;
    }
    for (const Rect& place :
         {Panes::TitlePlace, Panes::CornerPlace, Panes::HeadingPlace, Panes::UnitPlace, Panes::BodyPlace}) {
        const auto texts = panes.TextsIn(place);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Rect& a = texts[i].second;
            EXPECT_LE(a.Right, place.Width());
            EXPECT_LE(a.Bottom, place.Height());
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const Rect& b = texts[j].second;
                const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
                EXPECT_TRUE(apart) << texts[i].first << " and " << texts[j].first;
            }
        }
    }
}

/// The Twiss table of the test model, with the cursor where `view` has it, painted at one pixel for each of the
/// program's.
QImage PaintedTwissTable(const TableView& view)
{
    Model model = test::TableModel();
    model.State.DisplayKind = TableOf(Result::Twiss);
    Panes panes;
    QWidget* widget = platform::detail::NativeWidget(&panes.Window);
    widget->resize(ScreenWidth, 700);
    widget->show();
    panes.PaintAll(model, view);
    return widget->grab().toImage();
}

TEST(PaintedCells, TheCursorCellIsNavyBehindItsTextAndItsLineIsMarkedRed)
{
    const QImage image = PaintedTwissTable({.CursorRow = 3, .CursorColumn = 6, .AnchorRow = 3, .AnchorColumn = 6});
    const auto colour = [&](int x, int y) {
        return image.pixel(Panes::BodyPlace.Left + x, Panes::BodyPlace.Top + y) & 0xffffff;
    };
    CellRects cells{};
    GetTableCellRects(3, cells, 2);
    const Rect cursor = cells[6];
    // The left of the cell, where the right-aligned number does not reach, and the mark under the line.
    EXPECT_EQ(colour(cursor.Left + 2, cursor.Top + 3), 0x000080u);
    EXPECT_EQ(colour(cells[4].Left + 2, cursor.Top + 3), 0xffffffu);
    EXPECT_EQ(colour(cells[4].Left + 20, 3 * LayoutStep20 - LayoutStep2), 0xff0000u);
}

TEST(PaintedCells, ValuesKeepAGapFromTheRulesOfTheirCells)
{
    const QImage image = PaintedTwissTable({.CursorRow = 1, .CursorColumn = 1, .AnchorRow = 1, .AnchorColumn = 1});
    int inked = 0;
    for (int row = 2; row <= 12; ++row) {
        CellRects cells{};
        GetTableCellRects(row, cells, 2);
        for (int cell = FirstBodyColumn; cell < FirstBodyColumn + 7; ++cell) {
            const Rect box = cells[cell];
            for (int y = box.Top; y < box.Bottom; ++y) {
                for (int x = box.Left; x < box.Right; ++x) {
                    const auto colour = image.pixel(Panes::BodyPlace.Left + x, Panes::BodyPlace.Top + y) & 0xffffff;
                    if (qGray(colour) > 160) continue;
                    ++inked;
                    // The text stays the gap of two pixels in from both ends of its cell, as far from the rules.
                    EXPECT_GE(x, box.Left + LayoutStep2) << "row " << row << ", cell " << cell << ", y " << y;
                    EXPECT_LT(x, box.Right - LayoutStep2) << "row " << row << ", cell " << cell << ", y " << y;
                }
            }
        }
    }
    EXPECT_GT(inked, 0);
}

// A value wider than its painted column, such as a beta of -123456789 m, kept the decimals that 17 characters
// hold and was drawn narrowed against the column's rule: it keeps to what the column holds, in the row painter's
// font and in the cursor's bold one.
TEST(PaintedCells, AValueWiderThanItsColumnLosesDecimalsRatherThanItsShape)
{
    Model model = test::TableModel();
    model.State.DisplayKind = TableOf(Result::Twiss);
    constexpr double wide = -123456789.0;
    model.Twiss.BetaX[2] = wide;
    CellRects cells{};
    GetTableCellRects(2, cells, 2);
    int cell = 0;
    for (const bool cursor : {false, true}) {
        const TableView view =
            cursor ? TableView{.CursorRow = 2, .CursorColumn = cell, .AnchorRow = 2, .AnchorColumn = cell}
                   : TableView{.CursorRow = 1, .CursorColumn = 1, .AnchorRow = 1, .AnchorColumn = 1};
        Panes panes;
        panes.PaintAll(model, view);
        auto canvas = panes.Body.Draw();
        int found = 0;
        for (const auto& [text, box] : panes.TextsIn(Panes::BodyPlace)) {
            const auto value = ParseReal(text);
            if (!value || std::abs(*value - wide) > 0.5) continue;
            ++found;
            cell = box.Left / LayoutStep100 + FirstBodyColumn;
            const platform::Font& font = cursor ? ScreenFont2 : ScreenFont1;
            EXPECT_EQ(Narrowing(canvas, font, text, CellTextBox(cells[cell], LayoutStep2)), 1.0) << text;
        }
        ASSERT_EQ(found, 1) << (cursor ? "in the cursor's cell" : "in a row");
    }
}

TEST(PaintedTitle, ARedrawnTitleLeavesNothingOfTheOldOne)
{
    // The block is drawn again after the title dialog closes, over what the last title left; at the window's
    // usual, fractional scale the descenders of a title reach past the white that the block clears.
    const auto grabbed = [](const std::vector<std::string>& titles) {
        Model model = test::TableModel();
        model.State.DisplayKind = TableOf(Result::Twiss);
        Panes panes;
        QWidget* widget = platform::detail::NativeWidget(&panes.Window);
        widget->resize(ScreenWidth * 97 / 100, 679);
        widget->show();
        for (const std::string& title : titles) {
            model.Header.LatticeTitle = title;
            auto canvas = panes.Title.Draw();
            PaintTableTitleBlock(canvas, model);
        }
        return widget->grab().toImage();
    };
    const QImage redrawn = grabbed({"gggg jjjj yyyy pppp qqqq gggg jjjj yyyy pppp qqqq", "aaaa"});
    const QImage fresh = grabbed({"aaaa"});
    ASSERT_EQ(redrawn.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < redrawn.height(); ++y) {
        for (int x = 0; x < redrawn.width(); ++x) differing += redrawn.pixel(x, y) != fresh.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

TEST(RotationBands, EachPlaneStartsANewBandOnTheLineAfterItsUnit)
{
    UnitTable<RotationPlaneRecord> planes;
    planes[1].UnitIndex = 10;
    planes[2].UnitIndex = 20;
    const auto bandAt = [&](int line) {
        int entry = 1;
        return ToggleAtRotationPlanes(planes, 1, entry, false, line);
    };
    for (int line = 1; line <= 30; ++line) EXPECT_EQ(bandAt(line), line >= 11 && line <= 20) << line;
    // Counting on from a later line gives the same bands.
    int entry = 1;
    const bool atTop = ToggleAtRotationPlanes(planes, 1, entry, false, 15);
    int copy = entry;
    EXPECT_FALSE(ToggleAtRotationPlanes(planes, 15, copy, atTop, 21));

    // With every entry in use, the band of the last plane runs on to the end.
    for (int n = 1; n <= MaxTableEntries; ++n) planes[n].UnitIndex = 2 * n;
    EXPECT_EQ(bandAt(2 * MaxTableEntries + 1), MaxTableEntries % 2 == 1);
    EXPECT_EQ(bandAt(5000), bandAt(2 * MaxTableEntries + 1));
}

}  // namespace
}  // namespace kesta::ui
