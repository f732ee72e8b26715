#include "core/fits/coupling_coefficients.h"

#include <numbers>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "core/optics/lattice_matrices.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using std::numbers::pi;
using test::Drift;
using test::ThinLens;

enum class SourceKind { Kick, Multipole, SkewQuad, Solenoid };

Unit ThinDipole(int order, double strength)
{
    return {.UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = order};
}

/// Four thin FODO cells; with equal strengths both planes have the same tune. Dipole kicks of both planes give
/// dispersion in both. The source sits in unit 3 of the second cell, where the kick memory uses a drift.
std::vector<Unit> Ring(double focusing, double defocusing, SourceKind kind, double strength)
{
    std::vector<Unit> units;
    for (int cell = 0; cell < 4; ++cell) {
        Unit source = Drift("S", 0.2);
        if (cell == 1 && kind == SourceKind::Multipole) source = ThinDipole(-2, strength);
        if (cell == 1 && kind == SourceKind::SkewQuad) {
            source = {.UnitType = UnitKind::SkewQuadrupole, .UnitLength = 0.2, .SkewQuadStrength = strength / 0.2};
        }
        if (cell == 1 && kind == SourceKind::Solenoid) {
            source = {.UnitType = UnitKind::Solenoid, .UnitLength = 0.2, .SolenoidStrength = strength / 0.2};
        }
        units.insert(units.end(),
                     {ThinLens("F", -focusing), Drift("L", 2), source, ThinLens("D", defocusing), Drift("L", 1.8)});
        if (cell == 0) units.push_back(ThinDipole(1, 0.01));
        if (cell == 2) units.push_back(ThinDipole(-1, 0.008));
    }
    return units;
}

constexpr int SourceUnit = 8;  // the kick memory's source: the long drift of the second cell
constexpr int LensUnit = 9;    // the other sources: unit 3 of the second cell, behind the first cell's extra dipole

/// The model with its uncoupled optics, the skew kick in memory and in the matrix of its unit.
Model CoupledRing(double focusing, double defocusing, SourceKind kind, double strength)
{
    Model model = test::ModelOf(Ring(focusing, defocusing, kind, strength));
    test::ComputeRingOptics(model);
    // Without bends the survey does not close, and the optics leave the total phase advances in place of the tunes.
    const int end = model.Lattice.EndSlot();
    model.Twiss.TuneX = model.Twiss.MuX[end] / (2 * pi);
    model.Twiss.TuneZ = model.Twiss.MuZ[end] / (2 * pi);
    if (kind == SourceKind::Kick) {
        model.Orbit.KickArray[SourceUnit] = {strength, strength};
        Matrix6 kick = Matrix6::Identity();  // x' += k2·z, z' += k1·x at the entry
        kick(2, 3) = kick(4, 1) = strength;
        model.UnitMatrix[SourceUnit] = model.UnitMatrix[SourceUnit] * kick;
    }
    return model;
}

Matrix6 OneTurnFrom(const Model& model, int o)
{
    const int n = model.Lattice.UnitCount;
    Matrix6 turn = Matrix6::Identity();
    for (int i = 0; i < n; ++i) turn = model.UnitMatrix[(o - 1 + i) % n + 1] * turn;
    return turn;
}

/// The exact periodic dispersion (Dx, Dz) at the entry of unit o, from the coupled one-turn matrix.
std::pair<double, double> ExactDispersion(const Model& model, int o)
{
    const Matrix6 turn = OneTurnFrom(model, o);
    Eigen::Matrix4d a;
    Eigen::Vector4d b;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) a(i - 1, j - 1) = (i == j) - turn(i, j);
        b(i - 1) = turn(i, 6);
    }
    const Eigen::Vector4d d = a.fullPivLu().solve(b);
    return {d(0), d(2)};
}

/// |Q1 − Q2| of the coupled one-turn matrix.
double EigenTuneSplit(const Model& model)
{
    const Matrix6 turn = OneTurnFrom(model, 1);
    Eigen::Matrix4d m;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) m(i - 1, j - 1) = turn(i, j);
    }
    std::vector<double> tunes;
    for (const auto& lambda : Eigen::EigenSolver<Eigen::Matrix4d>{m}.eigenvalues()) {
        if (lambda.imag() > 0) tunes.push_back(std::arg(lambda) / (2 * pi));
    }
    EXPECT_EQ(tunes.size(), 2u);
    return std::abs(tunes.at(0) - tunes.at(1));
}

TEST(CouplingCoefficients, OnTheDifferenceResonanceTheModulusOfCIsTheSplitOfTheEigenTunes)
{
    for (const SourceKind kind :
         {SourceKind::Kick, SourceKind::Multipole, SourceKind::SkewQuad, SourceKind::Solenoid}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const Model model = CoupledRing(0.3, 0.3, kind, 2e-3);
        ASSERT_NEAR(model.Twiss.TuneX, model.Twiss.TuneZ, 1e-12);
        const int end = model.Lattice.EndSlot();
        const CouplingCoefficients single = ComputeCouplingCoefficients(model, 0, 1, {1, end, true, true});
        ASSERT_EQ(single.Outcome, Status::Ok);
        const double split = EigenTuneSplit(model);
        EXPECT_NEAR(std::abs(single.At(1).C), split, 1e-3 * split);
        // Summed on the resonance: the same modulus, the opposite sign.
        const CouplingCoefficients summed = ComputeSummedCouplingCoefficients(model, {1, 1, true, false});
        EXPECT_NEAR(std::abs(summed.At(1).C), split, 1e-3 * split);
        EXPECT_NEAR(std::abs(summed.At(1).C + single.At(1).C), 0, 1e-12);
        // |C| does not depend on the observer, and the end of the ring is its start one turn later.
        for (int o = 1; o <= end; ++o) EXPECT_NEAR(std::abs(single.At(o).C), std::abs(single.At(1).C), 1e-12);
        EXPECT_NEAR(std::abs(single.At(end).C - single.At(1).C), 0, 1e-12);
        EXPECT_NEAR(std::abs(single.At(end).K - single.At(1).K), 0, 1e-12);
        EXPECT_NEAR(single.At(end).DeltaDx, single.At(1).DeltaDx, 1e-12);
    }
}

TEST(CouplingCoefficients, TheDispersionThatCouplingAddsIsThatOfTheExactPeriodicSolution)
{
    constexpr double strength = 1e-4;
    for (const SourceKind kind : {SourceKind::Kick, SourceKind::Multipole, SourceKind::SkewQuad}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const Model model = CoupledRing(0.3, 0.36, kind, strength);
        const Model plain = CoupledRing(0.3, 0.36, kind, 0);
        const int end = model.Lattice.EndSlot();
        const CouplingCoefficients result = ComputeCouplingCoefficients(model, 0, 1, {1, end, true, true});
        for (int o = 1; o < end; ++o) {
            const auto [dx, dz] = ExactDispersion(model, o);
            const auto [dx0, dz0] = ExactDispersion(plain, o);
            // Second order in the source, and the skew quadrupole is evaluated in its middle only.
            const double tolerance = 2e-3 * (std::abs(dx - dx0) + std::abs(dz - dz0));
            EXPECT_NEAR(result.At(o).DeltaDx, dx - dx0, tolerance) << o;
            EXPECT_NEAR(result.At(o).DeltaDz, dz - dz0, tolerance) << o;
            EXPECT_NEAR(result.At(o).NewDz, model.Twiss.Dz[o] + result.At(o).DeltaDz, 1e-15);
        }
    }
}

TEST(CouplingCoefficients, ARingWithoutSourcesHasNone)
{
    const Model model = CoupledRing(0.3, 0.36, SourceKind::Multipole, 0);
    const CouplingCoefficients result = ComputeCouplingCoefficients(model, 0, 1, {2, 5, true, true});
    EXPECT_EQ(result.Outcome, Status::Incomplete);
    for (int o = 2; o <= 5; ++o) {
        const CouplingPoint& point = result.At(o);
        EXPECT_EQ(point.C, 0.0);
        EXPECT_EQ(point.K, 0.0);
        EXPECT_EQ(point.DeltaDx, 0);
        EXPECT_EQ(point.NewDx, model.Twiss.Dx[o]);
        EXPECT_EQ(point.NewDz, model.Twiss.Dz[o]);
    }
}

TEST(CouplingCoefficients, AThinKickSeenAtItsOwnUnitHasNoPhaseAndOnlyThePartsAskedFor)
{
    const Model model = CoupledRing(0.3, 0.36, SourceKind::Kick, 1e-3);
    const double weight = std::sqrt(model.Twiss.BetaX[SourceUnit] * model.Twiss.BetaZ[SourceUnit]);
    for (const int harmonic : {-1, 0, 2}) {
        const CouplingPoint point =
            ComputeCouplingCoefficients(model, harmonic, 1, {SourceUnit, SourceUnit, true, false}).At(SourceUnit);
        EXPECT_NEAR(point.C.real(), 1e-3 * weight / (2 * pi), 1e-15);
        EXPECT_NEAR(point.C.imag(), 0, 1e-15);
        EXPECT_EQ(point.K, 0.0);
    }
}

TEST(CouplingCoefficients, ASolenoidEndWithoutFieldAddsNoEndTerm)
{
    Model model = CoupledRing(0.3, 0.36, SourceKind::Solenoid, 2e-3);
    ASSERT_EQ(model.Lattice.Kind(LensUnit), UnitKind::Solenoid);
    const CouplingRange all{1, model.Lattice.EndSlot(), true, true};
    const auto atStart = [&](int entry, int exit) {
        model.Lattice.SolenoidEntryEnd[LensUnit] = entry;
        model.Lattice.SolenoidExitEnd[LensUnit] = exit;
        return ComputeCouplingCoefficients(model, 0, 1, all).At(1);
    };
    // Flag 0, a circular end field, has no thin term here either: its focusing is in the body's.
    const CouplingPoint circular = atStart(0, 0);
    EXPECT_EQ(atStart(-999, -999), circular);
    EXPECT_NE(atStart(1, 0).C, circular.C);
    EXPECT_NE(atStart(0, -1).C, circular.C);
}

TEST(CouplingCoefficients, OverTheRingTheSumPartKeepsItsOwnModeAndTheObserverItsValues)
{
    Model model = CoupledRing(0.3, 0.36, SourceKind::SkewQuad, 1e-3);
    const int end = model.Lattice.EndSlot();
    Coupling& coupling = model.Coupling;
    coupling.DifferenceHarmonic = 0;
    coupling.SumHarmonic = 1;
    coupling.FitSettings.ObserverUnit = 7;
    for (const auto& [differenceSummed, sumSummed] : {std::pair{false, false}, {true, false}, {false, true}}) {
        SCOPED_TRACE(testing::Message() << differenceSummed << sumSummed);
        coupling.SummedCoupling = differenceSummed;
        coupling.SummedSumCoupling = sumSummed;
        ASSERT_EQ(ComputeRingCoupling(model), Status::Ok);
        const CouplingCoefficients single = ComputeCouplingCoefficients(model, 0, 1, {1, end, true, true});
        const CouplingCoefficients summed = ComputeSummedCouplingCoefficients(model, {1, end, true, true});
        const CouplingCoefficients& difference = differenceSummed ? summed : single;
        const CouplingCoefficients& sum = sumSummed ? summed : single;
        for (const int o : {1, 7, 13, end}) {
            const CouplingPoint& kept = coupling.Coefficients[o];
            EXPECT_EQ(kept.C, difference.At(o).C);
            EXPECT_EQ(kept.K, sum.At(o).K);
            EXPECT_EQ(kept.BetaTilt, difference.At(o).BetaTilt);
            EXPECT_EQ(kept.DeltaDz, single.At(o).DeltaDz);
        }
        EXPECT_EQ(coupling.FitSettings.C, coupling.Coefficients[7].C);
        EXPECT_EQ(coupling.FitSettings.K, coupling.Coefficients[7].K);
    }
    // Without a source nothing is kept.
    const Coupling before = model.Coupling;
    model.Lattice.SkewQuadStrength[LensUnit] = 0;
    EXPECT_EQ(ComputeRingCoupling(model), Status::Incomplete);
    EXPECT_EQ(model.Coupling.Coefficients[7], before.Coefficients[7]);
}

}  // namespace
}  // namespace kesta
