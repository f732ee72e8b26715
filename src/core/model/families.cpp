/*
 * Keeps units of one name alike by copying a whole unit or a single field between slots, and finds
 * the first member of each family for code that needs one unit to stand for all.
 */
#include "core/model/families.h"

#include <memory_resource>
#include <unordered_map>

namespace kesta {
namespace {

void CopyField(Lattice& lattice, UnitField field, int to, int from)
{
    VisitUnitField(field,
                   [&](const auto& declared) { Of(lattice, to, declared.Place) = Of(lattice, from, declared.Place); });
}

}  // namespace

void CopyUnit(Lattice& lattice, int destination, int source)
{
    SetUnit(lattice, destination, GetUnit(lattice, source));
}

void ClearUnit(Lattice& lattice, int slot, const ProgramSettings& settings)
{
    Unit blank = BlankUnit(settings);
    blank.MagnetGap = 0;
    SetUnit(lattice, slot, blank);
}

void PropagateToSameNamedUnits(Lattice& lattice, int slot, UnitField field)
{
    const NameText name = lattice.UnitName[slot];
    if (name.IsBlank()) return;
    // Runs downwards so that the first match is the highest line. After a change of name that one
    // match fills the edited slot and ends the search; for any other field the loop goes on and
    // writes to every namesake.
    for (int other = MaxUnits; other >= 1; --other) {
        if (other == slot || lattice.UnitName[other] != name) continue;
        if (field == UnitField::Name) return CopyUnit(lattice, slot, other);
        CopyField(lattice, field, other, slot);
    }
}

UnitArray<int> FirstOfFamily(const Lattice& lattice)
{
    UnitArray<int> first;
    // Must be declared before the map, which has to be destroyed while its memory still exists.
    std::pmr::monotonic_buffer_resource arena;  // every rebuild of the matrices comes through here
    std::pmr::unordered_map<NameText, int> firstByName{&arena};
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const NameText& name = lattice.UnitName[k];
        // An entry already there is left alone, so the names A, B, A, blank give 1, 2, 1, 4.
        first[k] = name.IsBlank() ? k : firstByName.try_emplace(name, k).first->second;
    }
    return first;
}

}  // namespace kesta
