// "Linear coupling statistics...": random skew-quadrupole errors over many machines, and the coupling statistics
// window of their coefficients at one observer.
#include "base/numbers.h"
#include "core/fits/coupling_coefficients.h"
#include "core/orbits/coupling_statistics.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/input.h"
#include "ui/modes/studies/kick_choice.h"
#include "ui/modes/studies/study_window.h"
#include "ui/orbits/coupling_statistics_window.h"
#include "ui/orbits/statistics_run.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Ids of the three number fields. The groups in the same dialog take 104, 105 and 106 as plain
// numbers.
enum ResonanceIds { DifferenceField = 101, SumField = 102, ObserverField = 103 };

/// "COUPLING RESONANCE DATA ": the resonances, preset to the nearest ones, and the observer; none if cancelled.
std::optional<CouplingMachines> AskCouplingResonances(Owner owner, const Model& model)
{
    // Both presets are the whole numbers nearest to the tune combinations: tunes of 6.2 and 5.1
    // give 1 for the difference (1.1) and 11 for the sum (11.3). The difference is negative when
    // the vertical tune is the larger, for instance -1 for 5.1 and 6.2.
    const int difference = RoundToInt(model.Twiss.TuneX - model.Twiss.TuneZ);
    const int sum = RoundToInt(model.Twiss.TuneX + model.Twiss.TuneZ);
    Dialog dialog{"COUPLING RESONANCE DATA ",
                  {Group{105,
                         "Difference resonance",
                         {Note{"The nearest difference coupling resonance driven by skew quadrupoles is:"},
                          Edit{DifferenceField, "Qx - Qz =", AsInteger(difference), 6, 5, platform::Holds::WholeNumber},
                          Note{"Edit constant if you wish to evaluate a different resonance."}}},
                   Group{106,
                         "Sum resonance",
                         {Note{"The nearest sum coupling resonance driven by skew quadrupoles is:"},
                          Edit{SumField, "Qx +Qz =", AsInteger(sum), 6, 5, platform::Holds::WholeNumber},
                          Note{"Edit constant if you wish to evaluate a different resonance."}}},
                   Edit{ObserverField, "Observer's position (unit index)", "1", 6, 5, platform::Holds::WholeNumber},
                   Group{104,
                         "NOTES:",
                         {Note{"- Calculating many data sets may take a long time."},
                          Note{"- Statistics are not made for the summed resonance mode."}}}}};
    const int units = model.Lattice.UnitCount;
    return AskUntilValid(owner, dialog, [&](Input& in) {
        const int p1 = in.Integer("resonance #", DifferenceField), p2 = in.Integer("resonance #", SumField);
        const int observer = in.Integer("index", ObserverField);
        // Units are counted from 1, so the last valid observer equals the unit count.
        in.RequireIndex("Observer", observer, 1, units);
        // The number of machines is not asked for here; the command fills it in from the
        // statistics settings before the run.
        return CouplingMachines{.DifferenceHarmonic = p1, .SumHarmonic = p2, .ObserverUnit = observer};
    });
}

}  // namespace

// Runs the random machines and then opens the statistics window above the Twiss table. The first
// pass asks for the run settings and may leave for kick editing; the resumed pass starts at the
// resonance dialog. Both need the machine count in the model's statistics, which is read after
// that dialog.
void TStudyWindow::CMCouplingStatistics()
{
    Model& m = model();
    if (!IsResuming()) {
        SetActionCode(m.State, "JS");
        const KickAnswer answer = AskStatisticsRun(*this, m);
        if (answer == KickAnswer::Cancelled) return;
        if (answer == KickAnswer::EditKicks) {
            // The skew errors are prepared afresh in kick editing, whose return performs this command again.
            for (int k = 1; k <= m.Lattice.UnitCount; ++k) m.Orbit.KickArray[k] = {};
            RandomSkewErrors& random = m.Settings.KickErrorSettings.RandomSkew;
            // Only SigmaCount survives; the other random skew settings return to their defaults.
            // Although the name is a reference to the settings being replaced, SigmaCount is read
            // before the assignment takes place.
            random = RandomSkewErrors{.SigmaCount = random.SigmaCount};
            Perform(Command::EditSkewQuadrupoleKicks);
            return;
        }
    }
    // Common exit when no statistics result. The previous code is set along with the present one,
    // so a later command that falls back to the previous code also arrives at "SD".
    const auto noData = [&] {
        SetActionCode(m.State, "SD");
        m.State.PreviousActionCode = "SD";
    };
    std::optional<CouplingMachines> machines = AskCouplingResonances(*this, m);
    if (!machines) return noData();
    machines->MachineCount = m.Statistics.MachineCount;
    // The run calls the function below with its random generator and progress object. The function
    // refers to the machines held here, so they must be complete, machine count included, before
    // this point.
    const StatisticsRun run =
        RunWithProgress(*this, StatisticsKind::Coupling, [&](RandomGenerator& random, const StatisticsProgress& p) {
            return GenerateRandomCouplingMachines(m, *machines, random, p);
        });
    if (run.Outcome != Status::Ok) {
        // A run that ends without a message shows no box, but the panes are redrawn and the codes
        // reset all the same.
        if (!run.Message.empty()) ShowMessage(*this, "ABORT", run.Message, Icon::Stop);
        RedrawPanes(false);
        return noData();
    }
    // Reached only by a successful run, so an aborted one does not pass its data on to the kept
    // statistics.
    KeepStatistics(m, StatisticsKind::Coupling, run);
    // The coupling tables then show the coefficients of the last machine, in the single mode of the run.
    const bool coupled = ComputeRingCoupling(m) == Status::Ok;
    // Cleared first and set again only if the coefficients could be computed, so that a difference
    // table from before the run is not taken for the last machine's.
    m.State.ResultValid[Result::DifferenceCoupling] = false;
    if (coupled) SetResultValid(m, Result::DifferenceCoupling);
    SetResultValid(m, Result::SkewKicks);
    if (coupled) SetResultValid(m, Result::SumCoupling);
    OpenCouplingStatisticsWindow(*this, m);
    EnableStudyMenu();
    // The table starts from its first row, wherever it had been scrolled to.
    tableView().TopRow = 0;
    CMTableTwiss();
}

}  // namespace kesta::ui
