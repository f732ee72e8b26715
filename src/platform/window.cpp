#include "platform/window.h"

#include <QWidget>

#include "platform/detail/native.h"

namespace kesta::platform {

struct WindowAccess {
    static QWidget* Widget(const Window& window) { return static_cast<QWidget*>(window.native_); }
};

Window::~Window() = default;

namespace detail {

QWidget* NativeWidget(const Window* window)
{
    return window == nullptr ? nullptr : WindowAccess::Widget(*window);
}

}  // namespace detail
}  // namespace kesta::platform
