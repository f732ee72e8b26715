/*
 * Scripts a user's answers to the kick error dialog and checks what AskErrorSettings stores. Each
 * test queues its typing and presses in Answers before the call, because the dialog opens and
 * closes inside it. The last argument selects random errors when true and systematic ones when
 * false.
 */
#include "ui/modes/kick/error_dialogs.h"

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

using testing::Do;
using testing::Pressing;
using testing::Typing;

TEST(ErrorDialogs, RandomSigmasAreKeptAsMagnitudesAndTheSeriesNameAsTyped)
{
    KickErrorSettings settings;
    testing::Answers answers{
        {Do({Typing(98, "-3"), Typing(102, "-1e-3"), Typing(105, "-0.05"), Typing(108, "QF"), Pressing("Add error")})}};
    ASSERT_TRUE(AskErrorSettings(nullptr, settings, ErrorKind::Dipole, true));
    // The minus signs are dropped: -3 typed in field 98 is stored as 3, and -0.05 in field 105 as
    // 0.05.
    EXPECT_EQ(settings.RandomDipole.SigmaCount, 3);
    EXPECT_EQ(settings.RandomDipole.KickSigmaH, 1e-3);
    EXPECT_EQ(settings.RandomDipole.TiltSigma, 0.05);
    EXPECT_EQ(settings.RandomDipole.SeriesName, "QF");
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"RANDOM  DIPOLE  ERRORS"});
}

TEST(ErrorDialogs, SystematicValuesKeepTheirSign)
{
    KickErrorSettings settings;
    testing::Answers answers{{Do({Typing(103, "-0.02"), Pressing("Add error")})}};
    ASSERT_TRUE(AskErrorSettings(nullptr, settings, ErrorKind::Quadrupole, false));
    EXPECT_EQ(settings.SystematicQuadrupole.InQuadrupoles, -0.02);
}

/// A refused entry is shown with Retry, which keeps the text; Cancel there changes nothing.
TEST(ErrorDialogs, AnOverLargeTiltOrAnUnreadableSigmaChangesNothing)
{
    const KickErrorSettings before;
    KickErrorSettings settings = before;
    testing::Answers tilt{{Do({Typing(105, "0.2"), Pressing("Add error")}), Pressing("Retry"),
                           Do({Typing(102, "x"), Pressing("Add error")}), Pressing("Cancel")}};
    EXPECT_FALSE(AskErrorSettings(nullptr, settings, ErrorKind::Dipole, false));
    EXPECT_EQ(settings, before);
    // Dialog, tilt refusal, dialog again, sigma refusal: the refusals are texts 1 and 3.
    ASSERT_EQ(tilt.Texts().size(), 4u);
    EXPECT_EQ(tilt.Texts()[1], "Sigma for tilt angles is limited to a maximum of  +/- 0.1 radian.");
    // Field 105 still holds 0.2 here, so unreadable text is reported ahead of the tilt limit.
    EXPECT_EQ(tilt.Texts()[3], "Cannot decipher error limit value(s)");
}

}  // namespace
}  // namespace kesta::ui
