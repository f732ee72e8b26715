/*
 * Holds the table of what each kind of unit is and may carry, and the checks that run on it.
 * `CheckNormalisation` drives a full check: it refuses negative values, tidies the letters, reads
 * the kind from the typed keyword, rebuilds the unit as that kind through `CheckAsKind` and lists
 * the fields that differ from the input. `BrokenUnitRule` judges a unit without changing it. Code
 * that walks the fields goes through `ForEachUnitField`, and the static assertions keep that
 * declaration, the kinds and the structs in step at compile time.
 */
#include "core/model/unit_kinds.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/text.h"

namespace kesta {
namespace {

using enum UnitField;
using enum UnitKind;

constexpr FieldSet LengthOnly{Length};
constexpr FieldSet MagnetFields{Length, QuadGradient, SextupoleStrength, MagnetGap};
constexpr FieldSet BendFields = MagnetFields | FieldSet{BendAngleH, BendAngleV, EdgeAngle1, EdgeAngle2};
constexpr LayoutSet Layout35Only{FileLayout::V35};

/// In the order in which the check tries the letters of the kinds: at each place of a typed keyword the first kind
/// whose letters stand there decides, so "chv" is an HCORR before it can be an HVCOR.
constexpr KindDeclaration Kinds[] = {
    {.Kind = Drift,
     .Keyword = "DRIFT",
     .Letters = {"DR", "SS"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = AllLayouts,
     .KeywordV20 = "DRIFT   "},
    {.Kind = Quadrupole,
     .Keyword = "QUADR",
     .Letters = {"QU", "QF", "QD"},
     .Uses = MagnetFields,
     .NeedsLength = true,
     .Layouts = AllLayouts,
     .KeywordV20 = "QUADRUPO"},
    {.Kind = RectangularBend,
     .Keyword = "RBEND",
     .Letters = {"RB"},
     .Uses = BendFields,
     .NeedsLength = true,
     .BendLimit = 1.4,
     .BendTooStrong = FaultKind::RectangularBendTooStrong,
     .Sets = CheckSets::EdgesFromBend,
     .Bends = PathBend::ByAngles,
     .Layouts = AllLayouts,
     .KeywordV20 = "RBEND   "},
    {.Kind = SectorBend,
     .Keyword = "SBEND",
     .Letters = {"SB", "DI"},
     .Uses = BendFields,
     .NeedsLength = true,
     .BendLimit = 2.1,
     .BendTooStrong = FaultKind::SectorBendTooStrong,
     .EdgeLimit = 0.7,
     .Bends = PathBend::ByAngles,
     .Layouts = AllLayouts,
     .KeywordV20 = "SBEND   "},
    {.Kind = Sextupole,
     .Keyword = "SEXTU",
     .Letters = {"SE", "SX", "XT"},
     .Uses = {Length, SextupoleStrength, MagnetGap},
     .NeedsLength = true,
     .Layouts = AllLayouts,
     .KeywordV20 = "SEXTUPOL"},
    {.Kind = SkewQuadrupole,
     .Keyword = "SKEWQ",
     .Letters = {"SK", "SQ", "EW"},
     .Uses = {Length, SkewQuadStrength, MagnetGap},
     .NeedsLength = true,
     .Couples = KindCoupling::Always,
     .Carried = {{{SkewQuadStrength, BendAngleH}}}},
    {.Kind = Marker, .Keyword = "MARK", .Letters = {"MA", "RK"}, .FieldFree = true, .Layouts = Layout35Only},
    {.Kind = HPickup,
     .Keyword = "HPU",
     .Letters = {"HP", "PH"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = Layout35Only},
    {.Kind = VPickup,
     .Keyword = "VPU",
     .Letters = {"VP", "PV"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = Layout35Only},
    {.Kind = HCorrector,
     .Keyword = "HCORR",
     .Letters = {"HC", "CH"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = Layout35Only},
    {.Kind = VCorrector,
     .Keyword = "VCORR",
     .Letters = {"VC", "CV"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = Layout35Only},
    {.Kind = HVPickup,
     .Keyword = "HVPU",
     .Letters = {"HVP", "VHP"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = Layout35Only},
    {.Kind = HVCorrector,
     .Keyword = "HVCOR",
     .Letters = {"HVC", "VHC"},
     .Uses = LengthOnly,
     .FieldFree = true,
     .Layouts = Layout35Only},
    {.Kind = Solenoid,
     .Keyword = "SOLEN",
     .Letters = {"SO", "OI"},
     .Uses = {Length, SolenoidStrength, SolenoidEntryEnd, SolenoidExitEnd},
     .NeedsLength = true,
     .Sets = CheckSets::SolenoidEndFlags,
     .Couples = KindCoupling::Always,
     .Carried = {{{SolenoidStrength, BendAngleH}, {SolenoidEntryEnd, EdgeAngle1}, {SolenoidExitEnd, EdgeAngle2}}}},
    {.Kind = ThinQuadrupole,
     .Keyword = "THINQ",
     .Letters = {"TL", "TH"},
     .Uses = {ThinQuadStrength, MagnetGap},
     .Carried = {{{ThinQuadStrength, BendAngleH}}},
     .OldKeyword = "THINL"},
    {.Kind = Multipole,
     .Keyword = "MPOLE",
     .Letters = {"MU", "MP", "NL", "NO"},
     .Uses = {MultipoleStrength, MultipoleOrder, MagnetGap},
     .OrderRule = true,
     .Bends = PathBend::ThinDipole,
     .Couples = KindCoupling::SkewOrders,
     .Carried = {{{MultipoleStrength, BendAngleH}, {MultipoleOrder, BendAngleV}}},
     .OldKeyword = "NONLI"},
    {.Kind = Scatterer,
     .Keyword = "SCATR",
     .Uses = LengthOnly,
     .Layouts = {FileLayout::V30, FileLayout::V31, FileLayout::V32, FileLayout::V33, FileLayout::V35}},
    {.Kind = Condensed, .Keyword = "MATRX", .Uses = LengthOnly, .Checkable = false},
    {.Kind = Blank, .Uses = LengthOnly, .Checkable = false},
    {.Kind = Unknown, .Checkable = false},  // also a bracket line
};

// Relies on `Condensed` being the last enumerator of `UnitKind`; a kind added after it would not
// be counted.
constexpr int KindCount = static_cast<int>(Condensed) + 1;

// The inverse of `Kinds`: its rows stand in the order of the letter check, not of the enum, so a
// lookup by kind needs the row's place. `Drift` has place 0.
constexpr auto KindPlaces = [] {
    std::array<int, KindCount> places{};
    for (int k = 0; k < static_cast<int>(std::size(Kinds)); ++k) places[static_cast<int>(Kinds[k].Kind)] = k;
    return places;
}();

// A kind without a row would keep place 0 and be taken for a drift.
static_assert(std::size(Kinds) == KindCount, "every kind is declared once");
static_assert(
    [] {
        for (const KindDeclaration& kind : Kinds) {
            if (IsBend(kind.Kind) != (kind.Bends == PathBend::ByAngles)) return false;
        }
        return true;
    }(),
    "IsBend names the kinds that bend by their angles");

// Position of a field counted from 0, for arrays with one element per field.
constexpr int FieldIndex(UnitField field)
{
    return static_cast<int>(field) - static_cast<int>(FirstUnitField);
}

// `next` stops advancing at the first field out of order, and the final comparison catches fields
// missing at the end.
static_assert(
    [] {
        int next = static_cast<int>(FirstUnitField);
        bool inOrder = true;
        ForEachUnitField(
            [&](const auto& declared) { inOrder = inOrder && static_cast<int>(declared.Facts.Field) == next++; });
        return inOrder && next == static_cast<int>(LastUnitField) + 1;
    }(),
    "UnitFields declares every field once, in the order of UnitField");
/// Stands for any value, in counting the members of an aggregate.
struct AnyValue {
    // Declared without a body, since it is used just in the unevaluated `requires` test below.
    template <class T>
    operator T() const;
};

/// The number of members of an aggregate: the most values that it may be braced from, each one member.
template <class T, class... Values>
consteval int MemberCount()
{
    // Tries one value more than the last call did. For an aggregate of three members, three values
    // compile and a fourth does not, so the recursion ends with 3.
    if constexpr (requires { T{Values{}..., AnyValue{}}; }) {
        return MemberCount<T, Values..., AnyValue>();
    } else {
        return sizeof...(Values);
    }
}

/// The members of `Unit` that `UnitFields` declares: a chamber is one member, whose two walls are two fields.
constexpr int DeclaredMembers = [] {
    int members = 0;
    ForEachUnitField([&](const auto& declared) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(declared.Place)>, WallMember>) {
            // The low wall stands for the pair; counting the high one too would make each chamber
            // two members.
            if (declared.Place.Side == &Walls::Low) ++members;
        } else {
            ++members;
        }
    });
    return members;
}();

static_assert(
    [] {
        bool real = true;
        ForEachUnitField([&](const auto& declared) {
            using Place = std::remove_cvref_t<decltype(declared.Place)>;
            // `ScaleToMomentum` skips whatever is not a double at compile time, so a flagged
            // integer field would go unscaled without a word.
            real = real && (!declared.Facts.ScalesWithMomentum || std::is_same_v<Place, UnitMember<double>>);
        });
        return real;
    }(),
    "a field that scales with the momentum is a real of its own array");
// Without this, a member added to `Unit` alone would be dropped by `Retyped` and overlooked by
// `CheckNormalisation`, as both see just the declared fields.
static_assert(MemberCount<Unit>() == DeclaredMembers, "UnitFields declares every member of Unit");
// The one extra member is `UnitCount`, which is no field of a unit.
static_assert(MemberCount<Lattice>() == DeclaredMembers + 1,
              "UnitFields declares every array of Lattice but UnitCount");

static_assert(
    [] {
        int nextLine = 0;
        FileLayout since = FileLayout::V20;
        bool inOrder = true;
        ForEachUnitField([&](const auto& declared) {
            // A negative `RecordLine` means that the field has no line of its own; it takes no
            // part in the order.
            if (declared.Facts.RecordLine < 0) return;
            // Lines must run 0, 1, 2 without a gap, and the layout that introduced a line may not
            // be older than that of the line before.
            inOrder = inOrder && declared.Facts.RecordLine == nextLine++ && declared.Facts.Since >= since;
            since = declared.Facts.Since;
        });
        return inOrder;
    }(),
    "the fields that have lines of their own in a unit's record come in the order of their lines, and a layout that "
    "holds a line holds the lines before it");

constexpr auto FieldTable = [] {
    std::array<FieldFacts, UnitFieldCount> facts{};
    ForEachUnitField([&](const auto& declared) { facts[FieldIndex(declared.Facts.Field)] = declared.Facts; });
    return facts;
}();

constexpr int MaxMultipoleOrder = 5;

// Says why a unit of an uncheckable kind is refused. Text such as "QUAD" holds the letters of a
// kind, so it is merely not normal; text without such letters, or a bracket, is an unknown type. A
// blank or condensed unit is refused as unknown at once.
std::optional<UnitFault> KeywordFault(const Unit& unit)
{
    if (unit.Kind() != Unknown) return UnitFault{FaultKind::UnknownType};
    const TypedKeyword typed = ReadTypedKeyword(ToUpper(unit.UnitType.View()));
    return UnitFault{typed.What == TypedKeyword::Names::Kind ? FaultKind::KeywordNotNormal : FaultKind::UnknownType};
}

// Infers the reason for a change from the field and the kind, without a record of the step that
// made it. This works because the steps of the check touch separate fields; a new step that alters
// a used field needs a case here.
CheckChange ChangeOf(const KindDeclaration& kind, UnitField field)
{
    switch (field) {
        case Type: return CheckChange::KeywordNormalised;
        case ApertureShape: return CheckChange::ShapeNormalised;
        case InnerWall:
        case OuterWall:
        case LowerWall:
        case UpperWall: return CheckChange::ChamberReset;
        default: break;
    }
    if (!kind.Uses.Has(field)) return CheckChange::UnusedZeroed;
    // Of the fields that a kind uses, the check alters just the edge angles of a kind with
    // `EdgesFromBend` and the end flags of a solenoid, so the kind tells which one it was.
    return kind.Sets == CheckSets::EdgesFromBend ? CheckChange::EdgeFromBend : CheckChange::EndFlagCleared;
}

}  // namespace

const FieldFacts& FactsOf(UnitField field)
{
    return FieldTable[FieldIndex(field)];
}

const KindDeclaration& Declared(UnitKind kind)
{
    return Kinds[KindPlaces[static_cast<int>(kind)]];
}

std::span<const KindDeclaration> DeclaredKinds()
{
    return Kinds;
}

// An entry whose field is `UnitField{}` ends the list, so the used entries must stand first in
// `Carried`. If no entry ends it, the whole array is returned.
std::span<const CarriedField> CarriedFields(const KindDeclaration& kind)
{
    const auto end = std::ranges::find(kind.Carried, UnitField{}, &CarriedField::Field);
    return {kind.Carried.begin(), end};
}

// The name, type, walls and shape belong to a unit of any kind. They are answered here because no
// `Uses` set in the table lists them.
bool KindUses(UnitKind kind, UnitField field)
{
    switch (field) {
        case Name:
        case Type:
        case InnerWall:
        case OuterWall:
        case LowerWall:
        case UpperWall:
        case ApertureShape: return true;
        default: return Declared(kind).Uses.Has(field);
    }
}

// A bend with both angles zero has no plane, and one with both set counts as horizontal, though
// `BrokenUnitRule` refuses it. A thin dipole is judged by its order alone, even at zero strength;
// the sign of the order picks the plane.
BendPlane BendPlaneOf(const Lattice& lattice, int slot)
{
    switch (Declared(lattice.Kind(slot)).Bends) {
        case PathBend::None: break;
        case PathBend::ByAngles:
            if (lattice.BendAngleH[slot] != 0) return BendPlane::Horizontal;
            if (lattice.BendAngleV[slot] != 0) return BendPlane::Vertical;
            break;
        case PathBend::ThinDipole:
            if (lattice.MultipoleOrder[slot] == ThinDipoleOrder) return BendPlane::Horizontal;
            if (lattice.MultipoleOrder[slot] == -ThinDipoleOrder) return BendPlane::Vertical;
            break;
    }
    return BendPlane::None;
}

bool AlwaysCouples(UnitKind kind)
{
    return Declared(kind).Couples == KindCoupling::Always;
}

bool Couples(const Lattice& lattice, int slot)
{
    constexpr int SkewQuadrupoleOrder = -2;
    switch (Declared(lattice.Kind(slot)).Couples) {
        case KindCoupling::None: return false;
        case KindCoupling::Always: return true;
        // Skew orders are negative, so this takes -2 down to -5. Order -1, with two poles, is left
        // out.
        case KindCoupling::SkewOrders: return lattice.MultipoleOrder[slot] <= SkewQuadrupoleOrder;
    }
    return false;
}

bool HasCouplingUnits(const Lattice& lattice)
{
    // Units are numbered from 1, so the last one is `UnitCount` itself.
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (Couples(lattice, k)) return true;
    }
    return false;
}

void ScaleToMomentum(Unit& unit, double dpp)
{
    // A `dpp` of 0.25 multiplies the flagged strengths by 0.8; -1 would divide by zero. The values
    // change in place, so repeated calls compound, and a later call with 0 does not restore them.
    const double factor = 1 / (1 + dpp);
    ForEachUnitField([&](const auto& declared) {
        // Decided at compile time, because the lambda is also instantiated for text and integer
        // fields.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Of(unit, declared.Place))>, double>) {
            if (declared.Facts.ScalesWithMomentum) Of(unit, declared.Place) *= factor;
        }
    });
}

// The same scaling for one slot of the lattice's arrays; the other slots stay as they are.
void ScaleToMomentum(Lattice& lattice, int slot, double dpp)
{
    const double factor = 1 / (1 + dpp);
    ForEachUnitField([&](const auto& declared) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Of(lattice, slot, declared.Place))>, double>) {
            if (declared.Facts.ScalesWithMomentum) Of(lattice, slot, declared.Place) *= factor;
        }
    });
}

// Expects capitals, as the letters in the table are capitals. The leftmost place with a match
// wins, and the order of the table decides just between matches at the same place. "MQUAD" has no
// match at M and becomes a quadrupole at Q; "HVPU" matches "HVP" at its first letter, before the
// "VP" at the next place could make it a vertical pickup.
TypedKeyword ReadTypedKeyword(std::string_view upperCase)
{
    for (std::string_view rest = upperCase; !rest.empty(); rest.remove_prefix(1)) {
        // Brackets are tried before letters at each place, but letters further left still win:
        // "QF((" is a quadrupole.
        if (rest.starts_with("((")) return {TypedKeyword::Names::OpeningBracket, Unknown, rest.substr(2)};
        if (rest.starts_with("))")) return {TypedKeyword::Names::ClosingBracket, Unknown, rest.substr(2)};
        for (const KindDeclaration& kind : Kinds) {
            for (const std::string_view letters : kind.Letters) {
                // Spare places in `Letters` are empty, and every text starts with an empty one.
                // Without the first test the spare places of the drift, the first row, would match
                // any keyword.
                if (!letters.empty() && rest.starts_with(letters)) return {TypedKeyword::Names::Kind, kind.Kind, {}};
            }
        }
    }
    return {};
}

void NormaliseLetters(Unit& unit)
{
    const std::string keyword = ToUpper(unit.UnitType.View());
    // Assigning from text works the kind out anew, so "quadr", unknown as typed, becomes a
    // quadrupole.
    if (keyword != unit.UnitType.View()) unit.UnitType = TypeKeyword{keyword};
    const char shape = ToUpper({&unit.ApertureShape, 1}).front();
    // Any other character, a blank included, becomes a rectangle.
    unit.ApertureShape = shape == 'E' || shape == 'S' ? shape : 'R';
    for (Walls* walls : {&unit.ChamberWallsH, &unit.ChamberWallsV}) {
        // Walls that coincide, such as both at 0, leave no opening and go back to the default of
        // -0.1 and 0.1 m.
        if (walls->Low == walls->High) *walls = {};
    }
}

// Starts from a fresh unit and copies over just what the new kind uses, so the rest falls to its
// defaults. A quadrupole of length 2 and gradient 0.5 retyped as a drift keeps the length and gets
// gradient 0. Name, walls and shape are copied by hand, being outside the `Uses` sets.
Unit Retyped(const Unit& typed, TypeKeyword type)
{
    Unit unit{.UnitName = typed.UnitName,
              .UnitType = type,
              .ChamberWallsH = typed.ChamberWallsH,
              .ChamberWallsV = typed.ChamberWallsV,
              .ApertureShape = typed.ApertureShape};
    const FieldSet uses = Declared(type.Kind()).Uses;
    ForEachUnitField([&](const auto& declared) {
        if (uses.Has(declared.Facts.Field)) Of(unit, declared.Place) = Of(typed, declared.Place);
    });
    return unit;
}

// Retypes first, so that the rules below judge no leftovers of fields that the kind does not use.
// The unit is changed even when a fault is returned.
std::optional<UnitFault> CheckAsKind(Unit& unit, UnitKind kind)
{
    unit = Retyped(unit, kind);
    switch (Declared(kind).Sets) {
        case CheckSets::Nothing: break;
        case CheckSets::EdgesFromBend:
            // Its edge angles follow from bends within their limits.
            if (const auto fault = BrokenUnitRule(unit); fault && fault->Kind != FaultKind::ZeroLength) return fault;
            // At most one bend is nonzero here, as bends in both planes have already returned a
            // fault. A bend of 0.4 gives both faces 0.2, and so does -0.4. A unit of zero length
            // gets its edges too; the last line then reports the length.
            unit.EdgeAngle1 = unit.EdgeAngle2 = std::abs(unit.BendAngleH + unit.BendAngleV) / 2;
            break;
        case CheckSets::SolenoidEndFlags:
            for (int* flag : {&unit.SolenoidEntryEnd, &unit.SolenoidExitEnd}) {
                // Keeps 1, -1 and `NoEndField`; any other flag, such as 2, becomes 0.
                if (std::abs(*flag) != 1 && *flag != NoEndField) *flag = 0;
            }
            break;
    }
    return BrokenUnitRule(unit);
}

std::optional<UnitFault> NegativeValueFault(const Unit& unit)
{
    if (unit.UnitLength < 0) return UnitFault{FaultKind::NegativeLength, Length};
    if (unit.MagnetGap < 0) return UnitFault{FaultKind::NegativeGap, MagnetGap};
    return std::nullopt;
}

// Returns the first broken rule, so the order counts. Zero length must stay last: `CheckAsKind`
// takes that fault as proof that the bends have passed their limits.
std::optional<UnitFault> BrokenUnitRule(const Unit& unit)
{
    if (const auto fault = NegativeValueFault(unit)) return fault;
    const KindDeclaration& kind = Declared(unit.Kind());
    if (!kind.Checkable) return KeywordFault(unit);
    // A limit of 0 means that the kind has none. The comparisons are strict, so an RBEND of
    // exactly 1.4 passes.
    if (kind.BendLimit > 0) {
        if (unit.BendAngleH != 0 && unit.BendAngleV != 0) return UnitFault{FaultKind::BendsInBothPlanes, BendAngleH};
        if (std::abs(unit.BendAngleH) > kind.BendLimit) return UnitFault{kind.BendTooStrong, BendAngleH};
        if (std::abs(unit.BendAngleV) > kind.BendLimit) return UnitFault{kind.BendTooStrong, BendAngleV};
    }
    if (kind.EdgeLimit > 0) {
        if (std::abs(unit.EdgeAngle1) > kind.EdgeLimit) return UnitFault{FaultKind::EdgeAngleTooLarge, EdgeAngle1};
        if (std::abs(unit.EdgeAngle2) > kind.EdgeLimit) return UnitFault{FaultKind::EdgeAngleTooLarge, EdgeAngle2};
    }
    // Orders 1 to 5 and -1 to -5 pass; 0 and 6 do not.
    if (kind.OrderRule && (unit.MultipoleOrder == 0 || std::abs(unit.MultipoleOrder) > MaxMultipoleOrder)) {
        return UnitFault{FaultKind::BadMultipoleOrder, MultipoleOrder};
    }
    if (kind.NeedsLength && unit.UnitLength == 0) return UnitFault{FaultKind::ZeroLength, Length};
    return std::nullopt;
}

UnitNormalisation CheckNormalisation(const Unit& unit)
{
    UnitNormalisation result{.Normalised = unit};
    Unit& normal = result.Normalised;
    // Tested on the values as typed, before retyping could zero them: a drift with a negative gap
    // is refused although it does not use the gap. The unit then comes back as it was, with no
    // changes listed.
    if (const auto fault = NegativeValueFault(normal)) {
        result.Fault = fault;
        return result;
    }
    NormaliseLetters(normal);
    const TypedKeyword typed = ReadTypedKeyword(normal.UnitType.View());
    // Brackets count as unknown here, like text without any known letters.
    result.Fault = typed.What == TypedKeyword::Names::Kind ? CheckAsKind(normal, typed.Kind)
                                                           : std::optional{UnitFault{FaultKind::UnknownType}};
    // Taken after the check, so a field counts as unused by the kind that was found, not by the
    // one typed.
    const KindDeclaration& kind = Declared(normal.Kind());
    ForEachUnitField([&](const auto& declared) {
        // Compares with the untouched input, so a step that rewrites a field with its old value is
        // not listed. Changes are listed beside a fault of the kind's rules too.
        if (!(Of(unit, declared.Place) == Of(normal, declared.Place))) {
            result.Changes.push_back({declared.Facts.Field, ChangeOf(kind, declared.Facts.Field)});
        }
    });
    return result;
}

}  // namespace kesta
