/*
 * Describes the tables for coupled motion: W vectors, sigma matrices and normal-mode parameters.
 * Each function starts from a table with one line per unit, appends its value columns in display
 * order and closes with an end column. Most values are read straight from the model's arrays; the
 * W moduli and the statistical emittances are computed when a cell is asked for. Those functions
 * refer to the model's own arrays, so the model has to outlive the table.
 */
#include "ui/tables/coupled_tables.h"

#include <cmath>

#include "core/optics/matrix_algebra.h"
#include "core/optics/w_vectors.h"

namespace kesta::ui {
namespace {

// The orbit array is read as W vectors here: Angle holds a and Position holds b. The numbers fit
// these headings only while the array carries that result, since other tables read the same arrays
// with another meaning.
void AddWVector(std::vector<Column>& columns, const UnitArray<Coordinate>& orbit, bool x)
{
    // The length of the vector, so a = 3 and b = 4 show as 5. The lambda keeps a reference to
    // `orbit`, which must therefore be the model's array and not a temporary copy.
    const auto modulus = [&orbit](int slot) {
        const WVector w = AsWVector(orbit[slot]);
        return std::hypot(w.A, w.B);
    };
    columns.push_back({.Heading = {x ? "a-x" : "a-z", ""}, .Value = PerUnit(orbit, &Coordinate::Angle)});
    columns.push_back({.Heading = {x ? "b-x" : "b-z", ""}, .Value = PerUnit(orbit, &Coordinate::Position)});
    columns.push_back(
        {.Heading = {x ? "Modulus Wx" : "Modulus Wz", x ? "(Wx=b+ja)" : "(Wz=b+ja)"}, .Value = FromSlot(modulus)});
}

/// The root of a determinant that is an emittance or a product of two; no value where it is negative.
CellValue RootOf(double determinant)
{
    // Rounding can push a determinant that should be zero slightly below it. Such a cell, like one
    // whose determinant is not a number, is painted blank and reads as no data instead of showing
    // the result of an invalid root.
    return determinant >= 0 ? CellValue{std::sqrt(determinant)} : CellValue{};
}

/// x′ and z′ are written with a grave accent in the headings.
constexpr const char* SigmaHeadings[4][4][2] = {
    {{"<x^2>", "[mm2]"}, {"<xx`>", "[mm]"}, {"<xz>", "[mm2]"}, {"<xz`>", "[mm]"}},
    {{"<x`x>", "[mm]"}, {"<x`^2>", ""}, {"<x`z>", "[mm]"}, {"<x`z`>", ""}},
    {{"<zx>", "[mm2]"}, {"<zx`>", "[mm]"}, {"<z^2>", "[mm2]"}, {"<zz`>", "[mm]"}},
    {{"<z`x>", "[mm]"}, {"<z`x`>", ""}, {"<z`z>", "[mm]"}, {"<z`^2>", ""}},
};

}  // namespace

TableKind DescribeWVectors(const Model& model)
{
    TableKind table = OneLinePerUnit(model, TableOf(Result::WVectors),
                                     "CHROMATIC VARIABLES (W-vector) dp/p=" + OffAxisMomentumText(model));
    AddWVector(table.Columns, model.Orbit.OrbitX, true);
    AddWVector(table.Columns, model.Orbit.OrbitZ, false);
    table.Columns.push_back(EndColumn());
    return table;
}

TableKind DescribeSigmaMatrices(const Model& model)
{
    const SigmaMatrices& sigma = model.Sigma;
    const Twiss& twiss = model.Twiss;
    TableKind table = OneLinePerUnit(
        model, DisplayKind::SigmaMatrices,
        OpticsTitle(model, "SIGMA MATRIX COEFFS, Off-Axis dp/p=",
                    "SIGMA MATRIX COEFFICIENTS (Distorted-Orbit Matrices)", "SIGMA MATRIX COEFFICIENTS (On-Axis)"));
    // The matrix counts from 1 and the headings from 0: element (1, 2) takes SigmaHeadings[0][1],
    // which is <xx`>. The indices are captured by value, because the loop is over when a cell asks
    // for its element.
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            table.Columns.push_back(
                {.Heading = {SigmaHeadings[i - 1][j - 1][0], SigmaHeadings[i - 1][j - 1][1]},
                 .Value = [&sigma, i, j](const CellPlace& place) { return CellValue{sigma[place.Slot](i, j)}; }});
        }
    }
    // `first` is the row and column where the plane's 2 by 2 block begins: 1 covers x and x′, 3
    // covers z and z′. With <x^2> = 4, <x`^2> = 1 and <xx`> = 0 the determinant is 4 and the
    // emittance 2.
    const auto planeEmittance = [&sigma](int first) {
        return [&sigma, first](const CellPlace& place) {
            return RootOf(Determinant(Block<2>(sigma[place.Slot], first, first)));
        };
    };
    // These follow the sixteen matrix columns. The total comes from the whole 4 by 4 matrix and is
    // a product of two emittances, hence its squared unit: with no coupling between the planes, 2
    // and 3 give a determinant of 36 and a total of 6. With coupling it differs from the product
    // of the two columns before it.
    table.Columns.insert(
        table.Columns.end(),
        {
            {.Heading = {"Dx", "[m]"}, .Value = PerUnit(twiss.Dx)},
            {.Heading = {"dDx/ds", ""}, .Decimals = 5, .Value = PerUnit(twiss.DDx)},
            {.Heading = {"Dz", "[m]"}, .Value = PerUnit(twiss.Dz)},
            {.Heading = {"dDz/ds", ""}, .Decimals = 5, .Value = PerUnit(twiss.DDz)},
            {.Heading = {"Ex-statistic", "[Pi mm mrad]"}, .Value = planeEmittance(1)},
            {.Heading = {"Ez-statistic", "[Pi mm mrad]"}, .Value = planeEmittance(3)},
            {.Heading = {"Etot-statistic", "[Pi mm mrad]2"},
             .Value = [&sigma](const CellPlace& place) { return RootOf(Determinant(sigma[place.Slot])); }},
            // Unlike the other tables, its closing column has no text of its own.
            EndColumn("End", "-----No Data-----"),
        });
    table.Detail = LineDetail::SigmaMatrix;
    table.LastDetailLine = model.Lattice.UnitCount + 2;
    return table;
}

TableKind DescribeTengEdwards(const Model& model)
{
    const Twiss& twiss = model.Twiss;
    TableKind table =
        OneLinePerUnit(model, TableOf(Result::TengEdwards), "TENG-EDWARDS, NORMAL-MODE, (TWISS) PARAMETERS");
    table.SummaryFirstLine = model.Lattice.UnitCount + 3;
    // The Twiss arrays named for x and z supply modes 1 and 2 here, so their values are to be read
    // as those of the normal modes, not of the two planes.
    table.Columns = {
        {.Heading = {"Length", "[m]"}, .Value = PerUnit(model.Lattice.UnitLength)},
        {.Heading = {"Beta-1", "[m]"}, .Decimals = 3, .Value = PerUnit(twiss.BetaX)},
        {.Heading = {"Alpha-1", ""}, .Value = PerUnit(twiss.AlphaX)},
        {.Heading = {"Mu-1", "[rad]"}, .Value = PerUnit(twiss.MuX)},
        {.Heading = {"Beta-2", "[m]"}, .Decimals = 3, .Value = PerUnit(twiss.BetaZ)},
        {.Heading = {"Alpha-2", ""}, .Value = PerUnit(twiss.AlphaZ)},
        {.Heading = {"Mu-2", "[rad]"}, .Value = PerUnit(twiss.MuZ)},
        EndColumn(),
    };
    return table;
}

}  // namespace kesta::ui
