#include "ui/tracking/maps_window.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/optics/chromaticity.h"
#include "core/tracking/condensed_lattice.h"
#include "platform/answers.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/graphs/graph_fixtures.h"
#include "ui/graphs/graph_window.h"

namespace kesta::ui {
namespace {

using testing::Pressing;
using testing::Typing;

/// Gives a ring its optics and chromaticity in ring mode, and condenses it about unit 1 for the maps.
bool CondensedForMaps(Model& model)
{
    kesta::test::ComputeRingOptics(model);
    SetMode(model.State, Mode::Ring);
    ComputeChromaticity(model, Study::Ring);
    model.State.ModeName = Mode::Ring;
    return BuildCondensedLattice(model, 1);
}

int GreenPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == 0x00ff00;
    }
    return count;
}

// The separatrix search shows the track of its test particle as it goes, green while the resonance is searched,
// with the turns in the panel, and takes it away when it ends, here stopped by the right button.
TEST(MapsWindow, TheSeparatrixSearchShowsItsTrackLive)
{
    Model model = kesta::test::LoadLattice(kesta::test::SourcePath("tests/scenarios/fixtures/fodo_sptrx.lat"));
    ASSERT_TRUE(CondensedForMaps(model));
    test::OwnerWindow owner;
    Session session{.Model = model};
    TMapsGraphWindow window{owner, session, "Phase-space & Real-space Maps", "PM", std::nullopt, 1, false};
    window.Setup();
    QWidget* widget = platform::detail::NativeWidget(&window);
    // Drawn at its full size but not shown, so that no answer takes the window itself for a box.
    widget->resize(ScreenWidth, 768);
    QApplication::processEvents();
    ASSERT_EQ(GreenPixels(widget->grab().toImage()), 0);

    int during = -1;
    long turns = 0;
    bool counted = false;
    platform::detail::SetLookHook([&](platform::Window& running, int look) {
        if (look != 3) return false;
        during = GreenPixels(widget->grab().toImage());
        // The panel counts the turns of the search so far.
        turns = window.TurnCount();
        for (const auto& painted : platform::detail::PaintedTexts(window)) {
            counted = counted || platform::detail::ToWindows1252(painted.Text) == Fixed(turns, 5, 0);
        }
        QWidget* surface = platform::detail::NativeWidget(&running);
        const QPointF at(500, 300);
        QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseButtonPress, at, surface->mapToGlobal(at),
                                                             Qt::RightButton, Qt::RightButton, Qt::NoModifier));
        return true;
    });
    {
        testing::Answers answers{{testing::Do({Typing(104, "0.09"), Pressing("OK")})}};
        window.Respond(GraphButton::B8);
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"CALCULATION OF SEPARATRICES"}));
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    platform::detail::SetLookHook({});
    EXPECT_GT(during, 100);
    EXPECT_GT(turns, 100);
    EXPECT_TRUE(counted);
    QApplication::processEvents();
    EXPECT_EQ(GreenPixels(widget->grab().toImage()), 0);
}

// Without a beam, Save and Print say "No beam" as Step does, and the sigma matrix as the distribution window does.
TEST(MapsWindow, CommandsWithoutABeamSayNoBeam)
{
    Model model = kesta::test::LoadExample("fodo");
    kesta::test::ComputeRingOptics(model);
    model.State.ModeName = Mode::Ring;
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    test::OwnerWindow owner;
    Session session{.Model = model};
    TMapsGraphWindow window{owner, session, "Phase-space & Real-space Maps", "PM", std::nullopt, 1, false};
    window.Setup();
    using B = GraphButton;
    const std::pair<B, std::string_view> cases[] = {
        {B::B2, "NO ACTION!"}, {B::B14, "NO ACTION!"}, {B::B15, "NO ACTION!"}, {B::B9, "NO ACTION"}};
    for (const auto& [button, caption] : cases) {
        const testing::Answers answers{{Pressing("OK")}};
        window.Respond(button);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{std::string(caption)}) << static_cast<int>(button);
        EXPECT_EQ(answers.Texts(), std::vector<std::string>{"No beam"}) << static_cast<int>(button);
    }
}

// The ramp panel's net dp/p and tune shifts add up what each turn gave, so a ramp changed between runs shows what
// the particles have; it once showed the turns since Reset times the ramp in force.
TEST(MapsWindow, TheRampPanelSumsWhatEachTurnGave)
{
    Model model = kesta::test::LoadExample("fodo");
    ASSERT_TRUE(CondensedForMaps(model));
    test::OwnerWindow owner;
    Session session{.Model = model};
    TMapsGraphWindow window{owner, session, "Phase-space & Real-space Maps", "PM", std::nullopt, 1, false};
    window.Setup();
    model.Particles.Append({1e-3, 0}, {1e-3, 0}, {});
    const auto step = [&window](int turns) {
        for (int turn = 0; turn < turns; ++turn) window.Respond(GraphButton::B2);
    };
    const auto ramp = [&window](const char* perTurn) {
        const testing::Answers answers{{testing::Do({Typing(101, perTurn), Pressing("OK")})}};
        window.Respond(GraphButton::B6);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"MOMENTUM  RAMP  RATE"});
    };
    step(10);
    ramp("0.00001");
    step(5);
    ramp("-0.00002");
    step(2);
    const double given = model.Particles.ParticleStates[1].MomentumDeviation;
    ASSERT_NEAR(given, 1e-5, 1e-15);
    window.Invalidate();
    QApplication::processEvents();
    for (const double value : {given, given * model.Twiss.ChromaticityX, given * model.Twiss.ChromaticityZ}) {
        EXPECT_TRUE(test::ShowsText(window, FittedNumber(value, 12, 10)));
    }
}

/// The printed page holds the texts of the axes over the separatrices: in the scales of a view into the middle of the
/// plots, where the arms cross the axes, no red or blue dot lies inside a word that pdftotext finds on the page,
/// which Ghostscript renders independently of Qt.
TEST(MapsWindow, PrintsTheTextsOfTheAxesOverTheSeparatrices)
{
    Model model = kesta::test::LoadLattice(kesta::test::SourcePath("tests/scenarios/fixtures/fodo_sptrx.lat"));
    model.Settings.GraphMonochrome = false;
    ASSERT_TRUE(CondensedForMaps(model));
    test::OwnerWindow owner;
    Session session{.Model = model};
    TMapsGraphWindow window{owner, session, "Phase-space & Real-space Maps", "PM", std::nullopt, 1, false};
    window.Setup();
    {
        testing::Answers answers{{testing::Do({Typing(104, "0.09"), Pressing("OK")}), Pressing("OK")}};
        window.Respond(GraphButton::B8);
        ASSERT_EQ(answers.Unexpected(), 0);
    }
    window.Upper.RangeHigh /= 2;
    window.Upper.Scale /= 2;
    window.Lower.RangeHigh /= 2;
    window.Lower.Scale /= 2;
    const kesta::test::ScratchFolder folder;
    const std::string pdf = (folder / "maps.pdf").string(), words = (folder / "words.html").string();
    platform::detail::RedirectPrinting(pdf);
    window.Respond(GraphButton::B15);
    platform::detail::RedirectPrinting("");
    ASSERT_EQ(std::system(("pdftotext -bbox '" + pdf + "' '" + words + "'").c_str()), 0);
    constexpr int Dpi = 144;
    const std::string picture = (folder / "maps.png").string();
    ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r" + std::to_string(Dpi) +
                           " -sOutputFile='" + picture + "' '" + pdf + "'")
                              .c_str()),
              0);
    const QImage page(QString::fromStdString(picture));
    ASSERT_FALSE(page.isNull());
    const auto dotted = [&](int x, int y) {
        const QRgb c = page.pixel(x, y);
        return (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) || (qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80);
    };
    int dots = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) dots += dotted(x, y);
    }
    EXPECT_GT(dots, 500) << "the separatrices are printed in colour";

    std::ifstream in(words);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    int checked = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const auto at = [&](int k) { return std::stod((*it)[k].str()) * Dpi / 72; };
        int under = 0;
        for (int y = static_cast<int>(at(2)) + 1; y < static_cast<int>(at(4)); ++y) {
            for (int x = static_cast<int>(at(1)) + 1; x < static_cast<int>(at(3)); ++x) under += dotted(x, y);
        }
        EXPECT_EQ(under, 0) << "dots over \"" << (*it)[5] << "\"";
        ++checked;
    }
    EXPECT_GE(checked, 14) << "the names and ends of four axes";
}

}  // namespace
}  // namespace kesta::ui
