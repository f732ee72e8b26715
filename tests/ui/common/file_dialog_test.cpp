#include "ui/common/file_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/answers.h"

namespace kesta::ui {
namespace {

namespace fs = std::filesystem;

/// A folder of its own for each test, with a few files in it.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("kesta-files-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        for (const char* name : {"Ring.LAT", "line.lat", "notes.txt"}) std::ofstream{folder_ / name} << "x\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

/// Types a name or path into the chooser's own field and accepts it, as a user would.
testing::Step Answer(std::string typed)
{
    return [typed = std::move(typed)](QWidget& box) {
        auto* name = box.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString(typed));
        QTest::keyClick(name, Qt::Key_Return);
    };
}

TEST_F(FileDialogTest, ATypedNameKeepsItsCaseAndGetsTheDefaultExtension)
{
    fs::path path = folder_ / "*.lat";
    TFileDialog files{FileTemplate::LatticeSaveAs, path};
    testing::Answers answers{{Answer("RING1")}};
    ASSERT_TRUE(files.Run(nullptr));
    EXPECT_EQ(path, folder_ / "RING1.lat");
    EXPECT_EQ(files.FormatOption(), FileOption::V35);  // preset every time
    EXPECT_EQ(answers.Captions().front(), "LATTICE  FILE  SAVE_AS");

    testing::Answers again{{Answer("Other.Dat")}};
    ASSERT_TRUE(files.Run(nullptr));
    EXPECT_EQ(path, folder_ / "Other.Dat");  // a name with its own extension keeps it
}

// A path longer than any the old limit of 79 characters allowed, in a folder with capitals, comes back whole.
TEST_F(FileDialogTest, ALongTypedPathComesBackWhole)
{
    const fs::path deep = folder_ / "Deeper Folder With Capitals" / std::string(90, 'x');
    fs::create_directories(deep);
    fs::path path = folder_ / "*.kck";
    TFileDialog files{FileTemplate::KicksSaveAs, path};
    testing::Answers answers{{Answer((deep / "Errors.KCK").string())}};
    ASSERT_TRUE(files.Run(nullptr));
    EXPECT_EQ(path, deep / "Errors.KCK");
    EXPECT_EQ(files.FormatOption(), std::nullopt);
}

TEST_F(FileDialogTest, CancelChangesNothing)
{
    fs::path path = folder_ / "line.lat";
    TFileDialog files{FileTemplate::LatticeOpen, path};
    testing::Answers answers{{testing::Keying(Qt::Key_Escape)}};
    EXPECT_FALSE(files.Run(nullptr));
    EXPECT_EQ(path, folder_ / "line.lat");
    EXPECT_EQ(files.FormatOption(), std::nullopt);
}

TEST_F(FileDialogTest, TheOptionChosenIsTheFormat)
{
    fs::path path = folder_ / "*.pnt";
    TFileDialog files{FileTemplate::SaveParticles, path};
    testing::Answers answers{{[](QWidget& box) {
        testing::Click(box, 109);
        Answer("beam")(box);
    }}};
    ASSERT_TRUE(files.Run(nullptr));
    EXPECT_EQ(path, folder_ / "beam.pnt");
    EXPECT_EQ(files.FormatOption(), CommaSeparator);
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst)
{
    fs::path path = folder_ / "*.lat";
    TFileDialog files{FileTemplate::LatticeSaveAs, path};
    // The question opens over the chooser, which stays open after No for another name.
    testing::Answers answers{{Answer("line.lat"),
                              [](QWidget& question) {
                                  QWidget* chooser = question.parentWidget();
                                  testing::Press(question, "No");
                                  QTimer::singleShot(0, chooser, [chooser] { Answer("line.lat")(*chooser); });
                              },
                              testing::Pressing("Yes")}};
    ASSERT_TRUE(files.Run(nullptr));
    EXPECT_EQ(path, folder_ / "line.lat");
    EXPECT_EQ(answers.Captions().size(), 3u);
    EXPECT_TRUE(answers.AllTaken());
}

// The mask ignores case: both lattice files are listed, and nothing else.
TEST_F(FileDialogTest, MasksIgnoreCase)
{
    fs::path path = folder_ / "*.lat";
    TFileDialog files{FileTemplate::LatticeOpen, path};
    QStringList listed;
    testing::Answers answers{{[&listed](QWidget& box) {
        auto* view = box.findChild<QAbstractItemView*>("listView");
        ASSERT_NE(view, nullptr);
        for (int wait = 0; wait < 200 && view->model()->rowCount(view->rootIndex()) < 2; ++wait) QTest::qWait(10);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        }
        testing::Key(box, Qt::Key_Escape);
    }}};
    files.Run(nullptr);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Ring.LAT", "line.lat"}));
}

TEST(FileTemplateTest, TheLatticeSaveAsTemplateShowsTheVersionRead)
{
    fs::path path = "/tmp/*.*";
    TFileDialog files{FileTemplate::LatticeSaveAs, path};
    platform::FileChoice choice = files.Choice();
    EXPECT_EQ(choice.Notes.front(), "Input file was made by version   0.0");
    EXPECT_EQ(choice.DefaultExtension, "");  // the caller's path has a wild card in its extension
    files.LoadedFileVersion = 3.4;
    EXPECT_EQ(files.Choice().Notes.front(), "Input file was made by version   3.4");
    EXPECT_EQ(choice.Options.size(), 4u);
    EXPECT_TRUE(choice.Options.back().On);
}

}  // namespace
}  // namespace kesta::ui
