#include <gtest/gtest.h>

#include "core/studies/study_entry.h"
#include "ui/modes/studies/entered_study.h"
#include "ui/modes/studies/study_window.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {
namespace {

// The kinds of unit that the graphs sketch pass from one graph window to the next and go back to their defaults
// with the rest of the memory.
TEST(ModeWindow, ClearingTheMemoryForgetsTheUnitsThatGraphsSketch)
{
    Model model = Entered("fodo", Mode::Ring);
    Session session{.Model = model};
    TStudyWindow window{session, "CIRCULAR MACHINES"};
    session.SketchedUnits.Sextupoles = false;
    session.SketchedUnits.HMonitors = true;

    window.Discard();
    EXPECT_EQ(model.State.ActionCode, "X");
    EXPECT_EQ(model.Lattice.UnitCount, 0);
    EXPECT_TRUE(session.SketchedUnits.Sextupoles);
    EXPECT_FALSE(session.SketchedUnits.HMonitors);
}

}  // namespace
}  // namespace kesta::ui
