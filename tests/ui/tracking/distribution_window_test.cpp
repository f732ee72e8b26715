#include "ui/tracking/distribution_window.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/tracking/particle_files.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "ui/graphs/graph_fixtures.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

constexpr std::string_view InjectionTitle = "Multi-turn injection with bump in plane of injection";

struct DistributionWindowTest : ::testing::Test {
    Model model = test::SolvedRing("fodo");
    test::OwnerWindow owner;
    Session session{.Model = model};
    std::unique_ptr<TDistributionWindow> window;

    void SetUp() override
    {
        model.State.ModeName = Mode::Ring;
        ASSERT_TRUE(model.Survey.IsCircularMachine);
        window = std::make_unique<TDistributionWindow>(owner, session, "Distribution Tracking", "D1", std::nullopt);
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

// Through scatterers the ellipses start from the emittances that the scatterers give, not those of the lattice's
// beam: the custom ones from the line's start, the matched ones from the current unit; a new beam keeps them.
TEST_F(DistributionWindowTest, EllipsesStartFromTheScatteredEmittances)
{
    model.Beam.EmittanceH = 5, model.Beam.EmittanceV = 2;
    model.Options.ScatterersInBeam = true;
    model.Scattered.ScatteredEmittanceX.Fill(7.25);
    model.Scattered.ScatteredEmittanceZ.Fill(3.125);
    window = std::make_unique<TDistributionWindow>(owner, session, "Distribution Tracking", "D1", std::nullopt);
    window->Setup();
    std::map<int, std::string> shown;
    testing::Answers answers{{Do({Clicking(137), Pressing("Continue")}), Pressing("OK"), [&](QWidget& box) {
                                  for (const int id : {104, 105, 110, 111}) shown[id] = testing::EditText(box, id);
                                  testing::Press(box, "Cancel");
                              }}};
    window->Respond(GraphButton::B5);
    window->Respond(GraphButton::B10);
    EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"INPUT OF MONO-ENERGETIC BEAMLETS", "POSITION OF BEAMLET",
                                                            "FITTING ELLIPSES"}));
    EXPECT_EQ(shown, (std::map<int, std::string>{{104, "7.2500"}, {105, "3.1250"}, {110, "7.2500"}, {111, "3.1250"}}));
}

// Without a beam each command says "No beam", in a box whose caption differs from command to command.
TEST_F(DistributionWindowTest, CommandsWithoutABeamSayNoBeam)
{
    using B = GraphButton;
    const std::pair<B, std::string_view> cases[] = {
        {B::B2, "NO  ACTION"}, {B::B3, "NO  ACTION"},  {B::B15, "NO  ACTION"}, {B::B9, "NO ACTION"},
        {B::B10, "NO ACTION"}, {B::B10L, "NO ACTION"}, {B::B14, "NO ACTION"}};
    for (const auto& [button, caption] : cases) {
        const testing::Answers answers{{Pressing("OK")}};
        window->Respond(button);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{std::string(caption)}) << static_cast<int>(button);
        EXPECT_EQ(answers.Texts(), std::vector<std::string>{"No beam"}) << static_cast<int>(button);
    }
}

// Points reads particle and map files as written, or refuses them with a box that names the line and the file and
// leaves the particles and the file path as they were.
TEST_F(DistributionWindowTest, PointsRefusesABadFileByNameAndLeavesTheParticles)
{
    struct Case {
        const char* Name;
        std::string_view Bytes;
        bool Map;
        const char* Caption;
        const char* Text;
        int Added;
    };
    using namespace std::literals;
    const Case cases[] = {
        {"lost.pnt", "nan 0.001 0 0 0 65535\r\n1e-3 0 0 0 0 255\r\n", false, "NOTICE",
         "1 particle with values that are not finite numbers (such as NaN or inf) was left out, the first on line 1; "
         "1 particle was read.",
         1},
        {"label.pnt", "1 2 3 4 0 65535\r\nx: 5 6 7 8 0 255\r\n", false, "FAULT", "Line 2: \"x:\" is not a number.", 0},
        {"turns.map", "1 2 3 4 5 6 7 8 9 10\r\n1 2 3 4 5 6 7 8 9 10\r\n", false, "FAULT",
         "Line 2 ends a particle begun above it and goes on with another: a point file has 6 numbers for each "
         "particle, a map file 10.",
         0},
        {"empty.map", "", true, "FAULT", "The file is empty.", 0},
        {"nul.map", "1 2 3 4 5\0 6 7 8 9 10\r\n"sv, true, "FAULT", "Line 1 holds a control byte: the file is damaged.",
         0},
        {"nan.map", "1 2 3 4 5 6 7 8 9 nan\r\n", true, "FAULT",
         "The file holds no particle that can be read: 1 particle with values that are not finite numbers (such as "
         "NaN or inf) was left out, the first on line 1.",
         0},
    };
    const kesta::test::ScratchFolder folder;
    model.Particles.Append({1e-3, 0}, {0, 0}, {0, YellowParticle});
    for (const Case& c : cases) {
        const std::filesystem::path path = folder / c.Name;
        std::ofstream{path, std::ios::binary} << c.Bytes;
        const std::string before = ParticleFileText(model.Particles, ' ');
        const int count = model.Particles.ParticleCount;
        const FileKind kind = c.Map ? FileKind::Map : FileKind::Particles;
        model.Settings.FilePaths[kind] = folder / "kept";
        const testing::Answers answers{
            {Do({Clicking(c.Map ? 123 : 122), Pressing("OK")}), testing::ChoosingFile(path.string()), Pressing("OK")}};
        window->Respond(GraphButton::B4);
        ASSERT_EQ(answers.Captions().size(), 3u) << c.Name;
        EXPECT_EQ(answers.Captions()[2], c.Caption) << c.Name;
        EXPECT_EQ(answers.Texts()[2], fmt::format("{}\n{}", c.Text, path.string())) << c.Name;
        EXPECT_EQ(model.Particles.ParticleCount, count + c.Added) << c.Name;
        if (c.Added == 0) {
            EXPECT_EQ(ParticleFileText(model.Particles, ' '), before) << c.Name;
            EXPECT_EQ(model.Settings.FilePaths[kind], folder / "kept") << c.Name;
        } else {
            EXPECT_EQ(model.Settings.FilePaths[kind], path) << c.Name;
        }
    }
}

// With space charge on, the panel counts the beam as a current, also when the current is 0.
TEST_F(DistributionWindowTest, ThePanelCountsCurrentsWhileSpaceChargeIsOn)
{
    model.Particles.Append({1e-3, 0}, {1e-3, 0}, {0, YellowParticle});
    const auto shown = [this] {
        QApplication::processEvents();
        std::vector<std::string> texts;
        for (const auto& painted : platform::detail::PaintedTexts(*window)) {
            texts.push_back(platform::detail::ToWindows1252(painted.Text));
        }
        return texts;
    };
    const auto has = [](const std::vector<std::string>& texts, std::string_view text) {
        return std::ranges::find(texts, text) != texts.end();
    };
    window->Invalidate();
    EXPECT_TRUE(has(shown(), "Particles at start"));
    {
        const testing::Answers answers{{Do({testing::Typing(106, "0"), Pressing("OK")})}};
        window->Respond(GraphButton::B7);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"TRACKING WITH INCOHERENT SPACE CHARGE"});
    }
    ASSERT_EQ(window->Caption(GraphButton::B7), "NoSC");
    const std::vector<std::string> texts = shown();
    EXPECT_TRUE(has(texts, "Current at start[A]"));
    EXPECT_TRUE(has(texts, "Current left [A]"));
    EXPECT_FALSE(has(texts, "Particles at start"));
    EXPECT_EQ(std::ranges::count(texts, "0.000000000"), 2);
}

// In the losses view "Show" chooses the kinds of unit drawn along the loss plots.
TEST_F(DistributionWindowTest, ShowInTheLossesViewChoosesTheUnitsDrawn)
{
    window->Respond(GraphButton::B11L);
    ASSERT_EQ(window->Caption(GraphButton::B3L), "Show");
    ASSERT_TRUE(session.SketchedUnits.Sextupoles);
    const testing::Answers answers{{Do({Clicking(105), Pressing("OK")})}};
    window->Respond(GraphButton::B3L);
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"SHOW/HIDE  LATTICE  ELEMENTS"});
    EXPECT_FALSE(session.SketchedUnits.Sextupoles);
}

// The window's code, which the EPS file follows, names the view on show also when a command has changed the view:
// the sigma matrix leaves the normalised view, and the ellipses the real-space view.
TEST_F(DistributionWindowTest, TheCodeFollowsTheViewWhicheverCommandChangesIt)
{
    using B = GraphButton;
    model.Particles.Append({1e-3, 0}, {1e-3, 0}, {0, YellowParticle});
    model.Particles.Append({-1e-3, 1e-4}, {0, -1e-4}, {0, YellowParticle});
    EXPECT_EQ(window->Code(), "D1");
    window->Respond(B::B12);
    EXPECT_EQ(window->Code(), "D2");
    window->Respond(B::B12L);
    EXPECT_EQ(window->Code(), "D3");
    // A command whose box is answered by pressing `press`.
    const auto answering = [this](B button, std::string press, std::string caption) {
        const testing::Answers answers{{Pressing(std::move(press))}};
        window->Respond(button);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{caption});
    };
    answering(B::B9, "OK", "SIGMA MATRIX CALCULATED FROM DISTRIBUTION");
    EXPECT_FALSE(window->Normalised);
    EXPECT_EQ(window->Code(), "D2");
    window->Respond(B::B12);
    EXPECT_EQ(window->Code(), "D1");
    answering(B::B10, "Cancel", "FITTING ELLIPSES");
    EXPECT_FALSE(window->DistanceView);
    EXPECT_EQ(window->Code(), "D2");
}

// A particle far out made the box print averages of 309 digits across the screen beside an emittance of 0.0000.
TEST_F(DistributionWindowTest, TheSigmaMatrixOfAnOverflowingBeamIsWrittenShort)
{
    model.Particles.Append({1.6e308, 0}, {1e-3, 0}, {0, YellowParticle});
    model.Particles.Append({-1e-3, 1e-4}, {0, -1e-4}, {0, YellowParticle});
    std::map<int, std::string> shown;
    const testing::Answers answers{{[&shown](QWidget& box) {
        for (const int id : {101, 111, 120, 121, 124}) {
            shown[id] = box.findChild<QLabel*>(QString::number(id))->text().trimmed().toStdString();
        }
        Pressing("OK")(box);
    }}};
    window->Respond(GraphButton::B9);
    ASSERT_EQ(answers.Captions(), std::vector<std::string>{"SIGMA MATRIX CALCULATED FROM DISTRIBUTION"});
    EXPECT_EQ(shown[120], "8.0E+307");   // the average x-position [m]
    EXPECT_EQ(shown[121], "5.00E-05");   // the average slope, which 4 decimals would show as 0.0001
    EXPECT_EQ(shown[101], "infinite");   // <x x> overflows
    EXPECT_EQ(shown[111], "0.250000");   // <z z> [mm]^2 of the other plane
    EXPECT_EQ(shown[124], "undefined");  // the emittance of an overflowed matrix is no number, and no zero either
}

// The ramp and bumper panels stand in the ring window, also on a lattice that is no circular machine, and not in the
// line window.
TEST_F(DistributionWindowTest, TheRampPanelsStandInTheRingWindow)
{
    const auto panelShown = [this] {
        window->Invalidate();
        QApplication::processEvents();
        bool ramp = false, bumpers = false;
        for (const auto& painted : platform::detail::PaintedTexts(*window)) {
            const std::string text = platform::detail::ToWindows1252(painted.Text);
            ramp = ramp || text == "dp/p /turn";
            bumpers = bumpers || text == "No kick";
        }
        EXPECT_EQ(ramp, bumpers);
        return ramp;
    };
    for (const auto& [mode, circular, shown] : {std::tuple{Mode::Ring, true, true}, std::tuple{Mode::Ring, false, true},
                                                std::tuple{Mode::Line, false, false}}) {
        model.State.ModeName = mode;
        model.Survey.IsCircularMachine = circular;
        EXPECT_EQ(panelShown(), shown) << circular;
    }
}

// The ramp panel's net dp/p and tune shifts add up what each turn gave, so a ramp changed between runs shows what
// the particles have; it once showed the turns since Reset times the ramp in force.
TEST_F(DistributionWindowTest, TheRampPanelSumsWhatEachTurnGave)
{
    model.Particles.Append({1e-3, 0}, {1e-3, 0}, {});
    const auto run = [this](const char* turns) {
        const testing::Answers answers{{Do({Typing(101, turns), Pressing("OK")})}};
        window->Respond(GraphButton::B3L);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"# OF TURNS"});
    };
    const auto ramp = [this](const char* perTurn) {
        const testing::Answers answers{{Do({Typing(101, perTurn), Pressing("OK")})}};
        window->Respond(GraphButton::B6);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"RAMPING"});
    };
    run("10");
    ramp("0.00001");
    run("5");
    ramp("-0.00002");
    run("2");
    const double given = model.Particles.ParticleStates[1].MomentumDeviation;
    ASSERT_NEAR(given, 1e-5, 1e-15);
    window->Invalidate();
    QApplication::processEvents();
    for (const double value : {given, given * model.Twiss.ChromaticityX, given * model.Twiss.ChromaticityZ}) {
        EXPECT_TRUE(test::ShowsText(*window, Fixed(value, 12, 10)));
    }
}

// "Ramp" works in ring mode, also on a lattice that is no circular machine, where its button stands blank, and the
// bumper kick it sets is ramped turn by turn; in line mode it does nothing.
TEST_F(DistributionWindowTest, RampWorksInRingModeWhetherTheLatticeClosesOrNot)
{
    const int n = model.Lattice.UnitCount;
    for (const auto& [mode, circular] : {std::pair{Mode::Ring, true}, std::pair{Mode::Ring, false}}) {
        model.State.ModeName = mode;
        model.Survey.IsCircularMachine = circular;
        model.Orbit.KickArray[5] = {};
        window = std::make_unique<TDistributionWindow>(owner, session, "Distribution Tracking", "D1", std::nullopt);
        window->Setup();
        {
            testing::Answers answers{
                {Do({Typing(102, "5"), Typing(106, "0"), Typing(110, "0.002"), Typing(114, "2"), Pressing("OK")})}};
            window->Respond(GraphButton::B6);
            EXPECT_EQ(answers.Captions(), std::vector<std::string>{"RAMPING"}) << circular;
        }
        {
            testing::Answers answers{{Do({Clicking(137), Pressing("Continue")}), Pressing("OK")}};
            window->Respond(GraphButton::B5);
        }
        // The kick is ramped before each step once a whole turn lies behind the step before: half way in the
        // second turn, whole in the third.
        for (int step = 0; step < n + 2; ++step) window->Respond(GraphButton::B2);
        EXPECT_DOUBLE_EQ(model.Orbit.KickArray[5].H, 0.001) << circular;
        for (int step = 0; step < n; ++step) window->Respond(GraphButton::B2);
        EXPECT_DOUBLE_EQ(model.Orbit.KickArray[5].H, 0.002) << circular;
    }
    model.State.ModeName = Mode::Line;
    window = std::make_unique<TDistributionWindow>(owner, session, "Distribution Tracking", "D1", std::nullopt);
    window->Setup();
    const testing::Answers answers{{}};
    window->Respond(GraphButton::B6);
    EXPECT_TRUE(answers.Captions().empty());
}

/// The text of a one-page printout, as Ghostscript extracts it, with every run of blanks, tabs and line ends as one
/// blank.
std::string PrintedText(const std::filesystem::path& pdf)
{
    const std::filesystem::path text = pdf.parent_path() / "page.txt";
    const std::string command = fmt::format("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='{}' '{}'",
                                            text.string(), pdf.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file{text};
    std::string words;
    for (std::string word; file >> word;) words += word + ' ';
    return words;
}

// The printed phase planes name their axes as the screen does: normalised coordinates in the normalised view.
TEST_F(DistributionWindowTest, PrintedPhasePlanesNameTheAxesOfTheView)
{
    model.Particles.Append({1e-3, 0}, {1e-3, 0}, {0, YellowParticle});
    const kesta::test::ScratchFolder folder;
    std::map<bool, std::string> printed;
    window->Respond(GraphButton::B12);  // to the phase planes
    for (const bool normalised : {false, true}) {
        if (normalised) window->Respond(GraphButton::B12L);
        ASSERT_EQ(window->Normalised, normalised);
        const std::filesystem::path pdf = folder / (normalised ? "normalised.pdf" : "real.pdf");
        platform::detail::RedirectPrinting(pdf.string());
        window->Respond(GraphButton::B15);
        platform::detail::RedirectPrinting("");
        printed[normalised] = PrintedText(pdf);
    }
    for (const std::string_view name : {"x [m]", "x' [rad]", "z [m]", "z' [rad]"}) {
        EXPECT_NE(printed[false].find(name), std::string::npos) << name;
        EXPECT_EQ(printed[true].find(name), std::string::npos) << name;
    }
    for (const std::string_view name : {"Xn [m1/2]", "X'n [m1/2]", "Zn [m1/2]", "Z'n [m1/2]"}) {
        EXPECT_NE(printed[true].find(name), std::string::npos) << name;
    }
    EXPECT_NE(printed[true].find("Xn-Xn', Horiz. norm. phase-space"), std::string::npos);
}

}  // namespace
}  // namespace kesta::ui
