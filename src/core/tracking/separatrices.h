// Separatrices of a third-integer resonance in the horizontal plane, for a slow extraction: the spiral of a particle
// at the resonant momentum, and the stable triangle of the waiting beam at a momentum deviation away from it, each
// tracked turn by turn through the maps of the window; from them the emittance of the triangle, the fixed point, and
// at the septum the spiral step and the ranges of the extracted beam.
#pragma once

#include <functional>

#include "core/tracking/phase_space_map.h"

namespace kesta {

struct SeparatrixInput {
    double MomentumSpread = 0.001;  ///< d: the waiting beam's dp/p above the resonance
    double VerticalPosition = 0;    ///< z₀ [m] and z₀′ [rad] of the test particle
    double VerticalAngle = 0;
    double HalfAperture = 0.08;  ///< h [m] of the walls put at the map position for the run
};

enum class [[nodiscard]] SeparatrixOutcome{
    Done,
    ChromaticityTooSmall,  ///< |ξx| < 0.01
    ResonanceTooFar,       ///< |dp/p| of the resonance above 0.007
    MapFailed,
    Stopped,               ///< by the right button
    NotLocalised,          ///< five probes in a row survived
    StableWithinAperture,  ///< the off-resonance particle survives 30 mm out
    OnResonanceShort,      ///< the on-resonance separatrix never reaches the septum
    OffResonanceShort,     ///< nor the off-resonance one
};

struct SeparatrixResult {
    SeparatrixOutcome Outcome = SeparatrixOutcome::Done;
    double ResonanceDeviation = 0;  ///< dp/p of the resonance
    double OffResonanceDeviation = 0;
    double Emittance = 0;  ///< of the stable triangle [π mm mrad]
    Coordinate FixedPoint;
    double Septum = 0;  ///< the wall nearer the beam [m]
    double StepOn = 0, AngleOn = 0, FarEdgeOn = 0, FarAngleOn = 0;
    double StepOff = 0, AngleOff = 0, FarEdgeOff = 0, FarAngleOff = 0;
    bool FarOnReached = true, FarOffReached = true;
    int Count1 = 0, Count2 = 0;  ///< points of the two separatrices
    bool Recorded = false;       ///< the separatrices are in the model
};

/// What the run tells and asks as it goes.
struct SeparatrixWatch {
    std::function<bool()> StopRequested;
    /// After every turn, with the particle's colour of the phase.
    std::function<void(const Coordinate& x, const Coordinate& z, std::uint32_t colour)> Turned;
    MapQuestions Ask;
};

/// The whole run at the map position of `map`, with the walls of the map position saved and put back. The particle
/// store is left empty.
SeparatrixResult ComputeSeparatrices(Model& model, PhaseSpaceMap& map, const SeparatrixInput& input,
                                     const SeparatrixWatch& watch);

/// Where the corners of the stable triangle lie, at points 3m, 3m + 1 and 3m + 2 of the off-resonance separatrix:
/// the crossings of the incoming and outgoing branches. Corners that cannot be estimated stay.
void EstimateSeparatrixCorners(Separatrices& s, int m);

}  // namespace kesta
