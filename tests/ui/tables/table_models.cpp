/*
 * Supplies what the table tests share: a model filled with formula values, the described kinds as
 * test cases, and a search for a column by its heading. The model starts from an example lattice
 * with computed ring optics, and the later steps then write over or add to its arrays. Most values
 * depend on the index, so a cell taken from the wrong line tends to show.
 */
#include "ui/tables/table_models.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "support/lattices.h"
#include "support/optics.h"
#include "ui/tables/table_kind.h"

namespace kesta::test {

Model TableModel()
{
    Model model = LoadExample("fodo");
    ComputeRingOptics(model);
    const int n = model.Lattice.UnitCount;
    for (int k = 1; k <= n + 2; ++k) {
        model.Orbit.OrbitX[k] = {0.001 * k, -0.37 / k};
        model.Orbit.OrbitZ[k] = {-2.5e-4 * k, 12.0 + k};
        model.Coupling.Coefficients[k] = {.C = {1e-3 * k, -0.02},
                                          .K = {-0.3 / k, 4e-4 * k},
                                          .DeltaDx = 0.01 / k,
                                          .NewDx = 1.5 + 0.01 / k,
                                          .DeltaDz = -2e-3 * k,
                                          .NewDz = -2e-3 * k,
                                          .BetaTilt = 0.1 / k,
                                          .DispersionTilt = -0.02 * k};
        model.Coupling.DrivingTerms[k] = {0.25 - 0.001 * k, 0.7 / k};
        Matrix4& sigma = model.Sigma[k];
        for (int i = 1; i <= 4; ++i) {
            // The diagonal varies with the unit and even rows are scaled by 0.2, so the matrix is
            // not symmetric and exchanged indices show. For k = 8, element (1,1) is 4, (2,2) is
            // 0.8, (1,2) is 0.03 and (2,1) is 0.006.
            for (int j = 1; j <= 4; ++j) sigma(i, j) = (i == j ? 3.0 + k % 7 : 0.01 * (i + j)) * (i % 2 ? 1 : 0.2);
        }
    }
    // Separatrices of 1500 and 900 points, with the end marker after them.
    Separatrices& lists = model.Separatrices;
    for (int i = 1; i <= MaxSeparatrixPoints; ++i) {
        const double phase = 0.7 * i;
        lists.SeparatrixPoints1[i] = i <= 1500 ? Coordinate{0.01 * std::cos(phase), 1e-3 * std::sin(phase)}
                                               : Coordinate{SeparatrixEndMarker, SeparatrixEndMarker};
        lists.SeparatrixPoints2[i] = i <= 900 ? Coordinate{0.02 * std::cos(phase), -2e-3 * std::sin(phase)}
                                              : Coordinate{SeparatrixEndMarker, SeparatrixEndMarker};
    }
    model.Condensed = {.CondensedFirstSlot = n + 4, .CondensedLastSlot = n + 6, .CondensedUnitCount = 3};
    // Slot n + 4 takes the matrix of unit 1, and slot n + 8 that of unit 5. The loop goes two
    // slots beyond the last condensed unit at n + 6.
    for (int k = n + 4; k <= n + 8; ++k) {
        model.Lattice.UnitName[k] = "C" + std::to_string(k);
        model.UnitMatrix[k] = model.UnitMatrix[k - n - 3];
        model.Twiss.BetaX[k] = 10 + k % 5;
        model.Twiss.BetaZ[k] = 3;
        model.Twiss.Dx[k] = 0.5;
    }
    return model;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << "DisplayKind " << static_cast<int>(c.Kind);
}

std::vector<KindCase> KindCases()
{
    std::vector<KindCase> cases;
    for (const DisplayKind kind : ui::DescribedKinds()) cases.push_back({kind});
    return cases;
}

std::string KindCaseName(const KindCase& c)
{
    return "Kind" + std::to_string(static_cast<int>(c.Kind));
}

// Searches from the left and returns the first exact match, so of two equal headings the left one
// counts. The columns before FirstValueColumn are not searched.
int ColumnHeaded(const ui::TableKind& table, std::string_view top)
{
    for (int column = ui::FirstValueColumn; column <= table.LastColumn(); ++column) {
        if (table.ColumnAt(column)->Heading.Top == top) return column;
    }
    throw std::invalid_argument{"no column headed " + std::string{top}};
}

}  // namespace kesta::test
