/*
 * Ties each Window to its native widget and manages its life from opening to destruction. Most
 * methods pass straight to the widget or its surface. OpenWindow and RunModeWindow move the window
 * into the registry's `Owned` list, while the constructor and destructor keep `Open` in step.
 * Close marks the window, stops its timers and takes it off the screen where needed, but destroys
 * nothing itself. RunModeWindow also runs a nested event loop, registered under its window.
 */
#include "platform/window.h"

#include <QEventLoop>
#include <QPointer>
#include <algorithm>

#include "platform/detail/dispatch.h"
#include "platform/detail/frame_widget.h"
#include "platform/detail/native.h"
#include "platform/detail/surface_widget.h"
#include "platform/detail/window_access.h"
#include "platform/detail/window_registry.h"
#include "platform/detail/window_widget.h"
#include "platform/pane.h"

namespace kesta::platform {

Window::Window(std::string_view title, int height, Window* owner)
    : owner_(owner), widget_(new detail::WindowWidget(*this, height, owner ? owner->widget_ : nullptr))
{
    SetTitle(title);
    detail::Windows().Open.push_back(this);
}

// Destroying an owned window runs this destructor again and can erase more entries of `Owned`. So
// each one is moved out and erased before it is destroyed, and `i` is then cut to the new size.
// Example: with Q, Y, X in the list, X owned by this window and Y by X, i is 2 at X; afterwards
// only Q is left, i becomes 1, and the next turn looks at Q.
Window::~Window()
{
    auto& r = detail::Windows();
    // Owned windows go first: their widgets are children of this one's.
    for (std::size_t i = r.Owned.size(); i-- > 0;) {
        if (i < r.Owned.size() && r.Owned[i]->Owner() == this) {
            std::unique_ptr<Window> owned = std::move(r.Owned[i]);
            r.Owned.erase(r.Owned.begin() + static_cast<std::ptrdiff_t>(i));
            owned.reset();
            i = std::min(i, r.Owned.size());
        }
    }
    std::erase(r.Open, this);
    delete widget_;
}

void Window::SetTitle(std::string_view title)
{
    SetTitle(title, {}, {});
}

void Window::SetTitle(std::string_view before, const std::filesystem::path& fileName, std::string_view after)
{
    const QString title = detail::FromWindows1252(before) + detail::FromPath(fileName) + detail::FromWindows1252(after);
    widget_->setWindowTitle(title);
    // When this widget is on top in the shared frame, the frame's title bar is the one on show and
    // has to follow.
    if (auto* frame = detail::FrameWidget::Existing(); frame != nullptr && frame->Top() == widget_) {
        frame->setWindowTitle(title);
    }
}

std::string Window::Title() const
{
    return detail::ToWindows1252(widget_->windowTitle());
}

Rect Window::Bounds() const
{
    return {0, 0, Width(), widget_->LogicalHeight()};
}

int Window::Width() const
{
    return widget_->Surface().LogicalWidth();
}

void Window::SetMenu(const std::vector<MenuItem>& bar)
{
    widget_->SetMenu(bar);
}

void Window::EnableCommand(int command, bool enabled)
{
    widget_->EnableCommand(command, enabled);
}

bool Window::IsCommandEnabled(int command) const
{
    return widget_->IsCommandEnabled(command);
}

void Window::SetMenuColor(Color background, Color text)
{
    widget_->SetMenuColor(background, text);
}

Canvas Window::Draw()
{
    return widget_->Surface().MakeCanvas(Bounds(), 0, 0);
}

void Window::Invalidate()
{
    widget_->Surface().InvalidateAll();
}

void Window::LayoutChanged()
{
    detail::SurfaceWidget& surface = widget_->Surface();
    // Without a change of scale the bars and the picture still fit, so nothing is placed or
    // painted again.
    if (!surface.Rescale()) return;
    surface.PlaceScrollBars();
    surface.InvalidateAll();
}

void Window::SetBackground(const Brush& brush)
{
    widget_->Surface().SetBackground(brush);
}

// Timers are registered under this window's address as well as the id, so Close can stop them all
// with one call.
void Window::StartTimer(int id, int milliseconds)
{
    widget_->Surface().StartTimer(this, id, milliseconds);
}

void Window::StopTimer(int id)
{
    widget_->Surface().StopTimer(this, id);
}

// `closing_` is set before anything else, so a second call returns at once and owned windows
// closed from here find their owner already closing. They then skip OwnedWindowClosed, which runs
// only for an owner that stays open. The object still exists when this returns.
void Window::Close()
{
    if (closing_) return;
    closing_ = true;
    for (Window* window : detail::OpenWindows()) {
        if (window->owner_ == this) window->Close();
    }
    widget_->Surface().StopTimers(this);
    for (Pane* pane : widget_->Surface().Panes()) widget_->Surface().StopTimers(pane);
    // A mode window stays on show in the frame until the next one takes its place.
    auto* frame = detail::FrameWidget::Existing();
    if (frame != nullptr && frame->Covers(widget_)) {
        frame->Uncover(widget_);
    } else if (frame == nullptr || frame->Current() != widget_) {
        widget_->hide();
    }
    if (owner_ != nullptr && !owner_->closing_) owner_->OwnedWindowClosed();
    if (detail::DispatchDepth() == 0) detail::ScheduleFlush();
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Returning from Cover leaves out the raising, activating and focusing below, which are for a
// widget shown as a window of its own. A window without an owner starts at the top left of the
// available area, in a size that fits it.
void Show(Window& window)
{
    auto* widget = static_cast<detail::WindowWidget*>(detail::NativeWidget(&window));
    if (window.Owner() != nullptr) {
        // Over the owner, in the program's one window that shows it.
        auto* frame = detail::FrameWidget::Existing();
        if (frame != nullptr && frame->Top() == detail::NativeWidget(window.Owner())) return frame->Cover(widget);
        // Over the top-level window that holds the owner, at its size and in its state.
        const QWidget* over = detail::NativeWidget(window.Owner())->window();
        widget->setGeometry(over->geometry());
        if (over->isFullScreen()) {
            widget->showFullScreen();
        } else if (over->isMaximized()) {
            widget->showMaximized();
        } else {
            widget->show();
        }
    } else {
        const QRect available = detail::AvailableArea();
        widget->setGeometry(QRect(available.topLeft(), widget->FittingSize(available)));
        widget->show();
    }
    widget->raise();
    widget->activateWindow();
    widget->Surface().setFocus();
}

/// Tells the window that it is on the screen, once the events that showing it brought have been handled.
void TellShown(Window& window)
{
    QPointer<QWidget> widget = detail::NativeWidget(&window);
    QMetaObject::invokeMethod(
        widget,
        [&window, widget] {
            // The widget is tested first: ~Window deletes it, so a null pointer means that
            // `window` must not be touched.
            if (widget == nullptr || window.IsClosing()) return;
            detail::Dispatch dispatch;
            WindowAccess::Shown(window);
        },
        Qt::QueuedConnection);
}

}  // namespace

void OpenWindow(std::unique_ptr<Window> window)
{
    Window& opened = *window;
    detail::Windows().Owned.push_back(std::move(window));
    // A window may have called Close in its own constructor. It is never shown then, but it is
    // already in `Owned`, and the flush is scheduled for it.
    if (opened.IsClosing()) {
        detail::ScheduleFlush();
        return;
    }
    Show(opened);
    TellShown(opened);
}

bool RunModeWindow(std::unique_ptr<Window> window)
{
    Window* running = window.get();
    auto& r = detail::Windows();
    QEventLoop loop;
    // The registry holds the address of a local loop, so this entry must not be used once the
    // function has returned.
    r.Loops[running] = &loop;
    r.Owned.push_back(std::move(window));
    if (running->IsClosing()) {
        detail::ScheduleFlush();
    } else {
        detail::FrameWidget::Get().Adopt(WindowAccess::Widget(*running));
        TellShown(*running);
    }
    // Qt forgets a quit sent to a loop that is not running yet. If the entry has already gone,
    // exec is therefore skipped rather than left waiting.
    if (r.Loops.contains(running)) loop.exec();
    return !r.EndRequested;
}

}  // namespace kesta::platform
