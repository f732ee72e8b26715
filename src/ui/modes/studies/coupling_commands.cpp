// The ring window's commands that evaluate the excitation of resonances without changing the lattice: the linear
// coupling coefficients round the ring, and the driving terms of one resonance up to the fifth order.
#include <cstdlib>

#include "core/fits/coupling_coefficients.h"
#include "core/fits/driving_terms.h"
#include "platform/busy_cursor.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/kick_choice.h"
#include "ui/modes/studies/resonance_choice.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Control ids of the driving-term dialog. Single and Summed are the two radios inside the group
// Mode, so asking for the chosen radio of Mode gives one of these two values. The dialog also uses
// 107, as a plain number, for its group of notes.
enum DrivingTermIds { Nx = 101, Nz = 102, Harmonic = 103, Single = 104, Summed = 105, Mode = 106 };

// One valid answer of the dialog. Harmonic keeps its 0 when Summed is true, because the field is
// not read in that case.
struct DrivingTermChoice {
    int Nx = 0, Nz = 0, Harmonic = 0;
    bool Summed = false;
};

InputFault OrderFault(const char* text)
{
    return {.Caption = "INFORMATION", .Text = text, .Mark = Icon::Warning};
}

/// "SPECIFY  DRIVING TERM", as the user last left it in this window; none if cancelled.
std::optional<DrivingTermChoice> AskDrivingTerm(Owner owner, DrivingTermEntry& entry)
{
    // The fields start from the texts in the entry and the radios from its flag, not from numbers,
    // so whatever was typed comes back unchanged.
    Dialog dialog{
        "SPECIFY  DRIVING TERM",
        {Note{"nx.Qx  + nz.Qz  =  p"}, Note{"[ nx = 0,1,2...;   nz = 0, +/-1, +/-2... ]"},
         Note{"['nz' can be negative]"}, Edit{Nx, "nx", entry.Nx, 6, 5, platform::Holds::WholeNumber},
         Edit{Nz, "nz", entry.Nz, 6, 5, platform::Holds::WholeNumber},
         Edit{Harmonic, "p", entry.Harmonic, 6, 5, platform::Holds::WholeNumber},
         Group{Mode,
               "",
               {Radio{Single, "Single resonance with azimuthal harmonic, p", !entry.Summed},
                Radio{Summed, "Sum all resonances in the family i.e all harmonics (all p values)", entry.Summed}}},
         Group{107,
               "",
               {Note{"|nx|+|nz|=2 is driven by quadrupoles"}, Note{"|nx|+|nz|=3 is driven by sextupoles"},
                Note{"|nx|+|nz|=4 is driven by octupoles"}, Note{"|nx|+|nz|=5 is driven by decapoles"},
                Note{"If nz is odd, driving lenses are SKEW."}, Note{"If nz is even, driving lenses are NORMAL."}}},
         Note{"See Help for definition of driving terms."}}};
    const auto choice = AskUntilValid(owner, dialog, [](Input& in) {
        DrivingTermChoice c{.Nx = in.Integer("index", Nx), .Nz = in.Integer("index", Nz)};
        if (c.Nx < 0) in.Refuse(MessageCode::MustNotBeNegative, "nx");
        // The sign of nz does not count towards the order: nx = 2, nz = -3 gives 5 and passes,
        // while nx = 3, nz = -3 gives 6 and is refused.
        in.Require(std::abs(c.Nx) + std::abs(c.Nz) <= 5, OrderFault("Max. value of |nx|+|nz|=5"));
        // With both indices zero the condition nx.Qx + nz.Qz = p would no longer contain the
        // tunes.
        in.Require(c.Nx != 0 || c.Nz != 0, OrderFault("nx and nz cannot both be zero."));
        c.Summed = in.ChosenRadio(Mode) == Summed;
        if (!c.Summed) {
            // The harmonic is read only for a single resonance.
            c.Harmonic = in.Integer("index", Harmonic);
            if (c.Harmonic < 0) in.Refuse(MessageCode::MustNotBeNegative, "p");
        }
        return c;
    });
    // The entry is written whether or not a choice came back, so a cancelled dialog updates it
    // too.
    entry = {dialog.Text(Nx), dialog.Text(Nz), dialog.Text(Harmonic), dialog.ChosenRadio(Mode) == Summed};
    return choice;
}

void ShowNoAction(Owner owner, std::string_view text)
{
    ShowMessage(owner, "NO ACTION!", text, Icon::Information);
}

}  // namespace

// Shared opening of the commands that work on coupling units. The lattice must be a closed ring,
// then the units may be subdivided, then the user chooses what to do about the skew kicks. Only
// GoOn lets the caller continue. KicksCancelled is kept apart from Ended because a caller may want
// to put the action code back in that case alone.
TStudyWindow::CouplingStart TStudyWindow::StartOnCouplingUnits(const char* resumeCode)
{
    Model& m = model();
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return CouplingStart::Ended;
    }
    if (!RunSubdivisionDialog(*this, m, SliceCategory::CouplingUnits)) return CouplingStart::Ended;
    RedrawPanes(true);  // units may have been sliced
    const KickAnswer answer = AskSkewQuadKickChoice(*this, m);
    if (answer == KickAnswer::Cancelled) return CouplingStart::KicksCancelled;
    // The code has to be in place before the kick window opens, since the command is taken up
    // again after it. It is not set when the user cancels, so the earlier code is still there.
    SetActionCode(m.State, resumeCode);
    if (answer == KickAnswer::EditKicks) {
        // The kick window's return performs the command again, with the skew kicks edited meanwhile.
        Perform(Command::EditSkewQuadrupoleKicks);
        return CouplingStart::Ended;
    }
    return CouplingStart::GoOn;
}

// Asks for the difference and the sum resonance together, starting from the present tunes, and
// stores both in the model. On cancel the four coupling fields are untouched, the action code goes
// back to the previous one, and false tells the caller to stop.
bool TStudyWindow::TakeSumDiffResonances()
{
    Model& m = model();
    const auto resonances = AskSumDiffResonances(*this, m.Twiss.TuneX, m.Twiss.TuneZ);
    if (!resonances) {
        SetActionCode(m.State, m.State.PreviousActionCode);
        return false;
    }
    kesta::Coupling& coupling = m.Coupling;
    coupling.DifferenceHarmonic = resonances->Difference.Harmonic;
    // The names are easily confused: SummedCoupling is the all-harmonics flag of the difference
    // resonance, SummedSumCoupling that of the sum resonance.
    coupling.SummedCoupling = resonances->Difference.Summed;
    coupling.SumHarmonic = resonances->Sum.Harmonic;
    coupling.SummedSumCoupling = resonances->Sum.Summed;
    return true;
}

// Evaluates the coupling coefficients round the ring and shows them in the difference coupling
// table. When resumed after kick editing it skips the opening questions, which were answered on
// the first pass, and goes straight to the resonances.
void TStudyWindow::CMCouplingDrivingTerms()
{
    Model& m = model();
    if (!IsResuming() && StartOnCouplingUnits("JR") != CouplingStart::GoOn) return;
    if (!TakeSumDiffResonances()) return;
    kesta::Coupling& coupling = m.Coupling;

    // Nothing is fitted: the coefficients at the observer are those of the lattice as it stands.
    CouplingFitSettings& settings = coupling.FitSettings;
    // Every setting not named here falls back to its default. The three kept values can be read
    // from the object being replaced, because the new one is built completely before it is
    // assigned.
    settings = {.ObserverUnit = settings.ObserverUnit,
                .TuneTargetX = settings.TuneTargetX,
                .TuneTargetZ = settings.TuneTargetZ};
    {
        const BusyCursor busy;
        // On failure the command leaves here, before either result is marked valid and before the
        // action code and the dates change.
        if (ComputeRingCoupling(m) != Status::Ok) {
            ShowNoAction(*this, "No skew quadrupole or solenoid excitation has been found in this lattice.");
            return;
        }
        SetResultValid(m, Result::DifferenceCoupling);
        SetResultValid(m, Result::SumCoupling);
    }
    EnableStudyMenu();
    // The code "JA" needs both resonances summed over their harmonics; if only one of them is, the
    // code is "JR".
    SetActionCode(m.State, coupling.SummedCoupling && coupling.SummedSumCoupling ? "JA" : "JR");
    coupling.CouplingCorrectorShown[0] = coupling.CouplingCorrectorShown[1] = false;
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    CMTableDifferenceCoupling();
}

// Evaluates the driving terms of one chosen resonance and shows their table. Only the array of
// kicks is changed on the way, and it is put back before the outcome is looked at.
void TStudyWindow::CMResonanceDrivingTerms()
{
    Model& m = model();
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }
    const auto choice = AskDrivingTerm(*this, drivingTerm_);
    if (!choice) return;
    {
        const BusyCursor busy;
        // The linear coupling resonances take the kicks in memory for skew lenses, which dipole kicks and gradient
        // errors are not: those take no part.
        const ResultFlags& valid = m.State.ResultValid;
        // True for (1, 1) and (1, -1) only. A term such as (2, 0) is also of second order but is
        // not a coupling resonance, so the kicks stay in place for it.
        const bool linear = choice->Nx == 1 && std::abs(choice->Nz) == 1;
        const bool otherKicks = linear && (valid[Result::DipoleKicks] || valid[Result::QuadrupoleKicks]);
        // The copy must be taken before the array is cleared, as it is the only record of the
        // user's kicks during the calculation.
        const UnitArray<Kick> kicks = m.Orbit.KickArray;
        if (otherKicks) m.Orbit.KickArray.Fill({});
        const Status outcome = ComputeRingDrivingTerms(m, choice->Nx, choice->Nz, choice->Harmonic, choice->Summed);
        // Restoring comes ahead of the outcome test so that the early return for a lattice without
        // driving elements also leaves the kicks as they were.
        if (otherKicks) m.Orbit.KickArray = kicks;
        if (outcome != Status::Ok) {
            ShowNoAction(*this, "The lattice has no elements that drive this resonance.");
            return;
        }
        SetResultValid(m, Result::DrivingTerms);
    }
    EnableStudyMenu();
    SetActionCode(m.State, choice->Summed ? "AT" : "DT");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    CMTableDrivingTerms();
}

}  // namespace kesta::ui
