// Who owns a dialog or a message box: it is modal over its owner and centred on it.
#pragma once

#include <cstddef>

namespace kesta::platform {

class Window;
class Dialog;

class Owner {
public:
    /// Nobody: the box stands alone on the desktop.
    Owner(std::nullptr_t = nullptr) {}
    Owner(const Window* window) : window_{window} {}
    Owner(const Window& window) : window_{&window} {}
    /// A dialog on show, for the boxes and dialogs that its controls open.
    Owner(const Dialog& dialog) : dialog_{&dialog} {}

    const Window* OwnerWindow() const { return window_; }
    const Dialog* OwnerDialog() const { return dialog_; }

private:
    const Window* window_ = nullptr;
    const Dialog* dialog_ = nullptr;
};

}  // namespace kesta::platform
