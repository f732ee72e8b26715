// The reference orbit laid out in the hall.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Follows the lattice from `start` at the entry of unit 1. Fills the survey with its closure errors, decides whether
/// the machine is circular (unless off-axis optics has distorted it) or how many periods would make it so, and stores
/// the total length in the end slot. In override mode the tilt is held at 0. The caller marks the result valid.
void ComputeSurveyGeometry(Model& model, bool overrideMode, const SurveyPoint& start);

/// The same with the mode and start values in force.
void ComputeSurveyGeometry(Model& model);

}  // namespace kesta
