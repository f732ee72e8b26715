// The modal message box: a caption, a text, an icon and a set of buttons.
#pragma once

#include <string_view>

#include "platform/owner.h"

namespace kesta::platform {

enum class Icon { None, Stop, Warning, Information, Question };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

/// The button pressed, by the ids that the program's callers have always tested.
enum class Answer { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

/// Shows the box until a button is pressed. Escape answers Cancel where there is one, No in a Yes/No box, and OK in
/// a box of OK alone. Texts are Windows-1252 bytes.
Answer ShowMessage(Owner owner, std::string_view caption, std::string_view text, Icon icon = Icon::None,
                   Buttons buttons = Buttons::Ok);

}  // namespace kesta::platform
