#include "platform/detail/frame_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStackedLayout>
#include <algorithm>

#include "platform/detail/dispatch.h"
#include "platform/detail/surface_widget.h"
#include "platform/detail/window_access.h"
#include "platform/detail/window_registry.h"
#include "platform/detail/window_widget.h"

namespace kesta::platform::detail {

FrameWidget::FrameWidget() : QWidget(nullptr, Qt::Window)
{
    auto* layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

FrameWidget::~FrameWidget()
{
    Windows().Frame = nullptr;
}

FrameWidget* FrameWidget::Existing()
{
    return Windows().Frame;
}

FrameWidget& FrameWidget::Get()
{
    Registry& r = Windows();
    if (r.Frame == nullptr) {
        r.Frame = new FrameWidget;
        // Widgets must go before the application does; a run that starts afresh makes its own frame.
        qAddPostRoutine([] { delete Windows().Frame; });
    }
    return *r.Frame;
}

void FrameWidget::Freeze()
{
    setUpdatesEnabled(false);
}

void FrameWidget::Adopt(WindowWidget* widget)
{
    QPointer<WindowWidget> old = current_;
    auto* stack = static_cast<QStackedLayout*>(layout());
    widget->setParent(this, Qt::Widget);
    stack->addWidget(widget);
    current_ = widget;
    setWindowTitle(widget->windowTitle());
    if (!isVisible()) {
        // As large as the screen allows; a screen taller than the program's shape leaves its height free.
        const QRect available = AvailableArea();
        const int logicalHeight = widget->FittingSize(QRect(0, 0, ScreenWidth, ScreenWidth)).height();
        const int height = std::min(available.height(), available.width() * logicalHeight / ScreenWidth);
        setGeometry(QRect(available.topLeft(), QSize(available.width(), height)));
    }
    // The new contents are laid out and painted before they are seen, so that no blank frame shows between modes.
    widget->setGeometry(rect());
    stack->setCurrentWidget(widget);
    widget->Surface().Relayout();
    widget->Surface().PaintDue();
    if (old != nullptr && old != widget) old->hide();
    setUpdatesEnabled(true);
    if (!isVisible()) show();
    raise();
    activateWindow();
    widget->Surface().setFocus();
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    if (current_ == nullptr || current_->Owner().IsClosing()) {
        if (Windows().EndRequested) return event->accept();
        return event->ignore();
    }
    event->ignore();
    Dispatch dispatch;
    WindowAccess::CloseBox(current_->Owner());
}

}  // namespace kesta::platform::detail
