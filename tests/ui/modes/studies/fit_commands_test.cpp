// The fit commands of the ring window around their dialogs: the lattice made the central one, and the phases that
// the stored runs keep.
#include <gtest/gtest.h>

#include "core/files/snapshots.h"
#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "ui/modes/studies/entered_study.h"

namespace kesta::ui {
namespace {

using testing::Pressing;

TEST(FitCommands, ACancelledFitStillMakesTheLatticeTheCentralOne)
{
    Model model = Entered("fodo", Mode::Ring);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    Model& m = session.Model;
    // The count is set by hand, with no runs made, so that the drop to 1 after the command shows
    // the other records discarded although the dialog was left with Reset.
    m.Snapshots.RunRecordCount = 3;
    testing::Answers answers{{Pressing("Reset")}};
    window.CMFitTunes();
    EXPECT_TRUE(answers.AllTaken());
    EXPECT_EQ(m.Snapshots.RunRecordCount, 1);
    EXPECT_EQ(m.State.ActionCode, "SD");
    EXPECT_EQ(m.State.PreviousActionCode, "FP");
    // Slot 1 belongs to the central orbit, so its stored phase has to equal the one accumulated at
    // the end slot.
    EXPECT_DOUBLE_EQ(m.OffAxis.EquilibriumOrbitStore[1].PhaseAdvanceX, m.Twiss.MuX[m.Lattice.EndSlot()]);
}

TEST(FitCommands, AChromaticityFitUnderSpaceChargeLeavesThePhasesWithoutIt)
{
    Model model = Entered("fodo", Mode::Ring);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    Model& m = session.Model;
    m.SpaceCharge.IncoherentSpaceChargeOn = true;
    OrbitRecord& central = m.OffAxis.EquilibriumOrbitStore[1];
    // No calculation gives these round numbers; had the command refreshed the record, the exact
    // comparisons below would fail. The space-charge flag has to be on before the command runs.
    central.PhaseAdvanceX = 1.25;
    central.PhaseAdvanceZ = 2.5;
    testing::Answers answers{{Pressing("Reset")}};
    window.CMFitChromaticities();
    EXPECT_EQ(central.PhaseAdvanceX, 1.25);
    EXPECT_EQ(central.PhaseAdvanceZ, 2.5);
    EXPECT_EQ(m.State.PreviousActionCode, "FC");
}

}  // namespace
}  // namespace kesta::ui
