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

/// A parameter cell of the table: a unit and what of it varies. Unit 0: none.
struct MatchCell {
    int Unit = 0;
    MatchParameter Parameter = MatchParameter::Length;

    bool operator==(const MatchCell&) const = default;
};

/// A chosen variable with its limits, copied from its unit's limit columns when the choice was finished.
struct MatchVariable {
    MatchCell Cell;
    double LowerLimit = 0, UpperLimit = 0;
};

/// The steps of the searches by what they change.
struct MatchSteps {
    double Length = 0.1;       ///< drift-space length [m]
    double BendAngle = 0.01;   ///< [rad], also the step of edge angles
    double EndAngle = 0.01;    ///< dipole end angle [rad], kept for the steps dialog
    double Gradient = 0.01;    ///< normalised gradient [m-2] or thin-lens strength [m-1]
    double Thickness = 0.001;  ///< scatterer thickness [m]

    bool operator==(const MatchSteps&) const = default;
};

/// The points of the line at which wanted values are matched.
enum class MatchPoint { Out, Mid1, Mid2 };

/// The quantities of a point that carry a weight.
enum class MatchQuantity {
    BetaX,
    AlphaX,
    BetaZ,
    AlphaZ,
    Dx,
    DDx,
    Dz,
    DDz,
    MuX,
    MuZ,
    EmittanceX,
    EmittanceZ,
    WidthX,
    WidthZ
};

inline constexpr int MatchQuantityCount = 14;

/// One weight per point and quantity; alphas and dispersion slopes start at 10, the others at 1.
struct MatchWeights {
    std::array<std::array<double, MatchQuantityCount>, 3> Weights = [] {
        std::array<std::array<double, MatchQuantityCount>, 3> weights{};
        for (auto& point : weights) {
            point.fill(1);
            for (const MatchQuantity q :
                 {MatchQuantity::AlphaX, MatchQuantity::AlphaZ, MatchQuantity::DDx, MatchQuantity::DDz}) {
                point[static_cast<int>(q)] = 10;
            }
        }
        return weights;
    }();

    double operator()(MatchPoint point, MatchQuantity q) const
    {
        return Weights[static_cast<int>(point)][static_cast<int>(q)];
    }
    double& operator()(MatchPoint point, MatchQuantity q)
    {
        return Weights[static_cast<int>(point)][static_cast<int>(q)];
    }
};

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

/// What the last three quantities of the boundary conditions hold.
enum class MatchExtraRows { None, Phases, Emittances, Widths };

struct Matching {
    MatchTable Cells;
    /// The chosen variables 1..MatchVarCount, the cell linked to each (unit 0: none) and the ratio of its link.
    int MatchVarCount = 0;
    Array1<MatchVariable, MaxMatchVars> MatchVariables;
    Array1<MatchCell, MaxMatchVars> MatchLinkedCells;
    Array1<double, MaxMatchVars> MatchLinks;
    MatchSteps Steps;
    kesta::MatchWeights MatchWeights;
    Array1<MatchTargetRow, MatchTargetRowCount> MatchTargetRows;
    int MatchMid1Unit = 1, MatchMid2Unit = 1;
    /// What rows 25 to 30 held when the table was last filled.
    MatchExtraRows ExtraRowsFilled = MatchExtraRows::None;
    MatchConditionFlags Conditions;
};

}  // namespace kesta
