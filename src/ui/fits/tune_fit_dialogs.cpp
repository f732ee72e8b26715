// The fits of tunes or phase advances, of tunes with dispersion, and of chromaticities.
#include <array>
#include <cmath>

#include "core/fits/optics_fits.h"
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
// Asks the same GradientField that GradientKind hands to ReadSlots, so the inventory offers units
// by the rule that the typed indices are checked with. Keep the two together.
bool OffersGradient(const Lattice& lattice, int unit)
{
    return GradientField(lattice.Kind(unit)).has_value();
}

// The counterpart for sextupoles; RunChromaticityFit passes the same SextupoleField to ReadSlots.
bool OffersSextupole(const Lattice& lattice, int unit)
{
    return SextupoleField(lattice.Kind(unit)).has_value();
}

List InventoryOf(const Lattice& lattice, bool (*offered)(const Lattice&, int), int id = InventoryList)
{
    return List{id, "Inventory", FitInventory(lattice, [&](int k) { return offered(lattice, k); }), -1, 6, 20, true};
}

/// "TWO-PARAMETER  FITTING": two wanted values with their prompts, and two units under the inventory.
FitDialogShape TwoUnitShape(const Lattice& lattice, bool (*offered)(const Lattice&, int),
                            std::array<std::string, 2> prompts, std::array<double, 2> present,
                            std::array<std::string, 2> headings, double step)
{
    // Edits 120 and 121 are read by ReadTwoWanted and named in the callers' faults, so the ids
    // must agree. Each column lists its heading, the ids of its desired, obtained and residual
    // cells, and the id of the heading.
    FitDialogShape shape{
        .Caption = "TWO-PARAMETER  FITTING",
        .Wanted = {Edit{120, prompts[0] + " =", AsFixed(present[0], 6), 12, 12},
                   Edit{121, prompts[1] + " =", AsFixed(present[1], 6), 12, 12}},
        .Inventories = {InventoryOf(lattice, offered)},
        .Hints = {std::begin(Hints), std::end(Hints)},
        .Slots = TwoUnitSlots(),
        .InitialStep = step,
        .StepDecimals = 8,
        .FillDecimals = 6,
        .RowLabels = {"Desired values =", "Obtained values =", "Residual errors ="},
        .Columns = {{headings[0], 132, 134, 136, 130}, {headings[1], 133, 135, 137, 131}},
        .Notes = TwoUnitNotes(),
    };
    return shape;
}

/// Fills the first and the second slot by turns, and the first again after each Compute.
class SlotToggle {
public:
    // Returns the old state while storing its opposite, so the calls give 0, 1, 0, 1; after Reset
    // the next one gives 0 again.
    int Next() { return std::exchange(first_, !first_) ? 0 : 1; }
    void Reset() { first_ = true; }

private:
    bool first_ = true;
};

/// Fills the slots 1, 2, ..., n, 1, ... and the first again after each Compute.
class SlotCounter {
public:
    explicit SlotCounter(int count) : count_{count} {}
    // Returns the present slot and moves on with wrap-around: for a count of 3 the calls give 0,
    // 1, 2, 0, since (2 + 1) % 3 is 0. The count must be above 0.
    int Next() { return std::exchange(next_, (next_ + 1) % count_); }
    void Reset() { next_ = 0; }

private:
    int count_, next_ = 0;
};

/// Clicks in the inventory fill the two slots by turns, each with a step for the unit's present value in `values`.
void FillSlotsByTurns(TFitDialog& fit, SlotToggle& next, const UnitArray<double>& values)
{
    // The handler keeps references to all three arguments, so they must live until the dialog has
    // ended; the callers hold them as locals or in the model. Reading `values` at the click means
    // that the step follows what earlier Computes left there.
    fit.OnInventory(InventoryList,
                    [&fit, &next, &values](int unit) { fit.FillSlot(next.Next(), unit, InventoryStep(values[unit])); });
}

/// The two wanted values of a two-unit dialog, each named as its fault would name it; none once a fault is shown.
std::optional<std::array<double, 2>> ReadTwoWanted(TFitDialog& fit, const char* first, const char* second)
{
    // The second edit is not read after a fault in the first, so one Compute shows at most one
    // message from here.
    const auto x = fit.Real(120, first);
    if (!x) return std::nullopt;
    const auto z = fit.Real(121, second);
    if (!z) return std::nullopt;
    return std::array{*x, *z};
}

// A plane is stable if |cos mu| < 1. The negated test makes exactly 1 and also NaN count as
// unstable. With cos mu of 1.02 in x and 0.3 in z the caption is the horizontal one, which is also
// the answer if neither plane fails the test.
std::string_view UnstableCaption(const FitPoint& failed)
{
    const bool x = !(std::abs(failed.CosMuX) < 1), z = !(std::abs(failed.CosMuZ) < 1);
    if (x && z) return "UNSTABLE-BOTH PLANES";
    if (z) return "UNSTABLE-VERTICALLY";
    return "UNSTABLE-HORIZONTALLY";
}

/// What the passes of a tune fit end with: its notices, in the order that the passes met them.
void TellTuneFitReport(Owner owner, const IteratedFitReport& report, bool dispersion)
{
    // Independent of how the passes stopped: a fit that converged can still have used a best fit
    // on the way, and then this message is the only one.
    if (report.BestFitUsed) ShowMessageCode(owner, MessageCode::Degenerate);
    // Only tells the user; lattice and optics are not touched here.
    switch (report.Stop) {
        case FitStop::UnstableProbe:
            ShowMessage(owner, UnstableCaption(report.Failed),
                        "The lattice became unstable during the fitting.  The original values will be reset.  Try "
                        "reducing the step sizes.",
                        Icon::Information);
            break;
        case FitStop::UnstableResult:
            ShowMessage(owner, UnstableCaption(report.Failed),
                        "The lattice appears to be unstable at the target values. The original values will be reset.  "
                        "Try approaching in stages.  Also try reducing step size for more precision.",
                        Icon::Information);
            break;
        case FitStop::Degenerate:
            ShowMessage(owner, "RE-SETTING LAST STABLE VALUES",
                        "Solution matrix is degenerate, that is two or more correction elements have the same "
                        "influence.",
                        Icon::Stop);
            break;
        case FitStop::Amplitudes:
            ShowMessage(owner, dispersion ? "RE-SETTING LAST STABLE VALUES" : "INFORMATION",
                        "The betatron amplitudes have rsien above 200'000m.  Close to overflow and an imminent "
                        "crash.  Resetting original values.",
                        Icon::Warning);
            break;
        // No message for these two. After the pass limit the residuals in the table show how far
        // the fit came.
        case FitStop::Converged:
        case FitStop::PassLimit: break;
    }
}

SlotKind GradientKind()
{
    return {GradientField, "gradient"};
}

}  // namespace

// Sets up the two-unit dialog and lets each Compute change the model directly, so the table, the
// next steps and the next Compute start from the values reached so far. The snapshot is taken
// before anything can change and is used only if the dialog ends other than by OK.
void RunTuneFit(Owner owner, Model& model)
{
    // Chooses only the wording. The numbers come from Twiss.TuneX and TuneZ in either case, and
    // what is computed follows from StudyOf.
    const bool tunes = model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
    // Both fields are needed, as the units on offer may keep their strength in either; one left
    // out would not come back on a reset.
    const FitSnapshot snapshot{model.Lattice, {UnitField::QuadGradient, UnitField::ThinQuadStrength}};
    const std::array<std::string, 2> prompts =
        tunes ? std::array<std::string, 2>{"Enter desired horiz. tune, Qx", "Enter desired vert. tune, Qz"}
              : std::array<std::string, 2>{"Enter desired horiz. phase advance [rad]",
                                           "Enter desired vert. phase advance [rad]"};
    const std::array<std::string, 2> headings =
        tunes ? std::array<std::string, 2>{"Qx", "Qz"} : std::array<std::string, 2>{"mux", "muz"};
    TFitDialog fit{
        TwoUnitShape(model.Lattice, OffersGradient, prompts, {model.Twiss.TuneX, model.Twiss.TuneZ}, headings, 0.01)};
    // Captured by reference in the handlers, like `fit`, so it has to outlive fit.Run.
    SlotToggle next;
    FillSlotsByTurns(fit, next, model.Lattice.QuadGradient);
    fit.OnCompute([&] {
        const auto wanted = ReadTwoWanted(fit, "tune/phase", "tune/phase");
        if (!wanted) return;
        const std::array<double, 2> desired = *wanted;
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(desired[0] > 0)) return void(fit.Fault(MessageCode::MustBePositive, "Tune/phase", 120));
        if (!(desired[1] > 0)) return void(fit.Fault(MessageCode::MustBePositive, "Tune/phase", 121));
        auto slots = fit.ReadSlots(model.Lattice, {.Kinds = {GradientKind(), GradientKind()}});
        if (!slots) return;
        IteratedFitReport report;
        {
            // The braces end the busy cursor before TellTuneFitReport may open a message.
            const BusyCursor busy;
            report = ComputeTuneFit(model, StudyOf(model.State.ModeName), *slots, desired);
        }
        TellTuneFitReport(fit.Controls(), report, false);
        // The obtained values are read from the model after the fit, not from the report, so the
        // table shows the optics in force even if the passes stopped early.
        fit.ShowResults(desired, std::array{model.Twiss.TuneX, model.Twiss.TuneZ});
        fit.EndCompute(120);
        next.Reset();
    });
    if (fit.Run(owner) == IdOk) return;
    // Gradients first, optics second: the recomputation reads the lattice, and in the other order
    // the Twiss values would still belong to the rejected gradients.
    snapshot.Restore(model.Lattice);
    const BusyCursor busy;
    RecomputeFitOptics(model, StudyOf(model.State.ModeName));
}

// Follows the scheme of RunTuneFit with one more choice, the index where the dispersion is wanted.
// `count` is the number of wanted values and also of units, so each quantity has one unit to
// adjust.
void RunTunesDispersionFit(Owner owner, Model& model, bool slope)
{
    const FitSnapshot snapshot{model.Lattice, {UnitField::QuadGradient, UnitField::ThinQuadStrength}};
    const int count = slope ? 4 : 3;
    const Twiss& twiss = model.Twiss;
    // The index edit starts at 1, and the wanted dispersion therefore starts from element 1 of Dx
    // and DDx; the two must agree. The wanted values occupy 120 upwards in the order Qx, Qz, Dx,
    // dDx/ds, which the loop in Compute relies on.
    FitDialogShape shape{
        .Caption = slope ? "FOUR-PARAMETER FITTING FOR TUNES AND DISPERSION"
                         : "THREE-PARAMETER FITTING FOR TUNES AND DISPERSION",
        .Wanted = {Edit{119, slope ? "Index for Dx, dDx/ds =" : "Index for Dx =", AsInteger(1), 6, 5,
                        platform::Holds::WholeNumber},
                   Edit{120, "Qx =", AsFixed(twiss.TuneX, 6), 12, 12},
                   Edit{121, "Qz=", AsFixed(twiss.TuneZ, 6), 12, 12},
                   Edit{122, "Dx=", AsFixed(twiss.Dx[1], 6), 12, 12}},
        .Inventories = {InventoryOf(model.Lattice, OffersGradient)},
        .Hints = {std::begin(Hints), std::end(Hints)},
        .IndexCaption = slope ? "Enter indices of the 4 units/series to be changed:"
                              : "Enter indices of the 3 units/series to be changed:",
        .StepCaption = "Enter step sizes for units/series to be changed:",
        .RowLabels = {"Desired:", "Obtained:", "Residuals:"},
        .Columns = {{"Qx", 144, 148, 152}, {"Qz", 145, 149, 153}, {"Dx", 146, 150, 154}},
    };
    if (slope) {
        shape.Wanted.push_back(Edit{123, "dDx/ds=", AsFixed(twiss.DDx[1], 6), 12, 12});
        shape.Columns.push_back({"dDx/ds", 147, 151, 155});
    }
    // Index edits run from 124 and step edits from 128: the third slot (j = 2) has 126 and 130.
    // Four slots fill 124 to 131 exactly; a fifth would make the two ranges overlap.
    for (int j = 0; j < count; ++j) shape.Slots.push_back({124 + j, 128 + j, Ordinal(j) + " unit/series="});
    TFitDialog fit{shape};
    Dialog& controls = fit.Controls();
    SlotCounter next{count};
    fit.OnInventory(InventoryList, [&](int unit) {
        fit.FillSlot(next.Next(), unit, InventoryStep(model.Lattice.QuadGradient[unit]));
    });
    const int endSlot = model.Lattice.EndSlot();
    // Shared by leaving the edit and by Compute, so both accept the same range, 1 to EndSlot().
    // The check must come before any use of the index on Dx or DDx.
    const auto readIndex = [&]() -> std::optional<int> {
        const std::optional<int> index = controls.Integer(119);
        if (!index) return fit.Fault(MessageCode::CannotDecipher, "Index", 119), std::nullopt;
        if (*index < 1 || *index > endSlot) return fit.Fault(MessageCode::OutsideLattice, "Index", 119), std::nullopt;
        return index;
    };
    // A new index, once the edit is left, shows the present dispersion there as the wanted one.
    controls.OnLeave(119, [&](Dialog&) {
        // After a bad index the wanted values stay as they are. After a good one they are
        // replaced, including a Dx the user has typed, so the index should be entered first.
        const std::optional<int> index = readIndex();
        if (!index) return;
        controls.SetNumber(122, AsFixed(model.Twiss.Dx[*index], 6));
        if (slope) controls.SetNumber(123, AsFixed(model.Twiss.DDx[*index], 6));
    });
    fit.OnCompute([&] {
        const std::optional<int> index = readIndex();
        if (!index) return;
        std::vector<double> desired;
        const char* names[] = {"Qx", "Qz", "Dx", "dDx/ds"};
        // Edit 120 + k belongs to names[k]; without `slope` the loop ends after Dx, as edit 123
        // does not exist then.
        for (int k = 0; k < count; ++k) {
            const auto value = fit.Real(120 + k, names[k]);
            if (!value) return;
            desired.push_back(*value);
        }
        // Only the tunes have to be positive. A dispersion or its slope may well be wanted at zero
        // or below, so they are not checked.
        if (!(desired[0] > 0)) return void(fit.Fault(MessageCode::MustBePositive, "Qx", 120));
        if (!(desired[1] > 0)) return void(fit.Fault(MessageCode::MustBePositive, "Qz", 121));
        auto slots = fit.ReadSlots(model.Lattice, {.IndexName = "Index",
                                                   .RangeName = "Index",
                                                   .Kinds = std::vector<SlotKind>(count, GradientKind()),
                                                   .StepName = "Step"});
        if (!slots) return;
        IteratedFitReport report;
        {
            const BusyCursor busy;
            report = ComputeTunesDispersionFit(model, StudyOf(model.State.ModeName), *slots, desired, *index);
        }
        TellTuneFitReport(controls, report, true);
        // Same order as `desired` and the columns, since the values are matched by position. The
        // dispersion is taken at the index that this Compute was given.
        std::vector<double> obtained{model.Twiss.TuneX, model.Twiss.TuneZ, model.Twiss.Dx[*index]};
        if (slope) obtained.push_back(model.Twiss.DDx[*index]);
        fit.ShowResults(desired, obtained);
        fit.EndCompute(120);
        next.Reset();
    });
    if (fit.Run(owner) == IdOk) return;
    snapshot.Restore(model.Lattice);
    const BusyCursor busy;
    RecomputeFitOptics(model, StudyOf(model.State.ModeName));
}

// Differs from the tune fits in that a Compute is a single Newton step, with no report of passes
// or instability to tell. Pressing Compute again starts from the sextupole strengths reached
// before.
void RunChromaticityFit(Owner owner, Model& model)
{
    // As in RunTuneFit this picks the wording only, dQ for a closed ring and dmu otherwise.
    const bool closedRing = model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
    const FitSnapshot snapshot{model.Lattice, {UnitField::SextupoleStrength}};
    const std::array<std::string, 2> prompts =
        closedRing ? std::array<std::string, 2>{"Enter desired horiz. chromaticity, dQx/dp/p",
                                                "Enter desired vert. chromaticity, dQz/dp/p"}
                   : std::array<std::string, 2>{"Enter desired horiz. chromaticity, dmux/dp/p",
                                                "Enter desired vert. chromaticity, dmuz/dp/p"};
    const std::array<std::string, 2> headings = closedRing ? std::array<std::string, 2>{"dQx/dp/p", "dQz/dp/p"}
                                                           : std::array<std::string, 2>{"dmux/dp/p", "dmuz/dp/p"};
    TFitDialog fit{TwoUnitShape(model.Lattice, OffersSextupole, prompts,
                                {model.Twiss.ChromaticityX, model.Twiss.ChromaticityZ}, headings, 0.01)};
    SlotToggle next;
    FillSlotsByTurns(fit, next, model.Lattice.SextupoleStrength);
    fit.OnCompute([&] {
        const auto wanted = ReadTwoWanted(fit, "horiz. chromaticity", "vert. chromaticity");
        if (!wanted) return;
        const SlotKind sextupole{SextupoleField, "sext.grad."};
        auto slots = fit.ReadSlots(model.Lattice, {.Kinds = {sextupole, sextupole}});
        if (!slots) return;
        // No sign check here: a chromaticity of zero or below is a normal wish.
        const std::array<double, 2> desired = *wanted;
        const NewtonStep step = ComputeChromaticityStep(model, StudyOf(model.State.ModeName), *slots, desired);
        // A best fit is still a result: the message is shown and the table filled as usual. The
        // values come from the step itself, not from Twiss.
        if (step.Outcome == StepOutcome::BestFit) ShowMessageCode(fit.Controls(), MessageCode::Degenerate);
        fit.ShowResults(desired, step.Result.Values);
        fit.EndCompute(120);
        next.Reset();
    });
    if (fit.Run(owner) == IdOk) return;
    snapshot.Restore(model.Lattice);
    // Sextupoles do not act on the linear optics of the central orbit, so after the strengths are
    // back only the chromaticities need working out again.
    EvaluateChromaticity(model, StudyOf(model.State.ModeName));
}

}  // namespace kesta::ui
