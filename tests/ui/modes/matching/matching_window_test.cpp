// The ways out of numerical matching that change nothing: each Cancel of its dialogs, and the searches that refuse
// to start. The lattice must come back to the last bit.
#include "ui/modes/matching/matching_window.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/matching/match_cells.h"
#include "core/matching/match_parameters.h"
#include "core/matching/matched_optics.h"
#include "core/matching/mismatch.h"
#include "core/model/plot_limits.h"
#include "core/model/points.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/common/drawing_objects.h"
#include "ui/modes/matching/minimisation_window.h"

namespace kesta::ui {
namespace {

using testing::Answers;
using testing::Do;
using testing::Pressing;
using testing::Typing;

/// The window with its double-click within reach, as the table's panes reach it.
class Window : public TNumericalMatchingWindow {
public:
    using TNumericalMatchingWindow::DoubleClick;
    using TNumericalMatchingWindow::TNumericalMatchingWindow;
};

/// line.lat as the line window hands it over, with Q3 and Q4 (k) chosen and the exit's betas wanted at 4 m.
Model EnteredLine()
{
    Model model = kesta::test::LoadExample("line");
    kesta::test::ComputeLineOptics(model);
    SetMode(model.State, Mode::NumericalMatching);
    PrepareMatchingTables(model.Matching, model.Lattice);
    Matching& m = model.Matching;
    for (const int unit : {11, 13}) (void)ToggleMatchVariable(m, model.Lattice, {unit, MatchParameter::Gradient});
    CollectMatchVariables(m, model.Lattice);
    model.State.ResultValid[Result::MatchTargets] = true;
    PutTwissPoint(model.Twiss, MatchTargetSlot(model.Lattice, MatchPoint::Out), {.BetaX = 4, .BetaZ = 4});
    return model;
}

/// What a command of the mode may have written besides the lattice.
struct Settings {
    explicit Settings(const Matching& m)
        : Steps{m.Steps},
          Flags{m.Conditions.DispersionX, m.Conditions.DispersionZ, m.Conditions.PhaseAdvances, m.Conditions.Mid1Used,
                m.Conditions.Mid2Used},
          Relations{m.Conditions.MatchRelationFlags},
          Mid1{m.MatchMid1Unit},
          Count{m.MatchVarCount},
          Q5{m.Cells[17]},
          Ratio{m.MatchLinks[2]}
    {
    }
    bool operator==(const Settings&) const = default;

    MatchSteps Steps;
    std::array<bool, 5> Flags;
    std::array<bool, 4> Relations;
    int Mid1;
    int Count;
    MatchCells Q5;
    double Ratio;
};

class MatchingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        lattice = model.Lattice;
        settings = Settings{model.Matching};
    }

    void ExpectNothingChanged(const char* what)
    {
        EXPECT_TRUE(model.Lattice == lattice) << what;
        EXPECT_EQ(Settings{model.Matching}, settings) << what;
        for (const int command : {621, 622, 623, 624}) EXPECT_TRUE(window.IsCommandEnabled(command)) << what;
    }

    Model model = EnteredLine();
    Session session{.Model = model};
    Window window{session, "NUMERICAL MATCHING"};
    Lattice lattice;
    Settings settings{model.Matching};
};

TEST_F(MatchingWindow, EachCancelOfItsDialogsLeavesEverythingAsItWas)
{
    struct Case {
        const char* Name;
        std::vector<testing::Step> Steps;
        std::function<void()> Command;
        std::vector<std::string> Captions;
    };
    const auto linkQ5 = [this] {
        model.State.DisplayKind = TableOf(Result::LineTwissInput);
        session.View.TopRow = session.View.LeftColumn = 1;
        session.View.CursorRow = session.View.AnchorRow = 17;  // Q5, linked to Q4 as the last variable
        session.View.CursorColumn = session.View.AnchorColumn = 9;
        window.DoubleClick(TablePane::Body, true);
    };
    const std::vector<Case> cases = {
        {"boundary conditions",
         {Do({testing::Clicking(113), Typing(108, "7"), testing::Clicking(110), Pressing("Cancel")})},
         [this] { window.CMBoundaryConditions(); },
         {"BOUNDARY  CONDITIONS"}},
        {"boundary conditions after a fault",
         {Do({Typing(108, "999"), Pressing("OK")}), Pressing("Cancel")},
         [this] { window.CMBoundaryConditions(); },
         {"BOUNDARY  CONDITIONS", "INPUT ERROR"}},
        // The steps dialog has only "Continue"; Escape closes it.
        {"steps",
         {Do({Typing(104, "0.5"), testing::Keying(Qt::Key_Escape)})},
         [this] { window.CMSteps(); },
         {"STEPS FOR MATCHING VARIABLES"}},
        {"steps over their bound",
         {Do({Typing(101, "0.5"), Typing(104, "2"), Pressing("Continue")}), Pressing("Cancel")},
         [this] { window.CMSteps(); },
         {"STEPS FOR MATCHING VARIABLES", "LIMIT"}},
        {"unreadable steps",
         {Do({Typing(102, "x"), Pressing("Continue")}), Pressing("Cancel")},
         [this] { window.CMSteps(); },
         {"STEPS FOR MATCHING VARIABLES", "FAULT"}},
        {"link ratio", {Pressing("Cancel")}, linkQ5, {"ENTER RATIO THAT LINKS VARIABLES"}},
        {"link ratio of 0",
         {Do({Typing(101, "0"), Pressing("OK")}), Pressing("Cancel")},
         linkQ5,
         {"ENTER RATIO THAT LINKS VARIABLES", "FAULT"}},
    };
    for (const Case& c : cases) {
        Answers answers{c.Steps};
        c.Command();
        EXPECT_EQ(answers.Captions(), c.Captions) << c.Name;
        EXPECT_TRUE(answers.AllTaken()) << c.Name;
        ExpectNothingChanged(c.Name);
    }
}

TEST_F(MatchingWindow, ALinkRatioMustBeReadableNonZeroAndForLengthsPositive)
{
    const auto link = [this](int unit, int column, std::vector<testing::Step> steps) {
        model.State.DisplayKind = TableOf(Result::LineTwissInput);
        session.View.TopRow = session.View.LeftColumn = 1;
        session.View.CursorRow = session.View.AnchorRow = unit;
        session.View.CursorColumn = session.View.AnchorColumn = column;
        Answers answers{steps};
        window.DoubleClick(TablePane::Body, true);
        EXPECT_TRUE(answers.AllTaken());
        return answers.Texts();
    };
    const auto refused = [](const char* typed) {
        return std::vector<testing::Step>{Do({Typing(101, typed), Pressing("OK")}), Pressing("Retry"),
                                          Do({Typing(101, "-1"), Pressing("OK")})};
    };
    Matching& m = model.Matching;
    // Q5's gradient to Q4's: a negative ratio is accepted once a readable, non-zero one is typed.
    EXPECT_EQ(link(17, 9, refused("abc"))[1], "Cannot decipher Link Ratio value(s)");
    EXPECT_EQ(m.MatchLinks[2], -1);
    ASSERT_EQ(ToggleMatchVariable(m, model.Lattice, {17, MatchParameter::Gradient}), CellRefusal::None);
    EXPECT_EQ(link(17, 9, refused("0"))[1], "Link Ratio value(s) must be non-zero");
    // D160's length to D030's, the latest variable: -1 is refused, and Cancel then leaves no link.
    ASSERT_EQ(ToggleMatchVariable(m, model.Lattice, {14, MatchParameter::Length}), CellRefusal::None);
    const std::vector<std::string> told = link(16, 4, {Do({Typing(101, "-1"), Pressing("OK")}), Pressing("Cancel")});
    EXPECT_EQ(told[1], "For lgths, Link Ratio value(s) must be >0");
    EXPECT_EQ(m.Cells[16].MatchVarNumbers[static_cast<int>(MatchParameter::Length)], 0);
    EXPECT_EQ(m.MatchLinks[3], 0);
    EXPECT_TRUE(model.Lattice == lattice);
}

TEST_F(MatchingWindow, SearchesThatCannotStartGiveTheLatticeBack)
{
    // Q3 at 0.6 with a gradient step of 0.2: its vertex is built and stepped back to 0.6 + 0.2 - 0.2, which is not
    // 0.6, before Q4, held at its value by its limits, stops the simplex. Only a lattice given back is unchanged.
    ASSERT_NE(0.6 + 0.2 - 0.2, 0.6);
    model.Lattice.QuadGradient[11] = 0.6;
    model.Matching.Steps.Gradient = 0.2;
    ASSERT_EQ(RecomputeMatchedOptics(model), Status::Ok);
    TMinimisationWindow minimisation{window, session, "MATCHING BY MINIMISATION", "MI", std::nullopt, window};
    minimisation.Setup();
    struct Case {
        const char* Name;
        bool Matched;
        bool Simplex;
        const char* Caption;
        const char* Text;
    };
    const Case cases[] = {
        {"too tight", false, true, "EDIT", "Limits are too tight for variable  2"},
        {"matched, simplex", true, true, "NO ACTION!",
         "Line is already matched.  You have probably forgotton to change the boundary conditions."},
        {"matched, direct", true, false, "NO ACTION!",
         "Line is already matched.  You have probably forgotton to change the boundary conditions."},
    };
    for (const Case& c : cases) {
        MatchVariable& q4 = model.Matching.MatchVariables[2];
        const double k4 = model.Lattice.QuadGradient[13];
        q4.LowerLimit = c.Matched ? -99.9999 : k4;
        q4.UpperLimit = c.Matched ? 99.9999 : k4;
        if (c.Matched) {
            const int out = MatchTargetSlot(model.Lattice, MatchPoint::Out);
            PutTwissPoint(model.Twiss, out, GetTwissPoint(model.Twiss, model.Lattice.EndSlot()));
        }
        ASSERT_EQ(MismatchFactor(model) == 0, c.Matched) << c.Name;
        lattice = model.Lattice;
        Answers answers{{Pressing("OK")}};
        c.Simplex ? minimisation.RunSimplex() : minimisation.RunDirect();
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{c.Caption}) << c.Name;
        EXPECT_EQ(answers.Texts(), std::vector<std::string>{c.Text}) << c.Name;
        EXPECT_TRUE(model.Lattice == lattice) << c.Name;
        EXPECT_EQ(minimisation.StatusText(), "") << c.Name;
    }
}

TEST_F(MatchingWindow, ChoicesThatTheTableCannotShowAreGreyed)
{
    // Rows 25 to 30 hold the phases without scatterers and the emittances or widths with them. The other kind's boxes
    // cannot be checked, so that nothing is matched against a hidden 0 under a label that shows another quantity.
    struct Case {
        bool Scattering;
        int Box;
    };
    for (const Case c : {Case{false, 106}, Case{false, 107}, Case{true, 103}}) {
        model.Options.ScatterersInBeam = c.Scattering;
        model.Matching.Conditions = {};
        Answers answers{{Do({testing::Clicking(c.Box), Pressing("OK")})}};
        window.CMBoundaryConditions();
        const MatchConditionFlags& f = model.Matching.Conditions;
        EXPECT_FALSE(f.PhaseAdvances || f.Emittances || f.BeamSizes) << c.Box;
        EXPECT_EQ(model.Lattice.UnitName[model.Condensed.CondensedFirstSlot + 24], BlankUnitName) << c.Box;
        window.PromptFinished();
    }
}

TEST(MinimisationWindow, ItsScaleHoldsTheBetaPeakInsideAQuadrupole)
{
    // A beam that grows into a focusing quadrupole peaks inside it, above its values at every unit end: the curves
    // follow the units, and the scale must hold what they show. Inside the quadrupole, with φ = √k·s,
    // β(s) = C²β0 − 2CSα0 + S²γ0, C = cos φ, S = sin φ / √k.
    const double k = 2, length = 1;
    Model model = kesta::test::ModelOf(
        {kesta::test::Drift("D1", 1), kesta::test::Quadrupole("Q", length, -k), kesta::test::Drift("D2", 0.2)});
    model.Start.TwissStartValues = {.BetaX = 2, .AlphaX = -6, .BetaZ = 5, .AlphaZ = 2};
    kesta::test::ComputeLineOptics(model);
    SetMode(model.State, Mode::NumericalMatching);
    PrepareMatchingTables(model.Matching, model.Lattice);
    const double b0 = model.Twiss.BetaX[2], a0 = model.Twiss.AlphaX[2], g0 = (1 + a0 * a0) / b0;
    double peak = 0, ends = 0;
    for (int i = 1; i < 1000; ++i) {
        const double phi = std::sqrt(k) * length * i / 1000, c = std::cos(phi), sn = std::sin(phi) / std::sqrt(k);
        peak = std::max(peak, c * c * b0 - 2 * c * sn * a0 + sn * sn * g0);
    }
    for (int u = 1; u <= 4; ++u) ends = std::max({ends, model.Twiss.BetaX[u], model.Twiss.BetaZ[u]});
    ASSERT_GT(peak, NiceScaleLimit(ends));  // a scale from the unit ends alone cuts the peak off

    Session session{.Model = model};
    Window window{session, "NUMERICAL MATCHING"};
    TMinimisationWindow minimisation{window, session, "MATCHING BY MINIMISATION", "MI", std::nullopt, window};
    minimisation.Setup();
    EXPECT_GE(minimisation.Upper.Scale, peak);
    EXPECT_LT(minimisation.Upper.Scale, 2 * peak);
}

// The In and Out rows read "Actual 4.001-5.14E-04", and a wanted beta of 123456789.123 ran into the alpha beside it
// as "123456789-5.14E-04", drawn condensed: every value keeps to its column with a blank before it, in the font of
// the rows.
TEST(MinimisationWindow, NeighbouringColumnsKeepABlankBetweenTheirValues)
{
    Model model = EnteredLine();
    PutTwissPoint(model.Twiss, MatchTargetSlot(model.Lattice, MatchPoint::Out),
                  {.BetaX = 123456789.123, .AlphaX = -5.14e-4, .BetaZ = -4.001, .AlphaZ = -2.64e-4});
    Session session{.Model = model};
    Window window{session, "NUMERICAL MATCHING"};
    TMinimisationWindow minimisation{window, session, "MATCHING BY MINIMISATION", "MI", std::nullopt, window};
    minimisation.Setup();
    QWidget* widget = platform::detail::NativeWidget(&minimisation);
    widget->setGeometry(0, 0, 1366, 768);
    widget->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    auto canvas = minimisation.Draw();
    canvas.Select(ScreenFont1);
    const double blank = canvas.TextWidth(" ");
    std::vector<std::pair<platform::Rect, double>> numbers;
    std::vector<std::string> texts;
    for (const auto& painted : platform::detail::PaintedTexts(minimisation)) {
        const std::string text = platform::detail::ToWindows1252(painted.Text);
        const auto value = ParseReal(text);
        if (!value || painted.Box.Top > 200) continue;  // the rows of values, above the plots
        numbers.emplace_back(painted.Box, *value);
        texts.push_back(text);
        EXPECT_LE(canvas.TextWidth(text) + blank, painted.Box.Width()) << text;
    }
    // Four columns leave room for the nine characters that a column has always held.
    EXPECT_NE(std::ranges::find(texts, "-5.14E-04"), texts.end());
    // The wanted values, in the last row, from left to right; each keeps two significant digits at the least.
    ASSERT_FALSE(numbers.empty());
    const int last = std::ranges::max(numbers, {}, [](const auto& n) { return n.first.Top; }).first.Top;
    std::erase_if(numbers, [last](const auto& n) { return n.first.Top != last; });
    std::ranges::sort(numbers, {}, [](const auto& n) { return n.first.Left; });
    const double wanted[] = {123456789.123, -5.14e-4, -4.001, -2.64e-4};
    ASSERT_GE(numbers.size(), std::size(wanted));
    for (std::size_t k = 0; k < std::size(wanted); ++k) {
        EXPECT_NEAR(numbers[k].second, wanted[k], 0.05 * std::abs(wanted[k])) << k;
        if (k > 0) {
            EXPECT_LE(numbers[k - 1].first.Right, numbers[k].first.Left) << k;
        }
    }
}

}  // namespace
}  // namespace kesta::ui
