// Every kind of table: its cell texts carry the values, its painted cells agree with them, and its lines end where
// the kind says.
#include "ui/tables/cell_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/numbers.h"
#include "base/text.h"
#include "core/model/unit_search.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/common/layout_steps.h"
#include "ui/tables/path_lengths.h"
#include "ui/tables/table_models.h"
#include "ui/tables/table_view.h"
#include "ui/windows/results_summary.h"

namespace kesta::ui {
namespace {

/// Decimals after the point of a number's text in fixed notation.
int DecimalsOf(std::string_view text)
{
    // Trimming comes first because cell texts are padded: "  -3.5000" is trimmed to 7 characters
    // with the point at index 2, which leaves 7 - 3 = 4 decimals. A text without a point has none.
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(Trim(text).size() - (Trim(text).find('.') + 1));
}

bool IsScientific(std::string_view text)
{
    // The capital letter matters: "undefined" and "infinite" contain a small e and must not count
    // as scientific.
    return text.find('E') != std::string_view::npos;
}

/// What one unit of the last digit of a number's text is worth, in fixed or scientific notation.
double LastPlace(std::string_view text)
{
    // For "1.34E-07" the E is at index 4 and the point at 1, which gives 2 decimals and a last
    // place of 10^(-7 - 2) = 1e-9. Both indices shift alike with leading blanks, so padding does
    // not disturb the count. The exponent has to parse, as its optional is read unchecked.
    const auto e = text.find('E');
    if (e == std::string_view::npos) return std::pow(10, -DecimalsOf(text));
    const auto point = text.find('.');
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(e - point - 1);
    return std::pow(10, *ParseInteger(text.substr(e + 1)) - decimals);
}

Model RingWithEverything()
{
    return test::TableModel();
}

using test::KindCase;

// The parameter names the kind of table, and each TEST_P of this suite runs once for each entry of
// KindCases.
class EveryKind : public testing::TestWithParam<KindCase> {};

INSTANTIATE_TEST_SUITE_P(Tables, EveryKind, testing::ValuesIn(test::KindCases()),
                         [](const auto& info) { return test::KindCaseName(info.param); });

TEST_P(EveryKind, CellTextsCarryTheValuesAndThePaintedTextsAgree)
{
    const Model model = RingWithEverything();
    const TableKind table = *DescribeTable(model, GetParam().Kind);
    // With fewer lines the loops below would check next to nothing and still pass.
    ASSERT_GT(table.LastLine, 1);
    int numbers = 0;
    for (int line = 1; line <= table.LastLine; ++line) {
        const CellPlace place = table.PlaceOf(line);
        for (int column = FirstValueColumn; column <= table.LastColumn(); ++column) {
            const Column& described = *table.ColumnAt(column);
            const std::string text = CellText(model, table, line, column);
            SCOPED_TRACE(testing::Message() << "line " << line << ", column " << column << ": " << text);
            // Gaps, end columns and unpainted columns hold no number to compare. The next test of
            // the value leaves out cells that hold something other than a double.
            if (described.Role != ColumnRole::Value || described.Unpainted) continue;
            const CellValue value = described.Value(place);
            if (!std::holds_alternative<double>(value)) continue;
            const double exact = std::get<double>(value);
            // The cell text is the value, rounded at its last digit, and it fits into the cell where it can.
            const auto read = ParseReal(text);
            ASSERT_TRUE(read);
            // Rounding may move the value by half a unit of the last digit: for ten decimals that
            // is 5e-11. The factor and the added 1e-15 make room for floating-point error in the
            // comparison itself.
            EXPECT_LE(std::abs(*read - exact), 0.5 * LastPlace(text) * (1 + 1e-9) + 1e-15);
            if (std::abs(exact) < 1e5) {
                // The width is exact and not just an upper bound, because the text is meant to use
                // the room of the cell for digits.
                EXPECT_EQ(text.size(), CellWidth);
            }
            // The painted cell is the same number with the column's decimals, or in scientific notation where they
            // would show it as zero or with a single digit.
            const std::string painted = PaintedCellText(table, line, column, true);
            const auto shown = ParseReal(painted);
            ASSERT_TRUE(shown);
            if (IsScientific(painted)) {
                // A painted zero has to stay in fixed notation, and scientific notation is allowed
                // just for small values: with 4 decimals the bound is 10^(1 - 4) = 0.001, so
                // 0.00123 stays fixed. This holds for the values of this model; huge ones are
                // tested in CellValues.
                EXPECT_NE(exact, 0);
                EXPECT_LT(std::abs(exact), std::pow(10, 1 - described.Decimals));
                EXPECT_LE(std::abs(*shown - exact), 0.5 * LastPlace(painted) * (1 + 1e-9));
            } else {
                EXPECT_EQ(DecimalsOf(painted), described.Decimals);
                // The painted number is held against the one read from the cell text, not against
                // the exact value, so the two texts that a user can see agree to half of the
                // painted last digit.
                EXPECT_LE(std::abs(*shown - *read), 0.5 * std::pow(10, -described.Decimals) * (1 + 1e-9));
            }
            // Counting the numbers compared shows that the filters above did not skip the whole
            // table.
            ++numbers;
        }
    }
    // The matching variables paint their numbers as texts of 8 characters; their own test looks at them.
    if (GetParam().Kind != TableOf(Result::LineTwissInput)) {
        EXPECT_GT(numbers, 0);
    }
}

TEST_P(EveryKind, LinesPastTheLastAreBlankUpToTheBottomOfTheScreen)
{
    const Model model = RingWithEverything();
    const TableKind table = *DescribeTable(model, GetParam().Kind);
    // The screen reaches line 5017 when the table is scrolled to its end.
    for (const int line : {table.LastLine + 1, table.LastLine + 2, 5002, 5017}) {
        // The line number is still written past the end, right-aligned in five characters, while
        // name and type are empty and values give NoDataText.
        EXPECT_EQ(CellText(model, table, line, NumberColumn), PadLeft(std::to_string(line), 5));
        EXPECT_EQ(CellText(model, table, line, NameColumn), EmptyText);
        EXPECT_EQ(CellText(model, table, line, TypeColumn), EmptyText);
        // The loop runs one column beyond the table on purpose, so a line and a column that are
        // both out of range are covered too.
        for (int column = FirstValueColumn; column <= table.LastColumn() + 1; ++column) {
            EXPECT_EQ(CellText(model, table, line, column), NoDataText) << line << " " << column;
            EXPECT_EQ(PaintedCellText(table, line, column, true), "");
        }
    }
    // Here the line exists and just the column is past the end, which must give the same text.
    EXPECT_EQ(CellText(model, table, 1, table.LastColumn() + 1), NoDataText);
}

TEST_P(EveryKind, EndColumnShowsDittoMarksAndGapsShowNothing)
{
    const Model model = RingWithEverything();
    const TableKind table = *DescribeTable(model, GetParam().Kind);
    const Column& end = *table.ColumnAt(table.LastColumn());
    // ColumnAt(LastColumn()) is a value column in the lattice table, so the checks below would not
    // apply to it. The comparison keeps another kind from losing its end column unnoticed.
    if (end.Role != ColumnRole::End) {
        EXPECT_EQ(GetParam().Kind, TableOf(Result::Lattice));  // the one kind of these without an end column
        return;
    }
    EXPECT_EQ(end.Heading.Top, "End");
    for (int line = 1; line <= table.LastLine; ++line) {
        // The painted mark and the cell text differ by design: the column is painted with
        // DittoMark, while its cell text is EndMarkText or, for the two kinds below, NoDataText.
        EXPECT_EQ(PaintedCellText(table, line, table.LastColumn(), true), DittoMark);
        // Their closing columns have no text.
        const bool noText =
            GetParam().Kind == DisplayKind::SigmaMatrices || GetParam().Kind == TableOf(Result::LineTwissInput);
        const std::string_view text = noText ? NoDataText : EndMarkText;
        EXPECT_EQ(CellText(model, table, line, table.LastColumn()), text);
    }
    for (int column = FirstValueColumn; column < table.LastColumn(); ++column) {
        // Gaps are looked for before the last column, and one line is enough because the role
        // belongs to the column and not to the line.
        if (table.ColumnAt(column)->Role != ColumnRole::Gap) continue;
        EXPECT_EQ(table.ColumnAt(column)->Heading.Top, "");
        EXPECT_EQ(PaintedCellText(table, 1, column, true), "");
        EXPECT_EQ(CellText(model, table, 1, column), NoDataText);
    }
}

// A value that its decimals would show as zero keeps its digits (a kick of 2e-8 rad is no 0.000000, an orbit of
// 1.34e-7 m no 0.0000), a huge one such as 1e300 is no smear of 301 digits, and one that is not a number is no
// "-nan".
TEST(CellValues, TakeAsManyDecimalsAsFitAndAreNeverCutNorHidden)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double Value;
        int Decimals;  // painted
        std::string_view Painted, Text;
    };
    // Texts use the cell's 17 characters: 3.25e6 has 7 digits before the point, so 9 decimals fit,
    // and -1234567890123.25 has room for just 2. With no decimals 0.5 rounds to 1 and is painted
    // so, but 0.25 would round to 0 and turns scientific. A value as small as -1e-120 is shown as
    // zero, without its sign.
    const Case cases[] = {
        {-123.5, 4, "-123.5000", "-123.5000000000"},
        {3.25e6, 6, "3250000.000000", "3250000.000000000"},
        {-1234567890123.25, 4, "-1234567890123.25", "-1234567890123.25"},
        {0.5, 0, "1", "0.5000000000"},
        {0.25, 0, "2.50E-01", "0.2500000000"},
        // Small values in scientific notation in about the width of their decimals; an exact zero stays.
        {2e-8, 6, "2.00E-08", "0.0000000200"},
        {1.34e-7, 4, "1.34E-07", "0.0000001340"},
        {-6e-6, 6, "-6.00E-06", "-0.0000060000"},
        {3.3e-13, 3, "3.30E-13", "3.300000E-13"},
        {0.0, 6, "0.000000", "0.0000000000"},
        {-1e-120, 6, "0.000000", "0.0000000000"},
        {0.00123, 4, "0.0012", "0.0012300000"},
        // Too large for the cell: scientific notation in about the width of the decimals.
        {1e20, 4, "1.00E+20", "1.000000E+20"},
        {-1.79e308, 4, "-1.8E+308", "-1.79000E+308"},
        // Not a number.
        {nan, 4, "undefined", "undefined"},
        {inf, 4, "infinite", "infinite"},
        {-inf, 6, "-infinite", "-infinite"},
    };
    for (const Case& c : cases) {
        const std::string painted = PaintedValueText(c.Value, c.Decimals), text = CellValueText(c.Value);
        // The texts are compared trimmed, so the case table can leave out the padding. The sizes
        // below check that the padding fills the cell.
        EXPECT_EQ(Trim(painted), c.Painted) << c.Value;
        EXPECT_EQ(Trim(text), c.Text) << c.Value;
        EXPECT_EQ(painted.size(), CellWidth) << c.Value;
        EXPECT_EQ(text.size(), CellWidth) << c.Value;
    }
}

/// Where each kind ends and what its unit column calls the lines after the units.
struct Ending {
    // The line numbers in this struct are offsets: the test adds UnitCount to them, or nothing
    // when Condensed is set. The labels use the same offsets, so {1, "End"} stands for line N + 1.
    DisplayKind Kind;
    Mode In;
    int LastLine;  // beyond N, or the condensed count
    int LastPaintedLine;
    std::vector<std::pair<int, std::string>> Labels;
    bool Condensed = false;
};

TEST(TableLines, EndAsEachKindSays)
{
    const Model ring = RingWithEverything();
    const int n = ring.Lattice.UnitCount;
    // The lattice table is painted up to N but has a line N + 1, which is left to single cells.
    // The product lines are named by mode, turn for a ring and transit for a line, but the
    // condensed matrices keep their turn labels in the line mode too.
    const Ending endings[] = {
        {TableOf(Result::Lattice), Mode::Ring, 1, 0, {{1, "End"}}},
        {TableOf(Result::Lattice), Mode::Edit, 1, 0, {}},
        {TableOf(Result::Matrices), Mode::Ring, 2, 2, {{1, " 1 Turn 3x3 "}, {2, " 1 Turn 6x6 "}}},
        {TableOf(Result::Matrices), Mode::Line, 2, 2, {{1, "1 Transit3x3"}, {2, "1 Transit6x6"}}},
        {TableOf(Result::Twiss), Mode::Ring, 1, 1, {{1, "   Exit     "}}},
        {TableOf(Result::Geometry), Mode::Line, 1, 1, {{1, "   Exit     "}}},
        {TableOf(Result::WVectors), Mode::Line, 1, 1, {{1, "   Exit     "}}},
        {DisplayKind::SigmaMatrices, Mode::Line, 1, 1, {{1, "   Exit     "}}},
        {TableOf(Result::TengEdwards), Mode::Ring, 1, 1, {{1, "   Exit     "}}},
        {TableOf(Result::CondensedMatrices), Mode::Line, 5, 5, {{4, " 1 Turn 3x3 "}, {5, " 1 Turn 6x6 "}}, true},
        {TableOf(Result::CondensedTwiss), Mode::Ring, 3, 3, {}, true},
    };
    for (const Ending& ending : endings) {
        // Each ending works on its own copy, as the mode and the orbit settings are changed below.
        Model model = ring;
        model.State.ModeName = ending.In;
        // A multi-turn track on show before leaves these kinds alone.
        model.Orbit.MultiTurnDisplay = true;
        model.Orbit.DisplayTurnCount = 3;
        const TableKind table = *DescribeTable(model, ending.Kind);
        const int base = ending.Condensed ? 0 : n;
        SCOPED_TRACE(static_cast<int>(ending.Kind));
        EXPECT_EQ(table.LastLine, base + ending.LastLine);
        EXPECT_EQ(table.LastPaintedLine, base + ending.LastPaintedLine);
        for (const auto& [line, label] : ending.Labels) {
            EXPECT_EQ(table.NameOf(model, base + line), label);
            EXPECT_EQ(CellText(model, table, base + line, NameColumn), label);
        }
        // No labels means that the line after the units has a blank name, as for the lattice in
        // the edit mode. Condensed tables are left out because their lines are not counted from N.
        if (ending.Labels.empty() && !ending.Condensed) {
            EXPECT_TRUE(NameText{table.NameOf(model, n + 1)}.IsBlank());
        }
    }
}

TEST(TableLines, DoubleClicksOpenTheMatricesOfUnitsAndProducts)
{
    const Model model = RingWithEverything();
    const int n = model.Lattice.UnitCount;
    // LastDetailLine is not LastLine: the Twiss table ends at N + 1 and the condensed one at 3,
    // yet their details run to N + 2 and 5, which takes in the two products that have lines in the
    // matrix tables.
    const std::tuple<DisplayKind, LineDetail, int> details[] = {
        {TableOf(Result::Lattice), LineDetail::None, 0},
        {TableOf(Result::Matrices), LineDetail::UnitMatrix, n + 2},
        {TableOf(Result::Twiss), LineDetail::UnitMatrix, n + 2},
        {TableOf(Result::CondensedTwiss), LineDetail::UnitMatrix, 5},
        {DisplayKind::SigmaMatrices, LineDetail::SigmaMatrix, n + 2},
        {TableOf(Result::TengEdwards), LineDetail::None, 0},
    };
    for (const auto& [kind, detail, last] : details) {
        const TableKind table = *DescribeTable(model, kind);
        EXPECT_EQ(table.Detail, detail);
        EXPECT_EQ(table.LastDetailLine, last);
    }
}

TEST(TableLines, CondensedTablesShowTheSlotsBehindTheLattice)
{
    const Model model = RingWithEverything();
    const int first = model.Condensed.CondensedFirstSlot;
    const TableKind matrices = *DescribeTable(model, TableOf(Result::CondensedMatrices));
    EXPECT_EQ(matrices.NameOf(model, 1), model.Lattice.UnitName[first].View());
    EXPECT_EQ(CellText(model, matrices, 5, 4), CellValueText(model.UnitMatrix[first + 4](1, 1)));
    const TableKind twiss = *DescribeTable(model, TableOf(Result::CondensedTwiss));
    EXPECT_EQ(CellText(model, twiss, 2, test::ColumnHeaded(twiss, "Beta-x")),
              CellValueText(model.Twiss.BetaX[first + 1]));
    // The condensed units have no length of their own, but the headings stay.
    EXPECT_EQ(CellText(model, twiss, 1, 4), NoDataText);
    EXPECT_EQ(twiss.ColumnAt(4)->Heading.Top, "Length");
}

TEST(TableLines, ACondensedLatticeThatWasNeverBuiltHasNoLines)
{
    Model model = test::LoadExample("fodo");
    for (const DisplayKind kind : {TableOf(Result::CondensedMatrices), TableOf(Result::CondensedTwiss)}) {
        const TableKind table = *DescribeTable(model, kind);
        EXPECT_EQ(table.LastLine, 0);
        EXPECT_EQ(table.LastDetailLine, 0);
        EXPECT_EQ(CellText(model, table, 1, 4), NoDataText);
        EXPECT_EQ(CellText(model, table, 1, NameColumn), EmptyText);
    }
}

TEST(MatrixTable, ColumnsRunRowByRowThroughTheBlocks)
{
    const Model model = RingWithEverything();
    const TableKind table = *DescribeTable(model, TableOf(Result::Matrices));
    // The 36 elements take columns 4 to 39 and the end column is 40.
    EXPECT_EQ(table.LastColumn(), 40);
    // The letters name a 2x2 block and the digits the place inside it. Column 25 is 21 past the
    // first, so its row is 21 / 6 + 1 = 4 and its column 21 % 6 + 1 = 4, the last element of the
    // vertical block: vv22.
    const std::pair<int, const char*> headings[] = {{4, "hh11"},  {9, "hs12"},  {16, "vh11"}, {22, "vh21"},
                                                    {25, "vv22"}, {34, "sh21"}, {39, "ss22"}};
    for (const auto& [column, heading] : headings) EXPECT_EQ(table.ColumnAt(column)->Heading.Top, heading);
    const int line = 7;
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            EXPECT_EQ(CellText(model, table, line, 4 + 6 * (i - 1) + (j - 1)),
                      CellValueText(model.UnitMatrix[line](i, j)));
        }
    }
}

TEST(GeometryTable, SummedLengthRunsFromZeroToTheCircumference)
{
    const Model model = RingWithEverything();
    const TableKind table = *DescribeTable(model, TableOf(Result::Geometry));
    const int n = model.Lattice.UnitCount;
    const Column& summed = *table.ColumnAt(test::ColumnHeaded(table, "Sum lgth"));
    // std::get throws when the cell holds no number, so a summed length that has gone missing
    // fails the test.
    const auto sum = [&](int line) { return std::get<double>(summed.Value(table.PlaceOf(line))); };
    // The sum is taken at the entrance of a unit: it is 0 at the first one, and the full length
    // appears at N + 1, the exit of the last.
    EXPECT_EQ(sum(1), 0);
    EXPECT_NEAR(sum(n + 1), model.Lattice.TotalLength(), 1e-9);
    EXPECT_NEAR(sum(n / 2 + 1), PathLengthBetweenUnits(model.Lattice, 1, n / 2 + 1), 1e-9);
    EXPECT_EQ(table.ColumnAt(test::ColumnHeaded(table, "Sum lgth") + 1)->Role, ColumnRole::Gap);
    // A quadrupole shows its length as its step and no radius or sagitta.
    int quadrupole = 1;
    while (model.Lattice.Kind(quadrupole) != UnitKind::Quadrupole) ++quadrupole;
    EXPECT_EQ(CellText(model, table, quadrupole, test::ColumnHeaded(table, "Lin. step")),
              CellValueText(model.Lattice.UnitLength[quadrupole]));
    // These columns have a value for a quadrupole, an exact zero, and so show digits and not
    // NoDataText.
    for (const char* heading : {"Radius-x", "Radius-z", "Sagitta-x", "Sagitta-z"})
        EXPECT_EQ(Trim(CellText(model, table, quadrupole, test::ColumnHeaded(table, heading))), "0.0000000000");
}

TEST(LatticeTable, IntegersAndTheApertureLetterKeepTheirForm)
{
    Model model = RingWithEverything();
    model.Lattice.MultipoleOrder[3] = -3;
    model.Lattice.SolenoidExitEnd[3] = NoEndField;
    model.Lattice.ApertureShape[3] = 'E';
    const TableKind table = *DescribeTable(model, TableOf(Result::Lattice));
    // Whole numbers are right-aligned in 17 characters without decimals, and both ways of making
    // the text agree. NoEndField is shown as its number, -999.
    EXPECT_EQ(CellText(model, table, 3, 13), PadLeft("-3", 17));
    EXPECT_EQ(PaintedCellText(table, 3, 13, false), PadLeft("-3", 17));
    EXPECT_EQ(CellText(model, table, 3, 17), PadLeft("-999", 17));
    // The cell text is the bare letter, while painting pads it to the cell width.
    EXPECT_EQ(CellText(model, table, 3, 22), "E");
    EXPECT_EQ(PaintedCellText(table, 3, 22, false), PadLeft("E", 17));
    // The end row is left to single cells, which show the total length.
    const int end = model.Lattice.EndSlot();
    // The last argument tells whether a single cell is painted. On the end row it decides between
    // an empty text and the total length.
    EXPECT_EQ(PaintedCellText(table, end, 4, false), "");
    EXPECT_EQ(PaintedCellText(table, end, 4, true), Fixed(model.Lattice.TotalLength(), 17, 4));
    EXPECT_EQ(table.LastColumn(), 23);
}

TEST(CoupledTables, WVectorsSigmaStatisticsAndNormalModes)
{
    Model model = RingWithEverything();
    model.Orbit.OrbitX[2] = {.Position = 3, .Angle = 4};  // W = b + ja with b = 3, a = 4
    Matrix4 uncoupled;
    // The determinants are 4 * 1 - 1 * 1 = 3 for the horizontal block and 9 * 1 - (-2) * (-2) = 5
    // for the vertical one. Their roots are the emittances expected in columns 24 and 25.
    uncoupled(1, 1) = 4, uncoupled(1, 2) = uncoupled(2, 1) = 1, uncoupled(2, 2) = 1;
    uncoupled(3, 3) = 9, uncoupled(3, 4) = uncoupled(4, 3) = -2, uncoupled(4, 4) = 1;
    model.Sigma[2] = uncoupled;
    const TableKind w = *DescribeTable(model, TableOf(Result::WVectors));
    // Column 4 shows the angle a = 4, column 5 the position b = 3, and column 6 the length of W,
    // the root of 9 + 16.
    EXPECT_EQ(Trim(PaintedCellText(w, 2, 4, false)), "4.0000");
    EXPECT_EQ(Trim(PaintedCellText(w, 2, 5, false)), "3.0000");
    EXPECT_EQ(Trim(PaintedCellText(w, 2, 6, false)), "5.0000");

    const TableKind sigma = *DescribeTable(model, DisplayKind::SigmaMatrices);
    EXPECT_EQ(sigma.ColumnAt(12)->Heading.Top, "<zx>");
    EXPECT_EQ(sigma.ColumnAt(5)->Heading.Top, "<xx`>");
    const auto real = [&](int column) { return std::get<double>(sigma.ColumnAt(column)->Value(sigma.PlaceOf(2))); };
    EXPECT_NEAR(real(24), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(real(25), std::sqrt(5.0), 1e-12);
    // As the matrix couples no planes, column 26 has to equal the product of the two emittances,
    // sqrt(15) or about 3.873.
    EXPECT_NEAR(real(26), real(24) * real(25), 1e-12);
    // No emittance where the determinant is negative.
    model.Sigma[3](1, 2) = model.Sigma[3](2, 1) = 100;
    EXPECT_EQ(CellText(model, sigma, 3, 24), NoDataText);

    model.Twiss.MuX[model.Lattice.EndSlot()] = 2 * Pi * 4.25;
    const TableKind modes = *DescribeTable(model, TableOf(Result::TengEdwards));
    EXPECT_EQ(modes.ColumnAt(7)->Heading.Top, "Mu-1");
    // The phase is shown in radians with its whole turns: 2 * pi * 4.25 = 26.7035.
    EXPECT_EQ(Trim(PaintedCellText(modes, model.Lattice.EndSlot(), 7, false)), "26.7035");
}

TEST(TwissTable, ScatterersInTheBeamTakeThePlaceOfPhaseAndNormalisedDispersion)
{
    Model model = RingWithEverything();
    const char* const plain[] = {"Mu-x", "Dx-norm.", "DDx-norm.", "Mu-z", "Dz-norm.", "DDz-norm."};
    const char* const scattered[] = {"Ex-scattered", "Transmission", "Kin. energy",
                                     "Ez-scattered", "Average dp/p", "dp/p spread"};
    // The table is described anew at each call, because its headings and title follow the options
    // that the test changes between calls.
    const auto headings = [&] {
        const TableKind table = *DescribeTable(model, TableOf(Result::Twiss));
        std::vector<std::string> tops;
        for (int column = FirstValueColumn; column <= table.LastColumn(); ++column)
            tops.push_back(table.ColumnAt(column)->Heading.Top);
        return std::pair{tops, table.Title};
    };
    const std::vector<std::string> before = headings().first;
    EXPECT_EQ(headings().second, "BEAM PARAMETERS (On-Axis)");
    model.Options.ScatterersInBeam = true;
    // Each of the beam's data stands where the phase or normalised dispersion stood, and nothing else moves.
    std::vector<std::string> expected = before;
    for (std::size_t k = 0; k < std::size(plain); ++k)
        std::ranges::replace(expected, std::string{plain[k]}, scattered[k]);
    // Replacing a heading that is not there does nothing, so without this check the comparison
    // below could pass with no heading exchanged.
    EXPECT_NE(expected, before);
    EXPECT_EQ(headings().first, expected);
    EXPECT_EQ(headings().second, "ENVELOPE PARAMETERS WITH SCATTERING");
    model.Options.DistortedOrbitOn = true;
    // The options add up from here on and the scatterers stay in the beam. The distorted orbit
    // therefore takes the title from scattering, and the off-axis optics below take it from both.
    EXPECT_EQ(headings().second, "BEAM PARAMETERS (Distorted Orbit)");
    model.Options.OffAxisOpticsOn = true;
    // The current number picks the entry of the store that the title reads, so the deviation goes
    // into entry 2.
    model.OffAxis.EquilibriumOrbitCurrent = 2;
    model.OffAxis.EquilibriumOrbitStore[2].MomentumDeviation = 0.001;
    EXPECT_EQ(headings().second, "BEAM PARAMETERS, Off-Axis dp/p= 0.00100");
}

TEST(TwissTable, NormalisedDispersionHasNoValueWithoutPositiveBeta)
{
    Model model = RingWithEverything();
    const TableKind table = *DescribeTable(model, TableOf(Result::Twiss));
    const int normalised = test::ColumnHeaded(table, "Dx-norm."), slope = test::ColumnHeaded(table, "DDx-norm.");
    const double beta = model.Twiss.BetaX[4], alpha = model.Twiss.AlphaX[4];
    const double d = model.Twiss.Dx[4], dd = model.Twiss.DDx[4];
    EXPECT_EQ(CellText(model, table, 4, normalised), CellValueText(d / std::sqrt(beta)));
    // The slope needs both terms: alpha * D / sqrt(beta) from the change of beta along the
    // lattice, and D' * sqrt(beta) from the dispersion's own slope. Both divide by or take the
    // root of beta.
    EXPECT_EQ(CellText(model, table, 4, slope), CellValueText(alpha * d / std::sqrt(beta) + dd * std::sqrt(beta)));
    model.Twiss.BetaX[4] = 0;
    EXPECT_EQ(CellText(model, table, 4, normalised), NoDataText);
}

TEST(SummaryArea, CoversSixteenLinesOfFiveColumnsBelowTheEndRow)
{
    Model model = RingWithEverything();
    model.State.DisplayKind = TableOf(Result::Twiss);
    // The arguments below are first the column, then the screen row. With N as the top line, row 4
    // shows line N + 3, and the sixteen rows run from 4 to 19.
    const int first = model.Lattice.UnitCount + 3;
    const int top = first - 3;  // the summary starts on screen row 4
    const TableView view;
    EXPECT_FALSE(IsCellInSummaryArea(model, view, top, 5, 3));
    EXPECT_TRUE(IsCellInSummaryArea(model, view, top, 5, 4));
    EXPECT_TRUE(IsCellInSummaryArea(model, view, top, 9, 19));
    EXPECT_FALSE(IsCellInSummaryArea(model, view, top, 9, 20));
    EXPECT_FALSE(IsCellInSummaryArea(model, view, top, 4, 10));
    EXPECT_FALSE(IsCellInSummaryArea(model, view, top, 10, 10));
    model.State.DisplayKind = TableOf(Result::Geometry);
    // The same cell that belonged to the summary under the Twiss table is an ordinary one under
    // the geometry table.
    EXPECT_FALSE(IsCellInSummaryArea(model, view, top, 5, 4));
}

TEST(SummaryArea, StandsInTheMiddleOfAWiderBodyWhereItsBoxesArePainted)
{
    Model model = RingWithEverything();
    model.State.DisplayKind = TableOf(Result::Twiss);
    const int top = model.Lattice.UnitCount;
    TableView view;
    struct Case {
        int ValueColumns, First, Last;
    };
    // The five columns start at 4 plus half of the spare ones, rounded down: 10 value columns
    // leave 5 spare, which gives 4 + 2 = 6 and the range 6 to 10.
    for (const auto& [columns, first, last] : {Case{7, 5, 9}, Case{10, 6, 10}, Case{11, 7, 11}, Case{14, 8, 12}}) {
        SCOPED_TRACE(columns);
        view.ValueColumns = columns;
        EXPECT_FALSE(IsCellInSummaryArea(model, view, top, first - 1, 4));
        EXPECT_TRUE(IsCellInSummaryArea(model, view, top, first, 4));
        EXPECT_TRUE(IsCellInSummaryArea(model, view, top, last, 4));
        EXPECT_FALSE(IsCellInSummaryArea(model, view, top, last + 1, 4));
        // Its texts lie within those cells of the body, which the cursor cannot enter.
        SummaryBoxes boxes{};
        // The layout reads the top line from the view, while the checks above were given it as an
        // argument. Both must be the same for the boxes to match.
        view.TopRow = top;
        // The boxes stay at zero if there is no layout, so the test must stop here. They are
        // counted from 1.
        ASSERT_TRUE(LayoutSummaryRects(model, view, boxes));
        for (int box = 1; box <= SummaryBoxCount; ++box) {
            // A body column is LayoutStep100 wide, so a column's left edge is its distance from
            // FirstBodyColumn times that step. The right edge of the last column is one step
            // further.
            EXPECT_GE(boxes[box].Left, (first - FirstBodyColumn) * LayoutStep100) << box;
            EXPECT_LE(boxes[box].Right, (last - FirstBodyColumn + 1) * LayoutStep100) << box;
        }
    }
}

TEST(PathLengths, AgreeWithTheSumAlongSeveralTurns)
{
    const Model model = test::LoadExample("dba");
    const PathLengths sums{model.Lattice};
    const int n = model.Lattice.UnitCount;
    // Points go on counting past the lattice: n + 1 closes the first turn, 2 * n + 5 lies in the
    // third, and 3 * n + 1 closes it. The points around n test the step from one turn to the next.
    for (const int point : {1, 2, n / 3, n, n + 1, n + 2, 2 * n + 5, 3 * n + 1}) {
        EXPECT_NEAR(sums.FromStart(point), PathLengthBetweenUnits(model.Lattice, 1, point), 1e-9) << point;
    }
}

}  // namespace
}  // namespace kesta::ui
