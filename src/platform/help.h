// The user's guide, compiled into the program.
#pragma once

namespace kesta::platform {

class Window;

/// Opens the guide beside the window; the user closes it.
void ShowHelp(Window& owner);

}  // namespace kesta::platform
