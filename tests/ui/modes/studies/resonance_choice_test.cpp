/*
 * Drives the resonance dialogs through scripted answers and checks the harmonics they hand back.
 * Each step of an Answers list serves one box, in the order the boxes open, so the list has to
 * match the calls that follow it. A confirmed dialog gives a value, a cancelled one an empty
 * result.
 */
#include "ui/modes/studies/resonance_choice.h"

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Typing;

// With tunes 4.31 and 3.78 the nearest resonances are Qx − Qz = 1 and Qx + Qz = 8.
TEST(ResonanceChoiceTest, PresetsAreTheNearestResonances)
{
    // Declared ahead of the answers because their steps write into it by reference. The first box
    // adds one entry and the second two, hence three expected strings.
    std::vector<std::string> shown;
    testing::Answers answers{{[&shown](QWidget& box) {
                                  shown.push_back(testing::EditText(box, 101));
                                  testing::Press(box, "OK");
                              },
                              [&shown](QWidget& box) {
                                  shown.push_back(testing::EditText(box, 101));
                                  shown.push_back(testing::EditText(box, 102));
                                  testing::Press(box, "OK");
                              }}};
    const auto single = AskDiffResonance(nullptr, 4.31, 3.78);
    const auto both = AskSumDiffResonances(nullptr, 4.31, 3.78);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "8"}));
    ASSERT_TRUE(single && both);
    EXPECT_EQ(single->Harmonic, 1);
    EXPECT_FALSE(single->Summed);
    EXPECT_EQ(both->Difference.Harmonic, 1);
    EXPECT_EQ(both->Sum.Harmonic, 8);
    EXPECT_EQ(answers.Captions()[1], "2ND ORDER SUM AND DIFF. COUPLING RESONANCES");
}

TEST(ResonanceChoiceTest, HalvesRoundAwayFromZero)
{
    // 0.25 − 2.75 is exactly −2.5 in binary, so this is a true tie: rounding half up or half to
    // even would give −2.
    testing::Answers answers{{Pressing("OK")}};
    EXPECT_EQ(AskDiffResonance(nullptr, 0.25, 2.75)->Harmonic, -3);  // −2.5
}

// The summed mode keeps the preset, whatever the field holds; the single mode reads it.
TEST(ResonanceChoiceTest, EachColumnIsSingleOrSummed)
{
    // The "x" in field 101 goes unread because 104 switches that column to summed, which leaves
    // the preset, 0.53 rounded to 1.
    testing::Answers answers{{Do({Typing(101, "x"), Clicking(104), Typing(102, "-6"), Pressing("OK")})}};
    const auto both = AskSumDiffResonances(nullptr, 4.31, 3.78);
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->Difference.Summed);
    EXPECT_EQ(both->Difference.Harmonic, 1);
    EXPECT_FALSE(both->Sum.Summed);
    EXPECT_EQ(both->Sum.Harmonic, -6);
}

TEST(ResonanceChoiceTest, AnUnreadableConstantIsAFaultToRetry)
{
    // The first call uses three steps: 1.5 is no whole number, Retry reopens the dialog, and 2 is
    // accepted. The last two steps belong to the second call, where Cancel on the message ends it
    // without a value.
    testing::Answers answers{{Do({Typing(101, "1.5"), Pressing("OK")}), Pressing("Retry"),
                              Do({Typing(101, "2"), Pressing("OK")}), Do({Typing(102, "z"), Pressing("OK")}),
                              Pressing("Cancel")}};
    const auto single = AskDiffResonance(nullptr, 4.31, 3.78);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->Harmonic, 2);
    EXPECT_EQ(answers.Texts()[1], "Cannot decipher resonance # value(s)");
    EXPECT_FALSE(AskSumDiffResonances(nullptr, 4.31, 3.78));
    EXPECT_TRUE(answers.AllTaken());
}

}  // namespace
}  // namespace kesta::ui
