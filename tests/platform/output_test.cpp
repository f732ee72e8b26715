// The run's temporary folder, the printer sent to a PDF file, and the clipboard.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/clipboard.h"
#include "platform/detail/native.h"
#include "platform/printer.h"
#include "platform/temporary_folder.h"
#include "support/files.h"

namespace kesta::platform {
namespace {

// Create only checks and prepares; the folder appears on disk at the first call that needs its
// path, so an empty base directory after two calls shows that neither object has made anything.
TEST(TemporaryFolder, IsMadeOnlyWhenUsedInTheDirectoryOfTmpdir)
{
    std::string error;
    const test::ScratchFolder base;
    const char* old = std::getenv("TMPDIR");
    // The value is copied at once, because the setenv calls below may change or free the string
    // that getenv returned.
    const std::string kept = old != nullptr ? old : "";
    setenv("TMPDIR", base.Path().c_str(), 1);
    {
        auto unused = TemporaryFolder::Create(error);
        auto used = TemporaryFolder::Create(error);
        ASSERT_TRUE(unused && used) << error;
        EXPECT_TRUE(std::filesystem::is_empty(base.Path())) << "nothing is made before it is needed";
        // FilePath makes the folder as a side effect. Its first parent is the run's folder and the
        // second is the directory of TMPDIR, so the count of 1 below is this folder alone, with
        // none for the unused object.
        EXPECT_EQ(used->FilePath(191).parent_path().parent_path(), base.Path());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator{base.Path()}, {}), 1);
    }
    EXPECT_TRUE(std::filesystem::is_empty(base.Path()));
    // Although the folder is made late, a missing directory is reported by Create itself, not at
    // the first use.
    setenv("TMPDIR", (base / "absent").c_str(), 1);
    EXPECT_FALSE(TemporaryFolder::Create(error)) << "a directory that is not there holds no folder";
    // A variable that was unset is removed again rather than set to an empty string, which is a
    // different state.
    old != nullptr ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
}

TEST(TemporaryFolder, IsPrivateToTheRunAndGoesWithIt)
{
    std::string error;
    // Declared outside the block, so that the path can still be looked up once both objects are
    // gone.
    std::filesystem::path path;
    {
        auto first = TemporaryFolder::Create(error);
        auto second = TemporaryFolder::Create(error);
        ASSERT_TRUE(first && second) << error;
        EXPECT_NE(first->Path(), second->Path()) << "every run has a folder of its own";
        path = first->Path();
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions: 0700 is
        // everything for the owner, nothing for group and others.
        EXPECT_EQ(status.st_mode & 0777, 0700) << "only this user may enter it";
        EXPECT_EQ(first->FilePath(191), path / "KS191.tmp");
        // The unnamed stream closes at the end of the statement, so the folder holds a finished
        // file when it is destroyed and its removal has to cope with contents.
        std::ofstream(first->FilePath(101)) << "a snapshot";
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "removed with what it held";
}

TEST(Printer, SendsItsPagesToThePdfFileNamed)
{
    std::string error;
    auto folder = TemporaryFolder::Create(error);
    ASSERT_TRUE(folder) << error;
    const std::filesystem::path pdf = folder->Path() / "printed.pdf";
    // The redirection is in place before Begin, and the file lies in the temporary folder, so it
    // goes when the folder does.
    detail::RedirectPrinting(pdf.string());
    {
        auto job = PrintJob::Begin("KESTA", error);
        ASSERT_TRUE(job) << error;
        // An A4 or letter page is about 8 inches wide inside its margins: some 2400 pixels at 300 dpi.
        const Rect page = job->PageBounds();
        EXPECT_GT(page.Width(), 2000);
        EXPECT_LT(page.Width(), 2600);
        {
            // Each canvas lives in a block of its own and is gone before the job moves on to
            // NewPage or End.
            Canvas canvas = job->Page();
            canvas.Select(Font{Typeface::Arial, 60});
            canvas.Text(Point{300, 300}, "TWISS PARAMETERS");
        }
        ASSERT_TRUE(job->NewPage());
        {
            Canvas canvas = job->Page();
            canvas.Select(Font{Typeface::Arial, 60});
            canvas.Text(Point{300, 300}, "SECOND PAGE");
        }
        EXPECT_TRUE(job->End());
    }
    detail::RedirectPrinting("");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // pdftotext reads the file independently of Qt.
    const std::string text = (folder->Path() / "printed.txt").string();
    // The quotes keep a path with spaces in one piece for the shell. A status other than 0, as
    // when the tool is not installed, ends the test here.
    ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("TWISS PARAMETERS"), std::string::npos);
    EXPECT_NE(content.find("SECOND PAGE"), std::string::npos);
    EXPECT_NE(content.find('\f'), std::string::npos) << "two pages";
}

/// A job draws in the colours that it chooses, whatever the job before it drew in: black text after a job that ended
/// with a blue line is black, which Ghostscript, rendering the file independently of Qt, confirms.
TEST(Printer, StartsEachJobFromBlackWhateverTheLastOneDrewIn)
{
    std::string error;
    auto folder = TemporaryFolder::Create(error);
    ASSERT_TRUE(folder) << error;
    // ASSERT_TRUE returns from the lambda only, which is why the lambda returns nothing.
    const auto print = [&](const std::filesystem::path& pdf, const auto& draw) {
        detail::RedirectPrinting(pdf.string());
        auto job = PrintJob::Begin("KESTA", error);
        ASSERT_TRUE(job) << error;
        {
            Canvas canvas = job->Page();
            draw(canvas);
        }
        EXPECT_TRUE(job->End());
        detail::RedirectPrinting("");
    };
    // This file is never examined; the job is there to leave a blue brush and pen behind it.
    print(folder->Path() / "blue.pdf", [](Canvas& canvas) {
        canvas.Fill(Rect{100, 200, 2000, 400}, Brush{Rgb(0x0000ff)});
        canvas.Select(Pen{Rgb(0x0000ff), 6});
        canvas.Line(Point{100, 100}, Point{2000, 100});
    });
    const std::filesystem::path pdf = folder->Path() / "black.pdf";
    print(pdf, [](Canvas& canvas) {
        canvas.Select(Font{Typeface::Arial, 120});
        canvas.SetTextColor(Rgb(0x000000));
        canvas.Text(Rect{100, 100, 2000, 300}, "TITLE IN BLACK", Align::Left);
    });
    const std::filesystem::path png = folder->Path() / "black.png";
    // At 72 dpi a pixel is one point, so an A4 page gives an image of about 595 by 842, quick to
    // scan in full.
    ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + png.string() +
                           "' '" + pdf.string() + "'")
                              .c_str()),
              0);
    const QImage page(QString::fromStdString(png.string()));
    ASSERT_FALSE(page.isNull());
    int dark = 0, blue = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // Black adds up to 0 and white to 765. Pure blue, at 255, would count as dark too, so
            // the next line tells it apart: 255 exceeds 0 + 60, while in black, white and the
            // greys of smoothed edges the channels are equal.
            dark += qRed(c) + qGreen(c) + qBlue(c) < 300;
            blue += qBlue(c) > qRed(c) + 60;
        }
    }
    EXPECT_GT(dark, 100) << "the title is printed";
    EXPECT_EQ(blue, 0);
}

TEST(Clipboard, KeepsWindows1252Text)
{
    // The byte B5 is the micro sign in Windows-1252 but is not valid UTF-8 by itself, so it
    // survives only if both directions convert by the same code page. The escape ends before the
    // m, which is no hexadecimal digit.
    SetClipboardText("Beta-x [m]\t\xB5m");
    EXPECT_EQ(ClipboardText(), "Beta-x [m]\t\xB5m");
}

}  // namespace
}  // namespace kesta::platform
