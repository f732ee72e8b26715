// A top-level window of the program: a mode window or a graph window.
#pragma once

namespace kesta::platform {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

private:
    friend struct WindowAccess;
    void* native_ = nullptr;  // the QWidget behind the window, owned by the window
};

}  // namespace kesta::platform
