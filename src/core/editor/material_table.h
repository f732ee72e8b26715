#pragma once

#include <span>

#include "core/model/unit_tables.h"

namespace kesta {

/// The values of a scatterer that the user may edit. A length of zero switches its process off.
struct ScatteringData {
    double Density = 0;          ///< [g/cm³]
    double RadiationLength = 0;  ///< [g/cm²]
    double CollisionLength = 0;  ///< [g/cm²]
    double InelasticLength = 0;  ///< [g/cm²]

    bool operator==(const ScatteringData&) const = default;
};

struct Material {
    std::string_view Symbol;
    std::string_view Name;
    int AtomicNumber;
    double AtomicMass;
    double RadiationLengthMetres;
    ScatteringData GeVDefaults;     ///< for protons
    double MeVRadiationLength = 0;  ///< where it differs from the GeV value

    bool IsVacuum() const { return AtomicNumber == 0; }
};

enum class EnergyRange { MeV, GeV };

std::span<const Material> Materials();

/// Null if no material has that name.
const Material* FindMaterial(std::string_view name);

/// Protons below 1 GeV are all taken to get through, so the MeV defaults have no inelastic length.
ScatteringData DefaultScatteringData(const Material& material, EnergyRange range);

/// Gives a scatterer the name of a material and the data that the user cannot edit.
void SetMaterial(ScattererRecord& scatterer, const Material& material);

}  // namespace kesta
