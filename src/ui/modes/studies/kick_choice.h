// What to do with the kicks in memory before a calculation that uses kicks of one kind: the ring and line windows
// ask it before tracking, before a coupling calculation and before a statistics run over many machines.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

enum class [[nodiscard]] KickAnswer{
    GoOn = 1,  ///< the kicks in memory, deleted or kept, are of the kind wanted and marked so
    Cancelled = 2,
    EditKicks = 4,  ///< the user will edit or prepare kicks: the caller goes to kick editing
};

/// "DIPOLE  KICKS": delete the dipole kicks, continue with them, or edit them. Kicks of another kind are purged on
/// the way, with a notice.
KickAnswer AskDipoleKickChoice(platform::Owner owner, Model& model);

/// "SKEW QUADRUPOLE KICKS": the same for skew-quadrupole kicks.
KickAnswer AskSkewQuadKickChoice(platform::Owner owner, Model& model);

/// The set-up of a statistics run, for the kick kind that the action code names: dipole kicks for "CS" and "TS",
/// quadrupole kicks for "BS" and "ES", skew-quadrupole kicks for "JS". Unless cancelled, the machine count and the
/// observation unit (0 for statistics over the whole lattice) go into `model.Statistics`.
KickAnswer AskStatisticsRun(platform::Owner owner, Model& model);

}  // namespace kesta::ui
