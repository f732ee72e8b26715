// The chromatic variables W = b + ja: how strongly the beta functions change with momentum.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Per unit of dp/p.
struct WVector {
    double B = 0;  ///< the relative change of beta
    double A = 0;  ///< its partner in phase space
};

/// Compares the lattice functions in memory, those of the current off-axis orbit, with the stored reference, and marks
/// the W-vectors valid. They take the place of the orbit. On the central orbit they are zero.
/// False, with nothing changed, if there is no current orbit or no reference that covers the lattice.
bool ComputeWVectors(Model& model);

/// Keeps the present lattice functions as those that the W-vectors are measured against.
void StoreReferenceTwiss(Model& model);

/// The W-vector that an element of the orbit arrays, or of a stored graph's, holds.
constexpr WVector AsWVector(const Coordinate& element)
{
    return {.B = element.Position, .A = element.Angle};
}

}  // namespace kesta
