/*
 * Checks the table of unit kinds and the code that relies on it: which fields each kind uses,
 * which of them a family shares or the momentum scales, and how they are written to lattice files.
 * Units are built with chosen fields, then sent through ComposeLattice and ParseLattice or through
 * the check. CheckNormalisation returns a normalised unit with the list of changes and perhaps a
 * fault, while BrokenUnitRule judges a unit as it stands. Several loops walk enumerators by
 * number, so the order of UnitField and UnitKind matters to these tests.
 */
#include "core/model/unit_kinds.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/files/lattice_format.h"
#include "support/lattices.h"

namespace kesta::test {
namespace {

using enum UnitField;
using enum UnitKind;

// Reduces a fault to its kind, so that a test can compare it, or its absence, without the rest of
// what a UnitFault holds.
std::optional<FaultKind> KindOf(const std::optional<UnitFault>& fault)
{
    return fault ? std::optional{fault->Kind} : std::nullopt;
}

/// The values that the check keeps for each keyword, as the guide's table of kinds gives them.
TEST(UnitKinds, UseTheFieldsThatTheCheckKeeps)
{
    // Only the fields that differ between kinds are listed. The name, the type and the chamber
    // belong to every kind and are checked in the loop below. The thin kinds list no length.
    const std::pair<UnitKind, FieldSet> cases[] = {
        {Drift, {Length}},
        {Quadrupole, {Length, QuadGradient, SextupoleStrength, MagnetGap}},
        {RectangularBend,
         {Length, BendAngleH, BendAngleV, EdgeAngle1, EdgeAngle2, QuadGradient, SextupoleStrength, MagnetGap}},
        {SectorBend,
         {Length, BendAngleH, BendAngleV, EdgeAngle1, EdgeAngle2, QuadGradient, SextupoleStrength, MagnetGap}},
        {Sextupole, {Length, SextupoleStrength, MagnetGap}},
        {SkewQuadrupole, {Length, SkewQuadStrength, MagnetGap}},
        {Solenoid, {Length, SolenoidStrength, SolenoidEntryEnd, SolenoidExitEnd}},
        {ThinQuadrupole, {ThinQuadStrength, MagnetGap}},
        {Multipole, {MultipoleStrength, MultipoleOrder, MagnetGap}},
        {Marker, {}},
        {HPickup, {Length}},
        {VPickup, {Length}},
        {HVPickup, {Length}},
        {HCorrector, {Length}},
        {VCorrector, {Length}},
        {HVCorrector, {Length}},
    };
    for (const auto& [kind, uses] : cases) {
        EXPECT_TRUE(Declared(kind).Uses == uses) << Declared(kind).Keyword;
        // The keyword has to lead back to the kind it was taken from.
        EXPECT_EQ(TypeKeyword{Declared(kind).Keyword}.Kind(), kind);
        for (UnitField field : {Name, Type, InnerWall, OuterWall, LowerWall, UpperWall, ApertureShape}) {
            EXPECT_TRUE(KindUses(kind, field));
        }
    }
    // One declaration for each enumerator from 0 to Condensed. A kind added behind Condensed, or
    // one without a declaration, breaks this count.
    EXPECT_EQ(DeclaredKinds().size(), static_cast<std::size_t>(Condensed) + 1);
    for (const KindDeclaration& kind : DeclaredKinds()) {
        // The comparison takes the pickups and correctors as one unbroken run of enumerators. A
        // kind inserted between HPickup and HVCorrector would be expected to be field-free too.
        const bool fieldFree =
            kind.Kind == Drift || kind.Kind == Marker || (kind.Kind >= HPickup && kind.Kind <= HVCorrector);
        EXPECT_EQ(kind.FieldFree, fieldFree) << kind.Keyword;
    }
}

TEST(UnitKinds, ShareAllButTheChamberInAFamilyAndScaleTheMagneticStrengths)
{
    for (int f = static_cast<int>(FirstUnitField); f <= static_cast<int>(LastUnitField); ++f) {
        const auto field = static_cast<UnitField>(f);
        // Catches a facts table whose rows are out of step with the enumerators; the checks that
        // follow would otherwise judge the wrong field.
        EXPECT_EQ(FactsOf(field).Field, field);
        const bool chamber = field >= InnerWall && field <= ApertureShape;
        EXPECT_EQ(SharedByFamily(field), !chamber) << f;
        const bool strength = field == QuadGradient || field == SextupoleStrength || field == ThinQuadStrength ||
                              field == MultipoleStrength || field == SkewQuadStrength || field == SolenoidStrength;
        EXPECT_EQ(FactsOf(field).ScalesWithMomentum, strength) << f;
    }
    // All six strengths are set, although a quadrupole does not use them all, because the scaling
    // goes by field and not by kind.
    Unit unit{.UnitType = "QUADR",
              .UnitLength = 2,
              .BendAngleH = 3,
              .QuadGradient = 1.1,
              .SextupoleStrength = -3,
              .SkewQuadStrength = 0.3,
              .ThinQuadStrength = 7,
              .MultipoleStrength = 5,
              .SolenoidStrength = 0.7};
    const Unit nominal = unit;
    ScaleToMomentum(unit, 0.01);
    // The 0.01 is a relative momentum deviation: 1.1 becomes 1.1 / 1.01 = 1.0891. The comparisons
    // are exact, so the code under test has to multiply by this factor; dividing each strength by
    // 1.01 could differ in the last bit.
    const double factor = 1 / 1.01;
    EXPECT_EQ(unit.QuadGradient, nominal.QuadGradient * factor);
    EXPECT_EQ(unit.SextupoleStrength, nominal.SextupoleStrength * factor);
    EXPECT_EQ(unit.SkewQuadStrength, nominal.SkewQuadStrength * factor);
    EXPECT_EQ(unit.ThinQuadStrength, nominal.ThinQuadStrength * factor);
    EXPECT_EQ(unit.MultipoleStrength, nominal.MultipoleStrength * factor);
    EXPECT_EQ(unit.SolenoidStrength, nominal.SolenoidStrength * factor);
    EXPECT_EQ(unit.UnitLength, 2);
    EXPECT_EQ(unit.BendAngleH, 3);
}

/// A unit of each kind with a value of its own in every field it uses reads back from every layout that holds its
/// kind, and a layout that lacks the kind keeps it as a drift space of its length.
TEST(UnitKinds, TravelInTheFileLayoutsThatHoldThem)
{
    for (const KindDeclaration& kind : DeclaredKinds()) {
        // Kinds without a keyword, or that the check does not handle, are left out of the round
        // trip.
        if (kind.Keyword.empty() || !kind.Checkable) continue;
        Unit unit{.UnitName = "U", .UnitType = kind.Kind};
        // The used fields receive 0.375, 0.625, 0.875 and so on. All differ, so two swapped lines
        // would show, and all are exact in binary, so the trip through text can be compared
        // without a tolerance.
        double value = 0.125;
        ForEachUnitField([&](const auto& declared) {
            // Only fields of type double take a number from the sequence; the name, the keyword
            // and others of another type are passed over at compile time.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Of(unit, declared.Place))>, double>) {
                if (kind.Uses.Has(declared.Facts.Field)) Of(unit, declared.Place) = value += 0.25;
            }
        });
        // The order and the end flags are given by hand, as they take particular values and not
        // just any number.
        if (kind.Uses.Has(MultipoleOrder)) unit.MultipoleOrder = -3;
        if (kind.Uses.Has(SolenoidEntryEnd)) unit.SolenoidEntryEnd = NoEndField;
        if (kind.Uses.Has(SolenoidExitEnd)) unit.SolenoidExitEnd = -1;
        for (const FileLayout layout : {FileLayout::V20, FileLayout::V32, FileLayout::V34, FileLayout::V35}) {
            LatticeDocument written{.FileVersionCode = 10 * static_cast<int>(layout), .Units = {unit}};
            // The oldest layout is marked by a version code of 0 and not by ten times its number.
            if (layout == FileLayout::V20) written.FileVersionCode = 0;
            LatticeDocument read;
            ASSERT_EQ(ParseLattice(ComposeLattice(written).Bytes(), read).Result, IoResult::Ok);
            // Stops the test here, since the comparison below reads the first unit.
            ASSERT_EQ(read.Units.size(), 1U);
            Unit expected = unit;
            // The name and the length are all that survives of a kind unknown to the layout. For a
            // thin kind the length was never set, so the drift keeps the default one.
            if (!kind.Layouts.Has(layout))
                expected = Unit{.UnitName = "U", .UnitType = UnitKind::Drift, .UnitLength = unit.UnitLength};
            // Applied after the fallback above, since this layout holds neither the gap nor the
            // chamber, whatever the kind. Both are expected back at these values.
            if (layout == FileLayout::V20) {
                expected.MagnetGap = 0;
                expected.ChamberWallsH = expected.ChamberWallsV = {};
                expected.UnitName = "U";
            }
            EXPECT_TRUE(read.Units[0] == expected) << kind.Keyword << " " << static_cast<int>(layout);
        }
    }
}

/// The special strengths travel in the line of the horizontal angle, the multipole order in that of the vertical one
/// and a solenoid's end flags in those of the edge angles, as the guide lays out the record.
TEST(UnitKinds, KeepTheirFieldsInTheLinesThatTheGuideGivesThem)
{
    const struct {
        Unit Written;
        int Place;  // from 0, the name's line
        double Value;
        const char* Name;
    } cases[] = {
        {{.UnitName = "S", .UnitType = "SKEWQ", .UnitLength = 1, .SkewQuadStrength = 0.375}, 3, 0.375, "strength"},
        {{.UnitName = "S", .UnitType = "THINQ", .ThinQuadStrength = 0.375}, 3, 0.375, "strength"},
        {{.UnitName = "S", .UnitType = "MPOLE", .MultipoleStrength = 0.375, .MultipoleOrder = -3},
         3,
         0.375,
         "strength"},
        {{.UnitName = "S", .UnitType = "MPOLE", .MultipoleStrength = 0.375, .MultipoleOrder = -3},
         4,
         -3,
         "multipole order"},
        {{.UnitName = "S", .UnitType = "SOLEN", .UnitLength = 1, .SolenoidStrength = 0.375}, 3, 0.375, "strength"},
        {{.UnitName = "S", .UnitType = "SOLEN", .UnitLength = 1, .SolenoidEntryEnd = NoEndField},
         5,
         NoEndField,
         "entry end flag"},
        {{.UnitName = "S", .UnitType = "SOLEN", .UnitLength = 1, .SolenoidExitEnd = -1}, 6, -1, "exit end flag"},
        {{.UnitName = "S", .UnitType = "QUADR", .UnitLength = 1, .QuadGradient = 0.375}, 7, 0.375, "gradient"},
        {{.UnitName = "S", .UnitType = "SBEND", .UnitLength = 1, .BendAngleV = 0.375}, 4, 0.375, "vertical angle"},
        {{.UnitName = "S", .UnitType = "SBEND", .UnitLength = 1, .MagnetGap = 0.375}, 14, 0.375, "half gap"},
    };
    // Lines that stand before the first unit's name.
    constexpr int HeaderLines = 6;
    for (const auto& [unit, place, value, name] : cases) {
        const LatticeDocument document{.FileVersionCode = 350, .Units = {unit}};
        // Kept in a variable of its own because the views below point into it.
        const std::string bytes = ComposeLattice(document).Bytes();
        std::string_view rest = bytes;
        // Each turn drops one line. For place 3 nine lines go, and the text then starts at the
        // tenth.
        for (int line = 1; line <= HeaderLines + place; ++line) rest.remove_prefix(rest.find('\n') + 1);
        std::string_view text = rest.substr(0, rest.find('\n'));
        // The line may end in a carriage return before the line feed, which is not part of the
        // number.
        if (text.ends_with('\r')) text.remove_suffix(1);
        EXPECT_EQ(ParseReal(text), value) << unit.UnitType.View() << " " << place;
        EXPECT_EQ(DescribeLatticeLine(document, HeaderLines + place + 1), fmt::format("the {} of unit 1 (S)", name));
    }
}

TEST(UnitKinds, TellWhatTheCheckWouldChangeInAUnit)
{
    using enum CheckChange;
    const Unit quadrupole = test::Quadrupole("QF", 0.5, -1.2);
    struct Case {
        Unit Typed;
        std::vector<FieldChange> Changes;
        std::optional<FaultKind> Fault;
    };
    // The changes are compared in order, so they must come in the order listed. In the RBEND row
    // EdgeAngle2 already holds 0.1, half of the bend, and only EdgeAngle1 is reported. Two equal
    // chamber walls leave no opening, and both are reset. The last row shows that a fault does not
    // suppress a change found along with it: sb is still normalised as a keyword.
    const Case cases[] = {
        {quadrupole, {}, {}},
        {{"QF", "quadr", 0.5, 0, 0, 0, 0, -1.2}, {{Type, KeywordNormalised}}, {}},
        {{"QF", "QF", 0.5, 0, 0, 0, 0, -1.2}, {{Type, KeywordNormalised}}, {}},
        {{.UnitName = "MID", .UnitType = "MARK", .UnitLength = 0.5}, {{Length, UnusedZeroed}}, {}},
        {{.UnitType = "SEXTU", .UnitLength = 0.2, .QuadGradient = 0.2, .SextupoleStrength = 3},
         {{QuadGradient, UnusedZeroed}},
         {}},
        {{.UnitType = "RBEND", .UnitLength = 1, .BendAngleH = 0.2, .EdgeAngle2 = 0.1},
         {{EdgeAngle1, EdgeFromBend}},
         {}},
        {{.UnitType = "SOLEN", .UnitLength = 1, .SolenoidStrength = 0.3, .SolenoidExitEnd = 2},
         {{SolenoidExitEnd, EndFlagCleared}},
         {}},
        {{.UnitType = "DRIFT", .UnitLength = 1, .ChamberWallsH = {0.02, 0.02}, .ApertureShape = 'x'},
         {{InnerWall, ChamberReset}, {OuterWall, ChamberReset}, {ApertureShape, ShapeNormalised}},
         {}},
        {{.UnitType = "BEND", .UnitLength = 1}, {}, FaultKind::UnknownType},
        {{.UnitType = "((   "}, {}, FaultKind::UnknownType},
        {{.UnitType = "QUADR", .UnitLength = -1}, {}, FaultKind::NegativeLength},
        {{.UnitType = "sb", .UnitLength = 1, .BendAngleH = 3},
         {{Type, KeywordNormalised}},
         FaultKind::SectorBendTooStrong},
    };
    for (const Case& c : cases) {
        const UnitNormalisation normal = CheckNormalisation(c.Typed);
        EXPECT_EQ(normal.Changes, c.Changes) << c.Typed.UnitType.View();
        EXPECT_EQ(KindOf(normal.Fault), c.Fault) << c.Typed.UnitType.View();
        // A unit with a fault has no normal form to hold to the rules below.
        if (c.Fault) continue;
        // What the check makes of the unit passes the check unchanged, and breaks none of its rules.
        EXPECT_TRUE(CheckNormalisation(normal.Normalised).Changes.empty());
        EXPECT_FALSE(BrokenUnitRule(normal.Normalised));
    }
    // An edge angle left at zero is filled with half the size of the bend, without its sign, and a
    // vertical bend counts as well: −0.3 gives 0.15.
    EXPECT_EQ(CheckNormalisation({.UnitType = "RBEND", .UnitLength = 1, .BendAngleV = -0.3}).Normalised.EdgeAngle2,
              0.15);
}

TEST(UnitKinds, NameAKeywordThatOnlyItsFormKeepsFromTheCheck)
{
    // CheckNormalisation accepts quadr and QF and reports a change; BrokenUnitRule refuses them,
    // but with a fault of their own. KICK and MATRX are refused as unknown, so the two reasons can
    // be told apart.
    const std::pair<Unit, std::optional<FaultKind>> cases[] = {
        {{.UnitType = "quadr", .UnitLength = 1}, FaultKind::KeywordNotNormal},
        {{.UnitType = "QF", .UnitLength = 1}, FaultKind::KeywordNotNormal},
        {{.UnitType = "KICK", .UnitLength = 1}, FaultKind::UnknownType},
        {{.UnitType = "MATRX", .UnitLength = 1}, FaultKind::UnknownType},
        {{.UnitType = "QUADR", .UnitLength = 1}, std::nullopt},
        {{.UnitType = "MARK"}, std::nullopt},
    };
    for (const auto& [unit, fault] : cases) {
        EXPECT_EQ(KindOf(BrokenUnitRule(unit)), fault) << unit.UnitType.View();
    }
}

TEST(UnitKinds, AnswerWhetherAUnitBendsAndCouples)
{
    // The multipoles cover both signs of the order. Order 1 bends horizontally and −1 vertically;
    // −2 and −3 couple, and 2 does neither.
    const Model model = ModelOf({
        test::SectorBend("B", 1, 0.1),
        {.UnitType = "RBEND", .UnitLength = 1, .BendAngleV = -0.1},
        {.UnitType = "MPOLE", .MultipoleStrength = 0.01, .MultipoleOrder = 1},
        {.UnitType = "MPOLE", .MultipoleStrength = 0.01, .MultipoleOrder = -1},
        {.UnitType = "MPOLE", .MultipoleStrength = 0.01, .MultipoleOrder = -2},
        {.UnitType = "MPOLE", .MultipoleOrder = -3},
        {.UnitType = "MPOLE", .MultipoleStrength = 0.01, .MultipoleOrder = 2},
        {.UnitType = "SKEWQ", .UnitLength = 1},
        {.UnitType = "SOLEN", .UnitLength = 1},
        test::SectorBend("B0", 1, 0),
        test::Quadrupole("Q", 1, 1),
    });
    using enum BendPlane;
    // One pair for each unit above, in the same order. Coupling goes by kind and order, not by
    // strength: the multipole of order −3, the skew quadrupole and the solenoid have none set and
    // still couple. Bending does need an angle, as the sector bend with angle 0 shows.
    const std::pair<BendPlane, bool> expected[] = {
        {Horizontal, false}, {Vertical, false}, {Horizontal, false}, {Vertical, false}, {None, true}, {None, true},
        {None, false},       {None, true},      {None, true},        {None, false},     {None, false}};
    // The lattice sets the bound, so a unit added above needs its pair as well, or the index runs
    // past the end of the array.
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        EXPECT_EQ(BendPlaneOf(model.Lattice, k), expected[k - 1].first) << k;
        EXPECT_EQ(Couples(model.Lattice, k), expected[k - 1].second) << k;
    }
}

}  // namespace
}  // namespace kesta::test
