/*
 * Runs the tracking command through its dialog with scripted input and checks the orbit, kicks,
 * lattice and view it leaves behind. With n units, the orbit arrays hold n slots per stored turn
 * plus a final one, so stored turn t begins at slot (t − 1) · n + 1. Captions and texts are listed
 * in the order the boxes open: the tracking dialog is at index 0 and a message that follows it at
 * index 1.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/entered_study.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

/// The tracking dialog filled in with these edits and accepted.
Step Track(std::vector<std::pair<int, std::string>> edits)
{
    // OK comes last because it closes the dialog, and Do joins the list into a single step, which
    // answers one box. The edits are held by value, so their texts can be moved out.
    std::vector<Step> steps;
    for (auto& [id, text] : edits) steps.push_back(Typing(id, std::move(text)));
    steps.push_back(Pressing("OK"));
    return Do(std::move(steps));
}

/// Turns 3 and 4 stored alone are those of a four-turn run, off momentum, from a unit within the ring; the table
/// shows them from the start unit, and the strengths scaled for the track are back as they were.
TEST(TrackingCommand, StoresTheLaterTurnsAloneAsALongerRunHoldsThem)
{
    Model model = Entered("fodo", Mode::Ring);
    // Kept from before the first run, so the comparison at the end covers both runs.
    const Lattice lattice = model.Lattice;
    const int n = model.Lattice.UnitCount;
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    const std::vector<std::pair<int, std::string>> start{{101, "5"},     {102, "0.004"},  {103, "0.0001"},
                                                         {104, "0.001"}, {105, "-0.002"}, {106, "0.0003"}};

    auto four = start;
    // Field 116 is the first turn stored and 117 the number of turns: this run keeps turns 1 to 4,
    // and the later one, with 3 and 2, keeps turns 3 and 4.
    four.insert(four.end(), {{116, "1"}, {117, "4"}});
    {
        const testing::Answers answers{{Track(four)}};
        window.Perform(Command(static_cast<int>(StudyCommand::Tracking)));
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"TRACKING  IN  A  CLOSED  LATTICE"});
    }
    const Orbit longer = model.Orbit;
    // With 320 units this is slot 1280, in the fourth turn. A zero here would suggest that the
    // long run stopped short, and the comparison below would prove little.
    EXPECT_NE(longer.OrbitX[4 * n].Position, 0);

    auto later = start;
    later.insert(later.end(), {{116, "3"}, {117, "2"}});
    {
        const testing::Answers answers{{Track(later)}};
        window.Perform(Command(static_cast<int>(StudyCommand::Tracking)));
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_TRUE(model.Orbit.MultiTurnDisplay);
    EXPECT_EQ(model.Orbit.DisplayTurnCount, 2);
    // Slot 1 of the short run is slot 641 of the long one, where turn 3 begins, and its last slot,
    // 641, is slot 1281, the end of turn 4. The bound takes in that final slot, one past two full
    // turns.
    for (int k = 1; k <= 2 * n + 1; ++k) {
        ASSERT_EQ(model.Orbit.OrbitX[k], longer.OrbitX[2 * n + k]) << k;
        ASSERT_EQ(model.Orbit.OrbitZ[k], longer.OrbitZ[2 * n + k]) << k;
    }
    EXPECT_TRUE(model.Lattice == lattice);
    EXPECT_EQ(model.State.ActionCode, "CH");
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Trajectory));
    // The table opens at the start unit typed into field 101.
    EXPECT_EQ(session.View.TopRow, 5);
    EXPECT_EQ(session.View.CursorColumn, 2);
}

// A scatterer without data stops the track with a word that says so.
TEST(TrackingCommand, AScattererWithoutDataStopsTheTrackWithAMessage)
{
    Model model = Entered("line", Mode::Line);
    model.Lattice.UnitType[3] = UnitKind::Scatterer;  // no entry of the scatterer table bears its name
    Session session{.Model = model};
    TStudyWindow window{session, "TRANSFER LINES"};
    const testing::Answers answers{{Track({{101, "1"}}), Pressing("OK")}};
    window.Perform(Command(static_cast<int>(StudyCommand::Tracking)));
    ASSERT_EQ(answers.Captions().size(), 2u);
    EXPECT_EQ(answers.Captions()[1], "ERROR");
    EXPECT_EQ(answers.Texts()[1],
              "Stopping.  Cannot find data for one of the scatterers, or Particle has been scattered at 90 deg or "
              "more.");
    // Slot k lies before unit k, so a particle stopped in unit 3 is marked at slot 4, just behind
    // it.
    EXPECT_EQ(model.Orbit.TrackLossSlot, 4);
}

/// Each fault of the dialog is told with Retry and Cancel; Cancel leaves the trajectory and the beam as they were.
TEST(TrackingCommand, RefusesWhatCannotBeTracked)
{
    struct Case {
        const char* Name;
        int Field;
        std::string Text;
        std::string Caption, Message;
    };
    // Each row spoils one field and leaves the others untouched. Several sit right at a limit: 321
    // is one past the last unit, a dp/p of exactly −1 is already refused, and 16 turns need 16 ·
    // 320 = 5120 slots, more than 5001.
    const std::vector<Case> cases{
        {"start before the first unit", 101, "0", "FAULT", "Starting index is outside lattice"},
        {"start behind the last unit", 101, "321", "FAULT", "Starting index is outside lattice"},
        {"start far behind", 101, "99999", "FAULT", "Starting index is outside lattice"},
        {"start not a number", 101, "x", "FAULT", "Cannot decipher starting index value(s)"},
        {"position not a number", 105, "1e", "FAULT", "Cannot decipher position, angle or dp/p value(s)"},
        {"no momentum", 104, "-1", "INPUT ERROR", "The momentum deviation dp/p must be greater than -1."},
        {"below no momentum", 104, "-1.5", "INPUT ERROR", "The momentum deviation dp/p must be greater than -1."},
        {"no first turn", 116, "0", "FAULT", "Starting turn value(s) must be >0"},
        {"no turns", 117, "0", "FAULT", "# of turns value(s) must be >0"},
        {"more turns than fit", 117, "16", "FAULT",
         "The number of turns requested is too large for the memory (Limit = Max. no. of units/no. of units in the "
         "lattice)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Model model = Entered("fodo", Mode::Ring);
        ASSERT_EQ(model.Lattice.UnitCount, 320);  // 5001 div 320 = 15 turns fit
        Session session{.Model = model};
        TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
        const Orbit orbit = model.Orbit;
        const Beam beam = model.Beam;
        // Cancel on the message ends the command, so two boxes are expected; a dialog that came
        // back would add a third.
        const testing::Answers answers{{Track({{c.Field, c.Text}}), Pressing("Cancel")}};
        window.Perform(Command(static_cast<int>(StudyCommand::Tracking)));
        ASSERT_EQ(answers.Captions().size(), 2U);
        EXPECT_EQ(answers.Captions()[1], c.Caption);
        EXPECT_EQ(answers.Texts()[1], c.Message);
        EXPECT_FALSE(model.State.ResultValid[Result::Trajectory]);
        EXPECT_EQ(model.Orbit.OrbitX[1], orbit.OrbitX[1]);
        EXPECT_EQ(model.Orbit.TrajectoryStartUnit, orbit.TrajectoryStartUnit);
        EXPECT_EQ(model.Beam.MomentumDeviation, beam.MomentumDeviation);
    }
}

/// "Track with current kicks" purges quadrupole kicks with a notice and tracks without them: from zero start values
/// a line gives a zero trajectory, shown from its first unit.
TEST(TrackingCommand, PurgesKicksOfAnotherKind)
{
    Model model = Entered("line", Mode::Line);
    model.Orbit.KickArray[3] = {1e-3, -1e-3};
    // The result flag tells which kind of kicks KickArray holds; marking them as quadrupole kicks
    // is what leads the command to purge them.
    SetResultValid(model, Result::QuadrupoleKicks);
    Session session{.Model = model};
    TStudyWindow window{session, "TRANSFER LINES"};
    {
        const testing::Answers answers{{Do({testing::Clicking(113), Pressing("OK")}), Pressing("OK")}};
        window.Perform(Command(static_cast<int>(StudyCommand::Tracking)));
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"TRACKING  INPUT  DATA", "KICKS PURGED"}));
    }
    const int n = model.Lattice.UnitCount;
    // Had the kick at unit 3 been applied, slots behind it would not be zero. The range takes in
    // slot n + 1, after the last unit.
    for (int k = 1; k <= n + 1; ++k) {
        ASSERT_EQ(model.Orbit.OrbitX[k], Coordinate{}) << k;
        ASSERT_EQ(model.Orbit.OrbitZ[k], Coordinate{}) << k;
        ASSERT_EQ(model.Orbit.KickArray[k], Kick{}) << k;
    }
    // A trajectory of zeros still counts as a valid result, while the purged kicks lose their flag
    // along with their values.
    EXPECT_TRUE(model.State.ResultValid[Result::Trajectory]);
    EXPECT_FALSE(model.State.ResultValid[Result::QuadrupoleKicks]);
    EXPECT_EQ(model.State.ActionCode, "CH");
    EXPECT_EQ(session.View.TopRow, 1);
}

}  // namespace
}  // namespace kesta::ui
