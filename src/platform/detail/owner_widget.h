// Only the platform's own sources include this.
#pragma once

#include "platform/owner.h"

namespace kesta::platform {
class Window;
class Dialog;
}  // namespace kesta::platform

class QWidget;

namespace kesta::platform::detail {

/// The widget that a dialog or message box is modal over: the owner dialog while it is on show, else the owner
/// window's widget; none for the desktop.
QWidget* OwnerWidget(const Owner& owner);

/// Gives a dialog, message box or file chooser the scale of the window that opened it: the canvas's face and the
/// size of its table text there, which the controls, their spacing and the scroll bars follow. Returns the box's
/// pixels per unit of the program's screen.
double TakeOwnersScale(QWidget* box, const Owner& owner);
/// The same for a box at a scale known already.
double TakeScale(QWidget* box, double scale);

/// The scale of a dialog, which the boxes and dialogs that it opens take on.
double DialogScale(const Dialog& dialog);

/// Widget pixels per unit of the program's screen in the window; for none, or one not yet on show, the scale of a
/// window that opens as large as the screen allows, at least 1.
double WidgetScale(const Window* window);

}  // namespace kesta::platform::detail
