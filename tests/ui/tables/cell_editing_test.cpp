// What an edit of a cell stores, where, and when it stores nothing.
#include "ui/tables/cell_editing.h"

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

using test::Drift;
using test::Quadrupole;

/// A lattice of two quadrupole families and drifts, on show in the lattice table of the edit mode.
Model Editing(Mode mode = Mode::Edit)
{
    // The units take slots 1 to 6. QF stands at 1 and 5 and D at 2 and 4, so an edit that spreads
    // through a family shows on the second of the pair, while QD at 3 has the kind and length of
    // QF but not its name. The drift length has more digits than a cell shows.
    Model model = test::ModelOf({Quadrupole("QF", 0.5, -1.2),
                                 Drift("D", 1.123456789012345),
                                 Quadrupole("QD", 0.5, 1.1),
                                 Drift("D", 1.123456789012345),
                                 Quadrupole("QF", 0.5, -1.2),
                                 {.UnitName = "SX", .UnitType = UnitKind::Sextupole, .UnitLength = 0.2}});
    model.State.ModeName = mode;
    model.State.DisplayKind = TableOf(Result::Lattice);
    return model;
}

/// Puts the cursor on the cell, opens the editor there and stores `typed`.
EditOutcome Edit(Model& model, int line, int column, std::string_view typed)
{
    TableView view{.TopRow = 1, .LeftColumn = column > 10 ? column - 9 : 1, .CursorRow = line};
    view.CursorColumn = column < 4 ? column : column - view.LeftColumn + 1;
    const auto edit = BeginCellEdit(model, view);
    // A refused cell ends here, before the optional is read, so callers see NotEditable whether
    // opening or storing refused.
    if (!edit) return {EditResult::NotEditable};
    EXPECT_EQ(edit->Text, FormatCellText(model, line, column));
    return StoreCellText(model, *edit, typed);
}

// A typed name keeps its marks and its length: "QF_1" is no QF1, and takes no other family's values.
TEST(CellEditing, NamesLoseBlanksAndAreRefusedWithMarksOrTooLong)
{
    struct Case {
        std::string_view Typed;
        std::optional<NameText> Stored;  ///< none: refused
    };
    // Twelve characters still pass as a name and thirteen are refused. Empty and blank texts are
    // no refusal: they are stored as BlankUnitName.
    const Case cases[] = {
        {"  QF1 ", "QF1"}, {" ", BlankUnitName},  {"", BlankUnitName}, {"LONGNAME1234", "LONGNAME1234"},
        {"QF_1", {}},      {"B1!!", {}},          {"  Q&F<1>", {}},    {"<>", {}},
        {"MB{5}", {}},     {"LONGNAME12345", {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh model, since a name stored by one case would change what
        // the next one finds in slot 3.
        Model model = Editing();
        const NameText before = model.Lattice.UnitName[3];
        EXPECT_EQ(Edit(model, 3, NameColumn, c.Typed).Result, c.Stored ? EditResult::Stored : EditResult::NotAName)
            << c.Typed;
        EXPECT_EQ(model.Lattice.UnitName[3], c.Stored.value_or(before)) << c.Typed;
    }
}

TEST(CellEditing, TypesAreStoredAsTypedAndClearedToTheBlankType)
{
    Model model = Editing();
    Edit(model, 2, TypeColumn, "quad");
    // The text is kept even when it names no known kind: "quad" in lower case reads as Unknown,
    // while "SBENDX" below reads as a sector bend.
    EXPECT_EQ(model.Lattice.UnitType[2].View(), "quad");
    EXPECT_EQ(model.Lattice.Kind(2), UnitKind::Unknown);
    Edit(model, 2, TypeColumn, "");
    EXPECT_EQ(model.Lattice.UnitType[2], BlankUnitType);
    Edit(model, 2, TypeColumn, "SBENDX");
    EXPECT_EQ(model.Lattice.Kind(2), UnitKind::SectorBend);
}

TEST(CellEditing, ApertureLetterIsUpperCaseOrTheDefault)
{
    Model model = Editing();
    // The setting differs from the 'E' typed next, so clearing the cell shows that the letter
    // comes from the setting and is not just left standing.
    model.Settings.DefaultApertureShape = 'S';
    Edit(model, 1, 22, "e");
    EXPECT_EQ(model.Lattice.ApertureShape[1], 'E');
    Edit(model, 1, 22, "");
    EXPECT_EQ(model.Lattice.ApertureShape[1], 'S');
}

TEST(CellEditing, UnchangedTextKeepsTheDigitsThatItDidNotShow)
{
    Model model = Editing();
    const Model before = model;
    // The cell text shows ten decimals of 1.123456789012345; storing it would lose the rest.
    EXPECT_EQ(Edit(model, 2, 4, FormatCellText(model, 2, 4)).Result, EditResult::Unchanged);
    // What counts is the shown text, not the stored number: 1.1234567890 differs from
    // 1.123456789012345 and still leaves it alone.
    EXPECT_EQ(Edit(model, 2, 4, "1.1234567890").Result, EditResult::Unchanged);
    // A name with the marks that the editor strips stays as it is unless it is changed.
    model.Lattice.UnitName[6] = "B1<";
    EXPECT_EQ(Edit(model, 6, NameColumn, "B1<").Result, EditResult::Unchanged);
    EXPECT_EQ(model.Lattice.UnitName[6], "B1<");
    // The old name goes back first, so that comparing whole lattices tests the two length edits,
    // on unit 2 and on its family member 4.
    model.Lattice.UnitName[6] = before.Lattice.UnitName[6];
    EXPECT_EQ(model.Lattice, before.Lattice);
}

TEST(CellEditing, UnreadableTextStoresNothingAndNamesTheField)
{
    struct Case {
        int Column;
        std::string_view Typed;
        std::string_view Field;
    };
    // A number followed by other text is refused as a whole, as is a decimal comma. Column 13
    // takes whole numbers, and 40000 lies above 32767, the largest signed 16-bit value.
    const Case cases[] = {
        {4, "1.5 x", "Length"},    {4, "1,5", "Length"},     {9, "abc", "k-quad."},
        {13, "2.5", "Order n"},    {13, "40000", "Order n"},  // orders are 16-bit
        {16, "one", "Sol. end-1"},
    };
    for (const Case& c : cases) {
        Model model = Editing();
        const Model before = model;
        EXPECT_EQ(Edit(model, 1, c.Column, c.Typed), (EditOutcome{EditResult::Unreadable, std::string{c.Field}}))
            << c.Typed;
        EXPECT_EQ(model.Lattice, before.Lattice);
    }
}

TEST(CellEditing, EmptyTextMeansZeroAndBlanksAroundANumberDoNotMatter)
{
    Model model = Editing();
    // Unit 1 starts with a length of 0.5, so zero is a change and the result is Stored, not
    // Unchanged.
    EXPECT_EQ(Edit(model, 1, 4, "").Result, EditResult::Stored);
    EXPECT_EQ(model.Lattice.UnitLength[1], 0);
    Edit(model, 1, 4, " 1.5 ");
    EXPECT_EQ(model.Lattice.UnitLength[1], 1.5);
    Edit(model, 1, 13, "-3");
    EXPECT_EQ(model.Lattice.MultipoleOrder[1], -3);
}

TEST(CellEditing, LatticeEditsReachTheFamilyButNotItsChambers)
{
    Model model = Editing();
    Edit(model, 1, 9, "-1.5");
    EXPECT_EQ(model.Lattice.QuadGradient[1], -1.5);
    // Unit 5 is the other QF and follows the edit. Unit 3 is a quadrupole too, but its name QD
    // keeps it out.
    EXPECT_EQ(model.Lattice.QuadGradient[5], -1.5);
    EXPECT_EQ(model.Lattice.QuadGradient[3], 1.1);
    Edit(model, 1, 19, "0.2");
    EXPECT_EQ(model.Lattice.ChamberWallsH[1].High, 0.2);
    EXPECT_EQ(model.Lattice.ChamberWallsH[5].High, 0.1);
    Edit(model, 5, 22, "E");
    EXPECT_EQ(model.Lattice.ApertureShape[1], 'R');
    // A unit renamed into a family takes that family's values.
    Edit(model, 3, NameColumn, "QF");
    // The unit gets -1.5, the gradient edited above, and not the -1.2 that the family was built
    // with.
    EXPECT_EQ(model.Lattice.QuadGradient[3], -1.5);
    // Unnamed units form no family.
    Edit(model, 2, NameColumn, "");
    // Units 2 and 4 are now drifts of equal length with equal, blank names. If a blank name formed
    // a family, the 3 stored next at unit 2 would reach unit 4.
    Edit(model, 4, NameColumn, "");
    Edit(model, 2, 4, "3");
    EXPECT_EQ(model.Lattice.UnitLength[4], 1.123456789012345);
}

TEST(CellEditing, OnlyTheModesThatEditOfferCells)
{
    struct Case {
        Mode In;
        int Line, Column;
        bool Editable;
    };
    const int end = 7;  // the end row of six units
    const Case cases[] = {
        {Mode::Edit, 1, NameColumn, true},
        {Mode::Edit, 1, 23, true},
        {Mode::Edit, 1, 24, false},  // past the last column
        {Mode::Edit, 1, NumberColumn, false},
        {Mode::Edit, end, 4, false},
        {Mode::Ring, 1, 4, false},
        {Mode::Main, 1, NameColumn, false},
        {Mode::NumericalMatching, 1, NameColumn, true},
        {Mode::NumericalMatching, 1, TypeColumn, false},
        {Mode::NumericalMatching, 1, 9, true},
        {Mode::NumericalMatching, 1, 10, false},
        {Mode::NumericalMatching, 1, 11, true},
        {Mode::NumericalMatching, 1, 12, false},
        {Mode::NumericalMatching, 6, 4, false},  // a sextupole
        {Mode::NumericalMatching, 6, NameColumn, true},
    };
    for (const Case& c : cases) {
        const Model model = Editing(c.In);
        // The scroll arithmetic is that of Edit. Column 24 becomes LeftColumn 15 and CursorColumn
        // 10, the same screen position as column 23, so the refusal has to come from the table
        // column and not from the cursor.
        TableView view{.LeftColumn = c.Column > 10 ? c.Column - 9 : 1, .CursorRow = c.Line};
        view.CursorColumn = c.Column < 4 ? c.Column : c.Column - view.LeftColumn + 1;
        EXPECT_EQ(BeginCellEdit(model, view).has_value(), c.Editable)
            << static_cast<int>(c.In) << " " << c.Line << " " << c.Column;
    }
}

TEST(CellEditing, LinesPastTheLatticeCannotBeEdited)
{
    Model model = Editing();
    model.Lattice.UnitCount = MaxUnits;  // as in the edit mode
    for (const int top : {4978, MaxTopRow}) {
        TableView view{.TopRow = top, .CursorColumn = 4};
        for (int row = 1; row <= 24; ++row) {
            view.CursorRow = row;
            EXPECT_EQ(BeginCellEdit(model, view).has_value(), top + row - 1 <= MaxUnits) << top + row - 1;
        }
    }
    // An edit kept from before the lattice shrank stores nothing either.
    model.Lattice.UnitCount = 6;
    EXPECT_EQ(StoreCellText(model, {.Line = 5010, .Column = 4, .Text = "0"}, "1").Result, EditResult::NotEditable);
    EXPECT_EQ(StoreCellText(model, {.Line = 7, .Column = 4, .Text = "0"}, "1").Result, EditResult::NotEditable);
}

TEST(CellEditing, KickStoresFollowTheirKind)
{
    Model model = Editing(Mode::Kick);
    const CellPlace unit{.Line = 2, .Slot = 2};
    // A quadrupole kick writes both planes with opposite signs, the given value going to the plane
    // named: 0.003 in the vertical gives {-0.003, 0.003}. A dipole kick replaces its own plane and
    // keeps the other, and a skew kick puts the same value in both.
    QuadrupoleKickStore(Plane::Horizontal).Write(model, unit, 0.002);
    EXPECT_EQ(model.Orbit.KickArray[2], (Kick{0.002, -0.002}));
    QuadrupoleKickStore(Plane::Vertical).Write(model, unit, 0.003);
    EXPECT_EQ(model.Orbit.KickArray[2], (Kick{-0.003, 0.003}));
    DipoleKickStore(Plane::Vertical).Write(model, unit, 1e-4);
    EXPECT_EQ(model.Orbit.KickArray[2], (Kick{-0.003, 1e-4}));
    SkewKickStore().Write(model, unit, 0.5);
    EXPECT_EQ(model.Orbit.KickArray[2], (Kick{0.5, 0.5}));
    // Kicks are a unit's own.
    EXPECT_EQ(model.Orbit.KickArray[4], Kick{});
}

}  // namespace
}  // namespace kesta::ui
