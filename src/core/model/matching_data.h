// What numerical matching shows and edits in its two tables: the marks of the parameter cells from which variables
// are chosen with the limits of each unit, and the boundary conditions at the entry, two intermediate points and the
// exit of a line.
#pragma once

#include <array>

#include "base/array1.h"
#include "base/bounded_text.h"

namespace kesta {

inline constexpr int MaxMatchUnits = 1000;
inline constexpr int MaxMatchVars = 24;

/// What a variable varies; also the number of its cell in a unit's row of the table.
enum class MatchParameter { Length = 1, BendAngleH, BendAngleV, EdgeAngle1, EdgeAngle2, Gradient, Position };

inline constexpr int MatchParameterCount = 7;

/// A parameter cell's mark: "* Free *", " VAR. n ", "Link V n" or "   --   ".
using MatchLabel = BoundedText<8>;

/// One unit's row of the table: the marks of its parameter cells, the variables they hold, and the limits offered
/// for its parameters: minimum and maximum length [m], bend [rad], edge angle [rad] and k or kL [m-2, m-1].
struct MatchCells {
    Array1<MatchLabel, MatchParameterCount> MatchLabels;
    Array1<int, MatchParameterCount> MatchVarNumbers;
    Array1<double, MatchParameterCount + 1> MatchUnitValues;

    bool operator==(const MatchCells&) const = default;
};

using MatchTable = Array1<MatchCells, MaxMatchUnits>;

/// Three rows for each of ten quantities: the value there is, the value wanted and the weight.
inline constexpr int MatchTargetRowCount = 30;

/// A row of the boundary conditions: the entry point, mid point 1, mid point 2 and the exit point.
using MatchTargetRow = std::array<double, 4>;

/// Which boundary conditions the line is matched to, besides the betas and alphas at the exit.
struct MatchConditionFlags {
    bool Emittances = false;
    bool BeamSizes = false;
    bool DispersionX = false;
    bool DispersionZ = false;
    bool PhaseAdvances = false;
    bool Mid1Used = false;
    bool Mid2Used = false;
    /// At the exit: βx = βz, αx = αz, αx = −αz, and D'x/Dx = −αx/βx.
    std::array<bool, 4> MatchRelationFlags{};
};

struct Matching {
    MatchTable Cells;
    Array1<MatchTargetRow, MatchTargetRowCount> MatchTargetRows;
    int MatchMid1Unit = 1, MatchMid2Unit = 1;
    MatchConditionFlags Conditions;
};

}  // namespace kesta
