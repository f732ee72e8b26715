/*
 * Supplies the particles a beam can consist of and steps through their charge states and isotopes.
 * Fixed tables give the named particles and, for each element, a symbol and a range of neutron
 * numbers; that range also locates an isotope's mass excess, from which the ion's mass follows.
 * `ParticleChoice` works on copies of the beam's values: selecting an item sets its limits first,
 * then charge and neutrons, then mass and name. Steps stay within those limits and recompute mass
 * and name, and nothing reaches the beam before `ApplyTo`.
 */
#include "core/model/particle_list.h"

#include <array>
#include <cstdlib>

#include <fmt/format.h>

namespace kesta {
namespace {

struct NamedItem {
    std::string_view Name;
    // [GeV]
    double RestMass;
    int ChargeState;
    int NeutronNumber;
};

// Item n is entry n - 1, so the order fixes the item numbers. Some masses are sums of others: H
// minus is 0.938255 + 2 × 0.000511004 = 0.939277008, and H2 plus is 2 × 0.938255 + 0.000511004 =
// 1.877021004. A change to the proton or electron mass has to be carried into them.
constexpr std::array<NamedItem, 8> NamedItems{{
    {"proton", 0.938255, 1, 0},
    {"electron", 0.000511004, -1, 0},
    {"H minus", 0.939277008, -1, 0},
    {"H2 plus", 1.877021004, 1, 0},
    {"deuteron", 1.875580996, 1, 1},
    {"tritium", 2.808872996, 1, 2},
    {"muon+", 0.105666, 1, 0},
    {"muon-", 0.105666, -1, 0},
}};

// Two characters each; the one-letter symbols of P, S, K and V stand right-aligned, the others left-aligned.
constexpr std::array<std::string_view, LastElement> Symbols{
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", " P", " S", "Cl", "Ar", " K",
    "Ca", "Sc", "Ti", " V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr",
    "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La",
    "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os",
    "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Em", "Fr", "Ra", "Ac", "Th", "Pa", "U",
};

// Smallest, largest and default neutron number, by atomic number. Carbon, the sixth row, runs from
// 3 to 10 and starts at 6, which is carbon 12. The widths of these ranges also set the positions
// in the mass excess table, so changing one shifts the entries of every heavier element.
constexpr std::array<IsotopeRange, LastElement> Ranges{{
    {0, 2, 0},       {1, 2, 2},       {3, 6, 4},       {3, 8, 5},       {3, 8, 6},       {3, 10, 6},
    {5, 11, 7},      {5, 12, 8},      {8, 13, 10},     {7, 14, 10},     {9, 15, 12},     {8, 16, 12},
    {11, 17, 14},    {11, 18, 14},    {13, 19, 16},    {13, 22, 16},    {15, 23, 18},    {15, 24, 22},
    {18, 26, 20},    {17, 30, 20},    {19, 29, 24},    {19, 29, 26},    {23, 31, 28},    {24, 32, 28},
    {26, 33, 30},    {26, 35, 30},    {27, 35, 32},    {28, 39, 30},    {29, 39, 34},    {30, 42, 34},
    {32, 44, 38},    {33, 46, 42},    {36, 48, 42},    {37, 49, 44},    {39, 52, 44},    {40, 54, 48},
    {43, 55, 48},    {44, 57, 50},    {45, 57, 50},    {46, 57, 50},    {47, 59, 52},    {48, 60, 56},
    {49, 62, 55},    {51, 64, 58},    {52, 65, 58},    {53, 66, 60},    {55, 68, 60},    {56, 71, 66},
    {57, 73, 66},    {61, 78, 70},    {62, 79, 70},    {63, 80, 78},    {67, 83, 74},    {69, 84, 78},
    {70, 85, 78},    {71, 86, 82},    {72, 86, 82},    {74, 88, 82},    {78, 89, 82},    {80, 91, 84},
    {80, 91, 84},    {81, 94, 90},    {81, 96, 90},    {82, 97, 94},    {83, 98, 94},    {84, 100, 98},
    {85, 103, 98},   {93, 104, 98},   {92, 106, 100},  {96, 107, 104},  {96, 108, 104},  {102, 111, 108},
    {103, 113, 108}, {102, 115, 110}, {106, 115, 112}, {105, 119, 116}, {107, 121, 116}, {110, 123, 117},
    {111, 122, 118}, {112, 126, 122}, {114, 129, 124}, {116, 132, 126}, {116, 132, 126}, {116, 134, 125},
    {117, 134, 125}, {124, 136, 125}, {123, 136, 136}, {131, 140, 138}, {133, 140, 138}, {133, 144, 142},
    {135, 144, 140}, {135, 148, 143},
}};

/// The noble gases do not hold an extra electron.
constexpr bool OffersNegativeIon(int atomicNumber)
{
    switch (atomicNumber) {
        case 2:
        case 10:
        case 18:
        case 36:
        case 54:
        case 86: return false;
        default: return true;
    }
}

}  // namespace

ParticleDefinition DefaultUserParticle(int userItem)
{
    // Until it is defined, a user particle is a proton under another name.
    return {userItem == FirstUserItem ? "User 1" : "User 2", NamedItems[0].RestMass, 1, 0};
}

ParticleDefinition NamedParticle(int item)
{
    const NamedItem& named = NamedItems.at(item - 1);
    return {named.Name, named.RestMass, named.ChargeState, named.NeutronNumber};
}

std::string_view ElementSymbolText(int atomicNumber)
{
    return Symbols.at(atomicNumber - 1);
}

std::string ParticleListText(int item, const ParticleDefinition& user1, const ParticleDefinition& user2)
{
    // The view may point into `user1` or `user2`; the text is composed before the function
    // returns, so it does not outlive them.
    std::string_view name;
    if (item <= static_cast<int>(NamedItems.size()))
        name = NamedItems.at(item - 1).Name;
    else if (item == FirstUserItem)
        name = user1.Name;
    else if (item == LastUserItem)
        name = user2.Name;
    else
        name = ElementSymbolText(AtomicNumberOfItem(item));
    return fmt::format("{:03}  {}", item, name);
}

IsotopeRange IsotopeNeutronRange(int atomicNumber)
{
    return Ranges.at(atomicNumber - 1);
}

// Counts isotopes from 1 through all lighter elements. Hydrogen's range 0 to 2 takes indices 1 to
// 3, so helium with 2 neutrons gets 3 + 2 - 1 + 1 = 5. The neutron number must lie in the
// element's range: helium with 3 would give 6, which belongs to lithium.
int IsotopeIndex(int atomicNumber, int neutronNumber)
{
    int index = 0;
    for (int z = 1; z < atomicNumber; ++z) index += Ranges[z - 1].Largest - Ranges[z - 1].Smallest + 1;
    return index + neutronNumber - IsotopeNeutronRange(atomicNumber).Smallest + 1;
}

double IsotopeMassExcess(int atomicNumber, int neutronNumber)
{
    return IsotopeMassExcessTable.at(IsotopeIndex(atomicNumber, neutronNumber) - 1);
}

IonMass ComputeIonMass(int atomicNumber, int neutronNumber, int chargeState)
{
    const double excess = IsotopeMassExcess(atomicNumber, neutronNumber);
    // The masses below are those of neutral atoms, so a positive ion loses one electron mass per
    // charge; for charge -1 the product is negative and the subtraction adds one.
    const double electrons = chargeState * ElectronMass;
    // An exact comparison works here because the marker is a stored constant, not a computed
    // value.
    if (excess == NoMassExcess) {
        // A hydrogen atom for each proton and a neutron's share of the binding for each neutron.
        return {atomicNumber * 0.938766004 + neutronNumber * 0.933549 - electrons, true};
    }
    // The excess is tabulated in thousandths of the unit of the masses, hence the factor 0.001.
    return {excess * 0.001 + (atomicNumber + neutronNumber) * AtomicMassUnit - electrons, false};
}

std::string ComposeIonName(int atomicNumber, int neutronNumber, int chargeState)
{
    // Mass number, symbol, charge and sign: helium with 2 neutrons and charge 2 gives "   4He 2+",
    // with three leading spaces.
    std::string name = fmt::format("{:4}{}{:2}{}", atomicNumber + neutronNumber, ElementSymbolText(atomicNumber),
                                   std::abs(chargeState), chargeState > 0 ? '+' : '-');
    return name.substr(0, 14);
}

ParticleChoice::ParticleChoice(const BeamParticle& particle, const ParticleDefinition& user1,
                               const ParticleDefinition& user2)
    : user_{user1, user2},
      item_{particle.ParticleItem},
      chargeState_{particle.ChargeState},
      neutronNumber_{particle.NeutronNumber},
      mass_{particle.RestMass},
      name_{particle.ParticleName.View()}
{
    // An unknown item falls back to the proton and replaces all that was copied. A known one only
    // gets its limits, so the beam's own mass and name stand until a selection or step calls
    // `Update`.
    if (item_ < 1 || item_ > ParticleItemCount)
        SelectItem(1);
    else
        SetRange();
}

const ParticleDefinition& ParticleChoice::UserParticle(int userItem) const
{
    return user_[userItem == FirstUserItem ? 0 : 1];
}

// Sets the limits only and leaves the current charge and neutron number as they are.
void ParticleChoice::SetRange()
{
    if (IsIonItem(item_)) {
        const int z = AtomicNumberOfItem(item_);
        const IsotopeRange range = IsotopeNeutronRange(z);
        maxCharge_ = z;
        minCharge_ = OffersNegativeIon(z) ? -1 : 1;
        smallestNeutrons_ = range.Smallest;
        largestNeutrons_ = range.Largest;
        return;
    }
    const ParticleDefinition definition = item_ >= FirstUserItem ? UserParticle(item_) : NamedParticle(item_);
    // Equal limits make every charge or neutron step from these values return without effect.
    minCharge_ = maxCharge_ = definition.ChargeState;
    smallestNeutrons_ = largestNeutrons_ = definition.NeutronNumber;
}

// An ion starts fully stripped with its default isotope: carbon gets charge 6 and 6 neutrons.
// `SetRange` has to run first, since the charge and the neutrons of the other items are read from
// the limits.
void ParticleChoice::SelectItem(int item)
{
    item_ = item;
    SetRange();
    chargeState_ = maxCharge_;
    neutronNumber_ = IsIonItem(item) ? IsotopeNeutronRange(AtomicNumberOfItem(item)).Default : smallestNeutrons_;
    // `Update` sets this flag for ions only; without the reset, a named particle chosen after an
    // estimated ion would still count as estimated.
    estimated_ = false;
    Update();
}

void ParticleChoice::Update()
{
    if (IsIonItem(item_)) {
        const int z = AtomicNumberOfItem(item_);
        const IonMass ion = ComputeIonMass(z, neutronNumber_, chargeState_);
        mass_ = ion.RestMass;
        estimated_ = ion.Estimated;
        name_ = ComposeIonName(z, neutronNumber_, chargeState_);
        return;
    }
    const ParticleDefinition definition = item_ >= FirstUserItem ? UserParticle(item_) : NamedParticle(item_);
    mass_ = definition.RestMass;
    name_ = definition.Name.String();
}

void ParticleChoice::ChargeUp()
{
    if (chargeState_ >= maxCharge_) return;
    // There is no neutral state, so the step from -1 goes to 1.
    chargeState_ = chargeState_ == -1 ? 1 : chargeState_ + 1;
    Update();
}

void ParticleChoice::ChargeDown()
{
    if (chargeState_ <= minCharge_) return;
    // Goes from 1 to -1 past zero. Helium never gets here at charge 1, since its lower limit is 1
    // and the check above returns.
    chargeState_ = chargeState_ == 1 ? -1 : chargeState_ - 1;
    Update();
}

void ParticleChoice::NeutronUp()
{
    // This stop and the one in `NeutronDown` keep steps inside the range on which `IsotopeIndex`
    // relies.
    if (neutronNumber_ >= largestNeutrons_) return;
    ++neutronNumber_;
    Update();
}

void ParticleChoice::NeutronDown()
{
    if (neutronNumber_ <= smallestNeutrons_) return;
    --neutronNumber_;
    Update();
}

// Writes the five values together, so that mass and name match the charge and neutrons they were
// computed for.
void ParticleChoice::ApplyTo(BeamParticle& particle) const
{
    particle.ParticleItem = item_;
    particle.ChargeState = chargeState_;
    particle.NeutronNumber = neutronNumber_;
    particle.RestMass = mass_;
    particle.ParticleName = name_;
}

}  // namespace kesta
