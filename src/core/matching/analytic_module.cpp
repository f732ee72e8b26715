#include "core/matching/analytic_module.h"

#include <fmt/format.h>

#include "core/model/points.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"

namespace kesta {

void BuildThinLensModule(Model& model, MultipletKind kind, int slot)
{
    const AnalyticSolution cell = GetAnalyticSolution(model, kind, slot);
    const AnalyticBoundaryConditions conditions = GetAnalyticBoundaryConditions(model);
    const int count = ModuleUnitCount(kind);
    Lattice& lattice = model.Lattice;

    for (int p = 0; p < count; ++p) {
        const bool drift = (p % 2 == 0) == StartsWithDrift(kind);
        Unit unit = BlankUnit(model.Settings);
        unit.UnitName = fmt::format("{} {}{}", drift ? "Drift" : "Lens", drift ? 's' : 'g', p + 1);
        if (drift) {
            unit.UnitType = UnitKind::Drift;
            unit.UnitLength = cell.Module[p];
        } else {
            unit.UnitType = UnitKind::ThinQuadrupole;
            unit.ThinQuadStrength = cell.Module[p];  // R21 of the horizontal plane
        }
        SetUnit(lattice, p + 1, unit);
    }
    lattice.UnitCount = count;
    const int end = lattice.EndSlot();
    lattice.UnitName[end] = "Exit";
    lattice.UnitLength[end] = cell.Length;
    const int wanted = end + 2;
    lattice.UnitName[wanted] = "Wanted";

    // Every unit's whole matrix and both products behind the end slot, so that every later calculation starts from
    // matrices as complete as those of a checked lattice.
    BuildAllUnitMatrices(model);

    Twiss& twiss = model.Twiss;
    PutTwissPoint(twiss, 1, conditions.Entry);
    PutTwissPoint(twiss, wanted, conditions.Exit);
    // Drifts and thin lenses of the finite lengths and strengths of a solution carry finite values through.
    (void)PropagateTwiss(model, Study::Line, 1, count);
    ComputeLineChromaticity(model);

    model.State.LatticeCheckedOk = true;
    model.State.TwissSolutionValid = true;
    model.Header.MachineKind = "transfer line";
    model.Header.LatticeName = "TLModule";
    model.Start.TwissStartUnit = 1;
    model.Orbit.TrajectoryStartUnit = 1;
    model.Start.TwissStartValues = GetTwissPoint(twiss, 1);
}

}  // namespace kesta
