// The options of a statistics run over corrected closed orbits: how many machines, how many correctors at most,
// which solver, and whether the dipole errors are prepared first.
#pragma once

#include "core/orbits/orbit_correction.h"
#include "platform/owner.h"

namespace kesta::ui {

enum class [[nodiscard]] CorrectionStatisticsAnswer{
    ExistingKicks = 1,  ///< the machines carry the dipole kicks in memory
    Cancelled = 2,
    PrepareKicks = 4,  ///< the caller goes to kick editing to prepare the random errors first
};

struct CorrectionStatisticsOptions {
    CorrectionStatisticsAnswer Answer = CorrectionStatisticsAnswer::Cancelled;
    int MachineCount = 10;             ///< 1 to `MaxMachines`
    int StatisticsMaxCorrectors = 10;  ///< 1 to the number of correctors, and below the number of monitors
    CorrectionMethod Method = CorrectionMethod::GaussJordan;
};

/// The correctors offered at first: 10, or with 10 or fewer monitors or correctors as many correctors as there are
/// below the number of monitors.
int DefaultStatisticsMaxCorrectors(int monitorCount, int correctorCount);

/// The Householder solver is offered and not provided: says that Gauss-Jordan takes its place.
void TellHouseholderReplaced(platform::Owner owner);

/// "OPTIONS  FOR  C.O. CORRECTION  STATISTICS" for the plane with these numbers of monitors and correctors.
/// Faults are shown with Retry and Cancel; nothing is returned but the answer unless it is accepted.
CorrectionStatisticsOptions RunCorrectionStatisticsDialog(platform::Owner owner, int monitorCount, int correctorCount);

}  // namespace kesta::ui
