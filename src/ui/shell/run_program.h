// The whole program: start-up, the mode loop and shut-down.
#pragma once

namespace kesta::ui {

/// Runs until the user quits; the exit status. A start-up that fails writes one line to stderr and ends with 1.
int RunProgram(int argc, char** argv);

}  // namespace kesta::ui
