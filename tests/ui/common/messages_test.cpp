/*
 * Checks the wording of message boxes first as plain data and then on screen. A table of codes
 * goes through ComposeMessage, and a second table of file results goes through ComposeFileError,
 * with and without a file name. The last test opens real boxes, which a queue of scripted answers
 * closes in order, and compares both the returned answers and the recorded captions and texts.
 */
#include "ui/common/messages.h"

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// One row of the table: the first two fields are the input, the other four the expected message.
// The views point at string literals, which outlive the parameterized tests that GoogleTest runs
// later; a view of a temporary string would dangle by then.
struct MessageCase {
    int Code;
    std::string_view Detail;
    std::string_view Caption;
    std::string_view Text;
    // The type is qualified because the member has the same name, and a plain Icon would change
    // its meaning within the struct. The same holds for Buttons.
    platform::Icon Icon;
    platform::Buttons Buttons;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MessageCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << "code " << c.Code << " \"" << c.Detail << '"';
}

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

// Runs once per row. The message is composed without opening a box, so this test needs no scripted
// answers.
TEST_P(MessageTest, ShowsTheTextCaptionAndButtonsOfItsCode)
{
    const MessageCase& row = GetParam();
    const MessageText message = ComposeMessage(row.Code, row.Detail);
    EXPECT_EQ(message.Caption, row.Caption);
    EXPECT_EQ(message.Text, row.Text);
    EXPECT_EQ(message.Icon, row.Icon);
    EXPECT_EQ(message.Buttons, row.Buttons);
}

// The running number in the generated name keeps it unique, since code 500 occurs twice: the rows
// become Code500_1 and Code500_12. The detail stays out of the name because characters such as the
// hyphen of Beta-x are not allowed there. In the row that is cut, "Cannot decipher " takes 16
// characters, which leaves 44 for the detail and drops the closing "value(s)" altogether.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTest,
    ::testing::Values(
        MessageCase{500, "Beta-x", "FAULT", "Cannot decipher Beta-x value(s)", Icon::Stop, Buttons::RetryCancel},
        MessageCase{501, "Scale", "FAULT", "Scale value(s) must be >0", Icon::Stop, Buttons::RetryCancel},
        MessageCase{502, "Gap", "FAULT", "Gap value(s) must not be <0", Icon::Stop, Buttons::RetryCancel},
        MessageCase{503, "Step", "FAULT", "Step value(s) must be non-zero", Icon::Stop, Buttons::RetryCancel},
        MessageCase{510, "Start", "FAULT", "Start index is outside lattice", Icon::Stop, Buttons::RetryCancel},
        MessageCase{5, "", "NO ACTION!", "No access.  File is probably Read-Only", Icon::Stop, Buttons::Ok},
        MessageCase{100, "", "FAULT", "Disk read error.", Icon::Stop, Buttons::Ok},
        MessageCase{150, "", "FAULT", "Disk write-protected.", Icon::Stop, Buttons::Ok},
        MessageCase{603, "gradient", "KICKS PURGED", "Existing kicks were wrong type (gradient kicks)", Icon::Warning,
                    Buttons::Ok},
        MessageCase{607, "", "DEGENERATE", "A \"best\" fit will be made using the first variable only.",
                    Icon::Information, Buttons::Ok},
        MessageCase{611, "QF1", "FOR BETTER ACCURACY", "Cut QF1 into short lengths (use Divide in EDIT)",
                    Icon::Information, Buttons::OkCancel},
        // A composed text is cut to 60 characters.
        MessageCase{500, "the very long name of a field that nobody would ever give", "FAULT",
                    "Cannot decipher the very long name of a field that nobody wo", Icon::Stop, Buttons::RetryCancel},
        // Codes without an entry, among them "not found" and the gaps of the table.
        MessageCase{0, "", "", "Action NOT completed", Icon::Information, Buttons::Ok},
        MessageCase{2, "", "", "Action NOT completed", Icon::Information, Buttons::Ok},
        MessageCase{6, "", "", "Action NOT completed", Icon::Information, Buttons::Ok},
        MessageCase{615, "x", "", "Action NOT completed", Icon::Information, Buttons::Ok}),
    [](const auto& info) { return "Code" + std::to_string(info.param.Code) + "_" + std::to_string(info.index + 1); });

// A failed file operation names its cause and its file, and always has a caption; the numbered codes keep their texts.
TEST(FileErrorTest, NamesTheCauseAndTheFile)
{
    // The icon is no column here, as the loop expects Stop for every result. NoAccess, ReadError
    // and WriteProtected carry the same captions and texts as the codes 5, 100 and 150 above.
    // Several texts run well past 60 characters, so the cut made for numbered codes must not be
    // applied to them.
    const struct {
        IoResult Result;
        std::string_view Caption, Text;
    } rows[] = {
        {IoResult::NotFound, "FAULT", "File not found."},
        {IoResult::MissingFolder, "FAULT", "The folder for this file does not exist."},
        {IoResult::NoAccess, "NO ACTION!", "No access.  File is probably Read-Only"},
        {IoResult::ReadError, "FAULT", "Disk read error."},
        {IoResult::WriteError, "FAULT", "Disk write error."},
        {IoResult::InvalidNumber, "FAULT", "Invalid numeric format."},
        {IoResult::WriteProtected, "FAULT", "Disk write-protected."},
        {IoResult::IsFolder, "FAULT", "This is a folder, not a file."},
        {IoResult::NotRegularFile, "FAULT",
         "This is not a regular file but a device or a pipe: it is neither read nor written."},
        {IoResult::DiskFull, "FAULT", "Disk write error.  The disk is full."},
        {IoResult::TooLarge, "FAULT", "This file is too large to be a file of KESTA."},
        {IoResult::CannotRead, "NO ACTION!", "No access.  The file cannot be read."},
        {IoResult::EndsEarly, "FAULT", "The file ends before its last value: it is damaged or cut short."},
        {IoResult::UnitCountOutOfRange, "FAULT",
         "The number of units in line 6 is negative or more than the 5001 that a lattice holds: the file is damaged "
         "or no file of KESTA."},
        {IoResult::CarriageReturnLines, "FAULT",
         "Lines of this file end with a carriage return alone (CR), which KESTA does not read: save it with CR LF "
         "or LF line ends."},
        {IoResult::LinkLoop, "FAULT", "The symbolic links of this name lead round in a loop, to no file."},
        {IoResult::NameTooLong, "FAULT", "This name is longer than the file system allows for a file or a folder."},
    };
    for (const auto& row : rows) {
        const MessageText message = ComposeFileError(row.Result, "/home/été/ring.lat");
        EXPECT_EQ(message.Caption, row.Caption);
        // The name follows on a line of its own, with its accented letters unchanged.
        EXPECT_EQ(message.Text, std::string{row.Text} + "\n/home/été/ring.lat");
        EXPECT_EQ(message.Icon, Icon::Stop);
        // An empty name adds nothing, not even the line break.
        EXPECT_EQ(ComposeFileError(row.Result, "").Text, row.Text);
    }
}

// The box itself: its caption and text on show, and the button pressed as the answer.
TEST(MessageBoxTest, AnswersTheButtonPressed)
{
    // Each box takes the next step, so the four steps must stand in the order in which the boxes
    // open below.
    testing::Answers answers{{testing::Pressing("Retry"), testing::Pressing("Cancel"), testing::Keying(Qt::Key_Escape),
                              testing::Pressing("OK")}};
    EXPECT_EQ(ShowMessageCode(nullptr, MessageCode::CannotDecipher, "Beta-x"), Answer::Retry);
    EXPECT_EQ(ShowMessageCode(nullptr, MessageCode::MustBePositive, "Beta-x"), Answer::Cancel);
    // Escape is the third step: in a box with Yes and No it has to count as No, so that dismissing
    // the question never agrees to it.
    EXPECT_EQ(platform::ShowMessage(nullptr, "SAVE FIRST", "Save?", Icon::Question, Buttons::YesNo), Answer::No);
    // Called without a file name, so the text recorded below is the bare cause.
    ShowFileError(nullptr, IoResult::WriteProtected);
    ShowFileError(nullptr, IoResult::Ok);  // shows nothing
    // Four captions for five calls: the result Ok opened no box. Had it opened one, the queue
    // would have had no step left for it.
    EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"FAULT", "FAULT", "SAVE FIRST", "FAULT"}));
    EXPECT_EQ(answers.Texts(),
              (std::vector<std::string>{"Cannot decipher Beta-x value(s)", "Beta-x value(s) must be >0", "Save?",
                                        "Disk write-protected."}));
    EXPECT_EQ(answers.Unexpected(), 0);
}

}  // namespace
}  // namespace kesta::ui
