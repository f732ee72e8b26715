/*
 * Finds the kind of kick in memory from the result flags and clears the kicks when a different
 * kind is wanted.
 */
#include "core/model/kicks.h"

namespace kesta {

std::optional<Result> KickKindInForce(const ResultFlags& flags)
{
    for (const Result kind : {Result::QuadrupoleKicks, Result::DipoleKicks, Result::SkewKicks}) {
        if (flags[kind]) return kind;
    }
    return std::nullopt;
}

void PurgeKicks(Orbit& orbit)
{
    orbit.KickArray.Fill({});
}

bool PurgeKicksOfOtherKind(Model& model, Result wanted)
{
    // With no kind in force the wanted one stands in, so the comparison holds and nothing is
    // purged.
    if (KickKindInForce(model.State.ResultValid).value_or(wanted) == wanted) return false;
    PurgeKicks(model.Orbit);
    return true;
}

}  // namespace kesta
