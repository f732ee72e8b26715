// The coupling, driving-term and separatrix tables: their headings and titles by mode, and the cells that the
// painters leave blank while their cell texts give the values.
#include "ui/tables/coupling_tables.h"

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_models.h"

namespace kesta::ui {
namespace {

std::vector<std::string> Headings(const TableKind& table, int first, int last)
{
    std::vector<std::string> headings;
    for (int column = first; column <= last; ++column) headings.push_back(table.ColumnAt(column)->Heading.Top);
    return headings;
}

TEST(CouplingTables, HeadingsAndTitlesFollowTheModeOfEachResonance)
{
    Model model = test::TableModel();
    Coupling& coupling = model.Coupling;
    coupling.DifferenceHarmonic = -1;
    coupling.SumHarmonic = 9;
    TableKind difference = DescribeDifferenceCoupling(model);
    EXPECT_EQ(difference.Title, "COUPLING COEFFICIENT for Qx-Qz=   -1");
    EXPECT_EQ(Headings(difference, 4, 8),
              (std::vector<std::string>{"C-real", "C-imag", "Modulus C", "Beta-Tilt", "mux-muz"}));
    EXPECT_EQ(Headings(difference, 9, 14),
              (std::vector<std::string>{"Delta Dx", "Delta Dz", "New Dx", "New Dz", "Disp-Tilt", "End"}));
    EXPECT_EQ(PaintedCellText(difference, 3, 7, false), Fixed(0.1 / 3, 17, 5));
    EXPECT_EQ(DescribeSumCoupling(model).Title, "COUPLING COEFFICIENT for Qx+Qz=    9");

    // Summed: CA and KA, and the tilt and phase columns lose their headings and painted values, not their texts.
    coupling.SummedCoupling = coupling.SummedSumCoupling = true;
    difference = DescribeDifferenceCoupling(model);
    EXPECT_EQ(difference.Title, "Qx-Qz COUPLING COEFFICIENT SUMMED OVER ALL \"p\"");
    EXPECT_EQ(Headings(difference, 4, 8), (std::vector<std::string>{"CA-real", "CA-imag", "Modulus CA", "", ""}));
    for (const int column : {7, 8}) {
        EXPECT_EQ(PaintedCellText(difference, 3, column, true), "");
        EXPECT_NE(CellText(model, difference, 3, column), NoDataText);
    }
    EXPECT_NEAR(*ParseReal(Trim(CellText(model, difference, 3, 7))), 0.1 / 3, 1e-10);
    const TableKind sum = DescribeSumCoupling(model);
    EXPECT_EQ(sum.Title, "Qx+Qz COUPLING COEFFICIENT SUMMED OVER ALL \"p\"");
    EXPECT_EQ(Headings(sum, 4, 6), (std::vector<std::string>{"KA-real", "KA-imag", "Modulus KA"}));
    EXPECT_EQ(sum.ColumnAt(7)->Role, ColumnRole::Gap);
    EXPECT_EQ(CellText(model, sum, 3, 8), NoDataText);
    EXPECT_NEAR(*ParseReal(Trim(CellText(model, sum, 4, 6))), std::abs(coupling.Coefficients[4].K), 1e-10);
}

TEST(CouplingTables, TheDrivingTermTitleNamesTheResonance)
{
    Model model = test::TableModel();
    Coupling& coupling = model.Coupling;
    coupling.DrivingTermNx = 1;
    coupling.DrivingTermNz = -2;
    coupling.DrivingTermHarmonic = 3;
    TableKind table = DescribeDrivingTerms(model);
    EXPECT_EQ(table.Title, "DRIVING TERM for 1*Qx - 2*Qz=    3");
    EXPECT_EQ(Headings(table, 4, 9), (std::vector<std::string>{"K-real", "K-imag", "Modulus K", "", "", "End"}));
    EXPECT_EQ(table.LastColumn(), 9);
    coupling.DrivingTermSummed = true;
    coupling.DrivingTermNz = 2;
    table = DescribeDrivingTerms(model);
    EXPECT_EQ(table.Title, "DRIVING TERM SUMMED OVER ALL \"p\" FOR  1*Qx + 2*Qz= p");
    EXPECT_EQ(table.ColumnAt(6)->Heading.Top, "Modulus KA");
    EXPECT_NEAR(*ParseReal(Trim(CellText(model, table, 7, 4))), coupling.DrivingTerms[7].real(), 1e-10);
}

TEST(SeparatrixTable, ShowsThePointsInGroupsOfThreeWithTheirStepsAndAreas)
{
    const Model model = test::TableModel();
    const TableKind table = DescribeSeparatrices(model);
    const Separatrices& lists = model.Separatrices;
    const auto number = [&](int line, int column) { return *ParseReal(Trim(CellText(model, table, line, column))); };
    // Line 4 holds the points 4, 5 and 6: x, x' and the step to the next group.
    EXPECT_EQ(number(4, 4), std::stod(Fixed(lists.SeparatrixPoints1[4].Position, 10)));
    EXPECT_NEAR(number(4, 8), lists.SeparatrixPoints1[5].Angle, 1e-10);
    EXPECT_NEAR(number(4, 12), lists.SeparatrixPoints1[9].Position - lists.SeparatrixPoints1[6].Position, 1e-10);
    EXPECT_NEAR(number(4, 19), lists.SeparatrixPoints2[6].Position, 1e-10);
    // The triangle of the second list's points 4, 5, 6, in mm mrad.
    const Coordinate &a = lists.SeparatrixPoints2[4], &b = lists.SeparatrixPoints2[5], &c = lists.SeparatrixPoints2[6];
    const double area = 0.5e6 * std::abs((b.Position - a.Position) * (c.Angle - a.Angle) -
                                         (c.Position - a.Position) * (b.Angle - a.Angle));
    EXPECT_NEAR(number(4, 22), area, 1e-8);
    // The two lines after a group are empty, the unit column names nothing.
    for (const int column : {1, 2, 3, 4, 22}) EXPECT_EQ(CellText(model, table, 5, column), NoDataText);
    EXPECT_EQ(PaintedCellText(table, 6, 4, true), "");
    // The last group of the second list before its end marker steps to the marker.
    EXPECT_EQ(number(898, 15), SeparatrixEndMarker);
    EXPECT_EQ(number(901, 13), SeparatrixEndMarker);
    // The painters stop after line 1995; the cells of line 1999 that would need a 2001st point have no value.
    EXPECT_EQ(table.LastPaintedLine, 1995);
    EXPECT_EQ(table.LastLine, 1999);
    EXPECT_EQ(CellText(model, table, 1999, 10), NoDataText);
    EXPECT_EQ(CellText(model, table, 1999, 22), NoDataText);
    EXPECT_NE(CellText(model, table, 1999, 4), NoDataText);
    EXPECT_EQ(CellText(model, table, 1996, 12), NoDataText);
}

}  // namespace
}  // namespace kesta::ui
