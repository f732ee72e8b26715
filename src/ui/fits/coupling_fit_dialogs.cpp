// The fits of the coupling coefficients, alone or with the normal-mode tunes, and the decoupling of the one-turn
// matrix, alone or with the tunes.
#include <array>
#include <string>
#include <vector>

#include "core/fits/optics_fits.h"
#include "core/model/points.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/teng_edwards.h"
#include "core/studies/central_optics.h"
#include "platform/busy_cursor.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/fits/fit_dialog.h"
#include "ui/fits/fit_dialogs.h"

namespace kesta::ui {
namespace {

using namespace platform;

const char* const Hints[] = {"Either, click on unit in inventory", "or, enter directly below the ",
                             "indices and increments to be used."};
const char* const SixUnitNotes[] = {
    "NOTES:", "- The tunes, Q1 and Q2, are the summed-resonance tunes found with the Teng-Edwards theory.",
    "- It may be necessary to make several iterations to converge on a solution."};

// These tables run in parallel: entries 0 to 3 belong to the coupling quantities and slots,
// entries 4 and 5 to the tunes and gradients. The dialogs with fewer parameters use only the front
// part, so the order must stay the same in all four.
constexpr int QuantityIds[] = {120, 121, 122, 123, 220, 221};
constexpr int DesiredIds[] = {144, 145, 146, 147, 244, 245};
constexpr int IndexIds[] = {124, 125, 126, 127, 224, 225};
constexpr int StepIds[] = {128, 129, 130, 131, 228, 229};

// `field` tells which strength a kind of unit is varied by. Units for which it gives nothing are
// left out of the list, so the same helper serves the coupling and the gradient inventory.
List Inventory(const Lattice& lattice, int id, std::optional<UnitField> (*field)(UnitKind))
{
    return List{id,  "Inventory", FitInventory(lattice, [&](int k) { return field(lattice.Kind(k)).has_value(); }),
                -1,  6,           20,
                true};
}

SlotKind CouplingKind()
{
    return {CouplingField, "coupling"};
}

SlotKind GradientKind()
{
    return {GradientField, "gradient"};
}

// The order C-real, C-imag, K-real, K-imag is that of the values from
// EvaluateCouplingCoefficients, since the dialogs pair label q with value q. With DifferenceSummed
// alone set, the labels are CA-real, CA-imag, K-real and K-imag.
std::array<std::string, 4> CoefficientLabels(const CouplingObservation& where)
{
    const std::string c = where.DifferenceSummed ? "CA" : "C", k = where.SumSummed ? "KA" : "K";
    return {c + "-real", c + "-imag", k + "-real", k + "-imag"};
}

/// The columns of `count` quantities among the six of the six-parameter dialogs.
std::vector<FitColumn> ColumnsOf(const std::vector<std::string>& headings)
{
    // The ids of the obtained and residual cells lie 4 and 8 above the desired one: the first
    // column has 144, 148 and 152, the fifth 244, 248 and 252. DesiredIds has six entries, so no
    // more than six headings may be passed.
    std::vector<FitColumn> columns;
    for (std::size_t q = 0; q < headings.size(); ++q)
        columns.push_back({headings[q], DesiredIds[q], DesiredIds[q] + 4, DesiredIds[q] + 8});
    return columns;
}

// `count` may be at most 6, the length of the id tables. The position j in the result is the slot
// number that FillSlot and the list of kinds for ReadSlots go by.
std::vector<FitSlotFields> SlotsOf(int count)
{
    std::vector<FitSlotFields> slots;
    for (int j = 0; j < count; ++j) slots.push_back({IndexIds[j], StepIds[j], Ordinal(j) + " unit/series="});
    return slots;
}

/// "SIX PARAMETER FITTING": four coupling quantities and the normal-mode tunes, varied by four coupling units and
/// two gradients under their two inventories.
FitDialogShape SixParameterShape(const Lattice& lattice, std::vector<Control> wanted,
                                 const std::vector<std::string>& headings)
{
    // `headings` has to list the four coupling quantities first and the two tunes after them, to
    // agree with the id tables. The 4 in SlotNotes is the zero-based number of the first gradient
    // slot, the one that NextGradient gives first.
    return {
        .Caption = "SIX PARAMETER FITTING",
        .Wanted = std::move(wanted),
        .Inventories = {Inventory(lattice, InventoryList, CouplingField),
                        Inventory(lattice, GradientInventoryList, GradientField)},
        .Hints = {std::begin(Hints), std::end(Hints)},
        .IndexCaption = "Enter indices of the :     4 units/series to be changed:",
        .StepCaption = "Enter step sizes for units/series to be changed:",
        .Slots = SlotsOf(6),
        .StepDecimals = 8,
        .RowLabels = {"Desired:", "Obtained:", "Residuals:"},
        .Columns = ColumnsOf(headings),
        .Notes = {std::begin(SixUnitNotes), std::end(SixUnitNotes)},
        .SlotNotes = {{4, "2 units/series to be changed:"}},
    };
}

/// Slots 1 to 4 in turn from the coupling inventory, 5 and 6 by turns from the gradient one; each Compute starts
/// again at 1 and 5.
class SixSlotChoice {
public:
    // std::exchange returns the old value while it stores the new one, so successive clicks get 0,
    // 1, 2, 3 and then 0 again.
    int NextCoupling() { return std::exchange(coupling_, (coupling_ + 1) % 4); }
    // The old value of the flag decides: the first click gets slot 4, the second slot 5, the third
    // slot 4 again.
    int NextGradient() { return std::exchange(fifth_, !fifth_) ? 4 : 5; }
    /// Lets a click in the coupling inventory fill the next coupling slot, and one in the gradient inventory the
    /// next gradient slot, each with a step for the unit's present value.
    void FillFrom(TFitDialog& fit, const Lattice& lattice)
    {
        // The handler keeps `this` and references to the dialog and the lattice, so all three must
        // live as long as the dialog can run. In both callers the choice is a local variable
        // beside the dialog.
        fit.OnInventory(InventoryList, [this, &fit, &lattice](int unit) {
            fit.FillSlot(NextCoupling(), unit, InventoryStep(lattice.SkewQuadStrength[unit]));
        });
        fit.OnInventory(GradientInventoryList, [this, &fit, &lattice](int unit) {
            fit.FillSlot(NextGradient(), unit, InventoryStep(lattice.QuadGradient[unit]));
        });
    }
    // Both callers reach this at the end of a Compute that ran through. One that stops at an input
    // fault leaves the turn where it was, so the user can go on filling slots.
    void Reset()
    {
        coupling_ = 0;
        fifth_ = true;
    }

private:
    int coupling_ = 0;
    bool fifth_ = true;
};

void TellSingular(Owner owner)
{
    ShowMessage(owner, "RE-SETTING LAST STABLE VALUES",
                "Matrix inversion failed.  Could be degenerate.  Check that two correctors do not have identical "
                "effects.",
                Icon::Stop);
}

// Told by the fits of two and four parameters. Those of six report the same outcome through
// TellSixParameterStep, with the text of TellSingular.
void TellDegenerate(Owner owner)
{
    ShowMessage(owner, "RE-SETTING LAST STABLE VALUES",
                "Solution matrix is degenerate, that is two or more correction elements have the same influence.",
                Icon::Stop);
}

/// The notices of a six-parameter step: the probe that failed both ways, the singular system, the final point.
void TellSixParameterStep(Owner owner, const NewtonStep& step)
{
    // Tells whether the normal modes or the unperturbed machine gave way. It picks the wording for
    // the two unstable outcomes and has no part in the others; Applied and BestFit show nothing
    // here.
    const bool modes = step.Failed.State == PointState::ModesUnstable;
    switch (step.Outcome) {
        case StepOutcome::UnstableProbe:
            ShowMessage(owner, "INFORMATION",
                        modes ? "Teng-Edwards normal mode matrix is unstable.  Try reducing step sizes."
                              : "Unperturbed machine unstable during fitting.  Try reducing step sizes.",
                        Icon::Information);
            break;
        case StepOutcome::UnstableResult:
            ShowMessage(owner, "INFORMATION",
                        modes ? "Teng-Edwards normal-mode matrix appears to be unstable at the point to be fitted.  "
                                "Try changing tune and/or reducing step sizes."
                              : "The unperturbed machine is unstable at the fitting point.  Try approaching in stages.",
                        Icon::Information);
            break;
        case StepOutcome::Degenerate: TellSingular(owner); break;
        case StepOutcome::Applied:
        case StepOutcome::BestFit: break;
    }
}

/// The normal-mode tunes typed, each above 0; none after a fault.
std::optional<std::array<double, 2>> ReadTunes(TFitDialog& fit)
{
    // Both fields are read before either is tested, so an unreadable Q2 is reported ahead of a Q1
    // that is not positive. The ids 220 and 221 are entries 4 and 5 of QuantityIds.
    std::array<double, 2> tunes{};
    for (int q = 0; q < 2; ++q) {
        const auto value = fit.Real(220 + q, q == 0 ? "Q1" : "Q2");
        if (!value) return std::nullopt;
        tunes[q] = *value;
    }
    for (int q = 0; q < 2; ++q) {
        // Written as a negation so that a NaN, for which every comparison is false, is refused as
        // well.
        if (!(tunes[q] > 0)) {
            fit.Fault("INPUT ERROR", "Value must be greater than zero.", Icon::Warning, 220 + q);
            return std::nullopt;
        }
    }
    return tunes;
}

/// The uncoupled optics of the window after a coupling fit with tunes: `Incomplete` if the ring is unstable.
Status RecomputeAfterCouplingFit(Model& model)
{
    const FitPoint optics = SettleFitOptics(model, StudyOf(model.State.ModeName));
    // For an unstable ring the function stops here. It then neither takes new start values nor
    // computes the chromaticity, and it does not mark the Twiss result valid.
    if (!optics.Stable()) return Status::Unstable;
    model.Start.TwissStartUnit = 1;
    // Read after SettleFitOptics, so that the start values at unit 1 come from the optics of the
    // fitted lattice.
    model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
    ComputeChromaticityAndTransition(model, StudyOf(model.State.ModeName));
    SetResultValid(model, Result::Twiss);
    return Status::Ok;
}

}  // namespace

// Fits C alone, or C and K together when `withSum` is set. The dialog's callbacks work on the
// local variables of this function: Compute changes the model step by step, OK keeps the outcome,
// and Cancel brings back the strengths from the snapshot. The optics are not recomputed on return,
// unlike in the other three fits.
FitResult RunCouplingFit(Owner owner, Model& model, const CouplingObservation& where, bool withSum)
{
    // Taken before the dialog opens, because the steps work on the model itself. Two fields are
    // saved since a coupling unit may be a skew quadrupole or a solenoid.
    const FitSnapshot snapshot{model.Lattice, {UnitField::SkewQuadStrength, UnitField::SolenoidStrength}};
    const std::array<std::string, 4> labels = CoefficientLabels(where);
    FitPoint present = EvaluateCouplingCoefficients(model, where, withSum);
    // Sets the number of quantities and of slots alike, which gives the step as many unknowns as
    // conditions.
    const int count = withSum ? 4 : 2;
    FitDialogShape shape;
    if (withSum) {
        shape = {.Caption = "FOUR PARAMETER FITTING",
                 .Wanted = {Note{"Enter desired values for the driving terms:"}},
                 .IndexCaption = "Enter indices of the 4 units/series to be changed:",
                 .StepCaption = "Enter step sizes for units/series to be changed:",
                 .Slots = SlotsOf(4),
                 .RowLabels = {"Desired:", "Obtained:", "Residuals:"},
                 .Columns = ColumnsOf({labels.begin(), labels.end()})};
        for (int q = 0; q < 4; ++q) {
            // OnCompute reads the field back under the same id, 120 + q. It starts with the
            // present value, so the user need only change the coefficients that should move.
            shape.Wanted.push_back(Edit{120 + q, labels[q], AsFixed(present.Values[q], 6), 12, 12});
            shape.Columns[q].HeadingId = 114 + q;
        }
    } else {
        const std::string c = where.DifferenceSummed ? "CA" : "C";
        shape = {
            .Caption = "TWO-PARAMETER  FITTING",
            .Wanted = {Edit{120, "Enter wanted value for " + c + "-real =", AsFixed(present.Values[0], 6), 12, 12},
                       Edit{121, "Enter wanted value for " + c + "-imag =", AsFixed(present.Values[1], 6), 12, 12}},
            .Slots = TwoUnitSlots(),
            .InitialStep = 0.01,
            .RowLabels = {"Desired values =", "Obtained values =", "Residual errors ="},
            .Columns = {{labels[0], 132, 134, 136, 130}, {labels[1], 133, 135, 137, 131}},
            .Notes = TwoUnitNotes()};
    }
    // Common to both shapes. These have to be set before the dialog is built from `shape` in the
    // lines below.
    shape.Inventories = {Inventory(model.Lattice, InventoryList, CouplingField)};
    shape.Hints = {std::begin(Hints), std::end(Hints)};
    TFitDialog fit{shape};

    int next = 0;
    fit.OnInventory(InventoryList, [&](int unit) {
        const bool solenoid = withSum && model.Lattice.Kind(unit) == UnitKind::Solenoid;
        fit.FillSlot(
            next, unit,
            InventoryStep(solenoid ? model.Lattice.SolenoidStrength[unit] : model.Lattice.SkewQuadStrength[unit]));
        // Wraps at the number of slots: with two quantities the clicks fill 0, 1, 0 and so on,
        // with four 0 to 3.
        next = (next + 1) % count;
    });
    // Both outlive the single Compute, since the shares gather over all steps until OK stores
    // them. `last` stays empty if the dialog is accepted without a Compute.
    CorrectorShares shares;
    std::vector<FitSlot> last;
    fit.OnCompute([&] {
        std::vector<double> desired;
        // A fault names the coefficient as unsummed, whichever form the labels show.
        static constexpr const char* names[] = {"C-real", "C-imag", "K-real", "K-imag"};
        for (int q = 0; q < count; ++q) {
            const auto value = fit.Real(120 + q, names[q]);
            // A field that cannot be read ends the Compute before the step is taken, so the
            // lattice and the results shown stay as they were.
            if (!value) return;
            desired.push_back(*value);
        }
        auto slots = fit.ReadSlots(model.Lattice, {.Kinds = std::vector<SlotKind>(count, CouplingKind())});
        if (!slots) return;
        NewtonStep step;
        {
            // The inner block ends the busy cursor before a message box can open below.
            const BusyCursor busy;
            // The step needs as many present values as desired ones, hence the first `count`.
            // `present` must hold at least that many, since taking more from a span than it has is
            // undefined.
            step = ComputeCouplingStep(model, where, *slots, desired, std::span{present.Values}.first(count));
        }
        if (step.Outcome == StepOutcome::BestFit) ShowMessageCode(fit.Controls(), MessageCode::Degenerate);
        if (step.Outcome == StepOutcome::Degenerate) TellDegenerate(fit.Controls());
        shares.Add(step, count);
        // The point reached is where the next Compute starts, so repeated presses continue the
        // iteration.
        present = step.Result;
        last = *slots;
        fit.ShowResults(desired, present.Values);
        fit.EndCompute(120);
        next = 0;
    });
    if (fit.Run(owner) == IdOk) {
        CouplingFitSettings& settings = model.Coupling.FitSettings;
        shares.Store(settings, last);
        return FitResult::Accepted;
    }
    // Undoes all steps of this dialog at once, however many times Compute was pressed.
    snapshot.Restore(model.Lattice);
    return FitResult::Reset;
}

FitResult RunCouplingWithTunesFit(Owner owner, Model& model, const CouplingObservation& where)
{
    // Holds two more fields than in RunCouplingFit, because the gradient slots vary quadrupoles,
    // thick or thin, as well.
    const FitSnapshot snapshot{model.Lattice,
                               {UnitField::QuadGradient, UnitField::ThinQuadStrength, UnitField::SkewQuadStrength,
                                UnitField::SolenoidStrength}};
    const std::array<std::string, 4> labels = CoefficientLabels(where);
    // From here on the order is fixed: four coefficients, then Q1 and Q2. The entry fields, the
    // columns and the desired values follow it, so the tunes have to be appended last.
    std::vector<double> obtained = EvaluateCouplingCoefficients(model, where, true).Values;
    obtained.push_back(model.Twiss.NormalModeTune1);
    obtained.push_back(model.Twiss.NormalModeTune2);

    FitDialogShape shape = SixParameterShape(
        model.Lattice, {Note{"ENTER DESIRED VALUES FOR COUPLING COEFFICIENTS AND FOR NORMAL MODE TUNES:"}},
        {labels[0], labels[1], labels[2], labels[3], "Q1 - mode", "Q2 - mode"});
    const char* tuneLabels[] = {"Q1- mode", "Q2 - mode"};
    std::vector<Control> coefficients, tunes;
    for (int q = 0; q < 6; ++q) {
        // For q = 4 and 5 the label comes from the tune names at q - 4. The statement below sorts
        // the fields into two lists, shown side by side.
        const std::string label = q < 4 ? labels[q] : tuneLabels[q - 4];
        (q < 4 ? coefficients : tunes).push_back(Edit{QuantityIds[q], label, AsFixed(obtained[q], 8), 12, 12});
    }
    shape.Wanted.push_back(Columns{{coefficients, tunes}});
    for (int q = 0; q < 4; ++q) shape.Columns[q].HeadingId = 114 + q;
    TFitDialog fit{shape};
    SixSlotChoice next;
    next.FillFrom(fit, model.Lattice);
    CorrectorShares shares;
    std::vector<FitSlot> last;
    fit.OnCompute([&] {
        std::vector<double> desired;
        static constexpr const char* names[] = {"C-real", "C-imag", "K-real", "K-imag"};
        for (int q = 0; q < 4; ++q) {
            const auto value = fit.Real(QuantityIds[q], names[q]);
            if (!value) return;
            desired.push_back(*value);
        }
        const auto tunes = ReadTunes(fit);
        if (!tunes) return;
        // Puts the tunes behind the four coefficients, so that desired and obtained values match
        // index by index.
        desired.insert(desired.end(), tunes->begin(), tunes->end());
        // The order of the kinds must agree with SixSlotChoice: coupling units in slots 0 to 3,
        // gradients in 4 and 5.
        auto slots = fit.ReadSlots(model.Lattice, {.Kinds = {CouplingKind(), CouplingKind(), CouplingKind(),
                                                             CouplingKind(), GradientKind(), GradientKind()}});
        if (!slots) return;
        NewtonStep step;
        {
            const BusyCursor busy;
            step = ComputeCouplingWithTunesStep(model, StudyOf(model.State.ModeName), where, *slots, desired, obtained);
        }
        TellSixParameterStep(fit.Controls(), step);
        // A result without all six values is not taken over. The last complete set then stays on
        // display and starts the next Compute.
        if (step.Result.Values.size() == 6) obtained = step.Result.Values;
        // The 4 covers the coupling slots, which come first; the two gradient slots behind them
        // are left out.
        shares.Add(step, 4);
        last = *slots;
        fit.ShowResults(desired, obtained);
        fit.EndCompute(120);
        next.Reset();
    });
    FitResult result = FitResult::Accepted;
    if (fit.Run(owner) == IdOk) {
        shares.Store(model.Coupling.FitSettings, last);
    } else {
        snapshot.Restore(model.Lattice);
        result = FitResult::Reset;
    }
    const BusyCursor busy;
    // Runs after OK and after Cancel, since either way the gradients may differ from those the
    // optics were last computed with. An unstable ring brings a warning but leaves `result` as the
    // user's choice set it.
    if (RecomputeAfterCouplingFit(model) != Status::Ok) {
        ShowMessage(owner, "UNEXPECTED FAULT CONDITION", "Unexpected error.  Machine unstable.", Icon::Warning);
    }
    return result;
}

namespace {

/// After a decoupling: the Twiss functions, sigma matrices and normal modes of the window's optics.
FitResult RecomputeAfterDecoupling(Model& model)
{
    // The order matters: the sigma matrices are propagated from the Twiss functions, so the optics
    // must be settled first. The outcome depends on the normal modes alone.
    SettleFitOptics(model, StudyOf(model.State.ModeName));
    PropagateSigmaMatrixFromTwiss(model);
    return PropagateTengEdwardsParameters(model, StudyOf(model.State.ModeName)) == Status::Ok ? FitResult::Accepted
                                                                                              : FitResult::Failed;
}

// Rows 1 and 2 against columns 3 and 4 of the one-turn matrix, in the order in which
// RunDecouplingWithTunesFit reads them. The headings say only where a value stands, so both must
// change together.
const std::vector<std::string> ElementHeadings{"hv11", "hv12", "hv21", "hv22"};

}  // namespace

// Drives the four elements of the off-diagonal block at `observer` to zero with four coupling
// units. As the goal is fixed, the dialog has no fields for desired values.
FitResult RunDecouplingFit(Owner owner, Model& model, int observer)
{
    const FitSnapshot snapshot{model.Lattice, {UnitField::SkewQuadStrength, UnitField::SolenoidStrength}};
    // The steps measure on plain matrices, so the start is taken on them too.
    std::vector<double> obtained = EvaluateDecoupling(model, observer).Values;
    const FitDialogShape shape{
        .Caption = "FOUR-PARAMETER  FIT",
        .Inventories = {Inventory(model.Lattice, InventoryList, CouplingField)},
        .Hints = {"EITHER, ", "CLICK ON UNITS IN LIST BOX", "OR, ENTER INDICES DIRECTLY :"},
        .StepCaption = "Enter step sizes for units/series to be changed:",
        .Slots = SlotsOf(4),
        .StepDecimals = 8,
        .RowLabels = {"Desired:", "Obtained:", "Residuals:"},
        .Columns = ColumnsOf(ElementHeadings),
        .Notes = {"Elements of top, off-axis, sub-matrix "},
    };
    TFitDialog fit{shape};
    int next = 0;
    fit.OnInventory(InventoryList, [&](int unit) {
        fit.FillSlot(next, unit, InventoryStep(model.Lattice.SkewQuadStrength[unit]));
        next = (next + 1) % 4;
    });
    fit.OnCompute([&] {
        // All four slots have to name coupling units. If one does not pass, the Compute ends with
        // the lattice unchanged.
        auto slots = fit.ReadSlots(model.Lattice, {.Kinds = std::vector<SlotKind>(4, CouplingKind())});
        if (!slots) return;
        NewtonStep step;
        {
            const BusyCursor busy;
            step = ComputeDecouplingStep(model, observer, *slots, obtained);
        }
        // The one outcome with a notice in this fit. The values of the step are shown in any case.
        if (step.Outcome == StepOutcome::Degenerate) TellDegenerate(fit.Controls());
        obtained = step.Result.Values;
        // The desired values are four zeros, so the residuals measure how far the block still is
        // from vanishing.
        fit.ShowResults(std::vector<double>(4, 0.0), obtained);
        fit.Controls().SetRow(InventoryList, -1);
        next = 0;
    });
    const bool accepted = fit.Run(owner) == IdOk;
    if (!accepted) snapshot.Restore(model.Lattice);
    const BusyCursor busy;
    // Also runs after Cancel, on the restored strengths. The answer is therefore Accepted or
    // Failed, and a cancelled dialog does not answer Reset as the coupling fits do.
    return RecomputeAfterDecoupling(model);
}

FitResult RunDecouplingWithTunesFit(Owner owner, Model& model, int observer)
{
    const FitSnapshot snapshot{model.Lattice,
                               {UnitField::QuadGradient, UnitField::ThinQuadStrength, UnitField::SkewQuadStrength,
                                UnitField::SolenoidStrength}};
    const Matrix6 turn = OneTurnMatrixAt(model, observer);
    // The indices count from 1: rows 1 and 2, columns 3 and 4, followed by the tunes. Entries 4
    // and 5 therefore fill the two tune fields below.
    std::vector<double> obtained{
        turn(1, 3), turn(1, 4), turn(2, 3), turn(2, 4), model.Twiss.NormalModeTune1, model.Twiss.NormalModeTune2};
    // A copy, because the shared headings must keep their four entries for RunDecouplingFit.
    std::vector<std::string> headings = ElementHeadings;
    headings.insert(headings.end(), {"Q1 - mode", "Q2 - mode"});
    const FitDialogShape shape =
        SixParameterShape(model.Lattice,
                          {Note{"ENTER DESIRED VALUES FOR NORMAL MODE TUNES AND SELECT UNITS TO BE VARIED:"},
                           Edit{220, "Q1- mode", AsFixed(obtained[4], 8), 12, 12},
                           Edit{221, "Q2 - mode", AsFixed(obtained[5], 8), 12, 12}},
                          headings);
    TFitDialog fit{shape};
    SixSlotChoice next;
    next.FillFrom(fit, model.Lattice);
    fit.OnCompute([&] {
        const auto tunes = ReadTunes(fit);
        if (!tunes) return;
        auto slots = fit.ReadSlots(model.Lattice, {.Kinds = {CouplingKind(), CouplingKind(), CouplingKind(),
                                                             CouplingKind(), GradientKind(), GradientKind()}});
        if (!slots) return;
        NewtonStep step;
        {
            const BusyCursor busy;
            step = ComputeDecouplingWithTunesStep(model, StudyOf(model.State.ModeName), observer, *slots, *tunes,
                                                  obtained);
        }
        TellSixParameterStep(fit.Controls(), step);
        if (step.Result.Values.size() == 6) obtained = step.Result.Values;
        // The step gets only the tunes, as zero is implied for the block. This full list of six
        // serves the display, in the same order as `obtained`.
        const std::vector<double> desired{0, 0, 0, 0, (*tunes)[0], (*tunes)[1]};
        fit.ShowResults(desired, obtained);
        // The id of Q1, the first entry field of this dialog; the coupling fits pass 120, the id
        // of theirs.
        fit.EndCompute(220);
        next.Reset();
    });
    const bool accepted = fit.Run(owner) == IdOk;
    if (!accepted) {
        snapshot.Restore(model.Lattice);
        // Only Cancel switches the display to the table of the normal modes; OK leaves the kind of
        // display alone.
        model.State.DisplayKind = TableOf(Result::TengEdwards);
    }
    const BusyCursor busy;
    // Two gradients may have changed: the uncoupled tunes, chromaticities and transition gamma follow them.
    if (SettleFitOptics(model, StudyOf(model.State.ModeName)).Stable())
        ComputeChromaticityAndTransition(model, StudyOf(model.State.ModeName));
    // The sigma matrix is computed from the fit matrices, so it is skipped when they cannot be
    // built. The normal modes are still tried after that.
    if (BuildFitMatrices(model) == Status::Ok) {
        const Status sigma = ComputeEquilibriumSigmaMatrix(model);
        if (sigma == Status::Incomplete || sigma == Status::Unstable) {
            ShowMessage(owner, "UNEXPECTED FAULT CONDITION",
                        "Unexpected error.  SIGMA matrix unstable or very poor closure.", Icon::Warning);
        }
    }
    // This last step alone decides between Accepted and Failed. A fault of the sigma matrix has
    // only brought the warning above, and Cancel has no answer of its own.
    return PropagateTengEdwardsParameters(model, StudyOf(model.State.ModeName)) == Status::Ok ? FitResult::Accepted
                                                                                              : FitResult::Failed;
}

}  // namespace kesta::ui
