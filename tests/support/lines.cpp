/*
 * Translates between short words and editor lines, so that a page can be written and compared as
 * one string of names, blanks and brackets, without lengths or other values.
 */
#include "support/lines.h"

#include <sstream>
#include <unordered_map>

#include "base/text.h"
#include "core/model/family_names.h"
#include "support/lattices.h"

namespace kesta::test {

std::vector<Unit> LinesOf(std::string_view words)
{
    std::vector<Unit> lines;
    std::istringstream stream{std::string{words}};
    for (std::string word; stream >> word;) {
        if (word == "-") {
            lines.emplace_back();
        } else if (word[0] == '(' || word[0] == ')') {
            // The bracket is doubled in the type: ")3" is stored as "))3", and WordsOf skips two
            // characters and puts one back.
            lines.push_back({.UnitType = TypeKeyword{word[0] + word}});
        } else {
            lines.push_back(Drift(word, 1));
        }
    }
    return lines;
}

std::string WordsOf(const LinePage& page)
{
    std::string words;
    for (const Unit& line : page.UsedLines()) {
        const std::string_view type = line.UnitType.View();
        if (type[0] == '(' || type[0] == ')') {
            words += type[0] + std::string{Trim(type.substr(2))};
        } else {
            words += line.UnitName.IsBlank() ? "-" : line.UnitName.View();
        }
        words += ' ';
    }
    return std::string{Trim(words)};
}

bool FamiliesAgree(std::span<const Unit> lines)
{
    std::unordered_map<NameText, const Unit*> first;
    for (const Unit& unit : lines) {
        if (unit.UnitName.IsBlank()) continue;
        // try_emplace leaves an existing entry alone, so later lines are compared with the first
        // of their name, not with the one before.
        const auto [held, added] = first.try_emplace(unit.UnitName, &unit);
        if (!added && !IsSameMagnet(unit, *held->second)) return false;
    }
    return true;
}

}  // namespace kesta::test
