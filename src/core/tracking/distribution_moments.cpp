/*
 * Reduces the particles of a store to a few numbers by passes over slots 1 to ParticleCount that
 * skip the lost ones. The ellipse fit works on the sigma matrix alone, whereas the count tests
 * each particle against ellipses that the caller gives. The store is only read, and nothing is
 * kept between calls.
 */
#include "core/tracking/distribution_moments.h"

#include <cmath>

#include "core/optics/matrix_algebra.h"

namespace kesta {

// Two passes, because the central moments need the finished means.
DistributionSigma ComputeDistributionSigmaMatrix(const ParticleStore& store)
{
    DistributionSigma s;
    double sum[4] = {};
    for (int i = 1; i <= store.ParticleCount; ++i) {
        if (store.Lost(i)) continue;
        ++s.Live;
        sum[0] += store.ParticlesH[i].Position, sum[1] += store.ParticlesH[i].Angle;
        sum[2] += store.ParticlesV[i].Position, sum[3] += store.ParticlesV[i].Angle;
    }
    // Leaves before the divisions by n, which would turn the zeros into NaN.
    if (s.Live == 0) return s;
    const double n = s.Live;
    s.MeanX = sum[0] / n, s.MeanXp = sum[1] / n, s.MeanZ = sum[2] / n, s.MeanZp = sum[3] / n;
    for (int i = 1; i <= store.ParticleCount; ++i) {
        if (store.Lost(i)) continue;
        const double u = store.ParticlesH[i].Position - s.MeanX, up = store.ParticlesH[i].Angle - s.MeanXp;
        const double v = store.ParticlesV[i].Position - s.MeanZ, vp = store.ParticlesV[i].Angle - s.MeanZp;
        s.Sxx += u * u, s.Sxpxp += up * up, s.Sxxp += u * up;
        s.Szz += v * v, s.Szpzp += vp * vp, s.Szzp += v * vp;
        // Sxzp pairs x with z' and Szxp pairs z with x', so they fill different cells of the
        // matrix below.
        s.Sxz += u * v, s.Sxpzp += up * vp, s.Sxzp += u * vp, s.Szxp += v * up;
    }
    for (double* m : {&s.Sxx, &s.Sxpxp, &s.Sxxp, &s.Szz, &s.Szpzp, &s.Szzp, &s.Sxz, &s.Sxpzp, &s.Sxzp, &s.Szxp})
        *m /= n;
    Matrix4 sigma;
    const double rows[4][4] = {{s.Sxx, s.Sxxp, s.Sxz, s.Sxzp},
                               {s.Sxxp, s.Sxpxp, s.Szxp, s.Sxpzp},
                               {s.Sxz, s.Szxp, s.Szz, s.Szzp},
                               {s.Sxzp, s.Sxpzp, s.Szzp, s.Szpzp}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) sigma(r + 1, c + 1) = rows[r][c];
    }
    // A rounding below zero is no emittance; a determinant that overflowed stays undefined rather than zero.
    const double determinant = Determinant(sigma);
    s.Emittance4D = determinant < 0 ? 0 : std::sqrt(determinant);
    return s;
}

FittedBeam FitEllipsesToDistribution(const ParticleStore& store)
{
    const DistributionSigma s = ComputeDistributionSigmaMatrix(store);
    FittedBeam fit{.MeanX = s.MeanX, .MeanXp = s.MeanXp, .MeanZ = s.MeanZ, .MeanZp = s.MeanZp};
    // The factor 1e6 turns m·rad into mm·mrad. Moments uu = 5e-6, upup = 1e-6, uup = 1e-6 give
    // area 4e-12, so emittance 2, beta 2.5 and alpha -0.5.
    auto plane = [](double uu, double upup, double uup, double& beta, double& alpha, double& emittance) {
        const double area = uu * upup - uup * uup;
        // Written as !(area > 0) so that a NaN area also falls back to 1.
        emittance = uu == 0 || upup == 0 || !(area > 0) ? 1 : 1e6 * std::sqrt(area);
        beta = uu == 0 ? 1 : 1e6 * uu / emittance;
        alpha = -1e6 * uup / emittance;
    };
    plane(s.Sxx, s.Sxpxp, s.Sxxp, fit.BetaX, fit.AlphaX, fit.EmittanceX);
    plane(s.Szz, s.Szpzp, s.Szzp, fit.BetaZ, fit.AlphaZ, fit.EmittanceZ);
    return fit;
}

namespace {

// Takes offsets from the centre. The ellipse equation is multiplied through by (ab)², which avoids
// dividing by the axes: with a = 2, b = 1 and no tilt it reads u² + 4u'² <= 4.
bool Inside(const PlaneEllipse& e, double u, double up)
{
    const double a = e.SemiMajor, b = e.SemiMinor, c = std::cos(e.Tilt), s = std::sin(e.Tilt);
    const double c1 = (b * c) * (b * c) + (a * s) * (a * s);
    const double c2 = (b * s) * (b * s) + (a * c) * (a * c);
    const double c3 = std::sin(2 * e.Tilt) * (b * b - a * a);
    const double q = u * u * c1 + up * up * c2 + u * up * c3;
    return q <= (a * b) * (a * b);
}

}  // namespace

EllipseShares CountInsideEllipses(const ParticleStore& store, const PlaneEllipse& horizontal,
                                  const PlaneEllipse& vertical)
{
    int live = 0, inX = 0, inZ = 0, both = 0;
    for (int i = 1; i <= store.ParticleCount; ++i) {
        if (store.Lost(i)) continue;
        ++live;
        const bool x = Inside(horizontal, store.ParticlesH[i].Position - horizontal.Centre.Position,
                              store.ParticlesH[i].Angle - horizontal.Centre.Angle);
        const bool z = Inside(vertical, store.ParticlesV[i].Position - vertical.Centre.Position,
                              store.ParticlesV[i].Angle - vertical.Centre.Angle);
        // Counts a particle in both only if it passes both planes itself, so this share cannot be
        // derived from the other two.
        inX += x, inZ += z, both += x && z;
    }
    if (live == 0) return {};
    // The casts keep 3 of 4 at 0.75, where integer division would give 0.
    return {static_cast<double>(inX) / live, static_cast<double>(inZ) / live, static_cast<double>(both) / live};
}

}  // namespace kesta
