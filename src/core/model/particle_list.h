// The particles that the user can choose for the beam: eight named ones, two of the user's own and the ions of the
// elements from hydrogen to uranium, with the isotopes that each element offers.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/model/beam.h"

namespace kesta {

inline constexpr int ParticleItemCount = 102;
inline constexpr int FirstUserItem = 9;
inline constexpr int LastUserItem = 10;
/// Item 10 + Z is the ion of element Z.
inline constexpr int LastElement = 92;

constexpr bool IsIonItem(int item)
{
    return item > LastUserItem && item <= ParticleItemCount;
}

constexpr int AtomicNumberOfItem(int item)
{
    return item - LastUserItem;
}

// The masses that ion masses are made of [GeV].
inline constexpr double AtomicMassUnit = 0.931478;
inline constexpr double ElectronMass = 0.000511004;

/// A particle that the user defines, or one of the named ones.
struct ParticleDefinition {
    BoundedText<14> Name;
    double RestMass = 0;  ///< [GeV]
    int ChargeState = 1;
    int NeutronNumber = 0;

    bool operator==(const ParticleDefinition&) const = default;
};

/// What the two user-definable particles are until the user defines them.
ParticleDefinition DefaultUserParticle(int userItem);

/// The particle of a named item, 1 to 8.
ParticleDefinition NamedParticle(int item);

/// The text of an item in the list, such as "001  proton", "025   P" or "009  " and the user's name.
std::string ParticleListText(int item, const ParticleDefinition& user1, const ParticleDefinition& user2);

/// The symbol of element Z as the list shows it; P, S, K and V keep a leading blank.
std::string_view ElementSymbolText(int atomicNumber);

/// The neutron numbers that an element offers, and the isotope chosen when the element is.
struct IsotopeRange {
    int Smallest = 0;
    int Largest = 0;
    int Default = 0;
};

IsotopeRange IsotopeNeutronRange(int atomicNumber);

/// Marks an isotope whose mass is not tabulated.
inline constexpr double NoMassExcess = 999999;

/// The atomic mass excess [MeV] of an isotope that the element offers, with carbon 12 at 0; or `NoMassExcess`.
double IsotopeMassExcess(int atomicNumber, int neutronNumber);

/// One entry for each isotope that the list offers, element after element and each by ascending neutron number.
extern const std::array<double, 1133> IsotopeMassExcessTable;

/// The place 1..1133 of an isotope in the table of mass excesses.
int IsotopeIndex(int atomicNumber, int neutronNumber);

/// The rest mass [GeV] of an ion that has lost `chargeState` electrons, and whether it is only an estimate.
struct IonMass {
    double RestMass = 0;
    bool Estimated = false;
};

IonMass ComputeIonMass(int atomicNumber, int neutronNumber, int chargeState);

/// "  12C 6+": the nucleon number in 4 characters, the symbol, the charge's size in 2 and its sign; 14 at most.
std::string ComposeIonName(int atomicNumber, int neutronNumber, int chargeState);

/// The state of a choice in the particle list, and the steps that the dialog's buttons take.
class ParticleChoice {
public:
    /// Starts from the particle in `particle`, with the user's particles as given.
    ParticleChoice(const BeamParticle& particle, const ParticleDefinition& user1, const ParticleDefinition& user2);

    /// Chooses an item with its default charge state and isotope, as a click in the list does.
    void SelectItem(int item);

    void ChargeUp();    ///< skips 0: −1 becomes +1
    void ChargeDown();  ///< +1 becomes −1
    void NeutronUp();
    void NeutronDown();

    int Item() const { return item_; }
    int ChargeState() const { return chargeState_; }
    int NeutronNumber() const { return neutronNumber_; }
    double RestMass() const { return mass_; }
    bool Estimated() const { return estimated_; }
    /// The name of the particle: an ion's composed name, else its list text less the item number.
    const std::string& Name() const { return name_; }
    const ParticleDefinition& UserParticle(int userItem) const;

    /// Writes the choice into the beam particle; the caller recomputes the relativistic data.
    void ApplyTo(BeamParticle& particle) const;

private:
    void SetRange();
    void Update();

    ParticleDefinition user_[2];
    int item_ = 1;
    int chargeState_ = 1, neutronNumber_ = 0;
    int minCharge_ = 1, maxCharge_ = 1;
    int smallestNeutrons_ = 0, largestNeutrons_ = 0;
    double mass_ = 0;
    bool estimated_ = false;
    std::string name_;
};

}  // namespace kesta
