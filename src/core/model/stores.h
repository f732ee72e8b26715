// Copies of the lattice and of graphs that are kept for later in the run. core/files fills and reads them.
#pragma once

#include <map>
#include <vector>

#include "core/model/orbit_data.h"
#include "core/model/unit_tables.h"

namespace kesta {

/// The lattice as it was, with the orbit through it. Element 0 of a vector belongs to unit 1.
struct LatticeSnapshot {
    std::vector<Unit> Units;
    std::vector<Coordinate> OrbitX, OrbitZ;
};

/// The places that hold a snapshot. Stored run k has the number 190 + k, so the first is `Study`.
enum class Snapshot {
    Undivided = 101,   ///< before the units were sliced
    MainWindow = 190,  ///< as the ring or line window was entered
    Study = 191,       ///< the central lattice of the ring or line window
    BeforeEddyCurrents = 201,
};

constexpr Snapshot RunSnapshot(int run)
{
    return static_cast<Snapshot>(static_cast<int>(Snapshot::MainWindow) + run);
}

struct SnapshotStore {
    std::map<Snapshot, LatticeSnapshot> Snapshots;
    int RunRecordCount = 0;  ///< stored off-axis and distorted-orbit runs
};

enum class GraphFamily {
    Trajectories = 200,
    ClosedOrbits = 250,
    CorrectionOrbits = 300,
    Twiss = 400,
    ReferenceTwiss = 450,
    WVectors = 475,
    Envelopes = 500,
    Surveys = 600,
    Kicks = 650,
};

inline constexpr int MaxStoredGraphs = 25;

/// Half the beam's width in one plane [m].
struct BeamWidth {
    double Betatron = 0;
    double Dispersion = 0;
};

/// What a graph needs in order to draw a unit.
struct UnitOutline {
    TypeKeyword UnitType;
    double EdgeAngle1 = 0, EdgeAngle2 = 0;
    double BendAngleH = 0, BendAngleV = 0;
};

/// How the first-order motion of one plane develops inside a unit: a thin lens at the entry face, then uniform
/// focusing with a source of dispersion, as in `FocusingMatrix`.
struct InteriorPlane {
    double EntryKick = 0;  ///< y' += kick·y at the entry face [1/m]
    double Strength = 0;   ///< [1/m²]; positive focuses
    double Source = 0;     ///< [1/m]; the curvature h horizontally, −v vertically
};

/// How a unit couples the planes inside it. The uncoupled optics sees a unit that couples as a drift of its length.
enum class InteriorCoupling { None, SkewQuadrupole, Solenoid };

/// What a graph needs in order to draw its curves inside a unit. A unit of no length, or one whose matrix is not of
/// this form (thin, given by its matrix alone), has `Length` 0, and its curves are drawn straight.
struct UnitInterior {
    double Length = 0;  ///< [m]
    /// Each plane's focusing; for a skew quadrupole, that of the upright quadrupole that it is turned from.
    InteriorPlane X, Z;
    double ExitKickX = 0, ExitKickZ = 0;  ///< the exit face's lenses [1/m], as `EntryKick`
    InteriorCoupling Coupling = InteriorCoupling::None;
    double SolenoidStrength = 0;                    ///< Bs/Bρ [1/m]
    int SolenoidEntryEnd = 0, SolenoidExitEnd = 0;  ///< the ends' fields, as the unit gives them
    /// [rad] the rotation planes at the entry, which turn the coordinates before the unit; the values at the entry
    /// are those before the turn, but for the dispersion, which is kept turned.
    double EntryRotation = 0;
};

/// The normal-mode coupling at a point of a Teng-Edwards graph.
struct ModeCoupling {
    double Angle = 0;  ///< φ [rad]
    Matrix2 K;         ///< zero where φ is
};

/// The curves of one graph. Element 0 of a vector is point 1, and those that its family has no use for are empty.
struct StoredGraph {
    int PointCount = 0;
    int ClipFirst = 1, ClipLast = 1;  ///< the points that are drawn
    double DipoleHalfWidth = 0.5, QuadHalfWidth = 0.25;
    bool GraphFill = false;

    std::vector<TwissPoint> Twiss;
    std::vector<Coordinate> OrbitX, OrbitZ;  ///< an orbit, a track or the W-vectors
    std::vector<Kick> Kicks;
    std::vector<BeamWidth> WidthX, WidthZ;
    std::vector<SurveyPoint> Survey;
    std::vector<UnitOutline> Units;
    std::vector<SurveyPoint> TrackSurvey;  ///< where a track runs in the hall, with its direction, point by point
    /// The units of one turn as they were when the graph was made, element 0 being unit 1: what its curves between
    /// the unit ends are drawn from. For drawing only; the values at the unit ends are those above.
    std::vector<UnitInterior> Interiors;
    /// The dp/p that the orbit carries, whose dispersion the interiors add to it.
    double OrbitMomentumDeviation = 0;
    /// The coupling at each point where the lattice functions are those of the normal modes, and the beam's sigma
    /// matrix at each point of a coupled envelope: what the interiors of coupling units carry; empty otherwise.
    std::vector<ModeCoupling> Coupling;
    std::vector<Matrix4> Sigma;
};

/// The graphs of each family, oldest first: graph k is element k − 1.
class GraphStore {
public:
    std::vector<StoredGraph>& operator[](GraphFamily family) { return families_[family]; }
    const std::vector<StoredGraph>& operator[](GraphFamily family) const;

private:
    std::map<GraphFamily, std::vector<StoredGraph>> families_;
};

/// Drops the snapshots of the stored runs and, with them, the main window's. Does nothing while no run is stored.
void DeleteStoredRuns(SnapshotStore& store);

}  // namespace kesta
