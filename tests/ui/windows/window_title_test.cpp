// The title of a mode window names the lattice's file as it is called now, in its own letters.
#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "ui/common/commands.h"
#include "ui/modes/scatterer/scatterer_window.h"
#include "ui/modes/studies/entered_study.h"

namespace kesta::ui {
namespace {

/// The title bar's text, in UTF-8.
std::string TitleOf(const TStudyWindow& window)
{
    return platform::detail::NativeWidget(&window)->windowTitle().toStdString();
}

// A name in UTF-8 shows in its own letters, not decoded as Windows-1252 ("ring-Ã©tÃ©.lat"), and after Save As the
// title names the new file at once.
TEST(WindowTitle, NamesTheFileInItsOwnLettersAlsoAtOnceAfterSaveAs)
{
    const kesta::test::ScratchFolder folder;
    Model model = Entered("fodo", Mode::Ring);
    model.Settings.FilePaths[FileKind::Lattice] = folder / "ring-été.lat";
    Session session{.Model = model};
    const ShownStudyWindow window{session};
    EXPECT_EQ(TitleOf(*window), "RINGS AND MATCHED SECTIONS — ring-été.lat — KESTA");

    // A name with letters beyond Windows-1252, as the file is called: the lattice name gets "?" for them, the title
    // none.
    const std::filesystem::path renamed = folder / "кольцо-ß.lat";
    const testing::Answers answers{{testing::ChoosingFile(renamed.string()), testing::Pressing("OK")}};
    window->Perform(Command::SaveAs);
    EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"LATTICE  FILE  SAVE_AS", "NOTICE"}));
    ASSERT_TRUE(std::filesystem::exists(renamed));
    EXPECT_EQ(model.Settings.FilePaths[FileKind::Lattice], renamed);
    EXPECT_EQ(model.Header.LatticeName.String(), std::string(6, '?') + "-\xDF");
    EXPECT_EQ(TitleOf(*window), "RINGS AND MATCHED SECTIONS — кольцо-ß.lat — KESTA");
}

// The scatterer design's title named no file, even after Save As or Open.
TEST(WindowTitle, NamesTheScattererDesignsFileOnceSavedOrOpened)
{
    const kesta::test::ScratchFolder folder;
    Model model;
    Session session{.Model = model};
    auto& window = platform::Open(std::make_unique<TScattererDesignWindow>(session, "UNIFORM SCATTERER DESIGN"));
    const auto title = [&window] { return platform::detail::NativeWidget(&window)->windowTitle().toStdString(); };
    EXPECT_EQ(title(), "UNIFORM SCATTERER DESIGN — KESTA");

    const std::filesystem::path saved = folder / "nozzle.uss", copy = folder / "düse.uss";
    {
        const testing::Answers answers{{testing::ChoosingFile(saved.string())}};
        window.CMSaveAs();
    }
    EXPECT_EQ(title(), "UNIFORM SCATTERER DESIGN — nozzle.uss — KESTA");
    std::filesystem::copy_file(saved, copy);
    {
        const testing::Answers answers{{testing::ChoosingFile(copy.string()), testing::Pressing("OK")}};
        window.CMOpen();
    }
    EXPECT_EQ(title(), "UNIFORM SCATTERER DESIGN — düse.uss — KESTA");
    window.Close();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace kesta::ui
