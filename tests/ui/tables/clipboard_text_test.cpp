#include "ui/tables/clipboard_text.h"

#include <sstream>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"
#include "ui/tables/cell_text.h"

namespace kesta::ui {
namespace {

/// The text lines after the leading line end.
std::vector<std::string> TextLines(const std::string& text)
{
    EXPECT_TRUE(text.starts_with("\r\n"));
    std::vector<std::string> lines;
    std::size_t start = 2;
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

/// The table's columns refer to the model's arrays, so the model stays where it was made.
struct TwissTable {
    TwissTable()
    {
        test::ComputeRingOptics(model);
        SetMode(model.State, Mode::Ring);
        SetResultValid(model, Result::Twiss);
        table = DescribeTable(model, TableOf(Result::Twiss)).value();
    }

    Model model = test::LoadExample("fodo");
    TableKind table;
};

TEST(ClipboardText, ALineSelectionCopiesEveryColumnAndBreaksRowsPast235Characters)
{
    const TwissTable t;
    // 5 + 13 + 6 + 12 × 18 = 240 after the fifteenth cell of the first row; the rest of each row, fewer than 14
    // cells, on a line of its own.
    const int rest = t.table.LastColumn() - 15;
    ASSERT_GT(rest, 0);
    ASSERT_LT(rest, 14);
    const TableView view{.SelectedFirstLine = 7, .SelectedLastLine = 5};
    const std::vector<std::string> lines = TextLines(ComposeClipboardText(t.model, t.table, view));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].size(), 240u);
    EXPECT_EQ(lines[1].size(), static_cast<std::size_t>(rest) * 18);
    EXPECT_EQ(lines[0].substr(0, 5), "   5 ");
    EXPECT_EQ(lines[0].substr(5, 13), fmt::format("{:<13}", t.model.Lattice.UnitName[5].View()));
    EXPECT_EQ(lines[2].substr(0, 5), "   6 ");
    for (int column = 4; column <= 15; ++column) {
        const std::string cell = CellText(t.model, t.table, 5, column);
        EXPECT_EQ(lines[0].substr(24 + (column - 4) * 18, 18), fmt::format("{:<18}", cell.substr(0, 18)));
    }
}

TEST(ClipboardText, AColumnSelectionBreaksEachRowWhereItsCountPasses235)
{
    const TwissTable t;
    const int n = t.table.LastLine;
    struct Case {
        int Columns;
        std::vector<std::size_t> FirstLines;  ///< the lengths of the first text lines
    };
    // 14 columns: the first row breaks after its last cell (252), leaving an empty line; later rows start with a
    // count of 2 and break after their thirteenth cell (236). 13 columns: the first row is whole (234), later rows
    // break after their last cell.
    for (const Case& c : {Case{14, {252, 0, 234, 18, 234, 18}}, Case{13, {234, 234, 0, 234, 0}}}) {
        const TableView view{.SelectedFirstColumn = 4, .SelectedLastColumn = 3 + c.Columns};
        const std::vector<std::string> lines = TextLines(ComposeClipboardText(t.model, t.table, view));
        for (std::size_t i = 0; i < c.FirstLines.size(); ++i) EXPECT_EQ(lines.at(i).size(), c.FirstLines[i]) << i;
        std::size_t cells = 0;
        for (const std::string& line : lines) cells += line.size() / 18;
        EXPECT_EQ(cells, static_cast<std::size_t>(n * c.Columns)) << c.Columns;
    }
}

TEST(ClipboardText, ABlockCopiesTheScreenCellsFromTheAnchorToTheCursor)
{
    const TwissTable t;
    EXPECT_EQ(ComposeClipboardText(t.model, t.table, TableView{.TopRow = 3, .CursorColumn = 2, .AnchorColumn = 2}),
              fmt::format("\r\n{:<13}", t.model.Lattice.UnitName[3].View()));
    const TableView block{
        .TopRow = 1, .LeftColumn = 2, .CursorRow = 2, .CursorColumn = 4, .AnchorRow = 1, .AnchorColumn = 5};
    const std::vector<std::string> lines = TextLines(ComposeClipboardText(t.model, t.table, block));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], fmt::format("{:<18}{:<18}", CellText(t.model, t.table, 2, 5).substr(0, 18),
                                    CellText(t.model, t.table, 2, 6).substr(0, 18)));
}

}  // namespace
}  // namespace kesta::ui
