/*
 * Runs the commands that export, print and set up pages on a solved example ring, with scripted
 * replies standing in for the user. Replies are queued in the order in which a command opens its
 * boxes, so the captions and texts recorded afterwards also show which questions were asked and
 * where a command stopped. Files go to a scratch folder and are read back, while the model shows
 * which path and action code were remembered.
 */
#include "ui/windows/output_commands.h"

#include <QLineEdit>
#include <QTest>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "base/text_file.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::ui {
namespace {

// Computes the optics, sets ring mode and then marks three results valid by hand, so the commands
// start from a model whose tables count as ready.
Model SolvedFodo()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    SetMode(model.State, Mode::Ring);
    for (const Result result : {Result::Matrices, Result::Geometry, Result::Twiss}) SetResultValid(model, result);
    return model;
}

TEST(OutputCommands, TheExportFileHoldsTheChosenGroupsWithTheChosenSeparator)
{
    const test::ScratchFolder folder;
    Model model = SolvedFodo();
    const std::filesystem::path path = folder / "fodo.dat";
    testing::Answers answers{{testing::Do({testing::Clicking(104), testing::Clicking(202), testing::Pressing("OK")}),
                              testing::ChoosingFile(path)}};
    WriteExportFile(nullptr, model);
    EXPECT_EQ(answers.Captions().at(0), "WRITE  DATA  FILE");
    const std::string text = ReadWholeFile(path).Bytes;
    EXPECT_TRUE(text.starts_with("\"Element Name\"     ,\"Element Type\"     ,\"   Beta-x   \"     ,"))
        << text.substr(0, 80);
    // Newlines are counted, so the last line must end with one too: 40 units would give 42.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), model.Lattice.UnitCount + 2);
    EXPECT_EQ(model.Settings.FilePaths[FileKind::Export], path);
    EXPECT_EQ(model.State.ActionCode, "WF");
}

TEST(OutputCommands, AFailedExportIsReportedAndLeavesTheOldFileWhole)
{
    const test::ScratchFolder folder;
    Model model = SolvedFodo();
    const std::filesystem::path path = folder / "fodo.dat";
    ASSERT_EQ(WriteWholeFile(path, "old"), IoResult::Ok);
    // Taken before the command runs, because a failed export must not replace the remembered path.
    const std::filesystem::path kept = model.Settings.FilePaths[FileKind::Export];

    // A file size limit makes the write fail partway, as a full disk would. Going over it raises
    // SIGXFSZ, which ends the process by default; with the signal ignored, the write returns an
    // error instead. Only the soft limit drops to 1000 bytes: the hard one stays, since an
    // unprivileged process could not raise it again.
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    // Yes agrees to replace the file that already exists, and the last OK closes the fault
    // message.
    testing::Answers answers{
        {testing::Pressing("OK"), testing::ChoosingFile(path), testing::Pressing("Yes"), testing::Pressing("OK")}};
    WriteExportFile(nullptr, model);
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(answers.Captions().back(), "FAULT");
    EXPECT_EQ(answers.Texts().back(), "Disk write error.\n" + path.string()) << "the cause and the file";
    EXPECT_EQ(ReadWholeFile(path).Bytes, "old");
    // One entry means that the old file stands alone, with no partial or temporary file left
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{folder.Path()}, {}), 1);
    EXPECT_EQ(model.Settings.FilePaths[FileKind::Export], kept);
    EXPECT_NE(model.State.ActionCode, "WF");
}

TEST(OutputCommands, TheMadFileAsksForTheSignsOnlyWhenAllBendsArePositive)
{
    const test::ScratchFolder folder;
    Model model = SolvedFodo();
    testing::Answers normal{{testing::Pressing("Normal signs"), testing::ChoosingFile(folder / "fodo.mad")}};
    WriteMadFile(nullptr, model);
    EXPECT_EQ(normal.Captions().at(0), "CHOICE OF SIGN CONVENTION IN MAD LATTICE FILE");
    EXPECT_EQ(normal.Captions().size(), 2u) << "no notice for this lattice";
    EXPECT_NE(ReadWholeFile(folder / "fodo.mad").Bytes.find("Use, FODO"), std::string::npos);
    EXPECT_EQ(model.Settings.FilePaths[FileKind::Mad], folder / "fodo.mad");

    // A single negative bend is enough to skip the question about signs, which leaves the file
    // choice as the only box.
    model.Lattice.BendAngleH[5] = -0.01;
    testing::Answers strict{{testing::ChoosingFile(folder / "negative.mad")}};
    WriteMadFile(nullptr, model);
    EXPECT_EQ(strict.Captions().size(), 1u);

    // A compressed lattice is turned away with a notice before any file is asked for.
    model.State.LatticeCompressed = true;
    testing::Answers compressed{{testing::Pressing("OK")}};
    WriteMadFile(nullptr, model);
    EXPECT_EQ(compressed.Captions(), std::vector<std::string>{"INFORMATION"});
}

TEST(OutputCommands, PageSetupRefusesMarginsThatAreNotPositiveAndRoundsToMillimetres)
{
    Model model;
    // The zero is refused in a second box, and Retry brings back the dialog with the zero still in
    // its field. The 1.25 typed over it becomes 12.5 mm, which rounds up to 13.
    testing::Answers answers{{testing::Do({testing::Typing(103, "0"), testing::Pressing("OK")}),
                              testing::Pressing("Retry"), [](QWidget& box) {
                                  EXPECT_EQ(testing::EditText(box, 103), "0");
                                  testing::Type(box, 103, "1.25");
                                  testing::Click(box, 106);
                                  testing::Press(box, "OK");
                              }}};
    PageSetup(nullptr, model);
    EXPECT_EQ(answers.Texts().at(1), "Margins value(s) must be >0");
    EXPECT_EQ(model.Settings.PageMargins.Top, 13);
    EXPECT_EQ(model.Settings.PageMargins.Left, 20);
    EXPECT_FALSE(model.Settings.GraphMonochrome);
}

TEST(OutputCommands, TheTwissTableIsFollowedByItsSummaryOnAPageOfItsOwn)
{
    const test::ScratchFolder folder;
    Model model = SolvedFodo();
    model.State.DisplayKind = TableOf(Result::Twiss);
    // Printing goes to a PDF file only between the two redirect calls, so the later one must
    // follow PrintDisplay.
    platform::detail::RedirectPrinting((folder / "twiss.pdf").string());
    testing::Answers answers{{testing::Do({testing::Typing(102, "10"), testing::Pressing("OK")})}};
    PrintDisplay(nullptr, model, {});
    platform::detail::RedirectPrinting("");
    EXPECT_EQ(model.State.ActionCode, "PD");
    // Ghostscript replaces %d with the page number and writes one text file per page, so page-2
    // without page-3 proves that exactly two pages were printed.
    const std::string pages = folder.Path() / "page-%d.txt";
    const std::string command = fmt::format("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='{}' '{}'",
                                            pages, (folder / "twiss.pdf").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "page-2.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "page-3.txt"));
    const std::string summary = ReadWholeFile(folder / "page-2.txt").Bytes;
    EXPECT_NE(summary.find("Horizontal"), std::string::npos) << summary;
    // The summary page must not carry the word Page, as a numbered page heading would.
    EXPECT_EQ(summary.find("Page"), std::string::npos) << summary;
}

TEST(OutputCommands, ThePeltraFileIsOnlyForARingAndTellsWhatIsLeftToDo)
{
    const test::ScratchFolder folder;
    Model model = SolvedFodo();
    ASSERT_TRUE(model.Survey.IsCircularMachine);
    // A full copy, compared after the export to show that writing the file leaves the lattice as
    // it was.
    const Lattice lattice = model.Lattice;
    testing::Answers answers{
        {testing::Pressing("OK"), testing::ChoosingFile(folder / "fodo.sed"), testing::Pressing("OK")}};
    WritePeltraDataFile(nullptr, model);
    const std::vector<std::string> captions = {"INFORMATION", "SAVE data file for PELTRA", "WARNING"};
    EXPECT_EQ(answers.Captions(), captions);
    EXPECT_TRUE(ReadWholeFile(folder / "fodo.sed").Bytes.starts_with("320,"));
    EXPECT_EQ(model.Settings.FilePaths[FileKind::Peltra], folder / "fodo.sed");
    EXPECT_EQ(model.Lattice, lattice);

    // With the ring flag cleared, the same model gets one message and no file choice.
    model.Survey.IsCircularMachine = false;
    testing::Answers line{{testing::Pressing("OK")}};
    WritePeltraDataFile(nullptr, model);
    EXPECT_EQ(line.Texts(), std::vector<std::string>{"The lattice must be closed ring for this routine."});
}

// A default model has no table to show, so the command ends at its message and never reaches the
// print dialog.
TEST(OutputCommands, NothingIsPrintedWithoutATable)
{
    Model model;
    testing::Answers answers{{testing::Pressing("OK")}};
    PrintDisplay(nullptr, model, {});
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"There is no data for printing."});
}

}  // namespace
}  // namespace kesta::ui
