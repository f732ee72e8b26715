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
    // A window that the mode window opens over it, such as a graph, draws into memory of its own, made ready here.
    widget->Surface().PrepareSpare();
}

void FrameWidget::Cover(WindowWidget* widget)
{
    // A window of its own would block the one under it; here that one is hidden, and takes no input at all.
    widget->setWindowModality(Qt::NonModal);
    widget->setParent(this, Qt::Widget);
    static_cast<QStackedLayout*>(layout())->addWidget(widget);
    covering_.emplace_back(widget);
    ShowOnTop(widget);
}

void FrameWidget::Uncover(WindowWidget* widget)
{
    if (!std::erase(covering_, widget)) return;
    std::erase(covering_, nullptr);
    auto* stack = static_cast<QStackedLayout*>(layout());
    // The one under it first, so that the stack does not choose another.
    if (WindowWidget* top = Top(); top != nullptr && stack->currentWidget() == widget) ShowOnTop(top);
    stack->removeWidget(widget);
    widget->hide();
    // Out of the frame, where destroying it would show the whole of the window under it once more.
    widget->setParent(nullptr, widget->windowFlags() | Qt::Window);
}

bool FrameWidget::Covers(const WindowWidget* widget) const
{
    return std::find(covering_.begin(), covering_.end(), widget) != covering_.end();
}

WindowWidget* FrameWidget::Top() const
{
    for (auto i = covering_.rbegin(); i != covering_.rend(); ++i) {
        if (*i != nullptr) return *i;
    }
    return current_;
}

void FrameWidget::ShowOnTop(WindowWidget* widget)
{
    setWindowTitle(widget->windowTitle());
    widget->setGeometry(rect());
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(widget);
    // Each widget shown asks to be painted later, which would show a large surface twice: once with what the hidden
    // one uncovered, and again on its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    // A window that comes back shows what it last drew; a new one, or one of another size, is drawn now.
    widget->Surface().Relayout();
    widget->Surface().PaintDue();
    widget->Surface().setFocus();
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    WindowWidget* top = Top();
    if (top == nullptr || top->Owner().IsClosing()) {
        if (Windows().EndRequested) return event->accept();
        return event->ignore();
    }
    event->ignore();
    Dispatch dispatch;
    WindowAccess::CloseBox(top->Owner());
}

}  // namespace kesta::platform::detail
