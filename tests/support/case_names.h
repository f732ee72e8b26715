// Names for the cases of value-parameterised tests, readable and the same in every build.
#pragma once

#include <string>
#include <string_view>

namespace kesta::test {

/// A test name made from a text: letters and digits stay, '-' becomes "Minus", '.' "Point" and anything else '_'.
inline std::string CaseName(std::string_view text)
{
    std::string name;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        } else if (c == '-') {
            name += "Minus";
        } else if (c == '.') {
            name += "Point";
        } else {
            name += '_';
        }
    }
    return name.empty() ? "Empty" : name;
}

}  // namespace kesta::test
