#include "platform/printer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/detail/native.h"
#include "platform/detail/surface.h"

namespace kesta::platform {
namespace {

QPrinter*& SharedPrinter()
{
    static QPrinter* printer = nullptr;
    return printer;
}

/// The printer of the run, with whatever the set-up chose; it lives as long as the application.
QPrinter& Printer()
{
    QPrinter*& printer = SharedPrinter();
    if (printer == nullptr) {
        printer = new QPrinter(QPrinter::HighResolution);
        printer->setResolution(PrinterDpi);
        qAddPostRoutine([] {
            delete SharedPrinter();
            SharedPrinter() = nullptr;
        });
    }
    return *printer;
}

}  // namespace

struct PrintJob::Impl {
    QPrinter* Printer = nullptr;
    QPainter Painter;
    bool Ended = false;
};

PrintJob::PrintJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<PrintJob> PrintJob::Begin(std::string_view title, std::string& error)
{
    QPrinter& printer = Printer();
    printer.setResolution(PrinterDpi);
    printer.setDocName(detail::FromWindows1252(title));
    const std::string& redirection = detail::PrintingRedirection();
    if (!redirection.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(redirection));
    } else if ((printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) ||
               (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())) {
        // Without a printer Qt falls back to a PDF file with no name, which fails to begin and then stays active,
        // refusing every later setting.
        error = "There is no printer.";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->Printer = &printer;
    if (!impl->Painter.begin(&printer)) {
        error = "The printer cannot be opened.";
        return nullptr;
    }
    // The printer's engine outlives the job and keeps the pen and brush of the last one, which a new painter takes
    // for its own defaults: each is changed once, so that the engine takes the painter's anew.
    impl->Painter.setPen(Qt::NoPen);
    impl->Painter.setPen(QPen());
    impl->Painter.setBrush(Qt::SolidPattern);
    impl->Painter.setBrush(QBrush());
    return std::unique_ptr<PrintJob>(new PrintJob(std::move(impl)));
}

PrintJob::~PrintJob()
{
    End();
}

Rect PrintJob::PageBounds() const
{
    const QRect page = impl_->Printer->pageLayout().paintRectPixels(PrinterDpi);
    return {0, 0, page.width(), page.height()};
}

Canvas PrintJob::Page()
{
    auto state = std::make_unique<detail::CanvasState>();
    state->Painter = &impl_->Painter;
    // The painter's own pixels are the printer's, which may be finer than 300 dpi.
    state->Scale = impl_->Printer->resolution() / double(PrinterDpi);
    state->Bounds = PageBounds();
    state->DeviceClip = QRect(0, 0, impl_->Printer->width(), impl_->Printer->height());
    return Canvas(std::move(state));
}

bool PrintJob::NewPage()
{
    return impl_->Printer->newPage();
}

bool PrintJob::End()
{
    if (impl_->Ended) return true;
    impl_->Ended = true;
    return impl_->Painter.end();
}

Rect PrinterPageBounds()
{
    const QRect page = Printer().pageLayout().paintRectPixels(PrinterDpi);
    return {0, 0, page.width(), page.height()};
}

bool RunPrinterSetup(Window& owner)
{
    QPrintDialog dialog(&Printer(), detail::NativeWidget(&owner));
    dialog.setWindowTitle(QStringLiteral("Printer setup"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kesta::platform
