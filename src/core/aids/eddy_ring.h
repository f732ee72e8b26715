// Eddy currents in the ring: the field errors of every magnet of the eddy-current table at one moment of a linear ramp
// of the whole machine, as dipole kicks and thin multipoles on both sides of the magnet, and taking them out again.
#pragma once

#include "core/aids/eddy_currents.h"
#include "core/model/model.h"

namespace kesta {

/// A linear ramp of the machine. Levels are momenta per nucleon [GeV/c/u].
struct RampInput {
    double InjectionLevel = 0;
    double ExtractionLevel = 0;
    double RampDuration = 0;     ///< [s], above 0
    double CalculationTime = 0;  ///< [s] since the start, within the ramp
    bool RampUp = true;          ///< from injection to extraction, else back
    bool AlignRamps = false;     ///< the dipole and quadrupole errors are taken as compensated by the ramps
};

/// The ramp that the ring window offers until the user enters another: from 0.1 to 1 GeV/c/u in 0.5 s, at 2 ms.
inline constexpr RampInput FirstRamp{
    .InjectionLevel = 0.1, .ExtractionLevel = 1.0, .RampDuration = 0.5, .CalculationTime = 0.002};

/// The momentum per nucleon at the calculation time: it rises from injection or falls from extraction.
double RampLevelAt(const RampInput& ramp);

enum class [[nodiscard]] EddyTableCheck{
    Ok,
    NoTimeConstants,  ///< no entry has chamber or yoke time constants
    /// An entry names a unit that is not there, not a magnet, or of another name, or its laminated yoke has end plates
    /// and a lamination that a magnet of its name, since shortened, has no room for.
    Inconsistent,
};

/// Whether the table fits the lattice, before anything is changed.
EddyTableCheck CheckEddyCurrentTable(const Model& model);

/// The magnets that get pseudo-units: those whose name is in the table.
int CountEddyCurrentMagnets(const Model& model);

enum class [[nodiscard]] EddyOutcome{
    On,
    NoRoom,    ///< four more units per magnet would not fit
    Unstable,  ///< the ring with the errors has no periodic solution
};

/// Switches the eddy currents on for a checked table and a valid ramp: it writes the ramp into the table, inserts
/// four pseudo-units around each magnet of a name in the table, sets the kicks and strengths and computes the optics.
/// Each strength takes the sign of its magnet's bending angle or gradient, so that a rising ramp weakens every magnet.
/// Short of room, or unstable, it gives the lattice, kicks and beam back as they were, with their optics.
EddyOutcome SwitchEddyCurrentsOn(Model& model, Study study, const RampInput& ramp);

/// The lattice without pseudo-units from the ring's central copy, its kicks cleared; false if that ring is unstable.
bool SwitchEddyCurrentsOff(Model& model, Study study);

/// The field on a magnet's pole [T] at momentum `momentum` [GeV/c/u], as the table holds it: a magnitude.
double EddyPoleField(const Model& model, int unit, double momentum);

}  // namespace kesta
