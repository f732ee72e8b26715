// The program's windows: those open, those that wait for the end of the running command, and what the run keeps
// for all of them.
#pragma once

#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/detail/surface_widget.h"

class QEventLoop;

namespace kesta::platform {
class Window;
}

namespace kesta::platform::detail {

class FrameWidget;

/// The program's windows, and what waits for the end of the running command.
struct Registry {
    std::vector<Window*> Open;                   // in the order they were opened
    std::vector<std::unique_ptr<Window>> Owned;  // those that `Open` and `RunModeWindow` keep
    std::map<Window*, QEventLoop*> Loops;        // the mode windows' event loops
    int Depth = 0;
    bool FlushScheduled = false;
    bool EndRequested = false;
    FrameWidget* Frame = nullptr;
    std::function<void()> StartHook;
    std::function<bool(Window&, int)> LookHook;
    std::string PrintingRedirection;
    /// The memory of the largest surfaces that went, kept for the next surfaces that they hold: a new image of a
    /// large screen costs more in the system's first touch of its memory than a whole figure takes to draw. Two are
    /// kept, one for the next mode window and one for a window that covers it.
    std::vector<SurfaceMemory> SpareSurfaces;
};

Registry& Windows();

/// The menu bar's line on the program's screen.
constexpr int MenuBarHeight = 20;
/// The cell height of the table text, which dialogs take for theirs.
constexpr int DialogTextHeight = 18;

/// The area of the screen that a new top-level window may take: all that the desktop leaves, less the frame and
/// the title bar that the window system adds, where it adds them.
QRect AvailableArea();

}  // namespace kesta::platform::detail
