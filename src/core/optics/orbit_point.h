#pragma once

#include "core/model/model.h"
#include "core/optics/local_frame.h"

namespace kesta {

/// A point of an orbit or trajectory in the coordinates of the survey.
struct OrbitPoint {
    Vector3 Position;   ///< [m]
    Vector3 Direction;  ///< of length 1
    double HorizontalAngle = 0;
    double Elevation = 0;
};

/// Where element `index` of the orbit arrays lies in the hall. It belongs to the entry of unit `index − offset`, so the
/// offset is N times the turns completed. At a tilted pole face the point lies on the face, as do those of the
/// zero-length units in front of a bend.
/// In a closed ring the pole face at the entry of unit 1 is that of a bend at the end.
OrbitPoint ComputeOrbitPointInSpace(const Model& model, Study study, int index, int offset = 0);

}  // namespace kesta
