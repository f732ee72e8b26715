/*
 * Runs the modal options dialog against a script of answers and compares the options it returns,
 * and the boxes it opened, with what was expected. Each script is built before the dialog is
 * called, since the call returns only once the dialog is closed. One script entry answers one box,
 * so entries for the dialog and for the message boxes it raises follow each other in order. The
 * parameterised suite keeps the monitors and correctors fixed and varies the entries alone.
 */
#include "ui/orbits/correction_statistics_dialog.h"

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

TEST(CorrectionStatisticsDialog, OffersTenCorrectorsOrFewerThanTheMonitors)
{
    struct Row {
        int Monitors, Correctors, Offered;
    };
    // The offer is the smallest of 10, the correctors and one less than the monitors. For 8
    // monitors and 12 correctors that is 7; for 11 and 10 it is 10, while 10 and 10 give 9.
    for (const Row row : {Row{12, 8, 8}, Row{8, 12, 7}, Row{20, 20, 10}, Row{11, 10, 10}, Row{10, 10, 9}, Row{5, 30, 4},
                          Row{103, 103, 10}}) {
        EXPECT_EQ(DefaultStatisticsMaxCorrectors(row.Monitors, row.Correctors), row.Offered)
            << row.Monitors << " monitors, " << row.Correctors << " correctors";
    }
}

TEST(CorrectionStatisticsDialog, TakesTheOffersAsTheyStand)
{
    testing::Answers answers{{Pressing("OK")}};
    const CorrectionStatisticsOptions options = RunCorrectionStatisticsDialog(nullptr, 12, 8);
    EXPECT_EQ(options.Answer, CorrectionStatisticsAnswer::PrepareKicks);
    EXPECT_EQ(options.MachineCount, 10);
    EXPECT_EQ(options.StatisticsMaxCorrectors, 8);
    EXPECT_EQ(options.Method, CorrectionMethod::GaussJordan);
    // A single caption means that the untouched offers raise no message box.
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"OPTIONS  FOR  C.O. CORRECTION  STATISTICS"});
}

struct OptionsCase {
    const char* Name;
    std::vector<Step> Steps;  ///< after the dialog's own
    CorrectionStatisticsOptions Expected;
    std::vector<std::string> Texts;  ///< of the message boxes, in order
};

// GoogleTest finds this by its name to label a failing case; without it the struct would be
// printed as raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.Name;
}

class CorrectionStatisticsOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

// 20 monitors and 12 correctors.
TEST_P(CorrectionStatisticsOptionsTest, ChecksTheEntriesInOrder)
{
    const OptionsCase& row = GetParam();
    testing::Answers answers{row.Steps};
    const CorrectionStatisticsOptions options = RunCorrectionStatisticsDialog(nullptr, 20, 12);
    EXPECT_TRUE(answers.AllTaken());
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(options.Answer, row.Expected.Answer);
    // A cancelled row gives only its answer, so its other expected fields are defaults and are not
    // compared.
    if (options.Answer != CorrectionStatisticsAnswer::Cancelled) {
        EXPECT_EQ(options.MachineCount, row.Expected.MachineCount);
        EXPECT_EQ(options.StatisticsMaxCorrectors, row.Expected.StatisticsMaxCorrectors);
        EXPECT_EQ(options.Method, row.Expected.Method);
    }
    std::vector<std::string> texts;
    // The dialog itself is recorded with an empty text; dropping it leaves the message boxes to
    // compare.
    for (const std::string& text : answers.Texts()) {
        if (!text.empty()) texts.push_back(text);
    }
    EXPECT_EQ(texts, row.Texts);
}

using A = CorrectionStatisticsAnswer;
using M = CorrectionMethod;

const char* const TooMany =
    "Although it is possible to correct an orbit with more correctors than monitors or an equal number, it is unwise "
    "since the distortion between monitors often becomes very large.  Please set fewer correctors than monitors.";

// With 20 monitors and 12 correctors the dialog opens on 10 machines and 10 correctors, which is
// what a row expects for an entry it leaves alone. Control 104 takes the machines and 103 the
// correctors. An excess of correctors is cut to 12 before the comparison with the monitors: 99999
// would otherwise be refused for not being below 20. After a message box Cancel gives up the
// dialog, while Retry opens it again.
INSTANTIATE_TEST_SUITE_P(
    Entries, CorrectionStatisticsOptionsTest,
    ::testing::Values(
        OptionsCase{"AThousandMachinesWithSvdAndTheKicksInMemory",
                    {Do({Typing(104, "1000"), Clicking(118), Clicking(106), Pressing("OK")})},
                    {A::ExistingKicks, 1000, 10, M::Svd},
                    {}},
        OptionsCase{"OneMachineTooManyThenCancel",
                    {Do({Typing(104, "1001"), Pressing("OK")}), Pressing("Cancel")},
                    {A::Cancelled},
                    {"Maximum number of machines for one run is 1000."}},
        OptionsCase{"NoMachines",
                    {Do({Typing(104, "0"), Pressing("OK")}), Pressing("Cancel")},
                    {A::Cancelled},
                    {"The number of machines to be generated must be greater than zero."}},
        OptionsCase{"UnreadableMachines",
                    {Do({Typing(104, "ten"), Pressing("OK")}), Pressing("Cancel")},
                    {A::Cancelled},
                    {"Cannot decipher the entry for the number of machines to be generated."}},
        OptionsCase{"UnreadableCorrectorsThenRetry",
                    {Do({Typing(103, "x"), Pressing("OK")}), Pressing("Retry"), Do({Typing(103, "5"), Pressing("OK")})},
                    {A::PrepareKicks, 10, 5, M::GaussJordan},
                    {"Cannot decipher the entry for the maximum number of correctors to be used."}},
        OptionsCase{"NoCorrectors",
                    {Do({Typing(103, "0"), Pressing("OK")}), Pressing("Cancel")},
                    {A::Cancelled},
                    {"The number of correctors to be used must be greater than zero."}},
        // More than the 12 correctors are brought down to them without a word.
        OptionsCase{"MoreThanTheCorrectors",
                    {Do({Typing(103, "99999"), Pressing("OK")})},
                    {A::PrepareKicks, 10, 12, M::GaussJordan},
                    {}},
        // The correctors are checked before the machines.
        OptionsCase{"CorrectorsBeforeMachines",
                    {Do({Typing(103, "0"), Typing(104, "0"), Pressing("OK")}), Pressing("Cancel")},
                    {A::Cancelled},
                    {"The number of correctors to be used must be greater than zero."}},
        OptionsCase{"CancelInTheDialog", {Do({Typing(104, "5"), Pressing("Cancel")})}, {A::Cancelled}, {}},
        OptionsCase{"HouseholderBecomesGaussJordan",
                    {Do({Clicking(117), Pressing("OK")}), Pressing("OK")},
                    {A::PrepareKicks, 10, 10, M::GaussJordan},
                    {"Sorry routine is not ready.  CHANGING to Gauss-Jordan for calculation."}}),
    [](const auto& info) { return std::string{info.param.Name}; });

// With 12 correctors present, an entry of 8 is not cut down and meets the 8 monitors as an equal
// number. The suite above cannot reach this refusal, because its entries end at 12 against 20
// monitors.
TEST(CorrectionStatisticsDialog, RefusesAsManyCorrectorsAsMonitors)
{
    testing::Answers answers{{Do({Typing(103, "8"), Pressing("OK")}), Pressing("Cancel")}};
    EXPECT_EQ(RunCorrectionStatisticsDialog(nullptr, 8, 12).Answer, CorrectionStatisticsAnswer::Cancelled);
    // Box 0 is the dialog and box 1 the refusal; the indices below rely on this count.
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Captions()[1], "ERROR");
    EXPECT_EQ(answers.Texts()[1], TooMany);
}

}  // namespace
}  // namespace kesta::ui
