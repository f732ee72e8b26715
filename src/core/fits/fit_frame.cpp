/*
 * Varies named units of a lattice by finite differences until the quantities of a fit reach their
 * desired values. Values are written through the family setter, so units of one name stay equal,
 * and the evaluation callback then reads the lattice as it stands. One Newton step probes each
 * slot, solves for the corrections, applies them and falls back to its start values if the machine
 * becomes unstable. The iterated fit chains such steps, passing on both the new quantities and the
 * finite-difference steps, which are changed in the caller's slots. The inventory text and the
 * snapshot serve the choice of units and the undoing of a fit.
 */
#include "core/fits/fit_frame.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <type_traits>

#include "base/number_text.h"
#include "base/text.h"
#include "core/optics/dense_matrix.h"
#include "core/optics/gauss_jordan.h"
#include "core/optics/matrix_algebra.h"

namespace kesta {

UnitArray<double>& FieldArray(Lattice& lattice, UnitField field)
{
    // The pointer moves only for a field kept as one double per unit, so callers must pass such a
    // field.
    UnitArray<double>* array = &lattice.QuadGradient;
    VisitUnitField(field, [&](const auto& declared) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(declared.Place)>, UnitMember<double>>) {
            array = &(lattice.*declared.Place.InLattice);
        }
    });
    return *array;
}

double FieldValue(const Lattice& lattice, int unit, UnitField field)
{
    // The cast only reaches the shared lookup; the lattice is read and not changed.
    return FieldArray(const_cast<Lattice&>(lattice), field)[unit];
}

void SetFamilyValue(Lattice& lattice, int unit, UnitField field, double value)
{
    // The unit itself must be set first, since the propagation is given the unit and not the
    // value.
    FieldArray(lattice, field)[unit] = value;
    PropagateToSameNamedUnits(lattice, unit, field);
}

namespace {

/// The first of `fields` that the kind uses.
std::optional<UnitField> FirstUsed(UnitKind kind, std::initializer_list<UnitField> fields)
{
    // The order of the list decides when a kind uses several of the fields.
    for (const UnitField field : fields) {
        if (KindUses(kind, field)) return field;
    }
    return std::nullopt;
}

}  // namespace

std::optional<UnitField> GradientField(UnitKind kind)
{
    return FirstUsed(kind, {UnitField::ThinQuadStrength, UnitField::QuadGradient});
}

std::optional<UnitField> CouplingField(UnitKind kind)
{
    return FirstUsed(kind, {UnitField::SkewQuadStrength, UnitField::SolenoidStrength});
}

std::optional<UnitField> SextupoleField(UnitKind kind)
{
    return FirstUsed(kind, {UnitField::SextupoleStrength});
}

FitSnapshot::FitSnapshot(const Lattice& lattice, std::initializer_list<UnitField> fields)
{
    for (const UnitField field : fields) arrays_.emplace_back(field, FieldArray(const_cast<Lattice&>(lattice), field));
}

void FitSnapshot::Restore(Lattice& lattice) const
{
    // Whole arrays are assigned, so changes to these fields in units outside the fit are undone as
    // well.
    for (const auto& [field, values] : arrays_) FieldArray(lattice, field) = values;
}

std::vector<std::string> FitInventory(const Lattice& lattice, const std::function<bool(int unit)>& offered,
                                      std::string_view empty)
{
    const UnitArray<int> first = FirstOfFamily(lattice);
    std::vector<std::string> lines;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (!offered(k)) continue;
        // The family's first unit stands for it, whatever its kind; a unit of another kind before it hides it.
        if (first[k] != k) continue;
        std::string line = PadLeft(std::to_string(k), 4) + "___" + std::string{Trim(lattice.UnitName[k].View())};
        // 4 characters of index, 3 bars and at most 12 of the name make 19, which keeps the line
        // below the 20 at which `InventoryUnit` refuses it. Unit 12 named QF gives "  12___QF".
        if (line.size() > 19) line.resize(19);
        lines.push_back(std::move(line));
    }
    if (lines.empty()) lines.emplace_back(empty);
    return lines;
}

std::optional<int> InventoryUnit(std::string_view line)
{
    if (line.size() >= 20) return std::nullopt;
    // Only the first bar matters, so a name may contain bars of its own.
    const std::size_t bar = line.find('_');
    if (bar == std::string_view::npos) return std::nullopt;
    return ParseInteger(line.substr(0, bar));
}

double DefaultStep(double value, double factor, double floor)
{
    // With factor 0.01 and floor 0.001, a value of 2 gives 0.02, while −2 gives −0.02 and
    // therefore 0.001.
    const double step = value * factor;
    return step < floor ? floor : step;
}

bool SameFamily(const Lattice& lattice, int first, int second)
{
    if (first == second) return true;
    const NameText& name = lattice.UnitName[first];
    // Blank names never match, so an unnamed unit is a family by itself.
    return !name.IsBlank() && name == lattice.UnitName[second];
}

std::optional<std::pair<int, int>> SharedFamilySlots(const Lattice& lattice, std::span<const FitSlot> slots)
{
    // The pair with the smallest later slot wins: if slots 0 and 3 share a family and slots 1 and
    // 2 another, the result is (1, 2).
    for (std::size_t j = 1; j < slots.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (slots[i].Field == slots[j].Field && SameFamily(lattice, slots[i].Unit, slots[j].Unit))
                return std::pair{static_cast<int>(i), static_cast<int>(j)};
        }
    }
    return std::nullopt;
}

namespace {

/// d = J⁻¹ r for N = 2, 3, 4 by cofactors; none if |det J| is below the limit.
template <int N>
std::optional<std::vector<double>> SolveByDeterminant(const std::vector<std::vector<double>>& derivative,
                                                      std::span<const double> residual, double limit)
{
    Matrix<N> a;
    for (int i = 1; i <= N; ++i) {
        // Derivatives are stored by slot and then quantity; the matrix needs quantities as rows
        // and slots as columns, counted from 1.
        for (int j = 1; j <= N; ++j) a(i, j) = derivative[j - 1][i - 1];
    }
    const double determinant = Determinant(a);
    if (!(std::abs(determinant) >= limit)) return std::nullopt;  // also refuses NaN
    const Matrix<N> inverse = (1 / determinant) * AdjugateMatrix(a);
    std::vector<double> d(N, 0.0);
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) d[i - 1] += inverse(i, j) * residual[j - 1];
    }
    return d;
}

std::optional<std::vector<double>> Solve(const std::vector<std::vector<double>>& derivative,
                                         std::span<const double> residual, const StepRules& rules)
{
    // The system must be square, with as many slots as quantities. Gauss-Jordan takes any size and
    // does not look at `DeterminantLimit`; without it, a size other than 2 to 4 has no solution
    // and counts as degenerate.
    const int n = static_cast<int>(residual.size());
    if (rules.GaussJordan) {
        DenseMatrix a{n, n};
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) a(i, j) = derivative[j][i];
        }
        return GaussJordanElimination(std::move(a), {residual.begin(), residual.end()});
    }
    switch (n) {
        case 2: return SolveByDeterminant<2>(derivative, residual, rules.DeterminantLimit);
        case 3: return SolveByDeterminant<3>(derivative, residual, rules.DeterminantLimit);
        case 4: return SolveByDeterminant<4>(derivative, residual, rules.DeterminantLimit);
        default: return std::nullopt;
    }
}

/// Sets the slots from the last to the first, so that of two slots of one family the earlier one's value stands: a
/// best fit keeps the first unit's correction, not the second's start value.
void SetSlots(Lattice& lattice, std::span<const FitSlot> slots, std::span<const double> values)
{
    for (std::size_t j = slots.size(); j-- > 0;) SetFamilyValue(lattice, slots[j].Unit, slots[j].Field, values[j]);
}

}  // namespace

NewtonStep MakeNewtonStep(Lattice& lattice, std::span<FitSlot> slots, std::span<const double> desired,
                          std::span<const double> base, const FitEvaluation& evaluate, const StepRules& rules)
{
    const std::size_t n = slots.size();
    NewtonStep step;
    // All start values are read before any unit moves, because every later restore relies on them.
    for (const FitSlot& slot : slots) step.Start.push_back(FieldValue(lattice, slot.Unit, slot.Field));
    step.Derivative.assign(n, std::vector<double>(desired.size(), 0.0));
    step.Correction.assign(n, 0.0);
    bool measured = true;
    for (std::size_t j = 0; j < n && measured; ++j) {
        // A reference, so that a reversed step stays with the caller's slot for later passes.
        FitSlot& slot = slots[j];
        SetFamilyValue(lattice, slot.Unit, slot.Field, step.Start[j] + slot.Step);
        FitPoint probe = evaluate();
        if (!probe.Stable() && rules.ReverseUnstableProbe) {
            slot.Step = -slot.Step;
            SetFamilyValue(lattice, slot.Unit, slot.Field, step.Start[j] + slot.Step);
            probe = evaluate();
        }
        if (probe.Stable()) {
            // The division uses the signed step, so a reversed probe still gives the right slope:
            // a change of −0.02 over a step of −0.01 is 2. The step must not be zero.
            for (std::size_t k = 0; k < desired.size(); ++k)
                step.Derivative[j][k] = (probe.Values[k] - base[k]) / slot.Step;
        } else {
            step.Failed = std::move(probe);
            measured = false;
        }
        // Also done after an unstable probe, so each derivative is measured with the other units
        // at their start.
        SetFamilyValue(lattice, slot.Unit, slot.Field, step.Start[j]);
    }

    if (!measured) {
        step.Outcome = StepOutcome::UnstableProbe;
    } else {
        std::vector<double> residual(desired.size());
        for (std::size_t k = 0; k < desired.size(); ++k) residual[k] = desired[k] - base[k];
        // Two slots of one family measure one derivative twice: the determinant is zero but for rounding and for
        // the curvature between their two steps, which may lift it past the limit.
        const std::optional<std::vector<double>> d =
            SharedFamilySlots(lattice, slots) ? std::nullopt : Solve(step.Derivative, residual, rules);
        if (d) {
            step.Correction = *d;
        } else if (rules.BestFitWhenDegenerate && n == 2) {
            step.Outcome = StepOutcome::BestFit;
            // The second correction keeps its initial 0, so only the first unit moves.
            step.Correction[0] = SolveTwoParameterStep(step.Derivative[0][0], step.Derivative[0][1], desired[0],
                                                       desired[1], base[0], base[1]);
        } else {
            step.Outcome = StepOutcome::Degenerate;
        }
    }

    std::vector<double> applied(n);
    // After a failed probe or a degenerate system the corrections are 0, so this puts the start
    // values back and evaluates there.
    for (std::size_t j = 0; j < n; ++j) applied[j] = step.Start[j] + step.Correction[j];
    SetSlots(lattice, slots, applied);
    step.Result = evaluate();
    // A failed probe is excluded because `Failed` already holds its evaluation and the outcome
    // must stay.
    if (!step.Result.Stable() && step.Outcome != StepOutcome::UnstableProbe) {
        step.Outcome = StepOutcome::UnstableResult;
        step.Failed = std::move(step.Result);
        SetSlots(lattice, slots, step.Start);
        step.Result = evaluate();
    }
    return step;
}

IteratedFitReport RunIteratedFit(Lattice& lattice, std::span<FitSlot> slots, std::span<const double> desired,
                                 std::vector<double> base, const FitEvaluation& evaluate, const IteratedFitRules& rules)
{
    IteratedFitReport report;
    for (int pass = 1;; ++pass) {
        // With a pass limit of 3 the loop makes at most 4 passes; the fourth always returns below.
        report.Passes = pass;
        if (rules.SpaceCharge) {
            // This also shrinks a correction taken over as a step: 0.01 from the last pass probes
            // with 0.007.
            for (FitSlot& slot : slots) slot.Step *= 0.7;
        }
        NewtonStep step = MakeNewtonStep(lattice, slots, desired, base, evaluate, rules.Step);
        // Copied, not moved, since the convergence test and the next base still need the values.
        report.Result = step.Result;
        switch (step.Outcome) {
            case StepOutcome::UnstableProbe:
                report.Stop = FitStop::UnstableProbe;
                report.Failed = std::move(step.Failed);
                return report;
            case StepOutcome::UnstableResult:
                report.Stop = FitStop::UnstableResult;
                report.Failed = std::move(step.Failed);
                return report;
            // Corrections of earlier passes stay in the lattice.
            case StepOutcome::Degenerate: report.Stop = FitStop::Degenerate; return report;
            case StepOutcome::BestFit: report.BestFitUsed = true; break;
            case StepOutcome::Applied: break;
        }
        // The corrections become the steps of the next pass; a vanishing one would measure nothing.
        for (std::size_t j = 0; j < slots.size(); ++j) {
            // After a best fit the second correction is 0, so that slot keeps its old step.
            if (std::abs(step.Correction[j]) >= 1e-9) slots[j].Step = step.Correction[j];
        }
        bool converged = true;
        for (std::size_t k = 0; k < desired.size(); ++k) {
            // The negated comparison makes a NaN count as not converged.
            if (!(std::abs(desired[k] - step.Result.Values[k]) <= 1e-6)) converged = false;
        }
        // The last pass is not tested for amplitudes: its optics is what the fit shows.
        if (pass > rules.PassLimit) {
            report.Stop = converged ? FitStop::Converged : FitStop::PassLimit;
            return report;
        }
        // Tested before convergence, so a pass that hits the targets with excessive amplitudes is
        // still undone. An empty function skips the test.
        if (rules.AmplitudesTooLarge && rules.AmplitudesTooLarge()) {
            // Goes back to the start of this pass, not of the whole fit; the new evaluation makes
            // the result match those values.
            SetSlots(lattice, slots, step.Start);
            report.Result = evaluate();
            report.Stop = FitStop::Amplitudes;
            return report;
        }
        if (converged) {
            report.Stop = FitStop::Converged;
            return report;
        }
        // The next pass probes around the corrected setting, so its differences must be taken from
        // the values found there.
        base = step.Result.Values;
    }
}

}  // namespace kesta
