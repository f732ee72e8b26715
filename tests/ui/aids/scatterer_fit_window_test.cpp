#include "ui/aids/scatterer_fit_window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/aids/scatterer_design.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "ui/graphs/graph_fixtures.h"

namespace kesta::ui {
namespace {

using platform::detail::PaintedTexts;

Model DefaultDesign()
{
    Model model;
    SetMode(model.State, Mode::ScattererDesign);
    SetDefaultScattererSystem(model);
    ComputeScattererDesign(model);
    ComputeFieldMaps(model);
    return model;
}

/// The design window of the default scatterer system, set up as its command opens it.
struct OpenFitWindow {
    kesta::Model Model = DefaultDesign();
    test::OwnerWindow Owner;
    ui::Session Session{.Model = Model};
    TScattererFitWindow Window{Owner, Session, "UNIFORM SCATTERER DESIGN", "XS", std::nullopt};

    OpenFitWindow() { Window.Setup(); }
};

std::set<std::string> TextsOf(const platform::Window& window)
{
    std::set<std::string> texts;
    for (const auto& painted : PaintedTexts(window)) texts.insert(painted.Text.toStdString());
    return texts;
}

/// Runs a search from its button and keeps what the window shows at each look until the right button goes down at
/// look `stop`.
std::vector<std::set<std::string>> RunAndWatch(TScattererFitWindow& window, GraphButton button, int stop,
                                               std::vector<platform::detail::PaintedText>* lastLook = nullptr)
{
    std::vector<std::set<std::string>> looks;
    platform::detail::SetLookHook([&](platform::Window& running, int look) {
        looks.push_back(TextsOf(running));
        if (look != stop) return false;
        if (lastLook) *lastLook = PaintedTexts(running);
        QWidget* surface = platform::detail::MapToWidget(running, platform::Point{0, 0}).Target;
        const QPointF at(500, 300);
        QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseButtonPress, at, surface->mapToGlobal(at),
                                                             Qt::RightButton, Qt::RightButton, Qt::NoModifier));
        return true;
    });
    window.Respond(button);
    platform::detail::SetLookHook({});
    return looks;
}

constexpr const char* HelpLine = "Run-1   =   Direct minimisation.";

// The direct search writes its trace where the help stood: the number of each variable after its line search and the
// merit after each pass; once it ends the help is back.
TEST(ScattererFitWindow, DirectSearchTracesItsPassesInPlaceOfTheHelp)
{
    OpenFitWindow open;
    Model& model = open.Model;
    TScattererFitWindow& window = open.Window;
    const auto looks = RunAndWatch(window, GraphButton::B3, 400);
    ASSERT_EQ(looks.size(), 400U);
    std::set<std::string> seen;
    for (const auto& look : looks) {
        EXPECT_FALSE(look.contains(HelpLine));
        seen.insert(look.begin(), look.end());
    }
    for (const char* text : {" 1", " 6"}) EXPECT_TRUE(seen.contains(text)) << text;
    int passes = 0;
    for (const std::string& text : seen) passes += text.starts_with("Cycle ") ? 1 : 0;
    EXPECT_GE(passes, 3);
    QCoreApplication::processEvents();
    const auto after = TextsOf(window);
    EXPECT_TRUE(after.contains(HelpLine));
    EXPECT_TRUE(
        after.contains("Mismatch Factor=" + Scientific(ShapeMismatchFactor(model.Scatterer, window.Settings()), 5)));
}

// The simplex search shows the spread of its vertices along the six variables, each bar numbered under its foot at
// 400, and the lowest merit above them.
TEST(ScattererFitWindow, SimplexSearchShowsTheSpreadOfItsVertices)
{
    OpenFitWindow open;
    TScattererFitWindow& window = open.Window;
    std::vector<platform::detail::PaintedText> painted;
    const auto looks = RunAndWatch(window, GraphButton::B3L, 100, &painted);
    ASSERT_EQ(looks.size(), 100U);
    const auto& last = looks.back();
    for (const char* text : {" 1", " 2", " 3", " 4", " 5", " 6"}) EXPECT_TRUE(last.contains(text)) << text;
    EXPECT_FALSE(last.contains(" 7"));
    EXPECT_FALSE(last.contains(HelpLine));
    for (int j = 1; j <= 6; ++j) {
        const auto number = std::ranges::find_if(
            painted, [j](const auto& text) { return text.Text.toStdString() == fmt::format("{:2}", j); });
        ASSERT_NE(number, painted.end()) << j;
        EXPECT_EQ(number->Box.Left, 750 + (j - 1) * 20 - 4) << j;
        EXPECT_EQ(number->Box.Top, 400 + 10) << j;
    }
}

// New shape coefficients in the shape view show the new law's profiles at once, with the partition factor kept; from
// the field view the switch to the shape view asks for the partition.
TEST(ScattererFitWindow, CoefficientsInTheShapeViewRedrawTheProfilesWithoutAskingThePartition)
{
    using namespace kesta::testing;
    OpenFitWindow open;
    Model& model = open.Model;
    TScattererFitWindow& window = open.Window;
    {
        Answers answers{{Do({Typing(102, "2"), Pressing("OK")}), Pressing("Finished")}};
        window.Respond(GraphButton::B10);
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"SHAPE COEFFICIENTS", "OPTIMISE ENERGY EQUALISER"}));
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    const double partition = model.Scatterer.PartitionFactor;
    const double before = model.Scatterer.FoilProfileH[ScattererGridPoints];
    Answers answers{{Do({Typing(102, "4"), Pressing("OK")})}};
    window.Respond(GraphButton::B10);
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"SHAPE COEFFICIENTS"});
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(model.Scatterer.PartitionFactor, partition);
    // The profiles follow the new law.
    EXPECT_NE(model.Scatterer.FoilProfileH[ScattererGridPoints], before);
}

// A negative weight would make the merit fall as the field moves away from flat: the weights dialog refuses it.
TEST(ScattererFitWindow, WeightsMustNotBeNegative)
{
    using namespace kesta::testing;
    OpenFitWindow open;
    TScattererFitWindow& window = open.Window;
    Answers answers{
        {Do({Typing(102, "-1"), Pressing("OK")}), Pressing("Retry"), Do({Typing(102, "0"), Pressing("OK")})}};
    window.Respond(GraphButton::B9);
    EXPECT_EQ(answers.Captions(),
              (std::vector<std::string>{"WEIGHTS FOR MINIMISATION", "FAULT", "WEIGHTS FOR MINIMISATION"}));
    ASSERT_EQ(answers.Texts().size(), 3U);
    EXPECT_NE(answers.Texts()[1].find("must not be <0"), std::string::npos) << answers.Texts()[1];
    EXPECT_EQ(answers.Unexpected(), 0);
}

}  // namespace
}  // namespace kesta::ui
