/*
 * Checks which study commands are enabled as the model's options, results and space-charge flags
 * change. The session refers to the test's own model, so an edit made there reaches the window,
 * and EnableStudyMenu is then called to bring the menu in line with it. The last test instead sets
 * the state before the window is shown and looks at the menu once a resumed command has ended.
 */
#include "ui/modes/studies/study_window.h"

#include <gtest/gtest.h>

#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/common/commands.h"
#include "ui/modes/studies/entered_study.h"

namespace kesta::ui {
namespace {

// Takes ids of either enum, or a plain int, since the window looks commands up by number.
template <class Id>
bool Enabled(const TStudyWindow& window, Id command)
{
    return window.IsCommandEnabled(static_cast<int>(command));
}

TEST(StudyWindow, RotationPlanesOffGivesBackWhatTheyGreyed)
{
    Model model = Entered("line", Mode::Line);
    Session session{.Model = model};
    TStudyWindow window{session, "TRANSFER LINES"};
    EXPECT_TRUE(Enabled(window, Command::TableTwiss));
    EXPECT_FALSE(Enabled(window, Command::TableSigmaMatrices));

    // The option swaps the two tables: Twiss goes grey and the sigma matrices open. Switching it
    // off again shows that the rules also re-enable an item and do not just grey it.
    model.Options.RotationPlanesOn = true;
    window.EnableStudyMenu();
    EXPECT_FALSE(Enabled(window, Command::TableTwiss));
    EXPECT_TRUE(Enabled(window, Command::TableSigmaMatrices));

    model.Options.RotationPlanesOn = false;
    window.EnableStudyMenu();
    EXPECT_TRUE(Enabled(window, Command::TableTwiss));
    EXPECT_FALSE(Enabled(window, Command::TableSigmaMatrices));
}

/// Once a line has envelopes, their table, their graph and the apertures are there, as in a ring; in a coupled line
/// the apertures keep the state they had.
TEST(StudyWindow, TheEnvelopesOfALineOpenTheirTableGraphAndApertures)
{
    for (const auto& [example, mode] : {std::pair{"line", Mode::Line}, std::pair{"fodo", Mode::Ring}}) {
        Model model = Entered(example, mode);
        Session session{.Model = model};
        TStudyWindow window{session, mode == Mode::Line ? "TRANSFER LINES" : "RINGS AND MATCHED SECTIONS"};
        // Held as ints because the two ids come from different enums.
        const int items[] = {static_cast<int>(Command::TableBeamEnvelopes),
                             static_cast<int>(StudyCommand::GraphApertures)};
        for (const int item : items) EXPECT_FALSE(Enabled(window, item)) << example;
        EXPECT_FALSE(window.IsCommandEnabled(static_cast<int>(Command::GraphBeamEnvelopes))) << example;
        SetResultValid(model, Result::Envelopes);
        window.EnableStudyMenu();
        for (const int item : items) EXPECT_TRUE(Enabled(window, item)) << example;
        EXPECT_TRUE(window.IsCommandEnabled(static_cast<int>(Command::GraphBeamEnvelopes))) << example;
    }
    // A new window is needed because its apertures are still greyed, whereas the windows in the
    // loop have already enabled them. Coupled optics leave the item alone, so its earlier state
    // decides the result.
    Model model = Entered("line", Mode::Line);
    Session session{.Model = model};
    TStudyWindow window{session, "TRANSFER LINES"};
    model.Options.CoupledOpticsOn = true;
    SetResultValid(model, Result::Envelopes);
    window.EnableStudyMenu();
    EXPECT_TRUE(Enabled(window, Command::TableBeamEnvelopes));
    EXPECT_FALSE(Enabled(window, StudyCommand::GraphApertures));  // greyed before, and so it stays
}

TEST(StudyWindow, EachModeHasItsOwnCommandsAndSpaceChargeExcludesTheOtherKind)
{
    Model model = Entered("fodo", Mode::Ring);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    EXPECT_TRUE(Enabled(window, StudyCommand::BackToMain));
    EXPECT_TRUE(Enabled(window, StudyCommand::Envelopes));
    EXPECT_FALSE(Enabled(window, StudyCommand::ChangeTwissInput));  // the line's alone
    EXPECT_FALSE(Enabled(window, Command::TableBeamEnvelopes));     // no envelopes yet

    model.SpaceCharge.IncoherentSpaceChargeOn = true;
    window.EnableStudyMenu();
    EXPECT_FALSE(Enabled(window, StudyCommand::CoherentOn));
    EXPECT_TRUE(Enabled(window, StudyCommand::IncoherentOff));
    // Cleared so that the items greyed below come from the coherent kind alone. That kind also
    // takes away Envelopes, which was enabled at the start.
    model.SpaceCharge.IncoherentSpaceChargeOn = false;
    model.SpaceCharge.CoherentSpaceChargeOn = true;
    window.EnableStudyMenu();
    EXPECT_FALSE(Enabled(window, StudyCommand::IncoherentOn));
    EXPECT_FALSE(Enabled(window, StudyCommand::Envelopes));
    EXPECT_TRUE(Enabled(window, StudyCommand::CoherentOff));
}

}  // namespace
}  // namespace kesta::ui

namespace kesta::ui {
namespace {

TEST(StudyWindow, AResumedCommandLeavesTheMenuByTheRules)
{
    for (const char* code : {"CS", "SD"}) {
        SCOPED_TRACE(code);
        Model model = Entered("fodo", Mode::Ring);
        model.SpaceCharge.IncoherentSpaceChargeOn = true;
        // The code has to be in the state before the window is shown, since the command to resume
        // is taken from there. Incoherent space charge is on as well, so CoherentOn must still be
        // greyed after the resumed command is done.
        SetActionCode(model.State, code);
        Session session{.Model = model};
        const ShownStudyWindow shown{session};
        const TStudyWindow& window = *shown;
        EXPECT_FALSE(window.IsResuming());
        EXPECT_FALSE(Enabled(window, StudyCommand::CoherentOn));
        EXPECT_TRUE(Enabled(window, StudyCommand::IncoherentOff));
    }
}

}  // namespace
}  // namespace kesta::ui
