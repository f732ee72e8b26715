// The commands of the line window that change how its optics starts or is carried.
#pragma once

#include "core/model/model.h"
#include "core/studies/study_dialogs.h"

namespace kesta {

/// The dialogs that take a line's start values, by whether it is coupled and scattered.
LineStartKind LineStartKindOf(const OpticsOptions& options);

/// "Change Twiss input for line...": new start values, and the whole line worked out again from them. The results
/// of the old optics go, the matching tables stay. An off-axis line goes back to its central orbit first. The table
/// that shows the new optics starts with its first line.
StudyFollowUp ChangeLineTwissInput(Model& model, StudyDialogs& dialogs);

/// "Rotation planes ON": the rotations of the rotation-plane table turn the axes between units, so that the line is
/// followed with the sigma matrix and the coupled dispersion. The table's view starts afresh.
StudyFollowUp SwitchRotationPlanesOn(Model& model, StudyDialogs& dialogs);

/// "Rotation planes OFF": sigma matrix, whole-line matrix, survey and dispersion without the rotations. The table's
/// view starts afresh.
StudyFollowUp SwitchRotationPlanesOff(Model& model);

}  // namespace kesta
