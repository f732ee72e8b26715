#include "core/aids/eddy_currents.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/aids/eddy_ring.h"
#include "core/aids/magnet_design.h"
#include "support/lattices.h"

namespace kesta {
namespace {

// A long dipole, L = 1000·w, with a stainless-steel chamber.
constexpr double Aperture = 0.1, Length = 1000 * Aperture, HalfGap = 0.03, Wall = 0.002, Resistivity = 7.2e-7;
constexpr double Ramp = 1, FieldMin = 0.2, FieldMax = 1.2;

struct Magnet {
    Model Lattice;
    EddyCurrentRecord Entry;
};

Magnet LongMagnet(bool dipole)
{
    Magnet m{test::ModelOf({dipole ? test::SectorBend("B", Length, 0.1) : test::Quadrupole("Q", Length, 0.1)}), {}};
    m.Lattice.Lattice.ChamberWallsH[1] = {-Aperture / 2, Aperture / 2};
    m.Entry = {.UnitIndex = 1, .UnitName = "B", .UnitType = dipole ? "SBEND" : "QUADR"};
    m.Entry.PipeTimeConstants = ChamberTimeConstants(dipole, HalfGap, Aperture, Wall, Resistivity, Length);
    m.Entry.PipeDataValid = true;
    m.Entry.RampFieldMin = FieldMin;
    m.Entry.RampFieldMax = FieldMax;
    m.Entry.RampTime = Ramp;
    return m;
}

EddyFieldProfile ProfileAt(const Magnet& m, double t, bool rampUp, bool dipole)
{
    return ComputeEddyFieldError(m.Lattice.Lattice, 1, m.Entry, {.Time = t, .RampUp = rampUp}, dipole);
}

// Half-way up the ramp every mode of the chamber (τ ≈ 0.1 ms) has settled: the field error is the steady one of a
// thin wall, and its sextupole follows from the fit through the centre and the quarter points.
TEST(EddyFieldError, SteadyDipoleErrorOfAThinChamber)
{
    const Magnet m = LongMagnet(true);
    const EddyFieldProfile profile = ProfileAt(m, 0.5, true, true);
    const double rate = (FieldMax - FieldMin) / Ramp;
    const double base = MagneticConstant * Wall * rate * Length / (Resistivity * HalfGap);
    EXPECT_NEAR(profile.FieldErrors[10] / (-0.93500 * base * Aperture * Aperture / 8), 1, 1e-5);
    const DipoleErrorFit fit = FitDipoleError(profile, Aperture);
    EXPECT_NEAR(fit.Sextupole / (-0.93799 * base / 2), 1, 1e-5);
    EXPECT_NEAR(profile.Positions[0], -Aperture / 2, 1e-15);
    EXPECT_NEAR(profile.Positions[20], Aperture / 2, 1e-15);
    EXPECT_NEAR(profile.FieldErrors[0] / profile.FieldErrors[10], 0, 1e-12);
    EXPECT_NEAR(profile.FieldErrors[20] / profile.FieldErrors[10], 0, 1e-12);
    // Symmetric for a dipole, antisymmetric for a quadrupole; a falling ramp reverses both.
    const EddyFieldProfile down = ProfileAt(m, 0.5, false, true);
    const Magnet q = LongMagnet(false);
    const EddyFieldProfile quad = ProfileAt(q, 0.5, true, false);
    for (int k = 0; k < EddyFieldProfileSize; ++k) {
        EXPECT_NEAR(profile.FieldErrors[k], profile.FieldErrors[20 - k], 1e-12 * std::abs(profile.FieldErrors[10]));
        EXPECT_EQ(down.FieldErrors[k], -profile.FieldErrors[k]);
        EXPECT_NEAR(quad.FieldErrors[k], -quad.FieldErrors[20 - k], 1e-12 * std::abs(quad.FieldErrors[20]));
    }
}

// A mode that has not settled by the end of the ramp decays from what it had reached, so the error is continuous at
// t = T; before the ramp there is none.
TEST(EddyFieldError, ContinuousAtTheEndOfTheRampAndNoneBeforeIt)
{
    Magnet m = LongMagnet(true);
    m.Entry.RampTime = 2e-4;  // about two time constants of the slowest mode
    for (const bool dipole : {true, false}) {
        if (!dipole)
            m.Entry.PipeTimeConstants = ChamberTimeConstants(false, HalfGap, Aperture, Wall, Resistivity, Length);
        const double t = m.Entry.RampTime;
        const EddyFieldProfile end = ProfileAt(m, t, true, dipole);
        const EddyFieldProfile after = ProfileAt(m, t * (1 + 1e-9), true, dipole);
        const int k = dipole ? 10 : 20;
        EXPECT_NE(end.FieldErrors[k], 0);
        EXPECT_NEAR(after.FieldErrors[k] / end.FieldErrors[k], 1, 1e-6);
        // Decaying, not rising again.
        EXPECT_LT(std::abs(ProfileAt(m, 2 * t, true, dipole).FieldErrors[k]), std::abs(end.FieldErrors[k]));
        for (const double before : {0.0, -1.0}) {
            for (const double error : ProfileAt(m, before, true, dipole).FieldErrors) EXPECT_EQ(error, 0);
        }
    }
}

// A laminated yoke has only the (1,1) mode, of the laminations' and the end plates' time constants weighted by their
// shares of the length: the dipole's error is −K·cos(πx/W)·τ(1 − e^(−t/τ)), K = 32·L·ΔB/(π³·T). Its switch, or a solid
// yoke, which has no time constants here, leave no error.
TEST(EddyFieldError, LaminatedYokeHasOneModeOfTheWeightedTimeConstant)
{
    Magnet m = LongMagnet(true);
    EddyCurrentRecord& e = m.Entry;
    e.PipeTimeConstants = {};
    e.PipeDataValid = false;
    e.YokeDataValid = true;
    e.LaminationTimeConstant = 0.02, e.EndPlateTimeConstant = 0.5, e.EndPlateThickness = 1;  // two plates of 1 m
    const double tau = 0.02 * (Length - 2) / Length + 0.5 * 2 / Length;
    const double k = 32 * Length * (FieldMax - FieldMin) / (std::numbers::pi * std::numbers::pi * std::numbers::pi);
    for (const double t : {0.01, 0.05, 0.9}) {  // the last past 5τ: the mode has reached τ
        const EddyFieldProfile profile =
            ComputeEddyFieldError(m.Lattice.Lattice, 1, e, {.Time = t, .ChamberOn = false}, true);
        const double amplitude = t / tau <= 5 ? tau * (1 - std::exp(-t / tau)) : tau;
        for (int i = 0; i < EddyFieldProfileSize; ++i) {
            const double wanted = -k * std::cos(std::numbers::pi * profile.Positions[i] / Aperture) * amplitude;
            EXPECT_NEAR(profile.FieldErrors[i], wanted, 1e-12 * k * tau) << t << " " << i;
        }
    }
    for (const auto& [solid, yokeOn] : {std::pair{false, false}, std::pair{true, true}}) {
        e.SolidYoke = solid;
        const EddyFieldProfile profile =
            ComputeEddyFieldError(m.Lattice.Lattice, 1, e, {.Time = 0.2, .ChamberOn = true, .YokeOn = yokeOn}, true);
        for (const double error : profile.FieldErrors) EXPECT_EQ(error, 0) << solid;
    }
}

// τ(1 − e^(−t/τ)) for a ramp far shorter than τ is t to first order, whatever the rounding of 1 − e^(−t/τ): the error
// at the end of the ramp tends to −K·T·cos(πx/W), not to nothing, and half-way up it is half of that.
TEST(EddyFieldError, AShortRampBuildsUpAsTheClosedForm)
{
    Magnet m = LongMagnet(true);
    EddyCurrentRecord& e = m.Entry;
    e.PipeTimeConstants = {};
    e.YokeDataValid = true;
    constexpr double Tau = 0.02;
    e.LaminationTimeConstant = e.EndPlateTimeConstant = Tau;
    const double kt = 32 * Length * (FieldMax - FieldMin) / (std::numbers::pi * std::numbers::pi * std::numbers::pi);
    for (const double ramp : {1e-300, 1e-25, 1e-20, 1e-16, 1e-12, 1e-6, 1e-3, 0.05}) {
        e.RampTime = ramp;
        for (const double share : {1.0, 0.5}) {
            const double t = share * ramp;
            const EddyFieldProfile profile =
                ComputeEddyFieldError(m.Lattice.Lattice, 1, e, {.Time = t, .ChamberOn = false}, true);
            // (τ/T)(1 − e^(−x)), x = t/τ: its series where the closed form would lose digits.
            const long double x = static_cast<long double>(t) / Tau;
            const long double perRamp =
                x < 1e-4L ? share * (1 - x / 2 + x * x / 6 - x * x * x / 24) : Tau / ramp * (1 - std::exp(-x));
            const double wanted = static_cast<double>(-kt * perRamp);
            EXPECT_NEAR(profile.FieldErrors[10] / wanted, 1, 1e-14) << ramp << " " << share;
        }
    }
}

// The fits take their samples where the profile has them and give back any quartic that is zero at the walls, and any
// odd cubic.
TEST(EddyFieldError, FitsRecoverTheirPolynomials)
{
    const double w = 0.08;
    for (const auto& [f0, k] : {std::pair{-0.3, 5e3}, std::pair{0.7, -2e4}, std::pair{1e-4, 0.0}}) {
        const double s = 4 * f0 / (w * w) - k * w * w / 4;  // zero at ±w/2
        EddyFieldProfile profile;
        for (int i = 0; i < EddyFieldProfileSize; ++i) {
            const double x = -w / 2 + i * w / 20;
            profile.Positions[i] = x;
            profile.FieldErrors[i] = f0 - s * x * x - k * x * x * x * x;
        }
        const DipoleErrorFit fit = FitDipoleError(profile, w);
        EXPECT_NEAR(fit.F0, f0, 1e-12 * std::abs(f0));
        EXPECT_NEAR(fit.Sextupole, s, 1e-12 * std::abs(s));
        EXPECT_NEAR(fit.Decapole, k, 1e-12 * (std::abs(k) + std::abs(f0) * 16 / (w * w * w * w)));
    }
    for (const auto& [q, p] : {std::pair{-0.4, 300.0}, std::pair{2.0, -1e4}}) {
        EddyFieldProfile profile;
        for (int i = 0; i < EddyFieldProfileSize; ++i) {
            const double x = -w / 2 + i * w / 20;
            profile.FieldErrors[i] = q * x + p * x * x * x;
        }
        const QuadrupoleErrorFit fit = FitQuadrupoleError(profile, w);
        EXPECT_NEAR(fit.Gradient, q, 1e-12 * std::abs(q));
        EXPECT_NEAR(fit.Octupole, p, 1e-12 * std::abs(p));
    }
    // The profile of a quadrupole's chamber is such a cubic.
    const Magnet m = LongMagnet(false);
    const EddyFieldProfile profile = ProfileAt(m, 0.5, true, false);
    const QuadrupoleErrorFit fit = FitQuadrupoleError(profile, Aperture);
    for (int i = 0; i < EddyFieldProfileSize; ++i) {
        const double x = profile.Positions[i];
        EXPECT_NEAR(profile.FieldErrors[i], fit.Gradient * x + fit.Octupole * x * x * x,
                    1e-12 * std::abs(profile.FieldErrors[20]));
    }
}

// Two end plates and a lamination must fit in the magnet, or the laminations would take a negative share of its
// length; a solid yoke, or no yoke data, has nothing to fit.
TEST(EddyFieldError, ALaminatedYokeMustFitItsMagnet)
{
    EddyCurrentRecord entry;
    entry.LaminationThickness = 0.001;
    entry.EndPlateThickness = 0.2;
    EXPECT_TRUE(YokeFitsMagnet(entry, 0.3));  // no yoke data
    entry.YokeDataValid = true;
    entry.SolidYoke = true;
    EXPECT_TRUE(YokeFitsMagnet(entry, 0.3));
    entry.SolidYoke = false;
    EXPECT_TRUE(YokeFitsMagnet(entry, 0.5));
    EXPECT_FALSE(YokeFitsMagnet(entry, 0.401));
    EXPECT_FALSE(YokeFitsMagnet(entry, 0.3));
}

TEST(EddyCurrentTable, EntriesAndPseudoUnitNames)
{
    Model model = test::ModelOf({test::SectorBend("B", 1, 0.1), test::Quadrupole("Q", 0.5, 1), test::Drift("D", 1),
                                 test::Quadrupole("Q", 0.5, 1), test::Quadrupole("", 0.5, 1)});
    model.Lattice.UnitName[5] = BlankUnitName;
    EXPECT_TRUE(AddEddyCurrentEntry(model, 1));
    EXPECT_TRUE(AddEddyCurrentEntry(model, 2));
    EXPECT_EQ(FindEddyCurrentEntry(model.Tables, 2), 2);
    EXPECT_EQ(FindEddyCurrentEntry(model.Tables, 4), -1);
    EXPECT_EQ(FindEddyCurrentEntryByName(model, 4), 2);  // the same name
    EXPECT_EQ(FindEddyCurrentEntryByName(model, 3), 0);
    EXPECT_EQ(FindEddyCurrentEntryByName(model, 5), 0);  // whose blank name the free entries have too
    EXPECT_EQ(CountEddyCurrentMagnets(model), 3);
    EXPECT_FALSE(HasEddyTimeConstants(model.Tables));
    model.Tables.EddyCurrentTable[2].YokeDataValid = true;
    EXPECT_TRUE(HasEddyTimeConstants(model.Tables));
    EXPECT_EQ(EddyPseudoUnitName(3, "ecDE"), "~~~3ecDE");
    EXPECT_EQ(EddyPseudoUnitName(12, "ecSX"), "~~12ecSX");
    for (int k = 3; k <= MaxTableEntries; ++k) EXPECT_TRUE(AddEddyCurrentEntry(model, 1));
    EXPECT_FALSE(AddEddyCurrentEntry(model, 1));
}

}  // namespace
}  // namespace kesta
