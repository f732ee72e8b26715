#include "core/orbits/distorted_orbit_lattice.h"

#include <gtest/gtest.h>

#include "core/optics/lattice_matrices.h"
#include "core/optics/survey.h"
#include "support/lattices.h"

namespace kesta {
namespace {

using test::Drift;
using test::Quadrupole;
using test::ThinLens;

Unit Multipole(int order, double strength)
{
    return {.UnitName = "M", .UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = order};
}

std::vector<std::string> Names(const Lattice& lattice)
{
    std::vector<std::string> names;
    for (int k = 1; k <= lattice.UnitCount; ++k) names.push_back(lattice.UnitName[k].String());
    return names;
}

TEST(DistortedOrbitLattice, InsertsFeedDownAndKickUnits)
{
    Model model = test::ModelOf({Drift("D", 1), ThinLens("F", 0.1), Drift("D", 1), Multipole(3, 5), Drift("D", 1),
                                 Drift("D", 1), ThinLens("G", -0.1), Drift("D", 1)});
    model.Orbit.KickArray[3] = {1e-3, 0};
    EXPECT_EQ(InsertOrbitPseudoUnits(model, Study::Line, false), InsertionStatus::Done);
    EXPECT_EQ(model.Lattice.UnitCount, 8 + 2 * 2 + 3);
    EXPECT_EQ(Names(model.Lattice),
              (std::vector<std::string>{"D", "F", "%%%%2VB", "%%%%2HB", "D", "M", "%%%%6VB", "%%%%6HB", "%%%%6QU", "D",
                                        "D", "G", "%%%12VB", "%%%12HB", "D"}));
    EXPECT_EQ(model.Lattice.MultipoleOrder[9], 2);

    Model kicked = test::ModelOf({Drift("D", 1), Drift("E", 1)});
    kicked.Orbit.KickArray[2] = {1e-3, 0};
    EXPECT_EQ(InsertOrbitPseudoUnits(kicked, Study::Line, true), InsertionStatus::Done);
    EXPECT_EQ(Names(kicked.Lattice), (std::vector<std::string>{"D", "%%%%4HK", "%%%%4VK", "E"}));
    // The kick units hold the kicks, each of its plane, and bend nothing until the orbit is known.
    EXPECT_EQ(kicked.Lattice.MultipoleStrength[2], 0);
    EXPECT_EQ(kicked.Lattice.MultipoleStrength[3], 0);
    EXPECT_EQ(kicked.Orbit.KickArray[2], (Kick{1e-3, 0}));
    EXPECT_EQ(kicked.Orbit.KickArray[3], Kick{});
    EXPECT_EQ(kicked.Orbit.KickArray[4], Kick{});
}

TEST(DistortedOrbitLattice, PutsFringeUnitsAroundEachMagnet)
{
    for (const Study study : {Study::Ring, Study::Line}) {
        // A quadrupole sliced in three, and one at unit 1 of the same type as the last unit.
        Model model =
            test::ModelOf({Quadrupole("Q", 0.2, 1), Drift("D", 1), Quadrupole("R", 0.1, 2), Quadrupole("R", 0.1, 2),
                           Quadrupole("R", 0.1, 2), Drift("D", 1), Quadrupole("Q", 0.2, 1)});
        model.Options.FringeFieldModel = FringeFieldModel::Quadrupole;
        EXPECT_EQ(InsertOrbitPseudoUnits(model, study, false), InsertionStatus::Done);
        // An "EN" unit bears the magnet's index after the insertion, an "EX" unit that of the magnet's last unit.
        const std::vector<std::string> ring{"Q", "%%%%1EX", "D", "%%%%5EN", "R", "R",
                                            "R", "%%%%7EX", "D", "%%%11EN", "Q"};
        const std::vector<std::string> line{"%%%%2EN", "Q",       "%%%%2EX", "D",       "%%%%6EN", "R",      "R",
                                            "R",       "%%%%8EX", "D",       "%%%12EN", "Q",       "%%%12EX"};
        EXPECT_EQ(Names(model.Lattice), study == Study::Ring ? ring : line);
    }
}

TEST(DistortedOrbitLattice, StopsWhenTheArraysAreFull)
{
    Model model = test::ModelOf(std::vector<Unit>(4997, Drift("D", 1)));
    model.Lattice.UnitType[5] = UnitKind::Multipole;
    model.Lattice.MultipoleOrder[5] = 1;  // would insert nothing
    EXPECT_EQ(InsertOrbitPseudoUnits(model, Study::Line, false), InsertionStatus::NoRoomForMultipole);
    EXPECT_EQ(model.Lattice.UnitCount, 4997);
}

TEST(DistortedOrbitLattice, FollowsTheOrbit)
{
    Model model = test::ModelOf({Drift("D", 2), Quadrupole("Q", 0.5, 1.2)});
    model.Lattice.SextupoleStrength[2] = 10;
    BuildAllUnitMatrices(model);
    ComputeSurveyGeometry(model);
    model.Beam.MomentumDeviation = 0.01;
    // The orbit grows by 2 mm along the drift and stays there through the quadrupole.
    model.Orbit.OrbitX[1] = {0, 1e-3};
    model.Orbit.OrbitX[2] = {2e-3, 0};
    model.Orbit.OrbitX[3] = {2e-3, 0};
    BuildDistortedOrbitLattice(model, Study::Line);
    const Lattice& lattice = model.Lattice;
    EXPECT_NEAR(lattice.UnitLength[1], std::sqrt(4 + 4e-6), 1e-12);
    EXPECT_EQ(lattice.Kind(2), UnitKind::SectorBend);
    // The drop of the slope from 1 mrad to 0 across the drift belongs to the drift, so the quadrupole has no bend.
    EXPECT_EQ(lattice.BendAngleH[2], 0);
    EXPECT_NEAR(lattice.UnitLength[2], 0.5, 1e-12);
    EXPECT_NEAR(lattice.QuadGradient[2], (1.2 + 10 * 2e-3) / 1.01, 1e-12);
    EXPECT_NEAR(lattice.SextupoleStrength[2], 10 / 1.01, 1e-12);
    EXPECT_NEAR(lattice.TotalLength(), lattice.UnitLength[1] + lattice.UnitLength[2], 1e-15);
}

}  // namespace
}  // namespace kesta
