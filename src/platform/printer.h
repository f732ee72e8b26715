// Printing on the system's default printer, at a logical 300 dpi.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace kesta::platform {

class Window;

/// Pixels per inch of a printed page, whatever the printer's own resolution.
inline constexpr int PrinterDpi = 300;

/// One document on the printer. Its pages are drawn in the printer's pixels at 300 dpi, with (0, 0) at the top-left
/// corner of the printable area.
class PrintJob {
public:
    /// A job on the default printer, or the one chosen in the set-up; none, with the reason in `error`, when
    /// the printer cannot be opened.
    static std::unique_ptr<PrintJob> Begin(std::string_view title, std::string& error);
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    /// Ends the job, if `End` has not.
    ~PrintJob();

    /// The printable area of a page.
    Rect PageBounds() const;
    /// The page being printed; only one canvas at a time.
    Canvas Page();
    /// Finishes the page and starts the next.
    bool NewPage();
    /// Sends the document; false if the printer refused it.
    bool End();

private:
    struct Impl;
    explicit PrintJob(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// The printable area of a page of the printer that the next job will use, found without starting one.
Rect PrinterPageBounds();

/// The printer set-up, Qt's own dialog, which can also choose a PDF file. False when it was cancelled.
bool RunPrinterSetup(Window& owner);

}  // namespace kesta::platform
