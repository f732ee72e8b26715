// The real scroll bars that a window places in the program's coordinates.
#pragma once

#include <functional>
#include <memory>

#include "platform/drawing.h"

namespace kesta::platform {

class Window;

namespace detail {
class SurfaceWidget;
}  // namespace detail

enum class Orientation { Horizontal, Vertical };
enum class ScrollStep { LineBack, LineForward, PageBack, PageForward, First, Last };

/// A real scroll bar, placed and scaled with its window. `changed` runs whenever the user moves it, also while
/// the thumb is dragged, but not when the program sets its position.
class ScrollBar {
public:
    ScrollBar(Window& window, Orientation orientation, const Rect& place, std::function<void()> changed);
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;
    ~ScrollBar();

    /// Moves the bar, as a window does when its width changes.
    void SetPlace(const Rect& place);
    void SetRange(int minimum, int maximum);
    void SetSteps(int line, int page);
    int Position() const;
    void SetPosition(int position);
    /// As a click on the bar's arrow or page area: moves within the range and then tells, as the user's move does.
    void Step(ScrollStep step);

private:
    friend class detail::SurfaceWidget;
    struct Control;
    Window& window_;
    Rect place_;
    std::unique_ptr<Control> control_;
};

}  // namespace kesta::platform
