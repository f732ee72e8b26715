#include "core/editor/subdivision.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/numbers.h"
#include "core/model/families.h"
#include "core/model/family_names.h"
#include "core/model/table_entries.h"

namespace kesta {
namespace {

constexpr int MaxSlicedUnits = MaxUnits - 1;

/// The lattice after the cut.
struct Slices {
    std::vector<Unit> Units;
    std::vector<int> Origin;    ///< for each of `Units`, the slot that it came from
    std::vector<int> Marked;    ///< the elements of `Units` that were given a marked name
    UnitArray<int> FirstSlice;  ///< for each old slot, its new one
};

/// Stops counting at more than any lattice can hold.
int SlicesNeeded(double length, double maxSliceLength)
{
    if (!(length > maxSliceLength) || length <= 0) return 1;
    if (maxSliceLength <= 0) return MaxUnits;
    // The quotient may be rounded to either side of a whole number, so start below it.
    int count = std::clamp(RoundToInt(length / maxSliceLength) - 1, 1, MaxUnits);
    while (count < MaxUnits && length / count > maxSliceLength) ++count;
    return count;
}

bool IsAmong(LengthOf units, UnitKind kind)
{
    return units == LengthOf::AnyUnit || kind == UnitKind::Solenoid || kind == UnitKind::SkewQuadrupole;
}

/// A slice without edges or end fields.
Unit InnerSlice(Unit unit, int count)
{
    if (unit.Kind() == UnitKind::RectangularBend) unit.UnitType = UnitKind::SectorBend;
    unit.UnitLength /= count;
    unit.BendAngleH /= count;
    unit.BendAngleV /= count;
    unit.EdgeAngle1 = unit.EdgeAngle2 = 0;
    unit.ThinQuadStrength = unit.MultipoleStrength = 0;
    unit.MultipoleOrder = 0;
    unit.SolenoidEntryEnd = unit.SolenoidExitEnd = unit.Kind() == UnitKind::Solenoid ? NoEndField : 0;
    return unit;
}

bool HasDistinctEnds(const Unit& unit)
{
    return unit.Kind() == UnitKind::Solenoid || (IsBend(unit.Kind()) && (unit.EdgeAngle1 != 0 || unit.EdgeAngle2 != 0));
}

/// The name with room for one more mark; none if it consists of marks.
std::optional<std::string> NameStem(const NameText& name)
{
    std::string stem = name.String();
    const std::size_t lastLetter = stem.find_last_not_of("<>!");
    if (lastLetter == std::string::npos) return std::nullopt;
    if (stem.size() == NameText::MaxLength) stem.erase(lastLetter, 1);
    return stem;
}

/// Gives the first and last of the `count` slices just added the ends of `whole`. False if they cannot be named.
bool MakeEndSlices(Slices& slices, const Unit& whole, int count)
{
    const int last = static_cast<int>(slices.Units.size()) - 1, first = last - count + 1;

    Unit& entry = slices.Units[first];
    entry.EdgeAngle1 = whole.EdgeAngle1;
    entry.SolenoidEntryEnd = whole.SolenoidEntryEnd;

    Unit& exit = slices.Units[last];
    exit.EdgeAngle2 = whole.EdgeAngle2;
    exit.SolenoidExitEnd = whole.SolenoidExitEnd;

    if (whole.UnitName.IsBlank()) return true;  // unnamed units share nothing, so they need no marks
    const std::optional<std::string> stem = NameStem(whole.UnitName);
    if (!stem) return false;
    entry.UnitName = *stem + '<';
    exit.UnitName = *stem + '>';
    slices.Marked.insert(slices.Marked.end(), {first, last});
    return true;
}

/// Units of one name share one matrix, so a marked name must not bring different magnets together. The first place
/// where it would, if any.
std::optional<Subdivision> MeetingNames(const Slices& slices, const Lattice& uncut)
{
    std::unordered_map<NameText, int> owners;
    for (const int i : slices.Marked) owners.try_emplace(slices.Units[i].UnitName, i);

    for (int i = 0; i < std::ssize(slices.Units); ++i) {
        const auto owner = owners.find(slices.Units[i].UnitName);
        if (owner == owners.end()) continue;
        const NameText& family = uncut.UnitName[slices.Origin[i]];
        const NameText& ownerFamily = uncut.UnitName[slices.Origin[owner->second]];
        if (family != ownerFamily && !IsSameMagnet(slices.Units[i], slices.Units[owner->second])) {
            // A unit that already has the name is named second, since it was not cut.
            const bool ownerFirst = owner->second < i || family == owner->first;
            return Subdivision{.Result = SubdivisionResult::NamesMeet,
                               .SliceName = owner->first,
                               .Family = ownerFirst ? ownerFamily : family,
                               .OtherFamily = ownerFirst ? family : ownerFamily};
        }
    }
    return std::nullopt;
}

void MoveKicks(UnitArray<Kick>& kicks, const Slices& slices, int oldCount)
{
    UnitArray<Kick> moved;
    for (int k = 1; k <= oldCount; ++k) moved[slices.FirstSlice[k]] = kicks[k];
    kicks = moved;
}

void MoveEntries(auto& table, const Slices& slices, const Lattice& uncut)
{
    for (auto& entry : table) {
        const int slot = entry.UnitIndex;
        if (slot < 1 || slot > uncut.UnitCount) continue;
        entry.UnitIndex = slices.FirstSlice[slot];
        // An entry recognises its unit by name and type, and the first slice may have new ones.
        const Unit& slice = slices.Units[entry.UnitIndex - 1];
        if (entry.UnitName == uncut.UnitName[slot]) entry.UnitName = slice.UnitName;
        if (entry.UnitType == uncut.UnitType[slot]) entry.UnitType = slice.UnitType;
    }
}

}  // namespace

Subdivision SubdivideUnits(Model& model, const UnitArray<int>& sliceCounts)
{
    const Lattice& lattice = model.Lattice;
    Slices slices;
    int total = lattice.UnitCount;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const Unit unit = GetUnit(lattice, k);
        const int count = unit.UnitLength == 0 ? 1 : std::clamp(sliceCounts[k], 1, MaxUnits);
        total += count - 1;
        if (count > 1 && total > MaxSlicedUnits) return {SubdivisionResult::TooManySlices};

        slices.FirstSlice[k] = static_cast<int>(slices.Units.size()) + 1;
        slices.Units.insert(slices.Units.end(), count, count > 1 ? InnerSlice(unit, count) : unit);
        slices.Origin.insert(slices.Origin.end(), count, k);
        if (count > 1 && HasDistinctEnds(unit) && !MakeEndSlices(slices, unit, count)) {
            return {SubdivisionResult::NoUniqueName};
        }
    }
    if (total == lattice.UnitCount) return {};
    if (const auto meeting = MeetingNames(slices, lattice)) return *meeting;

    MoveKicks(model.Orbit.KickArray, slices, lattice.UnitCount);
    ForEachTable(model.Tables, [&](auto& table) { MoveEntries(table, slices, lattice); });
    SetUnits(model.Lattice, slices.Units, BlankUnit(model.Settings));
    // The editor's page goes on behind the last slice, where the lattice keeps its total length: that line is free.
    model.Lattice.UnitLength[model.Lattice.EndSlot()] = 0;
    return {};
}

Subdivision SubdivideUnits(Model& model, double maxSliceLength)
{
    const Lattice& lattice = model.Lattice;
    UnitArray<int> counts;
    for (int k = 1; k <= lattice.UnitCount; ++k) counts[k] = SlicesNeeded(lattice.UnitLength[k], maxSliceLength);
    return SubdivideUnits(model, counts);
}

Subdivision SubdivideFamily(Model& model, int slot, int sliceCount)
{
    const UnitArray<int> first = FirstOfFamily(model.Lattice);
    UnitArray<int> counts;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        if (first[k] == first[slot]) counts[k] = sliceCount;
    }
    return SubdivideUnits(model, counts);
}

Subdivision SubdivideLongFamilies(Model& model, LengthOf units, double limit)
{
    const Lattice& lattice = model.Lattice;
    const UnitArray<int> first = FirstOfFamily(lattice);
    UnitArray<int> counts;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const double length = lattice.UnitLength[first[k]];
        if (length > limit && IsAmong(units, lattice.Kind(first[k])))
            counts[k] = RoundToInt(std::trunc(length / limit)) + 1;
    }
    return SubdivideUnits(model, counts);
}

double LongestUnitLength(const Lattice& lattice, LengthOf units)
{
    double longest = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (IsAmong(units, lattice.Kind(k))) longest = std::max(longest, lattice.UnitLength[k]);
    }
    return longest;
}

}  // namespace kesta
