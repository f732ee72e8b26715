/*
 * Builds and runs a modal dialog that edits the scatterer entries of the model's table, one at a
 * time. Choosing a list line copies the stored entry into the boxes, and a material button or the
 * reset fills the boxes with defaults. Both leave the table alone: typed or preset numbers reach
 * an entry through the update button, which checks them first. The handlers share one selected
 * entry number, where 0 means none. When the dialog closes, a last pass derives the atomic data of
 * the entries in use from their material names.
 */
#include "ui/modes/scatterer/design_scatterers_dialog.h"

#include <cmath>

#include <fmt/format.h>

#include "base/text.h"
#include "core/editor/material_table.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/aids/open_dialog_input.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Button;
using platform::Edit;
using platform::Group;
using platform::Note;
using platform::Radio;
using platform::Static;

constexpr int EntryList = 107, DensityEdit = 133, RadiationEdit = 134, CollisionEdit = 135, InelasticEdit = 136,
              ShapeText = 138, UpdateButton = 102, ResetButton = 125;
/// The radio buttons of the materials, in the order of the table of materials.
constexpr int MaterialButtons[] = {110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 122};

// Turns a button id into a table index by its position in the array, not by arithmetic on the id:
// 120 gives 10 and 122 gives 11, as 121 is left out. The id must be in the array, since an unknown
// one gives 12, one past the last button.
const Material& MaterialOf(int button)
{
    const auto at = std::ranges::find(MaterialButtons, button) - std::begin(MaterialButtons);
    return Materials()[at];
}

// Gives one line per entry in use, with the number of lattice units that bear the same name. An
// entry for unit 3 named S1, with two such units in the lattice, reads "   3_S1_   2". A long name
// can lose its count to the cut at 40 characters.
std::vector<std::string> EntryLines(const Model& model)
{
    std::vector<std::string> lines;
    const Lattice& lattice = model.Lattice;
    for (const ScattererRecord& entry : model.Tables.ScattererTable) {
        // The same test as in EntryOfRow; the two must agree, or a list row would lead to the
        // wrong entry.
        if (entry.UnitIndex == 0) continue;
        int count = 0;
        for (int k = 1; k <= lattice.UnitCount; ++k) count += lattice.UnitName[k] == entry.UnitName ? 1 : 0;
        lines.push_back(
            fmt::format("{:4d}_{}_{:4d}", entry.UnitIndex, Trim(entry.UnitName.View()), count).substr(0, 40));
    }
    return lines;
}

/// The entry of the listed line `row`, counting the entries in use.
int EntryOfRow(const Model& model, int row)
{
    // Starts at -1 so that the first entry in use becomes row 0. With entries 2 and 5 in use, row
    // 0 gives 2 and row 1 gives 5; a row of -1 matches nothing and gives 0.
    int seen = -1;
    for (int k = 1; k <= MaxTableEntries; ++k) {
        if (model.Tables.ScattererTable[k].UnitIndex != 0 && ++seen == row) return k;
    }
    return 0;
}

// Writes to the controls, never to the table. The shape text depends on the unit index alone, so
// 0, passed when nothing is selected, shows "Flat".
void ShowPreset(Dialog& d, const Material& material, int unit)
{
    const ScatteringData data = DefaultScatteringData(material, EnergyRange::GeV);
    // Thin materials need the extra places: a density of 0.0012 would show as 0.001 with three.
    d.SetNumber(DensityEdit, AsFixed(data.Density, material.GeVDefaults.Density < 0.01 ? 6 : 3));
    d.SetNumber(RadiationEdit, AsFixed(data.RadiationLength, 3));
    d.SetNumber(CollisionEdit, AsFixed(data.CollisionLength, 3));
    d.SetText(InelasticEdit, "0.0");
    d.SetText(ShapeText, unit == 3 || unit == 4 ? "Variable" : "Flat");
}

}  // namespace

// Returns true when closed by "Finished". Updates are written to the model at once, so a false
// result does not mean that the table is unchanged.
bool RunDesignScatterersDialog(platform::Owner owner, Model& model)
{
    std::vector<platform::Control> radios;
    for (const int id : MaterialButtons) radios.push_back(Radio{id, std::string{MaterialOf(id).Name}});
    Dialog dialog{
        "DEFINITION OF SCATTERERS (for uniform scatterering system design)",
        {platform::Columns{
             {{Group{100,
                     "1.  SELECT AND EDIT:",
                     {platform::List{EntryList, "Index__Name__# in series", EntryLines(model), -1, 4, 40, true},
                      Static{ShapeText, "Shape", ""}}},
               Group{101, "2. MATERIAL:", radios}},
              {Group{103,
                     "3. COULOMB SCATTERING (can be edited) :",
                     {Edit{DensityEdit, "Density  [g/cm^3]", "", 9},
                      Edit{RadiationEdit, "Radiation length [g/cm^2]", "", 9}}},
               Group{104,
                     "4.  NUCLEAR SCATTERING (can be edited)",
                     {Note{"[Defaults are for protons]"}, Edit{CollisionEdit, "Nucl. collision lgth [g/cm^2]", "", 9},
                      Edit{InelasticEdit, "Nucl. inel. col. lgth [gm/cm^2]", "", 9},
                      Note{"Enter 0.0 in both boxes to switch off nuclear scattering.  To switch of elastic scattering "
                           "alone put same values in both boxes. In most cases, nuclear scattering is not needed."}}},
               Button{UpdateButton, "Update memory"}, Button{ResetButton, "Reset defaults"}}}},
         Note{"1.  Select scatterer in list box.  2.  Edit data if needed.  3.  Update memory if edited.  4.  Click "
              "\"Finished\" to quit.  5.  Nuclear scattering is only for final check."},
         Note{"- PLEASE NOTE that although Dialog allows different materials, program will set 1st foil material equal "
              "to shaped foil material.  This avoids certain internal difficulties."},
         Note{"- The best two materials available in this program for the main shaped scatterer are Lead and Copper"},
         Note{"- And the best two materials for the energy equaliser are aluminium and lucite."},
         Note{"- These materials are paired to give the largest difference in the ratio of scattering to energy loss "
              "for a given thickness at MeV energies and to be machinable, non-poisonous and stable."}},
        {Button{platform::IdOk, "Finished", true}}};

    // Captured by reference in the handlers. It holds the table position, not the list row, and 0
    // must be ruled out before it is used as an index.
    int selected = 0;  // the entry
    auto& table = model.Tables.ScattererTable;
    dialog.OnChange(EntryList, [&](Dialog& d) {
        selected = EntryOfRow(model, d.Row(EntryList));
        if (selected == 0) return;
        const ScattererRecord& entry = table[selected];
        // The button is found by comparing names, so an entry whose material name matches none
        // leaves them all unchecked.
        for (const int id : MaterialButtons) d.SetChecked(id, MaterialOf(id).Name == Trim(entry.MaterialName.View()));
        d.SetNumber(DensityEdit, AsFixed(entry.Density, 2));
        d.SetNumber(RadiationEdit, AsFixed(entry.RadiationLength, 6));
        d.SetNumber(CollisionEdit, AsFixed(entry.CollisionLength, 6));
        d.SetNumber(InelasticEdit, AsFixed(entry.InelasticLength, 6));
        d.SetText(ShapeText, entry.ShapeText.View());
    });
    for (const int id : MaterialButtons) {
        dialog.OnChange(id, [&, id](Dialog& d) {
            // Acts for the button that is now checked, so a change that clears a button does not
            // overwrite the boxes.
            if (d.Checked(id)) ShowPreset(d, MaterialOf(id), selected > 0 ? table[selected].UnitIndex : 0);
        });
    }
    dialog.OnChange(UpdateButton, [&](Dialog& d) {
        if (selected == 0) {
            platform::ShowMessage(d, "NO ACTION",
                                  "First select a unit : Either by entering an index, choosing the material and "
                                  "editing the parameters OR by selecting a unit in the list box and then editing its "
                                  "parameters.",
                                  platform::Icon::Information);
            return;
        }
        const int checked = d.ChosenRadio(101);
        // The test for 0 must come first: with no button chosen there is no id that MaterialOf
        // could look up.
        const bool vacuum = checked != 0 && MaterialOf(checked).IsVacuum();
        const auto values = ReadOpenDialog(d, [vacuum](Input& in) {
            const auto v = in.Reals("parameter", DensityEdit, RadiationEdit, CollisionEdit, InelasticEdit);
            // Vacuum is stored with density 0 whatever the box says, and so is spared the check
            // for a positive density below.
            const double density = vacuum ? 0 : v[0];
            if (!vacuum)
                in.Require(
                    density > 0,
                    {.Code = static_cast<int>(MessageCode::MustBePositive), .Detail = "Density", .Field = DensityEdit});
            // Zero is accepted for the lengths, as the dialog's own note uses 0.0 to switch
            // nuclear scattering off.
            in.Require(v[1] >= 0 && v[2] >= 0 && v[3] >= 0, {.Code = static_cast<int>(MessageCode::MustNotBeNegative),
                                                             .Detail = "Radn/collision lgths",
                                                             .Field = DensityEdit});
            return std::array{density, v[1], v[2], v[3]};
        });
        // Without a full set of valid values the entry keeps all its old data; nothing is written
        // before this point.
        if (!values) return;
        ScattererRecord& entry = table[selected];
        const int unit = entry.UnitIndex;
        // Takes name and type afresh from the lattice, provided the index lies within it;
        // otherwise the entry keeps those it has.
        if (unit >= 1 && unit <= model.Lattice.UnitCount) {
            entry.UnitName = model.Lattice.UnitName[unit];
            entry.UnitType = model.Lattice.UnitType[unit];
        }
        // With no button chosen the old material name stays, while the edited numbers are still
        // stored.
        if (checked != 0) entry.MaterialName = MaterialOf(checked).Name;
        std::tie(entry.Density, entry.RadiationLength, entry.CollisionLength, entry.InelasticLength) =
            std::tuple{(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
        // Rebuilt because the unit name, and with it the count, may have changed. The unit index
        // is not altered, so rows and entries still correspond.
        d.SetItems(EntryList, EntryLines(model));
    });
    dialog.OnChange(ResetButton, [&](Dialog& d) {
        if (selected == 0) {
            platform::ShowMessage(d, "NO ACTION", "Cannot reset parameters.  No unit has been selected.",
                                  platform::Icon::Information);
            return;
        }
        // Refills the boxes for the chosen material; the entry itself changes at the next update.
        if (const int checked = d.ChosenRadio(101); checked != 0)
            ShowPreset(d, MaterialOf(checked), table[selected].UnitIndex);
    });
    const bool finished = dialog.Run(owner) == platform::IdOk;
    // Every entry takes the atomic data of its material's name, however the dialog ended.
    for (ScattererRecord& entry : table) {
        if (entry.UnitIndex <= 0) continue;
        // A name that is not found leaves the entry as it stands.
        if (const Material* material = FindMaterial(entry.MaterialName.View())) {
            SetMaterial(entry, *material);
            // Set after SetMaterial, so that the zero holds whatever that call wrote.
            if (material->IsVacuum()) entry.NuclearElasticSlope = 0;
        }
    }
    return finished;
}

}  // namespace kesta::ui
