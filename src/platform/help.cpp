#include "platform/help.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"

namespace kesta::platform {

void ShowHelp(Window& owner)
{
    QWidget* parent = detail::NativeWidget(&owner);
    auto* viewer = new QWidget(parent, Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("KESTA  HELP"));
    // The text of the dialogs at the window's scale, so that the guide reads as large as the rest on any screen.
    const double scale = detail::TakeScale(viewer, detail::WidgetScale(&owner));
    auto* layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(viewer);
    QFile guide(QStringLiteral(":/kesta/guide.md"));
    if (guide.open(QIODevice::ReadOnly)) {
        browser->setMarkdown(QString::fromUtf8(guide.readAll()));
    } else {
        browser->setPlainText(QStringLiteral("The user's guide is missing from this build."));
    }
    browser->document()->setDocumentMargin(8 * scale);
    layout->addWidget(browser);
    // Escape closes the guide, as it does a dialog; a desktop without window frames leaves no other way.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), viewer), &QShortcut::activated, viewer,
                     &QWidget::close);
    if (parent != nullptr) {
        const QRect place = parent->geometry();
        viewer->setGeometry(place.x() + place.width() / 8, place.y() + place.height() / 10, place.width() * 3 / 4,
                            place.height() * 8 / 10);
    } else {
        viewer->resize(800, 600);
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

}  // namespace kesta::platform
