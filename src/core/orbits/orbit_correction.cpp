/*
 * Compute builds the monitor-by-corrector response matrix, captures the untouched state as
 * solution 0, picks the first correctors and then calls Solve once per corrector count. Solve
 * changes kicks in the model, has ShowOrbit turn them into an orbit, and captures the result. The
 * model is the working memory throughout: Readings, Capture and ShowOrbit use whatever orbit and
 * kicks it holds at that moment, so the order of these steps matters. The vectors codes_ and
 * norms_ and the columns of response_ share one index, that of units_.Correctors, and picks_
 * stores such indices, not unit numbers.
 */
#include "core/orbits/orbit_correction.h"

#include <algorithm>
#include <cmath>

#include "core/model/range_statistics.h"
#include "core/optics/least_squares.h"
#include "core/orbits/closed_orbit.h"

namespace kesta {
namespace {

/// Below any bound that a residual of real orbits reaches [m²].
constexpr double NoResidual = 1e12;

UnitArray<Coordinate>& OrbitOf(Orbit& orbit, Plane plane)
{
    return plane == Plane::Horizontal ? orbit.OrbitX : orbit.OrbitZ;
}

const UnitArray<Coordinate>& OrbitOf(const Orbit& orbit, Plane plane)
{
    return plane == Plane::Horizontal ? orbit.OrbitX : orbit.OrbitZ;
}

}  // namespace

OrbitStatistics CorrectionStatistics(const Model& model, Plane plane, bool measured)
{
    const Lattice& lattice = model.Lattice;
    const int n = lattice.UnitCount;
    if (measured) {
        // The mean is needed first because the rms is taken about it.
        const double mean = PickupOrbitMean(lattice, model.Orbit, plane, 1, n);
        return {.PeakToPeak = PickupOrbitExtremes(lattice, model.Orbit, plane, 1, n).Range(),
                .Mean = mean,
                .Rms = PickupOrbitRms(lattice, model.Orbit, plane, 1, n, mean)};
    }
    const UnitArray<Coordinate>& orbit = OrbitOf(model.Orbit, plane);
    const double mean = ColumnMean(orbit, 1, n, &Coordinate::Position);
    return {.PeakToPeak = ColumnExtremes(orbit, 1, n, &Coordinate::Position).Range(),
            .Mean = mean,
            .Rms = ColumnRms(orbit, 1, n, &Coordinate::Position, mean)};
}

OrbitCorrection::OrbitCorrection(Model& model, Plane plane, CorrectionUnits units, bool measured)
    : model_{model}, plane_{plane}, units_{std::move(units)}, measured_{measured}
{
}

// Takes a snapshot of what the model holds now, so the orbit must already match the kicks when
// this is called.
CorrectionSolution OrbitCorrection::Capture(int correctorCount) const
{
    const int n = model_.Lattice.UnitCount;
    const UnitArray<Coordinate>& orbit = OrbitOf(model_.Orbit, plane_);
    CorrectionSolution solution{.CorrectorCount = correctorCount,
                                .Statistics = CorrectionStatistics(model_, plane_, measured_),
                                .Selected = {}};
    // Picks are translated from corrector indices to lattice unit numbers here.
    for (const int pick : picks_) solution.Selected.push_back(units_.Correctors[pick].Unit);
    // Positions run to n + 1, the end slot, while kicks stop at n. Unit k is element k - 1 in
    // both, which Load and ShowOrbit rely on.
    for (int k = 1; k <= n + 1; ++k) solution.Positions.push_back(orbit[k].Position);
    for (int k = 1; k <= n; ++k) {
        const Kick& kick = model_.Orbit.KickArray[k];
        solution.Kicks.push_back(KickOf(kick, plane_));
    }
    return solution;
}

void OrbitCorrection::Load(int index)
{
    // Before the first solution there is nothing of this correction to put back.
    if (index < 0 || index >= std::ssize(solutions_)) return;
    const CorrectionSolution& solution = solutions_[index];
    UnitArray<Coordinate>& orbit = OrbitOf(model_.Orbit, plane_);
    for (int k = 1; k <= std::ssize(solution.Positions); ++k) {
        orbit[k].Position = solution.Positions[k - 1];
        // Corrected orbits of a measured ring carry no angles, matching what ShowOrbit writes; for
        // solution 0 the angles in memory are left alone.
        if (measured_ && index > 0) orbit[k].Angle = 0;
    }
    for (int k = 1; k <= std::ssize(solution.Kicks); ++k) {
        KickOf(model_.Orbit.KickArray[k], plane_) = solution.Kicks[k - 1];
    }
}

// Reads the orbit now in memory, in the order of units_.Monitors, so that element i belongs to row
// i of response_.
std::vector<double> OrbitCorrection::Readings() const
{
    std::vector<double> readings;
    for (const PickupEntry& monitor : units_.Monitors) {
        readings.push_back(OrbitOf(model_.Orbit, plane_)[monitor.Unit].Position);
    }
    return readings;
}

/// The available corrector that alone fits `readings` best; the lower index wins ties. −1 if there is none.
int OrbitCorrection::PickCorrector(const std::vector<double>& readings)
{
    // A residual that is not below this start value, NaN included, selects nothing, and -1 is
    // returned.
    double best = NoResidual;
    int pick = -1;
    for (int j = 0; j < std::ssize(codes_); ++j) {
        if (codes_[j] != Code::Available && codes_[j] != Code::DiscountUse) continue;
        const auto column = response_.Column(j);
        // Least-squares strength of one corrector, c·r / c·c. With column (1, 2) and readings (2,
        // 4) it is 10 / 5 = 2 and the residual is 0; column (1, 0) also gives 2 but leaves 16, so
        // the first is picked. The norm is above 0 here, since correctors without response were
        // skipped.
        const double strength = DotProduct(column, readings) / norms_[j];
        double residual = 0;
        for (std::size_t i = 0; i < readings.size(); ++i) residual += std::pow(readings[i] - column[i] * strength, 2);
        if (residual < best) best = residual, pick = j;
    }
    if (pick >= 0) {
        // The new code keeps this corrector from being picked again, and the two selected codes
        // remember whether it was a discounted one.
        codes_[pick] = codes_[pick] == Code::Available ? Code::Selected : Code::DiscountUseSelected;
        picks_.push_back(pick);
    }
    return pick;
}

/// The orbit of the kicks in memory or, for a measured orbit, the measured one plus the orbit of the kicks' change.
void OrbitCorrection::ShowOrbit()
{
    const int n = model_.Lattice.UnitCount;
    // Solution 0 must exist by now; Compute captures it before the first Solve.
    const CorrectionSolution& before = solutions_.front();
    UnitArray<Kick> kicks = model_.Orbit.KickArray;
    if (measured_) {
        // Only the change of kicks may act, because the measured orbit already contains the effect
        // of the old ones. A kick going from 1 to 3 mrad enters as 2 mrad.
        for (int k = 1; k <= n; ++k) KickOf(kicks[k], plane_) -= before.Kicks[k - 1];
    }
    UnitArray<Coordinate> x, z;
    // Used without a test because Compute returns early when these optics have no closed orbit;
    // the Twiss data must still allow one when AddCorrector gets here.
    ClosedOrbitOptics::Of(model_.Twiss, n)->FillOrbit(kicks, x, z);
    const UnitArray<Coordinate>& change = plane_ == Plane::Horizontal ? x : z;
    UnitArray<Coordinate>& orbit = OrbitOf(model_.Orbit, plane_);
    for (int k = 1; k <= n + 1; ++k) {
        if (measured_) {
            orbit[k] = {before.Positions[k - 1] + change[k].Position, 0};
        } else {
            orbit[k].Position = change[k].Position;
        }
    }
}

CorrectionStatus OrbitCorrection::Solve(int count, CorrectionMethod method)
{
    // Compute has already picked the first min_ correctors, so only counts beyond that pick one
    // more. It is judged by the orbit in memory, which within Compute's loop is that of the
    // previous solution.
    if (count > min_ && PickCorrector(Readings()) < 0) return CorrectionStatus::NoCorrectorLeft;
    Orbit& orbit = model_.Orbit;
    // A single corrector has a closed formula and needs no matrix fit. Memory still holds the
    // uncorrected state, as count 1 can only be the first solution. The strength is subtracted to
    // cancel the orbit: a strength of 2 on column (1, 2) shifts the readings by (-2, -4).
    if (count == 1) {
        const int pick = picks_.front();
        const std::vector<double> readings = Readings();
        KickOf(orbit.KickArray[units_.Correctors[pick].Unit], plane_) -=
            DotProduct(response_.Column(pick), readings) / norms_[pick];
    } else {
        // Each fit starts again from the uncorrected orbit and kicks, so strengths are totals and
        // not additions to the last solution. This must precede Readings, and it also leaves the
        // original state in memory if the fit fails.
        Load(0);
        std::vector<FitMonitor> monitors;
        const std::vector<double> readings = Readings();
        for (std::size_t i = 0; i < readings.size(); ++i) {
            monitors.push_back({.Reading = readings[i], .SetZero = units_.Monitors[i].Use == PickupUse::SetZero});
        }
        std::vector<FitCorrector> correctors;
        for (std::size_t j = 0; j < codes_.size(); ++j) {
            const double kick = KickOf(orbit.KickArray[units_.Correctors[j].Unit], plane_);
            // Correctors of code DiscountUse are refitted whether picked or not, whereas an
            // Available one stays unused until it is selected.
            const CorrectorState state = [&] {
                switch (codes_[j]) {
                    case Code::Selected: return CorrectorState::Free;
                    case Code::DiscountRemove: return CorrectorState::Fixed;
                    case Code::DiscountUse:
                    case Code::DiscountUseSelected: return CorrectorState::Refitted;
                    default: return CorrectorState::Unused;
                }
            }();
            correctors.push_back({.State = state, .Strength = kick});
        }
        const auto fit = method == CorrectionMethod::Svd
                             ? SolveLeastSquaresSvd(response_, monitors, correctors)
                             : SolveLeastSquaresGaussJordan(response_, monitors, correctors);
        if (!fit) return CorrectionStatus::Failed;
        for (std::size_t j = 0; j < codes_.size(); ++j) {
            const CorrectorState state = correctors[j].State;
            // Fixed and unused correctors keep the kicks that Load(0) put back.
            if (state == CorrectorState::Free || state == CorrectorState::Refitted) {
                KickOf(orbit.KickArray[units_.Correctors[j].Unit], plane_) -= fit->Strengths[j];
            }
        }
    }
    // The orbit has to be updated before Capture, which takes positions and statistics from
    // memory.
    ShowOrbit();
    solutions_.push_back(Capture(count));
    return CorrectionStatus::Ok;
}

CorrectionStatus OrbitCorrection::Compute(int minimum, int maximum, CorrectionMethod method)
{
    // Cleared before any test, so an early return leaves computed_ false and no solutions of an
    // earlier call.
    computed_ = false;
    solutions_.clear();
    picks_.clear();
    if (!units_.Usable()) return CorrectionStatus::Unusable;
    const int n = model_.Lattice.UnitCount;
    const int monitors = static_cast<int>(units_.Monitors.size());
    const int correctors = static_cast<int>(units_.Correctors.size());
    // The solutions' orbits need both planes' closed orbits.
    if (!ClosedOrbitOptics::Of(model_.Twiss, n)) return CorrectionStatus::NoClosedOrbit;
    response_ = DenseMatrix{monitors, correctors};
    for (int i = 0; i < monitors; ++i) {
        for (int j = 0; j < correctors; ++j) {
            const auto r = OrbitResponse(model_.Twiss, plane_, n, units_.Monitors[i].Unit, units_.Correctors[j].Unit);
            if (!r) return CorrectionStatus::NoClosedOrbit;
            response_(i, j) = *r;
        }
    }
    // Must come before the first kick is changed, since Load(0) and ShowOrbit build on this state.
    // No corrector is picked yet, so its Selected list is empty.
    solutions_.push_back(Capture(0));

    codes_.clear();
    norms_.clear();
    for (int j = 0; j < correctors; ++j) {
        const double norm = DotProduct(response_.Column(j), response_.Column(j));
        norms_.push_back(norm);
        Code code = Code::Available;
        // The use of a corrector counts only when CorrectorTypes is set; otherwise all with a
        // response are available.
        if (units_.CorrectorTypes && units_.Correctors[j].Use == CorrectorUse::DiscountRemove) {
            code = Code::DiscountRemove;
        }
        if (units_.CorrectorTypes && units_.Correctors[j].Use == CorrectorUse::DiscountUse) code = Code::DiscountUse;
        // A corrector without effect on the monitors can neither be picked nor fitted.
        codes_.push_back(norm > 0 ? code : Code::NoResponse);
    }
    // Those discounted and removed, and those without effect, are never picked.
    const int pickable = Pickable();
    if (pickable == 0) return CorrectionStatus::NoCorrectorLeft;
    // Brings both counts into 1..pickable, then lowers the minimum to the maximum if needed. With
    // 8 pickable, 10 to 20 becomes 8 to 8, and 5 to 3 becomes 3 to 3.
    min_ = std::min(std::max(minimum, 1), pickable);
    max_ = std::min(std::max(maximum, 1), pickable);
    min_ = std::min(min_, max_);

    // The first min_ picks are all ranked against this one uncorrected orbit; nothing is corrected
    // between them.
    const std::vector<double> readings = Readings();
    for (int pick = 0; pick < min_; ++pick) {
        if (PickCorrector(readings) < 0) return CorrectionStatus::NoCorrectorLeft;
    }
    for (int count = min_; count <= max_; ++count) {
        if (const CorrectionStatus status = Solve(count, method); status != CorrectionStatus::Ok) return status;
    }
    computed_ = true;
    return CorrectionStatus::Ok;
}

CorrectionStatus OrbitCorrection::AddCorrector(CorrectionMethod method)
{
    // Pickable also counts correctors already selected, so it does not shrink as picks are made
    // and can be compared with max_.
    if (!computed_ || max_ >= Pickable()) return CorrectionStatus::NoCorrectorLeft;
    const CorrectionStatus status = Solve(max_ + 1, method);
    // A corrector picked for a failed fit stays in picks_, so further additions are refused until
    // Compute has run again.
    if (status == CorrectionStatus::Ok)
        ++max_;
    else
        computed_ = false;
    return status;
}

int OrbitCorrection::Pickable() const
{
    return static_cast<int>(std::ranges::count_if(codes_, [](Code code) {
        return code == Code::Available || code == Code::Selected || code == Code::DiscountUse ||
               code == Code::DiscountUseSelected;
    }));
}

}  // namespace kesta
