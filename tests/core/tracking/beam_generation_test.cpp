#include "core/tracking/beam_generation.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/tracking/distribution_moments.h"

namespace kesta {
namespace {

constexpr double BetaX = 8, AlphaX = -1.2, BetaZ = 3, AlphaZ = 0.7;
constexpr double EmittanceH = 20, EmittanceV = 5;

BeamletRequest Request(BeamDistributionKind kind, double sigmas)
{
    return {.Beamlets = 50,
            .Kind = kind,
            .Colour = YellowParticle,
            .EmittanceH = EmittanceH,
            .EmittanceV = EmittanceV,
            .SigmasH = sigmas,
            .SigmasV = sigmas,
            .CentreX = {2e-3, -1e-4},
            .CentreZ = {-1e-3, 0},
            .BetaX = BetaX,
            .AlphaX = AlphaX,
            .BetaZ = BetaZ,
            .AlphaZ = AlphaZ};
}

/// The rms emittance of a Gaussian cut at kσ, in units of ε: 1 − (k²/2)/(e^{k²/2} − 1); of a uniform disc of
/// radius 2√ε, ε.
double RmsShare(BeamDistributionKind kind, double k)
{
    if (kind == BeamDistributionKind::UniformCorrelated || kind == BeamDistributionKind::UniformUncorrelated) return 1;
    const double h = k * k / 2;
    return 1 - h / (std::exp(h) - 1);
}

/// 5000 particles of each kind, from one seed: the fitted emittances and Twiss values are those asked for.
TEST(BeamGeneration, FittedEllipsesAreThoseOfTheBeam)
{
    using K = BeamDistributionKind;
    for (const K kind :
         {K::UniformCorrelated, K::GaussianCorrelated, K::UniformUncorrelated, K::GaussianUncorrelated}) {
        ParticleStore store;
        BeamletRequest request = Request(kind, 2);
        RandomGenerator random{12345};
        ASSERT_TRUE(GenerateBeamlets(store, request, random));
        ASSERT_EQ(store.ParticleCount, MaxParticles);
        const FittedBeam fit = FitEllipsesToDistribution(store);
        const double share = RmsShare(kind, 2);
        EXPECT_NEAR(fit.EmittanceX / (share * EmittanceH), 1, 0.04) << static_cast<int>(kind);
        EXPECT_NEAR(fit.EmittanceZ / (share * EmittanceV), 1, 0.04);
        EXPECT_NEAR(fit.BetaX / BetaX, 1, 0.05);
        EXPECT_NEAR(fit.BetaZ / BetaZ, 1, 0.05);
        EXPECT_NEAR(fit.AlphaX, AlphaX, 0.1);
        EXPECT_NEAR(fit.AlphaZ, AlphaZ, 0.1);
        EXPECT_NEAR(fit.MeanX, 2e-3, 3 * std::sqrt(BetaX * EmittanceH * 1e-6 / MaxParticles));  // 3σ of a mean
    }
    EXPECT_NEAR(RmsShare(K::GaussianUncorrelated, 2), 0.687, 5e-4);
}

TEST(BeamGeneration, CorrelatedUniformParticlesLieOnTheEllipsoid)
{
    ParticleStore store;
    BeamletRequest request = Request(BeamDistributionKind::UniformCorrelated, 3);
    RandomGenerator random{1};
    ASSERT_TRUE(GenerateBeamlets(store, request, random));
    EXPECT_EQ(request.SigmasH, 2);
    for (int i = 1; i <= store.ParticleCount; i += 97) {
        const Coordinate h = NormaliseCoordinate(store.ParticlesH[i], BetaX, AlphaX);
        const Coordinate v = NormaliseCoordinate(store.ParticlesV[i], BetaZ, AlphaZ);
        const Coordinate ch = NormaliseCoordinate(request.CentreX, BetaX, AlphaX);
        const Coordinate cv = NormaliseCoordinate(request.CentreZ, BetaZ, AlphaZ);
        const double u = std::pow(h.Position - ch.Position, 2) + std::pow(h.Angle - ch.Angle, 2);
        const double w = std::pow(v.Position - cv.Position, 2) + std::pow(v.Angle - cv.Angle, 2);
        EXPECT_NEAR(u / (4 * EmittanceH * 1e-6) + w / (4 * EmittanceV * 1e-6), 1, 1e-9);
    }
}

TEST(BeamGeneration, SegmentFillsItsCornersAndAnEmptyOneGivesUp)
{
    const SegmentCorners corners =
        SortSegmentCorners({{{0.005, -5e-5}, {-0.005, 5e-5}, {0.005, 5e-5}, {-0.005, -5e-5}}});
    EXPECT_EQ(corners, SegmentCorners{});
    ParticleStore store;
    BeamletRequest request = Request(BeamDistributionKind::ExtractedSegment, 2);
    request.Normalised = true;
    request.BetaX = 1, request.AlphaX = 0;
    request.Beamlets = 2;
    RandomGenerator random{3};
    ASSERT_TRUE(GenerateBeamlets(store, request, random));
    for (int i = 1; i <= store.ParticleCount; ++i) {
        EXPECT_LE(std::abs(store.ParticlesH[i].Position), 0.005);
        EXPECT_LE(std::abs(store.ParticlesH[i].Angle), 5e-5);
    }
    request.Corners = {{0, 0}, {0, 0}, {0, 0}, {0, 1e-3}};
    ParticleStore none;
    EXPECT_FALSE(GenerateBeamlets(none, request, random));
    EXPECT_EQ(none.ParticleCount, 0);
}

/// A segment typed in real space where α shears its normalised image so far that the lower corners rise above the
/// upper ones: every point still lies inside the quadrilateral typed.
TEST(BeamGeneration, SegmentShearedByAlphaStillFillsIt)
{
    ParticleStore store;
    BeamletRequest request = Request(BeamDistributionKind::ExtractedSegment, 2);
    request.BetaX = 10, request.AlphaX = -1.5;
    request.Beamlets = 2;
    request.Corners = SortSegmentCorners({{{-0.004, 5e-5}, {-0.005, -5e-5}, {0.005, 5e-5}, {0.005, -5e-5}}});
    RandomGenerator random{7};
    ASSERT_TRUE(GenerateBeamlets(store, request, random));
    ASSERT_EQ(store.ParticleCount, 200);
    const SegmentCorners& c = request.Corners;
    // Inside each side, going round LU, RU, RL, LL clockwise: the cross product is never positive.
    const Coordinate ring[] = {c.LeftUpper, c.RightUpper, c.RightLower, c.LeftLower};
    for (int i = 1; i <= store.ParticleCount; ++i) {
        const Coordinate p = store.ParticlesH[i];
        for (int k = 0; k < 4; ++k) {
            const Coordinate a = ring[k], b = ring[(k + 1) % 4];
            const double cross =
                (b.Position - a.Position) * (p.Angle - a.Angle) - (b.Angle - a.Angle) * (p.Position - a.Position);
            EXPECT_LE(cross, 1e-15) << i << " side " << k;
        }
    }
}

/// Coupled planes: the 4-D emittance, √det of the sigma matrix, is what the uncoupled planes give when they are not
/// coupled, and a symplectic rotation of the planes keeps it.
TEST(DistributionMoments, FourDimensionalEmittance)
{
    ParticleStore store;
    BeamletRequest request = Request(BeamDistributionKind::GaussianUncorrelated, 3);
    RandomGenerator random{5};
    ASSERT_TRUE(GenerateBeamlets(store, request, random));
    const DistributionSigma s = ComputeDistributionSigmaMatrix(store);
    const double ex = std::sqrt(s.Sxx * s.Sxpxp - s.Sxxp * s.Sxxp), ez = std::sqrt(s.Szz * s.Szpzp - s.Szzp * s.Szzp);
    EXPECT_NEAR(s.Emittance4D / (ex * ez), 1, 0.02);  // the sampled cross moments are small, not zero
    const double c = std::cos(0.3), sn = std::sin(0.3);
    for (int i = 1; i <= store.ParticleCount; ++i) {
        const Coordinate h = store.ParticlesH[i], v = store.ParticlesV[i];
        store.ParticlesH[i] = {c * h.Position + sn * v.Position, c * h.Angle + sn * v.Angle};
        store.ParticlesV[i] = {-sn * h.Position + c * v.Position, -sn * h.Angle + c * v.Angle};
    }
    EXPECT_NEAR(ComputeDistributionSigmaMatrix(store).Emittance4D / s.Emittance4D, 1, 1e-9);
    store.ParticleCount = 1;
    EXPECT_EQ(ComputeDistributionSigmaMatrix(store).Emittance4D, 0);
}

}  // namespace
}  // namespace kesta
