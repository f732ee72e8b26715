// Finding units by name and kind, and counting along several turns.
#pragma once

#include <string_view>

#include "core/model/optics_data.h"

namespace kesta {

/// The unit at a point of a track of several turns: point N+1 is unit 1 again.
constexpr int UnitOfPoint(int point, int unitCount)
{
    return unitCount > 0 && point > unitCount ? (point - 1) % unitCount + 1 : point;
}

/// A monitor that reads the position in that plane.
constexpr bool IsPickup(UnitKind kind, Plane plane)
{
    return kind == UnitKind::HVPickup || kind == (plane == Plane::Horizontal ? UnitKind::HPickup : UnitKind::VPickup);
}

/// A corrector that kicks in that plane.
constexpr bool IsCorrector(UnitKind kind, Plane plane)
{
    return kind == UnitKind::HVCorrector ||
           kind == (plane == Plane::Horizontal ? UnitKind::HCorrector : UnitKind::VCorrector);
}

/// "?" stands for any run of characters, and only the first occurrence of the text behind it is tried: "?1" does not
/// match "Q1X1". Case matters. The empty pattern matches unnamed units.
bool UnitNameMatches(const NameText& name, std::string_view pattern);

/// The distance [m] from the entry of point `from` to that of point `to`, which may lie in later turns.
double PathLengthBetweenUnits(const Lattice& lattice, int from, int to);

/// The kinds of unit that printed tables list.
struct UnitKindFilter {
    bool AllUnitsShown = true;  ///< overrides the rest
    bool HMonitors = false, VMonitors = false;
    bool HCorrectors = false, VCorrectors = false;
    bool Cavities = false;
    bool Solenoids = false;
    bool Sextupoles = false;
    bool Multipoles = false;
    bool Quadrupoles = false;
    bool Dipoles = false;
    bool SkewQuadrupoles = false;
    bool Markers = false;
};

/// Whether printed and exported tables leave out a unit of this type.
bool UnitFilteredOut(const TypeKeyword& type, const UnitKindFilter& filter);

}  // namespace kesta
