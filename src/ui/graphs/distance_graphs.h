// The driver of the windows that show a pair of plots against the distance along the lattice: the upper plot for
// the horizontal plane (or the betatron functions), the lower one for the vertical plane (or the dispersion), with
// grids, axis texts, legend boxes, the sketch of the lattice and the graph selector. A window says what its figure
// holds and draws its curves; the driver lays both out on the screen and on the printed page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/graphs/graph_window.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

/// The four curves of a stored Twiss graph.
struct TwissCurves {
    Series BetaX, BetaZ, Dx, Dz;
};
TwissCurves MakeTwissCurves(const StoredGraph& graph);

/// Where the two plots stand on a canvas. The upper plot either rises from its zero line (`UpperFromZero`, the
/// Twiss layout) or extends as far above as below it; the lower plot is always signed.
struct DistanceLayout {
    bool Printed = false;
    bool Monochrome = false;  ///< printing in black and white
    int Left = 0, Width = 0;
    int UpperBase = 0, UpperHeight = 0;
    bool UpperFromZero = false;
    int LowerBase = 0, LowerHeight = 0;
    int TextWidth = 0, Step = 0;  ///< of the axis texts
    int SymbolHeight = 0;
    int DashUnit = 0;  ///< dashes of printed curves
    int PageStep10 = 0;
    platform::Font LabelFont, TitleFont;
    platform::Pen GridPen, AxisPen, BarPen;
    platform::Brush BarBrush;
    platform::Color TextColour;
    std::array<platform::Pen, 9> PrinterPens;

    PlotFrame UpperFrame(const PlotRecord& record) const;
    PlotFrame LowerFrame(const PlotRecord& record) const;
};

/// The plots run on to the right in a window `width` wide (more than 1024 when the window is wide).
DistanceLayout ScreenDistanceLayout(bool twissLayout, int width = ScreenWidth);
DistanceLayout PrintedDistanceLayout(const PrinterMetrics& metrics, bool twissLayout, bool monochrome);

/// The unit kinds that the sketch of a plot of `plane` shows: those on show, less the monitors and correctors of
/// the other plane.
ShownUnitKinds PlaneSketchKinds(ShownUnitKinds shown, Plane plane);

/// What a window's figure holds besides its curves.
struct DistanceFigure {
    bool TwissLayout = false;
    bool UpperShown = true, LowerShown = true;
    /// Left of the vertical axes: the unit, the top value and the middle (Twiss) or bottom value.
    std::array<std::string, 3> UpperTexts, LowerTexts;
    /// The titles of the printed page.
    std::string_view UpperTitle, LowerTitle;
    std::string_view SelectorLabel;
    int SelectorStyle = 1;
    struct Legend {
        std::vector<std::string_view> Lines;
        int Y = 0;
    };
    std::vector<Legend> Legends;  ///< grey boxes left of the plots, on the screen
    ShownUnitKinds UpperKinds, LowerKinds;
    /// Each plot's sketch shows the kinds on show but the monitors and correctors of the other plane.
    void SketchOwnPlane(const ShownUnitKinds& shown);
    bool ShadeTurns = false;     ///< the sketch of odd turns in grey
    bool Walls = false;          ///< the chamber walls, horizontal ones above and vertical ones below
    bool RotationBands = false;  ///< the sections between rotation planes, behind each plot's zero line
    bool PrintedPlaneLegend = false;
    std::string Note;  ///< in grey below the plots, if any
};

/// The curves of one stored graph on the canvas of a layout.
using DistanceCurves = std::function<void(const DistanceAxis& axis, const ShownGraph& graph)>;

/// The whole figure on the screen: background, frames, texts, selector, sketch and curves.
void PaintDistanceFigure(platform::Canvas& canvas, TGraphWindow& window, const Model& model,
                         const DistanceFigure& figure, const DistanceCurves& curves);
/// The same on a printed page, black on white, with titles over the plots.
void PrintDistanceFigure(platform::Canvas& page, const PrinterMetrics& metrics, TGraphWindow& window,
                         const Model& model, const DistanceFigure& figure, const DistanceCurves& curves);

/// The pen of the curves of graph `number` where one pen tells one graph: on the screen, printed in colour, or
/// printed in black and white.
platform::Pen GraphCurvePen(const DistanceLayout& layout, int number);

/// What a graph shows of one plane against the distance.
using DistancePlaneSeries = Series (*)(const StoredGraph& graph, Plane plane);

/// The horizontal series in the upper plot and the vertical one in the lower, each where the window shows it, in the
/// pen of the graph.
void DrawDistancePlaneCurves(platform::Canvas& canvas, const DistanceLayout& layout, const TGraphWindow& window,
                             const DistanceAxis& axis, const ShownGraph& graph, DistancePlaneSeries series);

/// A window of this kind: it describes its figure and draws its curves, and the driver does the rest.
class TDistanceGraphWindow : public TGraphWindow {
public:
    using TGraphWindow::TGraphWindow;

protected:
    virtual DistanceFigure Describe() const = 0;
    virtual void DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                            const ShownGraph& graph) = 0;

    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    bool PlotsAlongDistance() const override { return true; }
};

}  // namespace kesta::ui
