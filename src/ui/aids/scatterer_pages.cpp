/*
 * Paints the pictures of the scatterer pages on a canvas: a fixed sketch of the nozzle, and pairs
 * of plots for the field and for the foil and equaliser profiles. The plot pages take their
 * positions from one PlotPair, draw the frame first and lay curves, bars and labels over it. The
 * canvas carries the selected pen, brush, font and text colour from call to call, so the order of
 * the selections decides how later shapes and texts look. The field curves can also be drawn
 * alone; they meet a page already shown when origin and scale steps are the same.
 */
#include "ui/aids/scatterer_pages.h"

#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/numbers.h"
#include "base/text.h"
#include "core/model/plot_limits.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using platform::Point;
// Layout lengths are sums of these steps rather than plain pixel numbers, so a new offset should
// be built from them too.
constexpr const auto& S = Steps;

// Adding 0.0 turns the integers into doubles, since braces refuse a narrowing conversion from int.
Point At(int x, int y)
{
    return {x + 0.0, y + 0.0};
}

// Drawn as a polygon, so it takes its outline from the selected pen and its filling from the
// selected brush; select both before the call.
void Box(platform::Canvas& canvas, int left, int top, int right, int bottom)
{
    const Point corners[] = {At(left, top), At(right, top), At(right, bottom), At(left, bottom)};
    canvas.Polygon(corners);
}

/// The common frame of the field and shape pages: two plots, the horizontal above the vertical.
struct PlotPair {
    // The origin is cut to whole pixels here, so that the positions derived from it stay integers.
    explicit PlotPair(platform::Point origin)
        : Dx{static_cast<int>(origin.X)},
          C{4 * S.S100 + S.S20 + S.S2 + Dx},
          YH{S.S100 + S.S20 + S.S4 + static_cast<int>(origin.Y)},
          YV{2 * S.S200 - S.S40 - S.S4 + static_cast<int>(origin.Y)},
          Top{static_cast<int>(origin.Y)}
    {
    }
    // Members are initialised in the order of declaration, and C reads Dx, so Dx must stay ahead
    // of it.
    int Dx;
    int U = RoundToInt((S.S200 + S.S50) / 20.0);
    int C;
    int YH;
    int YV;
    int Top;
    // Twenty whole steps of U rather than the plain sum, so that grid point 20 falls exactly on
    // the plot's edge. A sum of 264 gives U = 13 and Half = 260.
    int Half = 20 * RoundToInt((S.S200 + S.S50) / 20.0);
};

// Leaves transparent text, ScreenFont2 and white text colour selected, and the pages write their
// own labels with these.
void DrawFrame(platform::Canvas& canvas, const PlotPair& p, double spacing, bool fill)
{
    // The ground has to come before the grids, which it would otherwise cover.
    if (fill)
        canvas.Fill({S.S100 + S.S2 + p.Dx, p.Top, S.S100 + S.S2 + 3 * S.S200 + p.Dx, p.Top + S.S500 - S.S20},
                    NavyBrush);
    for (const int y : {p.YH, p.YV}) {
        DrawGraphGrid(canvas, ThinPens.Silver, WidePens.White, false, false,
                      {p.C, y, p.Half, p.Half, S.S100, S.S100, 20, 10});
    }
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(platform::Rgb(0xffffff));
    const int under = p.YV + S.S100 + S.S2;
    // The half-width holds 20 grid steps. With the spacing in millimetres that is 20 * spacing /
    // 1000 metres, so a spacing of 5 labels the ends -0.1 and 0.1.
    const std::vector<std::string> ends = FittedNumbersApart(std::array{-0.02 * spacing, 0.02 * spacing}, 8, 4);
    canvas.Text(At(p.C - p.Half, under), ends[0]);
    canvas.Text(At(p.C + p.Half - S.S50, under), ends[1]);
    canvas.Text(At(p.C - p.Half + S.S60, under), "[m]");
}

}  // namespace

// Everything is placed from the beam axis y0, the left face x0 of the first scatterer and the
// irradiated plane x1. Shapes drawn later cover earlier ones, so the order of the blocks is part
// of the picture.
void PaintNozzleLayout(platform::Canvas& canvas)
{
    const int x0 = S.S200 + S.S100, y0 = S.S200 + S.S40, x1 = 2 * S.S200 + S.S100 + S.S50 + 2 * S.S10;
    const int left = S.S100 + S.S2, right = 3 * S.S200 + S.S100 + S.S2 - S.S4;
    // The fill first, so that it leaves the headings standing.
    canvas.Fill({left, S.S40 - S.S100, right, S.S40 - S.S100 + S.S500}, WhiteBrush);
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(platform::Rgb(0x000000));
    // Centred on the white panel, and narrowed where the window's scale would take them past its edges.
    const auto heading = [&](int top, std::string_view text) {
        canvas.Text(platform::Rect{left + S.S10, top, right - S.S10, top + S.S20}, text, platform::Align::Centre);
    };
    heading(S.S40, "GENERIC DESIGN OF NOZZLE FOR PASSIVE BEAM SPREADING");
    heading(S.S40 + S.S25, "Routine adjusts scatterers to give a uniform field");

    canvas.Select(CyanBrush);
    canvas.Select(ThinPens.Cyan);
    Box(canvas, x0 - S.S40, y0 - S.S4, x0, y0 + S.S4);
    const Point inter[] = {At(x0 + S.S10, y0 - S.S4), At(x0 + S.S50 + S.S10, y0 - S.S10),
                           At(x0 + S.S50 + S.S10, y0 + S.S10), At(x0 + S.S10, y0 + S.S4)};
    canvas.Polygon(inter);
    const Point main[] = {At(x0 + S.S50 + 2 * S.S10, y0 - S.S10), At(x1, y0 - S.S100), At(x1, y0 + S.S100),
                          At(x0 + S.S50 + 2 * S.S10, y0 + S.S10)};
    canvas.Polygon(main);

    canvas.Select(RedBrush);
    canvas.Select(ThinPens.Red);
    // The beam goes over the cyan drift spaces but under the scatterers, which are drawn next.
    canvas.Line(At(x0 - S.S40, y0), At(x1 + S.S100, y0));
    Box(canvas, x0, y0 - S.S20, x0 + S.S10, y0 + S.S20);
    canvas.Select(ThinPens.Green);
    canvas.Select(GreenBrush);
    // The green box is twice as wide as the red one that follows, so its right half stays visible
    // as the equaliser behind the foil.
    Box(canvas, x0 + S.S50 + S.S10, y0 - 2 * S.S20, x0 + S.S50 + 3 * S.S10, y0 + 2 * S.S20);
    canvas.Select(ThinPens.Red);
    canvas.Select(RedBrush);
    Box(canvas, x0 + S.S50 + S.S10, y0 - 2 * S.S20, x0 + S.S50 + 2 * S.S10, y0 + 2 * S.S20);
    // Reaches S4 beyond the red box, which gives the foil its bulge into the green.
    canvas.Ellipse({x0 + S.S50 + S.S10, y0 - S.S20, x0 + S.S50 + 2 * S.S10 + S.S4, y0 + S.S20});
    DrawArrowSymbol(canvas, x0 - S.S40, y0);
    DrawArrowSymbol(canvas, 2 * S.S200 + S.S100, y0);
    canvas.Line(At(x1, y0 - S.S100), At(x1, y0 + S.S100));

    canvas.Select(WidePens.Navy);
    // The profile mirrors itself about y0: sloping shoulders at both ends and a straight stretch
    // between them for the uniform part.
    const Point field[] = {At(x1 + S.S4, y0 - S.S100),
                           At(x1 + S.S20, y0 - S.S100 + S.S20 + S.S10),
                           At(x1 + S.S25 + S.S10, y0 - S.S100 + 2 * S.S20),
                           At(x1 + S.S40, y0 - S.S100 + S.S50),
                           At(x1 + S.S40, y0 + S.S100 - S.S50),
                           At(x1 + S.S25 + S.S10, y0 + S.S100 - 2 * S.S20),
                           At(x1 + S.S20, y0 + S.S100 - S.S20 - S.S10),
                           At(x1 + S.S4, y0 + S.S100)};
    canvas.Polyline(field);

    // Leader lines from the numbered labels to their parts; a label that moves needs its line
    // moved with it.
    canvas.Select(ThinPens.Black);
    canvas.Line(At(x0 - S.S40, y0 + S.S40), At(x0, y0));
    canvas.Line(At(x0, y0 + 2 * S.S40), At(x0 + S.S50 + S.S10, y0));
    canvas.Line(At(x0 + S.S100 + S.S50, y0 + S.S100), At(x0 + S.S50 + 3 * S.S10, y0));
    canvas.Line(At(x0 + S.S50 + S.S10, y0 - S.S100 + S.S40), At(x0 + S.S50 + S.S10, y0));
    canvas.Line(At(x1, y0 - S.S100 + S.S20), At(x1, y0));

    canvas.Select(ScreenFont1);
    canvas.Text(At(x1 + S.S50, y0 - S.S20), "dN/dxdy");
    canvas.Text(At(x0 - 2 * S.S40, y0 + S.S40), "1. Pre-scatterer");
    canvas.Text(At(x0 - S.S60, y0 + 2 * S.S40), "3. Shaped scatterer");
    canvas.Text(At(x0 + S.S60, y0 + S.S100), "4. Shaped energy equaliser");
    canvas.Text(At(x0 - S.S20 + S.S10, y0 - S.S100), "2. Inter-drift");
    canvas.Text(At(x0 + S.S10, y0 - S.S100 + S.S20), "space");
    canvas.Text(At(x0 + S.S50 + S.S40 + S.S10, y0 - S.S100), "5. Main drift space");
}

// One result serves both axes, so that the two plots can be compared by eye. Each line is measured
// against its own first point, the centre.
int FieldScaleSteps(const ScattererDesign& d)
{
    double deviation = 0;
    for (const GridLine* line : {&d.FieldDistributionH, &d.FieldDistributionV}) {
        for (int i = 2; i <= ScattererGridPoints; ++i)
            deviation = std::max(deviation, std::abs((*line)[i] - (*line)[1]));
    }
    // A centre without intensity has no scale of its own: the widest.
    if (!(d.FieldDistributionV[1] > 0)) return 20;
    // The result lies between 1 and 20, so a scale made from it is not zero. A centre of 200 with
    // a largest deviation of 14 gives 7 %, then 7 / 5 + 1 = 2 steps, or ± 10 %. A deviation of
    // exactly 5 % also takes 2 steps, which keeps the curve off the edge.
    const int percent = RoundToInt(100 * deviation / d.FieldDistributionV[1]);
    return std::min(percent / 5 + 1, 20);
}

namespace {

// `scale` is the fraction of the central value that the half-height S100 stands for. Nothing is
// clipped here: a deviation larger than `scale` runs out of the plot.
void DrawCurves(platform::Canvas& canvas, const PlotPair& p, const GridLine& D, int y, double scale)
{
    // The heights are divided by the central value; a line without one is left out, and the
    // negated test also catches a NaN.
    if (!(D[1] > 0)) return;
    canvas.Select(WidePens.Cyan);
    for (const int side : {1, -1}) {
        std::vector<Point> points{At(p.C, y)};
        for (int i = 1; i <= ScattererGridPoints; ++i) {
            // Canvas y grows downwards, hence the minus. With a centre of 200, a value of 190 and
            // a scale of 0.1, the quotient is -10 / 20, and the point lies half of S100 below the
            // axis.
            points.push_back(At(p.C + side * i * p.U, y - RoundToInt(S.S100 * (D[i] - D[1]) / (scale * D[1]))));
        }
        canvas.Polyline(points);
    }
}

}  // namespace

// `scaleSteps` must be at least 1, as the heights are divided by the scale; 2 steps give 0.1.
void DrawFieldCurves(platform::Canvas& canvas, const ScattererDesign& d, platform::Point origin, int scaleSteps)
{
    const PlotPair p{origin};
    DrawCurves(canvas, p, d.FieldDistributionH, p.YH, 0.05 * scaleSteps);
    DrawCurves(canvas, p, d.FieldDistributionV, p.YV, 0.05 * scaleSteps);
}

void PaintFieldDistributionPage(platform::Canvas& canvas, const ScattererDesign& d, platform::Point origin, bool fill)
{
    const PlotPair p{origin};
    DrawFrame(canvas, p, d.FieldGridStep, fill);
    const int k = FieldScaleSteps(d);
    const double scale = 0.05 * k;
    for (const auto& [line, y] : {std::pair{&d.FieldDistributionH, p.YH}, std::pair{&d.FieldDistributionV, p.YV}}) {
        DrawCurves(canvas, p, *line, y, scale);
        // Selected again for each plot, because DrawCurves leaves its wide cyan pen behind.
        canvas.Select(ThinPens.Red);
        // Half the diameter in millimetres is 500 times its value in metres. A diameter of 0.1
        // with a step of 5 and U = 13 gives 10 grid steps, or 130 pixels. Without a grid step both
        // edge lines fall on the centre.
        const int edge = d.FieldGridStep > 0 ? RoundToInt(500 * p.U * d.FieldDiameter / d.FieldGridStep) : 0;
        for (const int x : {p.C - edge, p.C + edge}) canvas.Line(At(x, y - S.S100), At(x, y + S.S100));
        // The uniformity is a percentage: 2 at a scale of 0.1 puts the lines a fifth of S100 above
        // and below the axis.
        const int band = RoundToInt(S.S100 * 0.01 * d.FieldUniformity / scale);
        for (const int h : {y - band, y + band}) canvas.Line(At(p.C - p.Half, h), At(p.C + p.Half, h));
        canvas.Text(At(p.C + S.S4, y - S.S100), "Intensity as % of central value");
        canvas.Text(At(p.C - p.Half - S.S40, y - S.S50), "%");
        canvas.Text(At(p.C - p.Half - S.S50, y - S.S100 - S.S10), fmt::format("{:3d}", 100 + 5 * k));
        canvas.Text(At(p.C - p.Half - S.S50, y - S.S10), "100");
        canvas.Text(At(p.C - p.Half - S.S50, y + S.S100 - S.S10), fmt::format("{:3d}", 100 - 5 * k));
    }
    canvas.Text(At(p.C - p.Half, p.YH - S.S100 - S.S20), "DISTRIBUTION ON HORIZONTAL AXIS");
    canvas.Text(At(p.C - p.Half, p.YV - S.S100 - S.S20), "DISTRIBUTION ON VERTICAL AXIS");
}

void PaintScattererShapePage(platform::Canvas& canvas, const ScattererDesign& d, platform::Point origin, bool fill,
                             bool wideCollimator)
{
    const PlotPair p{origin};
    const int block = wideCollimator ? S.S40 : S.S10;  // the collimator's width
    DrawFrame(canvas, p, d.BeamGridStep, fill);
    // All four profiles share one scale, so foil and equaliser thicknesses compare directly on
    // both axes. Empty profiles fall back to 0.001, which keeps the divisor above zero.
    double largest = 0;
    for (const GridLine* line : {&d.FoilProfileH, &d.FoilProfileV, &d.EqualiserProfileH, &d.EqualiserProfileV}) {
        for (const double value : *line) largest = std::max(largest, value);
    }
    const double scale = NiceScaleLimit(largest > 0 ? largest : 0.001);
    const auto plot = [&](const GridLine& foil, const GridLine& equaliser, int y) {
        for (int i = 1; i <= ScattererGridPoints; ++i) {
            const int hf = RoundToInt(S.S100 * foil[i] / scale), he = RoundToInt(S.S100 * equaliser[i] / scale);
            for (const int side : {1, -1}) {
                // Bar i fills the cell from i - 1 to i steps off the centre, mirrored to the left.
                // There b lies left of a, hence the min and max below.
                const int a = p.C + side * (i - 1) * p.U, b = p.C + side * i * p.U;
                canvas.Select(ThinPens.Black);
                canvas.Select(RedBrush);
                // The foil hangs below the axis and the equaliser stands above it. A bar that
                // rounds to no height is skipped, as its outline would still mark the axis.
                if (hf > 0) Box(canvas, std::min(a, b), y, std::max(a, b), y + hf);
                canvas.Select(ThinPens.Red);
                canvas.Select(CyanBrush);
                if (he > 0) Box(canvas, std::min(a, b), y - he, std::max(a, b), y);
            }
        }
        canvas.Select(ThinPens.Black);
        canvas.Select(GreyBrush);
        // The blocks start at the plot's edges and grow outwards, so a wider collimator hides no
        // bars.
        Box(canvas, p.C - p.Half - block, y - S.S100 - S.S10, p.C - p.Half, y + S.S100 + S.S10);
        Box(canvas, p.C + p.Half, y - S.S100 - S.S10, p.C + p.Half + block, y + S.S100 + S.S10);
        // The legend stays within the plot, short of the collimator on the right.
        canvas.Text(platform::Rect{p.C + S.S4, y - S.S100, p.C + p.Half - S.S4, y - S.S100 + S.S20},
                    "Thickness: Red=Foil, Cyan=Equaliser");
        canvas.Text(At(p.C + S.S100 - S.S10, y - S.S100 + S.S20), "Grey=Ring collimator");
        // Left of the plot the texts move out with a wider collimator, and the limits end clear of its block, each
        // centred on the line that it marks.
        const int outside = p.C - p.Half - (block - S.S10);
        canvas.Text(At(outside - S.S40, y - S.S50), "[m]");
        const auto limit = [&](int level, double value) {
            canvas.Text(platform::Rect{outside - S.S60, level - S.S10, outside - S.S10 - S.S4, level + S.S10},
                        Trim(FittedNumber(value, 8, 5)), platform::Align::Right);
        };
        limit(y - S.S100, scale);
        canvas.Text(At(outside - S.S40, y - S.S10), "0");
        // The minus sign marks the lower side of the axis; the foil thicknesses drawn there are
        // positive.
        limit(y + S.S100, -scale);
    };
    plot(d.FoilProfileH, d.EqualiserProfileH, p.YH);
    plot(d.FoilProfileV, d.EqualiserProfileV, p.YV);
    canvas.Text(At(p.C - p.Half, p.YH - S.S100 - S.S20), "SCATTERER: HORIZONTAL X-SECTION");
    canvas.Text(At(p.C - p.Half, p.YV - S.S100 - S.S20), "SCATTERER: VERTICAL X-SECTION");
}

}  // namespace kesta::ui
