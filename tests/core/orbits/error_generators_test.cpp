/*
 * Checks the random numbers and the field errors that are turned into kicks at the units. An error
 * of a unit is split into halves, one in the kick slot at its entry and one in the slot at its
 * exit, which is the entry of the next unit. The generators add to the kick array they are given,
 * so the tests compare slots before and after a call. The last test covers what happens to stored
 * kicks when another kind is edited or the kicks are discarded.
 */
#include "core/orbits/error_generators.h"

#include <gtest/gtest.h>

#include "core/orbits/kick_editing.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(RandomGenerator, GivesTheProgramsSequenceFromSeedZero)
{
    RandomGenerator random{0};
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 3; ++i) {
        random.Uniform();
        states.push_back(random.State());
    }
    // Each draw takes the state s to 134775813·s + 1 modulo 2^32, so seed 0 gives 1, then
    // 134775814. Results made from a given seed depend on this exact sequence.
    EXPECT_EQ(states, (std::vector<std::uint32_t>{1, 134775814, 3698175007}));
}

TEST(TruncatedGaussian, HasTheRmsOfItsCutAndStaysWithinIt)
{
    RandomGenerator random{12345};
    constexpr int Count = 1'000'000;
    double sum = 0, squares = 0, largest = 0;
    for (int i = 0; i < Count; ++i) {
        // The cut comes first, in units of sigma, then sigma itself: values reach at most 2·3 = 6.
        const double g = TruncatedGaussianRandom(random, 2, 3);
        sum += g, squares += g * g, largest = std::max(largest, std::abs(g));
    }
    // A Gaussian cut at ±2σ has the rms √(1 − 4φ(2)/(2Φ(2) − 1))·σ = 0.8796·σ; the estimate's error is about 5e-4·σ.
    EXPECT_NEAR(std::sqrt(squares / Count) / 3, 0.8796, 2e-3);
    // With an rms near 2.64, the mean of a million draws scatters by about 2.6e-3, so the
    // tolerance is nearly four times that.
    EXPECT_NEAR(sum / Count, 0, 1e-2);
    EXPECT_LE(largest, 6);

    // A huge cut is sampled at 10 sigma, and ends.
    for (int i = 0; i < 1000; ++i) EXPECT_LE(std::abs(TruncatedGaussianRandom(random, 1e300, 1)), MaxSigmaCount);
    // A cut at zero sigma leaves no room for any value but 0.
    EXPECT_EQ(TruncatedGaussianRandom(random, 0, 5), 0);
}

/// A drift, a bend of 2 m turning by 0.1 rad, a quadrupole of 0.5 m with K = 1.5, and a named drift at the end.
Model ErrorLattice()
{
    Model model = test::ModelOf(
        {test::Drift("D", 1), test::SectorBend("B", 2, 0.1), test::Quadrupole("Q", 0.5, 1.5), test::Drift("QF", 1)});
    // Put on the quadrupole, unit 3, for the shifted sextupole case: a shift of 1e-3 gives
    // 1e-3·4·0.5 = 2e-3 over its length, half of it at each end.
    model.Lattice.SextupoleStrength[3] = 4;
    return model;
}

// The slot is an index into the kick array. The four units of the lattice take slots 1 to 4, and
// slot 5 is the exit of the last.
struct SlotKicks {
    int slot;
    Kick kick;
};

TEST(ErrorGenerators, PutHalfAtEachEndAsTheirKindSays)
{
    struct Case {
        const char* name;
        bool closedRing;
        void (*add)(ErrorTarget);
        std::vector<SlotKicks> expected;
    };
    const Case cases[] = {
        {"dipole kick",
         false,
         [](ErrorTarget t) { AddSystematicDipoleErrors(t, {.KickH = 2e-3, .KickV = -4e-3}); },
         {{2, {1e-3, -2e-3}}, {3, {1e-3, -2e-3}}}},
        {"axial shift",
         false,
         [](ErrorTarget t) { AddSystematicDipoleErrors(t, {.AxialShift = 0.01}); },
         {{2, {-0.01 * 0.1 / 2, 0}}, {3, {0.01 * 0.1 / 2, 0}}}},
        {"tilted bend",
         false,
         [](ErrorTarget t) { AddSystematicDipoleErrors(t, {.Tilt = 0.02}); },
         {{2, {0, std::sin(0.02) / 2 * 0.1}}, {3, {0, std::sin(0.02) / 2 * 0.1}}}},
        {"shifted quadrupole",
         false,
         [](ErrorTarget t) { AddSystematicDipoleErrors(t, {.QuadShiftH = 1e-3, .QuadShiftV = 2e-3}); },
         {{3, {-0.5e-3 * 0.75, 1e-3 * 0.75}}, {4, {-0.5e-3 * 0.75, 1e-3 * 0.75}}}},
        {"series at the end of a line",
         false,
         [](ErrorTarget t) { AddSystematicDipoleErrors(t, {.SeriesName = "QF", .SeriesKickH = 1e-3}); },
         {{4, {0.5e-3, 0}}, {5, {0.5e-3, 0}}}},
        // The second half of the last unit's error goes to unit 1 of a ring, not to the end slot, which nothing reads.
        {"series at the end of a ring",
         true,
         [](ErrorTarget t) { AddSystematicDipoleErrors(t, {.SeriesName = "QF", .SeriesKickH = 1e-3}); },
         {{4, {0.5e-3, 0}}, {1, {0.5e-3, 0}}}},
        {"gradient in quadrupoles",
         false,
         [](ErrorTarget t) { AddSystematicQuadrupoleErrors(t, {.InQuadrupoles = 0.02}); },
         {{3, {0.01, -0.01}}, {4, {0.01, -0.01}}}},
        // A quadrupole rolled by φ has the skew gradient K·sin 2φ, not K·sin φ.
        {"rolled quadrupole",
         false,
         [](ErrorTarget t) { AddSystematicSkewQuadrupoleErrors(t, {.QuadTilt = 0.1}); },
         {{3, {std::sin(0.2) * 0.75 / 2, std::sin(0.2) * 0.75 / 2}},
          {4, {std::sin(0.2) * 0.75 / 2, std::sin(0.2) * 0.75 / 2}}}},
        {"shifted sextupole field",
         false,
         [](ErrorTarget t) { AddSystematicSkewQuadrupoleErrors(t, {.SextupoleShift = 1e-3}); },
         {{3, {-1e-3 * 4 * 0.5 / 2, -1e-3 * 4 * 0.5 / 2}}, {4, {-1e-3 * 4 * 0.5 / 2, -1e-3 * 4 * 0.5 / 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = ErrorLattice();
        c.add({model.Lattice, model.Orbit.KickArray, c.closedRing});
        UnitArray<Kick> expected;
        // Slots not listed stay zero, so a kick in a wrong place fails as surely as a wrong value.
        for (const auto& [slot, kick] : c.expected) expected[slot] = kick;
        // Goes past the end slot 5, which must stay empty in the closed ring case.
        for (int k = 1; k <= 6; ++k) {
            EXPECT_NEAR(model.Orbit.KickArray[k].H, expected[k].H, 1e-18) << k;
            EXPECT_NEAR(model.Orbit.KickArray[k].V, expected[k].V, 1e-18) << k;
        }
    }
}

TEST(ErrorGenerators, DrawOneNumberPerSourceAndUnitAndAddToWhatIsThere)
{
    // Bends stand at the odd units 1 to 99, each followed by a drift.
    Model model = test::ModelOf(test::Repeat({test::SectorBend("B", 1, 0.05), test::Drift("D", 1)}, 50));
    model.Orbit.KickArray[2] = {1e-5, 1e-5};
    const UnitArray<Kick> before = model.Orbit.KickArray;

    RandomGenerator idle{99};
    AddRandomDipoleErrors({model.Lattice, model.Orbit.KickArray}, {.SigmaCount = 3}, idle);
    EXPECT_EQ(idle.State(), 99u);  // no sigma, no number
    EXPECT_EQ(model.Orbit.KickArray, before);

    RandomGenerator random{99};
    AddRandomDipoleErrors({model.Lattice, model.Orbit.KickArray}, {.SigmaCount = 3, .KickSigmaH = 1e-4}, random);
    for (int i = 1; i <= 99; i += 2) {
        const double entry = model.Orbit.KickArray[i].H - before[i].H;
        const double exit = model.Orbit.KickArray[i + 1].H - before[i + 1].H;
        EXPECT_EQ(entry, exit);  // the bends are apart, so each slot has one half
        // One draw is at most 3 sigma, and each end holds half of it, so 1.5e-4 is the limit.
        EXPECT_LE(std::abs(entry), 3 * 1e-4 / 2);
        EXPECT_NE(entry, 0);
    }
    // No vertical sigma is set, so the kick already in V stays as it was.
    EXPECT_EQ(model.Orbit.KickArray[2].V, 1e-5);
}

TEST(ErrorGenerators, LeaveTheKicksUnsaved)
{
    Model model = ErrorLattice();
    model.Settings.KickErrorSettings.SystematicQuadrupole.InDipoles = 1e-3;
    RandomGenerator random;
    ASSERT_TRUE(model.Orbit.KicksSaved);
    AddErrors(model, Study::Line, ErrorKind::Quadrupole, false, random);
    EXPECT_FALSE(model.Orbit.KicksSaved);
    // The systematic error of 1e-3 at the bend, unit 2, leaves half in its entry slot, with
    // opposite signs in the two planes.
    EXPECT_EQ(model.Orbit.KickArray[2], (Kick{5e-4, -5e-4}));
}

// The series acts on unit 4, the last, whose exit is slot 5. The second half moves to slot 1 just
// when the study is of a ring and the machine is circular; either condition alone leaves it at the
// end.
TEST(ErrorGenerators, AClosedRingPutsTheLastUnitsSecondHalfAtUnit1)
{
    const struct {
        Study Studied;
        bool Circular;
        int SecondHalf;
    } cases[] = {{Study::Ring, true, 1}, {Study::Ring, false, 5}, {Study::Line, true, 5}};
    for (const auto& c : cases) {
        Model model = ErrorLattice();
        model.Survey.IsCircularMachine = c.Circular;
        model.Settings.KickErrorSettings.SystematicDipole = {.SeriesName = "QF", .SeriesKickH = 1e-3};
        RandomGenerator random;
        AddErrors(model, c.Studied, ErrorKind::Dipole, false, random);
        EXPECT_EQ(model.Orbit.KickArray[c.SecondHalf].H, 0.5e-3) << static_cast<int>(c.Studied) << c.Circular;
    }
}

TEST(KickEditing, KeepsKicksOfTheKindAndClearsOthers)
{
    Model model = ErrorLattice();
    model.Orbit.KickArray[2] = {1e-3, 2e-3};
    SetResultValid(model, Result::DipoleKicks);
    PrepareKicksForEditing(model, Result::DipoleKicks);
    EXPECT_EQ(model.Orbit.KickArray[2], (Kick{1e-3, 2e-3}));
    // The array holds one kind of kick at a time, so asking for another kind empties it and moves
    // the valid mark to that kind.
    PrepareKicksForEditing(model, Result::QuadrupoleKicks);
    EXPECT_EQ(model.Orbit.KickArray[2], Kick{});
    EXPECT_TRUE(model.State.ResultValid[Result::QuadrupoleKicks]);
    EXPECT_FALSE(model.State.ResultValid[Result::DipoleKicks]);

    // Purging the kicks leaves the lattice's own saved state alone.
    model.Orbit.KicksSaved = false;
    model.State.ActionCode = "R";
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 1e-4;
    DiscardKicks(model);
    EXPECT_TRUE(model.Orbit.KicksSaved);
    EXPECT_EQ(model.State.ActionCode, "R");
    // The sigma set above is gone as well, so a later random run does not repeat the discarded
    // errors.
    EXPECT_EQ(model.Settings.KickErrorSettings.RandomDipole, (RandomDipoleErrors{.SigmaCount = 2.2}));
}

}  // namespace
}  // namespace kesta
