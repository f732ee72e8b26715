/*
 * Turns magnet error parameters into thin kicks that are added to the kick slots at the two ends
 * of the units concerned. The random and systematic generators share two loops, one for dipole and
 * one for gradient errors, and differ mainly in the callable that supplies a value: a truncated
 * Gaussian draw or the parameter itself. The loops pass their results to Errors, which finds the
 * exit slot and ties the vertical value to the horizontal one. Random numbers are consumed unit by
 * unit and, within a unit, in the order of the source tests, so reordering these changes the
 * machine that a given generator state produces.
 */
#include "core/orbits/error_generators.h"

#include <algorithm>
#include <cmath>

#include "core/optics/twiss.h"

namespace kesta {
namespace {

/// How the vertical value of a touched slot follows the horizontal one.
enum class VerticalFollows { Not, Negative, Equal };

// Adds to the caller's kicks and clears nothing, so successive generators accumulate. Neighbouring
// units share a slot: the exit of unit 4 and the entry of unit 5 are both slot 5.
class Errors {
public:
    Errors(ErrorTarget target, VerticalFollows coupling) : t_{target}, coupling_{coupling} {}

    int Count() const { return t_.Lattice.UnitCount; }
    const Lattice& L() const { return t_.Lattice; }

    /// e at both ends of unit i.
    void BothEnds(int i, double h, double v) { Add(i, h, v), Add(Exit(i), h, v); }
    /// −d at the entry of unit i and +d at its exit.
    void OppositeEnds(int i, double h, double v) { Add(i, -h, -v), Add(Exit(i), h, v); }

private:
    // In a closed ring of 10 units the exit of unit 10 is slot 1; in an open line it is slot 11,
    // which the kick array must therefore have.
    int Exit(int i) const { return i == Count() && t_.ClosedRing ? 1 : i + 1; }

    void Add(int slot, double h, double v)
    {
        Kick& kick = t_.Kicks[slot];
        kick.H += h;
        kick.V += v;
        // With a coupling the vertical value is derived anew from the accumulated horizontal one,
        // and both `v` and the old vertical value are dropped. A slot with H = 0.010 and V = 0.003
        // that receives h = 0.002 under Negative ends with H = 0.012 and V = −0.012.
        if (coupling_ == VerticalFollows::Negative) kick.V = -kick.H;
        if (coupling_ == VerticalFollows::Equal) kick.V = kick.H;
    }

    // Holds references to the lattice and the kicks, which must outlive this object.
    ErrorTarget t_;
    VerticalFollows coupling_;
};

bool IsBendUnit(const Lattice& lattice, int i)
{
    return IsBend(lattice.Kind(i));
}

// Matches this one kind alone; a thin quadrupole gets none of the errors guarded by this test.
bool IsQuadrupoleUnit(const Lattice& lattice, int i)
{
    return lattice.Kind(i) == UnitKind::Quadrupole;
}

/// A source draws one number per unit it applies to, none while its sigma is 0.
class Draw {
public:
    Draw(RandomGenerator& random, double sigmaCount) : random_{random}, count_{sigmaCount} {}
    double operator()(double sigma) const { return TruncatedGaussianRandom(random_, count_, sigma); }

private:
    // A reference, so the copy of Draw passed by value into a loop still advances the caller's
    // generator.
    RandomGenerator& random_;
    double count_;
};

/// The dipole sources in their order; `value(field)` is the draw of a random source or the value of a systematic one.
struct DipoleSources {
    // The generators fill this struct by position, so the order of the fields must match their
    // initialiser lists.
    double KickH, KickV, AxialShift, Tilt, QuadShiftH, QuadShiftV, SeriesKickH, SeriesKickV;
    NameText SeriesName;
};

void AddDipoleErrors(Errors& e, const DipoleSources& s, auto value, auto tiltFactor)
{
    const Lattice& lattice = e.L();
    for (int i = 1; i <= e.Count(); ++i) {
        if (IsBendUnit(lattice, i)) {
            if (s.KickH != 0) e.BothEnds(i, value(s.KickH) / 2, 0);
            if (s.KickV != 0) e.BothEnds(i, 0, value(s.KickV) / 2);
            if (s.AxialShift != 0) {
                // One draw serves both planes, and it is taken before the length test, so a bend
                // without length still uses up its random numbers. A shift of 0.001 on a bend of
                // 0.1 rad and length 2 gives −0.00005 at the entry and +0.00005 at the exit, which
                // sum to zero.
                const double g = value(s.AxialShift), length = lattice.UnitLength[i];
                // A bend without length has no field to shift along.
                if (length > 0)
                    e.OppositeEnds(i, g * lattice.BendAngleH[i] / length, g * lattice.BendAngleV[i] / length);
            }
            if (s.Tilt != 0) {
                // The factor already contains the halving between the two ends, being close to
                // half the angle for a small roll. The roll turns part of the bend into the other
                // plane, hence the exchanged angles in the next statement.
                const double roll = tiltFactor(value(s.Tilt));
                e.BothEnds(i, roll * lattice.BendAngleV[i], roll * lattice.BendAngleH[i]);
            }
        }
        if (IsQuadrupoleUnit(lattice, i)) {
            // The planes take opposite signs because a quadrupole that focuses in one defocuses in
            // the other. With gradient 0.5 and length 0.4, `kl` is 0.2, and a shift of 0.001 gives
            // −0.0001 at each end horizontally or +0.0001 vertically.
            const double kl = lattice.QuadGradient[i] * lattice.UnitLength[i];
            if (s.QuadShiftH != 0) e.BothEnds(i, -value(s.QuadShiftH) / 2 * kl, 0);
            if (s.QuadShiftV != 0) e.BothEnds(i, 0, value(s.QuadShiftV) / 2 * kl);
        }
        // The name is compared whatever the kind of the unit, so a bend or quadrupole of the
        // series gets these kicks on top of those above, from separate draws.
        if (lattice.UnitName[i] == s.SeriesName) {
            if (s.SeriesKickH != 0) e.BothEnds(i, value(s.SeriesKickH) / 2, 0);
            if (s.SeriesKickV != 0) e.BothEnds(i, 0, value(s.SeriesKickV) / 2);
        }
    }
}

// The two defaults of 0 let the normal quadrupole generators leave these sources out of their
// designated initialisers, which switches them off.
struct GradientSources {
    double QuadTilt = 0, SextupoleShift = 0;  // skew errors only
    double InDipoles, InQuadrupoles, InSeries;
    NameText SeriesName;
};

void AddGradientErrors(Errors& e, const GradientSources& s, auto value)
{
    const Lattice& lattice = e.L();
    // The vertical argument can be 0 because the callers use the Negative or Equal coupling, under
    // which Errors ignores it.
    const auto both = [&](int i, double d) { e.BothEnds(i, d, 0); };
    for (int i = 1; i <= e.Count(); ++i) {
        // A quadrupole rolled by φ has the skew gradient K·sin 2φ.
        if (s.QuadTilt != 0 && lattice.QuadGradient[i] != 0) {
            // The test is on the gradient, not the kind, so a bend with a gradient is included. A
            // roll of 0.001 with gradient 0.5 and length 0.4 gives sin(0.002) · 0.2 / 2, about
            // 0.0002, at each end.
            both(i, std::sin(2 * value(s.QuadTilt)) * lattice.QuadGradient[i] * lattice.UnitLength[i] / 2);
        }
        if (s.SextupoleShift != 0 && lattice.SextupoleStrength[i] != 0) {
            both(i, -value(s.SextupoleShift) * lattice.SextupoleStrength[i] * lattice.UnitLength[i] / 2);
        }
        // These three sources are integrated strengths: they are halved between the ends but not
        // scaled by the unit's own gradient or length.
        if (s.InDipoles != 0 && IsBendUnit(lattice, i)) both(i, value(s.InDipoles) / 2);
        if (s.InQuadrupoles != 0 && IsQuadrupoleUnit(lattice, i)) both(i, value(s.InQuadrupoles) / 2);
        if (s.InSeries != 0 && lattice.UnitName[i] == s.SeriesName) both(i, value(s.InSeries) / 2);
    }
}

const auto Itself = [](double value) { return value; };

}  // namespace

double TruncatedGaussianRandom(RandomGenerator& random, double sigmaCount, double sigma)
{
    const double n = std::min(std::abs(sigmaCount), MaxSigmaCount);
    // A cut of 0 returns 0 without drawing, and the negated comparison catches NaN as well.
    // Without this exit a NaN cut would yield NaN kicks.
    if (!(n > 0)) return 0;
    for (;;) {
        // The proposal is uniform across the cut and is kept with probability exp(−t²/2). With a
        // cut of 2.2 and a first number of 0.75, t is 1.1 and w about 0.546, so a second number up
        // to that returns 1.1 sigma. The count of numbers used thus varies from call to call; at a
        // cut of 10 about one trial in eight is kept.
        const double t = (2 * random.Uniform() - 1) * n;
        const double w = std::exp(-t * t / 2);
        if (!(random.Uniform() > w)) return t * sigma;
    }
}

void AddRandomDipoleErrors(ErrorTarget target, const RandomDipoleErrors& s, RandomGenerator& random)
{
    Errors e{target, VerticalFollows::Not};
    AddDipoleErrors(e,
                    {s.KickSigmaH, s.KickSigmaV, s.AxialShiftSigma, s.TiltSigma, s.QuadShiftSigmaH, s.QuadShiftSigmaV,
                     s.SeriesKickSigmaH, s.SeriesKickSigmaV, s.SeriesName},
                    Draw{random, s.SigmaCount}, [](double g) { return std::sin(g / 2); });
}

void AddSystematicDipoleErrors(ErrorTarget target, const SystematicDipoleErrors& s)
{
    Errors e{target, VerticalFollows::Not};
    AddDipoleErrors(e,
                    {s.KickH, s.KickV, s.AxialShift, s.Tilt, s.QuadShiftH, s.QuadShiftV, s.SeriesKickH, s.SeriesKickV,
                     s.SeriesName},
                    Itself, [](double g) { return std::sin(g) / 2; });
}

void AddRandomQuadrupoleErrors(ErrorTarget target, const RandomQuadrupoleErrors& s, RandomGenerator& random)
{
    Errors e{target, VerticalFollows::Negative};
    AddGradientErrors(e,
                      {.InDipoles = s.DipoleSigma,
                       .InQuadrupoles = s.QuadrupoleSigma,
                       .InSeries = s.SeriesSigma,
                       .SeriesName = s.SeriesName},
                      Draw{random, s.SigmaCount});
}

void AddSystematicQuadrupoleErrors(ErrorTarget target, const SystematicQuadrupoleErrors& s)
{
    Errors e{target, VerticalFollows::Negative};
    AddGradientErrors(e,
                      {.InDipoles = s.InDipoles,
                       .InQuadrupoles = s.InQuadrupoles,
                       .InSeries = s.InSeries,
                       .SeriesName = s.SeriesName},
                      Itself);
}

void AddRandomSkewQuadrupoleErrors(ErrorTarget target, const RandomSkewErrors& s, RandomGenerator& random)
{
    Errors e{target, VerticalFollows::Equal};
    AddGradientErrors(
        e, {s.QuadTiltSigma, s.SextupoleShiftSigma, s.DipoleSigma, s.QuadrupoleSigma, s.SeriesSigma, s.SeriesName},
        Draw{random, s.SigmaCount});
}

void AddSystematicSkewQuadrupoleErrors(ErrorTarget target, const SystematicSkewErrors& s)
{
    Errors e{target, VerticalFollows::Equal};
    AddGradientErrors(e, {s.QuadTilt, s.SextupoleShift, s.InDipoles, s.InQuadrupoles, s.InSeries, s.SeriesName},
                      Itself);
}

void AddErrors(Model& model, Study study, ErrorKind kind, bool randomErrors, RandomGenerator& random)
{
    const KickErrorSettings& s = model.Settings.KickErrorSettings;
    const bool closedRing = IsClosedRing(study, model.Survey);
    const ErrorTarget target{model.Lattice, model.Orbit.KickArray, closedRing};
    switch (kind) {
        case ErrorKind::Dipole:
            if (randomErrors)
                AddRandomDipoleErrors(target, s.RandomDipole, random);
            else
                AddSystematicDipoleErrors(target, s.SystematicDipole);
            break;
        case ErrorKind::Quadrupole:
            if (randomErrors)
                AddRandomQuadrupoleErrors(target, s.RandomQuadrupole, random);
            else
                AddSystematicQuadrupoleErrors(target, s.SystematicQuadrupole);
            break;
        case ErrorKind::Skew:
            if (randomErrors)
                AddRandomSkewQuadrupoleErrors(target, s.RandomSkew, random);
            else
                AddSystematicSkewQuadrupoleErrors(target, s.SystematicSkew);
            break;
    }
    // Set even if all parameters were 0 and no kick changed.
    model.Orbit.KicksSaved = false;
}

KickErrorSettings ClearedKickErrorSettings()
{
    KickErrorSettings settings;
    // A cut left at 0 would make TruncatedGaussianRandom return 0 for whatever sigma is entered
    // later.
    settings.RandomDipole.SigmaCount = settings.RandomQuadrupole.SigmaCount = settings.RandomSkew.SigmaCount = 2.2;
    return settings;
}

}  // namespace kesta
