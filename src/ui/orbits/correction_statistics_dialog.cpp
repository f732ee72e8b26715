/*
 * Asks for the options of a statistics run and returns them checked. The counts of monitors and
 * correctors passed in set both the number first offered and the limits on the entry. The entries
 * are read inside AskUntilValid, so options reach the caller only when each check has passed;
 * otherwise the default structure goes back, whose answer is Cancelled.
 */
#include "ui/orbits/correction_statistics_dialog.h"

#include <algorithm>
#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "core/orbits/statistics_runs.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using namespace platform;

enum OptionIds {
    MaxCorrectorsField = 103,
    MachinesField = 104,
    ErrorGroup = 105,
    ExistingKicks = 106,
    PrepareKicks = 107,
    MethodGroup = 110,
    MonitorCount = 112,
    CorrectorCount = 113,
    GaussJordan = 116,
    Householder = 117,
    Svd = 118,
};

InputFault Fault(const char* text, int field)
{
    return {.Caption = "ERROR", .Text = text, .Field = field};
}

}  // namespace

// With 15 correctors and 12 monitors the answer is 10. With 6 correctors and 9 monitors it is 6,
// all of them; with 9 correctors and 6 monitors it is 5, one below the monitors, which is the most
// the dialog accepts.
int DefaultStatisticsMaxCorrectors(int monitorCount, int correctorCount)
{
    if (correctorCount > 10 && monitorCount > 10) return 10;
    return correctorCount < monitorCount ? correctorCount : monitorCount - 1;
}

void TellHouseholderReplaced(Owner owner)
{
    ShowMessage(owner, "INFORMATION", "Sorry routine is not ready.  CHANGING to Gauss-Jordan for calculation.",
                Icon::Information);
}

CorrectionStatisticsOptions RunCorrectionStatisticsDialog(Owner owner, int monitorCount, int correctorCount)
{
    Dialog dialog{"OPTIONS  FOR  C.O. CORRECTION  STATISTICS",
                  {Static{MonitorCount, "No. of monitors ", PadLeft(std::to_string(monitorCount), 5)},
                   Static{CorrectorCount, "No. of correctors", PadLeft(std::to_string(correctorCount), 5)},
                   Edit{MaxCorrectorsField, "Enter max. no. of correctors to be used",
                        AsInteger(DefaultStatisticsMaxCorrectors(monitorCount, correctorCount)), 6},
                   Edit{MachinesField, "Enter no. of orbits to be calculated", "10", 6},
                   Columns{{{Group{MethodGroup,
                                   "COMPUTATIONAL METHOD:",
                                   {Radio{GaussJordan, "Least squares fit + Gauss-Jordan (fast)", true},
                                    Radio{Svd, "Singular Value Decomposition fit (safe)"},
                                    Radio{Householder, "Least squares fit+Householder+TriDiag"}}}},
                            {Group{ErrorGroup,
                                   "GENERATION OF ERRORS:",
                                   {Radio{ExistingKicks, "Continue with existing dipole kicks"},
                                    Radio{PrepareKicks, "Prepare dipole kicks (Recommended option)", true}}}}}}}};

    const auto entered = AskUntilValid(owner, dialog, [&](Input& in) {
        CorrectionStatisticsOptions options;
        // Text that is not a number gives no value, so the first check has to come before *most is
        // read.
        const auto most = ParseSaturatedInteger(in.Text(MaxCorrectorsField));
        in.Require(most.has_value(), Fault("Cannot decipher the entry for the maximum number of correctors to be used.",
                                           MaxCorrectorsField));
        in.Require(*most >= 1,
                   Fault("The number of correctors to be used must be greater than zero.", MaxCorrectorsField));
        // The entry is cut to the correctors there are before it is compared with the monitors.
        // With 8 correctors and 12 monitors an entry of 50 becomes 8 and passes; with 12
        // correctors and 8 monitors it becomes 12 and is refused, since 7 is the most.
        options.StatisticsMaxCorrectors = std::min(*most, correctorCount);
        in.Require(options.StatisticsMaxCorrectors <= monitorCount - 1,
                   Fault("Although it is possible to correct an orbit with more correctors than monitors or an "
                         "equal number, it is unwise since the distortion between monitors often becomes very "
                         "large.  Please set fewer correctors than monitors.",
                         MaxCorrectorsField));
        const auto machines = ParseSaturatedInteger(in.Text(MachinesField));
        in.Require(machines.has_value(),
                   Fault("Cannot decipher the entry for the number of machines to be generated.", MachinesField));
        in.Require(*machines >= 1,
                   Fault("The number of machines to be generated must be greater than zero.", MachinesField));
        in.Require(*machines <= MaxMachines, Fault("Maximum number of machines for one run is 1000.", MachinesField));
        options.MachineCount = *machines;
        // Householder has no method of its own here: any choice but Svd gives Gauss-Jordan.
        options.Method = in.Checked(Svd) ? CorrectionMethod::Svd : CorrectionMethod::GaussJordan;
        options.Answer = in.Checked(PrepareKicks) ? CorrectionStatisticsAnswer::PrepareKicks
                                                  : CorrectionStatisticsAnswer::ExistingKicks;
        return options;
    });
    if (!entered) return {};
    // The user hears of the replaced solver only after the entries are accepted, so neither a
    // cancelled dialog nor a faulty entry brings up this message.
    if (dialog.Checked(Householder)) TellHouseholderReplaced(owner);
    return *entered;
}

}  // namespace kesta::ui
