#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/points.h"
#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/entered_study.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

/// Every value of the optics of the units and the end, and the results of the whole lattice, to the last bit. The
/// slots behind the end keep what a longer rebuilt lattice left there, which nothing reads.
void ExpectSameOptics(const Model& model, const Twiss& twiss, const Survey& survey)
{
    const Twiss& now = model.Twiss;
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        const auto values = [k](const Twiss& t) {
            return std::array{t.BetaX[k], t.AlphaX[k], t.BetaZ[k], t.AlphaZ[k], t.Dx[k],
                              t.DDx[k],   t.Dz[k],     t.DDz[k],   t.MuX[k],    t.MuZ[k]};
        };
        ASSERT_EQ(values(now), values(twiss)) << "Twiss at " << k;
        ASSERT_TRUE(model.Survey.SurveyX[k] == survey.SurveyX[k] && model.Survey.SurveyY[k] == survey.SurveyY[k] &&
                    model.Survey.SurveyZ[k] == survey.SurveyZ[k])
            << "survey at " << k;
    }
    EXPECT_EQ((std::array{now.TuneX, now.TuneZ, now.ChromaticityX, now.ChromaticityZ, now.TransitionGamma}),
              (std::array{twiss.TuneX, twiss.TuneZ, twiss.ChromaticityX, twiss.ChromaticityZ, twiss.TransitionGamma}));
    EXPECT_EQ(model.Survey.SurveyClosure, survey.SurveyClosure);
    EXPECT_EQ(model.Survey.IsCircularMachine, survey.IsCircularMachine);
}

Step MomentumDeviation(const std::string& dpp)
{
    return Do({Typing(101, dpp), Pressing("OK")});
}

/// A run from the menu, answered box by box, and whether it leaves a rebuilt lattice in memory.
struct RunCase {
    const char* Name;
    const char* Example;
    Mode Window;
    void (TStudyWindow::*Command)();
    std::vector<Step> Steps;
    bool Rebuilt;
    Kick KickAt7 = {};  ///< dipole kicks in memory before the run
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.Name;
}

class OffAxisRunTest : public ::testing::TestWithParam<RunCase> {};

// Whatever the outcome of a run, the central-orbit reset and then Back to Main Window leave the lattice and its
// optics exactly as they were.
TEST_P(OffAxisRunTest, TheResetAndBackLeaveTheOriginalLatticeBitForBit)
{
    const RunCase& row = GetParam();
    const Model loaded = test::LoadExample(row.Example);
    Model model = Entered(row.Example, row.Window);
    if (row.KickAt7 != Kick{}) {
        model.Orbit.KickArray[7] = row.KickAt7;
        SetResultValid(model, Result::DipoleKicks);
    }
    const Lattice lattice = model.Lattice;
    const Twiss twiss = model.Twiss;
    const Survey survey = model.Survey;
    Session session{.Model = model};
    TStudyWindow window{session, row.Window == Mode::Ring ? "RINGS AND MATCHED SECTIONS" : "TRANSFER LINES"};
    {
        testing::Answers answers{row.Steps};
        (window.*row.Command)();
        EXPECT_TRUE(answers.AllTaken()) << ::testing::PrintToString(answers.Captions());
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(model.Options.OffAxisOpticsOn || model.Options.DistortedOrbitOn, row.Rebuilt);
    if (row.Rebuilt) {
        EXPECT_NE(model.Lattice, lattice);
        const testing::Answers none{{}};
        window.CMResetCentralOrbitTwiss();
        EXPECT_EQ(none.Unexpected(), 0);
    }
    EXPECT_FALSE(model.Options.OffAxisOpticsOn || model.Options.DistortedOrbitOn);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 1);
    // The kicks of a distorted orbit have moved into their units and are gone with them.
    if (row.KickAt7 == Kick{}) {
        EXPECT_EQ(model.Lattice, lattice);
    }
    EXPECT_EQ(GetUnits(model.Lattice), GetUnits(lattice));
    ExpectSameOptics(model, twiss, survey);

    window.CMBackToMain();
    EXPECT_EQ(model.State.ModeName, Mode::Main);
    EXPECT_EQ(GetUnits(model.Lattice), GetUnits(loaded.Lattice));
}

const Step Continue = Pressing("Continue");
const Step Ok = Pressing("OK");
const Step Cancel = Pressing("Cancel");

INSTANTIATE_TEST_SUITE_P(
    Runs, OffAxisRunTest,
    ::testing::Values(
        RunCase{"RingOffAxis",
                "fodo",
                Mode::Ring,
                &TStudyWindow::CMCreateOffAxisTwiss,
                {MomentumDeviation("0.002"), Continue},
                true},
        RunCase{"RingOffAxisCancelled", "fodo", Mode::Ring, &TStudyWindow::CMCreateOffAxisTwiss, {Cancel}, false},
        // Seeds asked for and then given up: the search is abandoned and the central orbit comes back.
        RunCase{"RingOffAxisSeedsCancelled",
                "fodo",
                Mode::Ring,
                &TStudyWindow::CMCreateOffAxisTwiss,
                {MomentumDeviation("0.002"), Pressing("Manual improve closure..."), Cancel, Ok},
                false},
        // A seed far off, from which no closed orbit is found.
        RunCase{"RingOffAxisNotClosed",
                "fodo",
                Mode::Ring,
                &TStudyWindow::CMCreateOffAxisTwiss,
                {MomentumDeviation("0.002"), Pressing("Manual improve closure..."), Do({Typing(105, "0.9"), Continue}),
                 Continue, Ok},
                false},
        RunCase{"RingDistorted",
                "fodo",
                Mode::Ring,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Ok, Continue},
                true,
                {1e-4, -5e-5}},
        // Cancel performs the reset, which has nothing to do but say so.
        RunCase{"RingDistortedCancelled",
                "fodo",
                Mode::Ring,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Cancel, Ok},
                false,
                {1e-4, -5e-5}},
        RunCase{"RingDistortedNotClosed",
                "fodo",
                Mode::Ring,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Do({Typing(104, "-0.5"), Ok}), Continue, Ok},
                false,
                {1e-4, 0}},
        RunCase{"LineOffAxis",
                "line",
                Mode::Line,
                &TStudyWindow::CMCreateOffAxisTwiss,
                {MomentumDeviation("0.002"), Ok},
                true},
        RunCase{"LineOffAxisCancelled", "line", Mode::Line, &TStudyWindow::CMCreateOffAxisTwiss, {Cancel}, false},
        // Cancel in the Twiss input of the rebuilt line.
        RunCase{"LineOffAxisTwissCancelled",
                "line",
                Mode::Line,
                &TStudyWindow::CMCreateOffAxisTwiss,
                {MomentumDeviation("0.002"), Cancel},
                false},
        // The trajectory from unit 5 with the kick at unit 7, off momentum: the units before 5 are gone until the
        // reset.
        RunCase{"LineDistorted",
                "line",
                Mode::Line,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Do({Typing(101, "5"), Typing(102, "0.001"), Typing(104, "0.002"), Clicking(113), Ok}), Ok},
                true,
                {2e-4, -1e-4}},
        RunCase{"LineDistortedCancelled",
                "line",
                Mode::Line,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Cancel},
                false,
                {2e-4, -1e-4}},
        RunCase{"LineDistortedTwissCancelled",
                "line",
                Mode::Line,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Do({Clicking(113), Ok}), Cancel},
                false,
                {2e-4, -1e-4}},
        // A trajectory that leaves the chamber.
        RunCase{"LineDistortedLost",
                "line",
                Mode::Line,
                &TStudyWindow::CMCreateDistortedOrbitTwiss,
                {Do({Typing(102, "0.5"), Ok}), Ok},
                false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string{info.param.Name}; });

/// The window over the fodo ring, with one off-axis run made from the menu.
struct RingWithRun {
    Model model = Entered("fodo", Mode::Ring);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};

    void Run(const std::string& dpp, std::vector<Step> before = {})
    {
        before.push_back(MomentumDeviation(dpp));
        before.push_back(Continue);
        testing::Answers answers{before};
        window.CMCreateOffAxisTwiss();
        ASSERT_TRUE(answers.AllTaken());
        ASSERT_EQ(answers.Unexpected(), 0);
    }
};

TEST(OffAxisCommands, AStoredRunComesBackAsItWasMadeAndKeepsTheRingClosed)
{
    RingWithRun ring;
    Model& model = ring.model;
    ring.Run("0.002");
    const Lattice run = model.Lattice;
    const Twiss twiss = model.Twiss;
    const Survey survey = model.Survey;
    ring.window.CMResetCentralOrbitTwiss();
    ASSERT_FALSE(model.Options.OffAxisOpticsOn);

    testing::Answers answers{{Do({Clicking(102), Ok})}};
    ring.window.CMResetStoredOffAxisTwiss();
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"SELECT  EQUILIBRIUM  ORBIT  TO  RE-RUN"});
    EXPECT_TRUE(model.Options.OffAxisOpticsOn);
    EXPECT_TRUE(model.State.ResultValid[Result::OffAxisOrbit]);
    EXPECT_TRUE(model.Survey.IsCircularMachine);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 2);
    EXPECT_EQ(model.Lattice, run);
    EXPECT_EQ(model.Twiss.TuneX, twiss.TuneX);
    EXPECT_EQ(model.Twiss.BetaX, twiss.BetaX);
    EXPECT_EQ(model.Survey, survey);
}

TEST(OffAxisCommands, TheStoredRunDialogOffersOnlyTheRunsThatExist)
{
    RingWithRun ring;
    ring.Run("0.002");
    // Cancel, or the run in memory chosen again, changes nothing.
    {
        testing::Answers answers{{Cancel, Ok}};
        ring.window.CMResetStoredOffAxisTwiss();
        EXPECT_EQ(answers.Texts().back(), "Selected orbit is already set");
        EXPECT_EQ(ring.model.OffAxis.EquilibriumOrbitCurrent, 2);
    }
    // A click on a run that does not exist leaves the central orbit checked, as the dialog opens.
    testing::Answers answers{{Do({Clicking(104), Ok})}};
    ring.window.CMResetStoredOffAxisTwiss();
    EXPECT_EQ(ring.model.OffAxis.EquilibriumOrbitCurrent, 1);
    EXPECT_FALSE(ring.model.Options.OffAxisOpticsOn);
}

TEST(OffAxisCommands, ALineBringsBackAStoredRunWithNewStartValuesOrGoesBackToTheMainWindow)
{
    Model model = Entered("line", Mode::Line);
    Session session{.Model = model};
    TStudyWindow window{session, "TRANSFER LINES"};
    {
        testing::Answers answers{{MomentumDeviation("0.002"), Ok}};
        window.CMCreateOffAxisTwiss();
    }
    ASSERT_TRUE(model.Options.OffAxisOpticsOn);
    const Lattice run = model.Lattice;
    const Twiss twiss = model.Twiss;
    const Survey survey = model.Survey;
    window.CMResetCentralOrbitTwiss();
    ASSERT_FALSE(model.Options.OffAxisOpticsOn);
    {
        testing::Answers answers{{Do({Clicking(102), Ok}), Ok}};
        window.CMResetStoredOffAxisTwiss();
        EXPECT_EQ(answers.Captions(),
                  (std::vector<std::string>{"SELECT  EQUILIBRIUM  ORBIT  TO  RE-RUN", "TWISS  INPUT"}));
    }
    EXPECT_TRUE(model.Options.OffAxisOpticsOn);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 2);
    EXPECT_EQ(model.Lattice, run);
    EXPECT_EQ(model.Twiss.BetaX, twiss.BetaX);
    // The survey starts where the run's did, not tilted by the slope of the orbit.
    EXPECT_EQ(model.Survey, survey);
    EXPECT_TRUE(model.State.ResultValid[Result::OffAxisOrbit]);

    // The run in memory chosen again offers its Twiss input; Cancel there gives up the line.
    testing::Answers answers{{Do({Clicking(102), Ok}), Pressing("Yes"), Cancel, Ok}};
    window.CMResetStoredOffAxisTwiss();
    EXPECT_EQ(answers.Texts().at(1), "Would you like to revise the Twiss input data for the line?");
    EXPECT_EQ(answers.Texts().at(3), "User abort. Returning to Main Window");
    EXPECT_EQ(model.State.ModeName, Mode::Main);
}

TEST(OffAxisCommands, ALineDistortedFromALaterUnitStartsThereWithItsTwissValues)
{
    Model model = Entered("line", Mode::Line);
    model.Orbit.KickArray[7] = {2e-4, 0};
    SetResultValid(model, Result::DipoleKicks);
    const Twiss central = model.Twiss;
    const int units = model.Lattice.UnitCount;
    Session session{.Model = model};
    TStudyWindow window{session, "TRANSFER LINES"};
    testing::Answers answers{{Do({Typing(101, "5"), Clicking(113), Ok}), Ok}};
    window.CMCreateDistortedOrbitTwiss();
    ASSERT_TRUE(model.Options.DistortedOrbitOn);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::DistortedOrbit));
    // The units from 5 on, with one kick pair in front of the kicked unit, now the third.
    int original = 0, kicks = 0;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const std::string_view name = model.Lattice.UnitName[k].View();
        const bool pseudo = name.starts_with("%");
        original += pseudo ? 0 : 1;
        kicks += pseudo && (name.ends_with("HK") || name.ends_with("VK")) ? 1 : 0;
    }
    EXPECT_EQ(original, units - 4);
    EXPECT_EQ(kicks, 2);
    EXPECT_EQ(model.Lattice.UnitName[3].View().substr(5), "HK");
    EXPECT_EQ(GetTwissPoint(model.Twiss, 1), GetTwissPoint(central, 5));
    EXPECT_EQ(model.OffAxis.DistortedOrbitSummary.X, model.Orbit.OrbitX[1]);
    double largest = 0;
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k)
        largest = std::max(largest, std::abs(model.Orbit.OrbitX[k].Position));
    EXPECT_GT(largest, 1e-4);
}

TEST(OffAxisCommands, WithIncoherentSpaceChargeARunConvergesOrGoesBackToTheCentralOrbit)
{
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        RingWithRun ring;
        Model& model = ring.model;
        model.SpaceCharge.IncoherentSpaceChargeOn = true;  // with no beam current, so that the optics stay stable
        model.Beam.BeamCurrent = 0;
        const std::vector<Unit> central = GetUnits(model.Lattice);
        std::vector<Step> steps{MomentumDeviation("0.002"), Continue};
        steps.push_back(Pressing(accepted ? "OK. Accept convergence" : "Cancel"));
        if (!accepted) steps.push_back(Pressing("OK. Accept convergence"));  // the central orbit's own iteration
        testing::Answers answers{steps};
        ring.window.CMCreateOffAxisTwiss();
        EXPECT_TRUE(answers.AllTaken()) << ::testing::PrintToString(answers.Captions());
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(model.Options.OffAxisOpticsOn, accepted);
        if (!accepted) {
            EXPECT_EQ(GetUnits(model.Lattice), central);
        }
    }
}

// The full store gives up its last run only for a run that follows OVERWRITE, not as soon as it is answered.
TEST(OffAxisCommands, AFullStoreGivesUpItsLastRunOnlyForANewOne)
{
    RingWithRun ring;
    Model& model = ring.model;
    model.Snapshots.RunRecordCount = model.OffAxis.EquilibriumOrbitCount = MaxEquilibriumOrbits;
    {
        testing::Answers answers{{Ok, Cancel}};
        ring.window.CMCreateOffAxisTwiss();
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"OVERWRITE", "OFF-MOMENTUM ORBITS"}));
    }
    EXPECT_EQ(model.Snapshots.RunRecordCount, MaxEquilibriumOrbits);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCount, MaxEquilibriumOrbits);

    ring.Run("0.003", {Ok});
    EXPECT_EQ(model.Snapshots.RunRecordCount, MaxEquilibriumOrbits);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, MaxEquilibriumOrbits);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitStore[MaxEquilibriumOrbits].MomentumDeviation, 0.003);
}

TEST(OffAxisCommands, RefusesMomentumDeviationsOutsideTheirRanges)
{
    RingWithRun ring;
    // Off axis, beyond ±0.04; distorted, −1 and below, which would divide by zero or turn every magnet round.
    testing::Answers answers{{MomentumDeviation("0.05"), Cancel}};
    ring.window.CMCreateOffAxisTwiss();
    EXPECT_EQ(answers.Captions().at(1), "STOP");
    testing::Answers distorted{{Do({Typing(104, "-1"), Ok}), Cancel, Ok}};
    ring.window.CMCreateDistortedOrbitTwiss();
    EXPECT_EQ(distorted.Captions().at(1), "INPUT ERROR");
    EXPECT_FALSE(ring.model.Options.OffAxisOpticsOn || ring.model.Options.DistortedOrbitOn);
}

// The distorted orbit takes only the dipole kicks for kicks, never the gradient and skew errors.
TEST(OffAxisCommands, TheDistortedOrbitPurgesKicksOfAnotherKind)
{
    for (const Result kind : {Result::QuadrupoleKicks, Result::SkewKicks}) {
        RingWithRun ring;
        Model& model = ring.model;
        const int units = model.Lattice.UnitCount;
        model.Orbit.KickArray[7] = {0.01, -0.01};
        SetResultValid(model, kind);
        testing::Answers answers{{Ok, Ok, Continue}};
        ring.window.CMCreateDistortedOrbitTwiss();
        EXPECT_EQ(answers.Captions().at(1), "KICKS PURGED");
        EXPECT_EQ(model.Lattice.UnitCount, units);  // no kick units
        EXPECT_TRUE(model.Options.DistortedOrbitOn);
    }
}

}  // namespace
}  // namespace kesta::ui
