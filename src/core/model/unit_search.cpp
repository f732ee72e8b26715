/*
 * Matches unit names against patterns, adds up unit lengths along a track that may run over
 * several turns, and decides which kinds of unit a table leaves out, in three independent
 * functions that keep no state.
 */
#include "core/model/unit_search.h"

namespace kesta {

bool UnitNameMatches(const NameText& name, std::string_view pattern)
{
    if (pattern.empty()) return name.IsBlank();

    std::string_view rest = name;
    while (!pattern.empty()) {
        const std::size_t wildcards = pattern.find_first_not_of('?');
        if (wildcards == std::string_view::npos) return true;
        pattern.remove_prefix(wildcards);

        const std::string_view segment = pattern.substr(0, pattern.find('?'));
        const std::size_t found = rest.find(segment);
        // Without a leading "?" the segment must stand at the very start. That can happen on the
        // first pass only, because later passes begin at the "?" that ended the segment before.
        if (found == std::string_view::npos || (wildcards == 0 && found != 0)) return false;
        rest.remove_prefix(found + segment.size());
        pattern.remove_prefix(segment.size());
    }
    // Text left over fails the match: "Q?1" uses up "QF1", but "Q" leaves the "1" of "Q1".
    return rest.empty();
}

double PathLengthBetweenUnits(const Lattice& lattice, int from, int to)
{
    if (lattice.UnitCount < 1) return 0;
    double length = 0;
    // With 10 units, going from point 9 to 12 adds units 9, 10 and 1. Point `to` is not counted,
    // so `to` <= `from` gives 0.
    for (int point = std::max(from, 1); point < to; ++point) {
        length += lattice.UnitLength[UnitOfPoint(point, lattice.UnitCount)];
    }
    return length;
}

bool UnitFilteredOut(const TypeKeyword& type, const UnitKindFilter& filter)
{
    if (filter.AllUnitsShown) return false;
    switch (type.Kind()) {
        case UnitKind::HPickup: return !filter.HMonitors;
        case UnitKind::VPickup: return !filter.VMonitors;
        // A unit that acts in both planes is left out only if both flags are off.
        case UnitKind::HVPickup: return !filter.HMonitors && !filter.VMonitors;
        case UnitKind::HCorrector: return !filter.HCorrectors;
        case UnitKind::VCorrector: return !filter.VCorrectors;
        case UnitKind::HVCorrector: return !filter.HCorrectors && !filter.VCorrectors;
        case UnitKind::Solenoid: return !filter.Solenoids;
        case UnitKind::Sextupole: return !filter.Sextupoles;
        case UnitKind::Multipole: return !filter.Multipoles;
        case UnitKind::Quadrupole: return !filter.Quadrupoles;
        case UnitKind::SectorBend:
        case UnitKind::RectangularBend: return !filter.Dipoles;
        case UnitKind::SkewQuadrupole: return !filter.SkewQuadrupoles;
        case UnitKind::Marker: return !filter.Markers;
        case UnitKind::Unknown: return !(filter.Cavities && type.View() == "CAVRF");  // no calculation knows cavities
        // Kinds without a flag of their own appear only with `AllUnitsShown`.
        default: return true;
    }
}

}  // namespace kesta
