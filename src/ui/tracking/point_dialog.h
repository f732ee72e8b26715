// The coordinates of one particle or phase-space point, and the colour to draw it in.
#pragma once

#include "core/model/orbit_data.h"
#include "platform/drawing.h"
#include "platform/owner.h"

namespace kesta::ui {

/// Shows `point`, normalised or in real space as the caller's window is, and answers whether the user gave OK. Then
/// `point` and `colour` hold what was entered; after Cancel nothing has changed. The momentum deviation must lie
/// within ±1, and Yellow is chosen at the start.
bool AskPointCoordinates(platform::Owner owner, TrackStart& point, platform::Color& colour);

}  // namespace kesta::ui
