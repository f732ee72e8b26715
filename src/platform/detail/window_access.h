// What the platform's own sources reach of a window and a pane: their handlers, their widget and a pane's place.
#pragma once

#include "platform/pane.h"
#include "platform/window.h"

namespace kesta::platform {

// Plain forwards that add no checks of their own. A caller that needs the window to be still open,
// or a `Dispatch` around the handler, sees to that first, as `WindowWidget::RunCommand` and
// `WindowWidget::closeEvent` do.
struct WindowAccess {
    static detail::WindowWidget* Widget(const Window& window) { return window.widget_; }
    static void Paint(Window& window, Canvas& canvas) { window.Paint(canvas); }
    static void Command(Window& window, int command) { window.Command(command); }
    static void KeyDown(Window& window, const KeyEvent& key) { window.KeyDown(key); }
    static void Mouse(Window& window, const MouseEvent& event) { window.Mouse(event); }
    static void Timer(Window& window, int id) { window.Timer(id); }
    static void CloseBox(Window& window) { window.CloseBox(); }
    static int LayoutWidth(const Window& window, int available) { return window.LayoutWidth(available); }
    static void Resized(Window& window) { window.Resized(); }
    static void Shown(Window& window) { window.Shown(); }
};

namespace detail {

// The same kind of forwards for a pane, with its place read from the fields directly.
struct PaneAccess {
    static void Paint(Pane& pane, Canvas& canvas) { pane.Paint(canvas); }
    static void Mouse(Pane& pane, const MouseEvent& event) { pane.Mouse(event); }
    static void Timer(Pane& pane, int id) { pane.Timer(id); }
    // The part of the pane's place inside its border, which takes one pixel on each side: a
    // bordered place of 10, 20, 110, 70 gives 11, 21, 109, 69, and one without a border comes back
    // unchanged.
    static Rect Inner(const Pane& pane)
    {
        const Rect& p = pane.place_;
        return pane.border_ ? Rect{p.Left + 1, p.Top + 1, p.Right - 1, p.Bottom - 1} : p;
    }
    static bool Border(const Pane& pane) { return pane.border_; }
};

}  // namespace detail

}  // namespace kesta::platform
