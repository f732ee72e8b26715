/*
 * Drives the magnet-bump and steering commands of the study window through scripted dialogs and
 * checks the orbit they leave in the model. The parameterised test builds its script from a table
 * row, runs the command, then reads the orbit slots at the targets, outside the bump and in the
 * other plane. Two further tests start from kicks already stored: one adds a bump to quadrupole
 * kicks, the other has its input refused. The script must exist before the command is called,
 * because the command asks its questions while it runs.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/entered_study.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

/// A bump typed into its dialog: the edits by id, and where it must reach its targets and vanish.
struct BumpCase {
    const char* Name;
    bool Ring;
    void (TStudyWindow::*Command)();
    bool Vertical;
    // The text also decides how it is typed: without a decimal point it is taken as a unit index
    // and resolved against the lattice, so a position or other real value must be written with
    // one, "0.0" and not "0".
    std::vector<std::pair<int, std::string>> Edits;  ///< unit indices counted back from the end if negative
    std::vector<std::pair<int, double>> Targets;     ///< unit, position [m]; negative units as above
    // A first kick that resolves to a higher unit than the last means a bump that runs through the
    // start of the ring.
    int FirstKick, LastKick;  ///< the orbit vanishes before the first and behind the last (0: the steering goes on)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const BumpCase& c, std::ostream* os)
{
    *os << c.Name;
}

int At(int unit, int n)
{
    // With n = 100, -3 gives 97 and 0 gives 100, so 0 means the last unit here and not the slot
    // behind it.
    return unit > 0 ? unit : n + unit;
}

class BumpCommandTest : public ::testing::TestWithParam<BumpCase> {};

TEST_P(BumpCommandTest, ReachesItsTargetAndVanishesOutside)
{
    const BumpCase& row = GetParam();
    Model model = Entered(row.Ring ? "fodo" : "line", row.Ring ? Mode::Ring : Mode::Line);
    const int n = model.Lattice.UnitCount;
    const bool ring = row.Ring;
    Session session{.Model = model};
    TStudyWindow window{session, ring ? "RINGS AND MATCHED SECTIONS" : "TRANSFER LINES"};

    std::vector<Step> typing;
    for (const auto& [id, text] : row.Edits) {
        // "-3" has no point and is typed as the resolved index, while "0.004" goes to the dialog
        // unchanged.
        const bool unit = text.find('.') == std::string::npos;
        typing.push_back(Typing(id, unit ? std::to_string(At(std::stoi(text), n)) : text));
    }
    if (row.Vertical) typing.push_back(Clicking(102));
    typing.push_back(Pressing("OK"));
    testing::Answers answers{{Do(typing)}};
    (window.*row.Command)();
    // A single caption means that the input was accepted: a fault message would have added a
    // second one.
    ASSERT_EQ(answers.Captions().size(), 1u);

    const auto& orbit = row.Vertical ? model.Orbit.OrbitZ : model.Orbit.OrbitX;
    const auto& other = row.Vertical ? model.Orbit.OrbitX : model.Orbit.OrbitZ;
    for (const auto& [unit, position] : row.Targets) {
        EXPECT_NEAR(orbit[At(unit, n)].Position, position, 1e-9) << "unit " << At(unit, n);
    }
    const int first = At(row.FirstKick, n);
    // The 0 has to be caught before At, which would turn it into n and demand a vanishing orbit at
    // slot n + 1, where the steered beam is still displaced.
    const int last = row.LastKick == 0 ? n + 1 : At(row.LastKick, n);
    for (int k = 1; k <= n + 1; ++k) {
        // Slot k = first still has to be zero and k = last is not tested. With n = 100, kicks from
        // 97 to 5 take the second form: slots 98 to 101 and 1 to 5 lie inside, and 6 to 97 must
        // vanish.
        const bool inside = first < last ? (k > first && k <= last) : (k > first || k <= last);
        if (!inside) {
            EXPECT_NEAR(orbit[k].Position, 0, 1e-9) << "unit " << k;
        }
        EXPECT_NEAR(other[k].Position, 0, 1e-9) << "unit " << k;
    }
    EXPECT_TRUE(model.Orbit.LinearOpticsOrbit);
    EXPECT_TRUE(model.State.ResultValid[ring ? Result::ClosedOrbit : Result::Trajectory]);
}

// The last argument makes the row's name part of the test's name, so names must be unique and hold
// only letters and digits. Targets hold positions alone, so the value typed into 107 in the rows
// with four and five magnets is not compared with the orbit.
INSTANTIATE_TEST_SUITE_P(
    Bumps, BumpCommandTest,
    ::testing::Values(
        BumpCase{"ThreeAcrossTheStartOfARing",
                 true,
                 &TStudyWindow::CMThreeMagnetBump,
                 false,
                 {{104, "-3"}, {105, "2"}, {106, "5"}, {107, "0.004"}, {108, "1"}},
                 {{1, 0.004}},
                 -3,
                 5},
        BumpCase{"FourVerticalInARing",
                 true,
                 &TStudyWindow::CMFourMagnetBump,
                 true,
                 {{104, "3"}, {105, "7"}, {106, "-0.002"}, {107, "0.0001"}, {108, "11"}, {109, "17"}, {110, "23"}},
                 {{11, -0.002}},
                 3,
                 23},
        BumpCase{"FiveInARing",
                 true,
                 &TStudyWindow::CMFiveMagnetBump,
                 false,
                 {{104, "3"},
                  {105, "7"},
                  {106, "0.003"},
                  {107, "0.0"},
                  {108, "10"},
                  {109, "17"},
                  {110, "0.001"},
                  {111, "20"},
                  {112, "27"},
                  {113, "33"}},
                 {{10, 0.003}, {20, 0.001}},
                 3,
                 33},
        BumpCase{"ThreeVerticalInALine",
                 false,
                 &TStudyWindow::CMThreeMagnetBump,
                 true,
                 {{104, "2"}, {105, "4"}, {106, "7"}, {107, "0.005"}, {108, "5"}},
                 {{5, 0.005}},
                 2,
                 7},
        BumpCase{"SteeringInALine",
                 false,
                 &TStudyWindow::CMTwoMagnetSteering,
                 false,
                 {{104, "2"}, {105, "4"}, {106, "0.002"}, {107, "0.0"}, {108, "6"}},
                 {{6, 0.002}},
                 2,
                 0}),
    [](const auto& info) { return std::string{info.param.Name}; });

TEST(BumpCommands, AddedToQuadrupoleKicksPurgesThemWithANotice)
{
    Model model = Entered("fodo", Mode::Ring);
    const int n = model.Lattice.UnitCount;
    model.Orbit.KickArray[9] = {0.5, 0.2};
    SetResultValid(model, Result::QuadrupoleKicks);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    // No numbers are typed, so the bump comes from the values that the dialog proposes; the second
    // OK answers the notice.
    testing::Answers answers{{Do({Clicking(110), Pressing("OK")}), Pressing("OK")}};
    window.CMThreeMagnetBump();
    ASSERT_EQ(answers.Captions().size(), 2u);
    EXPECT_EQ(answers.Captions()[1], "KICKS PURGED");
    EXPECT_EQ(model.Orbit.KickArray[9], Kick{});
    EXPECT_FALSE(model.State.ResultValid[Result::QuadrupoleKicks]);
    EXPECT_NEAR(model.Orbit.OrbitX[2].Position, 0.01, 1e-9);
    // The proposed bump ends at unit 3. The orbit must vanish from slot 4 on, which also shows
    // that the kick of 0.5 at unit 9 no longer acts.
    for (int k = 4; k <= n; ++k) EXPECT_NEAR(model.Orbit.OrbitX[k].Position, 0, 1e-9) << k;
}

TEST(BumpCommands, RefusedInputIsOfferedForRetryAndTooFewUnitsChangeNothing)
{
    Model model = Entered("fodo", Mode::Ring);
    model.Orbit.KickArray[9] = {1e-3, 2e-3};
    SetResultValid(model, Result::DipoleKicks);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    // The reference on the last kick, then a kick outside the lattice, then Cancel.
    testing::Answers answers{{Do({Typing(108, "3"), Pressing("OK")}), Pressing("Retry"),
                              Do({Typing(108, "2"), Typing(106, "99999"), Pressing("OK")}), Pressing("Cancel")}};
    window.CMThreeMagnetBump();
    // Dialog and fault alternate in the record, so the faults stand at 1 and 3.
    ASSERT_EQ(answers.Texts().size(), 4u);
    EXPECT_EQ(answers.Captions()[1], "INPUT ERROR");
    EXPECT_EQ(answers.Texts()[1], "The reference point at which the bump height is given is outside the bump!");
    EXPECT_EQ(answers.Texts()[3], "A bump index is outside lattice");
    // The kicks stored beforehand must survive both refusals and the Cancel.
    EXPECT_EQ(model.Orbit.KickArray[9], (Kick{1e-3, 2e-3}));

    model.Lattice.UnitCount = 4;
    testing::Answers none{{}};
    window.CMFourMagnetBump();
    ASSERT_EQ(none.Texts().size(), 1u);
    EXPECT_EQ(none.Texts()[0], "There are too few units in the lattice for this request.");
}

}  // namespace
}  // namespace kesta::ui
