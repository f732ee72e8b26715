// The graphs that the graph windows keep, so that a window can show several results together. A window keeps the
// present results as its family's newest graph when it opens and draws from the kept copies alone.
#pragma once

#include <map>
#include <vector>

#include "core/model/model.h"

namespace kesta::ui {

enum class GraphFamily {
    Trajectories = 200,
    ClosedOrbits = 250,
    CorrectionOrbits = 300,
    Twiss = 400,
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

/// The graphs of each family, oldest first: graph k is element k − 1. The memory follows the model's results: whenever
/// it hands out a family, it first forgets the graphs that the results have left behind since it last looked
/// (`ResultBreaks`), so that a window finds them gone as if they had gone at that moment.
class GraphMemory {
public:
    explicit GraphMemory(const Model& model) : model_(model), seen_(model.State.Breaks) {}

    std::vector<StoredGraph>& operator[](GraphFamily family);

    /// The graphs of the lattice that the optics has just left: trajectories, orbits, Twiss functions, envelopes
    /// and W-vectors. The surveys and the kicks stay.
    void ForgetOrbitGraphs();

    /// As the memory of the run is cleared: only the surveys stay, for the geometry of the next lattice to be
    /// compared with.
    void KeepSurveysOnly();

private:
    const Model& model_;
    ResultBreaks seen_;
    std::map<GraphFamily, std::vector<StoredGraph>> families_;

    void Follow();
};

/// Replaces graph `index` of a family, or adds it if it is the next one. False if the memory has no such place.
bool StoreGraph(GraphMemory& memory, GraphFamily family, int index, StoredGraph graph);

/// Later graphs move down by one.
void EraseGraph(GraphMemory& memory, GraphFamily family, int index);

}  // namespace kesta::ui
