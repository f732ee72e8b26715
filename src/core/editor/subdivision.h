// Cutting long units into equal slices.
// Slices keep their unit's name, except that the ends of a solenoid or of a bend with edge angles get "<" and ">"
// added and so form families of their own. Kicks and table entries move to their unit's first slice.
// A cut that fails changes nothing. The lattice's state and the result flags are left to the caller.
#pragma once

#include "core/model/model.h"

namespace kesta {

enum class [[nodiscard]] SubdivisionResult{
    Ok,
    TooManySlices,  ///< the lattice would have more than 5000 units
    NoUniqueName,   ///< an end slice would get no name: the name consists of marks
    NamesMeet,      ///< the marked name of an end slice is that of a different magnet
};

/// How a cut went; where the names of slices would meet, which.
struct Subdivision {
    SubdivisionResult Result = SubdivisionResult::Ok;
    /// For `NamesMeet`: the name that two magnets would share, the family whose end slice would take it, and the
    /// family of the other magnet, in lattice order; or, where the other is a unit of that very name that was not cut,
    /// that one second.
    NameText SliceName, Family, OtherFamily;

    bool operator==(const Subdivision&) const = default;
    bool operator==(SubdivisionResult result) const { return Result == result; }
};

/// Cuts each unit k that has a length into `sliceCounts[k]` slices; a count below 2 leaves it whole.
[[nodiscard]] Subdivision SubdivideUnits(Model& model, const UnitArray<int>& sliceCounts);

/// Cuts every unit into the fewest slices that are no longer than `maxSliceLength` [m].
[[nodiscard]] Subdivision SubdivideUnits(Model& model, double maxSliceLength);

/// Cuts unit `slot` and all units of its name into `sliceCount` slices each, unless they have no length.
/// An unnamed unit is cut alone, and its slices stay unnamed.
[[nodiscard]] Subdivision SubdivideFamily(Model& model, int slot, int sliceCount);

enum class LengthOf { AnyUnit, CouplingUnits };

/// Cuts those of `units` that are longer than `limit` [m] into slices that are all shorter than it.
[[nodiscard]] Subdivision SubdivideLongFamilies(Model& model, LengthOf units, double limit);

/// [m]; 0 if there is no such unit. The coupling units are solenoids and skew quadrupoles.
double LongestUnitLength(const Lattice& lattice, LengthOf units = LengthOf::AnyUnit);

}  // namespace kesta
