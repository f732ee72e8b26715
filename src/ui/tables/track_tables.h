// The tables of where the beam goes: the tracked trajectory, the beam envelopes around it or around the dispersion
// orbit, and the off-axis and distorted orbits with their survey.
#pragma once

#include <string>

#include "ui/tables/table_kind.h"

namespace kesta::ui {

/// "    Turn " and the turn number in 6 characters, then two blanks.
std::string TurnText(int turn);

TableKind DescribeTrajectory(const Model& model);
/// Where and when the tracked particle was lost: "Particle lost in unit N (NAME), turn T"; empty if it was not.
std::string TrackLossText(const Model& model);
TableKind DescribeEnvelopes(const Model& model);
TableKind DescribeOffAxisOrbit(const Model& model);
TableKind DescribeDistortedOrbit(const Model& model);

}  // namespace kesta::ui
