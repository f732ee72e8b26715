#include "core/orbits/distorted_orbit_lattice.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/model/unit_kinds.h"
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

/// A unit with its kick, as the insertion passes carry them.
struct Slot {
    Unit Definition;
    Kick Kicks;
};

/// The lattice as a list that each pass of the insertion reads once and writes anew behind it, so that a pass takes
/// linear time however many units it inserts. Indices count from 1 like the arrays.
class Units {
public:
    explicit Units(const Model& model) : blank_{BlankUnit(model.Settings)}
    {
        for (int k = 1; k <= model.Lattice.UnitCount; ++k)
            done_.push_back({GetUnit(model.Lattice, k), model.Orbit.KickArray[k]});
    }

    /// Starts a pass over the units written by the last one.
    void BeginPass()
    {
        pending_.assign(std::make_move_iterator(done_.rbegin()), std::make_move_iterator(done_.rend()));
        done_.clear();
    }
    bool More() const { return !pending_.empty(); }
    /// The units that there would be now: those written and those still to read.
    int Count() const { return static_cast<int>(done_.size() + pending_.size()); }
    /// The index that the next unit written gets.
    int Next() const { return static_cast<int>(done_.size()) + 1; }

    Slot Take()
    {
        Slot slot = std::move(pending_.back());
        pending_.pop_back();
        return slot;
    }
    const Slot* Peek() const { return pending_.empty() ? nullptr : &pending_.back(); }
    const Slot& Written(int k) const { return done_[k - 1]; }
    const Slot& Last() const { return pending_.empty() ? done_.back() : pending_.front(); }

    void Write(Slot slot) { done_.push_back(std::move(slot)); }

    void WritePseudoUnit(int order, int number, std::string_view code, Kick kick = {})
    {
        Unit unit = blank_;
        unit.UnitType = UnitKind::Multipole;
        unit.MultipoleOrder = order;
        unit.UnitName = PseudoUnitName(number, code);
        done_.push_back({unit, kick});
    }

    /// Ends a pass early: the units not read follow unchanged.
    void Abandon()
    {
        while (More()) Write(Take());
    }

    void StoreIn(Model& model) const
    {
        std::vector<Unit> units;
        units.reserve(done_.size());
        for (const Slot& slot : done_) units.push_back(slot.Definition);
        SetUnits(model.Lattice, units, blank_);
        model.Orbit.KickArray.Fill({});
        for (int k = 1; k <= std::ssize(done_); ++k) model.Orbit.KickArray[k] = done_[k - 1].Kicks;
    }

private:
    Unit blank_;
    std::vector<Slot> done_;
    std::vector<Slot> pending_;  // the next unit to read is at the back
};

constexpr int MaxBeforePair = MaxUnits - 3;       // 4998: one or two more units still fit
constexpr int MaxBeforeMultipole = MaxUnits - 5;  // 4996: five more still fit

bool HasFringeUnits(const Unit& unit)
{
    return unit.QuadGradient != 0 && KindUses(unit.Kind(), UnitField::QuadGradient);
}

}  // namespace

InsertionStatus InsertOrbitPseudoUnits(Model& model, Study study, bool insertKicks)
{
    Units units{model};
    const auto stop = [&](InsertionStatus status) {
        units.Abandon();
        units.StoreIn(model);
        return status;
    };

    if (insertKicks) {
        units.BeginPass();
        while (units.More()) {
            Slot slot = units.Take();
            const Kick kick = slot.Kicks;
            if (kick.H != 0 || kick.V != 0) {
                if (units.Count() + 1 > MaxBeforePair) {
                    units.Write(std::move(slot));
                    return stop(InsertionStatus::NoRoomForPair);
                }
                // Until the orbit is known the reference path is the undistorted one: the kick units are thin
                // dipoles of no strength that hold the kicks, which the orbit search gives the particle.
                const int kicked = units.Next() + 2;
                units.WritePseudoUnit(1, kicked, "HK", {kick.H, 0});
                units.WritePseudoUnit(-1, kicked, "VK", {0, kick.V});
                slot.Kicks = {};
            }
            units.Write(std::move(slot));
        }
    }

    static constexpr std::string_view FeedDownCodes[] = {"VB", "HB", "QU", "SX", "OC"};
    static constexpr int FeedDownOrders[] = {-1, 1, 2, 3, 4};
    units.BeginPass();
    while (units.More()) {
        Slot slot = units.Take();
        const UnitKind kind = slot.Definition.Kind();
        int count = 0;
        if (kind == UnitKind::ThinQuadrupole) {
            if (units.Count() + 1 > MaxBeforePair) {
                units.Write(std::move(slot));
                return stop(InsertionStatus::NoRoomForPair);
            }
            count = 2;
        } else if (kind == UnitKind::Multipole) {
            if (units.Count() + 1 > MaxBeforeMultipole) {
                units.Write(std::move(slot));
                return stop(InsertionStatus::NoRoomForMultipole);
            }
            const int order = slot.Definition.MultipoleOrder;
            if (order >= 2 && order <= 5) count = order;
        }
        const int parent = units.Next();
        units.Write(std::move(slot));
        for (int j = 0; j < count; ++j) units.WritePseudoUnit(FeedDownOrders[j], parent, FeedDownCodes[j]);
    }

    if (Includes(model.Options.FringeFieldModel, FringeFieldModel::Quadrupole)) {
        const bool ring = study == Study::Ring;
        const TypeKeyword drift{UnitKind::Drift};
        units.BeginPass();
        while (units.More()) {
            const bool first = units.Next() == 1;
            Slot slot = units.Take();
            if (!HasFringeUnits(slot.Definition)) {
                units.Write(std::move(slot));
                continue;
            }
            if (units.Count() + 1 > MaxBeforePair) {
                units.Write(std::move(slot));
                return stop(InsertionStatus::NoRoomForPair);
            }
            const TypeKeyword type = slot.Definition.UnitType;
            const TypeKeyword before = !first ? units.Written(units.Next() - 1).Definition.UnitType
                                       : ring ? units.Last().Definition.UnitType
                                              : drift;
            if (!(before == type)) units.WritePseudoUnit(2, units.Next() + 1, "EN");
            const int magnet = units.Next();
            units.Write(std::move(slot));
            const Slot* next = units.Peek();
            const TypeKeyword after = next   ? next->Definition.UnitType
                                      : ring ? units.Written(1).Definition.UnitType
                                             : drift;
            if (!(after == type)) units.WritePseudoUnit(2, magnet, "EX");
        }
    }
    units.StoreIn(model);
    return InsertionStatus::Done;
}

void BuildDistortedOrbitLattice(Model& model, Study study)
{
    Lattice& lattice = model.Lattice;
    Orbit& orbit = model.Orbit;
    const int n = lattice.UnitCount;
    const double scale = 1 / (1 + model.Beam.MomentumDeviation);
    std::vector<Vector3> points;  // element k − 1 at the entry of unit k, all of the lattice found on entry
    for (int k = 1; k <= n + 1; ++k) points.push_back(ComputeOrbitPointInSpace(model, study, k).Position);

    const auto x = [&](int k) { return orbit.OrbitX[k].Position; };
    const auto xp = [&](int k) { return orbit.OrbitX[k].Angle; };
    const auto zp = [&](int k) { return orbit.OrbitZ[k].Angle; };
    // The slopes at the exit of unit k, before the kick that the next unit (a kick unit) gives at its entry: the slot
    // behind a unit holds them after that kick, which belongs to the kick unit's bend, not to this unit's.
    const auto xpExit = [&](int k) { return xp(k + 1) - orbit.KickArray[k + 1].H; };
    const auto zpExit = [&](int k) { return zp(k + 1) - orbit.KickArray[k + 1].V; };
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
                    // A thin dipole bends the orbit by its own bend at this momentum and by the kick that it holds,
                    // and the new reference path with it; the kick is then spent.
                    case -1:
                        s[i] = code == "VB" && i > 1 ? zp(i) - zp(i - 1) : s[i] * scale + orbit.KickArray[i].V;
                        orbit.KickArray[i] = {};
                        continue;
                    case 1:
                        s[i] = code == "HB" && i > 2 ? xp(i) - xp(i - 2) : s[i] * scale + orbit.KickArray[i].H;
                        orbit.KickArray[i] = {};
                        continue;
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
            default: break;
        }
        // A unit without field, or one that always couples the planes, is a drift along the orbit here.
        if (Declared(lattice.Kind(i)).FieldFree || AlwaysCouples(lattice.Kind(i))) {
            lattice.UnitLength[i] = d;
            continue;
        }

        // A sector bend along the orbit, bending in one plane only.
        lattice.UnitType[i] = UnitKind::SectorBend;
        double& bendH = lattice.BendAngleH[i];
        double& bendV = lattice.BendAngleV[i];
        bendH -= xpExit(i) - xp(i);
        bendV += zpExit(i) - zp(i);
        if (std::abs(bendH) > std::abs(bendV)) {
            bendV = 0;
        } else {
            bendH = 0;
        }
        const double theta = bendH != 0 ? bendH : bendV;
        const double length = d / SinOverArg(theta / 2);
        lattice.UnitLength[i] = length;
        const double mean = length > 0 ? HermiteIntegral({x(i), xp(i)}, {x(i + 1), xpExit(i)}, length) / length : x(i);
        k1[i] = (k1[i] + lattice.SextupoleStrength[i] * mean) * scale;
        lattice.SextupoleStrength[i] *= scale;
        if (bendH > 0) {
            lattice.EdgeAngle1[i] += xp(i);
            lattice.EdgeAngle2[i] -= xpExit(i);
        } else if (bendH < 0) {
            lattice.EdgeAngle1[i] -= xp(i);
            lattice.EdgeAngle2[i] += xpExit(i);
        } else if (bendV > 0) {
            lattice.EdgeAngle1[i] -= zp(i);
            lattice.EdgeAngle2[i] += zpExit(i);
        } else if (bendV < 0) {
            lattice.EdgeAngle1[i] += zp(i);
            lattice.EdgeAngle2[i] -= zpExit(i);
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
