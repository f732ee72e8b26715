#pragma once

#include <string>
#include <string_view>

namespace kesta {

/// The text without the blanks and control characters at either end.
std::string_view Trim(std::string_view text);

/// The text with a to z in capitals, whatever the locale.
std::string ToUpper(std::string_view text);

/// The text right-justified in `width` characters; a longer one is left as it is.
std::string PadLeft(std::string_view text, int width);

/// The bytes of a file without the UTF-8 byte-order marks that some editors put before the text, however many.
std::string_view WithoutByteOrderMark(std::string_view bytes);

}  // namespace kesta
