/*
 * Runs a dialog with two lists: a choice in the first fills the second with lines made from the
 * lattice. The first row asks for a name pattern in a dialog of its own, while the other rows list
 * a family. The model and the view are only read.
 */
#include "ui/windows/inventory_window.h"

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "ui/tables/table_navigation.h"

namespace kesta::ui {
namespace {

using platform::Dialog;

enum : int { FamilyList = 101, UnitList = 102, Heading = 103, Close = 105 };

constexpr const char* FamilyHeading = "1st index    Name       No. in series";
constexpr const char* SearchHeading = "Index         Name";

/// The name to search for, prefilled with that of the unit on the cursor's line; none when cancelled.
std::optional<std::string> AskPattern(platform::Owner owner, const Model& model, const TableView& view)
{
    // Screen rows count from 1, so with TopRow 21 and CursorRow 3 the unit is 21 + 3 - 1 = 23. A
    // cursor on no unit prefills an empty name.
    const int line = view.TopRow + view.CursorRow - 1;
    const std::string name = line >= 1 && line <= model.Lattice.UnitCount ? model.Lattice.UnitName[line].String() : "";
    Dialog dialog{
        "FIND  NAMED  ELEMENTS",
        {platform::Edit{101, "Name of element(s) to be found [max. 12 chars]", name, 13, 12, platform::Holds::Text},
         platform::Note{"The wild card \"?\" can be used, and the search is case-sensitive."}}};
    dialog.Focus(101);
    if (dialog.Run(owner) != platform::IdOk) return std::nullopt;
    // Cut to 12 characters, the length the prompt allows.
    return dialog.Text(101).substr(0, 12);
}

}  // namespace

void OpenInventoryWindow(platform::Owner owner, const Model& model, const TableView& view)
{
    std::vector<std::string> families{InventoryFamilies.begin(), InventoryFamilies.end()};
    Dialog dialog{"INVENTORY OF NAMED UNITS",
                  {platform::List{FamilyList, "Select :", families, -1, 13, 30},
                   platform::Static{.Id = Heading, .Text = FamilyHeading, .Columnar = true},
                   platform::List{UnitList, "", {}, -1, 14, 30, true}},
                  {platform::Button{Close, "Close", true}}};
    dialog.OnChange(FamilyList, [&model, &view](Dialog& d) {
        // A negative row means that no family is chosen.
        const int family = d.Row(FamilyList);
        if (family < 0) return;
        std::vector<std::string> lines;
        // Row 0 is the name search; other row numbers go to FamilyInventory as they are, so the
        // order of InventoryFamilies must agree with its numbering.
        if (family == 0) {
            d.SetText(Heading, SearchHeading);
            const auto pattern = AskPattern(d, model, view);
            if (!pattern) {
                // A cancelled search empties the list, so the units of an earlier choice do not
                // stand under the new heading.
                d.SetItems(UnitList, {});
                return;
            }
            lines = NameInventory(model.Lattice, *pattern);
        } else {
            d.SetText(Heading, FamilyHeading);
            lines = FamilyInventory(model.Lattice, family);
        }
        // The line "None" tells a search without a find from a cancelled one.
        if (lines.empty()) lines.emplace_back("None");
        d.SetItems(UnitList, std::move(lines));
    });
    dialog.Run(owner);
}

}  // namespace kesta::ui
