/*
 * Writes one chamber or one magnet gap into those lines of a span that belong to a chosen group,
 * and leaves the others as they are. Both setters share one membership test, which goes by the
 * unit's kind and, for dipoles, by the bend angles too.
 */
#include "core/editor/apertures.h"

namespace kesta {
namespace {

bool BelongsTo(const Unit& unit, UnitGroup group)
{
    switch (group) {
        case UnitGroup::AllLines: return true;
        case UnitGroup::Drifts: return unit.Kind() == UnitKind::Drift;
        case UnitGroup::Quadrupoles: return unit.Kind() == UnitKind::Quadrupole;
        case UnitGroup::Dipoles: return IsBend(unit.Kind());
        // A bend with an angle in both planes fails this test and the next, so only the groups
        // Dipoles and AllLines take it in.
        case UnitGroup::HorizontalDipoles: return IsBend(unit.Kind()) && unit.BendAngleV == 0;
        case UnitGroup::VerticalDipoles: return IsBend(unit.Kind()) && unit.BendAngleH == 0;
        case UnitGroup::Sextupoles: return unit.Kind() == UnitKind::Sextupole;
    }
    return false;
}

}  // namespace

void SetChambers(std::span<Unit> lines, UnitGroup group, const Chamber& chamber)
{
    for (Unit& unit : lines) {
        if (!BelongsTo(unit, group)) continue;
        unit.ChamberWallsH = chamber.WallsH;
        unit.ChamberWallsV = chamber.WallsV;
        unit.ApertureShape = chamber.Shape;
    }
}

void SetMagnetGaps(std::span<Unit> lines, UnitGroup group, double gap)
{
    for (Unit& unit : lines) {
        if (BelongsTo(unit, group)) unit.MagnetGap = gap;
    }
}

}  // namespace kesta
