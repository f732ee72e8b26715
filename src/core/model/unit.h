#pragma once

#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"

namespace kesta {

/// What a type keyword means. The editor's lines may hold any text; a checked lattice holds no `Unknown`.
enum class UnitKind : std::uint8_t {
    Blank,
    Unknown,
    Drift,
    SectorBend,
    RectangularBend,
    Quadrupole,
    Sextupole,
    SkewQuadrupole,
    Solenoid,
    ThinQuadrupole,
    Multipole,
    Marker,
    HPickup,
    VPickup,
    HVPickup,
    HCorrector,
    VCorrector,
    HVCorrector,
    Scatterer,  ///< a drift space while it carries a scatterer
    Condensed,  ///< a unit of the condensed lattice, given by its matrix alone
};

constexpr bool IsBend(UnitKind kind)
{
    return kind == UnitKind::SectorBend || kind == UnitKind::RectangularBend;
}

/// A unit's type: its keyword and, worked out once, the kind that it names.
class TypeKeyword {
public:
    constexpr TypeKeyword() = default;
    TypeKeyword(UnitKind kind);
    TypeKeyword(std::string_view keyword);
    TypeKeyword(const char* keyword) : TypeKeyword{std::string_view{keyword}} {}

    std::string_view View() const { return keyword_; }
    UnitKind Kind() const { return kind_; }

    bool operator==(const TypeKeyword&) const = default;
    bool operator==(UnitKind kind) const { return kind_ == kind; }

private:
    BoundedText<5> keyword_ = "     ";
    UnitKind kind_ = UnitKind::Blank;
};

using NameText = BoundedText<12>;

inline constexpr NameText BlankUnitName = "            ";
inline constexpr TypeKeyword BlankUnitType;

/// The end flag of a solenoid that has no end field.
inline constexpr int NoEndField = -999;

/// Chamber walls of one plane [m]: inner and outer, or lower and upper.
struct Walls {
    double Low = -0.1;
    double High = 0.1;

    bool operator==(const Walls&) const = default;
};

/// The definition of one unit, as a value. Lengths are in metres and angles in radians.
struct Unit {
    NameText UnitName = BlankUnitName;  ///< units of one name form a family that shares its values
    TypeKeyword UnitType;
    double UnitLength = 0;
    double BendAngleH = 0;
    double BendAngleV = 0;
    double EdgeAngle1 = 0;    ///< entry face
    double EdgeAngle2 = 0;    ///< exit face
    double QuadGradient = 0;  ///< [1/m²]; positive defocuses horizontally
    double SextupoleStrength = 0;
    double SkewQuadStrength = 0;
    double ThinQuadStrength = 0;  ///< [1/m]; positive defocuses horizontally
    double MultipoleStrength = 0;
    int MultipoleOrder = 0;  ///< n = ±1..±5 for 2·|n| poles; negative is skew
    double SolenoidStrength = 0;
    int SolenoidEntryEnd = 0;
    int SolenoidExitEnd = 0;
    double MagnetGap = 0;  ///< half the gap of a dipole, or the inscribed radius of a quadrupole
    Walls ChamberWallsH;
    Walls ChamberWallsV;
    char ApertureShape = 'R';  ///< 'R' rectangle, 'E' ellipse, 'S' super-ellipse

    UnitKind Kind() const { return UnitType.Kind(); }
    bool operator==(const Unit&) const = default;
};

}  // namespace kesta
