// The start of a single-particle track, as the tracking dialog asks for it; the line's distorted orbit asks for its
// trajectory with the same dialog.
#pragma once

#include <optional>

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

class TModeWindow;

/// The kicks the track is to see, as the dialog's environment offers them.
enum class TrackKicks { None = 1, Current = 2, Edit = 3 };

struct TrackingInput {
    int StartUnit = 1;
    TrackStart Start;
    TrackKicks Kicks = TrackKicks::None;
    int FirstTurn = 1, TurnCount = 1;
};

/// "TRACKING  INPUT  DATA", or in a closed ring "TRACKING  IN  A  CLOSED  LATTICE" with the turns to store. Clears
/// the multi-turn display, also when it is cancelled; stores the start values when they are accepted.
std::optional<TrackingInput> RunTrackingInputDialog(platform::Owner owner, Model& model, bool closed);

/// Acts on the kicks chosen: none purges every kick; the current ones purge the gradient and skew kicks, telling so;
/// edit opens the dipole kicks in the kick window, whose return performs the window's command again. False when it
/// went there, and the command is to end for now.
bool FollowTrackKickChoice(TModeWindow& window, Model& model, TrackKicks kicks);

}  // namespace kesta::ui
