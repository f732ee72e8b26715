// Unit names in the fields of files that other programs read.
#pragma once

#include <string>
#include <string_view>

namespace kesta {

/// The text with every control character, tabs and line ends among them, replaced by a blank.
std::string WithoutControlCharacters(std::string_view text);

/// The text between double quotes, as spreadsheets read it: a quote inside is doubled.
std::string QuotedField(std::string_view text);

}  // namespace kesta
