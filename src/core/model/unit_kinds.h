// What each kind of unit is, declared once: its keywords, the fields it uses and how the lattice table shows them,
// which of them a family shares and which scale with the momentum, where a lattice file keeps them, what the check
// requires of the kind and what it sets, whether it bends the reference path and whether it couples the planes.
// The lattice table's columns, the family copy, the file layouts, the check and the questions of the optics are read
// from here; only the physics that really differs between kinds (a unit's matrix, its push) is written per kind.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/lattice.h"

namespace kesta {

/// The fields of a unit, numbered like the columns of the lattice table.
enum class UnitField {
    Name = 2,
    Type,
    Length,
    BendAngleH,
    BendAngleV,
    EdgeAngle1,
    EdgeAngle2,
    QuadGradient,
    SextupoleStrength,
    ThinQuadStrength,
    MultipoleStrength,
    MultipoleOrder,
    SkewQuadStrength,
    SolenoidStrength,
    SolenoidEntryEnd,
    SolenoidExitEnd,
    InnerWall,
    OuterWall,
    LowerWall,
    UpperWall,
    ApertureShape,
    MagnetGap,
};

inline constexpr UnitField FirstUnitField = UnitField::Name;
inline constexpr UnitField LastUnitField = UnitField::MagnetGap;

/// What the lattice check finds wrong with a lattice or a unit.
enum class FaultKind {
    NoLength,
    TooManyUnits,
    NegativeLength,
    NegativeGap,
    UnknownType,
    ZeroLength,
    BendsInBothPlanes,
    RectangularBendTooStrong,
    SectorBendTooStrong,
    EdgeAngleTooLarge,
    BadMultipoleOrder,
    TooManyBrackets,
    NothingToClose,
    UnreadableCode,
    CodeOutOfRange,
    NotClosed,
    ExpansionTooLong,  ///< found by the expansion, not by the check
    KeywordNotNormal,  ///< a keyword that the check would rewrite, such as "quadr"; found only in a file
};

/// Ten times the version of a lattice file's layout. All are read; 2.0, 3.2, 3.4 and 3.5 are offered for writing.
enum class FileLayout { V20 = 20, V30 = 30, V31 = 31, V32 = 32, V33 = 33, V34 = 34, V35 = 35 };

/// A set of fields.
class FieldSet {
public:
    constexpr FieldSet() = default;
    constexpr FieldSet(std::initializer_list<UnitField> fields)
    {
        for (const UnitField field : fields) bits_ |= Bit(field);
    }
    constexpr bool Has(UnitField field) const { return (bits_ & Bit(field)) != 0; }
    constexpr FieldSet operator|(FieldSet other) const { return FieldSet{bits_ | other.bits_}; }
    constexpr bool operator==(const FieldSet&) const = default;

private:
    constexpr explicit FieldSet(std::uint32_t bits) : bits_{bits} {}
    static constexpr std::uint32_t Bit(UnitField field) { return std::uint32_t{1} << static_cast<int>(field); }
    std::uint32_t bits_ = 0;
};

/// A set of file layouts.
class LayoutSet {
public:
    constexpr LayoutSet(std::initializer_list<FileLayout> layouts)
    {
        for (const FileLayout layout : layouts) bits_ |= Bit(layout);
    }
    constexpr bool Has(FileLayout layout) const { return (bits_ & Bit(layout)) != 0; }

private:
    static constexpr std::uint64_t Bit(FileLayout layout) { return std::uint64_t{1} << static_cast<int>(layout); }
    std::uint64_t bits_ = 0;
};

inline constexpr LayoutSet AllLayouts{FileLayout::V20, FileLayout::V30, FileLayout::V31, FileLayout::V32,
                                      FileLayout::V33, FileLayout::V34, FileLayout::V35};
inline constexpr LayoutSet LayoutsFrom30{FileLayout::V30, FileLayout::V31, FileLayout::V32,
                                         FileLayout::V33, FileLayout::V34, FileLayout::V35};

// ---------------------------------------------------------------------------------------------------------------------
// The fields.

/// What is the same for a field whatever the kind of its unit.
struct FieldFacts {
    UnitField Field;
    std::string_view Top, Bottom;  ///< the heading of its column in the lattice table
    int Decimals = 0;              ///< shown in the lattice table
    bool FamilyShares = true;      ///< the other units of the name take it when it is edited; a chamber is a unit's own
    bool ScalesWithMomentum = false;  ///< a magnetic strength, which a particle of dp/p = δ sees times 1/(1 + δ)
    int RecordLine = -1;  ///< its line in a unit's record of a lattice file, from 0; −1: carried by a kind elsewhere
    std::string_view InFile;             ///< what a message calls its line of the file
    FileLayout Since = FileLayout::V20;  ///< the first file layout whose records hold its line
};

/// A member of `Unit` and the array of `Lattice` that holds it.
template <class T>
struct UnitMember {
    T Unit::*InUnit;
    UnitArray<T> Lattice::*InLattice;
};

/// One wall of a chamber.
struct WallMember {
    Walls Unit::*InUnit;
    UnitArray<Walls> Lattice::*InLattice;
    double Walls::*Side;
};

template <class T>
T& Of(Unit& unit, UnitMember<T> member)
{
    return unit.*member.InUnit;
}
template <class T>
const T& Of(const Unit& unit, UnitMember<T> member)
{
    return unit.*member.InUnit;
}
template <class T>
T& Of(Lattice& lattice, int slot, UnitMember<T> member)
{
    return (lattice.*member.InLattice)[slot];
}
template <class T>
const T& Of(const Lattice& lattice, int slot, UnitMember<T> member)
{
    return (lattice.*member.InLattice)[slot];
}
inline double& Of(Unit& unit, WallMember member)
{
    return unit.*member.InUnit.*member.Side;
}
inline const double& Of(const Unit& unit, WallMember member)
{
    return unit.*member.InUnit.*member.Side;
}
inline double& Of(Lattice& lattice, int slot, WallMember member)
{
    return (lattice.*member.InLattice)[slot].*member.Side;
}
inline const double& Of(const Lattice& lattice, int slot, WallMember member)
{
    return (lattice.*member.InLattice)[slot].*member.Side;
}

template <class Member>
struct FieldDeclaration {
    FieldFacts Facts;
    Member Place;
};

namespace detail {
template <class T>
constexpr FieldDeclaration<UnitMember<T>> Declare(FieldFacts facts, T Unit::*inUnit, UnitArray<T> Lattice::*inLattice)
{
    return {facts, {inUnit, inLattice}};
}
constexpr FieldDeclaration<WallMember> Declare(FieldFacts facts, Walls Unit::*inUnit,
                                               UnitArray<Walls> Lattice::*inLattice, double Walls::*side)
{
    return {facts, {inUnit, inLattice, side}};
}
}  // namespace detail

/// Every field of a unit, in the order of `UnitField`; those with lines of their own in a unit's record of a lattice
/// file come in the order of their lines. A new field is one line here, besides its members of `Unit` and `Lattice`.
inline constexpr std::tuple UnitFields{
    detail::Declare({UnitField::Name, "", "", 0, true, false, 0, "name"}, &Unit::UnitName, &Lattice::UnitName),
    detail::Declare({UnitField::Type, "", "", 0, true, false, 1, "type"}, &Unit::UnitType, &Lattice::UnitType),
    detail::Declare({UnitField::Length, "Length", "[m]", 4, true, false, 2, "length"}, &Unit::UnitLength,
                    &Lattice::UnitLength),
    detail::Declare({UnitField::BendAngleH, "H-bend", "[rad]", 6, true, false, 3, "horizontal angle"},
                    &Unit::BendAngleH, &Lattice::BendAngleH),
    detail::Declare({UnitField::BendAngleV, "V-bend", "[rad]", 6, true, false, 4, "vertical angle"}, &Unit::BendAngleV,
                    &Lattice::BendAngleV),
    detail::Declare({UnitField::EdgeAngle1, "Edge angle-1", "[rad]", 5, true, false, 5, "entry edge angle"},
                    &Unit::EdgeAngle1, &Lattice::EdgeAngle1),
    detail::Declare({UnitField::EdgeAngle2, "Edge angle-2", "[rad]", 5, true, false, 6, "exit edge angle"},
                    &Unit::EdgeAngle2, &Lattice::EdgeAngle2),
    detail::Declare({UnitField::QuadGradient, "k-quad.", "[m-2]", 6, true, true, 7, "gradient"}, &Unit::QuadGradient,
                    &Lattice::QuadGradient),
    detail::Declare({UnitField::SextupoleStrength, "kk-sext.", "[m-3]", 6, true, true, 8, "sextupole strength"},
                    &Unit::SextupoleStrength, &Lattice::SextupoleStrength),
    detail::Declare({UnitField::ThinQuadStrength, "Thin quad kL", "[m-1]", 6, true, true, -1, "strength"},
                    &Unit::ThinQuadStrength, &Lattice::ThinQuadStrength),
    detail::Declare({UnitField::MultipoleStrength, "Thin lens knL", "[m-(n-1)]", 6, true, true, -1, "strength"},
                    &Unit::MultipoleStrength, &Lattice::MultipoleStrength),
    detail::Declare({UnitField::MultipoleOrder, "Order n", "2|n|= # poles", 0, true, false, -1, "multipole order"},
                    &Unit::MultipoleOrder, &Lattice::MultipoleOrder),
    detail::Declare({UnitField::SkewQuadStrength, "k-skew quad", "[m-2]", 6, true, true, -1, "strength"},
                    &Unit::SkewQuadStrength, &Lattice::SkewQuadStrength),
    detail::Declare({UnitField::SolenoidStrength, "Bs/(B.rho)", "[m-1]", 6, true, true, -1, "strength"},
                    &Unit::SolenoidStrength, &Lattice::SolenoidStrength),
    detail::Declare({UnitField::SolenoidEntryEnd, "Sol. end-1", "", 0, true, false, -1, "entry end flag"},
                    &Unit::SolenoidEntryEnd, &Lattice::SolenoidEntryEnd),
    detail::Declare({UnitField::SolenoidExitEnd, "Sol. end-2", "", 0, true, false, -1, "exit end flag"},
                    &Unit::SolenoidExitEnd, &Lattice::SolenoidExitEnd),
    detail::Declare({UnitField::InnerWall, "Inner wall", "[m]", 4, false, false, 9, "inner wall", FileLayout::V30},
                    &Unit::ChamberWallsH, &Lattice::ChamberWallsH, &Walls::Low),
    detail::Declare({UnitField::OuterWall, "Outer wall", "[m]", 4, false, false, 10, "outer wall", FileLayout::V30},
                    &Unit::ChamberWallsH, &Lattice::ChamberWallsH, &Walls::High),
    detail::Declare({UnitField::LowerWall, "Lower wall", "[m]", 4, false, false, 11, "lower wall", FileLayout::V30},
                    &Unit::ChamberWallsV, &Lattice::ChamberWallsV, &Walls::Low),
    detail::Declare({UnitField::UpperWall, "Upper wall", "[m]", 4, false, false, 12, "upper wall", FileLayout::V30},
                    &Unit::ChamberWallsV, &Lattice::ChamberWallsV, &Walls::High),
    detail::Declare({UnitField::ApertureShape, "Form: R=rect.", "E,S-elliptical", 0, false, false, 13, "aperture shape",
                     FileLayout::V30},
                    &Unit::ApertureShape, &Lattice::ApertureShape),
    detail::Declare(
        {UnitField::MagnetGap, "Half gap or", "Insc. R [m]", 4, true, false, 14, "half gap", FileLayout::V31},
        &Unit::MagnetGap, &Lattice::MagnetGap),
};

inline constexpr int UnitFieldCount = static_cast<int>(std::tuple_size_v<decltype(UnitFields)>);

/// Calls `visit(declaration)` for each field, in the order of `UnitField`.
template <class Visit>
constexpr void ForEachUnitField(Visit&& visit)
{
    std::apply([&](const auto&... field) { (visit(field), ...); }, UnitFields);
}

/// Calls `visit(declaration)` for the declaration of `field`.
template <class Visit>
constexpr void VisitUnitField(UnitField field, Visit&& visit)
{
    ForEachUnitField([&](const auto& declared) {
        if (declared.Facts.Field == field) visit(declared);
    });
}

/// The facts of a field.
const FieldFacts& FactsOf(UnitField field);

/// Whether the other units of a family take the field when it is edited in one of them.
inline bool SharedByFamily(UnitField field)
{
    return FactsOf(field).FamilyShares;
}

// ---------------------------------------------------------------------------------------------------------------------
// The kinds.

/// How a kind bends the reference path.
enum class PathBend : std::uint8_t {
    None,
    ByAngles,    ///< by its horizontal or its vertical bend angle, over its length
    ThinDipole,  ///< a multipole of order 1 (horizontal) or −1 (vertical), at a point, by its strength
};

/// Whether a kind couples the two transverse planes.
enum class KindCoupling : std::uint8_t {
    None,
    Always,      ///< a skew quadrupole, a solenoid
    SkewOrders,  ///< a multipole of a skew order of quadrupole or higher, −2 to −5
};

/// What the check sets in a unit of the kind, beyond zeroing the fields that it does not use.
enum class CheckSets : std::uint8_t {
    Nothing,
    EdgesFromBend,     ///< both edge angles become half the magnitude of the bend
    SolenoidEndFlags,  ///< an end flag other than 1, −1 or `NoEndField` becomes 0
};

/// A field that a lattice file keeps in the line of another: the special strengths and whole numbers travel in the
/// places of the angles.
struct CarriedField {
    UnitField Field;
    UnitField Carrier;
};

struct KindDeclaration {
    UnitKind Kind;
    std::string_view Keyword;                 ///< as the check writes it and a file holds it; blank for none
    std::array<std::string_view, 4> Letters;  ///< the letters by which the check knows a typed keyword
    FieldSet Uses;                            ///< beyond name, type and chamber; the check zeroes the others
    bool FieldFree = false;                   ///< no field acts on the beam: a drift space, a marker, a monitor
    bool NeedsLength = false;                 ///< the check refuses a length of zero
    bool Checkable = true;                    ///< the check accepts the kind
    double BendLimit = 0;                     ///< [rad] of either bend angle; 0: no limit
    FaultKind BendTooStrong = FaultKind::UnknownType;
    double EdgeLimit = 0;    ///< [rad] of either edge angle; 0: no limit
    bool OrderRule = false;  ///< the multipole order must be ±1..±5
    CheckSets Sets = CheckSets::Nothing;
    PathBend Bends = PathBend::None;
    KindCoupling Couples = KindCoupling::None;
    LayoutSet Layouts = LayoutsFrom30;      ///< the file layouts that hold it; the others write a drift space
    std::string_view KeywordV20;            ///< as the layout 2.0 writes it, if it holds the kind
    std::array<CarriedField, 3> Carried{};  ///< fields that travel in the lines of others, in the order they are read
    std::string_view OldKeyword;            ///< an older keyword of the kind that files may hold
};

/// The declaration of a kind.
const KindDeclaration& Declared(UnitKind kind);

/// Every kind, in the order in which the check tries their letters.
std::span<const KindDeclaration> DeclaredKinds();

/// The fields that the kind carries in the lines of others, in the order in which a reader takes them.
std::span<const CarriedField> CarriedFields(const KindDeclaration& kind);

/// Whether a unit of the kind uses the field. Name, type and chamber belong to every unit.
bool KindUses(UnitKind kind, UnitField field);

/// The multipole orders of thin dipoles: + bends horizontally, − vertically.
inline constexpr int ThinDipoleOrder = 1;

/// Whether the unit bends the reference path, and in which plane: horizontally (`BendAngleH` or a thin dipole of
/// order 1), vertically, or not at all. A bend whose angles are both zero bends nothing.
enum class BendPlane : std::uint8_t { None, Horizontal, Vertical };
BendPlane BendPlaneOf(const Lattice& lattice, int slot);

/// Whether units of the kind couple the planes whatever their strength: skew quadrupoles and solenoids. The
/// uncoupled optics takes them as drifts of their length, as does the lattice rebuilt along a distorted orbit.
bool AlwaysCouples(UnitKind kind);

/// Whether the unit couples the planes, powered or not: a kind that always couples, or a skew multipole.
bool Couples(const Lattice& lattice, int slot);

/// Whether any of the units 1..N couples the planes.
bool HasCouplingUnits(const Lattice& lattice);

/// The strengths that a particle of momentum deviation δ sees: each field that scales with the momentum times
/// 1/(1 + δ). δ must be above −1.
void ScaleToMomentum(Unit& unit, double dpp);
void ScaleToMomentum(Lattice& lattice, int slot, double dpp);

// ---------------------------------------------------------------------------------------------------------------------
// The check, unit by unit.

/// A fault of one unit, and its cell.
struct UnitFault {
    FaultKind Kind;
    UnitField Column = UnitField::Type;
};

/// What a typed keyword in upper case names: the kind of the first of its letters that a kind knows, reading from the
/// left, or a bracket line if "((" or "))" comes first; `Rest` follows the brackets.
struct TypedKeyword {
    enum class Names : std::uint8_t { Nothing, Kind, OpeningBracket, ClosingBracket } What = Names::Nothing;
    UnitKind Kind = UnitKind::Unknown;
    std::string_view Rest;
};
TypedKeyword ReadTypedKeyword(std::string_view upperCase);

/// The first steps of the check on a line of any kind: the keyword and the aperture letter in upper case, and a
/// chamber of no width given the default walls.
void NormaliseLetters(Unit& unit);

/// The last steps of the check on a unit that it reads as `kind`: the kind's keyword, zero for what the kind does not
/// use, what the kind sets, and its rules.
std::optional<UnitFault> CheckAsKind(Unit& unit, UnitKind kind);

/// The line as a unit of `kind`, with zero for every value that such a unit does not use.
Unit Retyped(const Unit& typed, TypeKeyword type);

/// A negative length or magnet gap, which no unit may have.
std::optional<UnitFault> NegativeValueFault(const Unit& unit);

/// The first limit that a unit breaks, by the kind that its keyword names: a negative length or gap, no length for a
/// magnet that needs one, bends in both planes, a bend or an edge angle beyond its limit, a multipole order out of
/// range, a keyword that is not in the form that the check writes, or a keyword of no kind that the optics know.
std::optional<UnitFault> BrokenUnitRule(const Unit& unit);

/// What the check does to a field of a unit that passes it.
enum class CheckChange : std::uint8_t {
    KeywordNormalised,  ///< the keyword becomes the kind's own, such as "quadr" or "QF" → "QUADR"
    ShapeNormalised,    ///< the aperture letter becomes upper case, and a letter other than R, E or S becomes R
    ChamberReset,       ///< a chamber of no width gets the default walls
    UnusedZeroed,       ///< the kind does not use the field
    EdgeFromBend,       ///< an RBEND's edge angle becomes half its bend
    EndFlagCleared,     ///< a solenoid's end flag other than 1, −1 or −999 becomes 0
};

struct FieldChange {
    UnitField Field;
    CheckChange Change;

    bool operator==(const FieldChange&) const = default;
};

/// What the check would do to one unit: the unit as it would leave the check and each field that it would change,
/// in the order of `UnitField`, or the fault for which it would refuse the unit. A bracket line is refused as of no
/// kind. Values that compare equal, such as −0 and 0, count as unchanged.
struct UnitNormalisation {
    Unit Normalised;
    std::vector<FieldChange> Changes;
    std::optional<UnitFault> Fault;
};
UnitNormalisation CheckNormalisation(const Unit& unit);

}  // namespace kesta
