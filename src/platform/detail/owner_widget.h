// Only the platform's own sources include this.
#pragma once

#include "platform/owner.h"

class QWidget;

namespace kesta::platform::detail {

/// The widget that a dialog or message box is modal over: the owner dialog while it is on show, else the owner
/// window's widget; none for the desktop.
QWidget* OwnerWidget(const Owner& owner);

}  // namespace kesta::platform::detail
