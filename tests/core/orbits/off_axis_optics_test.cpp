/*
 * Takes off-axis runs through their whole life on the example lattice: begin, find the orbit,
 * complete, and return to the central lattice. A ring searches for a closed orbit, while a line
 * tracks a trajectory and is rebuilt along it. The tests compare units and optics with copies
 * taken after the central lattice was adopted, so that adoption has to come before a run begins.
 * They also cover runs that are refused or abandoned, and the store that keeps completed runs next
 * to the central one.
 */
#include "core/orbits/off_axis_optics.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/model/points.h"
#include "core/orbits/tracking_run.h"
#include "core/studies/central_optics.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

/// The one way back to the central orbit, answered as a user who accepts everything.
Status Reset(Model& model, Study study)
{
    test::ScriptedDialogs dialogs{model};
    const StudyOutcome outcome = ReturnToCentralOrbit(model, study, dialogs).Outcome;
    // Showing the Twiss table is the one outcome that counts as a completed return; the rest
    // become Incomplete, so the callers can assert on a Status.
    return outcome == StudyOutcome::ShowTwissTable ? Status::Ok : Status::Incomplete;
}

/// The example ring as the ring window holds it on entry.
Model EnteredRing()
{
    Model model = test::LoadExample("fodo");
    // A GoogleTest ASSERT needs a function that returns void, so this helper throws instead, which
    // fails the calling test.
    if (RecomputeOptics(model, Study::Ring) != Status::Ok) throw std::runtime_error{"the ring is unstable"};
    // Adoption follows the optics, so the central state that a reset goes back to is a solved
    // ring.
    AdoptAsCentralLattice(model);
    return model;
}

TEST(OffAxisOptics, ARunShiftsTheTunesByTheChromaticityAndTheResetPutsTheCentralLatticeBack)
{
    Model model = EnteredRing();
    // Copies, because the run changes both the units and the optics in place.
    const std::vector<Unit> central = GetUnits(model.Lattice);
    const Twiss twiss = model.Twiss;
    constexpr double Dpp = 1e-3;

    ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, Dpp, false), OffAxisStatus::Ok);
    const TurnClosure closure = SearchOffAxisOrbit(model, false);
    // Completing makes sense only on a closed orbit, so an open one ends the test here.
    ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
    ASSERT_EQ(CompleteOffAxisRun(model, false).Status, OffAxisStatus::Ok);
    EXPECT_TRUE(model.Options.OffAxisOpticsOn);
    EXPECT_TRUE(model.Survey.IsCircularMachine);
    // Run 1 is the central one, so the first off-axis run is stored as number 2.
    EXPECT_EQ(model.Snapshots.RunRecordCount, 2);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 2);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitStore[2].MomentumDeviation, Dpp);
    // To first order in dp/p the tunes move by the chromaticity, which includes the sextupoles.
    EXPECT_NEAR(model.Twiss.TuneX - twiss.TuneX, twiss.ChromaticityX * Dpp, 0.05 * std::abs(twiss.ChromaticityX * Dpp));
    EXPECT_NEAR(model.Twiss.TuneZ - twiss.TuneZ, twiss.ChromaticityZ * Dpp, 0.05 * std::abs(twiss.ChromaticityZ * Dpp));
    // Kept to recognise this run when it is fetched from the store further down.
    const double offAxisTuneX = model.Twiss.TuneX;

    ASSERT_EQ(Reset(model, Study::Ring), Status::Ok);
    EXPECT_EQ(GetUnits(model.Lattice), central);
    EXPECT_FALSE(model.Options.OffAxisOpticsOn);
    EXPECT_NEAR(model.Twiss.TuneX, twiss.TuneX, 1e-12);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 1);

    // The stored run comes back, still a closed ring.
    ASSERT_EQ(ResetStoredRun(model, Study::Ring, 2), Status::Ok);
    EXPECT_TRUE(model.Survey.IsCircularMachine);
    EXPECT_NEAR(model.Twiss.TuneX, offAxisTuneX, 1e-12);
    // With the central run at 0 and run 2 at 1e-3, the value 1.2e-3 is 0.2e-3 from run 2. The
    // value 0.4e-3 is 0.4e-3 from run 1 but 0.6e-3 from run 2, so run 1 wins.
    EXPECT_EQ(NearestStoredRun(model, 1.2e-3), 2);
    EXPECT_EQ(NearestStoredRun(model, 0.4e-3), 1);
    ASSERT_EQ(Reset(model, Study::Ring), Status::Ok);
    EXPECT_EQ(GetUnits(model.Lattice), central);
}

// Thin sextupoles act off axis only through the quadrupole units behind them, which take their strength from the
// orbit; the tunes must still move by the chromaticity that the sextupoles give.
TEST(OffAxisOptics, ThinSextupolesFeedDownIntoTheOffAxisTunes)
{
    Model model = test::LoadExample("fodo");
    // Each thick sextupole is replaced by a drift of half its length, a thin lens and the same
    // drift again. The ring keeps its length, and one unit becomes three.
    std::vector<Unit> units;
    for (const Unit& unit : GetUnits(model.Lattice)) {
        if (unit.Kind() != UnitKind::Sextupole) {
            units.push_back(unit);
            continue;
        }
        Unit half = unit;
        half.UnitType = UnitKind::Drift;
        half.UnitLength = unit.UnitLength / 2;
        // Cleared before the lens is copied from this unit, so neither the drifts nor the lens
        // keep a thick strength beside the thin one.
        half.SextupoleStrength = 0;
        Unit lens = half;
        lens.UnitType = UnitKind::Multipole;
        lens.UnitLength = 0;
        lens.MultipoleOrder = 3;
        // A lens of zero length carries the integrated strength, gradient times length: a strength
        // of 2 over a length of 0.5 would give 1.
        lens.MultipoleStrength = unit.SextupoleStrength * unit.UnitLength;
        units.insert(units.end(), {half, lens, half});
    }
    SetUnits(model.Lattice, units, BlankUnit(model.Settings));
    ASSERT_EQ(RecomputeOptics(model, Study::Ring), Status::Ok);
    // The optics are solved and adopted again because the units have been exchanged; the resets
    // below must return to the lattice with lenses.
    AdoptAsCentralLattice(model);
    const Twiss twiss = model.Twiss;
    const int count = model.Lattice.UnitCount;
    // The tolerances below are 5% of the expected shift, so a chromaticity near zero would leave
    // nothing to measure.
    ASSERT_GT(std::abs(twiss.ChromaticityX), 0.5);

    for (const double dpp : {1e-3, -1e-3}) {
        SCOPED_TRACE(dpp);
        ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, dpp, false), OffAxisStatus::Ok);
        // The count is taken against the central lattice, so the second pass also shows that the
        // reset of the first removed all 96 inserted units.
        EXPECT_EQ(model.Lattice.UnitCount, count + 3 * 32);  // "VB", "HB" and "QU" behind each of the 32 lenses
        const TurnClosure closure = SearchOffAxisOrbit(model, false);
        ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
        ASSERT_EQ(CompleteOffAxisRun(model, false).Status, OffAxisStatus::Ok);
        EXPECT_NEAR(model.Twiss.TuneX - twiss.TuneX, twiss.ChromaticityX * dpp,
                    0.05 * std::abs(twiss.ChromaticityX * dpp));
        EXPECT_NEAR(model.Twiss.TuneZ - twiss.TuneZ, twiss.ChromaticityZ * dpp,
                    0.05 * std::abs(twiss.ChromaticityZ * dpp));
        // Without this reset the next dp/p would start from a lattice that still holds the
        // inserted units.
        ASSERT_EQ(Reset(model, Study::Ring), Status::Ok);
    }
}

TEST(OffAxisOptics, AnAbandonedRunLeavesTheCentralLatticeAfterTheReset)
{
    for (const bool distorted : {false, true}) {
        for (const int stage : {0, 1}) {  // cancelled after the insertion, or after a search that did not close
            SCOPED_TRACE(testing::Message() << distorted << stage);
            // A new ring for each combination, so no pass inherits the remains of another.
            Model model = EnteredRing();
            // A kick in memory is needed so that the distorted runs have something to insert at
            // unit 17.
            model.Orbit.KickArray[17] = {1e-4, 0};
            const std::vector<Unit> central = GetUnits(model.Lattice);
            const double tune = model.Twiss.TuneX;
            ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, 2e-3, distorted), OffAxisStatus::Ok);
            // A distorted run must add at least two units for the kick; a run at a given dp/p need
            // not add any.
            EXPECT_GE(model.Lattice.UnitCount, static_cast<int>(central.size()) + (distorted ? 2 : 0));
            if (stage == 1) {
                model.Orbit.OrbitX[1] = {0.05, 0.01};  // a start far off, which one search cannot close
                // The closure is ignored on purpose: the run is given up here without being
                // completed.
                SearchOffAxisOrbit(model, distorted);
            }
            ASSERT_EQ(Reset(model, Study::Ring), Status::Ok);
            EXPECT_EQ(GetUnits(model.Lattice), central);
            EXPECT_FALSE(model.Options.OffAxisOpticsOn || model.Options.DistortedOrbitOn);
            EXPECT_NEAR(model.Twiss.TuneX, tune, 1e-12);
            // An abandoned run is never stored, so only the central record remains.
            EXPECT_EQ(model.Snapshots.RunRecordCount, 1);
            // The run took the kicks; none is left at a unit of the central lattice that it never belonged to.
            for (int k = 1; k <= model.Lattice.EndSlot(); ++k) EXPECT_EQ(model.Orbit.KickArray[k], Kick{}) << k;
        }
    }
}

TEST(OffAxisOptics, ADistortedOrbitRunFollowsTheKicks)
{
    Model model = EnteredRing();
    // Both planes are kicked, with opposite signs, so the orbit is distorted horizontally and
    // vertically.
    model.Orbit.KickArray[17] = {2e-4, -1e-4};
    const int units = model.Lattice.UnitCount;
    ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, 0, true), OffAxisStatus::Ok);
    EXPECT_GE(model.Lattice.UnitCount, units + 2);
    // The kick has become a unit of its own at slot 17, where the kicked unit stood. The
    // comparison skips the first five characters of the name.
    EXPECT_EQ(model.Lattice.UnitName[17].View().substr(5), "HK");
    // As the user asks for a better closure until it is good.
    TurnClosure closure = SearchOffAxisOrbit(model, true);
    // Each search continues from the orbit that the last one left in the model. The bound of ten
    // keeps a ring that does not converge from looping for ever; the assertion after the loop then
    // fails.
    for (int again = 0; again < 10 && !(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure)); ++again) {
        closure = SearchOffAxisOrbit(model, true);
    }
    ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
    // Shows that the orbit really moved; an orbit left on the axis would also be closed.
    EXPECT_GT(std::abs(model.OffAxis.DistortedOrbitSummary.X.Position), 1e-5);
    ASSERT_EQ(CompleteOffAxisRun(model, true).Status, OffAxisStatus::Ok);
    EXPECT_TRUE(model.Options.DistortedOrbitOn);
    EXPECT_TRUE(model.Survey.IsCircularMachine);
    EXPECT_TRUE(model.State.ResultValid[Result::DistortedOrbit]);
    EXPECT_EQ(model.Snapshots.RunRecordCount, 1);  // not a stored run
}

// The central reset of a line starts from the unit of the central start values, not from the unit where the off-axis
// run took its own, which holds off-axis values.
TEST(OffAxisOptics, ALineRunFollowsItsTrajectoryAndTheResetStartsAtTheCentralStartUnit)
{
    Model model = test::LoadExample("fodo");
    // Unit 21 is neither the first unit nor unit 5, which the off-axis part uses, so a reset that
    // starts from the wrong unit shows up in the comparison at the end.
    model.Start.TwissStartUnit = 21;
    model.Start.TwissStartValues = {.BetaX = 12, .AlphaX = 0.3, .BetaZ = 4, .AlphaZ = -0.2};
    test::ComputeLineOptics(model);
    AdoptAsCentralLattice(model);
    const std::vector<Unit> central = GetUnits(model.Lattice);
    const Twiss twiss = model.Twiss;

    ASSERT_EQ(BeginOffAxisRun(model, Study::Line, 1e-3, false), OffAxisStatus::Ok);
    // A line has no closure to search for; one pass gives the change between its start and its
    // end.
    const TurnClosure change = TrackOffAxisTrajectory(model, false);
    // The trajectory starts on the dispersion orbit: a dispersion of 2 at unit 1 and a dp/p of
    // 1e-3 would put it at 2e-3.
    EXPECT_NEAR(model.OffAxis.EquilibriumOrbitStore[2].X.Position, twiss.Dx[1] * 1e-3, 1e-15);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitStore[2].ClosureX, change.X);
    // Rebuilding comes after tracking, because it takes the strengths from the orbit just found,
    // and before the Twiss input, which belongs to the rebuilt line.
    RebuildAlongOrbit(model, Study::Line, false);
    // The Twiss input of the rebuilt line, at another unit than that of the central start values.
    model.Orbit.TrajectoryStartUnit = 5;
    PutTwissPoint(model.Twiss, 5, {.BetaX = 7, .AlphaX = -0.1, .BetaZ = 9, .AlphaZ = 0.4});
    ASSERT_EQ(FinishLineOffAxisRun(model, false), Status::Ok);
    EXPECT_EQ(model.Snapshots.RunRecordCount, 2);
    EXPECT_NEAR(model.Twiss.BetaX[5], 7, 1e-12);
    // The optics at the central start unit must differ by now, or the reset could pass the checks
    // below by doing nothing.
    EXPECT_NE(model.Twiss.BetaX[21], twiss.BetaX[21]);

    ASSERT_EQ(Reset(model, Study::Line), Status::Ok);
    EXPECT_EQ(GetUnits(model.Lattice), central);
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        // The tolerance is relative, so large and small beta values are held to the same nine
        // digits or so.
        ASSERT_NEAR(model.Twiss.BetaX[k], twiss.BetaX[k], 1e-9 * twiss.BetaX[k]) << k;
        ASSERT_NEAR(model.Twiss.BetaZ[k], twiss.BetaZ[k], 1e-9 * twiss.BetaZ[k]) << k;
    }
}

TEST(OffAxisOptics, ALineDistortedFromItsStartUnitComesBackWhole)
{
    Model model = test::LoadExample("fodo");
    test::ComputeLineOptics(model);
    AdoptAsCentralLattice(model);
    const std::vector<Unit> central = GetUnits(model.Lattice);
    // Taken before the cut, as unit 5 is then about to become unit 1.
    const TwissPoint atFive = GetTwissPoint(model.Twiss, 5);
    model.Orbit.TrajectoryStartUnit = 5;
    model.Orbit.KickArray[30] = {1e-4, 0};

    // The cut drops units 1 to 4 and everything behind them moves up by four: unit 5 becomes 1,
    // and the kick at unit 30 goes along to 26.
    CutLineAtStartUnit(model);
    EXPECT_EQ(model.Lattice.UnitCount, static_cast<int>(central.size()) - 4);
    EXPECT_EQ(GetTwissPoint(model.Twiss, 1), atFive);
    EXPECT_EQ(model.Orbit.KickArray[26], (Kick{1e-4, 0}));
    EXPECT_EQ(model.Orbit.TrajectoryStartUnit, 1);

    model.Orbit.OrbitX[1] = {1e-3, 0};
    ASSERT_EQ(BeginOffAxisRun(model, Study::Line, 0, true), OffAxisStatus::Ok);
    // A distorted run on a line keeps the start that was entered, rather than putting it back on
    // the axis.
    EXPECT_EQ(model.Orbit.OrbitX[1], (Coordinate{1e-3, 0}));
    ASSERT_FALSE(RunTracking(model).Outcome.Lost);
    RebuildAlongOrbit(model, Study::Line, true);
    // The rebuilt line needs its start values before it is finished; after the cut they belong to
    // unit 1.
    PutTwissPoint(model.Twiss, 1, atFive);
    ASSERT_EQ(FinishLineOffAxisRun(model, true), Status::Ok);
    EXPECT_TRUE(model.Options.DistortedOrbitOn);

    ASSERT_EQ(Reset(model, Study::Line), Status::Ok);
    // The comparison is with the full line, so the reset must bring back the four units that were
    // cut off as well as remove the inserted ones.
    EXPECT_EQ(GetUnits(model.Lattice), central);
}

// A dp/p of −1 or below is refused: it would divide by zero or turn every magnet round.
TEST(OffAxisOptics, RefusesAMomentumDeviationOfMinusOneOrBelow)
{
    for (const bool distorted : {false, true}) {
        Model model = EnteredRing();
        const std::vector<Unit> central = GetUnits(model.Lattice);
        // Neither refusal may have touched the model, so the second call still meets the ring as
        // it was entered, and the checks after both hold for either.
        EXPECT_EQ(BeginOffAxisRun(model, Study::Ring, -1, distorted), OffAxisStatus::InvalidMomentum);
        EXPECT_EQ(BeginOffAxisRun(model, Study::Ring, -2.5, distorted), OffAxisStatus::InvalidMomentum);
        EXPECT_EQ(GetUnits(model.Lattice), central);
        EXPECT_FALSE(model.Options.OffAxisOpticsOn || model.Options.DistortedOrbitOn);
    }
}

// Gradient errors are no dipole kicks.
TEST(OffAxisOptics, ADistortedOrbitRunPurgesGradientErrors)
{
    Model model = EnteredRing();
    const int units = model.Lattice.UnitCount;
    model.Orbit.KickArray[17] = {1e-2, -1e-2};
    // Gradient errors share the kick array with dipole kicks, and this flag tells which of the two
    // the array holds. Without it the same numbers would be inserted as dipole kicks.
    SetResultValid(model, Result::QuadrupoleKicks);
    ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, 0, true), OffAxisStatus::Ok);
    // Nothing was inserted, in contrast to the run with real dipole kicks, which gains at least
    // two units.
    EXPECT_EQ(model.Lattice.UnitCount, units);
    EXPECT_TRUE(model.State.ResultValid[Result::DipoleKicks]);
}

TEST(OffAxisOptics, WithIncoherentSpaceChargeOnlyTheCentralRunAndTheNewOneStay)
{
    Model model = EnteredRing();
    // Two completed runs join the central one, which gives the three records asserted below.
    for (const double dpp : {1e-3, 2e-3}) {
        ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, dpp, false), OffAxisStatus::Ok);
        SearchOffAxisOrbit(model, false);
        ASSERT_EQ(CompleteOffAxisRun(model, false).Status, OffAxisStatus::Ok);
        ASSERT_EQ(Reset(model, Study::Ring), Status::Ok);
    }
    ASSERT_EQ(model.Snapshots.RunRecordCount, 3);
    model.SpaceCharge.IncoherentSpaceChargeOn = true;
    ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, 3e-3, false), OffAxisStatus::Ok);
    // Beginning the run already drops runs 2 and 3. The new run is not counted yet, as it is
    // stored only on completion.
    EXPECT_EQ(model.Snapshots.RunRecordCount, 1);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCount, 1);
    // The snapshots themselves must go too, not just the counts that refer to them.
    EXPECT_FALSE(model.Snapshots.Snapshots.contains(RunSnapshot(2)));
    EXPECT_FALSE(model.Snapshots.Snapshots.contains(RunSnapshot(3)));
}

TEST(OffAxisOptics, AFullStoreGivesUpItsLastRunOnlyWhenAsked)
{
    Model model = EnteredRing();
    // The counts are set by hand, with no runs behind them, since fullness is judged by count.
    model.Snapshots.RunRecordCount = model.OffAxis.EquilibriumOrbitCount = MaxEquilibriumOrbits;
    EXPECT_TRUE(IsRunStoreFull(model));
    DropLastRun(model);
    EXPECT_FALSE(IsRunStoreFull(model));
    EXPECT_EQ(model.Snapshots.RunRecordCount, 8);
    // The current run moves to the last one left, so it does not point at the dropped run.
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 8);
}

}  // namespace
}  // namespace kesta
