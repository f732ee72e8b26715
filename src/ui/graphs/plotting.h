// The drawing shared by every graph window, on the screen and on the printed page: the mapping of values into a
// plot frame, curves along the distance, the sketch of the lattice, walls, texts, the graph selector strip and the
// faces of the bar buttons. The geometry here is also what the EPS writer draws from.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/parallel.h"
#include "core/model/model.h"
#include "platform/canvas.h"
#include "ui/common/shown_units.h"

namespace kesta::ui {

/// A plot: in a distance plot `Left` is the left edge, `Base` the zero line and `Height` the extent that `Scale`
/// reaches, upwards on a canvas (y grows downwards) and downwards when `Height` is negative, as on a PostScript page.
/// In a square plot `Left` and `Base` are the centre and `Width` and `Height` the half sides.
struct PlotFrame {
    double Left = 0, Width = 1, Base = 0, Height = 1;
    double RangeLow = 0, RangeHigh = 1, Scale = 1;

    /// The point of (s, y); none if either is not finite. Points far outside are brought within ±30000, so that
    /// no device or interpreter is given a number it cannot take.
    std::optional<platform::Point> Map(double s, double y) const;
};

/// A range of zero length, or a reversed one, widened to a small span about its start [m].
void WidenRange(double& low, double& high);

/// The distance [m] at every point of a displayed range: `S[i − First]` at the entry of point i, for i = `First` to
/// `Last` + 1. Points beyond the lattice's units lie in later turns, whose lengths repeat.
struct DistanceAxis {
    int First = 1, Last = 0;
    int UnitCount = 0;
    std::vector<double> S;

    double At(int point) const { return S[point - First]; }
    int UnitOf(int point) const { return UnitCount > 0 ? (point - 1) % UnitCount + 1 : point; }
    int TurnOf(int point) const { return UnitCount > 0 ? (point - 1) / UnitCount : 0; }
};

DistanceAxis MakeDistanceAxis(const Lattice& lattice, int first, int last, double start);

/// The points of a stored graph that are drawn: segment i runs from point i to point i + 1.
struct Clip {
    int First = 1, Last = 0;
    bool Holds(int i) const { return i >= First && i <= Last; }
};

/// The fractions 0 < t < 1 of the way through a unit at which a curve turns, in order, if they are known.
struct UnitTurns {
    bool Known = false;
    int Count = 0;
    std::array<double, 4> At{};
};

/// One curve of a graph at points 1 to n, element 0 being point 1.
struct Series {
    std::vector<double> Values;
    /// The value at the fraction `t` (0 < t < 1) of the way through the unit from point i to point i + 1; none
    /// where only its ends are known, and the curve runs straight between them. Empty for a curve of straight pieces.
    std::function<std::optional<double>(int i, double t)> Inside;
    /// Whether the curve may go beyond its end values inside that unit; where it cannot (as β in a drift), the ends
    /// bound it. Empty: it may anywhere.
    std::function<bool(int i)> MayPeakInside;
    /// A bound on the curve's magnitude inside that unit, which spares a look inside where it lies below what is
    /// known; infinite where there is none. Empty: none anywhere.
    std::function<double(int i)> BoundInside;
    /// Where the curve turns inside that unit, where that is known: a unit narrower than a column shows its highest
    /// and lowest points there, and the curve's largest magnitude in the unit is at a turn or an end. Empty: nowhere.
    std::function<UnitTurns(int i)> TurnsInside;

    double At(int point) const { return point >= 1 && point <= std::ssize(Values) ? Values[point - 1] : NAN; }
};

/// The lines of a curve, each a run of joined points.
using CurveLines = std::vector<std::vector<platform::Point>>;

/// For each of the shown `graphs`, its `N` curves as `curve(graph, k)` finds them for k = 0 .. N − 1: on the machine's
/// cores when there are more than `perThread` curves, each curve alone, so that they are what one thread finds.
template <int N, class Graphs, class Curve>
std::vector<std::array<CurveLines, N>> FindGraphCurves(const Graphs& graphs, int perThread, Curve curve)
{
    std::vector<std::array<CurveLines, N>> lines(graphs.size());
    ParallelRanges(0, N * static_cast<int>(graphs.size()) - 1, perThread, [&](int first, int last) {
        for (int k = first; k <= last; ++k) lines[k / N][k % N] = curve(*graphs[k / N].Graph, k % N);
    });
    return lines;
}

/// The mapped points of a curve along the distance, as runs of joined points: the unit ends inside the clip where
/// both ends of a segment are finite, and inside a unit that the series follows a point about every `column` across
/// and one where it turns, so that the curve is true between the unit ends. Where a run crosses more than two points in
/// one column of that width, only its first and last point and the column's lowest and highest are kept, in their
/// order: no device shows more, and the drawing of a long lattice stays fast.
CurveLines CurveRuns(const DistanceAxis& axis, const Series& series, const Clip& clip, const PlotFrame& frame,
                     double column = 1);

/// The points of one segment, from its entry to its exit, with its inside sampled as `CurveRuns` does; empty if the
/// segment is not drawn.
std::vector<platform::Point> SegmentPoints(const DistanceAxis& axis, const Series& series, int i,
                                           const PlotFrame& frame, double column = 1);

/// The runs with no more than about two points in each column of that width: the first and last of each run, and
/// the lowest and highest of each column, in their order.
std::vector<platform::Point> ThinToColumns(std::span<const platform::Point> run, double column);

/// Calls `segment(i, from, to)` for every unit i of the axis whose segment is drawn: inside the clip, with both ends
/// finite. `from` and `to` are the mapped points.
template <class F>
void ForEachSegment(const DistanceAxis& axis, const Series& series, const Clip& clip, const PlotFrame& frame,
                    F&& segment)
{
    for (int i = axis.First; i <= axis.Last; ++i) {
        if (!clip.Holds(i)) continue;
        const auto from = frame.Map(axis.At(i), series.At(i));
        const auto to = frame.Map(axis.At(i + 1), series.At(i + 1));
        if (from && to) segment(i, *from, *to);
    }
}

/// A curve along the distance, in the selected pen: solid, or dashed with the pattern restarting at each segment
/// (`dashUnit` is the hundredth of the printed width).
void DrawDistanceCurve(platform::Canvas& canvas, const DistanceAxis& axis, const Series& series, const Clip& clip,
                       const PlotFrame& frame, int dashUnit = 0);

/// One part of a lattice element's symbol. x runs from 0 at the unit's entry to 1 at its exit; y is in symbol
/// heights, positive above the axis.
/// Strokes the segments of a curve, handed in by their numbers, as runs: segments with consecutive numbers join
/// into one polyline, which the canvas strokes segment by segment. `Stroke` ends the last run.
class JoinedRuns {
public:
    explicit JoinedRuns(platform::Canvas& canvas) : canvas_(canvas) {}
    void Add(int i, platform::Point from, platform::Point to);
    void Stroke();

private:
    platform::Canvas& canvas_;
    std::vector<platform::Point> run_;
    int next_ = -1;
};

enum class PartKind { Line, Filled, Patterned };
struct SymbolPart {
    PartKind Kind = PartKind::Line;
    std::vector<platform::Point> Points;
};

/// The symbol of a unit in the sketch of the lattice, by its type; none for drifts, markers and hidden kinds.
std::vector<SymbolPart> UnitSymbol(const Lattice& lattice, int unit, const ShownUnitKinds& shown);

/// How the sketch of the lattice is drawn; the units of odd turns take the second pen and brush if there are any.
struct BarStyle {
    platform::Pen Pen;
    platform::Brush Brush;
    std::optional<std::pair<platform::Pen, platform::Brush>> OddTurns;
};

/// The sketch of the units of the axis along `frame`'s distance, at height `y`.
void DrawLatticeBar(platform::Canvas& canvas, const Lattice& lattice, const DistanceAxis& axis, const PlotFrame& frame,
                    double y, double symbolHeight, const ShownUnitKinds& shown, const BarStyle& style);

/// The face of a bar button in a pane of that height: raised, or sunken with its caption moved down and right.
void DrawButtonFace(platform::Canvas& canvas, bool released, std::string_view caption, int height);

/// The grey legend box of one to three lines (kind 1, left of x) or two (kind 2, above y).
void DrawCaptionBox(platform::Canvas& canvas, std::span<const std::string_view> lines, int x, int y, int kind);

/// The strip that tells which stored graph is drawn in which pen, and how many are stored.
struct SelectorStrip {
    bool All = false, Saved = false;
    std::string_view Label;
    int Style = 1;  ///< 1: a pen per graph; 2: a pen per plane and graph
    int Y = 0;
    int Current = 1, Count = 0;
    int X = 0;
};
void DrawSelectorBoxes(platform::Canvas& canvas, const SelectorStrip& strip);

/// The pens of the screen's curves by graph number, from 1: one curve per graph, and the two planes.
const platform::Pen& SingleCurvePen(int graph);
const platform::Pen& HorizontalCurvePen(int graph);
const platform::Pen& VerticalCurvePen(int graph);

/// The bands between successive rotation planes along a distance strip at height y; none before the first plane
/// and none beyond the range.
void DrawRotationPlaneBands(platform::Canvas& canvas, const Model& model, int first, int last, int x0, int y, int width,
                            double rangeLow, double rangeHigh);

/// A rectangle of a canvas in its own units, its edges included.
struct ClipBox {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

/// The box of a square plot frame.
ClipBox SquareBox(const PlotFrame& frame);

/// The parts of a line of points that lie inside the box, each a line of its own.
std::vector<std::vector<platform::Point>> ClipPolyline(std::span<const platform::Point> points, const ClipBox& box);

/// The part of a polygon that lies inside the box, as one polygon; empty if none does.
std::vector<platform::Point> ClipPolygon(std::span<const platform::Point> points, const ClipBox& box);

/// Those parts, each stroked in the selected pen.
void DrawClippedPolyline(platform::Canvas& canvas, std::span<const platform::Point> points, const ClipBox& box);

/// The outline of a vacuum chamber across the beam, closed, in metres (x across, z up): the rectangle with rounded
/// corners ('R'), the ellipse ('E') or the curve |u|³ + |v|³ = 1 ('S') within the walls; none for any other shape or
/// for walls that enclose nothing.
std::vector<platform::Point> ChamberCrossSection(const Walls& horizontal, const Walls& vertical, char shape);

/// The chamber of a unit in a square plot of x across and z up, in the selected pen, within `clip` if one is given.
void DrawApertureCrossSection(platform::Canvas& canvas, const Lattice& lattice, int unit, const PlotFrame& frame,
                              const ClipBox* clip = nullptr);

/// The walls of a unit in the two plots of a phase space: an upright line across each plot where a wall lies within
/// its range, with the walls divided by √β of the unit when `normalised`. A plot that is not given is left out.
void DrawPhaseAperture(platform::Canvas& canvas, const Model& model, int unit, bool normalised, const PlotFrame* left,
                       const PlotFrame* right);

/// The labels of the panel that tells where a walk or a run along the lattice stands, with its top-left corner at
/// (x, y), and the sunken field beside them in which the window writes the values. The first two labels vary.
void DrawTrackingInfoPanel(platform::Canvas& canvas, int x, int y, std::string_view first, std::string_view second);

/// A text in a box over what is drawn there: the part of the box that the text takes, as it is aligned, is filled
/// with the background first, a pixel clear of the box's edges, on which a frame's line may run.
void DrawClearedText(platform::Canvas& canvas, const platform::Rect& box, std::string_view text, platform::Align align,
                     const platform::Brush& background);

/// A number as the axes show it, in `width` characters: with `decimals`, or as many as fit, and in scientific
/// notation where the decimals would hide it or not even its whole part fits, so that a small scale reads as itself
/// and keeps its sign and a large one stays one short label.
std::string AxisNumber(double value, int width = 8, int decimals = 4);

/// The numbers of one axis, or of the axes that `axes` gives, as `FittedNumbersApart` writes them: the ends of a range
/// of 4.22999 to 4.23001 read "4.22999" and "4.23001", not "4.2300" twice.
std::vector<std::string> AxisNumbers(std::span<const double> values, int width = 8, int decimals = 4,
                                     std::span<const int> axes = {});

/// The axis of each of four numbers of a square plot: the two ends across, then the two ends up.
inline constexpr std::array<int, 4> AcrossThenUp{0, 0, 1, 1};

}  // namespace kesta::ui
