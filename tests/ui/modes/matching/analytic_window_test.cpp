#include "ui/modes/matching/analytic_window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/matching/analytic_solutions.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "platform/window.h"
#include "ui/common/commands.h"
#include "ui/modes/matching/analytic_dialogs.h"
#include "ui/tables/solution_pages.h"

namespace kesta::ui {
namespace {

using testing::Answers;
using testing::Do;
using testing::Pressing;
using testing::Typing;

/// The window with its double-click within reach, as the table's panes reach it.
class Window : public TAnalyticMatchingWindow {
public:
    using TAnalyticMatchingWindow::DoubleClick;
    using TAnalyticMatchingWindow::TAnalyticMatchingWindow;
};

/// The model as the main window's "Analytic matching..." leaves it.
Model EnteredModel()
{
    Model model;
    SetMode(model.State, Mode::AnalyticMatching);
    model.State.DisplayKind = DisplayKind::AnalyticInputPage;
    return model;
}

bool Enabled(const Window& window, auto command)
{
    return window.IsCommandEnabled(static_cast<int>(command));
}

/// Everything a command of the mode may write.
struct Memory {
    explicit Memory(const Model& m)
        : Lattice{m.Lattice},
          Twiss{m.Twiss},
          Survey{m.Survey},
          Valid{m.State.ResultValid},
          Checked{m.State.LatticeCheckedOk},
          Kind{m.State.DisplayKind}
    {
        for (int k = 1; k <= 300; ++k) Matrices.push_back(m.UnitMatrix[k]);
    }
    bool operator==(const Memory&) const = default;

    kesta::Lattice Lattice;
    kesta::Twiss Twiss;
    kesta::Survey Survey;
    ResultFlags Valid;
    bool Checked;
    DisplayKind Kind;
    std::vector<Matrix6> Matrices;
};

void PutCursor(TableView& view, int row, int column)
{
    view.CursorRow = view.AnchorRow = row;
    view.CursorColumn = view.AnchorColumn = column;
}

/// The window as the mode begins, on the module page with an empty memory.
class AnalyticWindow : public ::testing::Test {
protected:
    /// The doublet with the conditions that the dialog offers.
    void RunDoublet()
    {
        Answers answers{{Pressing("OK")}};
        window.CMDoublet();
    }
    /// A double click on a page cell, with the boxes that it opens answered.
    void DoubleClickOn(int row, int column, std::vector<testing::Step> steps = {})
    {
        PutCursor(session.View, row, column);
        Answers answers{steps};
        window.DoubleClick(TablePane::Body, false);
        captions = answers.Captions();
        texts = answers.Texts();
    }

    Model model = EnteredModel();
    Session session{.Model = model};
    Window window{session, "ANALYTIC MATCHING"};
    std::vector<std::string> captions, texts;
};

/// Each fault of the search dialog is told in its own words; Cancel then leaves the conditions as they were.
TEST(AnalyticDialogs, TheSearchDialogRefusesEachFaultInTurn)
{
    struct Case {
        int Id;
        const char* Typed;
        const char* Told;
    };
    const Case cases[] = {
        {103, "abc", "Cannot decipher Twiss entry value(s)"},
        {101, "0", "Beta-x and beta-z value(s) must be >0"},
        {108, "?", "Cannot decipher Twiss exit value(s)"},
        {107, "-1", "Beta-x and beta-z value(s) must be >0"},
        {112, "", "Cannot decipher phase or step value(s)"},
        {111, "-0.01", "Phase value(s) must not be <0"},
        {110, "0", "Step value(s) must be >0"},
    };
    for (const Case& c : cases) {
        Model model;
        PutAnalyticBoundaryConditions(model, DefaultAnalyticBoundaryConditions(MultipletKind::Doublet));
        const AnalyticBoundaryConditions before = GetAnalyticBoundaryConditions(model);
        Answers answers{{Do({Typing(c.Id, c.Typed), Pressing("OK")}), Pressing("Cancel")}};
        EXPECT_FALSE(RunSearchConditionsDialog(nullptr, model)) << c.Id;
        ASSERT_EQ(answers.Texts().size(), 2u);
        EXPECT_EQ(answers.Texts()[1], c.Told) << c.Id;
        EXPECT_EQ(GetAnalyticBoundaryConditions(model), before) << c.Id;
    }
}

/// The searches may start at a phase of 0; the exact kinds may not, and a first drift must be longer than 0 while
/// a first lens may have any strength.
TEST(AnalyticDialogs, TheLimitsOfPhaseDriftAndLensDifferByKind)
{
    Model model;
    PutAnalyticBoundaryConditions(model, DefaultAnalyticBoundaryConditions(MultipletKind::Doublet));
    {
        Answers answers{{Do({Typing(109, "0"), Typing(111, "0"), Pressing("OK")})}};
        ASSERT_TRUE(RunSearchConditionsDialog(nullptr, model));
        EXPECT_EQ(GetAnalyticBoundaryConditions(model).MinMuX, 0);
    }
    struct Case {
        MultipletKind Kind;
        int Id;
        const char* Typed;
        const char* Told;  ///< none: accepted
    };
    const Case cases[] = {
        {MultipletKind::TripletB, 114, "0", "Phase value(s) must not be <0"},
        {MultipletKind::TripletB, 112, "0", "Length value(s) must be >0"},
        {MultipletKind::TripletB, 113, "-1", "Steps value(s) must be >0"},
        {MultipletKind::QuadrupletA, 112, "-0.5", nullptr},
        {MultipletKind::QuadrupletA, 112, "x", "Cannot decipher int.grad. or step value(s)"},
        {MultipletKind::TripletC, 112, "x", "Cannot decipher length or step value(s)"},
        {MultipletKind::QuadrupletB, 113, "0", "Step value(s) must be >0"},
    };
    for (const Case& c : cases) {
        Model m;
        PutAnalyticBoundaryConditions(m, DefaultAnalyticBoundaryConditions(c.Kind));
        const bool both = MatchesBothDispersions(c.Kind);
        std::vector<testing::Step> steps{Do({Typing(c.Id, c.Typed), Pressing("OK")})};
        steps.push_back(c.Told ? Pressing("Cancel") : Pressing("OK"));
        if (!c.Told && both) steps.push_back(Pressing("OK"));
        Answers answers{steps};
        const bool accepted = both ? RunDispersionXZConditionsDialog(nullptr, m, c.Kind)
                                   : RunDispersionXConditionsDialog(nullptr, m, c.Kind);
        EXPECT_EQ(accepted, c.Told == nullptr) << c.Id << " " << c.Typed;
        if (c.Told) {
            ASSERT_EQ(answers.Texts().size(), 2u);
            EXPECT_EQ(answers.Texts()[1], c.Told);
        } else {
            EXPECT_EQ(GetAnalyticBoundaryConditions(m).MinG1, -0.5);
        }
    }
}

/// An exit dispersion of 0 leaves the two slopes ±√(H/β2); the second is taken when chosen. One too large for the
/// invariant becomes the largest possible, positive even where a negative one was typed, and stays on Cancel.
TEST(AnalyticDialogs, TheExitSlopeKeepsTheEntryInvariant)
{
    Model model;
    AnalyticBoundaryConditions c = DefaultAnalyticBoundaryConditions(MultipletKind::TripletB);
    c.Exit.Dx = 0;
    c.Exit.AlphaX = 0.7;
    PutAnalyticBoundaryConditions(model, c);
    const TwissPoint& in = c.Entry;
    const double gamma = (1 + in.AlphaX * in.AlphaX) / in.BetaX;
    const double invariant = gamma * in.Dx * in.Dx + 2 * in.AlphaX * in.Dx * in.DDx + in.BetaX * in.DDx * in.DDx;
    {
        Answers answers{{Do({testing::Clicking(304), Pressing("OK")})}};
        ASSERT_TRUE(ChooseExitSlope(nullptr, model, Plane::Horizontal));
        EXPECT_NEAR(GetAnalyticBoundaryConditions(model).Exit.DDx, std::sqrt(invariant / c.Exit.BetaX), 1e-12);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"DISPERSION INVARIANT"});
    }
    c.Exit.Dx = -100;
    PutAnalyticBoundaryConditions(model, c);
    Answers answers{{Pressing("Cancel")}};
    EXPECT_FALSE(ChooseExitSlope(nullptr, model, Plane::Horizontal));
    EXPECT_NEAR(GetAnalyticBoundaryConditions(model).Exit.Dx, std::sqrt(c.Exit.BetaX * invariant), 1e-12);
}

/// A press on a page names the grid's cells only: the axis row counts as the lowest row, a two-root page takes a
/// press above its rows as its upper one, and a press below the grid names none.
TEST(SolutionPages, APressNamesACellOfTheGridOrNone)
{
    const int w = 68, h = 22;  // a cell on the 1024-wide screen
    struct Case {
        MultipletKind Kind;
        int X, Y;
        std::optional<PageCell> Cell;
    };
    const Case cases[] = {
        {MultipletKind::Doublet, w + 5, 5, PageCell{1, 2}},
        {MultipletKind::Doublet, 5, 8 * h + 5, PageCell{9, 2}},
        {MultipletKind::Doublet, 9 * w + 5, 9 * h + 5, PageCell{9, 10}},
        {MultipletKind::Doublet, 20 * w, 4 * h + 5, PageCell{5, 10}},
        {MultipletKind::Doublet, 3 * w, 10 * h + 5, std::nullopt},
        {MultipletKind::TripletC, 2 * w + 5, 5, PageCell{8, 3}},
        {MultipletKind::QuadrupletB, 2 * w + 5, 8 * h + 5, PageCell{9, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(SolutionCellAt(c.Kind, c.X, c.Y), c.Cell) << c.X << "," << c.Y;
}

/// The doublet's defaults: ten cells with a module, the cursor on the smallest mismatch; the cell text is the value
/// in full, and a mark stands as it is.
TEST_F(AnalyticWindow, TheDoubletPageProposesItsBestCell)
{
    RunDoublet();
    EXPECT_EQ(model.State.DisplayKind, DisplayKind::DoubletSolutions);
    EXPECT_EQ(model.State.ActionCode, "DB");
    int valid = 0;
    for (int slot = 201; slot <= 281; ++slot) valid += SolutionMarkAt(model, slot) == SolutionMark::Valid;
    EXPECT_EQ(valid, 10);
    const TableView& view = session.View;
    const std::string best = FormatCellSolution(model, MultipletKind::Doublet, view.CursorRow, view.CursorColumn);
    EXPECT_EQ(best.size(), 17u);
    EXPECT_EQ(best.substr(best.find_first_not_of(' '), 6), "0.1241");
    EXPECT_EQ(FormatCellSolution(model, MultipletKind::Doublet, 9, 10), "i");
    EXPECT_FALSE(Enabled(window, AnalyticCommand::ChooseAnotherSolution));
    EXPECT_FALSE(Enabled(window, Command::SaveAs));
}

// A doublet search with steps of 0.0001 rad labelled all nine rows and all nine columns "0.800": the labels take
// the decimals that tell the steps apart.
TEST_F(AnalyticWindow, FineStepsLabelTheRowsAndColumnsApart)
{
    {
        Answers answers{{Do(
            {Typing(109, "0.8"), Typing(110, "0.0001"), Typing(111, "0.8"), Typing(112, "0.0001"), Pressing("OK")})}};
        window.CMDoublet();
    }
    ASSERT_EQ(model.State.DisplayKind, DisplayKind::DoubletSolutions);
    platform::Window page{"PAGE", 768};
    auto canvas = page.Draw();
    PaintSolutionPage(canvas, model, session.View, MultipletKind::Doublet);
    std::vector<std::string> labels;
    for (const auto& painted : platform::detail::PaintedTexts(page)) {
        const std::string text = platform::detail::ToWindows1252(painted.Text);
        if (const auto value = ParseReal(text); value && std::abs(*value - 0.8004) < 0.0005) labels.push_back(text);
    }
    ASSERT_EQ(labels.size(), 18u);  // nine rows and nine columns
    for (int k = 0; k < 9; ++k) {
        const std::string step = fmt::format("{:.4f}", 0.8 + 0.0001 * k);
        EXPECT_EQ(std::ranges::count(labels, step), 2) << step;
    }
}

/// A cell without a module and a double click outside a page's grid change nothing; nor does a double click on the
/// module page, where no page is shown.
TEST_F(AnalyticWindow, NoSolutionLeavesTheMemoryBitForBit)
{
    RunDoublet();
    const Memory before{model};
    for (const auto& [row, column] : {std::pair{9, 10}, std::pair{10, 3}, std::pair{1, 1}, std::pair{24, 7}}) {
        DoubleClickOn(row, column, {Pressing("OK")});
        EXPECT_EQ(texts, std::vector<std::string>{"No solution"}) << row << "," << column;
        EXPECT_TRUE(Memory{model} == before) << row << "," << column;
    }
    // The best cell's slot, named from the module page, builds nothing.
    model.State.DisplayKind = DisplayKind::AnalyticInputPage;
    PutCursor(session.View, 5, 2);
    const Memory page{model};
    DoubleClickOn(5, 2);
    EXPECT_TRUE(captions.empty());
    EXPECT_TRUE(Memory{model} == page);
}

/// A cell with a module makes it the lattice and shows its Twiss table; "Choose another solution..." shows the page
/// again without a dialog, the cursor on the best cell and the lattice's commands greyed.
TEST_F(AnalyticWindow, AModuleIsBuiltAndAnotherMayBeChosen)
{
    RunDoublet();
    const PageCell best{session.View.CursorRow, session.View.CursorColumn};
    DoubleClickOn(3, 3);
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Twiss));
    EXPECT_EQ(model.Lattice.UnitCount, 5);
    EXPECT_EQ(model.Header.LatticeName, "TLModule");
    EXPECT_TRUE(model.State.LatticeCheckedOk);
    for (const Result r : {Result::Lattice, Result::Matrices, Result::Twiss}) EXPECT_TRUE(model.State.ResultValid[r]);
    for (const auto command : {Command::SaveAs, Command::TableTwiss, Command::GraphTwiss, Command::PrintDisplay}) {
        EXPECT_TRUE(Enabled(window, command));
    }
    ASSERT_TRUE(Enabled(window, AnalyticCommand::ChooseAnotherSolution));

    Answers none{std::vector<testing::Step>{}};
    window.Perform(static_cast<Command>(AnalyticCommand::ChooseAnotherSolution));
    EXPECT_EQ(none.Captions().size(), 0u);
    EXPECT_EQ(model.State.DisplayKind, DisplayKind::DoubletSolutions);
    EXPECT_EQ((PageCell{session.View.CursorRow, session.View.CursorColumn}), best);
    EXPECT_FALSE(Enabled(window, Command::SaveAs));
    EXPECT_FALSE(Enabled(window, Command::TableLatticeElements));
}

/// A kind's second run offers what its first took; another kind in between brings its defaults back. A Cancel after
/// a first run's reset leaves nothing that could be saved.
TEST_F(AnalyticWindow, EachKindKeepsItsConditionsUntilAnotherRuns)
{
    {
        Answers answers{{Do({Typing(105, "30"), Pressing("OK")})}};
        window.CMDoublet();
    }
    DoubleClickOn(5, 2, {Pressing("OK")});
    ASSERT_TRUE(model.State.LatticeCheckedOk);
    {
        Answers answers{{Pressing("Cancel")}};
        window.CMDoublet();
    }
    EXPECT_EQ(GetAnalyticBoundaryConditions(model).Exit.BetaX, 30);
    {
        Answers answers{{Pressing("Cancel")}};
        window.CMTripletA();
    }
    EXPECT_EQ(model.State.DisplayKind, DisplayKind::AnalyticInputPage);
    EXPECT_FALSE(model.State.LatticeCheckedOk);
    EXPECT_FALSE(model.State.ResultValid[Result::Lattice]);
    EXPECT_FALSE(Enabled(window, Command::SaveAs));
    EXPECT_EQ(GetAnalyticBoundaryConditions(model), GetAnalyticBoundaryConditions([] {
                  Model fresh;
                  PutAnalyticBoundaryConditions(fresh, DefaultAnalyticBoundaryConditions(MultipletKind::TripletA));
                  return fresh;
              }()));
    {
        Answers answers{{Pressing("Cancel")}};
        window.CMDoublet();
    }
    EXPECT_EQ(GetAnalyticBoundaryConditions(model).Exit.BetaX, 34.35);
}

}  // namespace
}  // namespace kesta::ui
