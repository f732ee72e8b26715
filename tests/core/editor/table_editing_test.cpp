/*
 * Checks that rotation planes and scatterers stay with their units when lines are edited, and that
 * the material data agree among themselves. An edit runs from BeginEditing, which withdraws the
 * checked state, through StoreIn to EndEditing, after which the tables must fit the new lattice.
 * Table entries count from 1, as units do.
 */
#include "core/editor/table_editing.h"

#include <gtest/gtest.h>

#include "core/editor/editing.h"
#include "support/lattices.h"
#include "support/lines.h"

namespace kesta::test {
namespace {

template <class Record>
std::vector<int> UnitsOf(const UnitTable<Record>& table)
{
    std::vector<int> units;
    for (int n = 1; n <= CountEntries(table); ++n) units.push_back(table[n].UnitIndex);
    return units;
}

TEST(TableEntries, FollowTheirUnitsThroughTheEditor)
{
    Model model = ModelOf(LinesOf("A B C D A E"));
    auto& planes = model.Tables.RotationPlaneTable;
    for (const int unit : {2, 3, 4, 5, 6}) AddRotationPlane(planes, model.Lattice, unit, 0.1);
    StoreScatterer(model.Tables.ScattererTable, model.Lattice, 5, Materials().front(), {1, 1, 1, 1});

    BeginEditing(model);
    EXPECT_FALSE(model.State.LatticeCheckedOk);
    LinePage page{LinesOf("A X C X A X D")};
    page.AllLines()[2].UnitType = "HPU";
    page.StoreIn(model.Lattice);
    EndEditing(model, CheckState::Checked);

    // Entries keep their order in the table: that of D stays first although its unit is now 7.
    EXPECT_EQ(UnitsOf(planes), (std::vector{7, 5}));  // B and E are gone, C has changed, the second A has not moved
    EXPECT_EQ(UnitsOf(model.Tables.ScattererTable), std::vector{1});
    EXPECT_EQ(model.Lattice.UnitCount, 7);
    EXPECT_EQ(model.Lattice.TotalLength(), 7);
    EXPECT_TRUE(model.State.LatticeCheckedOk);
}

TEST(TableEntries, AUnitHasOnePlaneAndAFamilyOneScatterer)
{
    const Lattice lattice = ModelOf(LinesOf("A B C A")).Lattice;
    UnitTable<RotationPlaneRecord> planes;
    // Unit 4 comes twice but gets one entry, and the entries end up in the order of their units.
    for (const int unit : {4, 1, 3, 4}) AddRotationPlane(planes, lattice, unit, unit);
    EXPECT_EQ(UnitsOf(planes), (std::vector{1, 3, 4}));

    UnitTable<ScattererRecord> scatterers;
    StoreScatterer(scatterers, lattice, 4, *FindMaterial("Lead"), {1, 2, 3, 4});
    StoreScatterer(scatterers, lattice, 3, *FindMaterial("Iron"), {1, 2, 3, 4});
    StoreScatterer(scatterers, lattice, 2, *FindMaterial("Vacuum"), {1, 2, 3, 4});
    // Units 1 and 4 are both A, so Carbon replaces Lead in the one entry of that family.
    EXPECT_EQ(StoreScatterer(scatterers, lattice, 1, *FindMaterial("Carbon"), {1, 2, 3, 4}), 1);
    TidyScatterers(scatterers, 2);
    EXPECT_EQ(UnitsOf(scatterers), (std::vector{1, 2}));
    EXPECT_NEAR(scatterers[1].NuclearElasticSlope, 57.69, 0.01);
    EXPECT_EQ(scatterers[2].Density + scatterers[2].NuclearElasticSlope, 0);
}

TEST(Materials, RadiationLengthsInMetresAgreeWithThoseInGrams)
{
    for (const Material& material : Materials()) {
        if (material.IsVacuum()) continue;
        const ScatteringData data = DefaultScatteringData(material, EnergyRange::MeV);
        // Grams per square centimetre divided by grams per cubic centimetre gives centimetres,
        // hence the 100. Vacuum is skipped above because its density of 0 would be the divisor.
        const double metres = data.RadiationLength / data.Density / 100;
        EXPECT_NEAR(metres / material.RadiationLengthMetres, 1, 0.04) << material.Name;  // air's is rounded to 300 m
    }
}

}  // namespace
}  // namespace kesta::test
