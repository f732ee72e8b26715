#include "ui/graphs/eps/distance_eps.h"

#include "base/number_text.h"
#include "ui/graphs/distance_graphs.h"

namespace kesta::ui {

namespace {

constexpr int FrameWidth = 440;
constexpr int Cell = 44;

/// The points of a curve's segments, in the frame given, one "moveto" and one "lineto stroke" each.
void WriteCurveEps(EpsDocument& eps, const DistanceAxis& axis, const Series& series, const Clip& clip,
                   const PlotFrame& frame)
{
    ForEachSegment(axis, series, clip, frame,
                   [&](int, platform::Point from, platform::Point to) { eps.Segment(from, to); });
}

void WriteLatticeBarsEps(EpsDocument& eps, const EpsGraph& graph, const DistanceAxis& axis, const PlotFrame& frame,
                         int y, int shade, const ShownUnitKinds& shown)
{
    for (int i = axis.First; i <= axis.Last; ++i) {
        const auto x1 = frame.Map(axis.At(i), 0), x2 = frame.Map(axis.At(i + 1), 0);
        if (!x1 || !x2) continue;
        WriteLatticeBarEps(eps, graph.Model->Lattice, *NearestPoint(x1->X), *NearestPoint(x2->X), y, i, shade, shown);
    }
}

}  // namespace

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

std::string EpsNumber(double value, int width, int decimals)
{
    if (!std::isfinite(value)) return "";
    return Fixed(value, width, ChooseDecimalPlaces(value, width, decimals));
}

void WriteGridEps(EpsDocument& eps, int upperAxisRow, int lowerAxisRow, int upperAxisColumn, int lowerAxisColumn,
                  bool upperShown, bool lowerShown, bool twissLowerShown, bool twissLayout)
{
    const int rows = twissLayout ? 11 : 10;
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

void WriteDistanceLabelsEps(EpsDocument& eps, const DistanceAxis& axis, bool upperShown, bool lowerShown)
{
    const auto label = [&](double x, double s) {
        const std::string text = EpsNumber(s, 6, 3).substr(0, 6);
        if (upperShown) eps.LabelReal(x, 287, text);
        if (lowerShown) eps.LabelReal(x, 67, text);
    };
    label(5, axis.S.front());
    label(406, axis.S.back());
}

void WriteScaleLabelsEps(EpsDocument& eps, double upperTop, double upperBottom, double lowerTop, double lowerBottom,
                         bool upperShown, bool lowerShown)
{
    const auto label = [&](double y, double value) {
        eps.MReal(0, y);
        eps.Line("(" + EpsNumber(value, 9, 6) + ") show");
    };
    if (upperShown) label(384, upperTop);
    if (lowerShown) label(179, lowerTop);
    if (upperShown) label(208, upperBottom);
    if (lowerShown) label(3, lowerBottom);
}

void WriteTwissEps(const EpsGraph& graph, EpsDocument& eps)
{
    const bool coupled = graph.Code == "TE";
    const bool horizontal = graph.PlotFlag(1), vertical = graph.PlotFlag(2), dispersion = graph.PlotFlag(3);
    const Lattice& lattice = graph.Model->Lattice;
    const ShownUnitKinds& shown = graph.Model->Display.ShowCurveFlags;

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
    const auto distance = [](double s) { return EpsNumber(s, 6, 3).substr(0, 23); };
    eps.Label(5, 199, distance(axis.S.front()));
    if (dispersion) eps.Label(5, 67, distance(axis.S.front()));
    eps.Label(406, 199, distance(axis.S.back()));
    if (dispersion) eps.Label(406, 67, distance(axis.S.back()));
    eps.Label(0, 428, EpsNumber(graph.UpperScale, 8, 4));
    if (dispersion) {
        eps.Label(0, 164, EpsNumber(graph.LowerScale, 9, 4));
        eps.Label(0, 3, EpsNumber(-graph.LowerScale, 9, 4));
    }

    const int legend = dispersion ? -21 : 199;
    eps.Label(88, legend, "Horizontal");
    eps.M(152, legend);
    eps.S(220, legend);
    eps.Line("[3] 0 setdash");
    eps.Label(264, legend, "Vertical");
    eps.M(328, legend);
    eps.S(396, legend);
    eps.Line("[] 0 setdash");

    const PlotFrame upper = EpsUpperFrame(axis, graph.UpperScale, true);
    const PlotFrame lower = EpsLowerFrame(axis, graph.LowerScale);
    static constexpr std::array<std::string_view, 4> verticalColours{"1 0 0 setrgbcolor", "1 0 1 setrgbcolor",
                                                                     "0 1 0 setrgbcolor", "0 0 0 setrgbcolor"};
    static constexpr std::array<std::string_view, 4> horizontalColours{
        "0 0 1 setrgbcolor", "0 1 1 setrgbcolor", "1 0.5 0 setrgbcolor", "0.7 0.7 0.7 setrgbcolor"};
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
            eps.Line("[] 0 setdash");
            WriteLatticeBarsEps(eps, graph, axis, upper, 220, 0, shown);
            if (dispersion) WriteLatticeBarsEps(eps, graph, axis, lower, 88, 0, shown);
        }
    }
}

}  // namespace kesta::ui
