/*
 * Checks the list from which a beam particle is chosen, the isotope mass table behind it, and the
 * way from a choice to a BeamParticle. A ParticleChoice starts from a particle and the two user
 * definitions; SelectItem loads an item's defaults, the up and down buttons move charge and
 * neutrons within that item's ranges, and ApplyTo writes the result into a particle. Masses come
 * from the table where it has an entry and are estimated where it has a gap.
 */
#include "core/model/particle_list.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace kesta {
namespace {

const ParticleDefinition User1 = DefaultUserParticle(FirstUserItem);
const ParticleDefinition User2 = DefaultUserParticle(LastUserItem);

// Begins with a default beam particle, so that what a test reads stems from the selected item
// alone.
ParticleChoice Choose(int item)
{
    ParticleChoice choice{BeamParticle{}, User1, User2};
    choice.SelectItem(item);
    return choice;
}

TEST(ParticleList, ListTextsNameTheItemsInOrder)
{
    // An element's item is its atomic number plus 10: phosphorus, 15, is item 25 and uranium, 92,
    // is item 102.
    const std::pair<int, std::string_view> texts[] = {
        {1, "001  proton"}, {2, "002  electron"}, {8, "008  muon-"}, {9, "009  User 1"}, {10, "010  User 2"},
        {11, "011  H"},     {25, "025   P"},      {33, "033   V"},   {96, "096  Em"},    {102, "102  U"},
    };
    for (const auto& [item, text] : texts) EXPECT_EQ(ParticleListText(item, User1, User2), text);
    // The text of a user item follows the definition passed in, not a fixed name.
    EXPECT_EQ(ParticleListText(9, {"Ion X", 10, 3, 5}, User2), "009  Ion X");
}

TEST(ParticleList, TheMassTableHoldsEveryOfferedIsotope)
{
    // Indices count from 1, and the heaviest isotope of the last element closes the table. A row
    // added or lost anywhere before it shifts this 1133.
    EXPECT_EQ(IsotopeIndex(1, 0), 1);
    EXPECT_EQ(IsotopeIndex(92, IsotopeNeutronRange(92).Largest), 1133);
    EXPECT_EQ(std::ranges::count(IsotopeMassExcessTable, NoMassExcess), 17);

    struct Telling {
        int Z, A;
        double Excess;
    };
    const Telling telling[] = {{1, 1, 7.289},     {1, 2, 13.136},     {1, 3, 14.95},     {2, 3, 14.9313},
                               {2, 4, 2.4248},    {3, 6, 14.088},     {6, 12, 0},        {8, 16, -4.7466},
                               {26, 56, -60.605}, {54, 132, -89.272}, {82, 208, -21.75}, {92, 238, 47.33}};
    // The table is addressed by neutron number, so the mass number A of each row is turned into A
    // − Z.
    for (const auto& [z, a, excess] : telling) EXPECT_EQ(IsotopeMassExcess(z, a - z), excess) << z << " " << a;
    const std::pair<int, int> gaps[] = {{4, 8}, {5, 9}, {18, 34}, {41, 92}, {67, 157}, {86, 214}, {87, 217}};
    for (const auto& [z, a] : gaps) EXPECT_EQ(IsotopeMassExcess(z, a - z), NoMassExcess) << z << " " << a;

    // Every tabulated nucleus is bound, by between 1 and 9 MeV for each nucleon beyond the lightest ones.
    constexpr double HydrogenExcess = 7.289, NeutronExcess = 8.0713;
    for (int z = 1; z <= LastElement; ++z) {
        const IsotopeRange range = IsotopeNeutronRange(z);
        EXPECT_LE(range.Smallest, range.Default);
        EXPECT_LE(range.Default, range.Largest);
        for (int n = range.Smallest; n <= range.Largest; ++n) {
            const double excess = IsotopeMassExcess(z, n);
            if (excess == NoMassExcess || z + n < 12) continue;
            // Binding energy per nucleon in MeV, from the masses of the free hydrogen atoms and
            // neutrons less that of the nucleus. Carbon 12 gives (6 × 7.289 + 6 × 8.0713 − 0) / 12
            // = 7.68. A mistyped or shifted table entry tends to leave the bounds below.
            const double binding = (z * HydrogenExcess + n * NeutronExcess - excess) / (z + n);
            EXPECT_GT(binding, 5) << z << " " << n;
            EXPECT_LT(binding, 9) << z << " " << n;
        }
    }
}

TEST(ParticleList, AnElementComesFullyStrippedInItsDefaultIsotope)
{
    const ParticleChoice iron = Choose(36);
    EXPECT_EQ(iron.ChargeState(), 26);
    EXPECT_EQ(iron.NeutronNumber(), 30);
    // The tabulated excess of −60.605 MeV counts in GeV here, and belongs to the neutral atom; the
    // 26 electrons are taken off for the bare nucleus.
    EXPECT_NEAR(iron.RestMass(), -0.060605 + 56 * AtomicMassUnit - 26 * ElectronMass, 1e-12);
    EXPECT_FALSE(iron.Estimated());
    EXPECT_EQ(iron.Name(), "  56Fe26+");

    // The mass number fills four places and the charge two. Phosphorus carries a blank before its
    // letter, as in its list text, while carbon and hydrogen do not.
    EXPECT_EQ(ComposeIonName(6, 6, 6), "  12C 6+");
    EXPECT_EQ(ComposeIonName(15, 16, 15), "  31 P15+");
    EXPECT_EQ(ComposeIonName(1, 0, -1), "   1H 1-");
}

TEST(ParticleList, ButtonsStepWithinTheElementsRanges)
{
    // Hydrogen offers −1 and +1, helium +1 and +2: the charge skips 0 and stops at the ends.
    ParticleChoice hydrogen = Choose(11);
    hydrogen.ChargeDown();
    EXPECT_EQ(hydrogen.ChargeState(), -1);
    hydrogen.ChargeDown();
    EXPECT_EQ(hydrogen.ChargeState(), -1);
    EXPECT_EQ(hydrogen.Name(), "   1H 1-");
    hydrogen.ChargeUp();
    hydrogen.ChargeUp();
    EXPECT_EQ(hydrogen.ChargeState(), 1);

    ParticleChoice helium = Choose(12);
    helium.ChargeDown();
    helium.ChargeDown();
    EXPECT_EQ(helium.ChargeState(), 1);

    // Beryllium 8 has no tabulated mass and gets an estimate.
    ParticleChoice beryllium = Choose(14);
    EXPECT_EQ(beryllium.NeutronNumber(), 5);
    beryllium.NeutronDown();
    EXPECT_TRUE(beryllium.Estimated());
    EXPECT_NEAR(beryllium.RestMass(), 7.487216, 1e-6);
    // From 4 neutrons the first press reaches 3, the smallest number offered, and the other four
    // change nothing. One press up then lands on the gap at 4 again, so the estimate has to come
    // and go with the neutron number.
    for (int k = 0; k < 5; ++k) beryllium.NeutronDown();
    EXPECT_EQ(beryllium.NeutronNumber(), 3);
    EXPECT_FALSE(beryllium.Estimated());
    beryllium.NeutronUp();
    EXPECT_TRUE(beryllium.Estimated());

    // Named particles have one charge state and one isotope.
    ParticleChoice deuteron = Choose(5);
    deuteron.ChargeDown();
    deuteron.NeutronUp();
    EXPECT_EQ(deuteron.ChargeState(), 1);
    EXPECT_EQ(deuteron.NeutronNumber(), 1);
    EXPECT_EQ(deuteron.Name(), "deuteron");
}

TEST(ParticleList, AChoiceBecomesTheBeamParticle)
{
    const ParticleDefinition user{"Ion X", 10.5, 3, 5};
    ParticleChoice choice{BeamParticle{}, user, User2};
    choice.SelectItem(9);
    BeamParticle particle;
    choice.ApplyTo(particle);
    EXPECT_EQ(particle.ParticleName, "Ion X");
    EXPECT_EQ(particle.RestMass, 10.5);
    EXPECT_EQ(particle.ChargeState, 3);
    EXPECT_EQ(particle.NeutronNumber, 5);
    EXPECT_EQ(particle.ParticleItem, 9);
    // A user particle counts as one nucleon, although its charge of 3 and 5 neutrons would add up
    // to 8.
    EXPECT_EQ(NucleonCount(particle), 1);

    // The same particle is written again, so values of the user ion left behind would show.
    choice.SelectItem(2);
    choice.ApplyTo(particle);
    EXPECT_EQ(particle.RestMass, 0.000511004);  // the full mass, not the six decimals on show
    EXPECT_EQ(particle.ChargeState, -1);

    // A choice starts from the particle as it is, with the ranges of its item.
    const BeamParticle carbon{"  12C 5+", 16, 11.17, 5, 6, 0.2};
    ParticleChoice again{carbon, User1, User2};
    EXPECT_EQ(again.ChargeState(), 5);
    EXPECT_EQ(again.Name(), "  12C 5+");
    again.ChargeUp();
    EXPECT_EQ(again.Name(), "  12C 6+");
    again.ChargeUp();
    EXPECT_EQ(again.ChargeState(), 6);
}

}  // namespace
}  // namespace kesta
