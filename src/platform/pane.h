// The parts of a window that paint themselves and take their own mouse actions.
#pragma once

#include "platform/canvas.h"
#include "platform/window.h"

namespace kesta::platform {

namespace detail {
struct PaneAccess;
}  // namespace detail

/// A part of a window that paints itself and takes its own mouse actions, such as a table pane or a home-made
/// button. Its canvas and its mouse positions have their origin at its top-left corner, inside its border.
class Pane {
public:
    Pane(Window& window, const Rect& place, bool border = false);
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;
    virtual ~Pane();

    /// Where the pane lies in its window, border included.
    const Rect& Place() const { return place_; }
    /// Moves the pane, as a window does when its width changes; it is painted afresh.
    void SetPlace(const Rect& place);
    /// The drawing area: (0, 0) to the pane's inner width and height.
    Rect Bounds() const;

    /// Draws on the pane at once, clipped to it.
    Canvas Draw();
    /// Has `Paint` run soon.
    void Invalidate();

    /// All mouse actions come to this pane until it lets go, wherever the mouse is. A button pressed on a pane
    /// keeps its actions there until it is released in any case.
    void CaptureMouse();
    void ReleaseMouse();

    void StartTimer(int id, int milliseconds);
    void StopTimer(int id);

protected:
    virtual void Paint(Canvas& /*canvas*/) {}
    virtual void Mouse(const MouseEvent& /*event*/) {}
    virtual void Timer(int /*id*/) {}

private:
    friend class detail::WindowWidget;
    friend struct detail::PaneAccess;
    Window& window_;
    Rect place_;
    bool border_;
};

}  // namespace kesta::platform
