/*
 * Turns the time constants of a ramped magnet's eddy currents into a field error across the
 * chamber and that error into multipole coefficients, and looks up the table that holds them. The
 * time-constant functions fill arrays with a row for each mode across and a column for each mode
 * along the magnet, the layout that ComputeEddyFieldError reads from a table entry. It sums the
 * mode amplitudes into a profile, from which the two fit functions read fixed points. Table
 * entries count from 1.
 */
#include "core/aids/eddy_currents.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "core/aids/magnet_design.h"

namespace kesta {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr int Harmonics[] = {1, 3, 5};

/// The amplitude of a mode of time constant `tau` at time `t` of a ramp of duration `ramp`, divided by that duration
/// [1]. While it builds up, τ·(1 − e^(−t/τ)) is taken as t·(1 − e^(−x))/x with x = t/τ and 1 − e^(−x) from expm1:
/// the difference of 1 and e^(−x) would round to nothing for a ramp short beside τ, and τ/T would overflow where the
/// ramp is very short.
double ModeAmplitudePerRampTime(double tau, double t, double ramp)
{
    // A switched-off contribution leaves tau at 0, which must not reach the divisions below.
    if (tau == 0) return 0;
    const double rising = std::min(t, ramp);
    const double x = rising / tau;
    // With tau = 0.1, ramp = 0.5 and t = 0.2, x is 2 and the result (0.8647/2)·0.4 = 0.173, equal
    // to (tau/ramp)·(1 − e^(−2)). Past x = 5 the dropped e^(−x) is below 0.7 %. Where t/tau
    // underflows to 0, the limit 1 of (1 − e^(−x))/x replaces 0/0.
    const double reached = x > 5 ? tau / ramp : x == 0 ? rising / ramp : -std::expm1(-x) / x * (rising / ramp);
    if (t <= ramp) return reached;
    const double elapsed = (t - ramp) / tau;
    return elapsed <= 5 ? reached * std::exp(-elapsed) : 0.0;
}

}  // namespace

double EddyChamberAperture(const Lattice& lattice, int unit)
{
    const Walls& walls = lattice.BendAngleV[unit] != 0 ? lattice.ChamberWallsV[unit] : lattice.ChamberWallsH[unit];
    return walls.High - walls.Low;
}

EddyFieldProfile ComputeEddyFieldError(const Lattice& lattice, int unit, const EddyCurrentRecord& entry,
                                       const EddyRampMoment& moment, bool isDipole)
{
    EddyFieldProfile profile;
    const double w = EddyChamberAperture(lattice, unit);
    // Points 5, 10, 15 and 20 lie at −w/4, 0, w/4 and w/2. The fit functions read them by index,
    // so the spacing must not change without them.
    for (int k = 0; k < EddyFieldProfileSize; ++k) profile.Positions[k] = -w / 2 + k * w / 20;
    const double length = lattice.UnitLength[unit];
    const double ramp = entry.RampTime;
    // Written as negations so that a NaN also ends here; the positions are set by now and the
    // errors stay 0.
    if (!(moment.Time > 0) || !(ramp > 0) || !(length > 0) || !(w > 0)) return profile;

    const double chamber = moment.ChamberOn ? 1 : 0;
    const double solid = moment.YokeOn && entry.SolidYoke ? 1 : 0;
    const double laminated = moment.YokeOn && !entry.SolidYoke ? 1 : 0;
    const int rows = isDipole ? 3 : 2;
    std::array<std::array<double, 3>, 3> amplitude{};
    for (int r = 0; r < rows; ++r) {
        for (int m = 0; m < 3; ++m) {
            // Chamber and yoke enter a mode through the sum of their time constants, not as two
            // separate amplitudes.
            double tau = chamber * entry.PipeTimeConstants[r][m] + solid * entry.SolidYokeTimeConstants[r][m];
            if (r == 0 && m == 0) {
                // The laminations and the two end plates, weighted by their shares of the length.
                const double plates = 2 * entry.EndPlateThickness;
                // In a 1 m magnet with plates of 0.05 m the weights are 0.9 and 0.1.
                tau += laminated * (entry.LaminationTimeConstant * (length - plates) / length +
                                    entry.EndPlateTimeConstant * plates / length);
            }
            amplitude[r][m] = ModeAmplitudePerRampTime(tau, moment.Time, ramp);
        }
    }
    const double rise = entry.RampFieldMax - entry.RampFieldMin;
    // K·T, K = 32·L·ΔB/(π³·T) or 32·L·ΔB/(3π²·T): the amplitudes are per ramp time.
    double scale = isDipole ? 32 * length * rise / (Pi * Pi * Pi) : 32 * length * rise / (3 * Pi * Pi);
    if (!moment.RampUp) scale = -scale;
    for (int k = 0; k < EddyFieldProfileSize; ++k) {
        const double x = profile.Positions[k];
        double sum = 0;
        for (int m = 0; m < 3; ++m) {
            const double along = 1.0 / (Harmonics[m] * Harmonics[m]);
            if (isDipole) {
                for (int r = 0; r < 3; ++r) {
                    const int n = Harmonics[r];
                    // At x = ±w/2 the cosines of all three odd n are 0, so the error vanishes at
                    // the walls, as FitDipoleError assumes.
                    const double sign = r == 1 ? -1 : 1;
                    sum += sign / n * along * std::cos(n * Pi * x / w) * amplitude[r][m];
                }
            } else {
                const double u = 2 * x / w;
                sum += along * (2 * u * amplitude[0][m] - u * u * u * amplitude[1][m]);
            }
        }
        // The eddy field opposes the change.
        profile.FieldErrors[k] = -scale * sum;
    }
    return profile;
}

EddyTimeConstants ChamberTimeConstants(bool isDipole, double halfGap, double aperture, double wall, double resistivity,
                                       double length)
{
    EddyTimeConstants tau{};
    const int rows = isDipole ? 3 : 2;
    for (int r = 0; r < rows; ++r) {
        // A dipole has n = 1, 3, 5 and a quadrupole n = 2, 4; the quadrupole's third row stays 0
        // and is not read when the profile is summed.
        const double n = isDipole ? Harmonics[r] : 2 * (r + 1);
        const double across = isDipole ? n * Pi / aperture : 2 * n / aperture;
        for (int m = 0; m < 3; ++m) {
            const double along = Harmonics[m] * Pi / length;
            tau[r][m] = MagneticConstant * wall / (halfGap * resistivity * (across * across + along * along));
        }
    }
    return tau;
}

namespace {

double YokeFactor(const YokeData& yoke)
{
    return yoke.Resistivity * (2 * yoke.HalfGap + 0.001 * yoke.IronPath) / (MagneticConstant * yoke.IronPath);
}

}  // namespace

EddyTimeConstants SolidYokeTimeConstants(bool isDipole, const YokeData& yoke, double length)
{
    EddyTimeConstants tau{};
    const double f = YokeFactor(yoke);
    const int rows = isDipole ? 3 : 2;
    for (int r = 0; r < rows; ++r) {
        const double n = isDipole ? Harmonics[r] : 2 * (r + 1);
        const double across = isDipole ? n * Pi / yoke.PoleWidth : 2 * n / yoke.PoleWidth;
        for (int m = 0; m < 3; ++m) {
            const double along = Harmonics[m] * Pi / length;
            tau[r][m] = 1 / (f * (across * across + along * along));
        }
    }
    return tau;
}

std::pair<double, double> LaminatedYokeTimeConstants(bool isDipole, const YokeData& yoke, double lamination,
                                                     double endPlate)
{
    const double f = YokeFactor(yoke);
    const double q = isDipole ? Pi / yoke.PoleWidth : 2 / yoke.PoleWidth;
    const auto over = [f, q](double thickness) {
        // Without a plate there is no mode in it: 0 avoids the division and drops the term from
        // the weighted time constant.
        if (thickness == 0) return 0.0;
        const double k = Pi / thickness;
        return 1 / (f * (q * q + k * k));
    };
    return {over(lamination), over(endPlate)};
}

bool YokeFitsMagnet(const EddyCurrentRecord& entry, double length)
{
    return !entry.YokeDataValid || entry.SolidYoke || 2 * entry.EndPlateThickness + entry.LaminationThickness < length;
}

DipoleErrorFit FitDipoleError(const EddyFieldProfile& profile, double w)
{
    const double f0 = profile.FieldErrors[10];  // at the centre
    const double fq = profile.FieldErrors[5];   // a quarter of the width from it
    const double w2 = w * w;
    // Solves the fit's conditions at w/2 and w/4 for K. With w = 2, f0 = 1 and fq = 0.9375, K is
    // 64·0.25/16 = 1 and S' is 1 − 1 = 0, which is the curve 1 − x⁴.
    const double k = 64 * (4 * fq / 3 - f0) / (w2 * w2);
    return {.F0 = f0, .Sextupole = 4 * f0 / w2 - k * w2 / 4, .Decapole = k};
}

QuadrupoleErrorFit FitQuadrupoleError(const EddyFieldProfile& profile, double w)
{
    const double a = w / 2;
    const double wall = profile.FieldErrors[20], half = profile.FieldErrors[15];  // at a and a/2
    // Subtracting twice the half-way value cancels the linear term. With a = 1, wall = 3 and half
    // = 0.75, P is 4·1.5/3 = 2 and Q' is 3 − 2 = 1.
    const double p = 4 * (wall - 2 * half) / (3 * a * a * a);
    return {.Gradient = wall / a - a * a * p, .Octupole = p};
}

int FindEddyCurrentEntry(const UnitTables& tables, int unit)
{
    const auto& table = tables.EddyCurrentTable;
    // Entries behind a gap are not found here, unlike in the search by name, and the two report a
    // miss differently: −1 here, 0 there.
    for (int k = 1; k <= MaxTableEntries && table[k].UnitIndex > 0; ++k) {
        if (table[k].UnitIndex == unit) return k;
    }
    return -1;
}

int FindEddyCurrentEntryByName(const Model& model, int unit)
{
    const auto& table = model.Tables.EddyCurrentTable;
    // A free entry's blank name is no magnet's, not even that of a magnet without a name.
    for (int k = 1; k <= MaxTableEntries; ++k) {
        if (table[k].UnitIndex > 0 && table[k].UnitName == model.Lattice.UnitName[unit]) return k;
    }
    return 0;
}

bool AddEddyCurrentEntry(Model& model, int unit)
{
    const int used = CountEntries(model.Tables.EddyCurrentTable);
    if (used >= MaxTableEntries) return false;
    // Only the three identifying fields are written; the rest of the record keeps what it held. An
    // existing entry of the same unit is not looked for.
    EddyCurrentRecord& entry = model.Tables.EddyCurrentTable[used + 1];
    entry.UnitIndex = unit;
    entry.UnitName = model.Lattice.UnitName[unit];
    entry.UnitType = model.Lattice.UnitType[unit];
    return true;
}

bool HasEddyTimeConstants(const UnitTables& tables)
{
    const auto& table = tables.EddyCurrentTable;
    for (int k = 1; k <= CountEntries(table); ++k) {
        if (table[k].PipeDataValid || table[k].YokeDataValid) return true;
    }
    return false;
}

NameText EddyPseudoUnitName(int entry, std::string_view suffix)
{
    // Entry 7 with "ecDE" becomes "~~~7ecDE".
    std::string name = fmt::format("{:4d}", entry);
    for (char& c : name) {
        if (c == ' ') c = '~';
    }
    return NameText{name + std::string{suffix}};
}

}  // namespace kesta
