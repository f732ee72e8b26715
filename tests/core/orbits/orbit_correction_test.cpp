/*
 * Corrects closed orbits of the example ring with a growing number of correctors and checks the
 * outcome against orbits computed directly from the kicks. The equipment of a plane is collected
 * into monitors and correctors, a correction is built on them, and computing it yields a list of
 * solutions whose entry 0 is the uncorrected orbit. Loading an entry writes it to the model, which
 * the correction refers to, so a test that needs the state before must copy it first. Other tests
 * cover units that cannot be used, correctors that are left out and readings set to zero.
 */
#include "core/orbits/orbit_correction.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "base/random.h"
#include "core/orbits/closed_orbit.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The example ring, with 16 monitors and 16 correctors in each plane.
Model Ring()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    return model;
}

CorrectionUnits TypeUnits(const Model& model, Plane plane)
{
    return CollectCorrectionUnits(model.Lattice, CollectPlaneEquipment(model.Lattice, plane), true, true);
}

double MaxKick(const CorrectionSolution& solution)
{
    double largest = 0;
    // Kicks have either sign, so the largest is taken by magnitude.
    for (const double kick : solution.Kicks) largest = std::max(largest, std::abs(kick));
    return largest;
}

TEST(OrbitCorrection, TheResponseIsThatOfAClosedOrbitByMonitorAndCorrector)
{
    Model model = Ring();
    const CorrectionUnits units = TypeUnits(model, Plane::Vertical);
    OrbitCorrection correction{model, Plane::Vertical, units, false};
    ASSERT_EQ(correction.Compute(1, 1, CorrectionMethod::Svd), CorrectionStatus::Ok);
    const DenseMatrix& response = correction.Response();
    ASSERT_EQ(response.Rows(), 16);
    ASSERT_EQ(response.Columns(), 16);

    Model kicked = Ring();
    // The orbit is linear in the kicks, so a kick of 1 at one corrector gives that corrector's
    // column of the response directly, with one row for each monitor.
    kicked.Orbit.KickArray[units.Correctors[5].Unit].V = 1;
    ASSERT_EQ(ComputeClosedOrbitFromKicks(kicked), Status::Ok);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(response(i, 5), kicked.Orbit.OrbitZ[units.Monitors[i].Unit].Position, 1e-12);
}

TEST(OrbitCorrection, FindsAndCancelsAnErrorAtOneCorrector)
{
    for (const Plane plane : BothPlanes) {
        for (const CorrectionMethod method : {CorrectionMethod::GaussJordan, CorrectionMethod::Svd}) {
            Model model = Ring();
            const CorrectionUnits units = TypeUnits(model, plane);
            const int culprit = units.Correctors[6].Unit;
            // The selection yields a reference, so the assignment lands in the horizontal or the
            // vertical kick itself.
            InPlane(plane, model.Orbit.KickArray[culprit].H, model.Orbit.KickArray[culprit].V) = 2e-4;
            ASSERT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);

            OrbitCorrection correction{model, plane, units, false};
            ASSERT_EQ(correction.Compute(1, 3, method), CorrectionStatus::Ok);
            const auto& solutions = correction.Solutions();
            // One to three correctors were asked for, and the uncorrected orbit comes first: 1 + 3
            // = 4.
            ASSERT_EQ(solutions.size(), 4u);
            EXPECT_GT(solutions[0].Statistics.Rms, 1e-4);
            for (std::size_t s = 1; s < solutions.size(); ++s) {
                SCOPED_TRACE(s);
                // The corrector that made the error must be picked first. It cancels the orbit
                // alone, so the further ones have nothing left to do.
                EXPECT_EQ(solutions[s].Selected.front(), culprit);
                EXPECT_LT(solutions[s].Statistics.Rms, 1e-12);
                EXPECT_LT(MaxKick(solutions[s]), 1e-12);
            }
            correction.Load(0);
            // Entry 0 is the way back: the original kick returns with a tolerance of zero.
            EXPECT_NEAR(InPlane(plane, model.Orbit.KickArray[culprit].H, model.Orbit.KickArray[culprit].V), 2e-4, 0);
        }
    }
}

TEST(OrbitCorrection, TheSolversAgree)
{
    Model model = Ring();
    // The fixed seed gives the same errors on each run.
    RandomGenerator random{3};
    // Every eleventh unit from 3 on gets a kick of at most 0.5e-4 in magnitude, so the errors do
    // not all sit at correctors.
    for (int k = 3; k <= model.Lattice.UnitCount; k += 11) model.Orbit.KickArray[k].H = 1e-4 * (random.Uniform() - 0.5);
    ASSERT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);
    std::vector<CorrectionSolution> results[2];
    for (const CorrectionMethod method : {CorrectionMethod::GaussJordan, CorrectionMethod::Svd}) {
        // Each solver works on its own copy, so the second does not start from what the first left
        // behind.
        Model copy = model;
        OrbitCorrection correction{copy, Plane::Horizontal, TypeUnits(copy, Plane::Horizontal), false};
        ASSERT_EQ(correction.Compute(2, 10, method), CorrectionStatus::Ok);
        // The comparison serves as the index: false, for Gauss-Jordan, is 0 and true, for SVD, is
        // 1.
        results[method == CorrectionMethod::Svd] = correction.Solutions();
    }
    // From 2 to 10 correctors are nine solutions, and the uncorrected orbit makes ten.
    ASSERT_EQ(results[0].size(), 10u);
    for (std::size_t s = 0; s < results[0].size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(results[0][s].Selected, results[1][s].Selected);
        EXPECT_NEAR(results[0][s].Statistics.Rms, results[1][s].Statistics.Rms, 1e-12);
        for (std::size_t k = 0; k < results[0][s].Kicks.size(); ++k) {
            ASSERT_NEAR(results[0][s].Kicks[k], results[1][s].Kicks[k], 1e-12);
        }
    }
    EXPECT_LT(results[0].back().Statistics.Rms, 0.5 * results[0].front().Statistics.Rms);
}

// Each solution of a measured orbit starts from the measured orbit, and adds the orbit of the kicks in memory once.
TEST(OrbitCorrection, ASecondCorrectionOfAMeasuredOrbitChangesNothing)
{
    Model model = Ring();
    PlaneEquipment equipment = CollectPlaneEquipment(model.Lattice, Plane::Horizontal);
    std::vector<CorrectorEntry> half;
    // Taking every other corrector leaves 8 of the 16. With fewer correctors than monitors some
    // orbit remains after the fit, so the second correction has something it must leave alone.
    for (std::size_t j = 0; j < equipment.Correctors.size(); j += 2) half.push_back(equipment.Correctors[j]);
    equipment.Correctors = half;
    const CorrectionUnits units = CollectCorrectionUnits(model.Lattice, equipment, true, true);
    const int count = static_cast<int>(units.Correctors.size());
    ASSERT_GE(count, 4);
    ASSERT_LT(count, 16);
    RandomGenerator random{11};
    for (const PickupEntry& monitor : units.Monitors)
        model.Orbit.OrbitX[monitor.Unit] = {2e-3 * (random.Uniform() - 0.5), 0};
    SetResultValid(model, Result::MeasuredOrbit);

    OrbitCorrection first{model, Plane::Horizontal, units, true};
    ASSERT_EQ(first.Compute(count, count, CorrectionMethod::Svd), CorrectionStatus::Ok);
    // With the smallest and largest number of correctors equal, there is one solution besides the
    // uncorrected orbit, and its index is 1.
    first.Load(1);
    const Orbit corrected = model.Orbit;
    EXPECT_LT(first.Solutions()[1].Statistics.Rms, first.Solutions()[0].Statistics.Rms);

    OrbitCorrection second{model, Plane::Horizontal, units, true};
    // The other solver is used on purpose: the best fit does not depend on the method, so no new
    // kick should appear.
    ASSERT_EQ(second.Compute(count, count, CorrectionMethod::GaussJordan), CorrectionStatus::Ok);
    second.Load(1);
    for (const PickupEntry& monitor : units.Monitors) {
        EXPECT_NEAR(model.Orbit.OrbitX[monitor.Unit].Position, corrected.OrbitX[monitor.Unit].Position, 1e-15);
    }
    // Equal monitor positions are not enough; the kicks must not have been added a second time
    // either.
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        ASSERT_NEAR(model.Orbit.KickArray[k].H, corrected.KickArray[k].H, 1e-15) << k;
    }
}

TEST(OrbitCorrection, StopsWhereTheUnitsCannotCorrect)
{
    Model model = Ring();
    PlaneEquipment crowded = CollectPlaneEquipment(model.Lattice, Plane::Horizontal);
    // Copies of the first monitor fill the list to one more than the limit.
    crowded.Pickups.resize(MaxPickups + 1, crowded.Pickups.front());
    const CorrectionUnits tooMany = CollectCorrectionUnits(model.Lattice, crowded, true, true);
    EXPECT_EQ(tooMany.Notes, std::vector{CollectionNote::TooManyMonitors});
    const Orbit before = model.Orbit;
    OrbitCorrection correction{model, Plane::Horizontal, tooMany, false};
    // Cancel before any solution restores nothing that an earlier run stored.
    correction.Load(0);
    EXPECT_EQ(model.Orbit, before);
    EXPECT_EQ(correction.Compute(1, 3, CorrectionMethod::Svd), CorrectionStatus::Unusable);
    EXPECT_EQ(model.Orbit, before);

    // An integer tune in the other plane leaves no closed orbit to show.
    Model integer = Ring();
    // A phase advance of 4 times 2 pi is a tune of exactly 4, where the closed orbit has no finite
    // solution. It is set in the vertical plane, while the correction itself is horizontal.
    integer.Twiss.MuZ[integer.Lattice.EndSlot()] = TwoPi * 4;
    OrbitCorrection none{integer, Plane::Horizontal, TypeUnits(integer, Plane::Horizontal), false};
    EXPECT_EQ(none.Compute(1, 3, CorrectionMethod::Svd), CorrectionStatus::NoClosedOrbit);

    // Without monitors of the plane's types the 32 quadrupoles stand in.
    const CorrectionUnits backup = CollectCorrectionUnits(model.Lattice, PlaneEquipment{}, true, true);
    EXPECT_EQ(backup.Notes,
              (std::vector{CollectionNote::MonitorsFromQuadrupoles, CollectionNote::CorrectorsFromQuadrupoles}));
    EXPECT_EQ(backup.Monitors.size(), 32u);
    EXPECT_TRUE(backup.Usable());
}

}  // namespace
}  // namespace kesta

namespace kesta {
namespace {

// Correctors discounted and left out are never picked, so the range of numbers of correctors ends with the others.
TEST(OrbitCorrection, CountsOnlyTheCorrectorsThatCanBePicked)
{
    Model model = Ring();
    // This corrector is among those left out below, so its kick must survive the correction.
    model.Orbit.KickArray[TypeUnits(model, Plane::Horizontal).Correctors[3].Unit].H = 1e-4;
    ASSERT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);
    PlaneEquipment equipment = CollectPlaneEquipment(model.Lattice, Plane::Horizontal);
    // Starting at index 2 leaves two correctors that can be picked.
    for (std::size_t j = 2; j < equipment.Correctors.size(); ++j)
        equipment.Correctors[j].Use = CorrectorUse::DiscountRemove;
    const CorrectionUnits units = CollectCorrectionUnits(model.Lattice, equipment, true, true);

    OrbitCorrection correction{model, Plane::Horizontal, units, false};
    ASSERT_EQ(correction.Compute(1, 10, CorrectionMethod::Svd), CorrectionStatus::Ok);
    EXPECT_EQ(correction.MaxCorrectors(), 2);
    // Ten were asked for, but only one and two are possible; with the uncorrected orbit that makes
    // three.
    EXPECT_EQ(correction.Solutions().size(), 3u);
    EXPECT_EQ(correction.AddCorrector(CorrectionMethod::Svd), CorrectionStatus::NoCorrectorLeft);
    EXPECT_EQ(correction.MaxCorrectors(), 2);
    // The refused addition must not discard the solutions already found.
    EXPECT_TRUE(correction.SolutionsComputed());
    // The discounted kick is left where it was.
    EXPECT_EQ(model.Orbit.KickArray[units.Correctors[3].Unit].H, 1e-4);

    for (CorrectorEntry& entry : equipment.Correctors) entry.Use = CorrectorUse::DiscountRemove;
    // The model still carries the result of the correction above, so the state to compare with is
    // taken anew.
    const Orbit before = model.Orbit;
    OrbitCorrection none{model, Plane::Horizontal, CollectCorrectionUnits(model.Lattice, equipment, true, true), false};
    EXPECT_EQ(none.Compute(1, 3, CorrectionMethod::GaussJordan), CorrectionStatus::NoCorrectorLeft);
    EXPECT_EQ(model.Orbit, before);
}

}  // namespace
}  // namespace kesta

namespace kesta {
namespace {

// Readings set to zero and kicks discounted leave their part of the orbit alone from the second corrector on: with
// every monitor zeroed nothing is corrected, and a discounted kick that alone makes the orbit is kept as a bump.
TEST(OrbitCorrection, ZeroedReadingsAndDiscountedKicksAreLeftAlone)
{
    struct Case {
        const char* Name;
        bool ZeroEveryMonitor;
        CorrectorUse Use;
    };
    for (const Case& row : {Case{"every monitor zeroed", true, CorrectorUse::Normal},
                            Case{"the kick discounted and used", false, CorrectorUse::DiscountUse},
                            Case{"the kick discounted and left out", false, CorrectorUse::DiscountRemove}}) {
        SCOPED_TRACE(row.Name);
        Model model = Ring();
        PlaneEquipment equipment = CollectPlaneEquipment(model.Lattice, Plane::Horizontal);
        if (row.ZeroEveryMonitor) {
            for (PickupEntry& monitor : equipment.Pickups) monitor.Use = PickupUse::SetZero;
        }
        // In the first row this is the normal use, so there the zeroed monitors alone prevent a
        // correction.
        equipment.Correctors[6].Use = row.Use;
        const int kicked = equipment.Correctors[6].Unit;
        model.Orbit.KickArray[kicked].H = 2e-4;
        ASSERT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);
        const Orbit before = model.Orbit;

        OrbitCorrection correction{model, Plane::Horizontal,
                                   CollectCorrectionUnits(model.Lattice, equipment, true, true), false};
        ASSERT_EQ(correction.Compute(2, 4, CorrectionMethod::Svd), CorrectionStatus::Ok);
        // Entry 0 is the uncorrected orbit and would match trivially.
        for (std::size_t s = 1; s < correction.Solutions().size(); ++s) {
            const CorrectionSolution& solution = correction.Solutions()[s];
            for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
                // Solutions count from 0 and units from 1, so unit k is found at k - 1.
                ASSERT_NEAR(solution.Kicks[k - 1], before.KickArray[k].H, 1e-15) << s << " at " << k;
                ASSERT_NEAR(solution.Positions[k - 1], before.OrbitX[k].Position, 1e-15) << s << " at " << k;
            }
        }
    }
}

}  // namespace
}  // namespace kesta
