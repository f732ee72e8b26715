#include "base/text.h"

#include <algorithm>

namespace kesta {

std::string_view Trim(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return c <= ' '; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string ToUpper(std::string_view text)
{
    std::string result{text};
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c += 'A' - 'a';
    }
    return result;
}

std::string PadLeft(std::string_view text, int width)
{
    std::string result(std::max(0, width - static_cast<int>(text.size())), ' ');
    return result.append(text);
}

std::string_view WithoutByteOrderMark(std::string_view bytes)
{
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    // An editor that adds a mark to a file that has one makes two; every one of them stands before the text.
    while (bytes.starts_with(Mark)) bytes.remove_prefix(Mark.size());
    return bytes;
}

}  // namespace kesta
