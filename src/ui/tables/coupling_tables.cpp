/*
 * Builds the table descriptions for both coupling resonances, the driving terms and the
 * separatrices. Titles, headings and the choice between one harmonic and a sum are settled when a
 * description is built, while the column closures fetch the numbers from the model when a cell is
 * asked for. Those closures hold references into the model, so it must outlive the table. The
 * coupling tables share their column helpers, and the separatrix table lays two lists of points
 * out in groups of three.
 */
#include "ui/tables/coupling_tables.h"

#include <complex>
#include <cstdlib>
#include <string>

#include "base/number_text.h"

namespace kesta::ui {
namespace {

using Complex = std::complex<double>;

/// The real part, the imaginary part and the modulus of a coefficient, named C or K, or CA or KA when summed.
void AddCoefficient(std::vector<Column>& columns, const std::string& name, bool summed, auto coefficient)
{
    const std::string shown = summed ? name + "A" : name;
    // The accessor is copied into each of the three closures, which live on in the columns after
    // this call returns. Summed, the name C gives the headings "CA-real", "CA-imag" and "Modulus
    // CA".
    columns.push_back({.Heading = {shown + "-real", ""},
                       .Value = FromSlot([coefficient](int slot) { return coefficient(slot).real(); })});
    columns.push_back({.Heading = {shown + "-imag", ""},
                       .Value = FromSlot([coefficient](int slot) { return coefficient(slot).imag(); })});
    columns.push_back({.Heading = {"Modulus " + shown, ""},
                       .Value = FromSlot([coefficient](int slot) { return std::abs(coefficient(slot)); })});
}

/// Delta Dx to Disp-Tilt, the same in both coupling tables.
void AddDispersion(std::vector<Column>& columns, const Model& model)
{
    const UnitArray<CouplingPoint>& points = model.Coupling.Coefficients;
    // Capturing the local reference by reference binds to the model's own array, so the closures
    // stay valid after this function returns; the member pointer is copied.
    const auto value = [&points](double CouplingPoint::*member) {
        return FromSlot([&points, member](int slot) { return points[slot].*member; });
    };
    columns.insert(
        columns.end(),
        {
            {.Heading = {"Delta Dx", "[m]"}, .Value = value(&CouplingPoint::DeltaDx)},
            {.Heading = {"Delta Dz", "[m]"}, .Value = value(&CouplingPoint::DeltaDz)},
            {.Heading = {"New Dx", "[m]"}, .Value = value(&CouplingPoint::NewDx)},
            {.Heading = {"New Dz", "[m]"}, .Value = value(&CouplingPoint::NewDz)},
            {.Heading = {"Disp-Tilt", "[rad]"}, .Decimals = 5, .Value = value(&CouplingPoint::DispersionTilt)},
            EndColumn(),
        });
}

std::string CouplingTitle(const char* resonance, bool summed, int harmonic)
{
    // A sum has no single harmonic, so the number is ignored here and left out of the title.
    if (summed) return std::string{resonance} + " COUPLING COEFFICIENT SUMMED OVER ALL \"p\"";
    return std::string{"COUPLING COEFFICIENT for "} + resonance + "=" + Fixed(harmonic, 5, 0);
}

}  // namespace

TableKind DescribeDifferenceCoupling(const Model& model)
{
    const kesta::Coupling& coupling = model.Coupling;
    const bool summed = coupling.SummedCoupling;
    TableKind table = OneLinePerUnit(model, TableOf(Result::DifferenceCoupling),
                                     CouplingTitle("Qx-Qz", summed, coupling.DifferenceHarmonic));
    table.SummaryFirstLine = model.Lattice.UnitCount + 3;
    const UnitArray<CouplingPoint>& points = coupling.Coefficients;
    AddCoefficient(table.Columns, "C", summed, [&points](int slot) { return points[slot].C; });
    // The beta tilt is measured against the distance from one harmonic: summed, it is kept out of sight.
    const Twiss& twiss = model.Twiss;
    // The column is added even when summed, only without heading and unpainted, so the dispersion
    // columns that follow keep their numbers in both cases.
    table.Columns.push_back({.Heading = summed ? Heading{} : Heading{"Beta-Tilt", "[rad]"},
                             .Decimals = 5,
                             .Value = FromSlot([&points](int slot) { return points[slot].BetaTilt; }),
                             .Unpainted = summed});
    // The difference of the two phase advances is taken as it stands: it may be negative and is
    // not folded into one turn.
    table.Columns.push_back({.Heading = summed ? Heading{} : Heading{"mux-muz", "[rad]"},
                             .Decimals = 5,
                             .Value = FromSlot([&twiss](int slot) { return twiss.MuX[slot] - twiss.MuZ[slot]; }),
                             .Unpainted = summed});
    AddDispersion(table.Columns, model);
    return table;
}

TableKind DescribeSumCoupling(const Model& model)
{
    const kesta::Coupling& coupling = model.Coupling;
    // The sum resonance has a flag and a harmonic of its own, but its K values lie in the same
    // points as the C values of the difference resonance.
    const bool summed = coupling.SummedSumCoupling;
    TableKind table =
        OneLinePerUnit(model, TableOf(Result::SumCoupling), CouplingTitle("Qx+Qz", summed, coupling.SumHarmonic));
    const UnitArray<CouplingPoint>& points = coupling.Coefficients;
    AddCoefficient(table.Columns, "K", summed, [&points](int slot) { return points[slot].K; });
    // The two gaps take the places of Beta-Tilt and mux-muz, so that Delta Dx is the sixth column
    // in both coupling tables.
    table.Columns.push_back(GapColumn());
    table.Columns.push_back(GapColumn());
    AddDispersion(table.Columns, model);
    return table;
}

TableKind DescribeDrivingTerms(const Model& model)
{
    const kesta::Coupling& coupling = model.Coupling;
    const bool summed = coupling.DrivingTermSummed;
    const int nz = coupling.DrivingTermNz;
    std::string title = summed ? "DRIVING TERM SUMMED OVER ALL \"p\" FOR " : "DRIVING TERM for";
    // The sign of nz is written as part of the text and the number follows as its absolute value:
    // nz = -2 gives "*Qx -", then 2, then "*Qz=". Zero takes the plus sign.
    title += Fixed(coupling.DrivingTermNx, 2, 0) + (nz < 0 ? "*Qx -" : "*Qx +") + Fixed(std::abs(nz), 2, 0) + "*Qz=";
    title += summed ? " p" : Fixed(coupling.DrivingTermHarmonic, 5, 0);
    TableKind table = OneLinePerUnit(model, TableOf(Result::DrivingTerms), std::move(title));
    const UnitArray<Complex>& terms = coupling.DrivingTerms;
    AddCoefficient(table.Columns, "K", summed, [&terms](int slot) { return terms[slot]; });
    // A driving term brings no dispersion columns, so the end column follows directly after the
    // gaps.
    table.Columns.insert(table.Columns.end(), {GapColumn(), GapColumn(), EndColumn()});
    return table;
}

TableKind DescribeSeparatrices(const Model& model)
{
    // Line L = 1, 4, 7 ... shows the points L, L + 1 and L + 2 of both lists; the two lines after it are empty.
    using Points = Array1<Coordinate, MaxSeparatrixPoints>;
    const auto point = [](int line, int offset) {
        const int index = line + offset;
        return (line + 2) % 3 == 0 && index <= MaxSeparatrixPoints ? index : 0;
    };
    // Makes a column's closure for one list and one offset. The list is held by reference and the
    // helper by copy, because the closure outlives this function.
    const auto position = [point](const Points& points, int offset) {
        return [&points, point, offset](const CellPlace& place) {
            const int i = point(place.Line, offset);
            return i == 0 ? CellValue{} : CellValue{points[i].Position};
        };
    };
    const auto angle = [point](const Points& points, int offset) {
        return [&points, point, offset](const CellPlace& place) {
            const int i = point(place.Line, offset);
            return i == 0 ? CellValue{} : CellValue{points[i].Angle};
        };
    };
    // From a point to the same point of the next group; the end marker where that group has none.
    const auto step = [point](const Points& points, int offset) {
        return [&points, point, offset](const CellPlace& place) {
            const int i = point(place.Line, offset);
            if (i == 0 || i + 3 > MaxSeparatrixPoints) return CellValue{};
            const double next = points[i + 3].Position;
            // The marker is no position, and a difference with it would look like a real step, so
            // it is passed on unchanged.
            return CellValue{next == SeparatrixEndMarker ? SeparatrixEndMarker : next - points[i].Position};
        };
    };
    // The lines follow the capacity of the point lists and not the units of the lattice, which is
    // why this description is filled in directly instead of through OneLinePerUnit.
    const int lines = MaxSeparatrixPoints - 1;
    TableKind table{.DisplayKind = TableOf(Result::Maps),
                    .Title = "SEPARATRICES",
                    .LastLine = lines,
                    .LastPaintedLine = lines - 4,
                    .NumbersOnly = true,
                    .Editable = [](const CellPlace&, int) { return false; }};
    const Separatrices& lists = model.Separatrices;
    // The pair holds a reference, so the closures refer to the model's list and not to the pair,
    // which is gone after the loop. Headings run from "x1" to "x3" for the first list and from
    // "x1p" to "x3p" for the second.
    for (const auto& [points, suffix] :
         {std::pair<const Points&, const char*>{lists.SeparatrixPoints1, ""}, {lists.SeparatrixPoints2, "p"}}) {
        for (int offset = 0; offset < 3; ++offset) {
            const std::string n = std::to_string(offset + 1) + suffix;
            table.Columns.push_back({.Heading = {"x" + n, "[m]"}, .Decimals = 5, .Value = position(points, offset)});
            table.Columns.push_back({.Heading = {"xx" + n, ""}, .Decimals = 6, .Value = angle(points, offset)});
            table.Columns.push_back({.Heading = {"Step-x" + n, "[m]"}, .Decimals = 6, .Value = step(points, offset)});
        }
    }
    const Points& second = lists.SeparatrixPoints2;
    table.Columns.push_back(
        {.Heading = {"Area", "[mm mrad]"}, .Decimals = 6, .Value = [&second, point](const CellPlace& place) {
             const int last = point(place.Line, 2);
             return last == 0 ? CellValue{} : CellValue{SeparatrixTriangleArea(second, last) * 1e6};
         }});
    table.Columns.push_back(EndColumn());
    return table;
}

}  // namespace kesta::ui
