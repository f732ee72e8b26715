#include "platform/printer.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <filesystem>

#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"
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

/// What refuses an output file that is neither a regular file nor a folder: a device, a named pipe or a socket,
/// whose opening or writing may never end, as every writer of the program refuses it.
constexpr char NotRegularFile[] = "This is not a regular file but a device or a pipe: it is neither read nor written.";

/// An output file that exists and is neither a regular file nor a folder. It is looked at, never opened.
bool IsSpecialFile(const QString& name)
{
    if (name.isEmpty()) return false;
    std::error_code error;
    const auto status = std::filesystem::status(QFile::encodeName(name).toStdString(), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

/// Qt's set-up, which takes no output file that the job could not write without waiting for good. Qt's own check
/// of the fields opens the file, so the file is looked at first.
class PrinterSetupDialog : public QPrintDialog {
public:
    PrinterSetupDialog(QPrinter* printer, QWidget* parent, double scale) : QPrintDialog(printer, parent), scale_(scale)
    {
        auto* buttons = findChild<QDialogButtonBox*>();
        if (buttons == nullptr || metaObject()->indexOfMethod("_q_checkFields()") < 0) return;
        disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (Refused()) return;
            QMetaObject::invokeMethod(this, "_q_checkFields", Qt::DirectConnection);
        });
    }

    void accept() override
    {
        if (!Refused()) QPrintDialog::accept();
    }

private:
    /// The output file is a device, a pipe or a socket: a box says so, and the set-up stays open.
    bool Refused()
    {
        const auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (file == nullptr || !file->isEnabled() || !IsSpecialFile(file->text())) return false;
        detail::ShowWarning(this, scale_, QStringLiteral("FAULT"),
                            QString::fromLatin1(NotRegularFile) + '\n' + file->text());
        return true;
    }

    double scale_;
};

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
    if (printer.outputFormat() == QPrinter::PdfFormat && IsSpecialFile(printer.outputFileName())) {
        error = NotRegularFile;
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
    PrinterSetupDialog dialog(&Printer(), detail::NativeWidget(&owner), detail::WidgetScale(&owner));
    dialog.setWindowTitle(QStringLiteral("Printer setup"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kesta::platform
