/*
 * Tests one unit against the limits of its kind and returns the first one broken, with the table
 * column at fault, or nothing. `BrokenUnitRule` rejects negative values first, then picks the
 * tests by kind. The unit is only read, so the order of the tests decides just which fault is
 * reported.
 */
#include "core/model/unit_rules.h"

#include <cmath>

namespace kesta {
namespace {

// The limits are inclusive magnitudes: −1.5 rad breaks this one but fits a sector bend.
constexpr double MaxRectangularBend = 1.4;  // [rad]
constexpr double MaxSectorBend = 2.1;
constexpr double MaxEdgeAngle = 0.7;
constexpr int MaxMultipoleOrder = 5;

// Only zero is caught; a negative length passes here, so `NegativeValueFault` has to run first.
std::optional<UnitFault> RequireLength(const Unit& unit)
{
    if (unit.UnitLength == 0) return UnitFault{FaultKind::ZeroLength, UnitField::Length};
    return std::nullopt;
}

std::optional<UnitFault> CheckBendAngles(const Unit& bend, double limit, FaultKind tooStrong)
{
    // Past this test at most one angle is nonzero, so at most one limit below can be broken.
    if (bend.BendAngleH != 0 && bend.BendAngleV != 0)
        return UnitFault{FaultKind::BendsInBothPlanes, UnitField::BendAngleH};
    if (std::abs(bend.BendAngleH) > limit) return UnitFault{tooStrong, UnitField::BendAngleH};
    if (std::abs(bend.BendAngleV) > limit) return UnitFault{tooStrong, UnitField::BendAngleV};
    return std::nullopt;
}

std::optional<UnitFault> CheckSectorBend(const Unit& bend)
{
    if (const auto fault = CheckBendAngles(bend, MaxSectorBend, FaultKind::SectorBendTooStrong)) return fault;
    if (std::abs(bend.EdgeAngle1) > MaxEdgeAngle) return UnitFault{FaultKind::EdgeAngleTooLarge, UnitField::EdgeAngle1};
    if (std::abs(bend.EdgeAngle2) > MaxEdgeAngle) return UnitFault{FaultKind::EdgeAngleTooLarge, UnitField::EdgeAngle2};
    return RequireLength(bend);
}

std::optional<UnitFault> CheckMultipole(const Unit& multipole)
{
    // The sign is free: −5 passes, 0 and 6 fail. Length is not tested, so zero is accepted.
    if (multipole.MultipoleOrder != 0 && std::abs(multipole.MultipoleOrder) <= MaxMultipoleOrder) return std::nullopt;
    return UnitFault{FaultKind::BadMultipoleOrder, UnitField::MultipoleOrder};
}

}  // namespace

std::optional<UnitFault> NegativeValueFault(const Unit& unit)
{
    if (unit.UnitLength < 0) return UnitFault{FaultKind::NegativeLength, UnitField::Length};
    if (unit.MagnetGap < 0) return UnitFault{FaultKind::NegativeGap, UnitField::MagnetGap};
    return std::nullopt;
}

std::optional<UnitFault> BrokenUnitRule(const Unit& unit)
{
    if (const auto fault = NegativeValueFault(unit)) return fault;
    switch (unit.Kind()) {
        case UnitKind::Blank:
        case UnitKind::Unknown:
        // The column keeps its default, `Type`, the keyword's cell.
        case UnitKind::Condensed: return UnitFault{FaultKind::UnknownType};
        case UnitKind::Quadrupole:
        case UnitKind::Sextupole:
        case UnitKind::SkewQuadrupole:
        case UnitKind::Solenoid: return RequireLength(unit);
        case UnitKind::RectangularBend:
            if (const auto fault = CheckBendAngles(unit, MaxRectangularBend, FaultKind::RectangularBendTooStrong)) {
                return fault;
            }
            return RequireLength(unit);
        case UnitKind::SectorBend: return CheckSectorBend(unit);
        case UnitKind::Multipole: return CheckMultipole(unit);
        // The remaining kinds may have zero length.
        default: return std::nullopt;
    }
}

}  // namespace kesta
