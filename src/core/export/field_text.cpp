/*
 * Makes text fit for a single field on a single line: control bytes become blanks first, then
 * quotes are doubled and the whole is enclosed.
 */
#include "core/export/field_text.h"

namespace kesta {

std::string WithoutControlCharacters(std::string_view text)
{
    std::string clean{text};
    for (char& c : clean) {
        // As a signed char, a byte from 0x80 up would be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return clean;
}

std::string QuotedField(std::string_view text)
{
    std::string field = "\"";
    for (const char c : WithoutControlCharacters(text)) {
        field += c;
        if (c == '"') field += '"';
    }
    field += '"';
    return field;
}

}  // namespace kesta
