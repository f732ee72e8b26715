/*
 * Checks that the kicks computed for an orbit bump bring the beam to the wanted position at a
 * reference unit and leave no orbit outside the magnets. Each case takes the same path: load the
 * example lattice, compute its optics, check the chosen units, compute the kicks from the optics,
 * apply them, then read the resulting orbit from the model. The other tests cover how applied
 * kicks combine with kicks already stored, and which choices of units are refused or have no
 * solution.
 */
#include "core/orbits/bumps.h"

#include <gtest/gtest.h>

#include "core/optics/twiss.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

enum class Layout { Ring, Line, LineAtBeta100 };

// The bumps are computed from the optics, so these must be in the model before Compute is called.
// The model is returned by value, and a test may change its kicks and orbit without touching
// another case.
Model Prepared(Layout layout)
{
    Model model = test::LoadExample("fodo");
    if (layout == Layout::Ring) {
        test::ComputeRingOptics(model);
    } else {
        // From a start whose β of 100 m at unit 1 an unscaled probe kick of 0.01 rad would throw beyond 0.3 m.
        if (layout == Layout::LineAtBeta100) model.Start.TwissStartValues = {.BetaX = 100, .BetaZ = 100};
        // The start values must be set by now, because the optics of a line follow from them.
        test::ComputeLineOptics(model);
    }
    return model;
}

struct Case {
    const char* name;
    Layout layout;
    // Given in beam order; their number selects the kind of bump in Compute.
    std::vector<int> units;
    // The first takes the 4 mm target. Five magnets need a second one, which takes 2 mm.
    std::vector<int> references;
};

// Three magnets fix the position at the reference, four also its slope of -0.3 mrad, and five add
// a position at a second reference. Any other count reaches the default branch, which reads u[4]
// and r[1], so such a case must hold five units and two references.
BumpKicks Compute(const Model& model, Plane plane, const Case& c)
{
    const std::vector<int>& u = c.units;
    const std::vector<int>& r = c.references;
    switch (u.size()) {
        case 3: return ComputeThreeMagnetBump(model, plane, {u[0], u[1], u[2]}, r[0], 4e-3);
        case 4: return ComputeFourMagnetBump(model, plane, {u[0], u[1], u[2], u[3]}, r[0], 4e-3, -3e-4);
        default:
            return ComputeFiveMagnetBump(model, plane, {u[0], u[1], u[2], u[3], u[4]}, r[0], 4e-3, -3e-4, r[1], 2e-3);
    }
}

/// Whether unit k's entry lies inside the stretch from the first kick to the last, around the end of a ring.
bool Inside(const std::vector<int>& units, int k)
{
    const int first = units.front(), last = units.back();
    // Both ends are excluded: at its own entry the first kick has not yet moved the beam, and at
    // the last the orbit must be back at zero. For units 310, 5, 17 first exceeds last, so 316 and
    // 3 are inside while 310 and 17 are not.
    return first < last ? first < k && k < last : k > first || k < last;
}

TEST(Bumps, ReachTheirTargetAndVanishOutside)
{
    const Case cases[] = {
        {"3 in a ring", Layout::Ring, {30, 41, 52}, {45}},
        {"3 across the start", Layout::Ring, {310, 5, 17}, {3}},
        {"3 in a line", Layout::Line, {30, 41, 52}, {45}},
        {"3 at beta 100", Layout::LineAtBeta100, {1, 9, 20}, {2}},
        {"4 in a ring", Layout::Ring, {30, 41, 63, 74}, {52}},
        {"4 across the start", Layout::Ring, {290, 301, 3, 14}, {316}},
        {"4 in a line", Layout::Line, {30, 41, 63, 74}, {52}},
        {"4 at beta 100", Layout::LineAtBeta100, {1, 9, 20, 31}, {10}},
        {"5 in a ring", Layout::Ring, {30, 41, 63, 85, 96}, {52, 74}},
        {"5 across the start", Layout::Ring, {280, 291, 313, 15, 26}, {302, 4}},
        {"5 in a line", Layout::Line, {30, 41, 63, 85, 96}, {52, 74}},
        {"5 at beta 100", Layout::LineAtBeta100, {1, 9, 20, 31, 42}, {10, 25}},
    };
    for (const Case& c : cases) {
        for (const Plane plane : BothPlanes) {
            SCOPED_TRACE(testing::Message() << c.name << (plane == Plane::Horizontal ? " H" : " V"));
            // Built anew for each plane, so the kicks and orbit of the horizontal run cannot reach
            // the vertical one.
            Model model = Prepared(c.layout);
            const bool ring = c.layout == Layout::Ring;
            // The ring flag permits units that pass the start once: 310, 5, 17 is in beam order in
            // a ring but not in a line.
            ASSERT_EQ(CheckBumpUnits(c.units, c.references, model.Lattice.UnitCount, ring), BumpUnitsFault::None);
            const BumpKicks bump = Compute(model, plane, c);
            ASSERT_EQ(bump.Status, BumpStatus::Ok);
            const BumpApplied applied =
                ApplyBumpKicks(model, plane, bump.Kicks, false, ring && IsClosedRing(Study::Ring, model.Survey));
            EXPECT_EQ(applied.ClosedOrbit, ring);

            const Orbit& orbit = model.Orbit;
            const UnitArray<Coordinate>& y = plane == Plane::Horizontal ? orbit.OrbitX : orbit.OrbitZ;
            const UnitArray<Coordinate>& other = plane == Plane::Horizontal ? orbit.OrbitZ : orbit.OrbitX;
            EXPECT_NEAR(y[c.references[0]].Position, 4e-3, 1e-9);
            if (c.units.size() == 5) {
                EXPECT_NEAR(y[c.references[1]].Position, 2e-3, 1e-9);
            }
            const int n = model.Lattice.UnitCount;
            // Runs to n + 1, the slot behind the last unit, so that an orbit leaving the lattice
            // is noticed too.
            for (int k = 1; k <= n + 1; ++k) {
                ASSERT_NEAR(other[k].Position, 0, 1e-15) << k;
                if (!Inside(c.units, k)) {
                    ASSERT_NEAR(y[k].Position, 0, 1e-9) << k;
                }
            }
            if (c.units.size() > 3 && !ring) {
                // The slope at the reference, from the tracked angle after the reference unit's entry.
                EXPECT_NEAR(y[c.references[0]].Angle, -3e-4, 1e-9);
            }
        }
    }
}

TEST(Bumps, AreAddedToTheDipoleKicksAndReplaceOtherKinds)
{
    Model model = Prepared(Layout::Ring);
    const BumpKicks bump = ComputeThreeMagnetBump(model, Plane::Vertical, {30, 41, 52}, 45, 1e-3);
    // Unit 41 is the second magnet of the bump, so this stored kick and bump.Kicks[1] meet in the
    // same slot.
    model.Orbit.KickArray[41] = {1e-4, 2e-4};
    SetResultValid(model, Result::DipoleKicks);
    EXPECT_FALSE(ApplyBumpKicks(model, Plane::Vertical, bump.Kicks, true, true).KicksPurged);
    EXPECT_EQ(model.Orbit.KickArray[41], (Kick{1e-4, 2e-4 + bump.Kicks[1].Kick}));

    // Gradient errors are no dipole kicks.
    model.Orbit.KickArray[41] = {1e-2, -1e-2};
    SetResultValid(model, Result::QuadrupoleKicks);
    EXPECT_TRUE(ApplyBumpKicks(model, Plane::Vertical, bump.Kicks, true, true).KicksPurged);
    // The old horizontal value must go as well, although the bump is vertical: left in place, the
    // gradient error of 1e-2 would now count as a dipole kick.
    EXPECT_EQ(model.Orbit.KickArray[41], (Kick{0, bump.Kicks[1].Kick}));
    EXPECT_TRUE(model.State.ResultValid[Result::DipoleKicks]);
    EXPECT_FALSE(model.State.ResultValid[Result::QuadrupoleKicks]);
}

TEST(Bumps, ReportWhatCannotBeMadeAndKeepTheKicks)
{
    Model model = Prepared(Layout::Ring);
    // Kicks at units of one phase, the start of a zero-length marker chain: the same unit twice has φ23 = 0.
    EXPECT_EQ(ComputeThreeMagnetBump(model, Plane::Horizontal, {30, 41, 41}, 35, 1e-3).Status, BumpStatus::Singular);
    // Two kicks with only a zero-length unit between them stand at one place, first and second or second and third.
    int thin = 31;
    while (model.Lattice.UnitLength[thin] != 0) ++thin;
    for (const std::array<int, 3> units : {std::array{thin, thin + 1, 60}, std::array{20, thin, thin + 1}}) {
        // One reference lies at the middle magnet and the other behind the last, so the result
        // must be singular whichever side of the kicks the target is on.
        for (const int reference : {units[1], units[2] + 1}) {
            EXPECT_EQ(ComputeThreeMagnetBump(model, Plane::Horizontal, units, reference, 1e-3).Status,
                      BumpStatus::Singular)
                << units[0] << ' ' << reference;
        }
    }
    EXPECT_EQ(ComputeFourMagnetBump(model, Plane::Horizontal, {30, 30, 63, 74}, 52, 1e-3, 0).Status,
              BumpStatus::Singular);
    // Zero position and zero slope need no kick, yet both units are still listed, in the order
    // given.
    EXPECT_EQ(ComputeTwoMagnetSteering(model, Plane::Horizontal, {30, 41}, 45, 0, 0).Kicks,
              (std::vector<BumpKick>{{30, 0}, {41, 0}}));

    struct Fault {
        std::vector<int> kicks, references;
        bool acrossStart;
        BumpUnitsFault fault;
    };
    // Checked against a lattice of 100 units. A reference at the first or last of three magnets is
    // outside, with four magnets one at the second is too, and with five the second reference may
    // not sit at the fourth. Two magnets need the reference behind both. Reference 101 is also
    // behind the magnets 1, 2, 3, but the range fault is the one reported.
    const Fault faults[] = {
        {{98, 2, 5}, {1}, true, BumpUnitsFault::None},
        {{98, 2, 5}, {1}, false, BumpUnitsFault::NotInBeamOrder},
        {{1, 2, 3}, {1}, false, BumpUnitsFault::ReferenceOutside},
        {{1, 2, 3}, {3}, false, BumpUnitsFault::ReferenceOutside},
        {{1, 2, 4, 5}, {2}, false, BumpUnitsFault::ReferenceOutside},
        {{1, 2, 4, 6, 7}, {3, 6}, false, BumpUnitsFault::SecondReferenceOutside},
        {{0, 2, 3}, {2}, false, BumpUnitsFault::OutOfRange},
        {{1, 2, 3}, {101}, false, BumpUnitsFault::OutOfRange},
        {{1, 2}, {2}, false, BumpUnitsFault::NotInBeamOrder},
        {{1, 2}, {3}, false, BumpUnitsFault::None},
    };
    for (const Fault& f : faults) EXPECT_EQ(CheckBumpUnits(f.kicks, f.references, 100, f.acrossStart), f.fault);
}

}  // namespace
}  // namespace kesta
