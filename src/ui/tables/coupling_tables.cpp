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
    if (summed) return std::string{resonance} + " COUPLING COEFFICIENT SUMMED OVER ALL \"p\"";
    return std::string{"COUPLING COEFFICIENT for "} + resonance + "=" + Fixed(harmonic, 5, 0);
}

}  // namespace

TableKind DescribeDifferenceCoupling(const Model& model)
{
    const kesta::Coupling& coupling = model.Coupling;
    const bool summed = coupling.SummedCoupling;
    TableKind table = OneLinePerUnit(model, DisplayKind::DifferenceCoupling,
                                     CouplingTitle("Qx-Qz", summed, coupling.DifferenceHarmonic));
    table.SummaryFirstLine = model.Lattice.UnitCount + 3;
    const UnitArray<CouplingPoint>& points = coupling.Coefficients;
    AddCoefficient(table.Columns, "C", summed, [&points](int slot) { return points[slot].C; });
    // The beta tilt is measured against the distance from one harmonic: summed, it is kept out of sight.
    const Twiss& twiss = model.Twiss;
    table.Columns.push_back({.Heading = summed ? Heading{} : Heading{"Beta-Tilt", "[rad]"},
                             .Decimals = 5,
                             .Value = FromSlot([&points](int slot) { return points[slot].BetaTilt; }),
                             .Unpainted = summed});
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
    const bool summed = coupling.SummedSumCoupling;
    TableKind table =
        OneLinePerUnit(model, DisplayKind::SumCoupling, CouplingTitle("Qx+Qz", summed, coupling.SumHarmonic));
    const UnitArray<CouplingPoint>& points = coupling.Coefficients;
    AddCoefficient(table.Columns, "K", summed, [&points](int slot) { return points[slot].K; });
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
    title += Fixed(coupling.DrivingTermNx, 2, 0) + (nz < 0 ? "*Qx -" : "*Qx +") + Fixed(std::abs(nz), 2, 0) + "*Qz=";
    title += summed ? " p" : Fixed(coupling.DrivingTermHarmonic, 5, 0);
    TableKind table = OneLinePerUnit(model, DisplayKind::DrivingTerms, std::move(title));
    const UnitArray<Complex>& terms = coupling.DrivingTerms;
    AddCoefficient(table.Columns, "K", summed, [&terms](int slot) { return terms[slot]; });
    table.Columns.insert(table.Columns.end(), {GapColumn(), GapColumn(), EndColumn()});
    return table;
}

}  // namespace kesta::ui
