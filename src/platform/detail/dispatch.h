// Calls from Qt into the program. A window closed during one is destroyed only after the outermost has ended.
#pragma once

namespace kesta::platform {
class Window;
}

namespace kesta::platform::detail {

/// Held for the length of each call into the program's handlers.
class Dispatch {
public:
    Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    ~Dispatch();
};

/// How many calls into the program are running, one inside the other.
int DispatchDepth();

/// Destroys the closed windows once no call into the program is running.
void ScheduleFlush();

/// The scenario driver's look hook: true when it has just put input into the queue that the look must see.
bool RunLookHook(Window& window, int look);

/// A new run of the program may start.
void ResetEndRequest();

}  // namespace kesta::platform::detail
