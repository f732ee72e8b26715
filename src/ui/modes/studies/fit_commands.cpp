// The fit commands of the ring and line windows: around each fit dialog, the guards and questions before it, and
// after it the fitted lattice made the window's central one, with its optics and the table that shows them.
#include <cmath>
#include <numbers>

#include "core/files/snapshots.h"
#include "core/fits/coupling_coefficients.h"
#include "core/fits/optics_fits.h"
#include "core/model/points.h"
#include "core/optics/teng_edwards.h"
#include "core/studies/central_optics.h"
#include "platform/busy_cursor.h"
#include "platform/message_box.h"
#include "ui/common/input.h"
#include "ui/common/matrix_dialogs.h"
#include "ui/fits/fit_dialogs.h"
#include "ui/modes/studies/resonance_choice.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

/// The unit at whose entry a coupling fit or a decoupling looks; none if cancelled.
std::optional<int> AskObserver(Owner owner, const Model& model, bool decoupling)
{
    // The two uses differ in wording and field width only; both start from the observer stored
    // last and accept the same range.
    std::vector<Control> controls;
    if (decoupling) {
        controls = {Edit{101, "Enter index of element, at whose entry the single-turn matrix is to be decoupled:",
                         AsInteger(model.Coupling.FitSettings.ObserverUnit), 6, 5, platform::Holds::WholeNumber},
                    Note{"- In general, the matrix only be decoupled at this point and for a limited region around."},
                    Note{"- At other places in the machine coupling will still exist and may even be stronger."},
                    Note{"-  In particular, the closest coupling resonance to the current working point may be "
                         "stronger."}};
    } else {
        controls = {Edit{101, "Enter index of element, at whose entry the coupling is to be evaluated:",
                         AsInteger(model.Coupling.FitSettings.ObserverUnit), 6, 4, platform::Holds::WholeNumber},
                    Note{"To set the coupling to zero (|C|=0), all positions are equally valid."},
                    Note{"To set the betatron-tilt at observation point use: "},
                    Note{"B-tilt = 0.5*arctan[Cr/(Qx-Qz)]"},
                    Note{"There may also be a tilt due to the dispersion:"},
                    Note{"D-tilt = arctan[Dz/Dx]"}};
    }
    Dialog dialog{decoupling ? "DECOUPLING  POINT  FOR  MATRIX" : "OBSERVATION POINT FOR COUPLING", controls};
    return AskUntilValid(owner, dialog, [&](Input& in) {
        const int unit = in.Integer("index", 101);
        // The observer is a unit index from 1 to the unit count. Callers index the lattice with it
        // without checking again.
        in.RequireIndex("Observer", unit, 1, model.Lattice.UnitCount);
        return unit;
    });
}

/// The observation of the coupling commands, from the resonances chosen in the model.
CouplingObservation ObservationOf(const Model& model, int observer)
{
    // Copies the resonances under clearer names: the model's SummedCoupling belongs to the
    // difference and SummedSumCoupling to the sum. The model must already hold the user's choice,
    // since nothing is asked here.
    const kesta::Coupling& coupling = model.Coupling;
    return {.Observer = observer,
            .DifferenceHarmonic = coupling.DifferenceHarmonic,
            .SumHarmonic = coupling.SumHarmonic,
            .DifferenceSummed = coupling.SummedCoupling,
            .SumSummed = coupling.SummedSumCoupling};
}

/// The uncoupled optics of the window, with space charge of either kind.
void RecomputeUncoupledOptics(Model& model)
{
    RecomputeFitOptics(model, StudyOf(model.State.ModeName));
}

}  // namespace

// Common ending of the tune, chromaticity and dispersion fits. It does not learn whether the fit
// was accepted, and treats the lattice now in the model as the result in either case. The tunes
// from before the fit are read only when tuneBookkeeping is true.
void TStudyWindow::FinishOpticsFit(const char* code, bool tuneBookkeeping, std::array<double, 2> tunesBefore)
{
    Model& m = model();
    const bool ring = IsRing();
    SetResultValid(m, Result::Twiss);
    EnableStudyMenu();
    if (ring) SetActionCode(m.State, code);
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    if (!ring) SetActionCode(m.State, code);

    // The fitted lattice, kept or put back, is the window's central one, and the only stored run.
    for (int run = 1; run <= m.Snapshots.RunRecordCount; ++run) EraseTempLattice(m, RunSnapshot(run));
    SaveTempLattice(m, Snapshot::Study);
    // Must follow the erasing loop, which still needs the old count: with three stored runs all
    // three are erased, but with the count already at 1 only the first would be.
    m.Snapshots.RunRecordCount = 1;
    m.OffAxis.EquilibriumOrbitCount = m.OffAxis.EquilibriumOrbitCurrent = 1;

    const bool spaceCharge = FitUnderSpaceCharge(m);
    OrbitRecord& central = m.OffAxis.EquilibriumOrbitStore[1];
    if (!spaceCharge) {
        // Without space charge the phase advances are taken afresh from the fitted optics, so no
        // correction by the tune change is needed.
        RecordCentralPhaseAdvances(m);
    } else if (tuneBookkeeping) {
        // The stored phases are those without space charge: they move by the change that the fit made.
        const double perTune = ring && m.Survey.IsCircularMachine ? 2 * std::numbers::pi : 1;
        // In a closed ring the tune change is converted to radians: from 6.20 to 6.25 the phase
        // grows by 0.05 times 2 pi, about 0.314. Otherwise the factor is 1 and the change is added
        // as it stands.
        central.PhaseAdvanceX += perTune * (m.Twiss.TuneX - tunesBefore[0]);
        central.PhaseAdvanceZ += perTune * (m.Twiss.TuneZ - tunesBefore[1]);
    }
    // The start values follow the fitted optics at unit 1, so that later work does not begin from
    // the values before the fit.
    if (tuneBookkeeping) {
        m.Start.TwissStartUnit = 1;
        m.Start.TwissStartValues = GetTwissPoint(m.Twiss, 1);
    }
    CMTableTwiss();
}

// The tunes are copied before the dialog opens, because the fit changes them in the model and the
// ending needs the difference.
void TStudyWindow::CMFitTunes()
{
    Model& m = model();
    const std::array before{m.Twiss.TuneX, m.Twiss.TuneZ};
    RunTuneFit(*this, m);
    FinishOpticsFit("FP", true, before);
}

// No tune bookkeeping is asked for here, so the empty pair of tunes is never read, and the stored
// phases under space charge stay as they are.
void TStudyWindow::CMFitChromaticities()
{
    Model& m = model();
    RunChromaticityFit(*this, m);
    FinishOpticsFit("FC", false, {});
}

// Shared by the two dispersion fits. With slope the dialog also fits the slope and the code is
// "FD", without it "FE". The ring test comes first, so a lattice that is not closed is left
// without any of the changes made by the common ending.
void TStudyWindow::RunDispersionFitCommand(bool slope)
{
    Model& m = model();
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }
    const std::array before{m.Twiss.TuneX, m.Twiss.TuneZ};
    RunTunesDispersionFit(*this, m, slope);
    FinishOpticsFit(slope ? "FD" : "FE", true, before);
}

void TStudyWindow::CMFitTunesAndDx()
{
    RunDispersionFitCommand(false);
}

void TStudyWindow::CMFitTunesDxSlope()
{
    RunDispersionFitCommand(true);
}

void TStudyWindow::CMFitDifferenceCoupling()
{
    RunCouplingFitCommand(CouplingFitKind::Difference);
}

void TStudyWindow::CMFitDifferenceSumCoupling()
{
    RunCouplingFitCommand(CouplingFitKind::DifferenceAndSum);
}

void TStudyWindow::CMFitCouplingWithTunes()
{
    RunCouplingFitCommand(CouplingFitKind::WithTunes);
}

// Runs the three coupling fits. It settles the units and kicks, the resonances and the observer,
// checks that something in the lattice excites coupling, fits, and then renews the optics and
// coefficients for the table. The early returns before the fit leave the central snapshot alone.
void TStudyWindow::RunCouplingFitCommand(CouplingFitKind kind)
{
    static constexpr const char* resumeCodes[] = {"FJ", "EJ", "QC"};
    // The value of the kind serves as an index, here into the codes and at the end as the number
    // of the last corrector to show. The kinds must therefore count from 0 in the order of the
    // codes.
    const int index = static_cast<int>(kind);
    Model& m = model();
    if (!IsResuming()) {
        const CouplingStart start = StartOnCouplingUnits(resumeCodes[index]);
        // Only a cancelled kick question puts the previous code back. After Ended the code must
        // stay, since kick editing may be under way and this command is to be resumed by it.
        if (start == CouplingStart::KicksCancelled) SetActionCode(m.State, m.State.PreviousActionCode);
        if (start != CouplingStart::GoOn) return;
    }
    kesta::Coupling& coupling = m.Coupling;
    if (kind == CouplingFitKind::Difference) {
        const auto resonance = AskDiffResonance(*this, m.Twiss.TuneX, m.Twiss.TuneZ);
        if (!resonance) {
            SetActionCode(m.State, m.State.PreviousActionCode);
            return;
        }
        coupling.DifferenceHarmonic = resonance->Harmonic;
        // The single dialog gives one mode, and both resonances take it so that the coefficients
        // are computed in the same way.
        coupling.SummedCoupling = coupling.SummedSumCoupling = resonance->Summed;
        // The sum harmonic was not asked for, so the nearest one is used: tunes of 6.2 and 5.1 add
        // to 11.3 and give 11. In the summed mode the stored harmonic is left alone.
        if (!resonance->Summed) coupling.SumHarmonic = static_cast<int>(std::lround(m.Twiss.TuneX + m.Twiss.TuneZ));
    } else if (!TakeSumDiffResonances()) {
        return;
    }
    const auto observer = AskObserver(*this, m, false);
    if (!observer) {
        SetActionCode(m.State, m.State.PreviousActionCode);
        return;
    }
    coupling.FitSettings.ObserverUnit = *observer;
    const CouplingObservation where = ObservationOf(m, *observer);
    // The range begins and ends at the observer, so the check below computes coefficients at that
    // one place.
    const CouplingRange atObserver{*observer, *observer, true, false};
    // Only the outcome is used. It shows whether the lattice has any source of coupling before a
    // fit dialog is opened.
    const bool sources = (where.DifferenceSummed
                              ? ComputeSummedCouplingCoefficients(m, atObserver)
                              : ComputeCouplingCoefficients(m, where.DifferenceHarmonic, where.SumHarmonic, atObserver))
                             .Outcome == Status::Ok;
    if (!sources) {
        ShowMessage(*this, "NO ACTION!", "No skew quadrupole or solenoid excitation has been found in this lattice.",
                    Icon::Information);
        return;
    }
    FitResult result = FitResult::Reset;
    if (kind == CouplingFitKind::WithTunes) {
        {
            const BusyCursor busy;
            // Tries the normal modes on the lattice as it stands, so that an unstable start is
            // reported before the fit dialog opens.
            if (PropagateTengEdwardsParameters(m, StudyOf(m.State.ModeName)) != Status::Ok) {
                ShowMessage(*this, "NO ACTION!",
                            "Teng-Edwards normal-mode matrix appears to be unstable at the point to be fitted.  Try "
                            "changing tune and/or reducing step sizes.",
                            Icon::Information);
                // The attempt may have overwritten the uncoupled functions, so they are renewed on
                // this way out as well.
                RecomputeUncoupledOptics(m);
                RedrawPanes(false);
                return;
            }
            // The normal modes have taken the place of the uncoupled functions, which the coefficients need.
            RecomputeUncoupledOptics(m);
        }
    }
    // The graph draws the coefficients that the fit started from, and from their tips the changes that each unit
    // made, which end where the fit brought them. The sum coefficient of a fit of the difference alone is as the fit
    // left it.
    const bool sum = kind != CouplingFitKind::Difference;
    // Must be evaluated before the fit alters the lattice. The first two values belong to the
    // difference coefficient, the next two to the sum coefficient, and the latter are used only if
    // the sum is asked for.
    const std::vector<double> before = EvaluateCouplingCoefficients(m, where, sum).Values;
    if (kind == CouplingFitKind::WithTunes) {
        result = RunCouplingWithTunesFit(*this, m, where);
    } else {
        result = RunCouplingFit(*this, m, where, sum);
    }
    // The lattice is stored as the central one whatever the fit returned.
    SaveTempLattice(m, Snapshot::Study);
    {
        const BusyCursor busy;
        // The uncoupled optics come first, because the ring coefficients are computed from them.
        RecomputeUncoupledOptics(m);
        // It fails only without a powered coupling unit, and the fit's own correctors are such units.
        (void)ComputeRingCoupling(m);
    }
    coupling.FitSettings.C = {before[0], before[1]};
    if (sum) coupling.FitSettings.K = {before[2], before[3]};
    const bool bothSummed = coupling.SummedCoupling && coupling.SummedSumCoupling;
    // A fit of the difference alone ends with "FA" if summed, else "FJ". The other two kinds share
    // "EA", when both resonances are summed, and "EJ"; the code "QC" serves only to resume the fit
    // with tunes.
    const char* code =
        kind == CouplingFitKind::Difference ? (coupling.SummedCoupling ? "FA" : "FJ") : (bothSummed ? "EA" : "EJ");
    SetActionCode(m.State, code);
    SetResultValid(m, Result::DifferenceCoupling);
    SetResultValid(m, Result::SumCoupling);
    EnableStudyMenu();
    // An accepted fit shows the correctors up to its own index: one for the difference, two with
    // the sum, three with the tunes. For other results all three flags are cleared.
    for (int shown = 0; shown < 3; ++shown)
        coupling.CouplingCorrectorShown[shown] = result == FitResult::Accepted && shown <= index;
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    CMTableDifferenceCoupling();
}

void TStudyWindow::CMDecouple()
{
    RunDecouplingCommand(false);
}

void TStudyWindow::CMDecoupleWithTunes()
{
    RunDecouplingCommand(true);
}

// Decouples the one-turn matrix at one observer, with or without fitting the tunes, and then shows
// that matrix. Cancelling the observer question changes nothing. Only the result Failed goes back
// to the central snapshot; all others are stored as the new one.
void TStudyWindow::RunDecouplingCommand(bool withTunes)
{
    Model& m = model();
    const auto observer = AskObserver(*this, m, true);
    if (!observer) return;
    m.Coupling.FitSettings.ObserverUnit = *observer;
    const FitResult result =
        withTunes ? RunDecouplingWithTunesFit(*this, m, *observer) : RunDecouplingFit(*this, m, *observer);
    if (result == FitResult::Failed) {
        // The central lattice stays what it was, with its uncoupled optics.
        if (LoadTempLattice(m, Snapshot::Study)) {
            const BusyCursor busy;
            RecomputeUncoupledOptics(m);
        }
        ShowMessage(*this, "WARNING",
                    "A problem occurred, the routine will be terminated, but the data may be corrupted.", Icon::None);
        RedrawPanes(false);
        return;
    }
    SaveTempLattice(m, Snapshot::Study);
    SetResultValid(m, Result::TengEdwards);
    EnableStudyMenu();
    RedrawPanes(false);
    // One turn from the entry of the observer ends at the exit of the unit before it: observer 5
    // gives 4, while observer 1 wraps round to the last unit.
    const int last = *observer == 1 ? m.Lattice.UnitCount : *observer - 1;
    // The matrix is computed from the lattice just stored, so the dialog shows what the fit
    // achieved at the observer.
    RunPointToPointMatrixDialog(*this, m, *observer, last, OneTurnMatrixAt(m, *observer));
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    SetActionCode(m.State, withTunes ? "DA" : "DJ");
}

}  // namespace kesta::ui
