#include "core/editor/lattice_check.h"

#include <cmath>
#include <functional>
#include <numeric>

#include "base/number_text.h"
#include "base/text.h"

namespace kesta {
namespace {

/// A keyword names the kind of the first of these that it contains, reading from the left.
constexpr std::pair<std::string_view, UnitKind> Abbreviations[] = {
    {"DR", UnitKind::Drift},          {"SS", UnitKind::Drift},          {"QU", UnitKind::Quadrupole},
    {"QF", UnitKind::Quadrupole},     {"QD", UnitKind::Quadrupole},     {"RB", UnitKind::RectangularBend},
    {"SB", UnitKind::SectorBend},     {"DI", UnitKind::SectorBend},     {"SE", UnitKind::Sextupole},
    {"SX", UnitKind::Sextupole},      {"XT", UnitKind::Sextupole},      {"SK", UnitKind::SkewQuadrupole},
    {"SQ", UnitKind::SkewQuadrupole}, {"EW", UnitKind::SkewQuadrupole}, {"MA", UnitKind::Marker},
    {"RK", UnitKind::Marker},         {"HP", UnitKind::HPickup},        {"PH", UnitKind::HPickup},
    {"VP", UnitKind::VPickup},        {"PV", UnitKind::VPickup},        {"HC", UnitKind::HCorrector},
    {"CH", UnitKind::HCorrector},     {"VC", UnitKind::VCorrector},     {"CV", UnitKind::VCorrector},
    {"HVP", UnitKind::HVPickup},      {"VHP", UnitKind::HVPickup},      {"HVC", UnitKind::HVCorrector},
    {"VHC", UnitKind::HVCorrector},   {"SO", UnitKind::Solenoid},       {"OI", UnitKind::Solenoid},
    {"TL", UnitKind::ThinQuadrupole}, {"TH", UnitKind::ThinQuadrupole}, {"MU", UnitKind::Multipole},
    {"MP", UnitKind::Multipole},      {"NL", UnitKind::Multipole},      {"NO", UnitKind::Multipole},
};

using CellFault = UnitFault;
using LineVerdict = std::optional<CellFault>;

void NormaliseChamber(Unit& unit)
{
    const char shape = ToUpper({&unit.ApertureShape, 1}).front();
    unit.ApertureShape = shape == 'E' || shape == 'S' ? shape : 'R';
    for (Walls* walls : {&unit.ChamberWallsH, &unit.ChamberWallsV}) {
        if (walls->Low == walls->High) *walls = {};
    }
}

/// The line as a unit of `type`, with zero for every value that such a unit does not use.
Unit Retyped(const Unit& typed, TypeKeyword type)
{
    Unit unit{.UnitName = typed.UnitName,
              .UnitType = type,
              .ChamberWallsH = typed.ChamberWallsH,
              .ChamberWallsV = typed.ChamberWallsV,
              .ApertureShape = typed.ApertureShape};
    const auto keep = [&](auto... fields) { ((unit.*fields = typed.*fields), ...); };
    switch (type.Kind()) {
        case UnitKind::SectorBend: keep(&Unit::EdgeAngle1, &Unit::EdgeAngle2); [[fallthrough]];
        case UnitKind::RectangularBend: keep(&Unit::BendAngleH, &Unit::BendAngleV); [[fallthrough]];
        case UnitKind::Quadrupole: keep(&Unit::QuadGradient); [[fallthrough]];
        case UnitKind::Sextupole: keep(&Unit::UnitLength, &Unit::SextupoleStrength, &Unit::MagnetGap); break;
        case UnitKind::SkewQuadrupole: keep(&Unit::UnitLength, &Unit::SkewQuadStrength, &Unit::MagnetGap); break;
        case UnitKind::Solenoid:
            keep(&Unit::UnitLength, &Unit::SolenoidStrength, &Unit::SolenoidEntryEnd, &Unit::SolenoidExitEnd);
            break;
        case UnitKind::ThinQuadrupole: keep(&Unit::ThinQuadStrength, &Unit::MagnetGap); break;
        case UnitKind::Multipole: keep(&Unit::MultipoleStrength, &Unit::MultipoleOrder, &Unit::MagnetGap); break;
        case UnitKind::Marker:
        case UnitKind::Unknown: break;  // a bracket line
        default: keep(&Unit::UnitLength);
    }
    return unit;
}

LineVerdict CheckUnit(Unit& unit, UnitKind kind)
{
    unit = Retyped(unit, kind);
    if (kind == UnitKind::RectangularBend) {
        // Its edge angles follow from bends within their limits.
        if (const auto fault = BrokenUnitRule(unit); fault && fault->Kind != FaultKind::ZeroLength) return fault;
        unit.EdgeAngle1 = unit.EdgeAngle2 = std::abs(unit.BendAngleH + unit.BendAngleV) / 2;
    } else if (kind == UnitKind::Solenoid) {
        for (int* flag : {&unit.SolenoidEntryEnd, &unit.SolenoidExitEnd}) {
            if (std::abs(*flag) != 1 && *flag != NoEndField) *flag = 0;
        }
    }
    return BrokenUnitRule(unit);
}

/// Follows the bracket lines down the lattice.
class BracketCheck {
public:
    LineVerdict Open(Unit& unit, int line)
    {
        unit = Retyped(unit, OpeningBracket());
        if (++opened_ > MaxBracketPairs) return CellFault{FaultKind::TooManyBrackets};
        lastOpeningLine_ = line;
        return std::nullopt;
    }

    LineVerdict Close(Unit& unit, int line, std::string_view codeText)
    {
        unit = Retyped(unit, unit.UnitType);
        if (++closed_ > opened_) return CellFault{FaultKind::NothingToClose};
        const std::optional<int> code = ParseInteger(codeText);
        if (!code || codeText.ends_with(' ')) return CellFault{FaultKind::UnreadableCode};
        if (*code < MirrorCode || *code > MaxRepeats) return CellFault{FaultKind::CodeOutOfRange};
        unit.UnitType = ClosingBracket(*code);
        if (!firstPair_) firstPair_ = {lastOpeningLine_, line, *code};
        return std::nullopt;
    }

    bool AllClosed() const { return closed_ == opened_; }
    std::optional<BracketPair> FirstPair() const { return firstPair_; }

private:
    int opened_ = 0, closed_ = 0;
    int lastOpeningLine_ = 0;
    std::optional<BracketPair> firstPair_;
};

LineVerdict CheckLine(Unit& unit, int line, BracketCheck& brackets)
{
    if (const auto fault = NegativeValueFault(unit)) return fault;
    const std::string keyword = ToUpper(unit.UnitType.View());
    if (keyword != unit.UnitType.View()) unit.UnitType = TypeKeyword{keyword};
    NormaliseChamber(unit);

    for (std::string_view rest = keyword; !rest.empty(); rest.remove_prefix(1)) {
        if (rest.starts_with("((")) return brackets.Open(unit, line);
        if (rest.starts_with("))")) return brackets.Close(unit, line, rest.substr(2));
        for (const auto& [letters, kind] : Abbreviations) {
            if (rest.front() == letters.front() && rest.starts_with(letters)) return CheckUnit(unit, kind);
        }
    }
    return CellFault{FaultKind::UnknownType};
}

bool HasLength(std::span<const Unit> lines)
{
    return std::transform_reduce(lines.begin(), lines.end(), 0.0, std::plus{}, std::mem_fn(&Unit::UnitLength)) != 0;
}

CheckResult Failed(CellFault fault, int line)
{
    return {.Fault = LatticeFault{fault.Kind, line, fault.Column}};
}

}  // namespace

CheckResult CheckLattice(std::span<Unit> lines)
{
    if (!HasLength(lines)) return Failed({FaultKind::NoLength}, 1);
    BracketCheck brackets;
    int line = 0;
    for (Unit& unit : lines) {
        if (++line == MaxUnits) return Failed({FaultKind::TooManyUnits}, line);
        if (const auto fault = CheckLine(unit, line, brackets)) return Failed(*fault, line);
    }
    if (!brackets.AllClosed()) return Failed({FaultKind::NotClosed}, line);
    // Thin lenses and markers have only now lost the lengths that were typed for them.
    if (!HasLength(lines)) return Failed({FaultKind::NoLength}, 1);
    return {.FirstPair = brackets.FirstPair()};
}

}  // namespace kesta
