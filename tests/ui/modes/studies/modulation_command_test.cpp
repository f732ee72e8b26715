// The betatron-modulation command of the ring and line windows: its dialog, the kicks it purges, the instability it
// reports, and the tune shift of small gradient errors in its table.
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "base/random.h"
#include "base/text.h"
#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/entered_study.h"
#include "ui/modes/studies/study_window.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/orbit_tables.h"
#include "ui/tables/table_models.h"

namespace kesta::ui {
namespace {

using testing::Pressing;

// The caller owns the returned model and has to keep it alive as long as the session built on it,
// since the window's changes are read back from that same model.
Model EnteredRing()
{
    Model model = test::LoadExample("fodo");
    test::ScriptedDialogs dialogs{model};
    EXPECT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    return model;
}

/// The number in the cell of the column headed `heading`.
double CellNumber(const Model& model, int line, std::string_view heading)
{
    // Reads the number as the table displays it, so its precision is that of the cell's format. A
    // cell without a number makes std::stod throw, which fails the test.
    const TableKind table = DescribeBetatronModulation(model);
    return std::stod(std::string{Trim(CellText(model, table, line, test::ColumnHeaded(table, heading)))});
}

TEST(BetatronModulationCommand, SmallGradientErrorsShiftTheTunesByTheSumOfBetaTimesTheError)
{
    Model model = EnteredRing();
    const Twiss twiss = model.Twiss;
    const int n = model.Lattice.UnitCount;
    // A fixed seed gives the same errors in every run.
    RandomGenerator random{5};
    // x' += kx·x and z' += kz·z at the entry of the unit: the focusing errors are −kx and −kz, and to first order
    // ΔQ = Σ β·Δ(kL)/4π.
    double shiftX = 0, shiftZ = 0;
    for (int k = 1; k <= n; k += 3) {
        const Kick kick{1e-4 * random.Uniform(), -1e-4 * random.Uniform()};
        model.Orbit.KickArray[k] = kick;
        // With β = 10 and a kick of 1e-4 the contribution is −10 · 1e-4 / 4π, about −8e-5.
        shiftX -= twiss.BetaX[k] * kick.H / (4 * Pi);
        shiftZ -= twiss.BetaZ[k] * kick.V / (4 * Pi);
    }
    SetResultValid(model, Result::QuadrupoleKicks);
    SetActionCode(model.State, "CB");  // as the kick window's return leaves it
    Session session{.Model = model};
    // The empty script has to be in place before the window is built, because its constructor
    // processes the events that resume the command. A box appearing then is counted as unexpected.
    testing::Answers answers{{}};
    const ShownStudyWindow window{session};

    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::BetatronModulation));
    EXPECT_TRUE(model.State.ActionCode == "SB");
    EXPECT_TRUE(model.State.ResultValid[Result::BetatronModulation]);
    EXPECT_TRUE(model.State.ResultValid[Result::QuadrupoleKicks]);
    // The errors may act only during the calculation; afterwards the optics must equal the
    // undisturbed ones exactly.
    EXPECT_EQ(model.Twiss, twiss);
    // Guards the relative tolerance below: were the contributions to cancel, one percent of the
    // sum would be too narrow to mean anything.
    ASSERT_GT(std::abs(shiftX), 1e-4);
    ASSERT_GT(std::abs(shiftZ), 1e-4);
    EXPECT_NEAR(CellNumber(model, 1, "Qx-shift"), shiftX, 0.01 * std::abs(shiftX));
    EXPECT_NEAR(CellNumber(model, n + 1, "Qz-shift"), shiftZ, 0.01 * std::abs(shiftZ));
}

TEST(BetatronModulationCommand, PurgesDipoleKicksAndCalculatesWithoutErrors)
{
    for (const bool ring : {true, false}) {
        SCOPED_TRACE(ring ? "ring" : "line");
        Model model = test::LoadExample(ring ? "fodo" : "line");
        test::ScriptedDialogs dialogs{model};
        ASSERT_EQ(ring ? EnterRingMode(model, dialogs).Outcome : EnterLineMode(model, dialogs).Outcome,
                  StudyOutcome::Entered);
        model.Orbit.KickArray[3] = {1e-3, 1e-3};
        SetResultValid(model, Result::DipoleKicks);
        Session session{.Model = model};
        TStudyWindow window{session, ring ? "RINGS AND MATCHED SECTIONS" : "TRANSFER LINES"};

        // The first OK starts the calculation, the second closes the notice about the purged
        // kicks.
        testing::Answers answers{{Pressing("OK"), Pressing("OK")}};
        window.CMBetatronModulation();
        ASSERT_EQ(answers.Captions().size(), 2u);
        EXPECT_EQ(answers.Captions()[0], "BETATRON  MODULATION");
        EXPECT_NE(answers.Texts()[1].find("dipole or skew"), std::string::npos);
        EXPECT_EQ(model.Orbit.KickArray[3], Kick{});
        EXPECT_FALSE(model.State.ResultValid[Result::DipoleKicks]);
        EXPECT_EQ(model.State.DisplayKind, TableOf(Result::BetatronModulation));
        EXPECT_EQ(CellNumber(model, 3, "dbetax"), 0);
        // A line has no tune, so its table gives the shift of the phase advance instead.
        EXPECT_EQ(CellNumber(model, 3, ring ? "Qx-shift" : "mux-shift"), 0);
    }
}

TEST(BetatronModulationCommand, ARingThatTheErrorsMakeUnstableIsReportedAndLeavesNoResult)
{
    Model model = EnteredRing();
    // Set beforehand so that the test can tell whether the failed command switched the table on
    // display.
    model.State.DisplayKind = TableOf(Result::Twiss);
    // Gradient errors of 5 are 50,000 times the 1e-4 scale used for the small shifts, enough to
    // destroy stability.
    model.Orbit.KickArray[40] = {5, -5};
    SetResultValid(model, Result::QuadrupoleKicks);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};

    testing::Answers answers{{Pressing("OK"), Pressing("OK")}};
    window.CMBetatronModulation();
    ASSERT_EQ(answers.Captions().size(), 2u);
    EXPECT_EQ(answers.Captions()[1], "NO ACTION!");
    EXPECT_EQ(answers.Texts()[1], "Lattice became unstable with gradient errors.");
    EXPECT_FALSE(model.State.ResultValid[Result::BetatronModulation]);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Twiss));
    // The code stays at "CB"; a completed calculation would have moved it on to "SB".
    EXPECT_TRUE(model.State.ActionCode == "CB");
}

TEST(BetatronModulationCommand, CancelChangesNothingAndEditingGoesToTheKickWindow)
{
    Model model = EnteredRing();
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    const ActionText code = model.State.ActionCode;
    {
        // The inner block ends this script before the next one is queued.
        testing::Answers answers{{Pressing("Cancel")}};
        window.CMBetatronModulation();
    }
    EXPECT_TRUE(model.State.ActionCode == code);
    EXPECT_FALSE(model.State.ResultValid[Result::BetatronModulation]);

    // Button 102 means editing in this dialog, unlike the dipole and skew kick dialogs, where it
    // keeps the kicks and 103 edits.
    testing::Answers answers{{testing::Do({testing::Clicking(102), Pressing("OK")})}};
    window.CMBetatronModulation();
    EXPECT_TRUE(model.State.ActionCode == "CB");  // kept by the kick window, which resumes the command
    EXPECT_EQ(model.State.ModeName, Mode::Kick);
    // Going off to edit must not leave a result behind, as nothing has been calculated yet.
    EXPECT_FALSE(model.State.ResultValid[Result::BetatronModulation]);
}

}  // namespace
}  // namespace kesta::ui
