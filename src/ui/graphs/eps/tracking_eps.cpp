#include "ui/graphs/eps/tracking_eps.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/beam_sizes.h"
#include "ui/graphs/eps/distance_eps.h"

namespace kesta::ui {
namespace {

/// The colour line of a particle's screen colour; none for a colour outside the table.
std::string_view ParticleColourLine(std::uint32_t rgb)
{
    switch (rgb) {
        case ParticleRgb(255, 255, 0): return "0 0 0 setrgbcolor";
        case ParticleRgb(255, 0, 0): return "1 0 0 setrgbcolor";
        case ParticleRgb(0, 255, 255): return "0 0 1 setrgbcolor";
        case ParticleRgb(0, 255, 0): return "0 1 0 setrgbcolor";
        case ParticleRgb(255, 0, 255): return "1 0 1 setrgbcolor";
        case ParticleRgb(255, 255, 255): return "1 0.5 0 setrgbcolor";
        default: return {};
    }
}

/// A single particle's recorded track in red (`track`), or every live particle in its colour; black in black and
/// white. `point` writes one point from its horizontal and vertical coordinates.
void WriteParticlePoints(EpsDocument& eps, const EpsGraph& g, const ParticleStore& store, bool track,
                         const std::function<void(const Coordinate&, const Coordinate&)>& point)
{
    if (track) {
        eps.Line(g.Monochrome() ? " 0 setgray" : "1 0 0 setrgbcolor");
        for (int t = 1; t <= std::min(g.LastUnit, MaxTrackPoints - 1); ++t) {
            point(store.BeamParticles[t].X, store.BeamParticles[t].Z);
        }
        return;
    }
    if (g.Monochrome()) eps.Line(" 0 setgray");
    for (int i = 1; i <= std::min(g.PointCount, store.ParticleCount); ++i) {
        if (store.Lost(i)) continue;
        if (!g.Monochrome()) {
            if (const std::string_view line = ParticleColourLine(store.ParticleStates[i].Colour); !line.empty()) {
                eps.Line(line);
            }
        }
        point(store.ParticlesH[i], store.ParticlesV[i]);
    }
}

long Rounded(double v)
{
    return std::lround(std::clamp(v, -30000.0, 30000.0));
}

/// The filled square of 2 × 2 points with its corner at (x, y).
template <class Number>
void Dot(EpsDocument& eps, Number x, Number y, auto write)
{
    eps.Line(" newpath ");
    eps.Line(write(x, y) + " moveto");
    eps.Line(write(x, y + 2) + " lineto");
    eps.Line(write(x + 2, y + 2) + " lineto");
    eps.Line(write(x + 2, y) + " lineto");
    eps.Line("closepath fill");
}

std::string Whole(long x, long y)
{
    return std::to_string(x) + " " + std::to_string(y);
}

std::string Reals(double x, double y)
{
    return FileReal(x) + " " + FileReal(y);
}

/// The chamber of a unit in real space, about the centre (220, 220) at `f` points per metre.
void WriteApertureOutline(EpsDocument& eps, const Lattice& lattice, int unit, double f)
{
    const Walls h = lattice.ChamberWallsH[unit], v = lattice.ChamberWallsV[unit];
    const auto at = [&](double x, double z) { return Whole(Rounded(f * x) + 220, Rounded(f * z) + 220); };
    const char shape = lattice.ApertureShape[unit];
    if (shape == 'E' || shape == 'S') {
        const double a = (h.High - h.Low) / 2, b = (v.High - v.Low) / 2, cx = h.High - a, cz = v.High - b;
        const double power = shape == 'S' ? 2.0 / 3 : 1;
        for (int k = 0; k < 64; ++k) {
            const double phi = k * std::numbers::pi / 32, c = std::cos(phi), s = std::sin(phi);
            const double x = cx + a * std::copysign(std::pow(std::abs(c), power), c);
            const double z = cz + b * std::copysign(std::pow(std::abs(s), power), s);
            eps.Line(at(x, z) + (k == 0 ? " moveto" : " lineto"));
        }
        eps.Line("closepath stroke");
        return;
    }
    // A closed path, so that the first corner is joined as the others are.
    eps.Line(at(h.Low, v.Low) + " moveto");
    eps.Line(at(h.High, v.Low) + " lineto");
    eps.Line(at(h.High, v.High) + " lineto");
    eps.Line(at(h.Low, v.High) + " lineto");
    eps.Line("closepath stroke");
}

/// The walls across each phase plane, where they lie within its range.
void WritePhaseAperture(EpsDocument& eps, const EpsGraph& g, double fx1, double fx2, bool normalised)
{
    const Model& model = *g.Model;
    const int unit = g.LastGraph;
    const auto plane = [&](const Walls& walls, Plane p, double f, int x0, double range) {
        for (const double wall : {walls.Low, walls.High}) {
            const double shown =
                normalised ? RealToNormalisedCoordinates({wall, 0}, model.Twiss, p, unit).Position : wall;
            if (!(std::abs(shown) <= range)) continue;
            const long x = Rounded(f * shown) + x0;
            eps.Line(Whole(x, 0) + " moveto");
            eps.Line(Whole(x, 210) + " lineto stroke");
        }
    };
    plane(model.Lattice.ChamberWallsH[unit], Plane::Horizontal, fx1, 105, g.UpperRangeHigh);
    plane(model.Lattice.ChamberWallsV[unit], Plane::Vertical, fx2, 336, g.LowerRangeHigh);
}

}  // namespace

void WriteDistributionEps(const EpsGraph& g, EpsDocument& eps)
{
    const Model& model = *g.Model;
    const ParticleStore& store = model.Particles;
    eps.Line("0 setlinewidth");
    for (int i = 1; i <= 11; ++i) {
        const int c = 44 * (i - 1);
        eps.Line(i == 6 ? "1 setlinewidth" : "0 setlinewidth");
        eps.M(0, c);
        eps.S(440, c);
        eps.M(c, 0);
        eps.S(c, 440);
    }
    eps.Line("1 setlinewidth");
    const double r = g.UpperRangeHigh;
    const double f = 220 / r;
    // The chamber and the particles inside the square, where a wide chamber or a particle far out stays.
    eps.BeginClip(0, 0, 440, 440);
    if (g.WallsShown) WriteApertureOutline(eps, model.Lattice, g.LastGraph, f);
    eps.Line("gsave");
    const auto dot = [&](double x, double z) { Dot(eps, Rounded(f * x) + 219, Rounded(f * z) + 219, Whole); };
    WriteParticlePoints(eps, g, store, g.PointCount == 1 && g.Code.View() == "PO",
                        [&](const Coordinate& x, const Coordinate& z) { dot(x.Position, z.Position); });
    eps.Line("grestore");
    eps.EndClip();
    // The texts last, in black: the title above the square, and over the particles those on its axes, each on a
    // cleared background.
    eps.Label(132, 450, "Beam Distribution in Real Space");
    const auto put = [&](int x, int y, std::string_view text) {
        eps.ClearBehind(x, y, text);
        eps.Label(x, y, text);
    };
    const std::vector<std::string> ends = AxisNumbers(std::array{-r, r});
    put(4, 208, ends[0]);
    put(396, 208, ends[1]);
    put(180, 4, ends[0]);
    put(176, 428, ends[1]);
    put(400, 224, "x [m]");
    put(224, 428, "z [m]");
}

void WritePhaseSpaceEps(const EpsGraph& g, EpsDocument& eps)
{
    const Model& model = *g.Model;
    const ParticleStore& store = model.Particles;
    const std::string_view code = g.Code.View();
    const bool normalised = code == "D3" || code == "PN";
    const bool left = g.PlotFlag(1), right = g.PlotFlag(2);
    WritePhaseSpaceGridEps(eps, left, right);
    eps.Line("1 setlinewidth");
    const double fx1 = 105 / g.UpperRangeHigh, fy1 = 105 / g.UpperScale;
    const double fx2 = 105 / g.LowerRangeHigh, fy2 = 105 / g.LowerScale;
    // The walls and the points inside the squares on show, where a particle far out stays.
    eps.Line("gsave newpath");
    if (left) eps.Line("0 0 moveto 210 0 lineto 210 210 lineto 0 210 lineto closepath");
    if (right) eps.Line("231 0 moveto 441 0 lineto 441 210 lineto 231 210 lineto closepath");
    eps.Line("clip newpath");
    if (g.WallsShown) WritePhaseAperture(eps, g, fx1, fx2, normalised);
    eps.Line("gsave");
    const auto point = [&](Coordinate x, Coordinate z) {
        if (normalised) {
            x = RealToNormalisedCoordinates(x, model.Twiss, Plane::Horizontal, g.LastGraph);
            z = RealToNormalisedCoordinates(z, model.Twiss, Plane::Vertical, g.LastGraph);
        }
        Dot(eps, static_cast<double>(Rounded(fx1 * x.Position) + 104),
            static_cast<double>(Rounded(fy1 * x.Angle) + 104), Reals);
        Dot(eps, static_cast<double>(Rounded(fx2 * z.Position) + 335),
            static_cast<double>(Rounded(fy2 * z.Angle) + 104), Reals);
    };
    if (g.SeparatrixShown) {
        // Each point where it lies within its plot: the first separatrix in red, the second in blue with its
        // vertical partners.
        const Separatrices& s = model.Separatrices;
        const auto inside = [](const Coordinate& c, double range, double scale) {
            return std::abs(c.Position) <= range && std::abs(c.Angle) <= scale;
        };
        const auto dot = [&](Coordinate c, Plane plane) {
            if (normalised) c = RealToNormalisedCoordinates(c, model.Twiss, plane, g.LastGraph);
            const bool h = plane == Plane::Horizontal;
            Dot(eps, static_cast<double>(Rounded((h ? fx1 : fx2) * c.Position) + (h ? 104 : 335)),
                static_cast<double>(Rounded((h ? fy1 : fy2) * c.Angle) + 104), Reals);
        };
        eps.Line(g.Monochrome() ? " 0 setgray" : "1 0 0 setrgbcolor");
        for (int i = 1; i <= std::min(g.SeparatrixCount1, MaxSeparatrixPoints); ++i) {
            if (inside(s.SeparatrixPoints1[i], g.UpperRangeHigh, g.UpperScale))
                dot(s.SeparatrixPoints1[i], Plane::Horizontal);
        }
        if (!g.Monochrome()) eps.Line("0 0 1 setrgbcolor");
        const auto pair = [&](int i) {
            if (!inside(s.SeparatrixPoints2[i], g.UpperRangeHigh, g.UpperScale) ||
                !inside(s.SeparatrixPoints3[i], g.LowerRangeHigh, g.LowerScale)) {
                return;
            }
            dot(s.SeparatrixPoints2[i], Plane::Horizontal);
            dot(s.SeparatrixPoints3[i], Plane::Vertical);
        };
        for (int i = 1; i <= std::min(g.SeparatrixCount2, MaxSeparatrixPoints / 2); ++i) pair(i);
        for (int i = 1001; i <= 1251; ++i) pair(i);
    } else {
        WriteParticlePoints(eps, g, store, g.PointCount == 1, point);
    }
    eps.Line("grestore");
    eps.EndClip();

    // The texts last, in black: the titles above the squares, and over the points those of the axes.
    if (left)
        eps.LabelReal(normalised ? 25 : 47, 220,
                      normalised ? "Horizontal normalised phase space" : "Horizontal phase space");
    if (right)
        eps.LabelReal(normalised ? 262 : 283, 220,
                      normalised ? "Vertical normalised phase space" : "Vertical phase space");
    eps.Line("/Helvetica findfont 8 scalefont setfont");
    if (left) {
        WriteSquareAxisLabelsEps(eps,
                                 {0, g.UpperRangeHigh, g.UpperScale, -g.UpperScale, normalised ? "xn [m1/2]" : "x [m]",
                                  normalised ? 168 : 189, normalised ? "xn` [m1/2]" : "dx/ds"});
    }
    if (right) {
        WriteSquareAxisLabelsEps(
            eps, {231, g.LowerRangeHigh, g.LowerScale, -g.LowerScale, normalised ? "zn [m1/2]" : "z [m]",
                  normalised ? 399 : 420, normalised ? "zn` [m1/2]" : "dz/ds"});
    }
}

}  // namespace kesta::ui
