/*
 * Holds a constant list of materials and turns its entries into scatterer data. Editable values
 * leave through DefaultScatteringData as a copy, while SetMaterial writes the fixed ones straight
 * into a record. FindMaterial points into the list itself, so its result stays valid for the whole
 * run.
 */
#include "core/editor/material_table.h"

#include <cmath>

#include "base/text.h"

namespace kesta {
namespace {

constexpr Material MaterialTable[] = {
    {"Fe", "Iron", 26, 55.85, 0.0176, {7.873, 13.84, 83.3, 131.9}},
    {"W", "Tungsten", 74, 183.85, 0.0035, {19.254, 6.76, 110.3, 185.1}},
    {"Pb", "Lead", 82, 207.19, 0.0056, {11.343, 6.37, 116.2, 193.7}},
    {"Cu", "Copper", 29, 63.54, 0.0144, {8.933, 12.86, 85.6, 134.9}},
    {"Be", "Beryllium", 4, 9.012, 0.3531, {1.846, 65.19, 55.8, 75.2}},
    {"Al", "Aluminium", 13, 26.98, 0.089, {2.698, 24.01, 70.6, 106.4}},
    {"Au", "Gold", 79, 196.97, 0.00335, {19.281, 6.459, 114.72, 185.10}, 6.461},
    {"C", "Carbon", 6, 12.01, 0.1884, {2.266, 42.70, 60.2, 86.3}},
    {"Air", "Air", 7, 14.01, 300, {0.001184, 36.66, 62.0, 90.0}},
    {"Lucite", "Lucite", 6, 12.58, 0.3436, {1.18, 40.55, 59.2, 83.6}},
    {"Water", "Water", 3, 5.68, 0.3615, {0.998, 36.08, 61.1, 84.9}},
    {"Vacuum", "Vacuum", 0, 0, 1e12, {}},
};

}  // namespace

std::span<const Material> Materials()
{
    return MaterialTable;
}

const Material* FindMaterial(std::string_view name)
{
    // Compares full names with regard to case: "Iron" is found, the symbol "Fe" is not.
    const auto found = std::ranges::find(MaterialTable, Trim(name), &Material::Name);
    return found == std::end(MaterialTable) ? nullptr : found;
}

ScatteringData DefaultScatteringData(const Material& material, EnergyRange range)
{
    ScatteringData data = material.GeVDefaults;
    if (range == EnergyRange::MeV) {
        data.InelasticLength = 0;
        // Gold goes from 6.459 to 6.461 here; iron has no MeV value of its own and keeps 13.84.
        if (material.MeVRadiationLength > 0) data.RadiationLength = material.MeVRadiationLength;
    }
    return data;
}

void SetMaterial(ScattererRecord& scatterer, const Material& material)
{
    scatterer.MaterialName = material.Name;
    scatterer.AtomicNumber = material.AtomicNumber;
    scatterer.AtomicMass = material.AtomicMass;
    scatterer.RadiationLengthMetres = material.RadiationLengthMetres;
    // Beryllium, with a mass of 9.012, gets about 47.6; vacuum gets 0.
    scatterer.NuclearElasticSlope = 11 * std::pow(material.AtomicMass, 0.666667);
}

}  // namespace kesta
