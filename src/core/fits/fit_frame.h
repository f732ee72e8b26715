// What every fit shares: the units it varies with their families, the copy of their values that Reset gives back,
// the list of named units that the user picks from, and one Newton step over finite differences.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/families.h"
#include "core/model/model.h"

namespace kesta {

/// The array of a unit field that a fit may change: length, bend and edge angles, and the strengths.
UnitArray<double>& FieldArray(Lattice& lattice, UnitField field);
double FieldValue(const Lattice& lattice, int unit, UnitField field);
/// Sets the field of the unit and of every other unit of its name.
void SetFamilyValue(Lattice& lattice, int unit, UnitField field, double value);

/// The gradient that a unit of this kind varies in a tune fit: the integrated strength of a thin quadrupole, the
/// gradient of a quadrupole or bend; none for any other kind.
std::optional<UnitField> GradientField(UnitKind kind);
/// The coupling strength of a skew quadrupole or solenoid; none for any other kind.
std::optional<UnitField> CouplingField(UnitKind kind);
/// The sextupole component of a sextupole, quadrupole or bend; none for any other kind.
std::optional<UnitField> SextupoleField(UnitKind kind);

/// Whole copies of the arrays that a fit changes, taken as its dialog opens; `Restore` gives them back bit for bit.
class FitSnapshot {
public:
    FitSnapshot(const Lattice& lattice, std::initializer_list<UnitField> fields);
    void Restore(Lattice& lattice) const;

private:
    std::vector<std::pair<UnitField, UnitArray<double>>> arrays_;
};

inline constexpr std::string_view NoSuitableUnits = "No suitable named units";

/// One line per name among the units that `offered` accepts, from the first unit of that name: its index right-aligned
/// in 4 characters, "___" and the name. A unit is left out if any earlier unit, of whatever kind, has its name. The
/// lines stand in unit order; without any, the single line `empty`.
std::vector<std::string> FitInventory(const Lattice& lattice, const std::function<bool(int unit)>& offered,
                                      std::string_view empty = NoSuitableUnits);
/// The unit index of an inventory line, the text before its first "_"; none for a line of 20 characters or more,
/// such as the one that says there is no unit, or a text that is no index.
std::optional<int> InventoryUnit(std::string_view line);
/// `factor` times the unit's value, but at least `floor`: the bound is on the signed product, so a zero or negative
/// value gets the floor.
double DefaultStep(double value, double factor, double floor);

/// A varied unit, with the field that its family shares and the finite-difference step.
struct FitSlot {
    int Unit = 1;
    UnitField Field = UnitField::QuadGradient;
    double Step = 0;
};

/// Whether two units are one family, whose values a fit can only set together: the same unit, or two of one name.
bool SameFamily(const Lattice& lattice, int first, int second);

/// The first two slots, counted from 0, that vary the same field of one family, and so one variable. None if every
/// slot varies a family of its own.
std::optional<std::pair<int, int>> SharedFamilySlots(const Lattice& lattice, std::span<const FitSlot> slots);

/// How the machine came out at one setting of the units.
enum class PointState {
    Stable,
    Unstable,       ///< the uncoupled machine has no periodic solution
    ModesUnstable,  ///< the coupled machine has no two stable normal modes
};

/// The quantities of a fit at one setting of its units, with the traces of the one-turn matrix behind them.
struct FitPoint {
    PointState State = PointState::Stable;
    std::vector<double> Values;
    double CosMuX = 0, CosMuZ = 0;

    bool Stable() const { return State == PointState::Stable; }
};

/// Computes the quantities from the lattice as it stands, in full: nothing is kept from an earlier evaluation.
using FitEvaluation = std::function<FitPoint()>;

/// How a step solves the linear system J·d = t − y₀.
struct StepRules {
    bool GaussJordan = false;        ///< else by determinant and inverse, for 2 to 4 units
    double DeterminantLimit = 1e-6;  ///< below it in absolute value the system is degenerate
    /// Two units: a degenerate system fits the first unit alone by least squares; else every correction is 0.
    bool BestFitWhenDegenerate = false;
    /// A probe whose machine is unstable is tried once with the opposite step, which the slot then keeps.
    bool ReverseUnstableProbe = false;
};

enum class [[nodiscard]] StepOutcome{
    Applied,
    BestFit,         ///< degenerate: the first unit alone was corrected
    Degenerate,      ///< no correction
    UnstableProbe,   ///< a derivative could not be measured: no correction
    UnstableResult,  ///< the corrected machine was unstable: the units are back at their start
};

struct NewtonStep {
    StepOutcome Outcome = StepOutcome::Applied;
    std::vector<double> Start;                    ///< the units' values before the step
    std::vector<std::vector<double>> Derivative;  ///< [slot][quantity]
    std::vector<double> Correction;               ///< applied, unless the outcome undid it
    FitPoint Failed;                              ///< the evaluation that was unstable, if any
    FitPoint Result;                              ///< the quantities as the step leaves the lattice
};

/// One Newton step from `base`, the quantities at the present values of the units. Each unit is moved by its step
/// and back, with its family; the corrections are applied and the quantities evaluated. A probe that fails, or a
/// corrected machine that is unstable, puts every unit back at its start and evaluates there. Two slots of one
/// family make the system degenerate, whatever its determinant: with a best fit the first unit alone is corrected,
/// and the second slot's start value never undoes it.
NewtonStep MakeNewtonStep(Lattice& lattice, std::span<FitSlot> slots, std::span<const double> desired,
                          std::span<const double> base, const FitEvaluation& evaluate, const StepRules& rules);

/// The passes of a fit that recomputes the whole optics at each evaluation, and why they stopped.
enum class FitStop {
    Converged,       ///< every residual at most 1e-6
    PassLimit,       ///< still not converged after the last pass
    UnstableProbe,   ///< the machine became unstable while derivatives were measured
    UnstableResult,  ///< the machine was unstable at the corrected values
    Degenerate,      ///< no correction could be found
    Amplitudes,      ///< the lattice functions rose past their limits
};

struct IteratedFitRules {
    int PassLimit = 3;         ///< passes beyond the first; 6 under space charge
    bool SpaceCharge = false;  ///< every pass scales the steps by 0.7 first
    StepRules Step;
    /// Whether the optics of the lattice as it stands has run past the limits of the fit.
    std::function<bool()> AmplitudesTooLarge;
};

struct IteratedFitReport {
    FitStop Stop = FitStop::Converged;
    int Passes = 0;
    bool BestFitUsed = false;  ///< some pass fitted the first unit alone
    FitPoint Failed;           ///< the evaluation that was unstable, if any
    FitPoint Result;
};

/// Newton passes from `base`, the quantities of the lattice as it stands: at most `PassLimit` + 1. The corrections of a
/// pass become the steps of the next, but one below 1e-9 keeps the step it had. A pass that fails puts the units back
/// at their values of its start and evaluates there. The caller refines space-charge optics and shows the results.
IteratedFitReport RunIteratedFit(Lattice& lattice, std::span<FitSlot> slots, std::span<const double> desired,
                                 std::vector<double> base, const FitEvaluation& evaluate,
                                 const IteratedFitRules& rules);

}  // namespace kesta
