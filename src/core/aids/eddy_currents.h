// Eddy currents in the vacuum chamber and yoke of a ramped magnet: their time constants, the field error that they
// give at a moment of a linear ramp, and the multipoles of that error.
#pragma once

#include <array>
#include <string_view>

#include "core/model/model.h"

namespace kesta {

inline constexpr int EddyFieldProfileSize = 21;

/// The error of the field integrated through the magnet, ΔBL [T·m], at 21 points across the chamber, from one wall
/// (element 0) through the centre (10) to the other (20). It has the sign of a magnet whose field is positive.
struct EddyFieldProfile {
    std::array<double, EddyFieldProfileSize> Positions{};    ///< [m], −W/2 to W/2
    std::array<double, EddyFieldProfileSize> FieldErrors{};  ///< [T·m]
};

/// Which eddy currents count, and the moment of the ramp.
struct EddyRampMoment {
    double Time = 0;  ///< since the start of the ramp [s]
    bool RampUp = true;
    bool ChamberOn = true;
    bool YokeOn = true;
};

/// The chamber's aperture across the eddy currents [m]: the vertical one of a vertically bending magnet.
double EddyChamberAperture(const Lattice& lattice, int unit);

/// The profile of the magnet `unit` with the data of `entry`. Each mode (n across, m = 1, 3, 5 along) of time constant
/// τ builds up as τ(1 − e^(−t/τ)) during the ramp and then decays from what it reached; a mode past 5τ is taken as
/// settled. Zero before the ramp, and where the ramp, the magnet or the chamber has no extent.
EddyFieldProfile ComputeEddyFieldError(const Lattice& lattice, int unit, const EddyCurrentRecord& entry,
                                       const EddyRampMoment& moment, bool isDipole);

/// The time constants of the chamber: wall thickness `wall` [m] of resistivity `resistivity` [Ω·m], half gap `halfGap`
/// and aperture `aperture` [m], in a magnet of length `length` [m].
EddyTimeConstants ChamberTimeConstants(bool isDipole, double halfGap, double aperture, double wall, double resistivity,
                                       double length);

/// The yoke's factor ρ·(2h + 0.001·p)/(μ0·p) [m²/s].
struct YokeData {
    double HalfGap = 0, Resistivity = 0, IronPath = 0, PoleWidth = 0;
};
EddyTimeConstants SolidYokeTimeConstants(bool isDipole, const YokeData& yoke, double length);
/// The (1,1) mode over one lamination and over one end plate [s]; 0 for a thickness of 0.
std::pair<double, double> LaminatedYokeTimeConstants(bool isDipole, const YokeData& yoke, double lamination,
                                                     double endPlate);

/// Whether a laminated yoke's two end plates and a lamination fit in a magnet of length `length` [m], as the yoke data
/// require: plates longer than the magnet would give its laminations a negative share of the length, and so a negative
/// time constant. A solid yoke, or an entry without yoke data, always fits.
bool YokeFitsMagnet(const EddyCurrentRecord& entry, double length);

/// The dipole's error as F0 − S'·x² − K·x⁴, zero at the walls x = ±w/2, through its centre and quarter points.
struct DipoleErrorFit {
    double F0 = 0;         ///< [T·m]
    double Sextupole = 0;  ///< S' [T/m]
    double Decapole = 0;   ///< K [T/m³]
};
DipoleErrorFit FitDipoleError(const EddyFieldProfile& profile, double aperture);

/// The quadrupole's error as Q'·x + P·x³, through the wall x = a = w/2 and x = a/2.
struct QuadrupoleErrorFit {
    double Gradient = 0;  ///< Q' [T]
    double Octupole = 0;  ///< P [T/m²]
};
QuadrupoleErrorFit FitQuadrupoleError(const EddyFieldProfile& profile, double aperture);

// The table.

/// The entry of the unit with that index, searching up to the first free entry; −1 if none.
int FindEddyCurrentEntry(const UnitTables& tables, int unit);
/// The first used entry, of all 25, whose name is that of lattice unit `unit`; 0 if none.
int FindEddyCurrentEntryByName(const Model& model, int unit);
/// Gives the first free entry to the unit; false if there is none.
bool AddEddyCurrentEntry(Model& model, int unit);
/// Whether any used entry has chamber or yoke time constants.
bool HasEddyTimeConstants(const UnitTables& tables);

/// The name of entry `entry`'s pseudo-units: its number right-aligned in four places with "~" for blanks, then
/// `suffix` ("ecDE", "ecSX", "ecOC" or "ecQU").
NameText EddyPseudoUnitName(int entry, std::string_view suffix);

}  // namespace kesta
