// The dialogs of the geometry fit: the end point to aim at, and the four stages that fit it.
#pragma once

#include <optional>

#include "core/fits/geometry_fit.h"
#include "platform/owner.h"

namespace kesta::ui {

struct EndPointEntry {
    GeometryTargets Start, End;
};

/// "OPTIMISING  GEOMETRY  TO  A  SPECIFIED  END-POINT": the entry of the lattice and the wanted end; none if cancelled.
std::optional<EndPointEntry> RunEndPointDialog(platform::Owner owner, const EndPointEntry& present);

/// The four stages in turn, elevation, horizontal angle, height and X-Y position, each kept, skipped (its values put
/// back) or ending the fit with every value put back. The survey follows the values in force.
void RunEndPointFitting(platform::Owner owner, Model& model, const GeometryTargets& targets, bool closeRing);

}  // namespace kesta::ui
