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

/// Vacuum-pipe and yoke data of a ramped magnet.
struct EddyCurrentRecord {
    int UnitIndex = 0;
    NameText UnitName = BlankUnitName;
    TypeKeyword UnitType;
    std::array<double, 30> Values{};  ///< in the order of the lattice file
    bool PipeDataValid = false;
    bool YokeDataValid = false;
    bool YokeKindFlag = false;  ///< solid or laminated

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
