#include "core/tracking/beam_generation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kesta {
namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

/// The most random points tried for one accepted point of a segment.
constexpr long SegmentAttemptsPerPoint = 100000;

struct Side {
    double Slope, Intercept;
};

/// A side through two corners; a vertical one gets the marker 9 for slope and intercept.
Side SideThrough(const Coordinate& a, const Coordinate& b, const Coordinate& interceptAt)
{
    if (a.Position == b.Position) return {9, 9};
    const double slope = (b.Angle - a.Angle) / (b.Position - a.Position);
    if (slope == 9) return {9, 9};
    return {slope, interceptAt.Angle - slope * interceptAt.Position};
}

}  // namespace

std::uint32_t ParticleColour(int code)
{
    switch (code) {
        case 2: return ParticleRgb(255, 0, 0);
        case 3: return ParticleRgb(0, 255, 255);
        case 4: return ParticleRgb(0, 255, 0);
        case 5: return ParticleRgb(255, 0, 255);
        case 6: return ParticleRgb(255, 255, 255);
        default: return YellowParticle;
    }
}

SegmentCorners SortSegmentCorners(const std::array<Coordinate, 4>& points)
{
    std::array<Coordinate, 4> order = points;
    std::stable_sort(order.begin(), order.end(),
                     [](const Coordinate& a, const Coordinate& b) { return a.Position < b.Position; });
    SegmentCorners c;
    const bool firstUpper = order[0].Angle > order[1].Angle;
    c.LeftUpper = firstUpper ? order[0] : order[1];
    c.LeftLower = firstUpper ? order[1] : order[0];
    const bool thirdUpper = order[2].Angle > order[3].Angle;
    c.RightUpper = thirdUpper ? order[2] : order[3];
    c.RightLower = thirdUpper ? order[3] : order[2];
    return c;
}

Coordinate NormaliseCoordinate(const Coordinate& real, double beta, double alpha)
{
    const double root = std::sqrt(beta);
    return {real.Position / root, real.Position * alpha / root + real.Angle * root};
}

Coordinate DenormaliseCoordinate(const Coordinate& normalised, double beta, double alpha)
{
    const double root = std::sqrt(beta);
    return {normalised.Position * root, (normalised.Angle - alpha * normalised.Position) / root};
}

double TruncatedGaussianAmplitude(double emittance, double sigmas, RandomGenerator& random)
{
    const double s = std::sqrt(emittance);
    const double c = 0.60653066 / s;
    for (;;) {
        const double a = random.Uniform() * (sigmas * s);
        const double u = random.Uniform() * c;
        if (u <= a / emittance * std::exp(-a * a / (2 * emittance))) return a;
    }
}

bool GenerateBeamlets(ParticleStore& store, BeamletRequest& request, RandomGenerator& random)
{
    using K = BeamDistributionKind;
    const int count = BeamletSize * request.Beamlets;
    Coordinate centreX = request.CentreX, centreZ = request.CentreZ;
    SegmentCorners corners = request.Corners;
    if (!request.Normalised) {
        centreX = NormaliseCoordinate(centreX, request.BetaX, request.AlphaX);
        centreZ = NormaliseCoordinate(centreZ, request.BetaZ, request.AlphaZ);
        for (Coordinate* corner : {&corners.LeftUpper, &corners.LeftLower, &corners.RightUpper, &corners.RightLower}) {
            *corner = NormaliseCoordinate(*corner, request.BetaX, request.AlphaX);
        }
    }
    std::vector<Coordinate> h(count), v(count);
    auto place = [](double amplitude, double phase, const Coordinate& centre) {
        return Coordinate{0.001 * amplitude * std::cos(phase) + centre.Position,
                          0.001 * amplitude * std::sin(phase) + centre.Angle};
    };
    const double ex = request.EmittanceH, ez = request.EmittanceV;
    switch (request.Kind) {
        case K::UniformCorrelated:
        case K::UniformUncorrelated: {
            request.SigmasH = request.SigmasV = 2;
            const double aH = request.SigmasH * request.SigmasH * ex, aV = request.SigmasV * request.SigmasV * ez;
            for (int i = 0; i < count; ++i) {
                const double thetaX = TwoPi * random.Uniform();
                const double r = random.Uniform();
                h[i] = place(std::sqrt(aH * r), thetaX, centreX);
                const double thetaZ = TwoPi * random.Uniform();
                const double rz = request.Kind == K::UniformCorrelated ? 1 - r : random.Uniform();
                v[i] = place(std::sqrt(aV * rz), thetaZ, centreZ);
            }
            break;
        }
        case K::GaussianCorrelated: {
            std::vector<double> ah(count), av(count);
            for (double& a : ah) a = TruncatedGaussianAmplitude(ex, request.SigmasH, random);
            for (double& a : av) a = TruncatedGaussianAmplitude(ez, request.SigmasV, random);
            const int quarter = static_cast<int>(std::lround(request.Beamlets * 0.25 * BeamletSize));
            std::sort(ah.begin(), ah.begin() + quarter);
            std::sort(av.begin(), av.begin() + quarter, std::greater<>());
            for (int i = 0; i < count; ++i) {
                h[i] = place(ah[i], TwoPi * random.Uniform(), centreX);
                v[i] = place(av[i], TwoPi * random.Uniform(), centreZ);
            }
            break;
        }
        case K::GaussianUncorrelated:
            for (int i = 0; i < count; ++i) {
                const double theta = TwoPi * random.Uniform();
                h[i] = place(TruncatedGaussianAmplitude(ex, request.SigmasH, random), theta, centreX);
            }
            break;
        case K::ExtractedSegment: {
            const SegmentCorners& c = corners;
            const double xmin = std::min(c.LeftUpper.Position, c.LeftLower.Position);
            const double width = std::max(c.RightUpper.Position, c.RightLower.Position) - xmin;
            const double ymin = std::min(c.LeftLower.Angle, c.RightLower.Angle);
            const double height = std::max(c.LeftUpper.Angle, c.RightUpper.Angle) - ymin;
            const Side top = SideThrough(c.LeftUpper, c.RightUpper, c.LeftUpper);
            const Side bottom = SideThrough(c.LeftLower, c.RightLower, c.LeftLower);
            const Side left = SideThrough(c.LeftUpper, c.LeftLower, c.LeftUpper);
            const Side right = SideThrough(c.RightUpper, c.RightLower, c.RightLower);
            long attempts = 0;
            for (int i = 0; i < count;) {
                if (++attempts > SegmentAttemptsPerPoint * count) return false;
                const double x = xmin + random.Uniform() * width;
                const double xp = ymin + random.Uniform() * height;
                const double upper = top.Slope * x + top.Intercept, lower = bottom.Slope * x + bottom.Intercept;
                const double leftBound =
                    left.Slope == 0 || left.Intercept == 9 ? c.LeftUpper.Position : (xp - left.Intercept) / left.Slope;
                const double rightBound = right.Slope == 0 || right.Intercept == 9
                                              ? c.RightUpper.Position
                                              : (xp - right.Intercept) / right.Slope;
                if (lower <= xp && xp <= upper && leftBound <= x && x <= rightBound) h[i++] = {x, xp};
            }
            break;
        }
    }
    if (request.Kind == K::GaussianUncorrelated || request.Kind == K::ExtractedSegment) {
        for (int i = 0; i < count; ++i) {
            const double theta = TwoPi * random.Uniform();
            v[i] = place(TruncatedGaussianAmplitude(ez, request.SigmasV, random), theta, centreZ);
        }
    }
    const ParticleState state{request.MomentumDeviation, request.Colour};
    for (int i = 0; i < count; ++i) {
        store.Append(DenormaliseCoordinate(h[i], request.BetaX, request.AlphaX),
                     DenormaliseCoordinate(v[i], request.BetaZ, request.AlphaZ), state);
    }
    return true;
}

}  // namespace kesta
