/*
 * Edits the monitors and correctors of one plane through scripted clicks, then checks the model's
 * lists against the words shown on the lines. A button acts on the selected line; the model is
 * written when OK is accepted, and Cancel leaves it alone. The lines have to be read by a step
 * inside the script, while the box is still open. An OK that leaves too many monitors raises a
 * message and brings the editor back.
 */
#include "ui/orbits/equipment_dialog.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include "core/orbits/correction_units.h"
#include "platform/answers.h"
#include "support/lattices.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;

/// Selects a line of a list by its control id.
Step Selecting(int id, int row)
{
    // The row is captured by value, as the step runs inside the dialog after this call has
    // returned. Controls are found by their number as object name.
    return [id, row](QWidget& box) { box.findChild<QListWidget*>(QString::number(id))->setCurrentRow(row); };
}

std::vector<std::string> ListLines(QWidget& box, int id)
{
    std::vector<std::string> lines;
    const auto* list = box.findChild<QListWidget*>(QString::number(id));
    for (int r = 0; r < list->count(); ++r) lines.push_back(list->item(r)->text().toStdString());
    return lines;
}

/// Three horizontal monitors (one of both planes) and three correctors, one of them vertical only.
Model Equipped()
{
    // Units count from 1 and the drift takes a number too, so the horizontal lists are monitors 1,
    // 4, 6 and correctors 2, 5; the vertical ones are monitor 4 and correctors 5, 7.
    Model model = test::ModelOf({{.UnitName = NameText{"M1"}, .UnitType = UnitKind::HPickup},
                                 {.UnitName = NameText{"C1"}, .UnitType = UnitKind::HCorrector},
                                 test::Drift("D", 1),
                                 {.UnitName = NameText{"M2"}, .UnitType = UnitKind::HVPickup},
                                 {.UnitName = NameText{"C2"}, .UnitType = UnitKind::HVCorrector},
                                 {.UnitName = NameText{"M3"}, .UnitType = UnitKind::HPickup},
                                 {.UnitName = NameText{"C3"}, .UnitType = UnitKind::VCorrector}});
    for (const Plane plane : BothPlanes) {
        InPlane(plane, model.Correction.H, model.Correction.V) = CollectPlaneEquipment(model.Lattice, plane);
    }
    return model;
}

TEST(EquipmentDialog, ButtonsToggleTheWordsAndOkRebuildsThePlanesLists)
{
    Model model = Equipped();
    const PlaneEquipment vertical = model.Correction.V;
    std::vector<std::string> monitors, correctors;
    // A selection holds for the clicks after it, up to the next selection. Row 0 of list 101 is
    // M1, which ends without a word; row 1 of list 104 is C2, which ends as Removed.
    testing::Answers answers{{Do({
        Selecting(101, 0),
        Clicking(103),
        Clicking(103),  // set to zero, and back
        Selecting(101, 1),
        Clicking(103),
        Clicking(102),  // removal replaces the zero setting
        Selecting(101, 2),
        Clicking(103),  //
        Selecting(104, 1),
        Clicking(107),
        Clicking(105),  // removal replaces the discount
        Selecting(104, 0),
        Clicking(106),
        Clicking(107),  // one discount replaces the other
        [&](QWidget& box) {
            monitors = ListLines(box, 101);
            correctors = ListLines(box, 104);
        },
        Pressing("OK"),
    })}};
    EXPECT_TRUE(EditPickupsAndCorrectors(nullptr, model, Plane::Horizontal));
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"EDIT  HORIZONTAL  PICKUPS  AND  CORRECTORS "});
    EXPECT_EQ(monitors, (std::vector<std::string>{"   1___M1___", "   4___M2___Removed", "   6___M3___SetZero"}));
    EXPECT_EQ(correctors, (std::vector<std::string>{"   2___C1___Dis.Use", "   5___C2___Removed"}));
    // A removed unit loses its entry, while one set to zero keeps it with a mark: of 1, 4 and 6,
    // unit 4 goes and 6 stays.
    EXPECT_EQ(model.Correction.H.Pickups, (std::vector<PickupEntry>{{1}, {6, PickupUse::SetZero}}));
    EXPECT_EQ(model.Correction.H.Correctors, (std::vector<CorrectorEntry>{{2, CorrectorUse::DiscountUse}}));
    EXPECT_EQ(model.Correction.V, vertical);

    // Opened again, the lines show what the lists now say.
    testing::Answers again{{Do({[&](QWidget& box) { monitors = ListLines(box, 101); }, Pressing("Cancel")})}};
    EXPECT_FALSE(EditPickupsAndCorrectors(nullptr, model, Plane::Horizontal));
    // M2 no longer has an entry but still has its line: a unit of the plane that is missing from
    // the list is shown as Removed.
    EXPECT_EQ(monitors, (std::vector<std::string>{"   1___M1___", "   4___M2___Removed", "   6___M3___SetZero"}));
}

TEST(EquipmentDialog, CancelAndButtonsWithoutASelectionChangeNothing)
{
    Model model = Equipped();
    const CorrectionEquipment before = model.Correction;
    // One script serves both calls. In the first a corrector is selected and removed, and Cancel
    // drops that; in the second no line is selected, so the clicks have nothing to act on.
    testing::Answers answers{{Do({Clicking(102), Clicking(106), Selecting(104, 0), Clicking(105), Pressing("Cancel")}),
                              Do({Clicking(102), Clicking(105), Pressing("OK")})}};
    EXPECT_FALSE(EditPickupsAndCorrectors(nullptr, model, Plane::Vertical));
    EXPECT_EQ(model.Correction.H, before.H);
    EXPECT_EQ(model.Correction.V, before.V);
    EXPECT_EQ(answers.Captions().front(), "EDIT  VERTICAL  PICKUPS  AND  CORRECTORS");
    // With nothing selected OK keeps every unit.
    EXPECT_TRUE(EditPickupsAndCorrectors(nullptr, model, Plane::Vertical));
    EXPECT_EQ(model.Correction.V, before.V);
}

// An OK that cannot be kept leaves the lists as they were, never half rebuilt.
TEST(EquipmentDialog, TooManyMonitorsKeepTheListsAndTheEditorOpen)
{
    // One monitor over the limit of 103 and a single corrector, so removing one line is enough for
    // OK to be accepted.
    std::vector<Unit> units;
    for (int k = 0; k < MaxPickups + 1; ++k)
        units.push_back({.UnitName = NameText{"M"}, .UnitType = UnitKind::HPickup});
    units.push_back({.UnitName = NameText{"C"}, .UnitType = UnitKind::HCorrector});
    Model model = test::ModelOf(units);
    model.Correction.H = CollectPlaneEquipment(model.Lattice, Plane::Horizontal);
    const PlaneEquipment before = model.Correction.H;

    // The zero setting on row 4 must not reach the model, though OK was pressed after it. The
    // three texts counted below are the editor, the message and the editor once more.
    testing::Answers refused{
        {Do({Selecting(101, 4), Clicking(103), Pressing("OK")}), Pressing("OK"), Pressing("Cancel")}};
    EXPECT_FALSE(EditPickupsAndCorrectors(nullptr, model, Plane::Horizontal));
    ASSERT_EQ(refused.Texts().size(), 3u);
    EXPECT_EQ(refused.Captions()[1], "INFORMATION");
    EXPECT_EQ(refused.Texts()[1], "Too many monitors.  Remove some.  Max.=  103");
    EXPECT_EQ(model.Correction.H, before);

    // Shown again as it was left, the editor takes the removal of one monitor.
    std::vector<std::string> shown;
    testing::Answers kept{
        {Pressing("OK"), Pressing("OK"),
         Do({[&](QWidget& box) { shown = ListLines(box, 101); }, Selecting(101, 4), Clicking(102), Pressing("OK")})}};
    EXPECT_TRUE(EditPickupsAndCorrectors(nullptr, model, Plane::Horizontal));
    EXPECT_EQ(shown[4], "   5___M___");
    ASSERT_EQ(model.Correction.H.Pickups.size(), std::size_t(MaxPickups));
    // Row 4 was unit 5; with it gone, unit 6 moves up to its index.
    EXPECT_EQ(model.Correction.H.Pickups[4].Unit, 6);
}

}  // namespace
}  // namespace kesta::ui
