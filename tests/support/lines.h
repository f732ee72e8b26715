// Pages of the editor, written as words.
#pragma once

#include <string>

#include "core/editor/line_page.h"

namespace kesta::test {

/// A line for each word: "(" and ")3" are bracket lines, "-" is a blank line, any other a drift space of that name.
std::vector<Unit> LinesOf(std::string_view words);

/// The names of the lines up to the last in use, in the same notation.
std::string WordsOf(const LinePage& page);

/// Whether every named line holds the values of the first line of its name, as units of one name must.
bool FamiliesAgree(std::span<const Unit> lines);

}  // namespace kesta::test
