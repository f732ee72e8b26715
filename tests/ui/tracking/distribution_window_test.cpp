#include "ui/tracking/distribution_window.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "platform/detail/native.h"
#include "ui/graphs/graph_fixtures.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;

constexpr std::string_view InjectionTitle = "Multi-turn injection with bump in plane of injection";

struct DistributionWindowTest : ::testing::Test {
    Model model = test::SolvedRing("fodo");
    test::OwnerWindow owner;
    std::unique_ptr<TDistributionWindow> window;

    void SetUp() override
    {
        model.State.ModeName = Mode::Ring;
        ASSERT_TRUE(model.Survey.IsCircularMachine);
        window = std::make_unique<TDistributionWindow>(owner, model, "Distribution Tracking", "D1", std::nullopt);
        window->Setup();
    }

    /// Whether the window shows the picture of the injection modes, whole, and nothing of its plots.
    bool PictureShown() const
    {
        QApplication::processEvents();
        int strings = 0;
        bool plots = false;
        for (const auto& painted : platform::detail::PaintedTexts(*window)) {
            const std::string text = platform::detail::ToWindows1252(painted.Text);
            strings += text == InjectionTitle || text == "As above with 'painting' in the vertical plane" ||
                       text == "(With ramping main field and/or linac momentum)";
            plots = plots || text == "Horiz. [m]";
        }
        EXPECT_TRUE(strings == 0 || strings == 3) << strings;
        EXPECT_NE(strings == 3, plots);
        return strings == 3;
    }

    /// A step that notes whether the picture is on show behind the box, then does `then`.
    Step Looking(std::vector<bool>& seen, Step then)
    {
        return [this, &seen, then](QWidget& box) {
            seen.push_back(PictureShown());
            then(box);
        };
    }
};

// The picture stands behind the set-up's dialogs until the first turn is made; from the ramp dialog on, and after an
// abort, the window shows its particles.
TEST_F(DistributionWindowTest, ShowsTheInjectionModesWhileAnInjectionIsSetUp)
{
    EXPECT_FALSE(PictureShown());
    std::vector<bool> seen;
    {
        testing::Answers answers{{Looking(seen, Pressing("Cancel")), Looking(seen, Pressing("OK"))}};
        window->Respond(GraphButton::B8);
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"MULTI-TURN INJECTION", "USER ABORT"}));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(PictureShown());

    seen.clear();
    {
        testing::Answers answers{
            {Looking(seen, Pressing("OK")), Looking(seen, Do({Clicking(137), Pressing("Continue")})),
             Looking(seen, Pressing("OK")), Looking(seen, Pressing("Cancel")), Looking(seen, Pressing("OK"))}};
        window->Respond(GraphButton::B8);
        EXPECT_EQ(answers.Captions(),
                  (std::vector<std::string>{"MULTI-TURN INJECTION", "Beam for multi-turn injection",
                                            "BEAM POSITION AND VERTICAL PAINTING",
                                            "RAMPING AND BUMP FOR MULTI-TURN INJECTION", "USER ABORT"}));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_FALSE(PictureShown());
}

}  // namespace
}  // namespace kesta::ui
