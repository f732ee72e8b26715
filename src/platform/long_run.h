// A calculation that runs for long: it shows its window's drawing as it goes and can be stopped with the right
// mouse button.
#pragma once

#include <memory>

namespace kesta::platform {

class Window;

/// Held for the length of the run. The user's other input waits until the run has ended.
class LongRun {
public:
    explicit LongRun(Window& window);
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;
    ~LongRun();

    /// The look between two steps: true once the right button has gone down in the window. It shows what has been
    /// drawn about 30 times a second and handles no other input; it may be called as often as one likes.
    bool StopRequested();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kesta::platform
