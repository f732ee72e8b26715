// The three tables whose entries refer to a unit by index, name and type.
#pragma once

#include <array>

#include "base/array1.h"
#include "core/model/unit.h"

namespace kesta {

inline constexpr int MaxTableEntries = 25;

/// An entry whose `UnitIndex` is 0 or less is free, and the first free entry ends the list.
template <class Record>
using UnitTable = Array1<Record, MaxTableEntries>;

/// A rotation of the transverse coordinates at the entry of a unit.
struct RotationPlaneRecord {
    int UnitIndex = 0;
    NameText UnitName = BlankUnitName;
    TypeKeyword UnitType;
    double TiltAngle = 0;  ///< [rad], −π to π

    bool operator==(const RotationPlaneRecord&) const = default;
};

/// The material that fills the drift spaces of one name.
struct ScattererRecord {
    int UnitIndex = 0;
    NameText UnitName = BlankUnitName;
    TypeKeyword UnitType;
    BoundedText<14> MaterialName;
    int AtomicNumber = 0;  ///< 0 for vacuum
    double AtomicMass = 0;
    double NuclearElasticSlope = 0;  ///< [(GeV/c)⁻²]
    double Density = 0;              ///< [g/cm³]
    double RadiationLength = 0;      ///< [g/cm²]
    double CollisionLength = 0;      ///< [g/cm²]
    double InelasticLength = 0;      ///< [g/cm²]
    std::array<double, 3> Spare{};   ///< carried by the lattice file only
    double RadiationLengthMetres = 0;
    BoundedText<12> ShapeText = "F";

    bool operator==(const ScattererRecord&) const = default;
};

/// Eddy-current time constants [s] by [transverse row][longitudinal harmonic m = 1, 3, 5]: a dipole's rows are the
/// harmonics n = 1, 3, 5 across the chamber, a quadrupole's n = 2, 4 (its third row stays 0).
using EddyTimeConstants = std::array<std::array<double, 3>, 3>;

/// Vacuum-pipe and yoke data of a ramped magnet, in the order of the lattice file.
struct EddyCurrentRecord {
    int UnitIndex = 0;
    NameText UnitName = BlankUnitName;
    TypeKeyword UnitType;
    double PipeWallThickness = 0;    ///< [m]
    double PipeResistivity = 0;      ///< [Ω·m]; 0 until given
    double LaminationThickness = 0;  ///< [m]
    double EndPlateThickness = 0;    ///< of each of the two [m]
    double YokeResistivity = 0;      ///< [Ω·m]; 0 until given
    double IronPathLength = 0;       ///< [m]
    double RampFieldMin = 0;         ///< d.c. field on the pole at the bottom of the ramp [T]
    double RampFieldMax = 0;         ///< at the top [T]
    double RampTime = 0;             ///< [s]
    EddyTimeConstants PipeTimeConstants{};
    double PoleWidth = 0;               ///< [m]
    double LaminationTimeConstant = 0;  ///< of the (1,1) mode over one lamination [s]
    double EndPlateTimeConstant = 0;    ///< of the (1,1) mode over one end plate [s]
    EddyTimeConstants SolidYokeTimeConstants{};
    bool PipeDataValid = false;  ///< the chamber's time constants were computed from its data
    bool YokeDataValid = false;
    bool SolidYoke = false;  ///< else laminated with end plates

    bool operator==(const EddyCurrentRecord&) const = default;
};

struct UnitTables {
    UnitTable<RotationPlaneRecord> RotationPlaneTable;
    UnitTable<ScattererRecord> ScattererTable;
    UnitTable<EddyCurrentRecord> EddyCurrentTable;

    bool operator==(const UnitTables&) const = default;
};

/// The number of leading entries that are in use.
template <class Record>
int CountEntries(const UnitTable<Record>& table)
{
    int count = 0;
    while (count < MaxTableEntries && table[count + 1].UnitIndex > 0) ++count;
    return count;
}

}  // namespace kesta
