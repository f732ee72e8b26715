#include "core/aids/eddy_ring.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "core/files/snapshots.h"
#include "support/aids.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

constexpr RampInput Ramp{.InjectionLevel = 1, .ExtractionLevel = 3, .RampDuration = 0.05, .CalculationTime = 0.02};

// A rising ramp weakens every magnet, whatever its sign: both tunes of fodo fall, and a falling ramp raises them.
TEST(EddyRing, RampWeakensTheMagnetsAndRampDownStrengthensThem)
{
    Model model = test::FodoWithEddyData();
    ASSERT_EQ(CheckEddyCurrentTable(model), EddyTableCheck::Ok);
    const double qx = model.Twiss.TuneX, qz = model.Twiss.TuneZ;
    const int units = model.Lattice.UnitCount;
    ASSERT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, Ramp), EddyOutcome::On);
    EXPECT_TRUE(model.Options.EddyCurrentsOn);
    EXPECT_EQ(model.Lattice.UnitCount, units + 4 * CountEddyCurrentMagnets(model));
    EXPECT_LT(model.Twiss.TuneX, qx);
    EXPECT_LT(model.Twiss.TuneZ, qz);
    // The beam is at the level of the calculation time.
    EXPECT_NEAR(model.Beam.Particle.Momentum, 1 + 2 * 0.02 / 0.05, 1e-12);

    ASSERT_TRUE(SwitchEddyCurrentsOff(model, Study::Ring));
    RampInput down = Ramp;
    down.RampUp = false;
    ASSERT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, down), EddyOutcome::On);
    EXPECT_GT(model.Twiss.TuneX, qx);
    EXPECT_GT(model.Twiss.TuneZ, qz);
    EXPECT_NEAR(model.Beam.Particle.Momentum, 3 - 2 * 0.02 / 0.05, 1e-12);
}

// Each magnet of an entry stands between two pairs of thin multipoles named by the entry: decapole and sextupole
// around a dipole, octupole and quadrupole around a quadrupole, the outer ones outside; every other unit is as it was.
TEST(EddyRing, PseudoUnitsStandAroundEachMagnetOfAnEntry)
{
    Model model = test::FodoWithEddyData();
    const std::vector<Unit> before = GetUnits(model.Lattice);
    ASSERT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, Ramp), EddyOutcome::On);
    const Lattice& l = model.Lattice;
    int p = 1;
    for (const Unit& unit : before) {
        int entry = 0;  // MB, QF and QD have entries 1, 2 and 3
        for (int k = 1; k <= 3; ++k) {
            if (model.Tables.EddyCurrentTable[k].UnitName == unit.UnitName) entry = k;
        }
        if (entry > 0) {
            const bool dipole = IsBend(unit.Kind());
            const std::pair<std::string_view, int> outer = dipole ? std::pair{"ecDE", 5} : std::pair{"ecOC", 4};
            const std::pair<std::string_view, int> inner = dipole ? std::pair{"ecSX", 3} : std::pair{"ecQU", 2};
            for (const auto& [at, side] :
                 {std::pair{p, outer}, std::pair{p + 1, inner}, std::pair{p + 3, inner}, std::pair{p + 4, outer}}) {
                EXPECT_EQ(l.UnitName[at], EddyPseudoUnitName(entry, side.first)) << at;
                EXPECT_EQ(l.Kind(at), UnitKind::Multipole) << at;
                EXPECT_EQ(l.MultipoleOrder[at], side.second) << at;
                EXPECT_EQ(l.UnitLength[at], 0) << at;
            }
            p += 2;
        }
        EXPECT_EQ(l.UnitName[p], unit.UnitName) << p;
        EXPECT_EQ(l.UnitLength[p], unit.UnitLength) << p;
        p += entry > 0 ? 3 : 1;
    }
    EXPECT_EQ(p, l.UnitCount + 1);
}

// A ramp from injection at 1 to extraction at 3 GeV/c, and one down from "injection" at 3 to "extraction" at 1, are the
// same ramp: at each time the same level and the same rising field, so the same ring. The table keeps each end's field.
TEST(EddyRing, ARampToldFromEitherEndIsTheSameRamp)
{
    Model up = test::FodoWithEddyData(), down = up;
    ASSERT_EQ(SwitchEddyCurrentsOn(up, Study::Ring, Ramp), EddyOutcome::On);
    RampInput reversed = Ramp;
    std::swap(reversed.InjectionLevel, reversed.ExtractionLevel);
    reversed.RampUp = false;
    ASSERT_EQ(SwitchEddyCurrentsOn(down, Study::Ring, reversed), EddyOutcome::On);
    EXPECT_EQ(down.Beam.Particle.Momentum, up.Beam.Particle.Momentum);
    EXPECT_EQ(down.Lattice, up.Lattice);
    EXPECT_EQ(down.Twiss.TuneX, up.Twiss.TuneX);
    const EddyCurrentRecord &u = up.Tables.EddyCurrentTable[1], &d = down.Tables.EddyCurrentTable[1];
    EXPECT_LT(u.RampFieldMin, u.RampFieldMax);
    EXPECT_EQ(d.RampFieldMin, u.RampFieldMax);
    EXPECT_EQ(d.RampFieldMax, u.RampFieldMin);
}

// Mirroring every bend and sextupole mirrors the ring in x: the eddy-current errors follow the magnets' signs, so no
// tune or chromaticity changes.
TEST(EddyRing, MirroredBendsAndSextupolesKeepTunesAndChromaticities)
{
    Model model = test::FodoWithEddyData();
    Model mirrored = model;
    Lattice& l = mirrored.Lattice;
    for (int k = 1; k <= l.UnitCount; ++k) {
        l.BendAngleH[k] = -l.BendAngleH[k];
        l.SextupoleStrength[k] = -l.SextupoleStrength[k];
    }
    test::ComputeRingOptics(mirrored);
    SaveTempLattice(mirrored, Snapshot::Study);
    ASSERT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, Ramp), EddyOutcome::On);
    ASSERT_EQ(SwitchEddyCurrentsOn(mirrored, Study::Ring, Ramp), EddyOutcome::On);
    EXPECT_NEAR(mirrored.Twiss.TuneX, model.Twiss.TuneX, 1e-10);
    EXPECT_NEAR(mirrored.Twiss.TuneZ, model.Twiss.TuneZ, 1e-10);
    EXPECT_NEAR(mirrored.Twiss.ChromaticityX, model.Twiss.ChromaticityX, 1e-10);
    EXPECT_NEAR(mirrored.Twiss.ChromaticityZ, model.Twiss.ChromaticityZ, 1e-10);
    // The eddy-current sextupoles do change the chromaticity.
    Model plain = test::FodoWithEddyData();
    EXPECT_GT(std::abs(model.Twiss.ChromaticityX - plain.Twiss.ChromaticityX), 1e-6);
}

// A ramp far shorter than the chamber's time constants leaves the eddy currents that cancel nearly all of the change
// of the field, however short it is: every such ramp gives the ring of the shortest, to rounding, and even the
// shortest keeps its eddy currents rather than rounding them away.
TEST(EddyRing, EveryRampFarShorterThanTheTimeConstantsGivesTheSameRing)
{
    const auto ringAfter = [](double duration) {
        Model model = test::FodoWithEddyData();
        const RampInput ramp{
            .InjectionLevel = 1, .ExtractionLevel = 3, .RampDuration = duration, .CalculationTime = duration};
        const EddyOutcome outcome = SwitchEddyCurrentsOn(model, Study::Ring, ramp);
        return std::pair{outcome, model};
    };
    const auto [outcome, limit] = ringAfter(1e-300);
    ASSERT_EQ(outcome, EddyOutcome::On);
    const Model plain = test::FodoWithEddyData();
    EXPECT_LT(limit.Twiss.TuneX, plain.Twiss.TuneX - 1e-3);
    for (const double duration : {1e-18, 1e-20, 1e-25}) {
        const auto [again, model] = ringAfter(duration);
        ASSERT_EQ(again, outcome) << duration;
        const Lattice &l = model.Lattice, &m = limit.Lattice;
        ASSERT_EQ(l.UnitCount, m.UnitCount);
        for (int k = 1; k <= l.UnitCount; ++k) {
            EXPECT_NEAR(l.MultipoleStrength[k], m.MultipoleStrength[k], 1e-12 * std::abs(m.MultipoleStrength[k]))
                << duration << " " << k;
        }
        EXPECT_NEAR(model.Twiss.TuneX, limit.Twiss.TuneX, 1e-12) << duration;
        EXPECT_NEAR(model.Twiss.TuneZ, limit.Twiss.TuneZ, 1e-12) << duration;
    }
}

// OFF gives the lattice back, and ON again gives what the first ON gave; an ON that cannot be done changes nothing.
TEST(EddyRing, OffAndRefusedOnRestoreTheLattice)
{
    Model model = test::FodoWithEddyData();
    const Lattice before = model.Lattice;
    const double qx = model.Twiss.TuneX;
    ASSERT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, Ramp), EddyOutcome::On);
    const Lattice once = model.Lattice;
    ASSERT_TRUE(SwitchEddyCurrentsOff(model, Study::Ring));
    EXPECT_EQ(model.Lattice, before);
    EXPECT_FALSE(model.Options.EddyCurrentsOn);
    EXPECT_TRUE(model.State.ResultValid[Result::EddyCurrents]);
    EXPECT_NEAR(model.Twiss.TuneX, qx, 1e-12);
    ASSERT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, Ramp), EddyOutcome::On);
    EXPECT_EQ(model.Lattice, once);

    // Eddy currents in QF so slow to decay that they nearly cancel the rise of its field: it loses more than its
    // whole strength, and the ring has no periodic solution.
    Model unstable = test::FodoWithEddyData();
    for (auto& row : unstable.Tables.EddyCurrentTable[2].PipeTimeConstants) row.fill(100);
    RampInput violent = Ramp;
    violent.RampDuration = violent.CalculationTime = 1;
    const Lattice kept = unstable.Lattice;
    const double keptMomentum = unstable.Beam.Particle.Momentum;
    ASSERT_EQ(SwitchEddyCurrentsOn(unstable, Study::Ring, violent), EddyOutcome::Unstable);
    EXPECT_EQ(unstable.Lattice, kept);
    EXPECT_EQ(unstable.Beam.Particle.Momentum, keptMomentum);
    EXPECT_FALSE(unstable.Options.EddyCurrentsOn);
    EXPECT_NEAR(unstable.Twiss.TuneX, qx, 1e-12);

    // Without room for the pseudo-units of every magnet.
    Model full = test::FodoWithEddyData();
    const int room = MaxUnits - 4 * CountEddyCurrentMagnets(full) + 1;
    std::vector<Unit> units = GetUnits(full.Lattice);
    while (std::ssize(units) < room) units.push_back(test::Drift("D0", 0));
    SetUnits(full.Lattice, units);
    const Lattice crowded = full.Lattice;
    EXPECT_EQ(SwitchEddyCurrentsOn(full, Study::Ring, Ramp), EddyOutcome::NoRoom);
    EXPECT_EQ(full.Lattice, crowded);
}

TEST(EddyRing, TableMustFitTheLattice)
{
    Model model = test::FodoWithEddyData();
    model.Tables.EddyCurrentTable[2].UnitName = "QX";
    EXPECT_EQ(CheckEddyCurrentTable(model), EddyTableCheck::Inconsistent);
    model = test::FodoWithEddyData();
    model.Tables.EddyCurrentTable[1].UnitIndex = model.Lattice.UnitCount + 1;
    EXPECT_EQ(CheckEddyCurrentTable(model), EddyTableCheck::Inconsistent);
    model = test::FodoWithEddyData();
    model.State.ResultValid[Result::EddyCurrents] = false;
    EXPECT_EQ(CheckEddyCurrentTable(model), EddyTableCheck::NoTimeConstants);

    // A laminated yoke whose end plates a magnet of its name, shortened since, has no room for: its laminations would
    // take a negative share of the length, and their time constant would turn negative.
    model = test::FodoWithEddyData();
    EddyCurrentRecord& qf = model.Tables.EddyCurrentTable[2];
    qf.YokeDataValid = true;
    qf.SolidYoke = false;
    qf.LaminationThickness = 0.001;
    qf.EndPlateThickness = 0.2;
    EXPECT_EQ(CheckEddyCurrentTable(model), EddyTableCheck::Ok);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        if (model.Lattice.UnitName[k] == qf.UnitName) model.Lattice.UnitLength[k] = 0.4;
    }
    EXPECT_EQ(CheckEddyCurrentTable(model), EddyTableCheck::Inconsistent);
}

}  // namespace
}  // namespace kesta
