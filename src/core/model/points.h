// The optics and the survey at one place, between a record and the per-unit arrays.
#pragma once

#include "core/model/optics_data.h"

namespace kesta {

/// The lattice functions at the entry of unit `slot`.
TwissPoint GetTwissPoint(const Twiss& twiss, int slot);

/// The phase advances are not touched.
void PutTwissPoint(Twiss& twiss, int slot, const TwissPoint& point);

/// The place of the entry of unit `slot`.
SurveyPoint GetSurveyPoint(const Survey& survey, int slot);

/// 10⁶ times the sum of the eight squared differences: a beta that is 1 mm off gives 1.
double TwissPointMismatch(const TwissPoint& a, const TwissPoint& b);

}  // namespace kesta
