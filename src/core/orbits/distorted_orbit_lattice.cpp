#include "core/orbits/distorted_orbit_lattice.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/optics/orbit_point.h"
#include "core/optics/special_functions.h"

namespace kesta {
namespace {

/// The number written in five characters with "%" for the leading blanks, and a two-letter code: "%%%12HK".
NameText PseudoUnitName(int number, std::string_view code)
{
    std::string digits = std::to_string(number);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '%');
    return NameText{digits + std::string{code}};
}

std::string_view CodeOf(const NameText& name)
{
    const std::string_view text = name.View();
    return text.size() >= 7 ? text.substr(5, 2) : std::string_view{};
}

/// The working copy of the lattice, indexed from 1 like the arrays, that grows as units are inserted.
class Units {
public:
    explicit Units(const Model& model) : blank_{BlankUnit(model.Settings)}
    {
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            units_.push_back(GetUnit(model.Lattice, k));
            kicks_.push_back(model.Orbit.KickArray[k]);
        }
    }

    int Count() const { return static_cast<int>(units_.size()); }
    Unit& operator[](int k) { return units_[k - 1]; }
    Kick& KickAt(int k) { return kicks_[k - 1]; }

    /// Makes room for `count` empty units in front of unit k, which become k .. k + count − 1.
    void InsertBefore(int k, int count)
    {
        units_.insert(units_.begin() + (k - 1), count, blank_);
        kicks_.insert(kicks_.begin() + (k - 1), count, Kick{});
    }

    void MakePseudoUnit(int k, int order, int number, std::string_view code)
    {
        Unit& unit = (*this)[k];
        unit = blank_;
        unit.UnitType = UnitKind::Multipole;
        unit.MultipoleOrder = order;
        unit.UnitName = PseudoUnitName(number, code);
    }

    void StoreIn(Model& model) const
    {
        SetUnits(model.Lattice, units_, blank_);
        model.Orbit.KickArray.Fill({});
        for (int k = 1; k <= Count(); ++k) model.Orbit.KickArray[k] = kicks_[k - 1];
    }

private:
    Unit blank_;
    std::vector<Unit> units_;
    std::vector<Kick> kicks_;
};

constexpr int MaxBeforePair = MaxUnits - 3;       // 4998: one or two more units still fit
constexpr int MaxBeforeMultipole = MaxUnits - 5;  // 4996: five more still fit

bool HasFringeUnits(const Unit& unit)
{
    const UnitKind kind = unit.Kind();
    return unit.QuadGradient != 0 && (kind == UnitKind::Quadrupole || IsBend(kind));
}

}  // namespace

InsertionStatus InsertOrbitPseudoUnits(Model& model, bool insertKicks)
{
    Units units{model};
    const auto finish = [&](InsertionStatus status) {
        units.StoreIn(model);
        return status;
    };

    if (insertKicks) {
        for (int i = 1; i <= units.Count(); ++i) {
            const Kick kick = units.KickAt(i);
            if (kick.H == 0 && kick.V == 0) continue;
            if (units.Count() > MaxBeforePair) return finish(InsertionStatus::NoRoomForPair);
            units.InsertBefore(i, 2);
            units.MakePseudoUnit(i, 1, i + 2, "HK");
            units.MakePseudoUnit(i + 1, -1, i + 2, "VK");
            units[i].MultipoleStrength = kick.H;
            units[i + 1].MultipoleStrength = kick.V;
            units.KickAt(i + 2) = {};
            i += 2;
        }
    }

    static constexpr std::string_view FeedDownCodes[] = {"VB", "HB", "QU", "SX", "OC"};
    static constexpr int FeedDownOrders[] = {-1, 1, 2, 3, 4};
    for (int i = 1; i <= units.Count(); ++i) {
        const UnitKind kind = units[i].Kind();
        int count = 0;
        if (kind == UnitKind::ThinQuadrupole) {
            if (units.Count() > MaxBeforePair) return finish(InsertionStatus::NoRoomForPair);
            count = 2;
        } else if (kind == UnitKind::Multipole) {
            if (units.Count() > MaxBeforeMultipole) return finish(InsertionStatus::NoRoomForMultipole);
            const int order = units[i].MultipoleOrder;
            if (order >= 2 && order <= 5) count = order;
        }
        if (count == 0) continue;
        units.InsertBefore(i + 1, count);
        for (int j = 0; j < count; ++j) units.MakePseudoUnit(i + 1 + j, FeedDownOrders[j], i, FeedDownCodes[j]);
        i += count;
    }

    if (Includes(model.Options.FringeFieldModel, FringeFieldModel::Quadrupole)) {
        const bool ring = model.State.ModeName == Mode::Ring;
        const TypeKeyword drift{UnitKind::Drift};
        for (int i = 1; i <= units.Count(); ++i) {
            if (!HasFringeUnits(units[i])) continue;
            if (units.Count() > MaxBeforePair) return finish(InsertionStatus::NoRoomForPair);
            const TypeKeyword before = i > 1 ? units[i - 1].UnitType : ring ? units[units.Count()].UnitType : drift;
            if (!(before == units[i].UnitType)) {
                units.InsertBefore(i, 1);
                units.MakePseudoUnit(i, 2, i + 1, "EN");
                ++i;
            }
            const int n = units.Count();
            const TypeKeyword after = i < n ? units[i + 1].UnitType : ring ? units[1].UnitType : drift;
            if (!(after == units[i].UnitType)) {
                units.InsertBefore(i + 1, 1);
                units.MakePseudoUnit(i + 1, 2, i, "EX");
                ++i;
            }
        }
    }
    return finish(InsertionStatus::Done);
}

void BuildDistortedOrbitLattice(Model& model)
{
    Lattice& lattice = model.Lattice;
    const Orbit& orbit = model.Orbit;
    const int n = lattice.UnitCount;
    const double scale = 1 / (1 + model.Beam.MomentumDeviation);
    std::vector<Vector3> points;  // element k − 1 at the entry of unit k, all of the lattice found on entry
    for (int k = 1; k <= n + 1; ++k) points.push_back(ComputeOrbitPointInSpace(model, k).Position);

    const auto x = [&](int k) { return orbit.OrbitX[k].Position; };
    const auto xp = [&](int k) { return orbit.OrbitX[k].Angle; };
    const auto zp = [&](int k) { return orbit.OrbitZ[k].Angle; };
    UnitArray<double>& s = lattice.MultipoleStrength;
    UnitArray<double>& k1 = lattice.QuadGradient;

    for (int i = 1; i <= n; ++i) {
        const Vector3 chordVector = points[i] - points[i - 1];
        const double d = lattice.UnitLength[i] > 0 ? Norm(chordVector) : 0;
        const std::string_view code = CodeOf(lattice.UnitName[i]);
        const int order = lattice.MultipoleOrder[i];
        switch (lattice.Kind(i)) {
            case UnitKind::ThinQuadrupole: lattice.ThinQuadStrength[i] *= scale; continue;
            case UnitKind::Multipole:
                switch (order) {
                    case -1: s[i] = code == "VB" && i > 1 ? zp(i) - zp(i - 1) : s[i] * scale; continue;
                    case 1: s[i] = code == "HB" && i > 2 ? xp(i) - xp(i - 2) : s[i] * scale; continue;
                    case 2:
                        if (code == "QU" && i > 3) {
                            const int p = i - 3, parent = lattice.MultipoleOrder[p];
                            if (parent == 3) s[i] = x(p) * s[p];
                            if (parent == 4) s[i] = 0.5 * x(p) * x(p) * s[p];
                            if (parent == 5) s[i] = 0.16666 * x(p) * x(p) * x(p) * s[p];
                        } else {
                            s[i] *= scale;
                        }
                        if (code == "EN" && i < n) s[i] = (k1[i + 1] * 0.25) * ((xp(i + 1) * 2) * x(i + 1));
                        if (code == "EX" && i > 1) s[i] = (k1[i - 1] * -0.25) * ((xp(i - 1) * 2) * x(i - 1));
                        continue;
                    case 3:
                        if (code == "SX" && i > 4) {
                            const int p = i - 4, parent = lattice.MultipoleOrder[p];
                            if (parent == 4) s[i] = x(p) * s[p];
                            if (parent == 5) s[i] = 0.5 * x(p) * x(p) * s[p];
                        } else {
                            s[i] *= scale;
                        }
                        continue;
                    case 4: s[i] = code == "OC" && i > 5 ? x(i - 5) * s[i - 5] : s[i] * scale; continue;
                    case 5: s[i] *= scale; continue;
                    default: lattice.UnitLength[i] = d; continue;  // skew multipoles
                }
            case UnitKind::Drift:
            case UnitKind::SkewQuadrupole:
            case UnitKind::Solenoid:
            case UnitKind::HPickup:
            case UnitKind::VPickup:
            case UnitKind::HVPickup:
            case UnitKind::HCorrector:
            case UnitKind::VCorrector:
            case UnitKind::HVCorrector:
            case UnitKind::Marker: lattice.UnitLength[i] = d; continue;
            default: break;
        }

        // A sector bend along the orbit, bending in one plane only.
        lattice.UnitType[i] = UnitKind::SectorBend;
        double& bendH = lattice.BendAngleH[i];
        double& bendV = lattice.BendAngleV[i];
        bendH -= xp(i + 1) - xp(i);
        bendV += zp(i + 1) - zp(i);
        if (std::abs(bendH) > std::abs(bendV)) {
            bendV = 0;
        } else {
            bendH = 0;
        }
        const double theta = bendH != 0 ? bendH : bendV;
        const double length = d / SinOverArg(theta / 2);
        lattice.UnitLength[i] = length;
        const double mean = length > 0 ? HermiteIntegral({x(i), xp(i)}, {x(i + 1), xp(i + 1)}, length) / length : x(i);
        k1[i] = (k1[i] + lattice.SextupoleStrength[i] * mean) * scale;
        lattice.SextupoleStrength[i] *= scale;
        if (bendH > 0) {
            lattice.EdgeAngle1[i] += xp(i);
            lattice.EdgeAngle2[i] -= xp(i + 1);
        } else if (bendH < 0) {
            lattice.EdgeAngle1[i] -= xp(i);
            lattice.EdgeAngle2[i] += xp(i + 1);
        } else if (bendV > 0) {
            lattice.EdgeAngle1[i] -= zp(i);
            lattice.EdgeAngle2[i] += zp(i + 1);
        } else if (bendV < 0) {
            lattice.EdgeAngle1[i] += zp(i);
            lattice.EdgeAngle2[i] -= zp(i + 1);
        }
    }
    double total = 0;
    for (int i = 1; i <= n; ++i) total += lattice.UnitLength[i];
    lattice.UnitLength[n + 1] = total;
}

void ShiftChamberWallsToOrbit(Model& model)
{
    Lattice& lattice = model.Lattice;
    for (int i = 1; i <= lattice.UnitCount; ++i) {
        const double x = model.Orbit.OrbitX[i].Position, z = model.Orbit.OrbitZ[i].Position;
        lattice.ChamberWallsH[i].Low -= x;
        lattice.ChamberWallsH[i].High -= x;
        lattice.ChamberWallsV[i].Low -= z;
        lattice.ChamberWallsV[i].High -= z;
    }
}

}  // namespace kesta
