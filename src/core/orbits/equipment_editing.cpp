/*
 * Converts one plane's stored monitor and corrector lists into a table with a row per candidate
 * unit, and back. EditorRows walks the lattice beside the two lists, ToggleState changes single
 * rows, and RebuildEquipment turns the rows into lists again. The rebuilt lists inherit the order
 * of the rows, and the next EditorRows finds their entries only if that is beam order.
 */
#include "core/orbits/equipment_editing.h"

#include "core/model/unit_search.h"

namespace kesta {
namespace {

template <class Entry>
std::vector<EquipmentRow> RowsOf(const Lattice& lattice, bool (*candidate)(UnitKind, Plane), Plane plane,
                                 const std::vector<Entry>& list, EquipmentState (*state)(const Entry&))
{
    std::vector<EquipmentRow> rows;
    std::size_t next = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (!candidate(lattice.Kind(k), plane)) continue;
        // `next` moves on only at a match, so an entry out of beam order holds up those behind it.
        // With candidates 3 and 5 and the list 5, 3, unit 3 is compared with 5 and becomes
        // Removed, unit 5 matches, and the entry for 3 is not met again.
        if (next < list.size() && list[next].Unit == k) {
            rows.push_back({k, state(list[next])});
            ++next;
        } else {
            rows.push_back({k, EquipmentState::Removed});
        }
    }
    return rows;
}

bool Allowed(EquipmentState state, bool monitor)
{
    using enum EquipmentState;
    if (state == Removed) return true;
    return monitor ? state == SetZero : state == DiscountRemove || state == DiscountUse;
}

}  // namespace

EquipmentRows EditorRows(const Lattice& lattice, Plane plane, const PlaneEquipment& equipment)
{
    // Entry is spelled out because a lambda converts to the function pointer parameter only when
    // nothing is left to deduce from it.
    return {RowsOf<PickupEntry>(lattice, IsPickup, plane, equipment.Pickups,
                                [](const PickupEntry& e) {
                                    return e.Use == PickupUse::SetZero ? EquipmentState::SetZero
                                                                       : EquipmentState::Normal;
                                }),
            RowsOf<CorrectorEntry>(lattice, IsCorrector, plane, equipment.Correctors, [](const CorrectorEntry& e) {
                if (e.Use == CorrectorUse::DiscountRemove) return EquipmentState::DiscountRemove;
                if (e.Use == CorrectorUse::DiscountUse) return EquipmentState::DiscountUse;
                return EquipmentState::Normal;
            })};
}

void ToggleState(EquipmentRow& row, EquipmentState state, bool monitor)
{
    // Normal is refused too: a row returns to it by repeating the state it already has.
    if (!Allowed(state, monitor)) return;
    row.State = row.State == state ? EquipmentState::Normal : state;
}

RebuildFault RebuildEquipment(const EquipmentRows& rows, PlaneEquipment& equipment)
{
    PlaneEquipment rebuilt;
    for (const EquipmentRow& row : rows.Monitors) {
        if (row.State == EquipmentState::Removed) continue;
        rebuilt.Pickups.push_back(
            {row.Unit, row.State == EquipmentState::SetZero ? PickupUse::SetZero : PickupUse::Normal});
    }
    for (const EquipmentRow& row : rows.Correctors) {
        if (row.State == EquipmentState::Removed) continue;
        const CorrectorUse use = row.State == EquipmentState::DiscountRemove ? CorrectorUse::DiscountRemove
                                 : row.State == EquipmentState::DiscountUse  ? CorrectorUse::DiscountUse
                                                                             : CorrectorUse::Normal;
        rebuilt.Correctors.push_back({row.Unit, use});
    }
    // Both limits are tested before `equipment` is assigned, so a fault leaves the old lists
    // whole. Monitors come first: if both lists are too long, TooManyMonitors is reported.
    if (std::ssize(rebuilt.Pickups) > MaxPickups) return RebuildFault::TooManyMonitors;
    if (std::ssize(rebuilt.Correctors) > MaxPickups) return RebuildFault::TooManyCorrectors;
    equipment = std::move(rebuilt);
    return RebuildFault::None;
}

}  // namespace kesta
