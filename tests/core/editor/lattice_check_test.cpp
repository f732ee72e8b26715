/*
 * Gives CheckLattice and CheckAfterEditing small lattices and compares the fault they report and
 * the lines they leave behind. CheckLattice works on the very vector it is given: it brings loose
 * keywords to their standard form and resets values that a unit's kind has no use for. A fault
 * consists of a kind, a line counted from 1 and a column. The last test goes through BeginEditing
 * and EndEditing first, because CheckAfterEditing takes a whole Model whose lattice has not been
 * checked yet.
 */
#include "core/editor/lattice_check.h"

#include <gtest/gtest.h>

#include "core/editor/editing.h"
#include "support/lattices.h"
#include "support/lines.h"

namespace kesta::test {
namespace {

using enum FaultKind;

/// A line with something in every cell that any kind accepts.
Unit FilledLine(const char* keyword)
{
    // BendAngleV stays 0 because a bend in both planes is a fault, and the second edge angle of
    // 0.7 is still accepted where 0.71 is not.
    return {"U", keyword, 1, -0.5,       0,    0.1,          0.7,           2,  3, 4, 5, 6,
            -5,  7,       2, NoEndField, 0.03, {0.03, 0.03}, {0.05, -0.05}, 'e'};
}

TEST(LatticeCheck, ReadsLooseKeywords)
{
    // Letters and their order decide, not case or length: QF1 and xqd both give QUADR, but chv
    // gives HCORR where vhc gives HVCOR.
    const std::pair<const char*, std::string_view> cases[] = {
        {"Drift", "DRIFT"}, {"ss", "DRIFT"},    {"QF1", "QUADR"},   {"xqd", "QUADR"},  {"sb", "SBEND"},
        {"dipol", "SBEND"}, {"rb", "RBEND"},    {"sx", "SEXTU"},    {"skew", "SKEWQ"}, {"sol", "SOLEN"},
        {"chv", "HCORR"},   {"hvp", "HVPU"},    {"vhc", "HVCOR"},   {"pv", "VPU"},     {"cv", "VCORR"},
        {"ph", "HPU"},      {"THINL", "THINQ"}, {"NONLI", "MPOLE"}, {"marke", "MARK"}, {"x((", "((   "},
    };
    for (const auto& [typed, keyword] : cases) {
        // The bracket of the last case is never closed, so the result is ignored; the keyword must
        // be rewritten even then.
        std::vector lines{FilledLine(typed), Drift("D", 1)};
        (void)CheckLattice(lines);
        EXPECT_EQ(lines[0].UnitType.View(), keyword) << typed;
    }
}

TEST(LatticeCheck, KeepsOnlyWhatEachKindUsesAndThenChangesNothingMore)
{
    // A value left out here must come back as Unit's default although FilledLine typed one: THINQ,
    // MPOLE and MARK lose their length of 1. The edge angles of RBEND become 0.25 each, half the
    // size of its bend angle of -0.5, while SBEND keeps the typed 0.1 and 0.7.
    const Unit kept[] = {
        {.UnitType = "DRIFT", .UnitLength = 1},
        {.UnitType = "HVCOR", .UnitLength = 1},
        {.UnitType = "MARK"},
        {"", "QUADR", 1, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0.03},
        {"", "RBEND", 1, -0.5, 0, 0.25, 0.25, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0.03},
        {"", "SBEND", 1, -0.5, 0, 0.1, 0.7, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0.03},
        {.UnitType = "SEXTU", .UnitLength = 1, .SextupoleStrength = 3, .MagnetGap = 0.03},
        {.UnitType = "SKEWQ", .UnitLength = 1, .SkewQuadStrength = 4, .MagnetGap = 0.03},
        {.UnitType = "THINQ", .ThinQuadStrength = 5, .MagnetGap = 0.03},
        {.UnitType = "MPOLE", .MultipoleStrength = 6, .MultipoleOrder = -5, .MagnetGap = 0.03},
        {.UnitType = "SOLEN", .UnitLength = 1, .SolenoidStrength = 7, .SolenoidExitEnd = NoEndField},
        {.UnitType = "((   "},
        {.UnitType = ")) -1"},
    };
    std::vector<Unit> lines, expected;
    for (Unit unit : kept) {
        lines.push_back(FilledLine(std::string{unit.UnitType.View()}.c_str()));
        // What each of these kinds keeps: the name, the vertical walls and the shape, raised from
        // e to E. The horizontal walls, typed as an equal pair, are left at their default.
        unit.UnitName = "U";
        unit.ChamberWallsV = {0.05, -0.05};
        unit.ApertureShape = 'E';
        expected.push_back(unit);
    }
    // The second pass starts from what the first one wrote, so a correction that does not settle
    // shows up as a difference.
    for (int pass = 1; pass <= 2; ++pass) {
        const CheckResult result = CheckLattice(lines);
        EXPECT_FALSE(result.Fault);
        EXPECT_TRUE(result.FirstPair);
        for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_TRUE(lines[k] == expected[k]) << kept[k].UnitType.View();
    }
}

TEST(LatticeCheck, PointsAtTheFaultyCellOfAUnit)
{
    using enum UnitField;
    // RBEND with 1.4 and SBEND with 2.1 get as far as ZeroLength, while -1.41 and -2.11 are
    // refused for their strength although their length is 0 too: strength is judged first,
    // whatever the sign. Bending in both planes comes before strength, as the angle of 9 shows. A
    // negative gap is a fault even in a drift, which keeps no gap.
    const std::tuple<Unit, FaultKind, UnitField> cases[] = {
        {Drift("D", -0.5), NegativeLength, Length},
        {{.UnitType = "DRIFT", .MagnetGap = -1}, NegativeGap, MagnetGap},
        {{}, UnknownType, Type},
        {{.UnitType = "hvx"}, UnknownType, Type},
        {{.UnitType = "BEND"}, UnknownType, Type},
        {{.UnitType = "QUADR"}, ZeroLength, Length},
        {{.UnitType = "SOLEN"}, ZeroLength, Length},
        {{.UnitType = "RBEND", .BendAngleH = 1.4}, ZeroLength, Length},
        {{.UnitType = "SBEND", .BendAngleH = 2.1}, ZeroLength, Length},
        {{.UnitType = "RBEND", .BendAngleH = 9, .BendAngleV = 1}, BendsInBothPlanes, BendAngleH},
        {{.UnitType = "RBEND", .BendAngleV = -1.41}, RectangularBendTooStrong, BendAngleV},
        {{.UnitType = "SBEND", .BendAngleH = -2.11}, SectorBendTooStrong, BendAngleH},
        {{.UnitType = "SBEND", .EdgeAngle1 = 0.71, .EdgeAngle2 = 1}, EdgeAngleTooLarge, EdgeAngle1},
        {{.UnitType = "SBEND", .EdgeAngle2 = -0.71}, EdgeAngleTooLarge, EdgeAngle2},
        {{.UnitType = "MPOLE"}, BadMultipoleOrder, MultipoleOrder},
        {{.UnitType = "MPOLE", .MultipoleOrder = 6}, BadMultipoleOrder, MultipoleOrder},
    };
    for (const auto& [unit, kind, column] : cases) {
        // The drifts fix the expected line at 2 and give the lattice a length, so that NoLength
        // cannot hide the unit's own fault.
        std::vector lines{Drift("A", 1), unit, Drift("B", 1)};
        EXPECT_EQ(CheckLattice(lines).Fault, (LatticeFault{kind, 2, column})) << unit.UnitType.View();
    }
}

TEST(LatticeCheck, FindsFaultsOfTheWhole)
{
    const std::tuple<std::vector<Unit>, FaultKind, int> cases[] = {
        {{}, NoLength, 1},
        {{{.UnitType = "THINQ", .UnitLength = 1}, Drift("D", 0)}, NoLength, 1},
        {Repeat({Drift("D", 1)}, MaxUnits), TooManyUnits, MaxUnits},
        {LinesOf("A )2 ("), NothingToClose, 2},
        {LinesOf("( ( A )2 B"), NotClosed, 5},
        {LinesOf("( A )"), UnreadableCode, 3},
        {{{.UnitType = "(("}, Drift("D", 1), {.UnitType = "))2 "}}, UnreadableCode, 3},
        {LinesOf("( A )-3"), CodeOutOfRange, 3},
        {LinesOf("( A )100"), CodeOutOfRange, 3},
        {Repeat(LinesOf("( A )2"), 31), TooManyBrackets, 91},
    };
    // Taken by value, because the check changes the lines it is given.
    for (auto [lines, kind, line] : cases) {
        EXPECT_EQ(CheckLattice(lines).Fault, (LatticeFault{kind, line, UnitField::Type})) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace kesta::test

namespace kesta::test {
namespace {

// A lattice that has left the editor without the check is checked where it is, as F2 would check it: it then counts
// as checked with its lines as the check made them, its beam and tables kept; a fault changes nothing.
TEST(LatticeCheck, AfterEditingChecksTheLatticeInMemoryOrChangesNothing)
{
    Model edited = LoadExample("fodo");
    edited.Tables.RotationPlaneTable[1] = {.UnitIndex = 5, .UnitName = "SF", .UnitType = "SEXTU", .TiltAngle = 0.25};
    const Model original = edited;
    BeginEditing(edited);
    edited.Lattice.UnitType[2] = TypeKeyword{"dr"};  // as typed, before the check gives it its standard form
    EndEditing(edited, CheckState::Unchecked);
    ASSERT_FALSE(edited.State.LatticeCheckedOk);

    Model faulty = edited;
    faulty.Lattice.UnitLength[7] = -1;
    const Model before = faulty;
    EXPECT_EQ(CheckAfterEditing(faulty), (LatticeFault{NegativeLength, 7, UnitField::Length}));
    // Unit 2 still reads dr on both sides: a check that worked directly on the model's lines would
    // have left the standard keyword here despite the fault.
    EXPECT_TRUE(GetUnits(faulty.Lattice) == GetUnits(before.Lattice));
    EXPECT_EQ(faulty.State.LatticeCheckedOk, false);

    ASSERT_EQ(CheckAfterEditing(edited), std::nullopt);
    EXPECT_TRUE(edited.State.LatticeCheckedOk);
    EXPECT_FALSE(edited.State.LatticeCompressed);
    EXPECT_TRUE(GetUnits(edited.Lattice) == GetUnits(original.Lattice));
    EXPECT_EQ(edited.Beam, original.Beam);
    EXPECT_EQ(edited.Tables, original.Tables);
    EXPECT_TRUE(edited.State.ResultValid[Result::Lattice]);
}

}  // namespace
}  // namespace kesta::test
