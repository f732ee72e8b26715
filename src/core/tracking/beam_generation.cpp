/*
 * Fills a particle store with random beamlets of a chosen distribution. GenerateBeamlets works in
 * normalised phase space, where a matched ellipse is a circle: it brings centres and segment
 * corners there, draws both planes into buffers and transforms them back with the Twiss values
 * while appending. The draws share one random generator, so changing their order changes the beam
 * that a given random sequence yields.
 */
#include "core/tracking/beam_generation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace kesta {
namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

/// The most random points tried for one accepted point of a segment.
constexpr long SegmentAttemptsPerPoint = 100000;

}  // namespace

// Codes 2 to 6 have a colour of their own; every other code, 0, 1 and negative ones included,
// gives yellow.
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

// The two points of smallest position become the left side, the other two the right, and the angle
// then tells upper from lower within each pair. For example (0, 1), (2, 0), (0, −1), (2, 3) give
// left upper (0, 1), left lower (0, −1), right upper (2, 3) and right lower (2, 0). Points of
// equal position keep their input order, which decides the pairs when three or more share it.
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

// Needs beta > 0. With beta = 4 and alpha = 1, the point (2, 0.5) becomes (1, 2), and
// DenormaliseCoordinate takes it back to (2, 0.5). The map keeps areas, so a uniform density stays
// uniform.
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

// Draws from the density a/ε·exp(−a²/2ε), cut off at `sigmas` times √ε, by rejection. This is the
// distribution of the radius when both normalised coordinates are Gaussian with variance ε. Needs
// a positive emittance.
double TruncatedGaussianAmplitude(double emittance, double sigmas, RandomGenerator& random)
{
    const double s = std::sqrt(emittance);
    // The peak of that density, exp(−½)/√ε, reached at a = √ε. It must not be lowered, or the top
    // of the curve would be cut flat. For ε = 4 it is 0.303, the density at a = 2.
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
            // A uniformly filled disc of radius 2·√ε has the rms width √ε in each coordinate,
            // hence the 2. It replaces the values in the caller's request.
            request.SigmasH = request.SigmasV = 2;
            const double aH = request.SigmasH * request.SigmasH * ex, aV = request.SigmasV * request.SigmasV * ez;
            for (int i = 0; i < count; ++i) {
                const double thetaX = TwoPi * random.Uniform();
                const double r = random.Uniform();
                // The square root makes the density uniform over the disc; an amplitude
                // proportional to r would crowd points at the centre.
                h[i] = place(std::sqrt(aH * r), thetaX, centreX);
                const double thetaZ = TwoPi * random.Uniform();
                // When correlated, the squared amplitudes, each over its maximum, add up to 1:
                // with ε = 1 in both planes, r = 0.25 gives amplitudes 1 and 1.73.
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
            // Opposite sorting pairs small horizontal amplitudes with large vertical ones, in the
            // first quarter of the particles only: 3, 1, 2 and 5, 4, 6 become the pairs 1–6, 2–5,
            // 3–4. Only the pairing changes, not the distribution in either plane.
            std::sort(ah.begin(), ah.begin() + quarter);
            std::sort(av.begin(), av.begin() + quarter, std::greater<>());
            for (int i = 0; i < count; ++i) {
                h[i] = place(ah[i], TwoPi * random.Uniform(), centreX);
                v[i] = place(av[i], TwoPi * random.Uniform(), centreZ);
            }
            break;
        }
        case K::GaussianUncorrelated:
            // Only the horizontal plane is drawn here; the vertical one follows in the loop shared
            // with the extracted segment.
            for (int i = 0; i < count; ++i) {
                const double theta = TwoPi * random.Uniform();
                h[i] = place(TruncatedGaussianAmplitude(ex, request.SigmasH, random), theta, centreX);
            }
            break;
        case K::ExtractedSegment: {
            // Uniform inside the quadrilateral LU, RU, RL, LL: points of its bounding box on the inner side of all
            // four sides. Normalising shears x' by α, so the sides are taken as the edges of that cycle, whose
            // turning sense the shear keeps, rather than as bounds above, below, left and right of the point, which
            // bound nothing once a lower corner rises above its upper one.
            const std::array<Coordinate, 4> ring{corners.LeftUpper, corners.RightUpper, corners.RightLower,
                                                 corners.LeftLower};
            // Positive if p lies to the left of the line from a to b, negative to the right, zero
            // on it.
            const auto cross = [](const Coordinate& a, const Coordinate& b, const Coordinate& p) {
                return (b.Position - a.Position) * (p.Angle - a.Angle) -
                       (b.Angle - a.Angle) * (p.Position - a.Position);
            };
            // Twice the signed area. The square (0, 1), (1, 1), (1, 0), (0, 0) gives −2, so its
            // sense is −1, and multiplying by it makes the side tests positive for inner points.
            double area = 0;
            double xmin = ring[0].Position, xmax = xmin, ymin = ring[0].Angle, ymax = ymin;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                area += cross({}, ring[k], ring[(k + 1) % ring.size()]);
                xmin = std::min(xmin, ring[k].Position), xmax = std::max(xmax, ring[k].Position);
                ymin = std::min(ymin, ring[k].Angle), ymax = std::max(ymax, ring[k].Angle);
            }
            if (area == 0) return false;  // a segment of no area holds no point
            const double sense = area > 0 ? 1 : -1;
            long attempts = 0;
            for (int i = 0; i < count;) {
                // The limit is on the total for all points, so a few unlucky ones do not end the
                // run.
                if (++attempts > SegmentAttemptsPerPoint * count) return false;
                const Coordinate p{xmin + random.Uniform() * (xmax - xmin), ymin + random.Uniform() * (ymax - ymin)};
                bool inside = true;
                for (std::size_t k = 0; k < ring.size() && inside; ++k) {
                    // Points on a side count as inside.
                    inside = sense * cross(ring[k], ring[(k + 1) % ring.size()], p) >= 0;
                }
                if (inside) h[i++] = p;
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
    // The store is first touched here, so a return of false leaves it as it was.
    for (int i = 0; i < count; ++i) {
        store.Append(DenormaliseCoordinate(h[i], request.BetaX, request.AlphaX),
                     DenormaliseCoordinate(v[i], request.BetaZ, request.AlphaZ), state);
    }
    return true;
}

}  // namespace kesta
