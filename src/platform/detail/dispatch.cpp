/*
 * Puts off destroying closed windows until no program handler is running. Dispatch objects count
 * nested calls, and the outermost to end queues a flush if an open window is closing. The flush
 * runs from Qt's event loop, not inside the caller.
 */
#include "platform/detail/dispatch.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>

#include "platform/detail/frame_widget.h"
#include "platform/detail/native.h"
#include "platform/detail/window_registry.h"
#include "platform/detail/window_widget.h"
#include "platform/window.h"

namespace kesta::platform::detail {

namespace {

/// Destroys the windows that have closed, those opened last first, so that owned windows go before their owners.
void Flush()
{
    Registry& r = Windows();
    // Cleared before the depth check, or a flush that backs out would block every later request.
    r.FlushScheduled = false;
    if (r.Depth > 0) return;  // the end of the running command schedules it again
    for (std::size_t i = r.Owned.size(); i-- > 0;) {
        if (i >= r.Owned.size() || !r.Owned[i]->IsClosing()) continue;
        std::unique_ptr<Window> window = std::move(r.Owned[i]);
        r.Owned.erase(r.Owned.begin() + static_cast<std::ptrdiff_t>(i));
        if (r.Frame != nullptr && r.Frame->Current() == NativeWidget(window.get())) r.Frame->Freeze();
        const auto loop = r.Loops.find(window.get());
        if (loop != r.Loops.end()) {
            loop->second->quit();
            r.Loops.erase(loop);
        }
        window.reset();
        // Destruction may shorten the list: from i = 4 with 2 windows left, the scan goes on at
        // index 1.
        i = std::min(i, r.Owned.size());
    }
}

bool AnyClosing()
{
    const auto& open = Windows().Open;
    return std::any_of(open.begin(), open.end(), [](const Window* w) { return w->IsClosing(); });
}

}  // namespace

void ScheduleFlush()
{
    Registry& r = Windows();
    if (r.FlushScheduled) return;
    r.FlushScheduled = true;
    QMetaObject::invokeMethod(qApp, &Flush, Qt::QueuedConnection);
}

Dispatch::Dispatch()
{
    ++Windows().Depth;
}

Dispatch::~Dispatch()
{
    if (--Windows().Depth == 0 && AnyClosing()) ScheduleFlush();
}

int DispatchDepth()
{
    return Windows().Depth;
}

}  // namespace kesta::platform::detail
