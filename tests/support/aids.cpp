/*
 * Builds ready-made inputs for tests: one filled-in table record and two whole models, returned by
 * value. The fodo model is assembled in order: load, ring optics, snapshot, then one eddy-current
 * entry per magnet name. A name that yields no entry ends the build with an exception, so a test
 * does not run on a half-filled table.
 */
#include "support/aids.h"

#include <stdexcept>
#include <string_view>

#include "base/text.h"
#include "core/aids/eddy_currents.h"
#include "core/aids/scatterer_design.h"
#include "core/files/snapshots.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::test {

ScattererRecord WaterScatterer(int unit, std::string_view name)
{
    return {.UnitIndex = unit,
            .UnitName = NameText{name},
            .MaterialName = "Water",
            .AtomicNumber = 3,
            .AtomicMass = 5.68,
            .Density = 1,
            .RadiationLength = 36.08,
            .CollisionLength = 61.1,
            .InelasticLength = 84.9,
            .RadiationLengthMetres = 0.3608};
}

Model DefaultScattererDesign()
{
    Model model;
    SetDefaultScattererSystem(model);
    ComputeScattererDesign(model);
    return model;
}

Model FodoWithEddyData()
{
    Model model = LoadExample("fodo");
    ComputeRingOptics(model);
    SaveTempLattice(model, Snapshot::Study);
    for (const std::string_view name : {"MB", "QF", "QD"}) {
        int unit = 1;
        while (unit <= model.Lattice.UnitCount && Trim(model.Lattice.UnitName[unit].View()) != name) ++unit;
        // Units count from 1, so a name that is not found leaves unit at UnitCount + 1; the range
        // test has to come before the call that uses it.
        if (unit > model.Lattice.UnitCount || !AddEddyCurrentEntry(model, unit)) {
            throw std::runtime_error("no eddy-current entry for " + std::string{name});
        }
        // The count doubles as the index of the entry just added, as the table is filled from 1.
        EddyCurrentRecord& entry = model.Tables.EddyCurrentTable[CountEntries(model.Tables.EddyCurrentTable)];
        const bool dipole = IsBend(model.Lattice.Kind(unit));
        const Lattice& l = model.Lattice;
        entry.PipeTimeConstants =
            ChamberTimeConstants(dipole, 0.03, EddyChamberAperture(l, unit), 0.003, 7.2e-7, l.UnitLength[unit]);
        entry.PipeDataValid = true;
    }
    model.State.ResultValid[Result::EddyCurrents] = true;
    return model;
}

}  // namespace kesta::test
