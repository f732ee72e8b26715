#include <array>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/aids/eddy_ring.h"
#include "core/studies/relativistic_data.h"
#include "platform/answers.h"
#include "support/aids.h"
#include "ui/aids/pipe_yoke_dialog.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using testing::Answers;
using testing::Do;
using testing::Pressing;
using testing::Typing;

/// "End plate and/or laminations are too thick" offers OK alone: the dialog stays open with everything typed, and
/// computes and stores once the plates are thinner.
TEST(PipeYokeDialog, PlatesTooThickKeepTheDialogOpenWithWhatWasTyped)
{
    Model model = test::FodoWithEddyData();
    SetMode(model.State, Mode::Ring);
    const int unit = model.Tables.EddyCurrentTable[1].UnitIndex;  // MB, a dipole
    ASSERT_TRUE(IsBend(model.Lattice.Kind(unit)));
    // Two end plates of half the magnet's length fill it whatever the laminations.
    const std::string half = Fixed(model.Lattice.UnitLength[unit] / 2, 6);
    bool openAfterFault = false;
    std::array<std::string, 4> typed;
    Answers answers{{
        [&](QWidget& box) {
            testing::Type(box, 100, "0.03");
            testing::Type(box, 133, "0.05");
            testing::Click(box, 131);
            testing::Type(box, 105, "0.001");
            testing::Type(box, 106, half);
            testing::Press(box, "Compute yoke");
            openAfterFault = box.isVisible();
            typed = {testing::EditText(box, 100), testing::EditText(box, 133), testing::EditText(box, 105),
                     testing::EditText(box, 106)};
            testing::Type(box, 106, "0.01");
            testing::Press(box, "Compute yoke");
            testing::Press(box, "Finished");
        },
        Pressing("OK"),  // the fault
        Pressing("OK"),  // the confirmation
    }};
    RunPipeYokeDataDialog(nullptr, model, unit, 1);
    ASSERT_EQ(answers.Captions(), (std::vector<std::string>{"DIPOLE  EDDY  CURRENT  DATA", "FAULT", "CONFIRMATION"}));
    EXPECT_EQ(answers.Texts()[1], "End plate and/or laminations are too thick.");
    EXPECT_TRUE(openAfterFault);
    EXPECT_EQ(typed, (std::array<std::string, 4>{"0.03", "0.05", "0.001", half}));
    const EddyCurrentRecord& entry = model.Tables.EddyCurrentTable[1];
    EXPECT_TRUE(entry.YokeDataValid);
    EXPECT_FALSE(entry.SolidYoke);
    EXPECT_EQ(entry.LaminationThickness, 0.001);
    EXPECT_EQ(entry.EndPlateThickness, 0.01);
    EXPECT_GT(entry.EndPlateTimeConstant, 0);
}

/// The ring window's ramp opens as the window's defaults give it, so that OK at once switches the eddy currents on;
/// OFF keeps the beam where ON put it, and says so when that is not where it was before.
TEST(RingEddyCurrents, RampPresetsAndTheEnergyThatOffLeaves)
{
    Model model = test::FodoWithEddyData();
    SetMode(model.State, Mode::Ring);
    SetBeamEnergy(model, EnergyFrom::Momentum, 2.0);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};

    std::array<std::string, 4> shown;
    {
        Answers answers{{[&](QWidget& box) {
            for (int i = 0; i < 4; ++i) shown[i] = testing::EditText(box, 105 + i);
            testing::Press(box, "OK");
        }}};
        window.CMEddyCurrentsOn();
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"RAMP  DATA"}));
    }
    EXPECT_EQ(shown, (std::array<std::string, 4>{"0.100000", "1.000000", "0.500000", "0.002000"}));
    ASSERT_TRUE(model.Options.EddyCurrentsOn);
    const double level = 0.1 + 0.9 * 0.002 / 0.5;  // [GeV/c/u] at 2 ms of the rising ramp
    EXPECT_NEAR(model.Beam.Particle.Momentum, level, 1e-12);
    {
        Answers answers{{Pressing("OK")}};
        window.CMEddyCurrentsOff();
        ASSERT_EQ(answers.Captions(), (std::vector<std::string>{"NOTICE"}));
        EXPECT_NE(answers.Texts()[0].find("momentum = 0.103600 GeV/c/nucleon"), std::string::npos);
        EXPECT_NE(answers.Texts()[0].find("momentum = 2.000000 GeV/c/nucleon"), std::string::npos);
    }
    EXPECT_FALSE(model.Options.EddyCurrentsOn);
    EXPECT_NEAR(model.Beam.Particle.Momentum, level, 1e-12);

    // A ramp that finds the beam where it stands leaves nothing to tell.
    {
        Answers answers{{Do({Typing(105, "0.1036"), Typing(106, "1"), Typing(108, "0"), Pressing("OK")})}};
        window.CMEddyCurrentsOn();
        ASSERT_TRUE(model.Options.EddyCurrentsOn);
    }
    Answers none{{}};
    window.CMEddyCurrentsOff();
    EXPECT_TRUE(none.Captions().empty());
    EXPECT_FALSE(model.Options.EddyCurrentsOn);
}

}  // namespace
}  // namespace kesta::ui
