/*
 * Edits the scatterers in a dialog where a unit is picked first, then a material, then the four
 * numbers, and only the add button writes them to the table. The handlers share two locals: the
 * unit being worked on, 0 when there is none, and the energy range from which defaults are taken.
 * The unit is set by entering an index or by choosing a list row, and is cleared by a deletion.
 * Choosing a material or a range merely refills the fields, replacing what was typed there. When
 * the dialog has closed, the table is tidied against the lattice.
 */
#include "ui/modes/edit/scatterers_dialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/editor/table_editing.h"
#include "core/model/table_entries.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/messages.h"
#include "ui/modes/edit/entry_list.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Ids 104, 108 and 109 belong to groups, and 110 to 120 and 122 to the material buttons, so they
// are not free for new controls.
constexpr int IndexField = 100, ContinueButton = 101, AddButton = 102, DeleteButton = 103, ScattererList = 107;
constexpr int FullNotice = 105, GeVButton = 124, MeVButton = 125, ShapeField = 138;
constexpr int DensityField = 133, RadiationField = 134, CollisionField = 135, InelasticField = 136;
constexpr int MaterialGroup = 106;
constexpr int FinishedButton = 1;

/// The radio button of each material, in the order of the material table: 110 to 120, then 122.
int MaterialButton(int k)
{
    // Index 0 gives 110, index 10 gives 120 and index 11 gives 122, skipping 121. A twelfth index
    // or beyond would share button 122, so the scheme holds for at most twelve materials.
    return k < 11 ? 110 + k : 122;
}

// Scans the whole lattice by name, because an entry stands for a family and the list shows how
// many units belong to it.
int CountNamed(const Lattice& lattice, const NameText& name)
{
    int count = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) count += lattice.UnitName[k] == name ? 1 : 0;
    return count;
}

// Besides the name, a line takes 10 characters when both numbers fit in four digits, so the cut to
// 40 affects only names longer than 30. The counts are taken afresh each time the list is rebuilt.
std::vector<std::string> ListLines(const UnitTable<ScattererRecord>& table, const Lattice& lattice)
{
    std::vector<std::string> lines;
    for (int k = 1; k <= CountEntries(table); ++k) {
        const ScattererRecord& s = table[k];
        lines.push_back(fmt::format("{:>4}_{}_{:>4}", s.UnitIndex, s.UnitName.View(), CountNamed(lattice, s.UnitName))
                            .substr(0, 40));
    }
    return lines;
}

// Fills the fields only; the table keeps its old values until the add button is pressed.
void ShowData(Dialog& d, const ScatteringData& data)
{
    d.SetNumber(DensityField, AsFixed(data.Density, 6));
    d.SetNumber(RadiationField, AsFixed(data.RadiationLength, 6));
    d.SetNumber(CollisionField, AsFixed(data.CollisionLength, 6));
    d.SetNumber(InelasticField, AsFixed(data.InelasticLength, 6));
    d.SetText(ShapeField, "Flat");
}

// Null when no material is checked, as after a deletion, so callers must test the result. The
// pointer leads into the material table and is not owned by the caller.
const Material* CheckedMaterial(const Dialog& d)
{
    const std::span materials = Materials();
    for (int k = 0; k < static_cast<int>(materials.size()); ++k) {
        if (d.Checked(MaterialButton(k))) return &materials[k];
    }
    return nullptr;
}

}  // namespace

bool RunLatticeScatterersDialog(Owner owner, Model& model, const TableView& view)
{
    UnitTable<ScattererRecord>& table = model.Tables.ScattererTable;
    const Lattice& lattice = model.Lattice;
    const std::span materials = Materials();
    const EntryList scatterers{table, ScattererList, FullNotice, [&] { return ListLines(table, lattice); },
                               "The memory for scatterers is full (max. 25)."};
    bool changed = false;
    // The unit that an add will store, or 0 for none. The handlers hold it by reference, which is
    // sound because the dialog runs inside this function.
    int currentUnit = 0;
    // Remembered between clicks: after the GeV button, materials chosen later also get their GeV
    // defaults.
    EnergyRange range = EnergyRange::MeV;

    std::vector<Control> choices;
    for (int k = 0; k < static_cast<int>(materials.size()); ++k) {
        choices.push_back(Radio{MaterialButton(k), std::string{materials[k].Symbol}});
    }
    // The material buttons stand in two columns, the first six in one and the rest in the other.
    // The split needs a table of at least six materials.
    std::vector<Control> leftColumn{
        Group{108,
              "1. SCATTERER:",
              {Edit{IndexField, "Enter drift space index for a new scatterer:", "", 6},
               Button{ContinueButton, "Continue"}}},
        Group{MaterialGroup,
              "2. MATERIAL:",
              {Columns{{std::vector<Control>(choices.begin(), choices.begin() + 6),
                        std::vector<Control>(choices.begin() + 6, choices.end())}}}},
        Group{109,
              "3. COULOMB SCATTERING (can be edited) :",
              {Edit{DensityField, "Density  [g/cm^3]", "", 12},
               Edit{RadiationField, "Radiation length [g/cm^2]", "", 12}, Static{ShapeField, "Shape", "Flat"}}},
        Group{104,
              "4.  NUCLEAR SCATTERING (can be edited)",
              {Note{"[Defaults are for protons]"}, Edit{CollisionField, "Nucl. collision lgth [g/cm^2]", "", 12},
               Edit{InelasticField, "Nucl. inel. col. lgth [gm/cm^2]", "", 12},
               Columns{{{Button{MeVButton, "Set MeV defaults"}}, {Button{GeVButton, "Set GeV defaults"}}}}}},
    };
    std::vector<Control> rightColumn{
        List{ScattererList, "Index__Name__# in series", ListLines(table, lattice), -1, 12, 30},
        Static{FullNotice, "", fmt::format("Memory full ({:4})", MaxTableEntries)},
        Columns{{{Button{AddButton, "Add/Edit"}}, {Button{DeleteButton, "Delete"}}}},
        Note{"- Unless the purpose is to have a series of equal scatterers be sure to individually name scatterers.  "
             "- Scatterers are turned off by \"material=vacuum\".  - Enter '0.0' to switch off radiation and/or "
             "collision lgths.  - The step size is handled internally.  See Help.  - Nucl. inel. coll. lgth is used "
             "for trans. efficiency (eff.=100% for protons <1 GeV.  To switch off put nucl. inel. lgth =0.0).  - "
             "Nuclear elastic scattering is calculated ONLY for protons and ONLY when tracking. (See Help)"}};
    Dialog dialog{"SCATTERERS (only active in LINE calculations)",
                  {Columns{{leftColumn, rightColumn}}},
                  {Button{FinishedButton, "Finished", true}}};

    dialog.SetText(IndexField, fmt::format("{:>4}", ProposedUnit(view)));
    dialog.Show(FullNotice, CountEntries(table) == MaxTableEntries);

    // Makes the entry's unit the current one and loads its stored values. They are written after
    // the material is checked, so the fields end up with the entry's own numbers and not the
    // material's defaults.
    const auto showEntry = [&](Dialog& d, int entry) {
        const ScattererRecord& s = table[entry];
        currentUnit = s.UnitIndex;
        if (const Material* material = FindMaterial(s.MaterialName.View())) {
            // The pointer difference is the material's index, which requires `FindMaterial` to
            // point into the same table as `materials`.
            d.SetChecked(MaterialButton(static_cast<int>(material - materials.data())));
        }
        ShowData(d, {s.Density, s.RadiationLength, s.CollisionLength, s.InelasticLength});
    };

    dialog.OnChange(ContinueButton, [&](Dialog& d) {
        if (scatterers.RefuseIfFull(d)) return;
        const std::optional<int> unit = d.Integer(IndexField);
        if (!unit) {
            ShowMessageCode(d, MessageCode::CannotDecipher, "scatterer index");
            return;
        }
        if (*unit < 1 || *unit > lattice.UnitCount) {
            ShowMessageCode(d, MessageCode::OutsideLattice, "Index");
            return;
        }
        if (lattice.Kind(*unit) != UnitKind::Drift) {
            ShowMessage(d, "STOP",
                        "Index does not correspond to a drift space.  Scatterers can only be placed in drift spaces.",
                        Icon::Stop, Buttons::RetryCancel);
            return;
        }
        if (lattice.UnitLength[*unit] == 0) {
            ShowMessageCode(d, MessageCode::MustBeNonZero, "Scatterer drift");
            return;
        }
        // Set only after all the checks, so a refused index leaves the previous unit current.
        currentUnit = *unit;
        const int entry = FindScatterer(table, lattice, *unit);
        // A unit without an entry keeps the fields as they are; the user goes on to choose a
        // material and add it.
        if (entry == 0) return;
        d.SetRow(ScattererList, entry - 1);
        showEntry(d, entry);
    });

    for (int k = 0; k < static_cast<int>(materials.size()); ++k) {
        dialog.OnChange(MaterialButton(k), [&, k](Dialog& d) {
            // Only the button that is now checked may fill the fields; without the test, a change
            // that unchecks a button would bring in the wrong defaults.
            if (d.Checked(MaterialButton(k))) ShowData(d, DefaultScatteringData(materials[k], range));
        });
    }

    // Builds the handler for one range. `chosen` is captured by value because it is a parameter
    // that ends with this call, while the handler runs later.
    const auto setDefaults = [&](EnergyRange chosen) {
        return [&, chosen](Dialog& d) {
            if (currentUnit == 0) {
                ShowMessage(d, "NO ACTION", "Cannot reset parameters.  No unit has been selected.");
                return;
            }
            // Kept even when no material is checked, in which case the fields stay as they are and
            // the range applies to the next material chosen.
            range = chosen;
            if (const Material* material = CheckedMaterial(d)) ShowData(d, DefaultScatteringData(*material, range));
        };
    };
    dialog.OnChange(GeVButton, setDefaults(EnergyRange::GeV));
    dialog.OnChange(MeVButton, setDefaults(EnergyRange::MeV));

    dialog.OnChange(AddButton, [&](Dialog& d) {
        const Material* material = CheckedMaterial(d);
        // No unit chosen yet names no slot of the lattice to look the entry up by.
        const bool known = currentUnit != 0 && FindScatterer(table, lattice, currentUnit) != 0;
        // A full table still lets an existing entry be edited: with 25 entries, a unit that has
        // one passes, and only a new one is refused.
        if (!known && scatterers.RefuseIfFull(d)) return;
        if (currentUnit == 0 || material == nullptr) {
            ShowMessage(d, "NO ACTION",
                        "First select a unit : Either by entering an index, choosing the material and editing the "
                        "parameters OR by selecting a unit in the list box and then editing its parameters.");
            return;
        }
        const std::optional<double> density = d.Real(DensityField), radiation = d.Real(RadiationField),
                                    collision = d.Real(CollisionField), inelastic = d.Real(InelasticField);
        if (!density || !radiation || !collision || !inelastic) {
            ShowMessageCode(d, MessageCode::CannotDecipher, "parameter");
            d.Focus(DensityField);
            return;
        }
        // Vacuum switches the scatterer off, so its density is stored as 0 whatever the field
        // says. The field must still hold a readable number, as that was checked above.
        const double rho = material->IsVacuum() ? 0 : *density;
        if (!material->IsVacuum() && !(rho > 0)) {
            ShowMessageCode(d, MessageCode::MustBePositive, "Density");
            d.Focus(DensityField);
            return;
        }
        // Zero is allowed here, unlike for the density, because it switches the effect off.
        if (*radiation < 0 || *collision < 0 || *inelastic < 0) {
            ShowMessageCode(d, MessageCode::MustNotBeNegative, "Radn/collision lgths");
            d.Focus(DensityField);
            return;
        }
        const int entry =
            StoreScatterer(table, lattice, currentUnit, *material, {rho, *radiation, *collision, *inelastic});
        changed = true;
        scatterers.Changed(d, entry);
    });

    dialog.OnChange(DeleteButton, [&](Dialog& d) {
        // The answer is tested for being present, not for its value, so deleting row 0 counts as a
        // deletion too.
        if (!scatterers.DeleteChosen(d, currentUnit != 0)) return;
        changed = true;
        // Back to the state before a unit was picked, so that an add cannot bring the deleted
        // entry back from leftover fields.
        currentUnit = 0;
        d.SetRow(ScattererList, -1);
        for (int k = 0; k < static_cast<int>(materials.size()); ++k) d.SetChecked(MaterialButton(k), false);
        for (const int field : {DensityField, RadiationField, CollisionField, InelasticField}) d.SetText(field, "");
    });

    dialog.OnChange(ScattererList, [&](Dialog& d) {
        const int row = d.Row(ScattererList);
        if (row < 0 || row >= CountEntries(table)) return;
        d.SetText(IndexField, fmt::format("{:>5}", table[row + 1].UnitIndex));
        showEntry(d, row + 1);
    });

    dialog.Run(owner);
    // Done after closing, so the rows on show keep matching the table while the handlers use them.
    TidyScatterers(table, lattice.UnitCount);
    return changed;
}

}  // namespace kesta::ui
