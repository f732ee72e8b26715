/*
 * Keeps the record of what the program is doing and which results are current. `SetResultValid` is
 * its centre: it takes a set of results from `DisplacedBy` when a flag is set or from
 * `DependentOn` when one is cleared, clears every flag in that set and then writes the result's
 * own flag. The sets are 64-bit masks, so they combine with plain bit operations. The mode and the
 * action code each keep one predecessor, overwritten at every change.
 */
#include "core/model/state.h"

#include <cstdint>
#include <initializer_list>

#include <fmt/format.h>

#include "core/model/model.h"

namespace kesta {
namespace {

using enum Result;

/// Bit k stands for result k.
using ResultSet = std::uint64_t;

// The one is widened before the shift because results 33 and 34 lie beyond the bits of a 32-bit
// int.
constexpr ResultSet Set(std::initializer_list<Result> results)
{
    ResultSet set = 0;
    for (const Result result : results) set |= ResultSet{1} << static_cast<int>(result);
    return set;
}

constexpr ResultSet Everything = ~ResultSet{0};

/// Only one kind of kick is in memory at a time, and new kicks outdate what the old ones caused.
constexpr ResultSet KicksAndTheirEffects =
    Set({DipoleKicks, QuadrupoleKicks, SkewKicks, Trajectory, ClosedOrbit, BetatronModulation, Envelopes});

/// These results take turns in the orbit arrays.
constexpr ResultSet InOrbitArrays =
    Set({Trajectory, ClosedOrbit, BetatronModulation, Envelopes, DistributionTracking, WVectors, DifferenceCoupling,
         MagnetDesign, SumCoupling, DrivingTerms, MeasuredOrbit});

// A set may hold the result itself, as `InOrbitArrays` does for `Trajectory`; the caller therefore
// writes the result's own flag last.
ResultSet DisplacedBy(Result result)
{
    switch (result) {
        case Lattice: return Everything;
        case Twiss: return Set({TengEdwards});
        case TengEdwards: return Set({Twiss});
        case Geometry: return Set({Envelopes, DistributionTracking, DifferenceCoupling, SumCoupling});
        case DipoleKicks:
        case QuadrupoleKicks:
        case SkewKicks: return KicksAndTheirEffects;
        case Trajectory:
        case WVectors:
        case MagnetDesign: return InOrbitArrays;
        case ClosedOrbit:
        case MeasuredOrbit: return InOrbitArrays | Set({QuadrupoleKicks});
        case BetatronModulation: return InOrbitArrays | Set({DipoleKicks});
        // Not symmetric: new envelopes leave a trajectory or orbit standing, but a new trajectory
        // or orbit clears the envelopes.
        case Envelopes: return (InOrbitArrays | Set({Geometry})) & ~Set({Trajectory, ClosedOrbit, MeasuredOrbit});
        case DistributionTracking:
        case DrivingTerms: return InOrbitArrays | Set({Geometry});
        case DifferenceCoupling:
        // The two couplings spare each other, so both can be valid at once.
        case SumCoupling: return (InOrbitArrays | Set({Geometry})) & ~Set({DifferenceCoupling, SumCoupling});
        case CondensedMatrices: return Set({LineTwissInput});
        case LineTwissInput: return Set({CondensedMatrices, CondensedTwiss});
        case OffAxisOrbit: return Set({DistortedOrbit});
        case DistortedOrbit: return Set({OffAxisOrbit});
        default: return 0;
    }
}

// Clearing does not cascade: a flag that falls here does not take its own dependents with it, so a
// set has to name the indirect ones too.
ResultSet DependentOn(Result result)
{
    constexpr ResultSet IndependentOfOptics = Set({Lattice, Matrices, Geometry, DipoleKicks, QuadrupoleKicks});
    switch (result) {
        case Lattice: return Everything;
        case Matrices: return ~IndependentOfOptics;
        case Twiss: return ~(IndependentOfOptics | Set({TengEdwards}));
        default: return 0;
    }
}

}  // namespace

void SetMode(ProgramState& state, Mode mode)
{
    state.PreviousModeName = state.ModeName;
    state.ModeName = mode;
}

void SetActionCode(ProgramState& state, ActionText code)
{
    state.PreviousActionCode = state.ActionCode;
    state.ActionCode = code;
}

bool IsLatticeSaved(const ProgramState& state)
{
    return state.ActionCode == "S" || state.ActionCode == "X";
}

void SetResultValid(Model& model, Result result, bool valid)
{
    ResultFlags& flags = model.State.ResultValid;

    // Computed and measured closed orbits are shown alike but must not be drawn together.
    if (valid && ((result == ClosedOrbit && flags[MeasuredOrbit]) || (result == MeasuredOrbit && flags[ClosedOrbit]))) {
        // Counted before the loop below, because the two orbits displace each other and the old
        // flag would be gone after it.
        ++model.State.Breaks.ClosedOrbitSourceChanges;
    }

    const ResultSet cleared = valid ? DisplacedBy(result) : DependentOn(result);
    // Bit 0 belongs to no result. `Everything` also has bits above `Count`, which the bound keeps
    // away from the flag array.
    for (int index = 1; index <= ResultFlags::Count; ++index) {
        if (cleared >> index & 1) flags[static_cast<Result>(index)] = false;
    }
    // Has to follow the loop: a new `Lattice` displaces `Everything`, itself included.
    flags[result] = valid;
    if (valid && result == CondensedMatrices) flags[CondensedTwiss] = true;
    if (result == Trajectory) model.Orbit.TrackLossSlot = 0;  // a new trajectory; a track that loses it says so
}

std::tm LocalTimeNow()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm now{};
    localtime_r(&seconds, &now);
    return now;
}

void SetLatticeTime(LatticeHeader& header, const std::tm& now)
{
    // Numbers are padded with blanks to two places, so 9:05 gives "   9h 5m  ", which fills the
    // ten characters of `LatticeTime`.
    header.LatticeTime = fmt::format("  {:2}h{:2}m  ", now.tm_hour, now.tm_min);
}

void SetLatticeDate(LatticeHeader& header, const std::tm& now)
{
    // `tm_mon` counts from 0 and `tm_year` from 1900, hence the two additions.
    header.LatticeDate = fmt::format("{:2}/{:2}/{:4}", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
}

}  // namespace kesta
