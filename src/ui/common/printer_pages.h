// Paper output: the print job on the default printer, and the metrics in which printed tables, graphs and summaries
// lay out their pages. Everything is measured in the printer's pixels at 300 dpi.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "core/model/settings.h"
#include "platform/owner.h"
#include "platform/printer.h"
#include "ui/common/cell_layout.h"

namespace kesta::ui {

/// A page as the program lays it out: the user's margins, the printable width with its steps of a tenth and a
/// hundredth, the positions of plots and summary columns, and the job's fonts and pens.
struct PrinterMetrics {
    int HorzRes = 0, VertRes = 0;       ///< the page [px]
    double HorzSize = 0, VertSize = 0;  ///< the page [mm]
    int MarginLeftPx = 0, MarginRightPx = 0, MarginTopPx = 0, MarginBottomPx = 0;
    int PrintWidth = 0;                 ///< between the margins, narrowed for a plot that would not fit in height
    int Step10 = 0, Step100 = 0;        ///< a printed table line is 2 × `Step100` high
    std::array<int, 12> PlotMetrics{};  ///< entries 1 to 11
    platform::Font TableFont, LargeFont;
    std::array<platform::Pen, 9> GraphPens;  ///< the colours of the screen's graph pens, 0.3 mm wide

    PrinterSteps Steps() const { return {MarginLeftPx, MarginTopPx, Step10, Step100}; }
};

/// The metrics of `page` with the user's margins. A graph, named by `actionCode`, keeps the proportions of its plot
/// and is narrowed about the centre when the page is not high enough; a table ("PD") never is.
PrinterMetrics PreparePrinterPage(const platform::Rect& page, const PageMargins& margins, std::string_view actionCode);

/// Whether the margins leave room for a printed table: a step of one pixel at least, and its header with one line.
bool LeavesRoomForTable(const PrinterMetrics& metrics);

/// Tells the user that the margins leave no room, before any job is started.
void ShowNoRoomOnPage(platform::Owner owner);

/// One print job. Pages are asked for one after the other, so no empty page follows the last. Whatever goes wrong
/// is told to the user once, and the job prints nothing further.
class PrintedPages {
public:
    /// The job on the printer, or none after the user was told why it cannot start.
    static std::unique_ptr<PrintedPages> Begin(platform::Owner owner, std::string_view jobName);

    /// The canvas of the next page; none once the printer has refused one.
    std::optional<platform::Canvas> NextPage();
    bool Failed() const { return failed_; }

    /// Sends the document, and tells the user if that or a page failed. True if all went to the printer.
    bool End();

private:
    PrintedPages(platform::Owner owner, std::unique_ptr<platform::PrintJob> job);

    platform::Owner owner_;
    std::unique_ptr<platform::PrintJob> job_;
    int pages_ = 0;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace kesta::ui
