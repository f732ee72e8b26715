// A structure is a block of lines between an opening bracket line and a closing one that carries a code.
#pragma once

#include "core/editor/line_page.h"

namespace kesta {

/// The codes of a closing line. From 1 to `MaxRepeats` the code is the number of copies.
inline constexpr int MirrorCode = -2;  ///< the block, followed by its reflection
inline constexpr int InvertCode = -1;
inline constexpr int EraseCode = 0;
inline constexpr int MaxRepeats = 99;

inline constexpr int MaxBracketPairs = 30;

struct BracketPair {
    int OpeningLine = 0;
    int ClosingLine = 0;
    int Code = 1;
};

TypeKeyword OpeningBracket();
TypeKeyword ClosingBracket(int code);

/// Encloses `range` in a pair of bracket lines. False, with nothing changed, if there is no room for them.
[[nodiscard]] bool BracketLines(LinePage& page, LineRange range, int code);

}  // namespace kesta
