// Only the platform's own sources include this: it reaches the Qt objects behind the layer's handles.
#pragma once

#include <string>
#include <string_view>

class QString;
class QWidget;

namespace kesta::platform {
class Window;
}

namespace kesta::platform::detail {

/// The widget that owns dialogs and message boxes of this window; none for the desktop.
QWidget* NativeWidget(const Window* window);

/// Model texts are Windows-1252 bytes, as in the files.
QString FromWindows1252(std::string_view text);
/// Characters outside Windows-1252 become "?".
std::string ToWindows1252(const QString& text);

}  // namespace kesta::platform::detail
