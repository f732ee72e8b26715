/*
 * Hands each pane request on to the surface of its window's widget, which holds the pane's address
 * from construction to destruction, so the window must outlive the pane.
 */
#include "platform/pane.h"

#include "platform/detail/surface_widget.h"
#include "platform/detail/window_access.h"
#include "platform/detail/window_widget.h"

namespace kesta::platform {

Pane::Pane(Window& window, const Rect& place, bool border) : window_(window), place_(place), border_(border)
{
    // Derived parts are not built yet: a virtual call made from here would reach only the empty
    // handlers of this class.
    window_.widget_->Surface().AddPane(this);
}

Pane::~Pane()
{
    window_.widget_->Surface().RemovePane(this);
}

void Pane::SetPlace(const Rect& place)
{
    if (place == place_) return;
    place_ = place;
    // The whole surface is repainted, since the place just left needs it as much as the new one.
    window_.widget_->Surface().InvalidateAll();
}

Rect Pane::Bounds() const
{
    const Rect inner = detail::PaneAccess::Inner(*this);
    return {0, 0, inner.Width(), inner.Height()};
}

Canvas Pane::Draw()
{
    const Rect inner = detail::PaneAccess::Inner(*this);
    // With an inner area starting at (10, 20), the pane's point (5, 5) lands at (15, 25) on the
    // surface.
    return window_.widget_->Surface().MakeCanvas(inner, inner.Left, inner.Top);
}

void Pane::Invalidate()
{
    window_.widget_->Surface().Invalidate(this);
}

void Pane::CaptureMouse()
{
    window_.widget_->Surface().Capture(this);
}

void Pane::ReleaseMouse()
{
    window_.widget_->Surface().Release(this);
}

void Pane::StartTimer(int id, int milliseconds)
{
    window_.widget_->Surface().StartTimer(this, id, milliseconds);
}

void Pane::StopTimer(int id)
{
    window_.widget_->Surface().StopTimer(this, id);
}

}  // namespace kesta::platform
