/*
 * Computes the pixel layout of a printed page and runs the print job that its pages go to.
 * PreparePrinterPage turns page size and margins into the metrics, and LeavesRoomForTable judges
 * from them whether a table fits. PrintedPages then wraps one job: Begin opens it, NextPage hands
 * out canvases and End closes it. Its flags for failure and end make later calls harmless and keep
 * the user from being told twice.
 */
#include "ui/common/printer_pages.h"

#include <cmath>
#include <string>

#include "platform/message_box.h"
#include "ui/common/drawing_objects.h"

namespace kesta::ui {
namespace {

constexpr double MillimetresPerInch = 25.4;

int Round(double x)
{
    return static_cast<int>(std::lround(x));
}

/// The height of a graph's plot as a part of its width, by the command that drew it; 0 for a table.
double PlotProportion(std::string_view actionCode)
{
    struct Proportion {
        std::string_view Codes;
        double Height;
    };
    static constexpr Proportion proportions[] = {
        {"PD", 0}, {"GT", 0.87}, {"GE GH DC GO", 0.8}, {"DP PM D2 GC", 0.6}, {"G1 G2 G3 GR GQ D1", 0.75}};
    if (actionCode.size() != 2) return 1;
    for (const Proportion& p : proportions) {
        // The codes stand three characters apart. In "GE GH DC GO", of 11 characters, i takes 0,
        // 3, 6 and 9, and 9 + 2 = 11 still passes the test, so the last code is found too.
        for (std::size_t i = 0; i + 2 <= p.Codes.size(); i += 3) {
            if (p.Codes.substr(i, 2) == actionCode) return p.Height;
        }
    }
    // An unknown code counts as a graph as high as it is wide, so it may be narrowed.
    return 1;
}

void ShowPrinterFault(platform::Owner owner, std::string_view text)
{
    platform::ShowMessage(owner, "NO ACTION!", text, platform::Icon::Stop);
}

}  // namespace

PrinterMetrics PreparePrinterPage(const platform::Rect& page, const PageMargins& margins, std::string_view actionCode)
{
    PrinterMetrics m;
    m.HorzRes = page.Width();
    m.VertRes = page.Height();
    const double perMm = platform::PrinterDpi / MillimetresPerInch;
    m.HorzSize = m.HorzRes / perMm;
    m.VertSize = m.VertRes / perMm;

    const double widthMm = m.HorzSize - margins.Left - margins.Right;
    const double heightMm = m.VertSize - margins.Top - margins.Bottom;
    double left = margins.Left, right = margins.Right;
    m.MarginTopPx = Round(margins.Top * perMm);
    m.MarginBottomPx = Round(margins.Bottom * perMm);
    // Run again after the margins grow. The width is what remains beside the rounded margins, so
    // the three add up exactly to HorzRes.
    const auto setWidth = [&] {
        m.MarginLeftPx = Round(left * perMm);
        m.MarginRightPx = Round(right * perMm);
        m.PrintWidth = m.HorzRes - m.MarginLeftPx - m.MarginRightPx;
    };
    setWidth();
    if (const double proportion = PlotProportion(actionCode); proportion > 0) {
        const double plotHeight = proportion * m.PrintWidth / perMm;
        if (plotHeight > heightMm && plotHeight > 0) {
            // With 170 mm between the margins, a proportion of 1 and 150 mm of height, the excess
            // is (1 - 150/170) × 170 = 20 mm. Each side gains 10 mm, and the plot becomes 150 mm
            // square.
            const double excess = (1 - heightMm / plotHeight) * widthMm;
            left += excess / 2;
            right += excess / 2;
            setWidth();
        }
    }

    const int w = m.PrintWidth;
    m.Step10 = w / 10;
    m.Step100 = w / 100;
    const int top = m.MarginTopPx + m.Step100, leftEdge = m.MarginLeftPx;
    // Entries 1 to 3 are heights on the page, 4 to 7 positions across it, and 8 to 11 sizes
    // without an offset.
    m.PlotMetrics = {0,
                     top + Round(0.18 * w),
                     top + Round(0.36 * w),
                     top + Round(0.62 * w),
                     leftEdge + m.Step100,
                     leftEdge + Round(0.24 * w),
                     leftEdge + Round(0.5 * w),
                     leftEdge + Round(0.76 * w),
                     Round(0.9 * w),
                     Round(0.24 * w),
                     Round(0.18 * w),
                     Round(0.36 * w)};

    const int penWidth = Round(0.3 * perMm);
    for (std::size_t i = 0; i < m.GraphPens.size(); ++i) m.GraphPens[i] = {GraphPens[i].Colour, penWidth};
    m.TableFont = {Typeface::Arial, 2 * m.Step100};
    m.LargeFont = {Typeface::Arial, 3 * m.Step100};
    return m;
}

bool LeavesRoomForTable(const PrinterMetrics& m)
{
    // The header takes 9 lines; the first page must hold one table line besides the line it gives up.
    if (m.Step100 < 1) return false;
    // With Step100 = 20, VertRes = 3300 and margins of 200 px each, (3300 - 400 - 360) / 40 gives
    // 63 lines. The test above keeps the divisor from being zero.
    const int lines = (m.VertRes - m.MarginTopPx - m.MarginBottomPx - 18 * m.Step100) / (2 * m.Step100);
    return lines >= 2;
}

void ShowNoRoomOnPage(platform::Owner owner)
{
    platform::ShowMessage(owner, "NO ACTION!",
                          "The page margins leave no room for printing.  Please make them smaller with "
                          "\"Page setup...\".",
                          platform::Icon::Stop);
}

PrintedPages::PrintedPages(platform::Owner owner, std::unique_ptr<platform::PrintJob> job)
    : owner_{owner}, job_{std::move(job)}
{
}

std::unique_ptr<PrintedPages> PrintedPages::Begin(platform::Owner owner, std::string_view jobName)
{
    std::string error;
    std::unique_ptr<platform::PrintJob> job = platform::PrintJob::Begin(jobName, error);
    if (!job) {
        ShowPrinterFault(owner, error.empty() ? "The printer cannot be opened." : error);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<PrintedPages>(new PrintedPages(owner, std::move(job)));
}

std::optional<platform::Canvas> PrintedPages::NextPage()
{
    if (failed_ || ended_) return std::nullopt;
    // The job starts with its first page open, so NewPage is called from the second page on.
    if (pages_ > 0 && !job_->NewPage()) {
        failed_ = true;
        return std::nullopt;
    }
    ++pages_;
    return job_->Page();
}

bool PrintedPages::End()
{
    if (ended_) return !failed_;
    ended_ = true;
    // The job is ended even after a page was refused. That earlier failure then decides which
    // single notice the user sees.
    const bool sent = job_->End();
    if (failed_) {
        ShowPrinterFault(owner_, "The printer did not take a new page.  Printing has stopped.");
    } else if (!sent) {
        failed_ = true;
        ShowPrinterFault(owner_, "The printer did not take the document.");
    }
    return !failed_;
}

}  // namespace kesta::ui
