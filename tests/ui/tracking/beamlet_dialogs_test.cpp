#include "ui/tracking/beamlet_dialogs.h"

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Typing;

const BeamletPosition Defaults{{1.23456789e-3, -2e-7}, {5e-4, 1e-5}, 5e-4};
const BeamletPosition Last{{0.01, 0.002}, {-0.003, 0.0004}, 0.002};

struct PositionCase {
    const char* Name;
    bool Injection;
    std::vector<testing::Step> Steps;
    BeamletPosition Expected;
};

class BeamletPositionTest : public ::testing::TestWithParam<PositionCase> {};

// The three choices: the defaults as edited (untouched fields exact), the estimate as shown to six decimals, the
// values entered last; and an injection's final z.
TEST_P(BeamletPositionTest, GivesTheChosenCentre)
{
    const PositionCase& row = GetParam();
    testing::Answers answers{row.Steps};
    const auto centre = AskBeamletPosition(nullptr, Defaults, Last, false, row.Injection);
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, row.Expected);
    EXPECT_EQ(answers.Captions().front(),
              row.Injection ? "BEAM POSITION AND VERTICAL PAINTING" : "POSITION OF BEAMLET");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BeamletPositionTest,
    ::testing::Values(
        PositionCase{"Defaults", false, {Pressing("OK")}, Defaults},
        PositionCase{"Edited", false, {Do({Typing(115, "0.25"), Pressing("OK")})}, {Defaults.X, {0.25, 1e-5}, 0.25}},
        PositionCase{"Estimate", false, {Do({Clicking(312), Pressing("OK")})}, {{1.235e-3, -0.0}, {5e-4, 1e-5}, 5e-4}},
        PositionCase{"Last", false, {Do({Clicking(313), Pressing("OK")})}, Last},
        PositionCase{"Painting", true, {Do({Typing(117, "0.007"), Pressing("OK")})}, {Defaults.X, Defaults.Z, 0.007}},
        PositionCase{"LastOfInjection", true, {Do({Clicking(313), Pressing("OK")})}, Last}),
    [](const auto& info) { return info.param.Name; });

// An injection offers no estimate; a text that is no number is refused, Retry keeps it, and Cancel gives nothing.
TEST(BeamletPositionTest, RefusesWhatIsNoNumber)
{
    std::string kept;
    testing::Answers answers{{Do({Typing(114, "1e-3x"), Pressing("OK")}), Pressing("Retry"), [&kept](QWidget& box) {
                                  kept = testing::EditText(box, 114);
                                  testing::Press(box, "Cancel");
                              }}};
    EXPECT_FALSE(AskBeamletPosition(nullptr, Defaults, Last, true, true));
    EXPECT_EQ(kept, "1e-3x");
    ASSERT_EQ(answers.Texts().size(), 3u);
    EXPECT_EQ(answers.Texts()[1], "Cannot decipher hor. posn/slope value(s)");
    EXPECT_EQ(answers.Unexpected(), 0);
}

// The four points come back named as corners, whatever order they were typed in; each field has its own text.
TEST(ExtractedSegmentTest, NamesTheCornersOfWhatWasTyped)
{
    const SegmentCorners start;
    testing::Answers answers{
        {Do({Typing(160, "0.004"), Typing(161, "-0.0001"), Typing(162, "0.006"), Typing(163, "0.0002"),
             Typing(164, "0.001"), Typing(165, "0.0003"), Typing(166, "0.002"), Typing(167, "-0.0002"),
             Typing(116, "0.00001"), Pressing("OK")})}};
    const auto segment = AskExtractedSegment(nullptr, start, {0.001, 0}, true);
    ASSERT_TRUE(segment);
    const SegmentCorners& c = segment->first;
    EXPECT_EQ(c.LeftUpper, (Coordinate{0.001, 0.0003}));
    EXPECT_EQ(c.LeftLower, (Coordinate{0.002, -0.0002}));
    EXPECT_EQ(c.RightUpper, (Coordinate{0.006, 0.0002}));
    EXPECT_EQ(c.RightLower, (Coordinate{0.004, -0.0001}));
    EXPECT_EQ(segment->second, (Coordinate{0.001, 0.00001}));
    EXPECT_EQ(answers.Captions().front(), "SLOW-EXTRACTED BEAM SEGMENT");
}

TEST(ExtractedSegmentTest, RefusesEachFieldByItsName)
{
    const std::pair<int, const char*> rows[] = {{162, "Cannot decipher hor. position value(s)"},
                                                {165, "Cannot decipher hor. slope value(s)"},
                                                {115, "Cannot decipher ver. posn/slope value(s)"}};
    for (const auto& [id, text] : rows) {
        testing::Answers answers{{Do({Typing(id, "?"), Pressing("OK")}), Pressing("Cancel")}};
        EXPECT_FALSE(AskExtractedSegment(nullptr, SegmentCorners{}, {}, false)) << id;
        ASSERT_EQ(answers.Texts().size(), 2u) << id;
        EXPECT_EQ(answers.Texts()[1], text) << id;
    }
}

}  // namespace
}  // namespace kesta::ui
