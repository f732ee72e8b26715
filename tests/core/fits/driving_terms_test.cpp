#include "core/fits/driving_terms.h"

#include <numbers>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using std::numbers::pi;
using test::Drift;
using test::ThinLens;

Unit ThinMultipole(int order, double strength)
{
    return {.UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = order};
}

Unit ShortSextupole(double strength)
{
    return {.UnitType = UnitKind::Sextupole, .UnitLength = 0.1, .SextupoleStrength = strength / 0.1};
}

/// Five thin FODO cells of π/3 in both planes. Each starts with `extra`, which has its strength in the cells named
/// and none in the others.
Model Ring(const Unit& extra, std::initializer_list<int> cells)
{
    Unit off = extra;
    off.MultipoleStrength = off.SextupoleStrength = off.ThinQuadStrength = 0;
    std::vector<Unit> units;
    for (int cell = 0; cell < 5; ++cell) {
        units.push_back(std::find(cells.begin(), cells.end(), cell) != cells.end() ? extra : off);
        units.insert(units.end(),
                     {ThinLens("F", -0.5), Drift("L", 2), ThinLens("D", 0.5), Drift("L", 2 - extra.UnitLength)});
    }
    Model model = test::ModelOf(units);
    test::ComputeRingOptics(model);
    // Without bends the survey does not close, and the optics leave the total phase advances in place of the tunes.
    const int end = model.Lattice.EndSlot();
    model.Twiss.TuneX = model.Twiss.MuX[end] / (2 * pi);
    model.Twiss.TuneZ = model.Twiss.MuZ[end] / (2 * pi);
    return model;
}

TEST(DrivingTerms, TwoEqualSextupolesAThirdOfPiApartCancelTheThirdIntegerTerm)
{
    for (const Unit& sextupole : {ThinMultipole(3, 0.2), ShortSextupole(0.2)}) {
        const Model one = Ring(sextupole, {1});
        const Model two = Ring(sextupole, {1, 2});
        ASSERT_NEAR(two.Twiss.MuX[11] - two.Twiss.MuX[6], pi / 3, 1e-12);
        const DrivingTerms alone = ComputeResonanceTerms(one, 3, 0, 0, true);
        const DrivingTerms pair = ComputeResonanceTerms(two, 3, 0, 0, true);
        ASSERT_EQ(alone.Outcome, Status::Ok);
        ASSERT_EQ(pair.Outcome, Status::Ok);
        ASSERT_EQ(std::ssize(pair.Terms), two.Lattice.EndSlot());
        // Seen from between them (units 7 to 11), the upstream one is a turn later, 3·2πQx further on.
        for (const int unit : {1, 3, 6, 12, 20, two.Lattice.EndSlot()}) {
            EXPECT_GT(std::abs(alone.Terms[unit - 1]), 1e-3);
            EXPECT_LT(std::abs(pair.Terms[unit - 1]), 1e-12 * std::abs(alone.Terms[unit - 1])) << unit;
        }
        // The resonance (1, −2) is not cancelled by that spacing.
        EXPECT_GT(std::abs(ComputeResonanceTerms(two, 1, -2, 0, true).Terms[0]), 1e-3);
    }
}

TEST(DrivingTerms, AThinQuadrupoleSeenAtItsOwnUnitHasNoPhase)
{
    const Model model = Ring(ThinLens("Q", 0.01), {2});
    const int unit = 11;
    ASSERT_EQ(model.Lattice.Kind(unit), UnitKind::ThinQuadrupole);
    for (const int harmonic : {0, 1, 3}) {
        const DrivingTerms result = ComputeResonanceTerms(model, 2, 0, harmonic, false);
        // Every lens of the ring drives (2, 0): take away this one's part, with the same optics.
        Model others = model;
        others.Lattice.ThinQuadStrength[unit] = 0;
        const DrivingTerms without = ComputeResonanceTerms(others, 2, 0, harmonic, false);
        const std::complex<double> own = result.Terms[unit - 1] - without.Terms[unit - 1];
        EXPECT_NEAR(own.real(), -0.01 * model.Twiss.BetaX[unit] / (4 * pi), 1e-12);
        EXPECT_NEAR(own.imag(), 0, 1e-12);
    }
}

TEST(DrivingTerms, TheEndOfTheRingIsItsStartOneTurnLater)
{
    const Model model = Ring(ThinMultipole(-3, 0.3), {1, 3});
    for (const auto& [nx, nz, harmonic, summed] :
         {std::tuple{2, 1, 1, false}, {2, 1, 0, true}, {2, 0, 2, false}, {0, 2, 0, true}, {1, -1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << nx << " " << nz);
        const DrivingTerms result = ComputeResonanceTerms(model, nx, nz, harmonic, summed);
        EXPECT_NEAR(std::abs(result.Terms.back() - result.Terms.front()), 0, 1e-12 * std::abs(result.Terms.front()));
    }
}

TEST(DrivingTerms, OnlyTheirOwnLensesDriveTheHigherOrders)
{
    // A skew octupole and a normal decapole lens, besides the quadrupoles.
    Model model = Ring(ThinMultipole(-4, 1), {1});
    SetUnit(model.Lattice, 1, ThinMultipole(5, 1));
    for (const auto& [nx, nz, driven] : {std::tuple{3, 1, true},
                                         {3, 2, true},
                                         {4, 0, false},
                                         {2, 2, false},
                                         {4, 1, false},
                                         {3, 0, false},
                                         {1, 0, false},
                                         {0, 1, false}}) {
        const DrivingTerms result = ComputeResonanceTerms(model, nx, nz, 0, true);
        EXPECT_EQ(result.Outcome, driven ? Status::Ok : Status::Incomplete) << nx << " " << nz;
        if (!driven) {
            EXPECT_EQ(result.Terms.at(3), 0.0);
        }
    }
}

}  // namespace
}  // namespace kesta
