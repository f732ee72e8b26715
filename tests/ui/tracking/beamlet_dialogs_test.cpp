#include "ui/tracking/beamlet_dialogs.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>
#include <map>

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

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.Name;
}

class BeamletPositionTest : public ::testing::TestWithParam<PositionCase> {};

// The three choices: the defaults as edited (untouched fields exact), the estimate as shown, the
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
        // A slope that six decimals would show as zero is shown, and taken, as -2.00E-07.
        PositionCase{"Estimate", false, {Do({Clicking(312), Pressing("OK")})}, {{1.235e-3, -2e-7}, {5e-4, 1e-5}, 5e-4}},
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

const BeamDistributionEntry Beam{.EmittanceH = 1.23456e-1,
                                 .EmittanceV = 2.5,
                                 .MomentumDeviation = 3e-5,
                                 .Beamlets = 2,
                                 .SigmasH = 2.2360679,
                                 .SigmasV = 3,
                                 .Colour = 4,
                                 .At = {.BetaX = 14.77456789, .AlphaX = -2.08, .BetaZ = 4.11, .AlphaZ = 0.63}};

BeamDistributionEntry With(BeamDistributionKind kind, double sigmasH, double sigmasV)
{
    BeamDistributionEntry e = Beam;
    e.Kind = kind, e.SigmasH = sigmasH, e.SigmasV = sigmasV;
    return e;
}

/// Which of the kind's fields are on show once a kind is clicked.
std::map<int, bool> ShownFields(QWidget& box)
{
    std::map<int, bool> shown;
    for (const int id : {101, 102, 103, 112, 136, 142, 151, 144}) {
        const auto* widget = box.findChild<QWidget*>(QString::number(id));
        shown[id] = widget != nullptr && widget->isVisible();
    }
    return shown;
}

struct KindCase {
    const char* Name;
    int Button;
    bool Injection;
    std::vector<int> Shown;
    BeamDistributionEntry Expected;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.Name;
}

class BeamDistributionTest : public ::testing::TestWithParam<KindCase> {};

// Each kind shows its own truncation, and the emittance fields; an injection never shows dp/p and beamlets, yet gives
// back their exact defaults. The Gaussian kinds cut both planes at the truncation, a segment the vertical only.
TEST_P(BeamDistributionTest, ShowsAndReadsTheFieldsOfTheKind)
{
    const KindCase& row = GetParam();
    std::map<int, bool> before, after;
    testing::Answers answers{{[&](QWidget& box) {
        before = ShownFields(box);
        testing::Click(box, row.Button);
        after = ShownFields(box);
        if (const int truncation = row.Button == 134 ? 136 : row.Button == 140 ? 142 : row.Button == 143 ? 151 : 0) {
            testing::Type(box, truncation, "2.5");
        }
        testing::Press(box, "Continue");
    }}};
    const auto entry = AskBeamDistribution(nullptr, Beam, row.Injection, 5000);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, row.Expected);
    std::map<int, bool> expected;
    for (const auto& [id, on] : before) {
        EXPECT_FALSE(on) << id << " before a kind is chosen";
        expected[id] = std::find(row.Shown.begin(), row.Shown.end(), id) != row.Shown.end();
    }
    EXPECT_EQ(after, expected);
    EXPECT_EQ(answers.Captions().front(),
              row.Injection ? "Beam for multi-turn injection" : "INPUT OF MONO-ENERGETIC BEAMLETS");
}

using Kind = BeamDistributionKind;
INSTANTIATE_TEST_SUITE_P(
    Kinds, BeamDistributionTest,
    ::testing::Values(
        KindCase{"Uniform", 131, false, {101, 102, 103, 112}, With(Kind::UniformCorrelated, 2.2360679, 3)},
        KindCase{"GaussianCorrelated", 134, false, {101, 102, 103, 112, 136}, With(Kind::GaussianCorrelated, 2.5, 2.5)},
        KindCase{
            "GaussianUncorrelated", 140, false, {101, 102, 103, 112, 142}, With(Kind::GaussianUncorrelated, 2.5, 2.5)},
        KindCase{"Segment", 143, false, {144, 102, 103, 112, 151}, With(Kind::ExtractedSegment, 2.2360679, 2.5)},
        KindCase{"Injection", 140, true, {101, 102, 142}, With(Kind::GaussianUncorrelated, 2.5, 2.5)}),
    [](const auto& info) { return info.param.Name; });

// The two groups frame one choice: the kind clicked last is the one read, whichever group holds it.
TEST(BeamDistributionTest, TheGroupsHoldOneChoice)
{
    testing::Answers answers{{Do({Clicking(143), Clicking(134), Pressing("Continue")})}};
    const auto entry = AskBeamDistribution(nullptr, Beam, false, 5000);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Kind, Kind::GaussianCorrelated);
}

// A beamlet count out of range is refused with its own box; Retry keeps the typed texts but no kind, so Continue
// then gives nothing. Beamlets beyond the room left are refused as well, and no kind at all gives nothing at once.
TEST(BeamDistributionTest, RefusesBeamletCountsAndRetriesWithNoKind)
{
    for (const char* count : {"0", "51", "-3"}) {
        std::string kept;
        bool chosen = true;
        testing::Answers answers{
            {Do({Clicking(137), Typing(112, count), Pressing("Continue")}), Pressing("Retry"), [&](QWidget& box) {
                 kept = testing::EditText(box, 112);
                 chosen = false;
                 for (const int id : {131, 134, 137, 140, 143}) {
                     chosen |= box.findChild<QAbstractButton*>(QString::number(id))->isChecked();
                 }
                 testing::Press(box, "Continue");
             }}};
        EXPECT_FALSE(AskBeamDistribution(nullptr, Beam, false, 5000)) << count;
        ASSERT_EQ(answers.Texts().size(), 3u) << count;
        EXPECT_EQ(answers.Texts()[1], "No. of beamlets is either too large or zero or negative.") << count;
        EXPECT_EQ(kept, count);
        EXPECT_FALSE(chosen) << count;
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    testing::Answers full{{Do({Clicking(131), Pressing("Continue")}), Pressing("Cancel")}};
    EXPECT_FALSE(AskBeamDistribution(nullptr, Beam, false, 199));
    ASSERT_EQ(full.Texts().size(), 2u);
    EXPECT_EQ(full.Texts()[1], "Memory limitation");
}

}  // namespace
}  // namespace kesta::ui
