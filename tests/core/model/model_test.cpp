/*
 * Checks the values a model derives or drops when its beam, results, lattice or header change.
 * Most tests build a model with the lattice helpers, change it through one call and read its
 * public fields afterwards. The flag tests go through SetResultValid, which sets or clears one
 * result and also clears others. The reset tests first fill fields with values unlike the
 * defaults, so that what was kept and what was forgotten can be told apart.
 */
#include <set>

#include <gtest/gtest.h>

#include "core/model/reset.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(Beam, RelativisticDataOfProtonAndIon)
{
    const Model model = test::ModelOf({test::Drift("D", 100)});
    const BeamParticle& proton = model.Beam.Particle;
    // No energy is set here, so these are the data that ModelOf leaves for its default beam. The
    // revolution time also depends on the 100 m drift: 100 m at 0.875 of the speed of light takes
    // 381 ns.
    EXPECT_NEAR(proton.Momentum, 1.6960277, 5e-8);
    EXPECT_NEAR(proton.MagneticRigidity, 5.6573395, 5e-8);
    EXPECT_NEAR(proton.RevolutionTime, 381e-9, 0.5e-9);

    // The 0.2 is kinetic energy in GeV for each nucleon, 2.4 GeV in all. With a mass of 11.1747
    // that gives a momentum of 7.707 and, divided by 6 × 0.299792, a rigidity of 4.28.
    BeamParticle carbon{"C12", 16, 12 * 0.931478 - 6 * 0.000511004, 6, 6, 0.2};
    ComputeRelativisticData(carbon, EnergyFrom::KineticEnergy, 0);
    EXPECT_NEAR(carbon.MagneticRigidity, 4.28, 0.005);
    // Zeroed so that the 0.2 can only come back from the momentum that the first call stored.
    carbon.KineticEnergy = 0;
    ComputeRelativisticData(carbon, EnergyFrom::Momentum, 0);
    EXPECT_NEAR(carbon.KineticEnergy, 0.2, 1e-15);
}

/// The flags that are cleared when one changes while all are set.
std::set<int> ClearedBy(int index, bool valid)
{
    Model model;
    // With all flags up beforehand, whatever is down afterwards was cleared by the one call.
    for (int k = 1; k <= 34; ++k) model.State.ResultValid[static_cast<Result>(k)] = true;
    SetResultValid(model, static_cast<Result>(index), valid);
    std::set<int> cleared;
    for (int k = 1; k <= 34; ++k) {
        if (!model.State.ResultValid[static_cast<Result>(k)]) cleared.insert(k);
    }
    return cleared;
}

TEST(ResultFlags, ANewResultDisplacesThoseThatShareItsArrays)
{
    // The relation is not symmetric: 6 clears 5, but 5 leaves 6 alone. Each row therefore has to
    // be stated for itself.
    const std::pair<int, std::set<int>> rules[] = {
        {2, {}},
        {3, {34}},
        {5, {7, 8, 10, 17, 18, 19, 23, 24, 25, 33}},
        {6, {5, 7, 8, 9, 10, 21}},
        {7, {5, 8, 9, 10, 17, 18, 19, 23, 24, 25, 33}},
        {8, {5, 6, 7, 10, 17, 18, 19, 23, 24, 25, 33}},
        {10, {4, 8, 17, 18, 19, 23, 24, 25}},
        {19, {4, 5, 7, 8, 10, 17, 18, 23, 25, 33}},
        {25, {4, 5, 7, 8, 10, 17, 18, 19, 23, 24, 33}},
        {33, {5, 7, 8, 9, 10, 17, 18, 19, 23, 24, 25}},
    };
    for (const auto& [index, cleared] : rules) EXPECT_EQ(ClearedBy(index, true), cleared) << index;
    EXPECT_EQ(ClearedBy(1, true).size(), 33U);

    const auto withoutMatrices = ClearedBy(2, false);
    // Withdrawing 2 takes everything with it, itself included, except 1, 4, 6 and 9.
    for (int k = 1; k <= 34; ++k) EXPECT_EQ(withoutMatrices.contains(k), k != 1 && k != 4 && k != 6 && k != 9) << k;
}

TEST(ResultFlags, AMeasuredOrbitBreaksWithAComputedOne)
{
    Model model;
    SetResultValid(model, Result::ClosedOrbit);
    // Setting the same source twice must not count as a change; only the measured orbit below
    // does.
    SetResultValid(model, Result::ClosedOrbit);
    EXPECT_EQ(model.State.Breaks.ClosedOrbitSourceChanges, 0);
    SetResultValid(model, Result::MeasuredOrbit);
    EXPECT_EQ(model.State.Breaks.ClosedOrbitSourceChanges, 1);
}

TEST(Reset, ForgetsTheLatticeAndItsResultsButKeepsTheDefaults)
{
    Model model = test::ModelOf(test::Repeat({test::Drift("D", 1)}, MaxUnits));
    model.UnitMatrix[MaxUnits + 2] = Matrix6::Identity();  // the full product of a full lattice has its slot
    model.Twiss.TuneX = model.Survey.SurveyClosure.X = 6.28;
    model.Settings.DefaultMagnetGap = 0.03;
    model.Settings.FilePaths[FileKind::Lattice] = "/Rings/Booster.lat";
    model.Beam.Particle = {"electron", 2, 0.000511004, -1, 0, 3};
    ComputeRelativisticData(model);
    model.Settings.KickErrorSettings.RandomDipole = {.SigmaCount = 3, .KickSigmaH = 1e-3};
    model.Settings.KickErrorSettings.SystematicSkew.SeriesName = "QF";

    ResetMemory(model);
    EXPECT_EQ(model.Settings.KickErrorSettings, Model{}.Settings.KickErrorSettings);
    EXPECT_EQ(FindLastUsedUnit(model.Lattice), 0);
    EXPECT_EQ(model.Twiss.TuneX, 0);
    EXPECT_EQ(model.Survey.SurveyClosure.X, 0);
    // The default gap outlives the reset and is written back into the slots, here the last one.
    EXPECT_EQ(model.Lattice.MagnetGap[MaxUnitSlots], 0.03);
    // The folder of the lattice path is kept and becomes the start of a search pattern for the
    // other kind of file.
    EXPECT_EQ(model.Settings.FilePaths[FileKind::Kicks], "/Rings/*.kck");
    EXPECT_EQ(model.Beam.Particle.ParticleName, "proton");
    EXPECT_EQ(model.Beam.Particle.KineticEnergy, 3);
}

TEST(Reset, ClearingBehindTheLatticeKeepsItsResults)
{
    Model model = test::ModelOf(test::Repeat({test::Drift("D", 1)}, 3));
    model.Twiss.TuneX = 1;
    // Unit 4 lies just behind the three units, so nothing is removed and the tune stays valid.
    // Clearing from 3 removes a unit and with it the tune.
    ClearUnitsFrom(model, 4);
    EXPECT_EQ(model.Twiss.TuneX, 1);
    ClearUnitsFrom(model, 3);
    EXPECT_EQ(model.Twiss.TuneX, 0);
    EXPECT_EQ(FindLastUsedUnit(model.Lattice), 2);
}

TEST(Header, StampsArePaddedWithBlanks)
{
    LatticeHeader header;
    // In std::tm months count from 0 and years from 1900, so 2 and 94 mean March 1994.
    const std::tm time{.tm_min = 5, .tm_hour = 9, .tm_mday = 5, .tm_mon = 2, .tm_year = 94};
    SetLatticeTime(header, time);
    SetLatticeDate(header, time);
    EXPECT_EQ(header.LatticeTime, "   9h 5m  ");
    EXPECT_EQ(header.LatticeDate, " 5/ 3/1994");
}

}  // namespace
}  // namespace kesta
