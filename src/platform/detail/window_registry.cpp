#include "platform/detail/window_registry.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/detail/dispatch.h"
#include "platform/detail/frame_widget.h"
#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"
#include "platform/detail/window_access.h"
#include "platform/detail/window_widget.h"

namespace kesta::platform::detail {

Registry& Windows()
{
    static Registry registry;
    return registry;
}

QRect AvailableArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, ScreenWidth, ScreenHeight);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) available.adjust(4, 30, -4, -4);
    return available;
}

QWidget* NativeWidget(const Window* window)
{
    return window == nullptr ? nullptr : WindowAccess::Widget(*window);
}

std::vector<PaintedText> PaintedTexts(const Window& window)
{
    std::vector<PaintedText> result;
    for (const auto& entry : WindowAccess::Widget(window)->Surface().Texts().Texts()) {
        result.push_back({entry.Text, entry.Box});
    }
    return result;
}

std::vector<Window*> OpenWindows()
{
    return Windows().Open;
}

Window* WindowOf(const QWidget* widget)
{
    // A dialog's parent may be a window's widget; the dialog is not part of that window. A mode window, and a
    // window that covers it, lie inside the frame, which stands for the window that it shows.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto* found = qobject_cast<const WindowWidget*>(w)) return &found->Owner();
        if (w->isWindow()) {
            const auto* frame = qobject_cast<const FrameWidget*>(w);
            return frame != nullptr && frame->Top() != nullptr ? &frame->Top()->Owner() : nullptr;
        }
    }
    return nullptr;
}

WidgetPoint MapToWidget(const Window& window, Point point)
{
    SurfaceWidget& surface = WindowAccess::Widget(window)->Surface();
    // The middle of the program's pixel, which maps back to the same pixel at any scale of 1 or more.
    const QPointF middle = surface.ToWidget(Point{point.X + 0.5, point.Y + 0.5});
    const QPoint at(static_cast<int>(std::floor(middle.x())), static_cast<int>(std::floor(middle.y())));
    QWidget* target = surface.childAt(at);
    if (target == nullptr) return {&surface, at.x(), at.y()};
    const QPoint local = target->mapFrom(&surface, at);
    return {target, local.x(), local.y()};
}

double WidgetScale(const Window* window)
{
    // A box shown before its window is, such as one about the command line, has the scale that the window will
    // take, as large as the screen allows; never less than 1.
    if (window == nullptr || !WindowAccess::Widget(*window)->window()->isVisible()) {
        const QRect area = AvailableArea();
        return std::max(
            1.0, std::min(area.width() / double(ScreenWidth), area.height() / double(ScreenHeight + MenuBarHeight)));
    }
    const SurfaceWidget& surface = WindowAccess::Widget(*window)->Surface();
    return surface.Scale() / surface.PixelRatio();
}

double TakeOwnersScale(QWidget* box, const Owner& owner)
{
    // The table text of the canvas: "Times", a cell of 18 of the program's pixels, at the window's scale. It is
    // hinted as controls' texts are, for the sake of small sizes.
    // A box that a dialog opens is at the dialog's scale.
    const Dialog* dialog = owner.OwnerDialog();
    return TakeScale(box, dialog != nullptr ? DialogScale(*dialog) : WidgetScale(owner.OwnerWindow()));
}

double TakeScale(QWidget* box, double scale)
{
    scale = std::max(0.75, scale);
    QFont font = DeviceFont(Font{.Face = Typeface::Times, .Height = DialogTextHeight}, DialogTextHeight * scale);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    box->setFont(font);
    return scale;
}

void SetStartHook(std::function<void()> hook)
{
    Windows().StartHook = std::move(hook);
}

void RunStartHook()
{
    if (Windows().StartHook) Windows().StartHook();
}

void SetLookHook(std::function<bool(Window&, int)> hook)
{
    Windows().LookHook = std::move(hook);
}

bool RunLookHook(Window& window, int look)
{
    return Windows().LookHook && Windows().LookHook(window, look);
}

namespace {

/// Closes what is open, again and again, until the mode loop has ended: a command that was running when its
/// dialog closed may still open another.
void CloseEverything()
{
    Registry& r = Windows();
    if (!r.EndRequested || qApp == nullptr) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (WindowOf(modal) == nullptr || qobject_cast<WindowWidget*>(modal) == nullptr) modal->close();
    }
    for (Window* window : r.Open) window->Close();
    if (!r.Open.empty() || QApplication::activeModalWidget() != nullptr) QTimer::singleShot(1, qApp, &CloseEverything);
}

}  // namespace

void EndProgram()
{
    Windows().EndRequested = true;
    QTimer::singleShot(0, qApp, &CloseEverything);
}

bool EndRequested()
{
    return Windows().EndRequested;
}

void ResetEndRequest()
{
    Windows().EndRequested = false;
}

void RedirectPrinting(const std::string& pdfPath)
{
    Windows().PrintingRedirection = pdfPath;
}

const std::string& PrintingRedirection()
{
    return Windows().PrintingRedirection;
}

}  // namespace kesta::platform::detail
