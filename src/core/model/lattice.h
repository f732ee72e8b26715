#pragma once

#include <span>
#include <vector>

#include "base/array1.h"
#include "core/model/unit.h"

namespace kesta {

inline constexpr int MaxUnits = 5001;      ///< lines usable in the editor
inline constexpr int MaxUnitSlots = 5002;  ///< the units and their end slot
inline constexpr int SpareUnitSlots = 6;   ///< room for the products that follow the end slot of a full lattice

/// One value for each slot. Units occupy 1..N; slot N+1 is the end slot, with totals and exit values.
template <class T>
using UnitArray = Array1<T, MaxUnitSlots + SpareUnitSlots>;

/// The lattice definition as parallel arrays, for calculations that sweep one quantity. `Unit` explains the fields.
struct Lattice {
    int UnitCount = 0;
    UnitArray<NameText> UnitName;
    UnitArray<TypeKeyword> UnitType;
    UnitArray<double> UnitLength;  ///< the end slot holds the total length
    UnitArray<double> BendAngleH;
    UnitArray<double> BendAngleV;
    UnitArray<double> EdgeAngle1;
    UnitArray<double> EdgeAngle2;
    UnitArray<double> QuadGradient;
    UnitArray<double> SextupoleStrength;
    UnitArray<double> SkewQuadStrength;
    UnitArray<double> ThinQuadStrength;
    UnitArray<double> MultipoleStrength;
    UnitArray<int> MultipoleOrder;
    UnitArray<double> SolenoidStrength;
    UnitArray<int> SolenoidEntryEnd;
    UnitArray<int> SolenoidExitEnd;
    UnitArray<double> MagnetGap;
    UnitArray<Walls> ChamberWallsH;
    UnitArray<Walls> ChamberWallsV;
    UnitArray<char> ApertureShape;

    UnitKind Kind(int slot) const { return UnitType[slot].Kind(); }
    int EndSlot() const { return UnitCount + 1; }
    double TotalLength() const { return UnitLength[EndSlot()]; }

    bool operator==(const Lattice&) const = default;
};

Unit GetUnit(const Lattice& lattice, int slot);
void SetUnit(Lattice& lattice, int slot, const Unit& unit);

/// Units 1..N.
std::vector<Unit> GetUnits(const Lattice& lattice);

/// Makes `units` the whole lattice, with their total length in the end slot and `blank` in every slot behind them.
void SetUnits(Lattice& lattice, std::span<const Unit> units, const Unit& blank = {});

/// Gives `unit` to every slot from `first` on.
void FillUnits(Lattice& lattice, int first, const Unit& unit);

/// The highest line that has a type keyword; 0 if there is none.
int FindLastUsedUnit(const Lattice& lattice);

}  // namespace kesta
