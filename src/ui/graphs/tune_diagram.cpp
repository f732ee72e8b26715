/*
 * Draws horizontal against vertical tune, and the two tunes against momentum deviation, on screen,
 * on paper and as an EPS file. `Setup`, the buttons and the `SCALE` dialogs change the window's
 * state: the tune window, the resonance order, the plot scales and the flag that says which view
 * is on show. `Paint` and `DrawGraph` each fill a `Look` with positions, fonts and pens for their
 * device and pass it to the same `Draw`, so screen and paper share the geometry code. The EPS path
 * is separate: `MakeEpsGraph` copies the state into an `EpsGraph`, and `WriteTuneDiagramEps` draws
 * the tune diagram from that record without the window. Working points and space-charge data are
 * fetched from the model at each drawing, so nothing here caches them.
 */
#include "ui/graphs/tune_diagram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/number_text.h"
#include "base/text.h"
#include "core/model/plot_limits.h"
#include "platform/dialog.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Pen;
using platform::Point;
using platform::Rect;

/// What differs between the screen and the printed page.
struct TTuneDiagramWindow::Look {
    bool Printed = false, Monochrome = false;
    // `Xc` and `Yc` are the centre of the square and `H` is half its side, so its edges lie at `Xc
    // ± H` and `Yc ± H`.
    int Xc = 0, Yc = 0, H = 0;            ///< the tune square
    // Centres of the two plots and their common half side. Both take their vertical centre from
    // `Yc`.
    int LeftX = 0, RightX = 0, Half = 0;  ///< the two plots against dp/p
    // The defaults serve the screen. `DrawGraph` must replace both, because text offsets and dash
    // lengths are multiples of them.
    int Step = LayoutStep10, DashUnit = LayoutStep10;
    platform::Font LabelFont, TitleFont;
    Pen GridPen, AxisPen;
    platform::Color TextColour;
    // Filled only by `DrawGraph`. On the screen these stay default, so code that uses them first
    // tests `Printed`.
    std::array<Pen, 9> PrinterPens;  ///< black, blue, orange, grey, red, magenta, yellow, green, cyan
    int PrinterStep100 = 0;

    // Takes the colour of a printer pen but the width given, so that all resonance lines of one
    // weight match whatever width their own pens have.
    Pen Printer(int index, int width) const { return {PrinterPens[index].Colour, width}; }

    /// The pen of the lines of an order; `difference` for the dashed coupling lines of order 2.
    Pen OrderPen(int order, bool difference) const
    {
        // The tests run from high orders to low, and the last return takes whatever is left, which
        // is order 1. Orders 3, 1 and the difference lines of order 2 get the wide pens.
        if (!Printed) {
            if (order >= 7) return ThinPens.Silver;
            if (order == 6) return ThinPens.White;
            if (order == 5) return ThinPens.Cyan;
            if (order == 4) return ThinPens.Magenta;
            if (order == 3) return WidePens.Magenta;
            if (order == 2) return difference ? WidePens.Cyan : ThinPens.Red;
            return WidePens.Red;
        }
        // The width of the black pen serves as the common line weight. Orders 7 and above are
        // drawn with width 0 instead, which in monochrome is all that sets them apart from the
        // lower orders.
        const int wide = PrinterPens[0].Width;
        if (Monochrome) return order >= 7 ? Pen{Rgb(0x000000), 0} : Printer(0, wide);
        if (order >= 7) return {PrinterPens[8].Colour, 0};
        if (order >= 4) return Printer(5, wide);
        if (order == 2 && difference) return Printer(7, wide);
        return Printer(4, wide);
    }

    // The frame starts at the bottom left corner of the square. Its last value is the vertical
    // extent, not a maximum, so vertical tunes must have `QzMin` taken off before they are mapped;
    // `MapTune` does that.
    PlotFrame TuneFrame(const TuneWindow& w) const
    {
        return {double(Xc - H), double(2 * H), double(Yc + H), double(2 * H), w.QxMin, w.QxMax, w.QzMax - w.QzMin};
    }
};

namespace {

/// A tune point in a frame whose vertical values count from its bottom.
std::optional<Point> MapTune(const PlotFrame& frame, const TuneWindow& w, Point tune)
{
    return frame.Map(tune.X, tune.Y - w.QzMin);
}

/// A working point or footprint corner is marked only within the window or just beyond its edge (2 % of its width),
/// so that a window narrowed with Scale never sends marks across the buttons or out of an EPS file's box.
std::optional<Point> MapTuneMark(const PlotFrame& frame, const TuneWindow& w, Point tune)
{
    // The margin is relative to the window: for tunes from 2 to 3 it is 0.02, so marks from 1.98
    // to 3.02 are kept and a point exactly on the edge is not lost.
    const double marginX = 0.02 * (w.QxMax - w.QxMin), marginZ = 0.02 * (w.QzMax - w.QzMin);
    const bool near = tune.X >= w.QxMin - marginX && tune.X <= w.QxMax + marginX && tune.Y >= w.QzMin - marginZ &&
                      tune.Y <= w.QzMax + marginZ;
    if (!near) return std::nullopt;
    return MapTune(frame, w, tune);
}

// Walks along the line by distance from its start, with `on` the end of the next dash and `off`
// the end of the gap after it. With a unit of 10 and a length of 40 it draws 0 to 20 and 30 to 36,
// then stops because the next gap would end at 44.
void Dashed(Canvas& canvas, Point from, Point to, int unit)
{
    const double dx = to.X - from.X, dy = to.Y - from.Y, length = std::hypot(dx, dy);
    canvas.MoveTo(from);
    // The direction below is divided by the length, so a line of no length has to leave here.
    if (length == 0) return;
    const int n = static_cast<int>(std::lround(length));
    const Point step{dx / length, dy / length};
    // Each position is computed from the start of the line rather than from the previous dash, so
    // rounding errors do not add up along it.
    const auto at = [&](int d) { return Point{from.X + std::lround(d * step.X), from.Y + std::lround(d * step.Y)}; };
    int on = 2 * unit, off = 3 * unit;
    while (true) {
        // A dash that would reach or pass the end is cut off exactly at `to`.
        if (on >= n) {
            canvas.LineTo(to);
            return;
        }
        canvas.LineTo(at(on));
        if (off >= n) return;
        canvas.MoveTo(at(off));
        on = off + 6;
        off = on + 8;
    }
}

void Square(Canvas& canvas, Point at, int size, const platform::Brush& brush)
{
    // The half is rounded down and the far edges are taken from the near ones, so an odd size
    // keeps its full width: size 3 spans from 1 before the centre to 2 after it.
    const int half = size / 2;
    canvas.Fill(Rect{int(std::lround(at.X)) - half, int(std::lround(at.Y)) - half, int(std::lround(at.X)) - half + size,
                     int(std::lround(at.Y)) - half + size},
                brush);
}

}  // namespace

void TTuneDiagramWindow::Setup()
{
    // The base class goes first, since the captions and scales below replace what it may have set.
    TGraphWindow::Setup();
    // The captions are blanked for the tune view, in which the window opens. `ToggleView` gives
    // `B3` a caption again when the momentum plots come up.
    for (const GraphButton b : {GraphButton::B2, GraphButton::B3, GraphButton::B3L, GraphButton::B4, GraphButton::B5,
                                GraphButton::B11, GraphButton::B13, GraphButton::B14}) {
        SetCaption(b, "");
    }
    SetCaption(GraphButton::B7, "Q-dp/p");
    SetOrderCaptions(ShowsTunes(model_));
    TuneDiagramView = true;
    Window = DefaultTuneWindow(model_);
    ResonanceOrder = 5;
    // The main window has no runs to take a range from, so the plots open with fixed axes: dp/p to
    // ±0.02 and tunes from 2.1 to 2.15.
    if (model_.State.ModeName == Mode::Main) {
        Upper = Lower = PlotRecord{0, 0.02, 2.15};
        QhScaleLow = QvScaleLow = 2.1;
        return;
    }
    ScaleMomentumPlots();
}

void TTuneDiagramWindow::SetOrderCaptions(bool shown)
{
    SetCaption(GraphButton::B8, shown ? "Res+" : "");
    SetCaption(GraphButton::B9, shown ? "Res-" : "");
}

// Chooses the axes of the momentum plots from the working points. `Upper` belongs to the
// horizontal tune and `Lower` to the vertical one; their `Scale` is the top of the axis, while the
// bottoms are kept apart in `QhScaleLow` and `QvScaleLow`.
void TTuneDiagramWindow::ScaleMomentumPlots()
{
    const auto points = WorkingPoints(model_);
    if (points.empty()) {
        // Without points the axes still need some extent, because `DrawMomentumView` divides by
        // both ranges.
        Upper = Lower = PlotRecord{0, 0.02, 1};
        QhScaleLow = QvScaleLow = 0;
        return;
    }
    // The extremes start from the first point, not from zero, so that a tune range far from zero
    // stays narrow.
    double dLow = points[0].MomentumDeviation, dHigh = dLow;
    double xLow = points[0].Tune.X, xHigh = xLow, zLow = points[0].Tune.Y, zHigh = zLow;
    const bool spaceCharge = model_.SpaceCharge.IncoherentSpaceChargeOn || model_.SpaceCharge.CoherentSpaceChargeOn;
    const auto include = [](double v, double& low, double& high) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    // With space charge on, the range covers the first working point and the current tune; the
    // other points are not taken into account.
    if (spaceCharge) {
        const Point now = CurrentTune(model_);
        include(now.X, xLow, xHigh);
        include(now.Y, zLow, zHigh);
    } else {
        for (const WorkingPoint& p : points) {
            include(p.MomentumDeviation, dLow, dHigh);
            include(p.Tune.X, xLow, xHigh);
            include(p.Tune.Y, zLow, zHigh);
        }
    }
    // The dp/p axis is symmetric about zero, so the larger magnitude counts. Runs at zero
    // deviation alone would give an axis of no length, hence the 0.02.
    double d = std::max(std::abs(dHigh), std::abs(dLow));
    d = d == 0 ? 0.02 : NiceScaleLimit(d);
    // Turns the extremes into axis ends, in place. Equal ends are moved 0.005 apart each way, so
    // 2.3 becomes 2.295 to 2.305. Otherwise the axis is laid about the middle, cut to hundredths:
    // ends 2.30 and 2.35 have the middle 2.325, which becomes 2.32.
    const auto centre = [](double& top, double& bottom) {
        if (top == bottom) {
            top += 0.005;
            bottom -= 0.005;
            return;
        }
        // The middle and the width must both be known before either end is overwritten, as `top`
        // and `bottom` refer to the caller's values.
        const double m = std::trunc(100 * (top + bottom) * 0.5) * 0.01;
        double w = std::trunc(100 * NiceScaleLimit(top - bottom)) * 0.01;
        // Cutting to hundredths turns a small width into 0, which would make both ends equal
        // again.
        if (w < 0.01) w = 0.01;
        top = m + w;
        bottom = m - w;
    };
    centre(xHigh, xLow);
    centre(zHigh, zLow);
    Upper = PlotRecord{0, d, xHigh};
    Lower = PlotRecord{0, d, zHigh};
    QhScaleLow = xLow;
    QvScaleLow = zLow;
}

void TTuneDiagramWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    switch (button) {
        case B::B1: return ScaleTunes();
        case B::B2:
        case B::B3L:
        case B::B5:
        case B::B11:
        case B::B13:
        case B::B14: return;
        case B::B3:
            // In the momentum view, flags 6 and 7 tell `DrawMomentumView` which of the two grids
            // to draw. The tune view has no planes to switch.
            if (TuneDiagramView) return;
            PlotFlag(4) = PlotFlag(5) = true;
            return CyclePlanes(6, 7);
        case B::B7: return ToggleView();
        case B::B8:
        case B::B9:
            // The order matters only where resonance lines are drawn, so the buttons do nothing in
            // the momentum view or when phases are shown. Order 0 is allowed and leaves the
            // diagram without lines; 9 is the highest the drawing loops go to.
            if (!TuneDiagramView || !ShowsTunes(model_)) return;
            ResonanceOrder = std::clamp(ResonanceOrder + (button == B::B8 ? 1 : -1), 0, 9);
            Invalidate();
            return;
        default: return TGraphWindow::Respond(button);
    }
}

// Switches the view and brings captions and code into line with it. The scales and the resonance
// order are left alone, so each view comes back with the ranges it had.
void TTuneDiagramWindow::ToggleView()
{
    TuneDiagramView = !TuneDiagramView;
    if (TuneDiagramView) {
        SetCaption(GraphButton::B7, "Q-dp/p");
        SetOrderCaptions(model_.Survey.IsCircularMachine || !model_.State.ResultValid[Result::Lattice]);
        SetCaption(GraphButton::B3, "");
        SetCode("GQ");
    } else {
        SetCaption(GraphButton::B7, "Qh-Qv");
        SetOrderCaptions(false);
        SetCaption(GraphButton::B3, "Off V");
        // Both plots and both grids are turned on again at each entry, so a choice made earlier
        // with `B3` does not outlast a visit to the tune diagram.
        for (const int flag : {1, 2, 4, 5, 6, 7}) PlotFlag(flag) = true;
        SetCode("QP");
    }
    Invalidate();
}

void TTuneDiagramWindow::ScaleTunes()
{
    using platform::Edit;
    // The ends of a range open with as many decimals as tell them apart.
    const auto ends = [](double low, double high) {
        const int d = DecimalsTellingApart(std::array{low, high}, 4);
        return std::pair{platform::AsFixed(low, d), platform::AsFixed(high, d)};
    };
    if (TuneDiagramView) {
        const auto [qxMin, qxMax] = ends(Window.QxMin, Window.QxMax);
        Dialog dialog{"SCALE  VALUES",
                      {Edit{101, "Min. horizontal betatron phase/tune", qxMin, 10},
                       Edit{102, "Max. horizontal betatron phase/tune", qxMax, 10},
                       Edit{103, "Min. vertical betatron phase/tune", platform::AsFixed(Window.QzMin, 4), 10}}};
        // The lambda checks the fields and builds the new window. `Window` is assigned only after
        // a result has come back, so without one the old range stays in force.
        const auto scale = AskUntilValid(*this, dialog, [](Input& in) {
            const auto [low, high, zLow] = in.Reals("Scale", 101, 102, 103);
            in.RequireNonNegative("Scale", low, high, zLow);
            in.Require(high > low, {.Caption = "INPUT ERROR",
                                    .Text = "The Qx-max value must be greater than the Qx-min value.",
                                    .Field = 102});
            // The upper vertical end is not asked for but derived, so that both axes span the same
            // range and the square has one scale. Horizontal 2 to 3 with a vertical minimum of 1
            // gives 1 to 2 vertically.
            return TuneWindow{low, high, zLow, zLow + high - low};
        });
        if (!scale) return;
        Window = *scale;
    } else {
        const auto [qhLow, qhHigh] = ends(QhScaleLow, Upper.Scale);
        const auto [qvLow, qvHigh] = ends(QvScaleLow, Lower.Scale);
        Dialog dialog{
            "SCALING FOR TUNE PLOTS",
            {Edit{101, "Maximum value on dp/p-axis", platform::AsFixed(Upper.RangeHigh, 4), 10},
             Edit{102, "Maximum value on Qh-axis", qhHigh, 10}, Edit{103, "Minimum value on Qh-axis", qhLow, 10},
             Edit{104, "Maximum value on Qv-axis", qvHigh, 10}, Edit{105, "Minimum value on Qv-axis", qvLow, 10}}};
        const auto scale = AskUntilValid(*this, dialog, [](Input& in) {
            // The values come in the order of the field numbers: dp/p maximum, Qh maximum, Qh
            // minimum, Qv maximum, Qv minimum. The checks and the assignments below index them by
            // that order.
            const auto values = in.Reals("Scale", 101, 102, 103, 104, 105);
            for (const double v : values) in.RequireNonNegative("Scale", v);
            // A plot of no extent would divide by zero; it must have some.
            in.Require(values[0] > 0 && values[1] > values[2] && values[3] > values[4],
                       {.Caption = "INPUT ERROR", .Text = "Each maximum must be greater than its minimum."});
            return values;
        });
        if (!scale) return;
        // The one dp/p maximum goes to both plots, which therefore keep a common momentum axis.
        Upper = PlotRecord{0, (*scale)[0], (*scale)[1]};
        Lower = PlotRecord{0, (*scale)[0], (*scale)[3]};
        QhScaleLow = (*scale)[2];
        QvScaleLow = (*scale)[4];
    }
    Invalidate();
}

void TTuneDiagramWindow::Paint(Canvas& canvas)
{
    // `Draw` paints no background of its own, because it also serves the printed page.
    canvas.Fill(canvas.Bounds(), NavyBrush);
    Look look;
    look.Xc = Layout.CentreX;
    look.Yc = Layout.UpperBaseY;
    look.H = Layout.LargeSquareHalfSize;
    look.LeftX = Layout.LeftSquareX;
    look.RightX = Layout.RightSquareX;
    look.Half = Layout.SquareHalfSize;
    look.LabelFont = ScreenFont2;
    look.TitleFont = ScreenFont2;
    look.GridPen = ThinPens.Silver;
    look.AxisPen = TuneDiagramView ? ThinPens.Silver : WidePens.White;
    look.TextColour = Rgb(0xffffff);
    Draw(canvas, look);
}

// Sets up the paper's `Look` and writes the titles, which the screen does not have in this form.
// The positions come from the printer metrics, and `Draw` then does the rest as it does for the
// screen.
void TTuneDiagramWindow::DrawGraph(Canvas& page, const PrinterMetrics& m)
{
    Look look;
    look.Printed = true;
    look.Monochrome = model_.Settings.GraphMonochrome;
    look.Xc = m.PlotMetrics[6];
    look.Yc = m.PlotMetrics[2];
    look.H = m.PlotMetrics[11];
    look.LeftX = m.PlotMetrics[5];
    look.RightX = m.PlotMetrics[7];
    look.Half = m.PlotMetrics[9];
    look.Step = m.Step100;
    look.DashUnit = m.Step10;
    look.LabelFont = m.TableFont;
    look.TitleFont = m.LargeFont;
    look.GridPen = ThinPens.Black;
    look.AxisPen = TuneDiagramView ? ThinPens.Black : m.GraphPens[0];
    look.TextColour = Rgb(0x000000);
    look.PrinterPens = m.GraphPens;
    look.PrinterStep100 = m.Step100;
    // The title font is needed only for the lines below; `Draw` selects the label font itself.
    page.Select(look.TitleFont);
    page.SetTextColor(look.TextColour);
    page.SetTransparentText();
    const int p = m.Step100, w = m.PlotMetrics[9];
    if (TuneDiagramView) {
        const int top = look.Yc - look.H - 4 * p;
        page.Text(Rect{look.Xc - w, top, look.Xc + w, top + 3 * p}, "Tune Diagram", Align::Centre);
    } else {
        const bool tunes = ShowsTunes(model_);
        const int top = look.Yc - look.Half - 4 * p;
        // Each title depends on the same flag as its plot, so a plot that is switched off leaves
        // no heading behind.
        if (PlotFlag(1)) {
            page.Text(Rect{look.LeftX - w, top, look.LeftX + w, top + 3 * p},
                      tunes ? "Hor. tune versus momentum deviation" : "Hor. phase versus momentum deviation",
                      Align::Centre);
        }
        if (PlotFlag(2)) {
            page.Text(Rect{look.RightX - w, top, look.RightX + w, top + 3 * p},
                      tunes ? "Vert. tune versus momentum deviation" : "Vert. phase versus momentum deviation",
                      Align::Centre);
        }
    }
    Draw(page, look);
}

void TTuneDiagramWindow::Draw(Canvas& canvas, const Look& look)
{
    canvas.Select(look.LabelFont);
    canvas.SetTextColor(look.TextColour);
    canvas.SetTransparentText();
    if (TuneDiagramView) {
        DrawTuneView(canvas, look);
    } else {
        DrawMomentumView(canvas, look);
    }
}

void TTuneDiagramWindow::DrawTuneView(Canvas& canvas, const Look& l)
{
    // Vertical positions grow downwards, so the bottom edge is the larger number.
    const int left = l.Xc - l.H, bottom = l.Yc + l.H, top = l.Yc - l.H, right = l.Xc + l.H;
    DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {left, bottom, 0, 2 * l.H, 0, 2 * l.H, 10, 10});
    const bool tunes = ShowsTunes(model_);
    // On paper the lengths are in hundredths of the printed width, whose text lines are two of them high; the
    // margin beside the square is fourteen wide.
    const int u = l.Step;
    const int w100 = l.Printed ? 13 * u : LayoutStep100, w40 = l.Printed ? 3 * u : LayoutStep40;
    const int w60 = l.Printed ? 12 * u : LayoutStep60, w20 = l.Printed ? 3 * u / 2 : LayoutStep20;
    const int gap = l.Printed ? u : w20;
    canvas.Text(Rect{l.Xc - (l.Printed ? 20 * u : w100), bottom, l.Xc + (l.Printed ? 20 * u : w100), bottom + w40},
                tunes ? "Horizontal Tune" : "Horizontal phase [rad]", Align::Centre);
    canvas.Text(Rect{left - w100 - gap, l.Yc - w40, left - gap, l.Yc}, "Vertical", Align::Centre);
    canvas.Text(Rect{left - w100 - gap, l.Yc, left - gap, l.Yc + w40}, tunes ? "Tune" : "Phase [rad]", Align::Centre);
    // The ends of each axis with as many decimals as tell them apart.
    const std::vector<std::string> qz = AxisNumbers(std::array{Window.QzMin, Window.QzMax});
    const std::vector<std::string> qx = AxisNumbers(std::array{Window.QxMin, Window.QxMax});
    canvas.Text(Rect{left - w60 - l.Step, top - w20, left - l.Step, top + w20}, Trim(qz[1]), Align::Right);
    canvas.Text(Rect{left - w60 - l.Step, bottom - w20, left - l.Step, bottom + w20}, Trim(qz[0]), Align::Right);
    canvas.Text(Rect{left - w60 / 2, bottom, left + w60 / 2, bottom + w40}, Trim(qx[0]), Align::Centre);
    canvas.Text(Rect{right - w60 / 2, bottom, right + w60 / 2, bottom + w40}, Trim(qx[1]), Align::Centre);

    const PlotFrame frame = l.TuneFrame(Window);
    // A line is dropped if either of its ends cannot be mapped; it is not shortened.
    const auto segment = [&](const TuneSegment& t, bool dashed) {
        const auto a = MapTune(frame, Window, t.From), b = MapTune(frame, Window, t.To);
        if (!a || !b) return;
        if (dashed) {
            Dashed(canvas, *a, *b, l.DashUnit);
        } else {
            canvas.Line(*a, *b);
        }
    };
    if (tunes) {
        const std::string order = "Up to resonance order " + Fixed(ResonanceOrder, 3, 0);
        if (l.Printed) {
            // Three lines right of the square, about its middle.
            const std::array<std::string, 3> lines{"Up to", "resonance", "order" + Fixed(ResonanceOrder, 3, 0)};
            for (int k = 0; k < 3; ++k) {
                // The block of three lines is centred on the square: with a line height of 30 the
                // lines start 45 and 15 above the middle and 15 below it, and the last ends 45
                // below.
                const int y = l.Yc + (2 * k - 3) * w40 / 2;
                canvas.Text(Rect{right + gap, y, right + gap + w100, y + w40}, lines[k], Align::Left);
            }
        } else {
            canvas.Text(Rect{l.Xc - w100, LayoutStep700, l.Xc + w100, LayoutStep700 + LayoutStep20}, order,
                        Align::Centre);
        }
        // Runs from the highest order down, so that the low orders are drawn last and lie over the
        // others where lines cross.
        for (int n = std::min(ResonanceOrder, 9); n >= 1; --n) {
            if (n == 2) {
                canvas.Select(l.OrderPen(2, true));
                for (const TuneSegment& t : DifferenceResonanceSegments(Window)) segment(t, true);
            }
            canvas.Select(l.OrderPen(n, false));
            for (const TuneSegment& t : SumResonanceSegments(n, Window)) segment(t, false);
        }
    }
    // The main window shows the blank diagram with its resonance lines only.
    if (model_.State.ModeName == Mode::Main) return;

    // The working points, joined in the order of their horizontal position.
    const platform::Brush marks =
        l.Printed ? (l.Monochrome ? BlackBrush : OrangeBrush) : platform::Brush{Rgb(0xffff00)};
    std::vector<Point> points;
    for (const WorkingPoint& p : WorkingPoints(model_)) {
        const auto at = MapTuneMark(frame, Window, p.Tune);
        // A point outside the window is left out of the line as well, so its neighbours are joined
        // directly.
        if (!at) continue;
        const int big = l.Printed ? 14 : 6, small = l.Printed ? 10 : 3;
        Square(canvas, *at, p.MomentumDeviation == 0 ? big : small, marks);
        points.push_back(*at);
    }
    // The squares are already drawn, so this sorting affects only the joining line and the choice
    // of `points.front()` below. Points of equal position keep the order in which they came.
    std::stable_sort(points.begin(), points.end(), [](Point a, Point b) { return a.X < b.X; });
    const Pen line =
        l.Printed ? (l.Monochrome ? l.Printer(0, l.PrinterPens[0].Width) : l.PrinterPens[1]) : ThinPens.Green;
    canvas.Select(line);
    if (points.size() >= 2) canvas.Polyline(points);

    if (model_.SpaceCharge.IncoherentSpaceChargeOn) {
        std::vector<Point> corners;
        for (const Point& c : SpaceChargeFootprint(model_)) {
            if (const auto at = MapTuneMark(frame, Window, c)) corners.push_back(*at);
        }
        // The footprint is drawn whole or not at all: with a corner beyond the margin, the
        // remaining ones would form a false shape.
        if (corners.size() == 4) {
            canvas.Select(l.Printed ? (l.Monochrome ? l.PrinterPens[0] : l.PrinterPens[4]) : ThinPens.Yellow);
            canvas.Select(l.Printed ? (l.Monochrome ? BlackBrush : NavyBrush) : WhiteBrush);
            canvas.Polygon(corners);
            for (const Point& c : corners) Square(canvas, c, l.Printed ? 10 : 3, marks);
        }
    } else if (model_.SpaceCharge.CoherentSpaceChargeOn && !points.empty()) {
        if (const auto now = MapTuneMark(frame, Window, CurrentTune(model_))) {
            Square(canvas, *now, l.Printed ? 14 : 6, marks);
            canvas.Select(l.Printed ? (l.Monochrome ? l.PrinterPens[0] : l.PrinterPens[7]) : WidePens.Green);
            canvas.Line(points.front(), *now);
        }
    }
}

void TTuneDiagramWindow::DrawMomentumView(Canvas& canvas, const Look& l)
{
    const bool tunes = ShowsTunes(model_);
    const int h = l.Half, r = l.Step;
    const int s = l.Printed ? l.Step : 1;
    const int tw = LayoutStep100 * s, w20 = LayoutStep20 * s;
    // Draws one plot. The grid and the contents have separate flags, so a grid can stand empty and
    // a curve can stand without its grid.
    const auto plot = [&](bool shown, bool grid, int cx, const PlotRecord& record, double low, bool horizontal) {
        if (grid) {
            DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {cx, l.Yc, h, h, h, h, 10, 10});
        }
        if (!shown) return;
        canvas.Select(l.LabelFont);
        canvas.SetTextColor(l.TextColour);
        const int y0 = l.Yc, top = y0 - h;
        canvas.Text(Rect{cx + h - tw, y0 - 5 * r, cx + h - r, y0 - 2 * r}, "dp/p", Align::Right);
        const std::vector<std::string> across = AxisNumbers(std::array{-record.RangeHigh, record.RangeHigh});
        // The middle number is the mean of the two ends and stands at the height of the centre,
        // where the plot reaches that value.
        const std::vector<std::string> up = AxisNumbers(std::array{low, (record.Scale + low) * 0.5, record.Scale});
        canvas.Text(Rect{cx + h - tw, y0 + 2 * r, cx + h - r, y0 + 4 * r}, Trim(across[1]), Align::Right);
        canvas.Text(Rect{cx - h + r, y0 + 2 * r, cx - h + tw, y0 + 4 * r}, Trim(across[0]), Align::Left);
        canvas.Text(Rect{cx - tw - r, top, cx - r, top + 2 * r}, Trim(up[2]), Align::Right);
        canvas.Text(Rect{cx - tw - r, top + 2 * r, cx - r, top + 4 * r},
                    tunes ? (horizontal ? "Qx" : "Qz") : (horizontal ? "mux" : "muz"), Align::Right);
        canvas.Text(Rect{cx - tw - r, y0 + h - 2 * r, cx - r, y0 + h}, Trim(up[0]), Align::Right);
        canvas.Text(Rect{cx - tw - r, y0 - w20 / 2, cx - r, y0 + w20 / 2}, Trim(up[1]), Align::Right);
        if (!l.Printed) {
            const std::string_view first = horizontal ? (tunes ? "Horizontal tune versus" : "Horizontal phase versus")
                                                      : (tunes ? "Vertical tune versus" : "Vertical phase versus");
            const std::array<std::string_view, 2> lines{first, "momentum deviation"};
            DrawCaptionBox(canvas, lines, cx, top - LayoutStep20, 2);
        }
        if (model_.State.ModeName == Mode::Main) return;
        // dp/p across from −d to d, the tune up from the bottom of the range to its top.
        const double d = record.RangeHigh, span = record.Scale - low;
        // Written as negated comparisons so that a range that is not a number is turned away too,
        // besides zero and negative ones.
        if (!(d > 0) || !(span > 0)) return;
        std::vector<std::pair<Point, bool>> points;
        for (const WorkingPoint& p : WorkingPoints(model_)) {
            const double v = horizontal ? p.Tune.X : p.Tune.Y;
            // Offsets are counted from the centre of the plot. With a half side of 200 and an axis
            // to 0.02, a deviation of 0.01 lies 100 right of it; a tune of 2.2 on an axis from 2.1
            // to 2.3 is lifted 200 from the bottom, to the middle.
            const double across = std::round(h * p.MomentumDeviation / d);
            // Points off the axes are not dropped as in the tune view. They are held within 30000
            // either way, so the line still runs towards them.
            const Point at{std::clamp(cx + across, -30000.0, 30000.0),
                           std::clamp(y0 + h - std::round(2 * h * (v - low) / span), -30000.0, 30000.0)};
            // The larger mark goes to points whose rounded offset is 0, so a tiny deviation counts
            // as none: 0.00004 on that axis is 0.4 of a unit.
            if (std::isfinite(at.X) && std::isfinite(at.Y)) points.push_back({at, across == 0});
        }
        std::stable_sort(points.begin(), points.end(),
                         [](const auto& a, const auto& b) { return a.first.X < b.first.X; });
        const platform::Brush marks =
            l.Printed ? (l.Monochrome ? BlackBrush : RedBrush) : platform::Brush{Rgb(0xffff00)};
        std::vector<Point> line;
        for (const auto& [at, centre] : points) {
            Square(canvas, at, centre ? (l.Printed ? 14 : 6) : (l.Printed ? 10 : 3), marks);
            line.push_back(at);
        }
        canvas.Select(l.Printed ? (l.Monochrome ? l.PrinterPens[0] : l.PrinterPens[1]) : ThinPens.Green);
        if (line.size() >= 2) canvas.Polyline(line);
    };
    // The left plot pairs the `Upper` record with `QhScaleLow`, the right one `Lower` with
    // `QvScaleLow`. `ScaleTunes` and `ScaleMomentumPlots` store them in the same pairs.
    plot(PlotFlag(1), PlotFlag(6), l.LeftX, Upper, QhScaleLow, true);
    plot(PlotFlag(2), PlotFlag(7), l.RightX, Lower, QvScaleLow, false);
}

EpsGraph TTuneDiagramWindow::MakeEpsGraph()
{
    EpsGraph eps = TGraphWindow::MakeEpsGraph();
    eps.NeedsGraphs = false;
    eps.UpperScaleLow = QhScaleLow;
    eps.LowerScaleLow = QvScaleLow;
    // For the tune diagram the range fields carry the tune window, `Upper` for horizontal and
    // `Lower` for vertical, and `LastGraph` carries the resonance order. `WriteTuneDiagramEps`
    // reads them back in this sense, so both must change together.
    if (TuneDiagramView) {
        eps.UpperRangeLow = Window.QxMin;
        eps.UpperRangeHigh = Window.QxMax;
        eps.LowerRangeLow = Window.QzMin;
        eps.LowerRangeHigh = Window.QzMax;
        eps.LastGraph = ResonanceOrder;
    }
    return eps;
}

void OpenTuneDiagram(platform::Window& owner, Session& session)
{
    Model& model = session.Model;
    // The title is fixed at opening, by the same test that decides between tunes and phases in the
    // drawing.
    const char* title = ShowsTunes(model) ? "TUNE DIAGRAM" : "BETATRON PHASE DIAGRAM";
    OpenGraphWindow<TTuneDiagramWindow>(owner, session, title, "GQ", std::nullopt);
}

void WriteTuneDiagramEps(const EpsGraph& graph, EpsDocument& eps)
{
    const Model& model = *graph.Model;
    const TuneWindow w{graph.UpperRangeLow, graph.UpperRangeHigh, graph.LowerRangeLow, graph.LowerRangeHigh};
    // The square is 440 units wide with its origin at the bottom left. The height is negative
    // because PostScript's vertical axis points up, opposite to the screen's. In a window from 2
    // to 3, a tune of 2.25 lies at 110.
    const PlotFrame frame{0, 440, 0, -440, w.QxMin, w.QxMax, w.QzMax - w.QzMin};
    const bool monochrome = graph.Monochrome();
    // Every colour goes through here, so that a monochrome file gets black in its place.
    const auto colour = [&](std::string_view line) { eps.Line(monochrome ? " 0 setgray" : line); };
    const auto place = [&](std::optional<Point> at) -> std::optional<std::pair<int, int>> {
        if (!at) return std::nullopt;
        return std::pair{*NearestPoint(at->X), *NearestPoint(at->Y)};
    };
    const auto point = [&](Point tune) { return place(MapTune(frame, w, tune)); };
    const auto mark = [&](Point tune) { return place(MapTuneMark(frame, w, tune)); };
    const auto segments = [&](const std::vector<TuneSegment>& list) {
        for (const TuneSegment& t : list) {
            const auto a = point(t.From), b = point(t.To);
            if (!a || !b) continue;
            eps.M(a->first, a->second);
            eps.S(b->first, b->second);
        }
    };
    eps.Line("0 setlinewidth");
    // Eleven lines each way, 44 units apart, so the first and the last form the frame of the 440
    // square.
    for (int i = 0; i <= 10; ++i) {
        const int c = 44 * i;
        eps.M(0, c);
        eps.S(440, c);
        eps.M(c, 0);
        eps.S(c, 440);
    }
    eps.Line("1 setlinewidth");
    eps.M(176, 450);
    eps.Line(" (Tune Diagram) show");
    // Each axis's two values as the screen writes them: as many of 4 decimals as both fit in 8 characters, which
    // keeps them in the box, or more where they would read alike.
    const std::vector<std::string> qx = AxisNumbers(std::array{w.QxMin, w.QxMax});
    const std::vector<std::string> qz = AxisNumbers(std::array{w.QzMin, w.QzMax});
    eps.Label(0, -12, qx[0]);
    eps.Label(440, -12, qx[1]);
    // The ends of the vertical axis stand left of the frame, clear of it however many decimals they take.
    eps.LabelEndingAt(-3, 0, Trim(qz[0]));
    eps.LabelEndingAt(-3, 428, Trim(qz[1]));
    eps.Label(176, -12, "Horizontal tune");
    eps.Label(-44, 220, "Vertical");
    eps.Label(-44, 208, "tune");
    const int order = graph.LastGraph;
    if (ShowsTunes(model)) {
        eps.Line("0 setlinewidth");
        for (int n = 9; n >= 1; --n) {
            // Heavier lines for the lower orders: 1 from order 4 down, 2 for orders 2 and 1.
            if (n == 4) eps.Line("1 setlinewidth");
            if (n == 2) eps.Line("2 setlinewidth");
            // This test must stay below the width changes. With order 3 the loop skips 4, yet the
            // width set there is the one that order 3 needs.
            if (n > order) continue;
            if (n == 2) {
                colour("0 1 0 setrgbcolor");
                eps.Line("[3] 0 setdash");
                segments(DifferenceResonanceSegments(w));
                // Solid lines must be restored here, or the sum resonances that follow would be
                // dashed as well.
                eps.Line("[] 0 setdash");
            }
            colour(n >= 7 ? "0 1 1 setrgbcolor" : n >= 4 ? "1 0 1 setrgbcolor" : "1 0 0 setrgbcolor");
            segments(SumResonanceSegments(n, w));
        }
    }
    if (model.State.ModeName == Mode::Main) return;

    // The working points in the order of their momentum deviation.
    std::vector<std::pair<long, std::pair<int, int>>> points;
    for (const WorkingPoint& p : WorkingPoints(model)) {
        // The key is the deviation in units of 0.0001, rounded. It orders the points and also
        // marks the central ones below: 0.00004 gives key 0, 0.0001 gives key 1.
        if (const auto at = mark(p.Tune)) points.push_back({std::lround(10000 * p.MomentumDeviation), *at});
    }
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!points.empty()) {
        // Saving and restoring the graphics state keeps the line's colour from what is written
        // after it. The line comes before the squares, so the marks lie on top.
        eps.Line("gsave");
        colour("0 0 1 setrgbcolor");
        for (std::size_t k = 0; k < points.size(); ++k) {
            const auto [x, y] = points[k].second;
            if (k == 0) {
                eps.M(x, y);
            } else {
                eps.L(x, y);
            }
        }
        eps.Line(" stroke");
        eps.Line("grestore");
        eps.Line("gsave");
        colour("1 0.5 0 setrgbcolor");
        for (const auto& [key, at] : points) {
            // Half the side of the mark: squares are 8 units wide for the runs at zero deviation
            // and 4 for the others.
            const int h = key == 0 ? 4 : 2;
            eps.Line(" newpath ");
            eps.M(at.first - h, at.second - h);
            eps.L(at.first - h, at.second + h);
            eps.L(at.first + h, at.second + h);
            eps.L(at.first + h, at.second - h);
            eps.Line("closepath fill");
        }
        eps.Line("grestore");
    }
    if (model.SpaceCharge.IncoherentSpaceChargeOn) {
        std::vector<std::pair<int, int>> corners;
        for (const Point& c : SpaceChargeFootprint(model)) {
            if (const auto at = mark(c)) corners.push_back(*at);
        }
        // As on the screen, the footprint appears only if all four corners lie in or just beyond
        // the window.
        if (corners.size() == 4) {
            eps.Line(" gsave newpath");
            eps.Line(monochrome ? " 0.5 setgray" : "0 0 0.5 setrgbcolor");
            eps.M(corners[0].first, corners[0].second);
            for (int k = 1; k < 4; ++k) eps.L(corners[k].first, corners[k].second);
            eps.Line(" closepath fill grestore");
        }
    }
}

}  // namespace kesta::ui
