// The kicks in memory are all of one kind, which a result flag tells.
#pragma once

#include <optional>

#include "core/model/model.h"

namespace kesta {

/// `Result::QuadrupoleKicks`, `Result::DipoleKicks` or `Result::SkewKicks`, if any of them is valid.
std::optional<Result> KickKindInForce(const ResultFlags& flags);

/// Sets every kick to zero.
void PurgeKicks(Orbit& orbit);

/// Purges the kicks if they are of another kind than `wanted`, and tells whether it did. No flag is changed.
bool PurgeKicksOfOtherKind(Model& model, Result wanted);

}  // namespace kesta
