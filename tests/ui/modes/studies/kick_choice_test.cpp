/*
 * Answers the dialogs that decide the fate of the kicks in memory from a script, then compares the
 * returned answer, the kick array and the validity flags. Two tables of cases cover the kick
 * choice and the typed number of machines, and single tests cover the statistics dialogs selected
 * by the action code. Each test prepares its model first and queues its answers before the call,
 * because the dialogs take them while the call is running.
 */
#include "ui/modes/studies/kick_choice.h"

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "support/case_names.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Typing;

/// A lattice of 20 units with one kick of `kind` in memory.
Model WithKicks(std::optional<Result> kind)
{
    Model model;
    model.Lattice.UnitCount = 20;
    // Without a kind, neither a kick nor a flag is set, which stands for a lattice whose kicks
    // were never prepared.
    if (kind) {
        model.Orbit.KickArray[3] = {1e-3, -2e-3};
        SetResultValid(model, *kind);
    }
    return model;
}

// Looks at slot 3 alone, the one WithKicks fills; a kick put anywhere else would go unnoticed.
bool HasKicks(const Model& model)
{
    return model.Orbit.KickArray[3] != Kick{};
}

// Skew, InMemory and Choice set up a case, the remaining fields are what it must give. KicksKept
// is also false where there was no kick to begin with, as in EditSkew.
struct KickChoiceCase {
    const char* Name;
    bool Skew;
    std::optional<Result> InMemory;
    int Choice;  ///< the radio button, 0 to cancel
    KickAnswer Answer;
    bool KicksKept;
    const char* Notice;  ///< the text of the notice shown, if any
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the raw bytes.
void PrintTo(const KickChoiceCase& c, std::ostream* os)
{
    *os << c.Name;
}

class KickChoiceTest : public ::testing::TestWithParam<KickChoiceCase> {};

TEST_P(KickChoiceTest, PurgesWhatItMustAndMarksTheKind)
{
    const KickChoiceCase& row = GetParam();
    Model model = WithKicks(row.InMemory);
    // Copied before the call, since cancelling or choosing to edit must leave every flag as it
    // was.
    const ResultFlags before = model.State.ResultValid;
    // The last OK is for the notice. Rows without one leave it untaken, so the number of boxes is
    // checked further down through Texts().
    testing::Answers answers{
        {row.Choice == 0 ? Pressing("Cancel") : Do({Clicking(row.Choice), Pressing("OK")}), Pressing("OK")}};
    const KickAnswer answer = row.Skew ? AskSkewQuadKickChoice(nullptr, model) : AskDipoleKickChoice(nullptr, model);
    EXPECT_EQ(answer, row.Answer);
    EXPECT_EQ(HasKicks(model), row.KicksKept);
    const Result kind = row.Skew ? Result::SkewKicks : Result::DipoleKicks;
    // Going on marks the dialog's own kind even when the kicks are gone: DeleteDipole ends with an
    // empty slot 3 and DipoleKicks valid.
    if (answer == KickAnswer::GoOn) {
        EXPECT_TRUE(model.State.ResultValid[kind]);
    } else {
        EXPECT_EQ(model.State.ResultValid, before);
    }
    // The choice dialog itself supplies the first text, so a notice makes two. This must be an
    // ASSERT, because index 1 is read next.
    ASSERT_EQ(answers.Texts().size(), row.Notice != nullptr ? 2u : 1u);
    if (row.Notice != nullptr) {
        EXPECT_EQ(answers.Captions()[1], "KICKS PURGED");
        EXPECT_EQ(answers.Texts()[1], row.Notice);
    }
}

// Button 101 deletes, 102 keeps and 103 edits. Keeping works only for the matching kind:
// KeepAfterGradients chooses 102 over quadrupole kicks in the dipole dialog, so they are purged
// with a notice, whereas EditDipole with the same kicks leaves them alone.
INSTANTIATE_TEST_SUITE_P(
    Choices, KickChoiceTest,
    ::testing::Values(
        KickChoiceCase{"DeleteDipole", false, Result::DipoleKicks, 101, KickAnswer::GoOn, false, nullptr},
        KickChoiceCase{"KeepDipole", false, Result::DipoleKicks, 102, KickAnswer::GoOn, true, nullptr},
        KickChoiceCase{"KeepAfterGradients", false, Result::QuadrupoleKicks, 102, KickAnswer::GoOn, false,
                       "Existing kicks were wrong type (gradient kicks)"},
        KickChoiceCase{"KeepAfterSkew", false, Result::SkewKicks, 102, KickAnswer::GoOn, false,
                       "Existing kicks were wrong type (gradient kicks)"},
        KickChoiceCase{"EditDipole", false, Result::QuadrupoleKicks, 103, KickAnswer::EditKicks, true, nullptr},
        KickChoiceCase{"CancelDipole", false, Result::QuadrupoleKicks, 0, KickAnswer::Cancelled, true, nullptr},
        KickChoiceCase{"KeepSkew", true, Result::SkewKicks, 102, KickAnswer::GoOn, true, nullptr},
        KickChoiceCase{"KeepSkewAfterDipoles", true, Result::DipoleKicks, 102, KickAnswer::GoOn, false,
                       "Existing kicks were wrong type (dip or quad kicks)"},
        KickChoiceCase{"DeleteSkew", true, Result::SkewKicks, 101, KickAnswer::GoOn, false, nullptr},
        KickChoiceCase{"EditSkew", true, std::nullopt, 103, KickAnswer::EditKicks, false, nullptr}),
    [](const auto& info) { return std::string{info.param.Name}; });

struct CountCase {
    const char* Typed;
    const char* Fault;  ///< none if accepted
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << '"' << c.Typed << '"';
}

class MachineCountTest : public ::testing::TestWithParam<CountCase> {};

// The number of machines is 1 to 1000; a fault is shown with Retry, which brings back what was typed.
TEST_P(MachineCountTest, IsOneToAThousand)
{
    const CountCase& row = GetParam();
    Model model = WithKicks(std::nullopt);
    model.State.ActionCode = "CS";
    // Declared ahead of the answers, whose last step writes into it by reference.
    std::string kept;
    // An accepted number uses up the first step only. A refused one goes on to Retry, and the
    // third step reads the field of the reopened dialog before cancelling it.
    testing::Answers answers{
        {Do({Typing(101, row.Typed), Clicking(102), Pressing("OK")}), Pressing("Retry"), [&kept](QWidget& box) {
             kept = testing::EditText(box, 101);
             testing::Press(box, "Cancel");
         }}};
    const KickAnswer answer = AskStatisticsRun(nullptr, model);
    // Accepted rows stop here: they show no error box, so there would be no second caption to
    // read.
    if (row.Fault == nullptr) {
        EXPECT_EQ(answer, KickAnswer::GoOn);
        EXPECT_EQ(model.Statistics.MachineCount, std::stoi(row.Typed));
        return;
    }
    EXPECT_EQ(answer, KickAnswer::Cancelled);
    EXPECT_EQ(answers.Captions()[1], "ERROR");
    EXPECT_EQ(answers.Texts()[1], row.Fault);
    EXPECT_EQ(kept, row.Typed);
}

constexpr const char* TooMany = "Maximum number of machines for one run is 1000.";
constexpr const char* TooFew = "The number of machines to be generated must be greater than zero.";

// 1 and 1000 are the accepted ends, 0 and 1001 their refused neighbours. The eleven-digit negative
// number exceeds a 32-bit int and must still be reported as too few, not as undecipherable; "1O"
// ends in a letter. CaseName is applied because GoogleTest allows no minus sign in a test name.
INSTANTIATE_TEST_SUITE_P(
    Counts, MachineCountTest,
    ::testing::Values(CountCase{"1000", nullptr}, CountCase{"1", nullptr}, CountCase{"1001", TooMany},
                      CountCase{"0", TooFew}, CountCase{"-5", TooFew}, CountCase{"99999", TooMany},
                      CountCase{"-99999999999", TooFew},
                      CountCase{"1O", "Cannot decipher the entry for the number of machines to be generated."}),
    [](const auto& info) { return "Typed" + kesta::test::CaseName(info.param.Typed); });

// With 20 units the index may be 21, the position behind the last unit, which is also the preset;
// 22 is refused, and Retry lets 21 be entered.
TEST(StatisticsRunTest, LocalStatisticsReachTheEndOfTheLattice)
{
    Model model = WithKicks(std::nullopt);
    model.State.ActionCode = "TS";
    std::vector<std::string> texts;
    testing::Answers answers{{[](QWidget& box) {
                                  testing::Click(box, 203);  // which enables the index
                                  EXPECT_EQ(testing::EditText(box, 201), "   21");
                                  testing::Type(box, 201, "22");
                                  testing::Press(box, "OK");
                              },
                              Pressing("Retry"), Do({Typing(201, "21"), Pressing("OK")})}};
    const KickAnswer answer = AskStatisticsRun(nullptr, model);
    EXPECT_EQ(answer, KickAnswer::EditKicks);  // preparing kicks is preset
    EXPECT_EQ(model.Statistics.ObservationUnit, 21);
    EXPECT_EQ(answers.Texts()[1], "Position index for local statisitics is outside range of lattice");
    // Choosing to prepare dipole kicks does not mark them valid yet.
    EXPECT_FALSE(model.State.ResultValid[Result::DipoleKicks]);
}

TEST(StatisticsRunTest, GlobalStatisticsWithTheKicksKept)
{
    Model model = WithKicks(Result::QuadrupoleKicks);
    model.State.ActionCode = "CS";
    testing::Answers answers{{Do({Clicking(102), Pressing("OK")}), Pressing("OK")}};
    const KickAnswer answer = AskStatisticsRun(nullptr, model);
    EXPECT_EQ(answer, KickAnswer::GoOn);
    // Nothing was typed, so 10 is the preset number of machines; the observation unit stays 0
    // because no position was asked for.
    EXPECT_EQ(model.Statistics.MachineCount, 10);
    EXPECT_EQ(model.Statistics.ObservationUnit, 0);
    EXPECT_FALSE(HasKicks(model));
    EXPECT_EQ(answers.Texts()[1], "Existing kicks were wrong type (gradient kicks)");
    // Marking the dipole kicks has to clear the gradient flag too, as the array holds one kind at
    // a time.
    EXPECT_TRUE(model.State.ResultValid[Result::DipoleKicks]);
    EXPECT_FALSE(model.State.ResultValid[Result::QuadrupoleKicks]);
}

TEST(StatisticsRunTest, EachKindHasItsDialog)
{
    for (const auto& [code, caption] : {std::pair{"CS", "DIPOLE  KICKS  FOR  STATISTICAL  ANALYSIS"},
                                        std::pair{"ES", "QUADRUPOLE KICKS FOR STATISTICAL ANALYSIS"},
                                        std::pair{"JS", "SKEW QUADRUPOLE KICKS FOR STATISTICAL ANALYSIS"}}) {
        Model model = WithKicks(std::nullopt);
        model.State.ActionCode = code;
        testing::Answers answers{{Pressing("Cancel")}};
        EXPECT_EQ(AskStatisticsRun(nullptr, model), KickAnswer::Cancelled);
        // Comparing the whole list also proves that Cancel brings up no further box. The doubled
        // spaces in the first caption count.
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{caption});
    }
}

// Preparing skew kicks already marks them, which displaces the dipole kicks.
TEST(StatisticsRunTest, PreparingSkewKicksMarksThem)
{
    Model model = WithKicks(Result::DipoleKicks);
    model.State.ActionCode = "JS";
    // OK by itself accepts the preset choice, which is to prepare kicks.
    testing::Answers answers{{Pressing("OK")}};
    EXPECT_EQ(AskStatisticsRun(nullptr, model), KickAnswer::EditKicks);
    EXPECT_TRUE(model.State.ResultValid[Result::SkewKicks]);
    EXPECT_FALSE(model.State.ResultValid[Result::DipoleKicks]);
}

}  // namespace
}  // namespace kesta::ui
