/*
 * Builds the block of labelled values that stands with a result table and draws it on the screen
 * or on paper. Box numbers, counted from 1, join its two halves: ComposeResultsSummary fills boxes
 * with text according to the table on show, and the two LayoutSummaryRects give the same numbers
 * their rectangles. DrawSummaryTexts then walks both together and reshapes numbers too wide for
 * their box. Several blocks claim the same lower boxes, so the composing functions test
 * SpaceChargeBlockShown and the off-axis state to decide which gives way, and the space-charge
 * block is written last. PaintResultsSummary runs the whole path for the screen.
 */
#include "ui/windows/results_summary.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/numbers.h"
#include "base/text.h"
#include "core/optics/twiss.h"
#include "core/orbits/tracking_run.h"
#include "core/studies/results_summary.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"
#include "ui/tables/table_kind.h"
#include "ui/tables/table_navigation.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Rect;

/// Where a box stands: its row in the block, and its column band on the screen and on paper (in tenths of the
/// printable width).
struct BoxPlace {
    // Counted from the title row, 0. The screen layout adds the row at which the block starts in
    // the scrolled table.
    int Row;
    int ScreenLeft, ScreenRight;
    int PaperLeft, PaperRight;
    // Kept apart from Row because the lowest boxes stand further down on paper: box 32 has row 13
    // on the screen and 14 on paper.
    int PaperRow;
};

constexpr int S10 = LayoutStep10, S25 = LayoutStep25, S100 = LayoutStep100, S200 = LayoutStep200, S500 = LayoutStep500;

// The third column ends inside the red frame of the summary, which closes at S500 + S100.
constexpr int ThirdColumnRight = S500 + S100 - S10;

constexpr BoxPlace Title{0, S100 + S10, 3 * S200 - S10, 1, 9, 0};
constexpr BoxPlace Subtitle{1, S100 + S10, 3 * S200 - S10, 1, 9, 1};

/// Boxes 3 to 23 form three columns of seven rows.
constexpr BoxPlace GridBox(int box)
{
    // Box 3 gives row 2, below title and subtitle, and box 9 gives row 8; box 10 starts again at
    // row 2 in the next column. Boxes that differ by 7 therefore share a row, which Composer::Row
    // relies on.
    const int row = (box - 3) % 7 + 2;
    // On paper the first two bands overlap between tenths 3 and 4. Labels run from the left and
    // units end at the right, so they share that strip.
    switch ((box - 3) / 7) {
        case 0: return {row, S100 + S10, S100 + S200, 1, 4, row};
        case 1: return {row, S100 + S200, S500 - S25, 3, 6, row};
        default: return {row, S500, ThirdColumnRight, 7, 10, row};
    }
}

// Gives the place of a box from 1 up. Boxes 3 to 23 reach the grid through the default, and so
// would a number not listed here, so a new box outside the grid needs its own case.
BoxPlace PlaceOf(int box)
{
    switch (box) {
        case 1: return Title;
        case 2: return Subtitle;
        // A heading on row 9, just below the grid, for the three columns of boxes 25 to 30 on rows
        // 10 and 11.
        case 24: return {9, S200 + 2 * S25, S500 - S25, 1, 9, 9};
        case 25:
        case 26: return {box - 15, S100 + S10, S100 + S200, 1, 4, box - 15};
        case 27:
        case 28: return {box - 17, S100 + S200, S500 - S25, 4, 7, box - 17};
        case 29:
        case 30: return {box - 19, S500, ThirdColumnRight, 7, 10, box - 19};
        // From this row on, paper and screen part: row 12 becomes paper row 13, which leaves paper
        // row 12 blank.
        case 38: return {12, S100 + S10, S100 + S200, 1, 4, 13};
        case 31: return {12, S100 + S200, S500 - S25, 4, 7, 13};
        case 32:
        case 33: return {box - 19, S100 + S10, S100 + S200, 1, 4, box - 18};
        case 34:
        case 35: return {box - 21, S100 + S200, S500 - S25, 4, 7, box - 20};
        case 36:
        case 37: return {box - 23, S500, ThirdColumnRight, 7, 10, box - 20};
        default: return GridBox(box);
    }
}

/// Labels stand left in the first column, units right in the second and values right in the third.
Align DefaultAlign(int box)
{
    // Boxes 24 to 26 and 31 to 38 fall through to the left, since they hold headings, labels or a
    // caption and value in one text.
    if (box <= 2) return Align::Centre;
    if ((box >= 10 && box <= 16) || box == 27 || box == 28) return Align::Right;
    if ((box >= 17 && box <= 23) || box == 29 || box == 30) return Align::Right;
    return Align::Left;
}

// Writes texts into the boxes of a SummaryContent it refers to but doesn't own, so the content
// must outlive it. Writing to a box replaces whatever it held, alignment and number included, so
// the last writer wins.
class Composer {
public:
    explicit Composer(SummaryContent& content) : content_{content} {}

    void Put(int box, std::string text) { content_[box] = SummaryText{std::move(text), DefaultAlign(box)}; }
    void Put(int box, std::string text, Align align) { content_[box] = SummaryText{std::move(text), align}; }
    /// A caption with its value behind it, drawn whole from the left.
    void Composite(int box, std::string text, bool widened = false)
    {
        content_[box] = SummaryText{std::move(text), Align::Left, widened};
    }
    /// A caption with a value behind it, in a field of `width`.
    void Composite(int box, std::string caption, double value, int width, int decimals, bool widened = false)
    {
        // The number starts where the caption ends, ahead of the blanks that pad it: for "Ex [Pi
        // mm mrad]=" that is 16. DrawSummaryTexts cuts the text there and writes a narrower number
        // behind the caption.
        const std::size_t at = caption.size();
        content_[box] = SummaryText{caption + PadLeft(ShownNumber(value, decimals), width), Align::Left, widened,
                                    SummaryNumber{value, decimals, at}};
    }
    /// A value by the rule of short numbers: with `decimals`, or in scientific notation where they would hide it.
    void Value(int box, double value, int decimals)
    {
        // The bare value is kept beside its text, so that DrawSummaryTexts can form it again when
        // the text is wider than the box.
        content_[box] =
            SummaryText{ShownNumber(value, decimals), DefaultAlign(box), false, SummaryNumber{value, decimals}};
    }
    /// A label, the unit or symbol before the value, and the value.
    void Row(int label, std::string_view text, std::string_view unit, double value, int decimals)
    {
        // The label must be a box from 3 to 9. Label 3 puts its unit in box 10 and its value in
        // box 17, all on row 2; a label from 10 up would land in the wrong column.
        Put(label, std::string{text});
        if (!unit.empty()) Put(label + 7, std::string{unit});
        Value(label + 14, value, decimals);
    }

private:
    SummaryContent& content_;
};

// The space-charge wording appears only with a valid off-axis orbit; without one the title is the
// central orbit even when incoherent space charge is on.
std::string OrbitTitle(const Model& model)
{
    if (!model.State.ResultValid[Result::OffAxisOrbit]) return "CENTRAL ORBIT";
    return model.SpaceCharge.IncoherentSpaceChargeOn ? "OFF-AXIS WITH INCOH. SPACE CHARGE" : "OFF-AXIS ORBIT";
}

bool OffAxis(const Model& model)
{
    return model.State.ResultValid[Result::OffAxisOrbit];
}

/// ξx and ξz with respect to the central orbit, record 1.
std::pair<double, double> ChromaticitiesWrtCentralOrbit(const Model& model, bool circular)
{
    const auto& store = model.OffAxis.EquilibriumOrbitStore;
    // The clamp keeps the index within records 1 to MaxEquilibriumOrbits, whatever number is
    // stored as current.
    const OrbitRecord& current = store[std::clamp(model.OffAxis.EquilibriumOrbitCurrent, 1, MaxEquilibriumOrbits)];
    const OrbitRecord& central = store[1];
    return {
        ChromaticityWrtCentralOrbit(circular, current.MomentumDeviation, current.PhaseAdvanceX, central.PhaseAdvanceX),
        ChromaticityWrtCentralOrbit(circular, current.MomentumDeviation, current.PhaseAdvanceZ, central.PhaseAdvanceZ)};
}

bool SpaceChargeOn(const Model& model)
{
    return model.SpaceCharge.IncoherentSpaceChargeOn || model.SpaceCharge.CoherentSpaceChargeOn;
}

/// Whether the space-charge block takes the boxes of the lower rows.
bool SpaceChargeBlockShown(const Model& model)
{
    // The table on show counts as well as the switches: with space charge on, a table other than
    // these two leaves the lower boxes to other blocks.
    const DisplayKind kind = model.State.DisplayKind;
    return SpaceChargeOn(model) && (kind == TableOf(Result::Twiss) || kind == TableOf(Result::Envelopes));
}

/// The chromaticities of a ring (dQ) or of a line (dmu), on or off axis, and the local ones off axis.
void ChromaticityRows(Composer& put, const Model& model, bool circular)
{
    // Both planes take the same symbol; the x or z is added when the captions are formed below.
    const char* plane[] = {circular ? "Q" : "mu", circular ? "Q" : "mu"};
    const Twiss& twiss = model.Twiss;
    const std::string dx = fmt::format("d{}x/dp/p = ", plane[0]), dz = fmt::format("d{}z/dp/p = ", plane[1]);
    if (!OffAxis(model)) {
        put.Row(6, "Horizontal chromaticity", dx, twiss.ChromaticityX, 3);
        put.Row(7, "Vertical chromaticity", dz, twiss.ChromaticityZ, 3);
        return;
    }
    // Off axis the two main rows hold the change against the central orbit, and the chromaticities
    // stored in Twiss move to the lower boxes.
    const auto [xi, zeta] = ChromaticitiesWrtCentralOrbit(model, circular);
    put.Row(6, "Horiz. chrom. wrt central orbit", circular ? "(Qx-Qo)/dp/p = " : "(mux-mux0)/dp/p = ", xi, 3);
    put.Row(7, "Vert. chrom. wrt central orbit", circular ? "(Qz-Qo)/dp/p = " : "(muz-muz0)/dp/p = ", zeta, 3);
    // Boxes 25 to 28 belong to the space-charge block when it is shown. It doesn't write 29 and
    // 30, so values put there would remain beside it; hence the return before any of these boxes
    // is filled.
    if (model.SpaceCharge.IncoherentSpaceChargeOn || SpaceChargeBlockShown(model)) return;
    put.Put(24, "Local chromaticities", circular ? Align::Centre : Align::Left);
    put.Put(25, "Horizontal chromaticity");
    put.Put(27, dx);
    put.Value(29, twiss.ChromaticityX, 3);
    put.Put(26, "Vertical chromaticity");
    put.Put(28, dz);
    put.Value(30, twiss.ChromaticityZ, 3);
}

// Rows 4 to 7 of a beam line that doesn't close on itself, common to the matched section and the
// transfer line. The caller fills row 3 with the length.
void SharedLineRows(Composer& put, const Model& model)
{
    // The phase advance accumulates along the line, so its value at the end slot is that of the
    // whole line.
    const int end = model.Lattice.EndSlot();
    put.Row(4, "Horizontal phase advance", "[rad] = ", model.Twiss.MuX[end], 6);
    put.Row(5, "Vertical phase advance", "[rad] = ", model.Twiss.MuZ[end], 6);
    ChromaticityRows(put, model, false);
}

// Writes the full list for the Twiss table. For the coupling tables it writes just the tunes, and
// for the difference resonance also the tunes of the coupled modes.
void RingSummary(Composer& put, const Model& model, DisplayKind kind)
{
    const Twiss& twiss = model.Twiss;
    put.Put(1, OrbitTitle(model));
    put.Put(2, kind == TableOf(Result::Twiss) ? "Circular machine" : "Tunes");
    if (kind == TableOf(Result::Twiss)) {
        put.Row(3, "Circumference", "[m] = ", model.Lattice.TotalLength(), 4);
        put.Row(4, "Horizontal tune", "Qx = ", twiss.TuneX, 6);
        put.Row(5, "Vertical tune", "Qz = ", twiss.TuneZ, 6);
        ChromaticityRows(put, model, true);
        // The sign carries the case: a positive value is shown as it is, exactly 0 stands for
        // infinite and a negative value for imaginary.
        const double gamma = twiss.TransitionGamma;
        if (gamma > 0)
            put.Row(8, "Gamma transition", "gamma tr = ", gamma, 3);
        else
            put.Put(8, gamma == 0 ? "Gamma transition is Infinite" : "Gamma transition is Imaginary");
        return;
    }
    put.Put(3, "Unperturbed tunes:");
    put.Put(10, "Qx = ");
    put.Value(17, twiss.TuneX, 4);
    put.Put(11, "Qz = ");
    put.Value(18, twiss.TuneZ, 4);
    // The mode tunes belong to the difference resonance alone, so the sum-coupling table and a
    // summed coupling end with the unperturbed tunes.
    if (kind != TableOf(Result::DifferenceCoupling) || model.Coupling.SummedCoupling) return;
    // std::norm gives the squared magnitude, not the magnitude: 3 + 4i yields 25.
    // ComputeCoupledModeTunes is handed that square.
    const CoupledModeTunes modes =
        ComputeCoupledModeTunes(twiss.TuneX, twiss.TuneZ, model.Coupling.DifferenceHarmonic,
                                std::norm(model.Coupling.Coefficients[1].C), ComputeSolenoidTuneShifts(model));
    put.Put(5, "Diff. resonance modes:");
    put.Put(12, "Qu = ");
    put.Value(19, modes.Qu, 4);
    put.Put(13, "Qv = ");
    put.Value(20, modes.Qv, 4);
}

void MatchedSectionSummary(Composer& put, const Model& model)
{
    put.Put(1, OrbitTitle(model));
    put.Put(2, "Matched section");
    put.Row(3, "Length of beam line", "[m] = ", model.Lattice.TotalLength(), 4);
    SharedLineRows(put, model);

    // The equivalent ring shares its boxes with the local chromaticities and the space-charge block; it gives way.
    const double periods = model.Survey.PeriodsPerRing;
    // A section without a positive number of periods has no equivalent ring. In the other cases
    // boxes 24 to 30 are taken, or left free, as ChromaticityRows and SpaceChargeSummary expect.
    if (periods <= 0 || model.SpaceCharge.IncoherentSpaceChargeOn || OffAxis(model) || SpaceChargeBlockShown(model)) {
        return;
    }
    const int end = model.Lattice.EndSlot();
    put.Composite(24, Fixed(periods, 4, 0) + " periods make a ring");
    // Each value in 8 characters, with as many of 3 decimals as fit there.
    const auto ring = [&put, periods](int box, std::string caption, double phase, bool widened) {
        // The same conversion serves phase advances and chromaticities, since both are totals for
        // one period.
        const double value = EquivalentRingValue(periods, phase);
        put.Composite(box, std::move(caption), value, 8, ChooseDecimalPlaces(value, 8, 3), widened);
    };
    ring(27, "Qx =", model.Twiss.MuX[end], false);
    ring(28, "Qz =", model.Twiss.MuZ[end], false);
    // These captions are too long for the third column with a value behind them, so they are
    // marked as widened and start further left on the screen.
    ring(29, "dQx/dp/p =", model.Twiss.ChromaticityX, true);
    ring(30, "dQz/dp/p =", model.Twiss.ChromaticityZ, true);
}

void TransferLineSummary(Composer& put, const Model& model)
{
    put.Put(1, OrbitTitle(model));
    put.Put(2, "Transfer line");
    put.Row(3, "Length of beam line", "[m] = ", model.Lattice.TotalLength(), 4);
    // With scatterers in the beam, rows 4 to 7 show emittances, transmission and momentum loss at
    // the end of the line in place of phase advances and chromaticities.
    if (!model.Options.ScatterersInBeam) {
        SharedLineRows(put, model);
        return;
    }
    const int end = model.Lattice.EndSlot();
    const BeamAlongLine& beam = model.Scattered;
    put.Row(4, "Final horiz. emittance", "[Pi mm mrad] = ", beam.ScatteredEmittanceX[end], 3);
    put.Row(5, "Final vert.  emittance", "[Pi mm mrad] = ", beam.ScatteredEmittanceZ[end], 3);
    put.Row(6, "Transmission efficiency", "", beam.Transmission[end], 4);
    put.Row(7, "Average dp/p loss", "", beam.AverageDpp[end], 3);
    put.Put(8, "Scatterers in beam");
}

void EnvelopeSummary(Composer& put, const Model& model)
{
    const Beam& beam = model.Beam;
    // With scattering, rows 3 to 5 stay empty and the emittances and widths entered for the beam
    // are not listed. The space-charge block may still follow, because the caller adds it.
    if (model.Options.ScatterersInBeam) {
        const int end = model.Lattice.EndSlot();
        put.Put(1, "ENVELOPE (with scattering)");
        put.Row(6, "Transmission efficiency", "", model.Scattered.Transmission[end], 4);
        put.Row(7, "Average dp/p loss", "", model.Scattered.AverageDpp[end], 3);
        return;
    }
    put.Put(1, "ENVELOPE (added by linear optics)");
    put.Row(3, "Horizontal emittance", "[Pi mm mrad] = ", beam.EmittanceH, 4);
    put.Row(4, "Vertical emittance", "[Pi mm mrad] = ", beam.EmittanceV, 4);
    put.Row(5, "# of rms (horizontal halfwidth)", " = ", beam.EnvelopeSigmasH, 2);
    put.Row(6, "# of rms (vertical halfwidth)", " = ", beam.EnvelopeSigmasV, 2);
    // Without the multi-turn display this row stays blank; the momentum rows below keep their
    // places.
    if (model.Orbit.MultiTurnDisplay) {
        put.Row(7, "# of turns plotted", " = ", StoredTurnCount(model.Orbit, model.Lattice.UnitCount), 0);
    }
    put.Row(8, "Mean relative mom. deviation", "dp/p = ", beam.MomentumDeviation, 4);
    put.Row(9, "Full relative mom. spread", "(p_top - p_bottom)/p = ", beam.MomentumSpread, 4);
}

void TrajectorySummary(Composer& put, const Model& model)
{
    const Orbit& orbit = model.Orbit;
    const int start = orbit.TrajectoryStartUnit;
    // The clamp guards the array access alone; the starting index printed in row 3 is the stored
    // number.
    const Coordinate x = orbit.OrbitX[std::clamp(start, 1, MaxUnitSlots)];
    const Coordinate z = orbit.OrbitZ[std::clamp(start, 1, MaxUnitSlots)];
    put.Put(1, "TRAJECTORY");
    put.Row(3, "Starting index", "", start, 0);
    put.Row(4, "Horizontal position", "[m] = ", x.Position, 5);
    put.Row(5, "Horizontal angle", "[rad] = ", x.Angle, 6);
    put.Row(6, "Vertical position", "[m] = ", z.Position, 5);
    put.Row(7, "Vertical angle", "[rad] = ", z.Angle, 6);
    put.Row(8, "Relative mom. deviation, dp/p", " = ", model.Beam.MomentumDeviation, 4);
    if (!orbit.MultiTurnDisplay) return;
    put.Put(25, "# of first turn plotted");
    put.Put(27, " = ");
    // Written as plain text without a SummaryNumber, so the drawing step doesn't reshape it. The
    // blanks that fill it to 7 characters are dropped there because box 29 is aligned right.
    put.Put(29, Fixed(orbit.DisplayFirstTurn, 7, 0));
    put.Put(26, "# of turns plotted");
    put.Put(28, " = ");
    put.Put(30, Fixed(StoredTurnCount(orbit, model.Lattice.UnitCount), 7, 0));
}

void ClosedOrbitSummary(Composer& put, const Model& model)
{
    // One function serves both orbit tables; this flag makes ComputeOrbitExcursions work on the
    // measured orbit or the computed one.
    const bool measured = model.State.DisplayKind == TableOf(Result::MeasuredOrbit);
    const OrbitExcursions h = ComputeOrbitExcursions(model, Plane::Horizontal, measured);
    const OrbitExcursions v = ComputeOrbitExcursions(model, Plane::Vertical, measured);
    put.Put(1, "CLOSED ORBIT");
    put.Row(3, "Max. horiz. pk-to-pk excursion", "[m] = ", h.Range, 6);
    put.Row(4, "Average horizontal excursion", "[m] = ", h.Mean, 6);
    put.Row(5, "RMS horizontal excursion", "[m] = ", h.Rms, 6);
    // Row label 6 is left out, so a blank row parts the horizontal values from the vertical ones.
    put.Row(7, "Max. vert. pk-to-pk excursion", "[m] = ", v.Range, 6);
    put.Row(8, "Average vertical excursion", "[m] = ", v.Mean, 6);
    put.Row(9, "RMS vertical excursion", "[m] = ", v.Rms, 6);
}

// Shows the normal-mode tunes of a coupled machine above the unperturbed ones. Each heading stands
// in the first column on the same row as the first caption and value of its pair: boxes 5, 12 and
// 19 share row 4.
void CentralOrbitSummary(Composer& put, const Model& model)
{
    const Twiss& twiss = model.Twiss;
    const bool circular = model.Survey.IsCircularMachine;
    put.Put(1, "CENTRAL ORBIT");
    put.Put(2, circular ? "Circular machine" : "Matched section");
    put.Row(3, circular ? "Circumference" : "Length of beam line", "[m] = ", model.Lattice.TotalLength(), 4);
    if (circular) {
        put.Put(5, "Teng-Edwards tunes:");
        put.Put(12, "Q1 = ");
        put.Put(13, "Q2 = ");
        put.Put(8, "Unperturbed tunes:");
        put.Put(15, "Qx = ");
        put.Put(16, "Qz = ");
    } else {
        put.Put(5, "Teng-Edwards pahse advances:");
        // The second column is right-aligned for short symbols by default; these full labels are
        // set to the left instead.
        put.Put(12, "Horizontal phase advance", Align::Left);
        put.Put(13, "Vertical phase advance", Align::Left);
        put.Put(8, "Unperturbed phase advances:");
        put.Put(15, "Horizontal phase advance", Align::Left);
        put.Put(16, "Vertical phase advance", Align::Left);
    }
    put.Value(19, twiss.NormalModeTune1, 6);
    put.Value(20, twiss.NormalModeTune2, 6);
    // A ring that only its coupling holds together has no periodic optics without it.
    const bool unperturbed = model.State.ModeName != Mode::Ring || IsUncoupledTurnStable(model);
    if (unperturbed) {
        put.Value(22, twiss.TuneX, 6);
        put.Value(23, twiss.TuneZ, 6);
    } else {
        put.Put(22, "none");
        put.Put(23, "none");
    }
}

// Names the beam distribution that a form factor belongs to. A factor not in the list gives an
// empty text, which leaves its box blank: 1.33 is named, 1.34 is not.
std::string FormFactorText(double factor)
{
    const std::pair<double, const char*> forms[] = {{1.0, "Uniform 2-D beam"},
                                                    {1.2, "Elliptic 2-D beam"},
                                                    {1.33, "Parabolic 2-D beam"},
                                                    {2.0, "Gaussian 2-D beam"}};
    for (const auto& [value, text] : forms) {
        // Decimal fractions such as 1.2 have no exact binary form, so the factors are compared
        // within a small tolerance.
        if (std::abs(factor - value) < 1e-6) return text;
    }
    return "";
}

// Fills boxes 25 to 28 and 31 to 38 with the beam data behind the space-charge calculation. It
// must run after the other blocks, and 29 and 30 must have been left empty by them.
void SpaceChargeSummary(Composer& put, const Model& model)
{
    const Beam& beam = model.Beam;
    const BeamParticle& particle = beam.Particle;
    const OrbitRecord& central = model.OffAxis.EquilibriumOrbitStore[1];
    const bool circular = model.Survey.IsCircularMachine;
    // For a ring the phase in radians is divided by 2 pi to give the tune, so 4 pi becomes 2. A
    // line shows the phase itself.
    const auto phase = [circular](double mu) { return circular ? 0.5 * mu / std::numbers::pi : mu; };
    put.Composite(25, "Ex [Pi mm mrad]=", beam.EmittanceH, 8, 3);
    put.Composite(26, "Ez [Pi mm mrad]=", beam.EmittanceV, 8, 3);
    put.Composite(27, circular ? "Non-sp.ch.Qx =" : "Non-sp.ch.mux =", phase(central.PhaseAdvanceX), 12, 6);
    put.Composite(28, circular ? "Non-sp.ch.Qz =" : "Non-sp.ch.muz =", phase(central.PhaseAdvanceZ), 12, 6);
    put.Composite(38, FormFactorText(beam.DistributionFormFactor));
    put.Composite(31, "Full dp/p=", beam.MomentumSpread, 8, 4);
    put.Composite(32, "Ibeam [A]=", beam.BeamCurrent, 12, 6);
    put.Composite(33, "K.E./u [GeV]=", particle.KineticEnergy, 12, 6);
    put.Composite(34, particle.ParticleName.String());
    put.Composite(35, "Charge state=" + Fixed(particle.ChargeState, 4, 0));
    if (model.SpaceCharge.SpaceChargeRFCage) {
        put.Composite(36, "RF cage");
        put.Composite(37, model.SpaceCharge.RFCageClearanceScaled ? "RF-cage scaled" : "RF-cage  fixed");
    } else {
        put.Composite(36, "No RF cage");
    }
}

}  // namespace

// Places the boxes on the screen for the current scroll position. It returns false and leaves the
// boxes untouched when the table has no summary or the summary starts below the visible rows; the
// caller must not draw then.
bool LayoutSummaryRects(const Model& model, const TableView& view, SummaryBoxes& boxes)
{
    const std::optional<TableKind> table = DescribeTable(model);
    const int first = table ? table->SummaryFirstLine : 0;
    const int top = view.TopRow;
    if (first == 0 || top + ScreenRows < first) return false;
    const int row = first - top + 1;
    // In a body wider than seven cells the summary stands in its middle.
    const int shift = (SummaryFirstColumn(view) - FirstBodyColumn - 1) * LayoutStep100;
    for (int box = 1; box <= SummaryBoxCount; ++box) {
        const BoxPlace place = PlaceOf(box);
        const int y = (row + place.Row) * LayoutStep20;
        boxes[box] = {place.ScreenLeft + shift, y, place.ScreenRight + shift, y + LayoutStep20};
    }
    return true;
}

// Places the boxes on a printed page. There is no scrolling and so no failure: rows count from the
// top margin, and the bands are multiples of a tenth of the width.
void LayoutSummaryRects(const PrinterSteps& printer, SummaryBoxes& boxes)
{
    const int p = printer.Step10, q = printer.Step100;
    for (int box = 1; box <= SummaryBoxCount; ++box) {
        const BoxPlace place = PlaceOf(box);
        // A printed row is two Step100 high, so paper row 13 starts 26 of them below the margin.
        const int y = printer.MarginTop + 2 * place.PaperRow * q;
        boxes[box] = {printer.MarginLeft + place.PaperLeft * p, y, printer.MarginLeft + place.PaperRight * p,
                      y + 2 * q};
    }
}

// Picks the blocks for the table on show. Boxes that no block fills stay empty and are skipped in
// drawing, so a result without a summary simply gives empty content.
SummaryContent ComposeResultsSummary(const Model& model, bool printed)
{
    SummaryContent content;
    Composer put{content};
    const DisplayKind kind = model.State.DisplayKind;
    switch (ShownResult(kind)) {
        case Result::Twiss:
        case Result::DifferenceCoupling:
        case Result::SumCoupling: {
            // The sum-coupling summary goes only to paper, while the Teng-Edwards one below goes
            // only to the screen.
            if (kind == TableOf(Result::SumCoupling) && !printed) break;
            // The machine kind is matched as exact text; any other wording leaves this block
            // empty.
            const std::string_view machine = model.Header.MachineKind;
            if (machine == "transfer line")
                TransferLineSummary(put, model);
            else if (machine == "circular machine")
                RingSummary(put, model, kind);
            else if (machine == "matched section")
                MatchedSectionSummary(put, model);
            break;
        }
        case Result::Envelopes: EnvelopeSummary(put, model); break;
        case Result::Trajectory: TrajectorySummary(put, model); break;
        case Result::ClosedOrbit:
        case Result::MeasuredOrbit: ClosedOrbitSummary(put, model); break;
        case Result::TengEdwards:
            if (!printed) CentralOrbitSummary(put, model);
            break;
        default: break;
    }
    // Last on purpose: its texts replace what an earlier block may have put into the same boxes.
    if (SpaceChargeBlockShown(model)) SpaceChargeSummary(put, model);
    return content;
}

void DrawSummaryTexts(platform::Canvas& canvas, const SummaryBoxes& boxes, const SummaryContent& content, bool screen)
{
    for (int box = 1; box <= SummaryBoxCount; ++box) {
        if (!content[box]) continue;
        const SummaryText& text = *content[box];
        Rect rect = boxes[box];
        // Widening applies to the screen alone; on paper the text keeps the band of its box.
        if (text.Widened && screen) {
            rect.Left = LayoutStep500 - LayoutStep50;
            rect.Right = ThirdColumnRight;
        }
        // A right-aligned value needs none of the blanks that pad it to its field.
        std::string shown = text.Text;
        // For a text of blanks alone the search returns npos, which the minimum turns into the
        // full length, so the text becomes empty. Texts with a caption before the number are
        // left-aligned and skip this step, which keeps their offset At valid.
        if (text.Align == Align::Right) shown.erase(0, std::min(shown.find_first_not_of(' '), shown.size()));
        // Only texts that carry their number can be shortened; a plain text is drawn as it is even
        // where it is wider than the box.
        if (text.Number && canvas.TextWidth(shown) > rect.Width()) {
            const SummaryNumber& number = *text.Number;
            // Cutting at the number's start also drops its padding blanks, so the new number gets
            // all the width that the caption leaves.
            const std::string caption = shown.substr(0, std::min(number.At, shown.size()));
            shown =
                caption + NumberWithin(canvas, rect.Width() - canvas.TextWidth(caption), number.Value, number.Decimals);
        }
        canvas.Text(rect, shown, text.Align);
    }
}

void PaintResultsSummary(platform::Canvas& canvas, const Model& model, const TableView& view)
{
    SummaryBoxes boxes{};
    if (!LayoutSummaryRects(model, view, boxes)) return;
    canvas.SetTextColor(Rgb(0x000000));
    canvas.SetTransparentText();
    // The font must be selected before drawing, because the width test in DrawSummaryTexts
    // measures with the canvas as it stands.
    canvas.Select(ScreenFont1);
    DrawSummaryTexts(canvas, boxes, ComposeResultsSummary(model), true);
}

}  // namespace kesta::ui
