/*
 * Both functions empty the memory through `PurgeKicks`; the first skips that while the requested
 * kind is already valid, so that repeated calls keep the kicks.
 */
#include "core/orbits/kick_editing.h"

#include "core/model/kicks.h"
#include "core/orbits/error_generators.h"

namespace kesta {

void PrepareKicksForEditing(Model& model, Result kind)
{
    if (!model.State.ResultValid[kind]) PurgeKicks(model.Orbit);
    SetResultValid(model, kind);
}

void DiscardKicks(Model& model)
{
    PurgeKicks(model.Orbit);
    model.Settings.KickErrorSettings = ClearedKickErrorSettings();
    model.Orbit.KicksSaved = true;
}

}  // namespace kesta
