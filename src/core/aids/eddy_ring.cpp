/*
 * Puts the field errors of a machine ramp into the ring as dipole kicks and thin multipoles, and
 * takes them out again. SwitchEddyCurrentsOn sets the beam to the momentum of the moment, writes
 * the ramp into the table, derives strengths for each used entry and rebuilds the lattice with
 * them before it computes the optics. CheckEddyCurrentTable has to pass first, because the switch
 * uses the table's unit indices unchecked. Strengths are computed for the unit an entry points to
 * but handed out by name, so magnets that share a name share them.
 */
#include "core/aids/eddy_ring.h"

#include <cmath>
#include <vector>

#include "core/files/snapshots.h"
#include "core/optics/w_vectors.h"
#include "core/studies/central_optics.h"
#include "core/studies/relativistic_data.h"

namespace kesta {
namespace {

bool IsEddyMagnet(UnitKind kind)
{
    return IsBend(kind) || kind == UnitKind::Quadrupole;
}

/// The bending angle of a dipole in the plane that it bends.
double BendingAngle(const Lattice& lattice, int unit)
{
    return lattice.BendAngleV[unit] == 0 ? lattice.BendAngleH[unit] : lattice.BendAngleV[unit];
}

double Rigidity(const Model& model, double momentum)
{
    // Works on a copy, so asking for the rigidity at another momentum leaves the model's beam
    // alone.
    BeamParticle particle = model.Beam.Particle;
    particle.Momentum = momentum;
    ComputeRelativisticData(particle, EnergyFrom::Momentum, model.Lattice.TotalLength());
    return particle.MagneticRigidity;
}

/// The strengths of one entry's pseudo-units, each half of the magnet's, and the dipole kick at each of its ends.
struct EntryStrengths {
    bool Dipole = false;
    bool Horizontal = true;
    double HalfKick = 0;  ///< D0 [rad]
    double Sextupole = 0, Decapole = 0, Quadrupole = 0, Octupole = 0;
};

EntryStrengths StrengthsOf(const Model& model, int unit, const EddyCurrentRecord& entry, const RampInput& ramp,
                           double rigidity)
{
    const Lattice& lattice = model.Lattice;
    EntryStrengths s;
    s.Dipole = IsBend(lattice.Kind(unit));
    // Only parts with valid data count; an entry with neither gives a profile of zeros.
    const EddyRampMoment moment{.Time = ramp.CalculationTime,
                                .RampUp = ramp.RampUp,
                                .ChamberOn = entry.PipeDataValid,
                                .YokeOn = entry.YokeDataValid};
    const EddyFieldProfile profile = ComputeEddyFieldError(lattice, unit, entry, moment, s.Dipole);
    const double w = EddyChamberAperture(lattice, unit);
    if (s.Dipole) {
        s.Horizontal = lattice.BendAngleV[unit] == 0;
        // The profile is that of a positive field; a magnet of the other sign has the opposite error.
        const double sign = std::copysign(1.0, BendingAngle(lattice, unit));
        const DipoleErrorFit fit = FitDipoleError(profile, w);
        // Half of the integrated error goes to each end of the magnet. Aligned ramps remove this
        // kick and the quadrupole term below, but not the higher multipoles.
        s.HalfKick = ramp.AlignRamps ? 0 : sign * 0.5 * fit.F0 / rigidity;
        s.Sextupole = sign * fit.Sextupole / rigidity;
        // The factors are half of the derivative of each fitted power: x² gives 2/2 = 1, x⁴ gives
        // 24/2 = 12, and for the quadrupole x gives 1/2 and x³ gives 6/2 = 3.
        s.Decapole = sign * 12 * fit.Decapole / rigidity;
    } else {
        // For a gradient of 0 the sign does not matter: both pole fields in the entry are then 0,
        // and so is the error.
        const double sign = std::copysign(1.0, lattice.QuadGradient[unit]);
        const QuadrupoleErrorFit fit = FitQuadrupoleError(profile, w);
        s.Quadrupole = ramp.AlignRamps ? 0 : sign * 0.5 * fit.Gradient / rigidity;
        s.Octupole = sign * 3 * fit.Octupole / rigidity;
    }
    return s;
}

/// Four thin multipoles around every magnet that has an entry: outer order, inner order, the magnet, inner, outer.
void InsertEddyCurrentUnits(Model& model, const std::vector<EntryStrengths>& strengths)
{
    const Unit blank = BlankUnit(model.Settings);
    std::vector<Unit> units;
    std::vector<Kick> kicks;
    units.reserve(model.Lattice.UnitCount + 4 * MaxTableEntries);
    // Adds a unit and an empty kick together: the two lists must stay the same length, since a
    // kick belongs to the unit at the same position.
    const auto pseudo = [&](int entry, std::string_view suffix, int order, double strength) {
        Unit unit = blank;
        unit.UnitName = EddyPseudoUnitName(entry, suffix);
        unit.UnitType = UnitKind::Multipole;
        unit.MultipoleOrder = order;
        unit.MultipoleStrength = strength;
        units.push_back(unit);
        kicks.push_back({});
    };
    for (int p = 1; p <= model.Lattice.UnitCount; ++p) {
        // The same test as in CountEddyCurrentMagnets, whose count decides whether the new units
        // fit; change both together.
        const int entry = IsEddyMagnet(model.Lattice.Kind(p)) ? FindEddyCurrentEntryByName(model, p) : 0;
        const Unit magnet = GetUnit(model.Lattice, p);
        if (entry == 0) {
            units.push_back(magnet);
            kicks.push_back({});
            continue;
        }
        const EntryStrengths& s = strengths[entry];
        const bool dipole = IsBend(magnet.Kind());
        // Around a dipole of entry 7 this gives ~~~7ecDE, ~~~7ecSX, the magnet, ~~~7ecSX,
        // ~~~7ecDE.
        const auto side = [&](bool outer) {
            if (dipole) {
                outer ? pseudo(entry, "ecDE", 5, s.Decapole) : pseudo(entry, "ecSX", 3, s.Sextupole);
            } else {
                outer ? pseudo(entry, "ecOC", 4, s.Octupole) : pseudo(entry, "ecQU", 2, s.Quadrupole);
            }
        };
        side(true);
        side(false);
        // The dipole error acts at the magnet's entry and at its exit, the entry of the unit behind it; a horizontal
        // kick has the opposite sign of the bending angle's change, a vertical one the same.
        Kick entryKick;
        if (dipole)
            KickOf(entryKick, s.Horizontal ? Plane::Horizontal : Plane::Vertical) =
                s.Horizontal ? -s.HalfKick : s.HalfKick;
        units.push_back(magnet);
        kicks.push_back(entryKick);
        // The index of the multipole that the next call adds. That call stores an empty kick for
        // it, so the exit kick can be set only afterwards.
        const std::size_t inner = units.size();
        side(false);
        kicks[inner] = entryKick;
        side(true);
    }
    SetUnits(model.Lattice, units, blank);
    // Kicks are stored by unit position, and the insertion has shifted the positions, so the whole
    // array is cleared before it is refilled. Earlier kicks are not carried over. The list counts
    // from 0, the array from 1.
    model.Orbit.KickArray.Fill({});
    for (int k = 1; k <= std::ssize(kicks); ++k) model.Orbit.KickArray[k] = kicks[k - 1];
}

}  // namespace

double RampLevelAt(const RampInput& ramp)
{
    // For a ramp from 0.1 to 1.0 in 0.5 s, a time of 0.002 s gives a share of 0.004: the level is
    // 0.1036 on the way up and 0.9964 on the way down.
    const double share = ramp.CalculationTime / ramp.RampDuration;
    return ramp.RampUp ? ramp.InjectionLevel + (ramp.ExtractionLevel - ramp.InjectionLevel) * share
                       : ramp.ExtractionLevel + (ramp.InjectionLevel - ramp.ExtractionLevel) * share;
}

EddyTableCheck CheckEddyCurrentTable(const Model& model)
{
    if (!model.State.ResultValid[Result::EddyCurrents]) return EddyTableCheck::NoTimeConstants;
    const auto& table = model.Tables.EddyCurrentTable;
    const Lattice& lattice = model.Lattice;
    for (int k = 1; k <= MaxTableEntries; ++k) {
        const int unit = table[k].UnitIndex;
        if (unit <= 0) continue;
        // The range test comes first, because the kind and the name are read by this index.
        if (unit > lattice.UnitCount || !IsEddyMagnet(lattice.Kind(unit)) ||
            table[k].UnitName != lattice.UnitName[unit]) {
            return EddyTableCheck::Inconsistent;
        }
    }
    // A second pass over the magnets, since several of one name can differ in length and the
    // entry's index leads to only one of them.
    for (int p = 1; p <= lattice.UnitCount; ++p) {
        if (!IsEddyMagnet(lattice.Kind(p))) continue;
        const int k = FindEddyCurrentEntryByName(model, p);
        if (k != 0 && !YokeFitsMagnet(table[k], lattice.UnitLength[p])) return EddyTableCheck::Inconsistent;
    }
    return EddyTableCheck::Ok;
}

int CountEddyCurrentMagnets(const Model& model)
{
    int count = 0;
    for (int p = 1; p <= model.Lattice.UnitCount; ++p) {
        if (IsEddyMagnet(model.Lattice.Kind(p)) && FindEddyCurrentEntryByName(model, p) > 0) ++count;
    }
    return count;
}

double EddyPoleField(const Model& model, int unit, double momentum)
{
    const Lattice& lattice = model.Lattice;
    const double rigidity = Rigidity(model, momentum);
    // B = angle·rigidity/length: 0.1 rad at 10 T·m over 2 m gives 0.5 T. The length must not be 0.
    if (IsBend(lattice.Kind(unit))) return std::abs(BendingAngle(lattice, unit)) * rigidity / lattice.UnitLength[unit];
    return std::abs(lattice.QuadGradient[unit]) * lattice.MagnetGap[unit] * rigidity;
}

EddyOutcome SwitchEddyCurrentsOn(Model& model, Study study, const RampInput& ramp)
{
    // Tested before anything is changed, so this return needs no restoring. Three magnets need
    // room for 12 more units.
    if (model.Lattice.UnitCount + 4 * CountEddyCurrentMagnets(model) > MaxUnits) return EddyOutcome::NoRoom;
    // Copies of what the steps below overwrite, for the way back if the optics fail.
    const Lattice lattice = model.Lattice;
    const auto kicks = model.Orbit.KickArray;
    const BeamParticle particle = model.Beam.Particle;
    const auto table = model.Tables.EddyCurrentTable;
    const ResultFlags valid = model.State.ResultValid;

    // Must precede the strengths, which are divided by the rigidity at the calculation time, not
    // by that at either end of the ramp.
    SetBeamEnergy(model, EnergyFrom::Momentum, RampLevelAt(ramp));
    const double rigidity = model.Beam.Particle.MagneticRigidity;
    // One more than the table, so that strengths share the entry's number; element 0 stays unused.
    std::vector<EntryStrengths> strengths(MaxTableEntries + 1);
    for (int k = 1; k <= MaxTableEntries; ++k) {
        EddyCurrentRecord& entry = model.Tables.EddyCurrentTable[k];
        const int unit = entry.UnitIndex;
        if (unit <= 0) continue;
        // The fields at the two ends of the ramp as they were given: their difference rises for a ramp to a
        // higher extraction level, and falls for one to a lower level.
        entry.RampFieldMin = EddyPoleField(model, unit, ramp.InjectionLevel);
        entry.RampFieldMax = EddyPoleField(model, unit, ramp.ExtractionLevel);
        // The ramp fields and time have to be in the entry before StrengthsOf, which passes it on
        // to the profile calculation.
        entry.RampTime = ramp.RampDuration;
        strengths[k] = StrengthsOf(model, unit, entry, ramp, rigidity);
    }
    InsertEddyCurrentUnits(model, strengths);
    SetResultValid(model, Result::DipoleKicks);
    SetResultValid(model, Result::Matrices);
    if (RecomputeOptics(model, study) != Status::Ok) {
        model.Lattice = lattice;
        model.Orbit.KickArray = kicks;
        model.Beam.Particle = particle;
        // The loop above wrote the ramp into the entries, so the table goes back too, along with
        // the result flags.
        model.Tables.EddyCurrentTable = table;
        model.State.ResultValid = valid;
        // The optics of the ring as it was before, which was stable.
        (void)RecomputeOptics(model, study);
        return EddyOutcome::Unstable;
    }
    SetResultValid(model, Result::Geometry);
    SetResultValid(model, Result::Twiss);
    SaveTempLattice(model, Snapshot::BeforeEddyCurrents);
    RecordCentralPhaseAdvances(model);
    StoreReferenceTwiss(model);
    // Set only on success; after a failure the option keeps its earlier value.
    model.Options.EddyCurrentsOn = true;
    return EddyOutcome::On;
}

bool SwitchEddyCurrentsOff(Model& model, Study study)
{
    // Cleared before anything can fail, so the option is off even when the function returns false,
    // either because the snapshot does not load or because the optics fail.
    model.Options.EddyCurrentsOn = false;
    if (!LoadTempLattice(model, Snapshot::Study)) return false;
    // The loaded lattice has other unit positions than the one the kicks were set for.
    model.Orbit.KickArray.Fill({});
    SetResultValid(model, Result::DipoleKicks);
    SetResultValid(model, Result::Lattice);
    model.State.LatticeCheckedOk = true;
    model.State.LatticeCompressed = false;
    model.Options.OffAxisOpticsOn = false;
    model.Options.DistortedOrbitOn = false;
    SetResultValid(model, Result::Matrices);
    if (RecomputeOptics(model, study) != Status::Ok) return false;
    SetResultValid(model, Result::Geometry);
    SetResultValid(model, Result::Twiss);
    // The time constants are still in the table, whatever the lattice's reset of the flags did.
    model.State.ResultValid[Result::EddyCurrents] = HasEddyTimeConstants(model.Tables);
    return true;
}

}  // namespace kesta
