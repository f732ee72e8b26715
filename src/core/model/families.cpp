#include "core/model/families.h"

#include <memory_resource>
#include <unordered_map>

namespace kesta {
namespace {

void CopyField(Lattice& lattice, UnitField field, int to, int from)
{
    const auto copy = [to, from](auto& array) { array[to] = array[from]; };
    const auto copyWall = [to, from](auto& array, double Walls::*wall) { array[to].*wall = array[from].*wall; };
    switch (field) {
        case UnitField::Name: return copy(lattice.UnitName);
        case UnitField::Type: return copy(lattice.UnitType);
        case UnitField::Length: return copy(lattice.UnitLength);
        case UnitField::BendAngleH: return copy(lattice.BendAngleH);
        case UnitField::BendAngleV: return copy(lattice.BendAngleV);
        case UnitField::EdgeAngle1: return copy(lattice.EdgeAngle1);
        case UnitField::EdgeAngle2: return copy(lattice.EdgeAngle2);
        case UnitField::QuadGradient: return copy(lattice.QuadGradient);
        case UnitField::SextupoleStrength: return copy(lattice.SextupoleStrength);
        case UnitField::ThinQuadStrength: return copy(lattice.ThinQuadStrength);
        case UnitField::MultipoleStrength: return copy(lattice.MultipoleStrength);
        case UnitField::MultipoleOrder: return copy(lattice.MultipoleOrder);
        case UnitField::SkewQuadStrength: return copy(lattice.SkewQuadStrength);
        case UnitField::SolenoidStrength: return copy(lattice.SolenoidStrength);
        case UnitField::SolenoidEntryEnd: return copy(lattice.SolenoidEntryEnd);
        case UnitField::SolenoidExitEnd: return copy(lattice.SolenoidExitEnd);
        case UnitField::InnerWall: return copyWall(lattice.ChamberWallsH, &Walls::Low);
        case UnitField::OuterWall: return copyWall(lattice.ChamberWallsH, &Walls::High);
        case UnitField::LowerWall: return copyWall(lattice.ChamberWallsV, &Walls::Low);
        case UnitField::UpperWall: return copyWall(lattice.ChamberWallsV, &Walls::High);
        case UnitField::ApertureShape: return copy(lattice.ApertureShape);
        case UnitField::MagnetGap: return copy(lattice.MagnetGap);
    }
}

}  // namespace

void CopyUnit(Lattice& lattice, int destination, int source)
{
    SetUnit(lattice, destination, GetUnit(lattice, source));
}

void ClearUnit(Lattice& lattice, int slot, const ProgramSettings& settings)
{
    Unit blank = BlankUnit(settings);
    blank.MagnetGap = 0;
    SetUnit(lattice, slot, blank);
}

void PropagateToSameNamedUnits(Lattice& lattice, int slot, UnitField field)
{
    const NameText name = lattice.UnitName[slot];
    if (name.IsBlank()) return;
    for (int other = MaxUnits; other >= 1; --other) {
        if (other == slot || lattice.UnitName[other] != name) continue;
        if (field == UnitField::Name) return CopyUnit(lattice, slot, other);
        CopyField(lattice, field, other, slot);
    }
}

UnitArray<int> FirstOfFamily(const Lattice& lattice)
{
    UnitArray<int> first;
    std::pmr::monotonic_buffer_resource arena;  // every rebuild of the matrices comes through here
    std::pmr::unordered_map<NameText, int> firstByName{&arena};
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const NameText& name = lattice.UnitName[k];
        first[k] = name.IsBlank() ? k : firstByName.try_emplace(name, k).first->second;
    }
    return first;
}

}  // namespace kesta
