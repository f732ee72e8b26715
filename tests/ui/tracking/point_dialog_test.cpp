/*
 * Runs the dialog that asks for a point's coordinates against scripted answers, with no user
 * present. The tests queue their replies before calling AskPointCoordinates, since the call
 * returns only once its boxes are answered, and each reply serves one box in order. They then
 * compare the point and colour, passed by reference, with the starting values to tell what was
 * written from what was left alone.
 */
#include "ui/tracking/point_dialog.h"

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "support/case_names.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Typing;

// These values are compared exactly: 1.0 / 3 has no finite decimal form, so an angle written back
// from rounded text would differ from it.
const TrackStart Given{.X = {3e-5, 1.0 / 3}, .Z = {-0.002, 0}, .MomentumDeviation = 0.001};
// Neither the yellow of the start nor the red picked below, so a colour still equal to it was
// never written.
constexpr platform::Color Unset = platform::Rgb(0x123456);

// Fields left alone give back the values passed in, even where four decimals show nothing of them.
TEST(PointDialogTest, GivesWhatWasTypedAndKeepsWhatWasNot)
{
    TrackStart point = Given;
    platform::Color colour = Unset;
    testing::Answers answers{{Do({Typing(102, "0.5"), Clicking(108), Pressing("OK")})}};
    ASSERT_TRUE(AskPointCoordinates(nullptr, point, colour));
    EXPECT_EQ(point.X.Position, 3e-5);
    EXPECT_EQ(point.X.Angle, 0.5);
    EXPECT_EQ(point.Z.Position, -0.002);
    EXPECT_EQ(point.MomentumDeviation, 0.001);
    EXPECT_EQ(colour, platform::Rgb(0xff0000));
    EXPECT_EQ(answers.Captions().front(), "ENTER  COORDINATES OF A POINT/PARTICLE");
}

TEST(PointDialogTest, YellowIsChosenAtTheStart)
{
    TrackStart point = Given;
    platform::Color colour = Unset;
    testing::Answers answers{{Pressing("OK")}};
    ASSERT_TRUE(AskPointCoordinates(nullptr, point, colour));
    EXPECT_EQ(colour, platform::Rgb(0xffff00));
}

struct DeviationCase {
    const char* Typed;
    bool Accepted;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its text instead
// of its bytes.
void PrintTo(const DeviationCase& c, std::ostream* os)
{
    *os << '"' << c.Typed << '"';
}

class PointDeviationTest : public ::testing::TestWithParam<DeviationCase> {};

// A momentum deviation within ±1 is taken; one beyond it, or text that is no number, is refused with its own text,
// Retry shows what was typed, and Cancel then leaves everything as it was.
TEST_P(PointDeviationTest, IsWithinOneOrRefused)
{
    const DeviationCase& row = GetParam();
    TrackStart point = Given;
    platform::Color colour = Unset;
    std::string kept;
    // An accepted row uses only the first reply. A refused one uses all four: the dialog, its
    // refusal, the dialog again with the text unchanged, and the second refusal, which Cancel
    // ends.
    testing::Answers answers{{Do({Typing(105, row.Typed), Pressing("OK")}), Pressing("Retry"),
                              [&kept](QWidget& box) {
                                  kept = testing::EditText(box, 105);
                                  testing::Press(box, "OK");
                              },
                              Pressing("Cancel")}};
    const bool ok = AskPointCoordinates(nullptr, point, colour);
    EXPECT_EQ(ok, row.Accepted);
    if (row.Accepted) {
        EXPECT_EQ(answers.Captions().size(), 1u);
        return;
    }
    EXPECT_EQ(kept, row.Typed);
    EXPECT_EQ(answers.Captions()[1], "NO ACTION");
    // The other refused rows, 1.0001 and -1.0001, are read as numbers and fail on their size.
    const bool number = std::string_view{row.Typed} != "0.0x1";
    EXPECT_EQ(answers.Texts()[1], number ? "Momentum deviation (dp/p) too large"
                                         : "Cannot decipher a co-ordinate value or the momentum deviation.");
    EXPECT_EQ(point.X, Given.X);
    EXPECT_EQ(point.MomentumDeviation, Given.MomentumDeviation);
    EXPECT_EQ(colour, Unset);
}

// Both bounds belong to the range: 1 and -1 pass, and 0.0001 more is refused. CaseName is applied
// because GoogleTest takes only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Edges, PointDeviationTest,
                         ::testing::Values(DeviationCase{"1", true}, DeviationCase{"-1", true},
                                           DeviationCase{"1.0001", false}, DeviationCase{"-1.0001", false},
                                           DeviationCase{"0.0x1", false}),
                         [](const auto& info) { return "Typed" + kesta::test::CaseName(info.param.Typed); });

TEST(PointDialogTest, CancelChangesNothing)
{
    TrackStart point = Given;
    platform::Color colour = Unset;
    // A field and a control are both changed before Cancel, so values stored while the dialog is
    // still open would show up below.
    testing::Answers answers{{Do({Typing(101, "7"), Clicking(112), Pressing("Cancel")})}};
    EXPECT_FALSE(AskPointCoordinates(nullptr, point, colour));
    EXPECT_EQ(point.X, Given.X);
    EXPECT_EQ(colour, Unset);
}

}  // namespace
}  // namespace kesta::ui
