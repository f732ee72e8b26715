/*
 * Builds the two bracket lines and puts them around a block with a single Replace, so that the
 * page either grows by both lines or stays as it was.
 */
#include "core/editor/brackets.h"

#include <fmt/format.h>

namespace kesta {
namespace {

Unit BracketLine(TypeKeyword keyword)
{
    return {.UnitType = keyword, .ChamberWallsH = {0, 0}, .ChamberWallsV = {0, 0}, .ApertureShape = ' '};
}

}  // namespace

TypeKeyword OpeningBracket()
{
    return "((   ";
}

TypeKeyword ClosingBracket(int code)
{
    // The code is padded to three places, which gives the five characters of the opening keyword:
    // 2 becomes "))  2" and -2 becomes ")) -2".
    return TypeKeyword{fmt::format(")){:3}", code)};
}

bool BracketLines(LinePage& page, LineRange range, int code)
{
    const std::span block = page.Lines(range);
    std::vector structure{BracketLine(OpeningBracket())};
    structure.insert(structure.end(), block.begin(), block.end());
    structure.push_back(BracketLine(ClosingBracket(code)));
    return page.Replace(range, structure);
}

}  // namespace kesta
