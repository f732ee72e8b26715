#pragma once

#include "core/model/auxiliary_rows.h"
#include "core/model/beam.h"
#include "core/model/lattice.h"
#include "core/model/matching_data.h"
#include "core/model/optics_data.h"
#include "core/model/orbit_data.h"
#include "core/model/particle_store.h"
#include "core/model/scatterer_design_data.h"
#include "core/model/settings.h"
#include "core/model/state.h"
#include "core/model/statistics_data.h"
#include "core/model/stores.h"
#include "core/model/unit_tables.h"

namespace kesta {

/// All work data of one run of the program. `State.ResultValid` tells which of the results are current.
struct Model {
    /// The state after a full reset.
    explicit Model(const ProgramSettings& settings = {});

    ProgramSettings Settings;
    ProgramState State;

    // The document.
    LatticeHeader Header;
    kesta::Lattice Lattice;
    UnitTables Tables;
    kesta::Beam Beam;
    StartValues Start;

    // Linear optics.
    OpticsOptions Options;
    kesta::SpaceCharge SpaceCharge;
    UnitMatrices UnitMatrix;
    kesta::Twiss Twiss;
    kesta::Survey Survey;
    SigmaMatrices Sigma;
    kesta::Coupling Coupling;
    BeamAlongLine Scattered;

    // Orbits and errors.
    kesta::Orbit Orbit;
    CorrectionEquipment Correction;
    BetatronModulation Modulation;
    OffAxisRuns OffAxis;
    AuxiliaryRows Condensed;
    kesta::Separatrices Separatrices;
    ParticleStore Particles;

    // The design of a uniform scattering system.
    ScattererDesign Scatterer;

    // Numerical matching.
    kesta::Matching Matching;
    StatisticsData Statistics;

    // Kept for later in the run.
    SnapshotStore Snapshots;
};

}  // namespace kesta
