// The system's clipboard, for text. Texts are Windows-1252 bytes.
#pragma once

#include <string>
#include <string_view>

namespace kesta::platform {

void SetClipboardText(std::string_view text);
std::string ClipboardText();

}  // namespace kesta::platform
