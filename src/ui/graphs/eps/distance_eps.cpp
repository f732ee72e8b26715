/*
 * Writes the distance plots, the paired phase-space plots and the tune plot as PostScript into an
 * EpsDocument. A distance writer puts down grid and titles, builds one DistanceAxis and the frames
 * that map values to the page, then draws the curves graph by graph; the lattice sketch follows
 * the first graph's curves, and the axis numbers come last. Dash, colour and line width are
 * graphics state that outlives a step, so a step must restore or reset what the next one relies
 * on. Graphs and Numbers of an EpsGraph run in parallel and are read with one index.
 */
#include "ui/graphs/eps/distance_eps.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "ui/graphs/distance_graphs.h"
#include "ui/graphs/graph_series.h"
#include "ui/graphs/resonance_lines.h"

namespace kesta::ui {

namespace {

// Ten cells of 44 make the width of 440, and the fixed positions below build on this: the upper
// plot's base at 220 is five cells up. Changing one number alone would part the grid from the
// curves.
constexpr int FrameWidth = 440;
constexpr int Cell = 44;

/// The points of a curve, sampled inside its units and thinned to the whole points of the page, in the frame given:
/// each run one path of "moveto", "lineto" and a last "lineto stroke", so that a dash pattern runs on along it, with
/// the points that differ once rounded.
void WriteCurveEps(EpsDocument& eps, const DistanceAxis& axis, const Series& series, const Clip& clip,
                   const PlotFrame& frame)
{
    // A curve beyond the scale ends at the edge of its plot.
    const double reach = std::abs(frame.Height);
    eps.BeginClip(frame.Left, frame.Base - reach, frame.Left + frame.Width, frame.Base + reach);
    std::vector<std::pair<int, int>> path;
    for (const std::vector<platform::Point>& run : CurveRuns(axis, series, clip, frame, 1)) {
        path.clear();
        for (const platform::Point& p : run) {
            // Rounding often puts neighbours on one point: (10.2, 20.4), (10.4, 20.3) and (11.1,
            // 20.6) become (10, 20) once and then (11, 21), so the path has two points. A point
            // without a rounded position is passed over and its neighbours are joined.
            const auto x = NearestPoint(p.X), y = NearestPoint(p.Y);
            if (!x || !y) continue;
            if (path.empty() || path.back() != std::pair{*x, *y}) path.emplace_back(*x, *y);
        }
        // A run that rounds to a single point has no line to draw; past this test the moveto and
        // the final stroke each have an entry of their own.
        if (path.size() < 2) continue;
        eps.M(path.front().first, path.front().second);
        for (std::size_t k = 1; k + 1 < path.size(); ++k) eps.L(path[k].first, path[k].second);
        eps.S(path.back().first, path.back().second);
    }
    eps.EndClip();
}

// Draws one symbol for each interval of the axis, First to Last inclusive, so the axis must also
// give a position for Last + 1, where the last interval ends. Only the X of the mapped points is
// used; the height comes from y. An interval with an end that does not map is left out.
void WriteLatticeBarsEps(EpsDocument& eps, const EpsGraph& graph, const DistanceAxis& axis, const PlotFrame& frame,
                         int y, bool shadeTurns, const ShownUnitKinds& shown)
{
    for (int i = axis.First; i <= axis.Last; ++i) {
        const auto x1 = frame.Map(axis.At(i), 0), x2 = frame.Map(axis.At(i + 1), 0);
        if (!x1 || !x2) continue;
        WriteLatticeBarEps(eps, graph.Model->Lattice, *NearestPoint(x1->X), *NearestPoint(x2->X), y, axis.UnitOf(i),
                           shadeTurns ? axis.TurnOf(i) : 0, shown);
    }
}

/// The distances at the two ends of the axis, with the same decimals, as many of 3 as both fit in 6 characters, or
/// more where they would read alike.
std::array<std::string, 2> DistanceEndTexts(const DistanceAxis& axis)
{
    const double first = axis.S.front(), last = axis.S.back();
    const std::vector<std::string> ends = AxisNumbers(std::array{first, last}, 6, 3);
    return {std::isfinite(first) ? ends[0] : "", std::isfinite(last) ? ends[1] : ""};
}

}  // namespace

// Places the upper plot on the page. The Twiss form rises from its zero line at y 220 to 440; the
// other is centred on 308 and reaches 88 either way, from 220 to 396. Heights are negative because
// y grows upwards on a PostScript page, so code that needs the extent takes the absolute value.
PlotFrame EpsUpperFrame(const DistanceAxis& axis, double scale, bool twissLayout)
{
    double low = axis.S.front(), high = axis.S.back();
    WidenRange(low, high);
    const double base = twissLayout ? 220 : 308, height = twissLayout ? -220 : -88;
    return {0, FrameWidth, base, height, low, high, scale};
}

PlotFrame EpsLowerFrame(const DistanceAxis& axis, double scale)
{
    double low = axis.S.front(), high = axis.S.back();
    WidenRange(low, high);
    return {0, FrameWidth, 88, -88, low, high, scale};
}

// A value that is not finite gives an empty text, so its place on the axis stays blank instead of
// showing a word such as inf or nan.
std::string EpsNumber(double value, int width, int decimals)
{
    if (!std::isfinite(value)) return "";
    return FittedNumber(value, width, decimals);
}

// Rows and columns count from 1, so row i lies at 44 * (i - 1): axis row 6 is y 220, row 8 is 308
// and row 3 is 88. The upper grid runs from row 6 to row 11 (440) in the Twiss layout, or to row
// 10 (396) otherwise. In the Twiss layout the upper grid is drawn whatever upperShown says, and
// twissLowerShown takes the place of lowerShown.
void WriteGridEps(EpsDocument& eps, int upperAxisRow, int lowerAxisRow, int upperAxisColumn, int lowerAxisColumn,
                  bool upperShown, bool lowerShown, bool twissLowerShown, bool twissLayout)
{
    const int rows = twissLayout ? 11 : 10;
    // The axis line gets a width of 1; width 0 in PostScript is the thinnest line the device can
    // draw, not an invisible one.
    const auto width = [&](int index, int axis) { eps.Line(index == axis ? "1 setlinewidth" : "0 setlinewidth"); };
    if (twissLayout || upperShown) {
        for (int i = 6; i <= rows; ++i) {
            width(i, upperAxisRow);
            eps.M(0, Cell * (i - 1));
            eps.S(FrameWidth, Cell * (i - 1));
        }
        for (int i = 1; i <= 11; ++i) {
            width(i, upperAxisColumn);
            eps.M(Cell * (i - 1), 220);
            eps.S(Cell * (i - 1), Cell * (rows - 1));
        }
    }
    if (twissLayout ? twissLowerShown : lowerShown) {
        for (int i = 1; i <= 5; ++i) {
            width(i, lowerAxisRow);
            eps.M(0, Cell * (i - 1));
            eps.S(FrameWidth, Cell * (i - 1));
        }
        for (int i = 1; i <= 11; ++i) {
            width(i, lowerAxisColumn);
            eps.M(Cell * (i - 1), 0);
            eps.S(Cell * (i - 1), 176);
        }
    }
}

// Draws the parts of one unit's symbol between x1 and x2. Part points are fractions of the unit's
// width and of the symbol's height: with x1 = 100, x2 = 120 and y = 308, the point (0.5, 1) lands
// on (110, 318), or on (110, 323) for a patterned part. Each part saves and restores the graphics
// state, so its width and grey do not reach the curves drawn later.
void WriteLatticeBarEps(EpsDocument& eps, const Lattice& lattice, int x1, int x2, int y, int unit, int shade,
                        const ShownUnitKinds& shown)
{
    for (const SymbolPart& part : UnitSymbol(lattice, unit, shown)) {
        const bool patterned = part.Kind == PartKind::Patterned;
        // The scatterer stands out of the sketch by half again, in light grey.
        const double height = patterned ? 15 : 10;
        eps.Line("gsave newpath");
        eps.Line("1 setlinewidth");
        eps.Line(patterned ? " 0.9 setgray" : shade % 2 == 1 ? " 0.5 setgray" : " 0 setgray");
        // An open line is finished by its last point together with the stroke; a filled part only
        // adds its last corner here and is closed and filled after the loop.
        for (std::size_t k = 0; k < part.Points.size(); ++k) {
            const int x = *NearestPoint(x1 + part.Points[k].X * (x2 - x1));
            const int py = *NearestPoint(y + part.Points[k].Y * height);
            if (k == 0) {
                eps.M(x, py);
            } else if (k + 1 < part.Points.size() || part.Kind != PartKind::Line) {
                eps.L(x, py);
            } else {
                eps.S(x, py);
            }
        }
        eps.Line(part.Kind == PartKind::Line ? "grestore" : " closepath fill grestore");
    }
}

// Writes the distances at both ends, 21 points below the zero line of each shown plot: 308 - 21 =
// 287 and 88 - 21 = 67. The background is cleared before the text goes down, or the clearing would
// wipe out the text.
void WriteDistanceLabelsEps(EpsDocument& eps, const DistanceAxis& axis, bool upperShown, bool lowerShown)
{
    const auto label = [&](double x, std::string text) {
        text = text.substr(0, 6);
        for (const auto& [shown, y] : {std::pair{upperShown, 287}, std::pair{lowerShown, 67}}) {
            if (!shown) continue;
            eps.ClearBehind(x, y, text);
            eps.LabelReal(x, y, text);
        }
    };
    const auto [first, last] = DistanceEndTexts(axis);
    label(5, first);
    label(406, last);
}

// The upper plot spans 220 to 396, so 384 lies inside its top and 208 below its bottom; the lower
// one spans 0 to 176, so 179 lies above its top and 3 inside its bottom. The texts at 208 and 179
// share the gap between the plots, 29 points apart.
void WriteScaleLabelsEps(EpsDocument& eps, double upperTop, double upperBottom, double lowerTop, double lowerBottom,
                         bool upperShown, bool lowerShown)
{
    const auto label = [&](double y, double value) {
        const std::string text = EpsNumber(value, 9, 6);
        eps.ClearBehind(0, y, text);
        eps.MReal(0, y);
        eps.Line("(" + text + ") show");
    };
    if (upperShown) label(384, upperTop);
    if (lowerShown) label(179, lowerTop);
    if (upperShown) label(208, upperBottom);
    if (lowerShown) label(3, lowerBottom);
}

// Plots the betatron functions above and the dispersion below. Flags 1 and 2 choose the planes in
// both plots and flag 3 the whole lower plot, so with flag 1 off neither BetaX nor Dx is drawn.
// The code TE alters the titles only; the curves come from MakeTwissCurves either way.
void WriteTwissEps(const EpsGraph& graph, EpsDocument& eps)
{
    const bool coupled = graph.Code == "TE";
    const bool horizontal = graph.PlotFlag(1), vertical = graph.PlotFlag(2), dispersion = graph.PlotFlag(3);
    const Lattice& lattice = graph.Model->Lattice;
    const ShownUnitKinds& shown = graph.SketchedUnits;

    WriteGridEps(eps, 6, 3, 1, 1, horizontal, vertical, dispersion, true);
    eps.Line("1 setlinewidth");
    eps.Label(88, 450,
              coupled ? "Teng-Edwards betatron amplitude functions [m] versus distance [m]"
                      : "Betatron amplitude functions [m] versus distance [m]");
    if (dispersion) {
        eps.Label(108, 186,
                  coupled ? "Coupled dispersion functions [m] versus distance [m]"
                          : "Dispersion functions [m] versus distance [m]");
    }

    const DistanceAxis axis = MakeDistanceAxis(lattice, graph.FirstUnit, graph.LastUnit, graph.UpperRangeLow);

    static constexpr std::array<std::string_view, 4> verticalColours{"1 0 0 setrgbcolor", "1 0 1 setrgbcolor",
                                                                     "0 1 0 setrgbcolor", "0 0 0 setrgbcolor"};
    static constexpr std::array<std::string_view, 4> horizontalColours{
        "0 0 1 setrgbcolor", "0 1 1 setrgbcolor", "1 0.5 0 setrgbcolor", "0.7 0.7 0.7 setrgbcolor"};
    // Each sample as its plane's curves of the first graph are drawn: solid and dashed in black and white, in their
    // colours otherwise; the words stay black.
    const int legend = dispersion ? -21 : 199;
    const bool monochrome = graph.Monochrome();
    // With no graph the samples use the first colours. A number outside 1 to 4 is clamped, as for
    // the curves below, so that it cannot index past the four colours.
    const int first = graph.Numbers.empty() ? 1 : std::clamp(graph.Numbers.front(), 1, 4);
    eps.Label(88, legend, "Horizontal");
    if (!monochrome) eps.Line("gsave " + std::string(horizontalColours[first - 1]));
    eps.M(152, legend);
    eps.S(220, legend);
    if (!monochrome) eps.Line("grestore");
    eps.Label(264, legend, "Vertical");
    // Black and white switches the dash on and off by hand, while colour brackets the sample with
    // gsave and grestore. The lines before and after the sample must test the same condition, or
    // the saved states would not balance.
    eps.Line(monochrome ? "[3] 0 setdash" : "gsave " + std::string(verticalColours[first - 1]));
    eps.M(328, legend);
    eps.S(396, legend);
    eps.Line(monochrome ? "[] 0 setdash" : "grestore");

    const PlotFrame upper = EpsUpperFrame(axis, graph.UpperScale, true);
    const PlotFrame lower = EpsLowerFrame(axis, graph.LowerScale);
    for (std::size_t k = 0; k < graph.Graphs.size(); ++k) {
        const StoredGraph& stored = *graph.Graphs[k];
        const int number = std::clamp(graph.Numbers[k], 1, 4);
        const Clip clip{stored.ClipFirst, stored.ClipLast};
        const TwissCurves curves = MakeTwissCurves(stored);
        if (vertical) {
            eps.Line(graph.Monochrome() ? "[3] 0 setdash" : verticalColours[number - 1]);
            WriteCurveEps(eps, axis, curves.BetaZ, clip, upper);
            if (dispersion) WriteCurveEps(eps, axis, curves.Dz, clip, lower);
        }
        if (horizontal) {
            eps.Line(graph.Monochrome() ? "[] 0 setdash" : horizontalColours[number - 1]);
            WriteCurveEps(eps, axis, curves.BetaX, clip, upper);
            if (dispersion) WriteCurveEps(eps, axis, curves.Dx, clip, lower);
        }
        if (k == 0) {
            // When only the vertical plane is shown in black and white, its dashes are still in
            // force here and would break up the lines of the sketch. The sketch goes with the
            // first graph, so a figure without graphs has none.
            eps.Line("[] 0 setdash");
            WriteLatticeBarsEps(eps, graph, axis, upper, 220, false, shown);
            if (dispersion) WriteLatticeBarsEps(eps, graph, axis, lower, 88, false, shown);
        }
    }

    // The numbers of the axes over the curves, those inside a plot on a cleared background, in black.
    eps.Line("[] 0 setdash");
    if (!graph.Monochrome()) eps.Line("0 0 0 setrgbcolor");
    // Texts at 199 stand under the upper plot, whose base is 220, and need no clearing; those at
    // 67, 164 and 3 lie in the lower plot and the one at 428 in the upper.
    const auto label = [&](int x, int y, const std::string& text, bool inside) {
        if (inside) eps.ClearBehind(x, y, text);
        eps.Label(x, y, text);
    };
    const auto [start, end] = DistanceEndTexts(axis);
    label(5, 199, start, false);
    if (dispersion) label(5, 67, start, true);
    label(406, 199, end, false);
    if (dispersion) label(406, 67, end, true);
    label(0, 428, EpsNumber(graph.UpperScale, 8, 4), true);
    if (dispersion) {
        label(0, 164, EpsNumber(graph.LowerScale, 9, 4), true);
        label(0, 3, EpsNumber(-graph.LowerScale, 9, 4), true);
    }
}

}  // namespace kesta::ui

namespace kesta::ui {

namespace {

/// The distance plots of two planes share their frame, labels and sketch: the horizontal plane above, the vertical
/// one below.
struct TwoPlanes {
    bool Horizontal, Vertical;
    DistanceAxis Axis;
    PlotFrame Upper, Lower;
};

// Starts a two-plane figure and hands back what its later steps share. Rows 8 and 3 put the strong
// grid lines on y 308 and 88, the bases of the two frames; flag 3 is passed on but has no effect
// outside the Twiss layout. The axis is moved into the result only after both frames have taken
// their ranges from it.
TwoPlanes WriteTwoPlaneFrameEps(const EpsGraph& graph, EpsDocument& eps, std::string_view upperTitle,
                                std::string_view lowerTitle, int titleX)
{
    const bool horizontal = graph.PlotFlag(1), vertical = graph.PlotFlag(2);
    WriteGridEps(eps, 8, 3, 1, 1, horizontal, vertical, graph.PlotFlag(3), false);
    eps.Line("1 setlinewidth");
    if (horizontal) eps.Label(titleX, 406, upperTitle);
    if (vertical) eps.Label(titleX, 186, lowerTitle);
    DistanceAxis axis = MakeDistanceAxis(graph.Model->Lattice, graph.FirstUnit, graph.LastUnit, graph.UpperRangeLow);
    const PlotFrame upper = EpsUpperFrame(axis, graph.UpperScale, false);
    const PlotFrame lower = EpsLowerFrame(axis, graph.LowerScale);
    return {horizontal, vertical, std::move(axis), upper, lower};
}

/// The numbers of both axes, last, over the curves, in black.
void WriteTwoPlaneLabelsEps(const EpsGraph& graph, EpsDocument& eps, const TwoPlanes& planes)
{
    eps.Line("[] 0 setdash");
    if (!graph.Monochrome()) eps.Line("0 0 0 setrgbcolor");
    WriteDistanceLabelsEps(eps, planes.Axis, planes.Horizontal, planes.Vertical);
    WriteScaleLabelsEps(eps, graph.UpperScale, -graph.UpperScale, graph.LowerScale, -graph.LowerScale,
                        planes.Horizontal, planes.Vertical);
}

/// The sketch of each shown plane, each without the monitors and correctors of the other plane.
void WriteTwoPlaneBarsEps(const EpsGraph& graph, EpsDocument& eps, const TwoPlanes& planes, bool shadeTurns)
{
    const ShownUnitKinds& shown = graph.SketchedUnits;
    const ShownUnitKinds upper = PlaneSketchKinds(shown, Plane::Horizontal);
    const ShownUnitKinds lower = PlaneSketchKinds(shown, Plane::Vertical);
    // The heights 308 and 88 repeat the bases of the two frames, which puts the sketch on the zero
    // lines; they must change together.
    if (planes.Horizontal) WriteLatticeBarsEps(eps, graph, planes.Axis, planes.Upper, 308, shadeTurns, upper);
    if (planes.Vertical) WriteLatticeBarsEps(eps, graph, planes.Axis, planes.Lower, 88, shadeTurns, lower);
}

// Draws the chamber walls as joined steps, the first two of the four lines in the upper plot and
// the other two in the lower. The outer gsave keeps width and colour from the next graph's curves;
// in black and white the walls take the width and grey already in force.
void WriteWallsEps(const EpsGraph& graph, EpsDocument& eps, const TwoPlanes& planes)
{
    eps.Line("gsave");
    if (!graph.Monochrome()) {
        eps.Line("2 setlinewidth");
        eps.Line("0 1 1 setrgbcolor");
    }
    const auto steps = WallSteps(graph.Model->Lattice, planes.Axis);
    for (int k = 0; k < 4; ++k) {
        const bool horizontal = k < 2;
        if (!(horizontal ? planes.Horizontal : planes.Vertical)) continue;
        const PlotFrame& frame = horizontal ? planes.Upper : planes.Lower;
        const double reach = std::abs(frame.Height);
        eps.BeginClip(frame.Left, frame.Base - reach, frame.Left + frame.Width, frame.Base + reach);
        for (std::size_t c = 0; c + 1 < steps[k].size(); ++c) {
            eps.Segment(frame.Map(steps[k][c].X, steps[k][c].Y), frame.Map(steps[k][c + 1].X, steps[k][c + 1].Y));
        }
        eps.EndClip();
    }
    eps.Line("grestore");
}

}  // namespace

// Each graph writes its envelope solid, then its momentum envelope and centre dashed, and returns
// to solid lines before the sketch and the walls. With the vertical plot shown, legend and note go
// below it at -21 and -44; without it they move up to 199 and 176, just under the upper plot.
void WriteEnvelopeEps(const EpsGraph& graph, EpsDocument& eps)
{
    const TwoPlanes planes = WriteTwoPlaneFrameEps(graph, eps, "Horizontal beam envelope [m] versus distance [m]",
                                                   "Vertical beam envelope [m] versus distance [m]", 93);
    const Model& model = *graph.Model;
    const bool linear = model.Orbit.LinearOpticsOrbit || !model.Orbit.EnvelopeOnTrack;
    // The longer note starts further left, so that it ends inside the box.
    eps.Label(linear ? 132 : 44, planes.Vertical ? -44 : 176,
              linear ? "Note: Linear optics" : "Note: Track by nonlinear optics, beam widths added by linear optics");
    const int legend = planes.Vertical ? -21 : 199;
    // In colour the legend's lines are those of the first curves; its texts stay black, as the others are.
    const bool coloured = !graph.Monochrome() && !graph.Graphs.empty();
    const auto sample = [&](int from, int to) {
        if (coloured) eps.Line(EpsColourLine(graph.Numbers[0]));
        eps.M(from, legend);
        eps.S(to, legend);
        if (coloured) eps.Line("0 0 0 setrgbcolor");
    };
    eps.Line("1 setlinewidth");
    eps.Label(44, legend, "Betatron envelope");
    sample(142, 186);
    eps.Line("[3] 0 setdash");
    eps.Label(220, legend, "Momentum envelope");
    sample(338, 396);
    eps.Line("[] 0 setdash");

    const int units = model.Lattice.UnitCount;
    for (std::size_t k = 0; k < graph.Graphs.size(); ++k) {
        const StoredGraph& stored = *graph.Graphs[k];
        if (!graph.Monochrome()) eps.Line(EpsColourLine(graph.Numbers[k]));
        const Clip clip{stored.ClipFirst, stored.ClipLast};
        const EnvelopeCurves x = MakeEnvelopeCurves(stored, Plane::Horizontal, units);
        const EnvelopeCurves z = MakeEnvelopeCurves(stored, Plane::Vertical, units);
        // Takes a pointer to a member of EnvelopeCurves and draws that curve in each shown plot,
        // so one change of dash serves both planes.
        const auto both = [&](auto member) {
            if (planes.Horizontal) WriteCurveEps(eps, planes.Axis, x.*member, clip, planes.Upper);
            if (planes.Vertical) WriteCurveEps(eps, planes.Axis, z.*member, clip, planes.Lower);
        };
        both(&EnvelopeCurves::Top);
        both(&EnvelopeCurves::Bottom);
        eps.Line(" [3] 0 setdash");
        both(&EnvelopeCurves::MomentumTop);
        both(&EnvelopeCurves::MomentumBottom);
        both(&EnvelopeCurves::Centre);
        eps.Line(" [] 0 setdash");
        if (k == 0) {
            WriteTwoPlaneBarsEps(graph, eps, planes, true);
            if (graph.WallsShown) WriteWallsEps(graph, eps, planes);
        }
    }
    WriteTwoPlaneLabelsEps(graph, eps, planes);
}

// Draws solid lines only, so no dash needs resetting before the sketch. Turns are not shaded here,
// unlike in the envelope and orbit plots.
void WriteDispersionEps(const EpsGraph& graph, EpsDocument& eps)
{
    const TwoPlanes planes =
        WriteTwoPlaneFrameEps(graph, eps, "Horizontal normalised dispersion [m1/2] versus distance [m]",
                              "Vertical normalised dispersion [m1/2] versus distance [m]", 98);
    for (std::size_t k = 0; k < graph.Graphs.size(); ++k) {
        const StoredGraph& stored = *graph.Graphs[k];
        if (!graph.Monochrome()) eps.Line(EpsColourLine(graph.Numbers[k]));
        const Clip clip{stored.ClipFirst, stored.ClipLast};
        if (planes.Horizontal) {
            WriteCurveEps(eps, planes.Axis, NormalisedDispersion(stored, Plane::Horizontal), clip, planes.Upper);
        }
        if (planes.Vertical) {
            WriteCurveEps(eps, planes.Axis, NormalisedDispersion(stored, Plane::Vertical), clip, planes.Lower);
        }
        if (k == 0) WriteTwoPlaneBarsEps(graph, eps, planes, false);
    }
    WriteTwoPlaneLabelsEps(graph, eps, planes);
}

// Serves two kinds of plot: code GH gives trajectories, any other code the closed orbit. A
// trajectory is drawn without asking which results are valid. For the closed orbit, curves and
// pickup bars depend on separate results, so with only a measured orbit valid the bars stand
// alone, and with both they are drawn over the curve.
void WriteOrbitEps(const EpsGraph& graph, EpsDocument& eps)
{
    const bool trajectory = graph.Code == "GH";
    const TwoPlanes planes = WriteTwoPlaneFrameEps(graph, eps,
                                                   trajectory ? "Horizontal beam trajectory [m] versus distance [m]"
                                                              : "Horizontal closed orbit [m] versus distance [m]",
                                                   trajectory ? "Vertical beam trajectory [m] versus distance [m]"
                                                              : "Vertical closed orbit [m] versus distance [m]",
                                                   93);
    const Model& model = *graph.Model;
    if (model.Orbit.LinearOpticsOrbit) eps.Label(132, planes.Vertical ? -21 : 197, "Note: Linear optics");
    // The graphs are those of the window's own family, whatever other results are in memory.
    const bool curves = trajectory || model.State.ResultValid[Result::ClosedOrbit];
    const bool readings = !trajectory && model.State.ResultValid[Result::MeasuredOrbit];
    for (std::size_t k = 0; k < graph.Graphs.size(); ++k) {
        const StoredGraph& stored = *graph.Graphs[k];
        if (!graph.Monochrome()) eps.Line(EpsColourLine(graph.Numbers[k]));
        const Clip clip{stored.ClipFirst, stored.ClipLast};
        for (const Plane plane : BothPlanes) {
            const bool h = plane == Plane::Horizontal;
            if (!(h ? planes.Horizontal : planes.Vertical)) continue;
            const PlotFrame& frame = h ? planes.Upper : planes.Lower;
            if (curves) WriteCurveEps(eps, planes.Axis, OrbitPositions(stored, plane), clip, frame);
            // Moving on before BeginClip keeps each BeginClip paired with its EndClip.
            if (!readings) continue;
            const double reach = std::abs(frame.Height);
            eps.BeginClip(frame.Left, frame.Base - reach, frame.Left + frame.Width, frame.Base + reach);
            for (const PickupBar& bar : PickupReadings(model.Lattice, planes.Axis, stored, plane)) {
                eps.Segment(frame.Map(bar.S, 0), frame.Map(bar.S, bar.Value));
            }
            eps.EndClip();
        }
        if (k == 0) {
            WriteTwoPlaneBarsEps(graph, eps, planes, true);
            if (graph.WallsShown) WriteWallsEps(graph, eps, planes);
        }
    }
    WriteTwoPlaneLabelsEps(graph, eps, planes);
}

namespace {

// One row for each kind of paired plot. The X positions are measured on the page, not from each
// square, so NameRightX is NameLeftX plus 231, the left edge of the right square: 168 + 231 = 399.
// A null Series marks the tune plot, which is drawn from the working points instead of a sampled
// curve.
struct PairedForm {
    std::string_view Code;
    int LeftTitleX, RightTitleX;
    std::string_view LeftTitle, RightTitle;
    int NameLeftX, NameRightX;
    std::string_view LeftAcross, RightAcross, LeftUp, RightUp;
    XYSeries (*Series)(const StoredGraph& graph, Plane plane);
};

const PairedForm PairedForms[] = {
    {"DP", 25, 262, "Horizontal normalised dispersion", "Vertical normalised dispersion", 168, 399, "Dnx [m1/2]",
     "Dnz [m1/2]", "Dn`x [m1/2]", "Dn`z [m1/2]", NormalisedDispersionPhase},
    {"GI", 47, 283, "Horizontal phase space", "Vertical phase space", 189, 420, "x [m]", "z [m]", "dx/ds", "dz/ds",
     OrbitPhase},
    {"GJ", 25, 262, "Horizontal normalised phase space", "Vertical normalised phase space", 168, 399, "xn [m1/2]",
     "zn [m1/2]", "xn` [m1/2]", "zn` [m1/2]", NormalisedOrbitPhase},
    {"GC", 25, 262, "Horizontal W-vector, W=b+ja", "Vertical W-vector, W=b+ja", 168, 399, "b-x", "b-z", "a-x", "a-z",
     WVectorSeries},
    {"QP", 10, 241, "Horiz. tune versus momentum deviation", "Vert. tune versus momentum deviation", 189, 420, "dp/p",
     "dp/p", "Qh", "Qv", nullptr},
};

/// "QP": the stored runs' tunes against their momentum deviation, joined in the order of dp/p, with a square at
/// each and a larger one on the centre line.
void WriteTunesAgainstMomentumEps(const EpsGraph& graph, EpsDocument& eps, bool left, bool right)
{
    const Model& model = *graph.Model;
    const bool monochrome = graph.Monochrome();
    // The half range d spans 105 points, and bottom to top spans 210 about the middle tune. With d
    // = 0.01, top = 0.4 and bottom = 0.2, a run at dp/p 0.004 and tune 0.34 lies 42 right of and
    // 42 above the middle, so with centre 105 it lands on (147, 147).
    const auto plot = [&](double d, double top, double bottom, int centre, bool horizontal) {
        const double sx = 105 / d, sy = 210 / (top - bottom), mid = (top + bottom) / 2;
        if (!std::isfinite(sx) || !std::isfinite(sy)) return;  // a plot of no extent shows no points
        std::vector<std::pair<int, int>> points;
        for (const WorkingPoint& p : WorkingPoints(model)) {
            const auto x = NearestPoint(p.MomentumDeviation * sx),
                       y = NearestPoint(sy * ((horizontal ? p.Tune.X : p.Tune.Y) - mid));
            if (x && y) points.push_back({*x + centre, 105 + *y});
        }
        if (points.empty()) return;
        // Sorting goes by the rounded x, and the stable sort keeps runs that share an x in their
        // stored order.
        std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        eps.Line("gsave");
        eps.Line(monochrome ? " 0 setgray" : "0 0 1 setrgbcolor");
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (k == 0) {
                eps.M(points[k].first, points[k].second);
            } else {
                eps.L(points[k].first, points[k].second);
            }
        }
        eps.Line(" stroke");
        eps.Line("grestore");
        // The squares follow the line so that they cover it. A single run gives no line but still
        // gets its square.
        eps.Line("gsave");
        eps.Line(monochrome ? " 0 setgray" : "1 0 0 setrgbcolor");
        for (const auto& [x, y] : points) {
            const int h = x == centre ? 3 : 2;
            eps.Line(" newpath ");
            eps.M(x - h, y - h);
            eps.L(x - h, y + h);
            eps.L(x + h, y + h);
            eps.L(x + h, y - h);
            eps.Line("closepath fill");
        }
        eps.Line("grestore");
    };
    if (left) plot(graph.UpperRangeHigh, graph.UpperScale, graph.UpperScaleLow, 105, true);
    if (right) plot(graph.LowerRangeHigh, graph.LowerScale, graph.LowerScaleLow, 336, false);
}

}  // namespace

// A code that matches no form writes nothing at all. Otherwise the titles go out before the font
// changes to 8 points for the axis texts, and both routes end with labels(), so that the numbers
// lie over the curves.
void WritePairedPlotsEps(const EpsGraph& graph, EpsDocument& eps)
{
    const PairedForm* form = nullptr;
    for (const PairedForm& f : PairedForms) {
        if (graph.Code == f.Code) form = &f;
    }
    if (form == nullptr) return;
    const bool left = graph.PlotFlag(1), right = graph.PlotFlag(2);
    WritePhaseSpaceGridEps(eps, left, right);
    eps.Line("1 setlinewidth");
    if (left) eps.LabelReal(form->LeftTitleX, 220, form->LeftTitle);
    if (right) eps.LabelReal(form->RightTitleX, 220, form->RightTitle);
    eps.Line("/Helvetica findfont 8 scalefont setfont");
    const bool tunes = form->Series == nullptr;
    // The numbers and names of the axes, written last in black.
    const auto labels = [&] {
        if (!graph.Monochrome()) eps.Line("0 0 0 setrgbcolor");
        if (left) {
            WriteSquareAxisLabelsEps(
                eps, {0, graph.UpperRangeHigh, graph.UpperScale, tunes ? graph.UpperScaleLow : -graph.UpperScale,
                      form->LeftAcross, form->NameLeftX, form->LeftUp});
        }
        if (right) {
            WriteSquareAxisLabelsEps(
                eps, {231, graph.LowerRangeHigh, graph.LowerScale, tunes ? graph.LowerScaleLow : -graph.LowerScale,
                      form->RightAcross, form->NameRightX, form->RightUp});
        }
    };

    if (tunes) {
        WriteTunesAgainstMomentumEps(graph, eps, left, right);
        return labels();
    }

    // The frames describe only the upper right quarter: zero lies in the middle of the square at x
    // 105 and the high end of the range at 210, so a value of -high falls on x 0. The right square
    // is the same moved by 231: 105 + 231 = 336.
    const PlotFrame leftFrame{105, 105, 105, -105, 0, graph.UpperRangeHigh, graph.UpperScale};
    const PlotFrame rightFrame{336, 105, 105, -105, 0, graph.LowerRangeHigh, graph.LowerScale};
    for (std::size_t k = 0; k < graph.Graphs.size(); ++k) {
        const StoredGraph& stored = *graph.Graphs[k];
        eps.Line("gsave");
        eps.Line(graph.Monochrome() ? " 0 setgray" : EpsColourLine(graph.Numbers[k]));
        const XYSeries x = form->Series(stored, Plane::Horizontal), z = form->Series(stored, Plane::Vertical);
        // Over the graph's own points, each plane's curve inside its square: the segments that follow one another
        // as one path, through the units' insides to within half a point, with the points that differ once rounded
        // to whole points.
        eps.Line("gsave newpath");
        // The shown squares form one clip path. In PostScript, clip leaves that path current, so
        // the newpath after it is needed, or the first stroke would outline the squares too.
        if (left) eps.Line("0 0 moveto 210 0 lineto 210 210 lineto 0 210 lineto closepath");
        if (right) eps.Line("231 0 moveto 441 0 lineto 441 210 lineto 231 210 lineto closepath");
        eps.Line("clip newpath");
        std::vector<std::pair<int, int>> path;
        const auto curve = [&](const XYSeries& s, const PlotFrame& frame) {
            const auto stroke = [&] {
                if (path.empty()) return;
                eps.MReal(path.front().first, path.front().second);
                for (std::size_t k = 1; k + 1 < path.size(); ++k) eps.LReal(path[k].first, path[k].second);
                eps.SReal(path.back().first, path.back().second);
                path.clear();
            };
            for (int i = stored.ClipFirst; i <= stored.ClipLast; ++i) {
                const std::vector<platform::Point> points = XYSegmentPoints(s, i, frame, 0.5);
                // A segment without points ends the path, so the curve is not drawn across the
                // gap.
                if (points.empty()) stroke();
                // A segment's entry is the exit of the one before, where that is drawn.
                for (const platform::Point& p : points) {
                    const std::pair<int, int> point{*NearestPoint(p.X), *NearestPoint(p.Y)};
                    if (path.empty() || path.back() != point) path.push_back(point);
                }
            }
            // The last run has no gap after it to write it out. Clearing the shared path here also
            // keeps the right square's curve from joining on to the left one's.
            stroke();
        };
        if (left) curve(x, leftFrame);
        if (right) curve(z, rightFrame);
        eps.Line("grestore");  // the squares' clip
        eps.Line("grestore");
    }
    labels();
}

// Text of up to 8 characters starts at x. A longer one passes its last 8 characters as the
// measure, so that it ends where these would and grows to the left: for -1.2345E-05 the measure is
// 2345E-05.
void WriteAxisNumberEps(EpsDocument& eps, double x, double y, std::string_view text)
{
    constexpr std::size_t Room = 8;
    if (text.size() > Room) return eps.ClearedLabelEndingAs(x, y, text.substr(text.size() - Room), text, 8);
    eps.ClearBehind(x, y, text, 8);
    eps.LabelReal(x, y, text);
}

// Labels the axes of one square. The numbers are placed from Left, the square's edge, while
// AcrossX is a position on the page. The axes cross at half height, 105, so the numbers across
// stand below the axis at 93 and its name above it at 110; the vertical axis has its numbers on
// the left and its name on the right.
void WriteSquareAxisLabelsEps(EpsDocument& eps, const SquareAxisLabels& labels)
{
    const auto put = [&](double x, double y, std::string_view text) {
        eps.ClearBehind(x, y, text, 8);
        eps.LabelReal(x, y, text);
    };
    const double x0 = labels.Left, high = labels.RangeHigh;
    // The same decimals for the four, as many of 6 as all of them fit in 8 characters, or more where the ends of an
    // axis would read alike; a scale too large for them in scientific notation.
    const std::vector<std::string> texts =
        AxisNumbers(std::array{-high, high, labels.Top, labels.Bottom}, 8, 6, AcrossThenUp);
    put(x0, 93, texts[0]);  // from the frame inwards, however long
    WriteAxisNumberEps(eps, x0 + 178, 93, texts[1]);
    put(labels.AcrossX, 110, labels.Across);
    WriteAxisNumberEps(eps, x0 + 73, 198, texts[2]);
    WriteAxisNumberEps(eps, x0 + 73, 9, texts[3]);
    put(x0 + 110, 198, labels.Up);
}

// Columns are numbered through both squares, 21 points apart: 1 to 11 make the left one, 12 to 22
// the right one from 231 to 441. Axis column 17 lies at 21 * 16 = 336, and x0 must equal 21 *
// (firstColumn - 1), or the rows would not meet the columns.
void WritePhaseSpaceGridEps(EpsDocument& eps, bool leftShown, bool rightShown)
{
    const auto width = [&](int index, int axis) { eps.Line(index == axis ? "1 setlinewidth" : "0 setlinewidth"); };
    const auto frame = [&](int x0, int firstColumn, int axisColumn) {
        for (int i = 1; i <= 11; ++i) {
            width(i, 6);
            eps.M(x0, 21 * (i - 1));
            eps.S(x0 + 210, 21 * (i - 1));
        }
        for (int i = firstColumn; i <= firstColumn + 10; ++i) {
            width(i, axisColumn);
            eps.M(21 * (i - 1), 0);
            eps.S(21 * (i - 1), 210);
        }
    };
    if (leftShown) frame(0, 1, 6);
    if (rightShown) frame(231, 12, 17);
}

}  // namespace kesta::ui
