/*
 * Checks how a dialog's typed text becomes validated values, and what the user sees when it does
 * not. Scripted answers play the user: they are consumed in order, one for each box that opens,
 * and the captions and texts of those boxes are recorded in the same order. A failed check opens a
 * fault box, where Retry brings the dialog back and Cancel gives up without a result.
 */
#include "ui/common/input.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Edit;
using testing::Do;
using testing::Pressing;
using testing::Typing;

struct Scales {
    double Upper, Lower;
};

Dialog ScalesDialog()
{
    // Both values have more digits than the two decimals shown, so a value read back from the text
    // would differ from the original.
    return Dialog{"GRAPH  SCALES",
                  {Edit{101, "Maximum for upper graph, vertical scale", AsFixed(0.123456789, 2)},
                   Edit{102, "Maximum for lower graph, vertical scale", AsFixed(2.0 / 3, 2)}}};
}

std::optional<Scales> AskScales(Dialog& dialog)
{
    // The callback runs again after each Retry; it reaches the return only when both reads and the
    // check have passed.
    return AskUntilValid(nullptr, dialog, [](Input& in) {
        const auto [upper, lower] = in.Reals("scale", 101, 102);
        in.RequirePositive("Scale", upper, lower);
        return Scales{upper, lower};
    });
}

// Each fault is shown with Retry; the dialog comes back as the user left it, with the faulty field to hand, and the
// field that was never touched still gives its exact value.
TEST(InputTest, RetryShowsTheTextAsTypedUntilTheValuesPass)
{
    Dialog dialog = ScalesDialog();
    // Five boxes open: dialog, fault, dialog, fault, dialog. The faults are therefore at indices 1
    // and 3 in the records below.
    testing::Answers answers{{Do({Typing(101, "1.5.2"), Pressing("OK")}), Pressing("Retry"),
                              [](QWidget& box) {
                                  EXPECT_EQ(testing::EditText(box, 101), "1.5.2");
                                  EXPECT_EQ(QApplication::focusWidget(), box.findChild<QLineEdit*>("101"));
                                  Typing(101, "-3")(box);
                                  Pressing("OK")(box);
                              },
                              Pressing("Retry"), Do({Typing(101, "3"), Pressing("OK")})}};
    const auto scales = AskScales(dialog);
    ASSERT_TRUE(scales);
    EXPECT_EQ(scales->Upper, 3);
    // Exact equality matters: parsing the displayed two decimals would give 0.67.
    EXPECT_EQ(scales->Lower, 2.0 / 3);
    EXPECT_EQ(answers.Texts()[1], "Cannot decipher scale value(s)");
    EXPECT_EQ(answers.Texts()[3], "Scale value(s) must be >0");
    EXPECT_EQ(answers.Captions()[3], "FAULT");
    EXPECT_TRUE(answers.AllTaken());
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST(InputTest, CancelInTheDialogOrInTheFaultGivesNothing)
{
    Dialog dialog = ScalesDialog();
    {
        testing::Answers answers{{Pressing("Cancel")}};
        EXPECT_FALSE(AskScales(dialog));
        EXPECT_EQ(answers.Captions().size(), 1u);  // no fault is shown
    }
    // Zero parses but is not positive, so this Cancel answers the fault box and not the dialog.
    testing::Answers answers{{Do({Typing(102, "0"), Pressing("OK")}), Pressing("Cancel")}};
    EXPECT_FALSE(AskScales(dialog));
    EXPECT_TRUE(answers.AllTaken());
    EXPECT_EQ(answers.Unexpected(), 0);
}

// The checks of the other codes, and a fault with its own text, read as the user sees them.
TEST(InputTest, ChecksNameTheirFault)
{
    Dialog dialog{"RANGE", {Edit{101, "First unit", "0"}, Edit{102, "Step", "0"}}};
    // Runs one check against the untouched zeros: OK triggers the fault and Cancel ends the loop.
    // The last box recorded is thus the fault.
    const auto ask = [&](auto check) {
        testing::Answers answers{{Pressing("OK"), Pressing("Cancel")}};
        AskUntilValid(nullptr, dialog, [&](Input& in) {
            check(in);
            return 0;
        });
        return answers.Captions().back() + ": " + answers.Texts().back();
    };
    // The zero in the field lies just below the permitted range of 1 to 10.
    EXPECT_EQ(ask([](Input& in) { in.RequireIndex("Start", in.Integer("start", 101), 1, 10); }),
              "FAULT: Start index is outside lattice");
    EXPECT_EQ(ask([](Input& in) { in.RequireNonZero("Step", in.Real("step", 102)); }),
              "FAULT: Step value(s) must be non-zero");
    // Zero itself would pass this check, so 1 is subtracted to give -1.
    EXPECT_EQ(ask([](Input& in) { in.RequireNonNegative("Step", in.Real("step", 102) - 1); }),
              "FAULT: Step value(s) must not be <0");
    EXPECT_EQ(ask([](Input& in) { in.Require(false, {.Caption = "ERROR", .Text = "Too many."}); }), "ERROR: Too many.");
}

}  // namespace
}  // namespace kesta::ui
