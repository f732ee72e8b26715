/*
 * Draws the particles of the model's store, either in real space or in the two phase planes, on
 * screen and on paper, and carries out the commands that add, scale, save and analyse them.
 * DistanceView and Normalised choose the view, and Upper and Lower hold the plot scales from which
 * the frames are built. The store keeps real coordinates; conversion to normalised ones happens on
 * drawing. Commands change this shared state and call Invalidate, which leads to Paint. Commands
 * such as AddPoints, SwitchView and FitEllipses return at once while running_ is set. Ellipses are
 * seeded by StartEllipses, switched on by FitEllipses and recomputed by UpdateEllipses before
 * Paint or the statistics use them.
 */
#include "ui/tracking/particle_window.h"

#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/beam_sizes.h"
#include "core/model/points.h"
#include "core/orbits/momentum_scaling.h"
#include "core/tracking/distribution_moments.h"
#include "core/tracking/particle_files.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/graphs/phase_ellipses.h"
#include "ui/graphs/plotting.h"
#include "ui/graphs/square_graphs.h"
#include "ui/tracking/beamlet_dialogs.h"
#include "ui/tracking/particle_file_messages.h"
#include "ui/tracking/point_dialog.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Rect;

namespace {

// The origin of the frame is the centre of the square and its width is half the square, so a
// negative value falls left of or below the centre. With half = 100 and rangeHigh = 0.02, a value
// of 0.01 lies 50 to the right of cx and −0.01 lies 50 to the left.
PlotFrame SquareFrame(double cx, double cy, double half, double rangeHigh, double scale)
{
    // About its centre: −range .. +range across and −scale .. +scale up.
    return {
        .Left = cx, .Width = half, .Base = cy, .Height = half, .RangeLow = 0, .RangeHigh = rangeHigh, .Scale = scale};
}

// Cuts trailing blanks only; leading ones stay. "QF  " has its last other character at index 1 and
// gives two characters, and a text of blanks alone finds none and gives an empty string.
std::string Trimmed(std::string_view text)
{
    const auto end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace

// Matches exact colour values: cyan turns blue and white turns orange, which show on white paper,
// while a shade that differs by one step from a listed colour falls to the default and prints
// black. Monochrome overrides the colour altogether.
platform::Color ParticlePrintedColour(std::uint32_t rgb, bool monochrome)
{
    using platform::Rgb;
    if (monochrome) return Rgb(0x000000);
    switch (rgb) {
        case ParticleRgb(255, 0, 0): return Rgb(0xff0000);
        case ParticleRgb(0, 255, 255): return Rgb(0x0000ff);
        case ParticleRgb(0, 255, 0): return Rgb(0x00ff00);
        case ParticleRgb(255, 0, 255): return Rgb(0xff00ff);
        case ParticleRgb(255, 255, 255): return Rgb(0xff8000);
        default: return Rgb(0x000000);  // yellow, and any other, print black
    }
}

// Red sits in the lowest byte, then green, then blue. The value 0xffff00 therefore has red 0,
// green 255 and blue 255, which is cyan and not yellow.
platform::Color ParticleScreenColour(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb & 0xff), static_cast<std::uint8_t>(rgb >> 8 & 0xff),
            static_cast<std::uint8_t>(rgb >> 16 & 0xff)};
}

// Real space takes its horizontal range from Upper and its vertical range from the RangeHigh of
// Lower, which is a position too; the angle scales of both records play no part here.
PlotFrame TParticleWindow::RealSpaceFrame() const
{
    const GraphLayout& g = Layout;
    return SquareFrame(g.CentreX - LayoutStep100, g.UpperBaseY, g.LargeSquareHalfSize, Upper.RangeHigh,
                       Lower.RangeHigh);
}

// The left frame is the horizontal plane and the right one the vertical plane. DrawParticles,
// DrawEllipses and the axis names rely on this order.
std::array<PlotFrame, 2> TParticleWindow::PhaseFrames() const
{
    const GraphLayout& g = Layout;
    const int h = g.SquareHalfSize;
    return {SquareFrame(g.LeftSquareX, g.UpperBaseY, h, Upper.RangeHigh, Upper.Scale),
            SquareFrame(g.RightSquareX, g.UpperBaseY, h, Lower.RangeHigh, Lower.Scale)};
}

// The centre and half-size must be the same metrics that DrawGraph uses for the grid of this plot,
// or the printed particles would shift against the axes.
PlotFrame TParticleWindow::PrintedRealSpaceFrame(const PrinterMetrics& m) const
{
    return SquareFrame(m.PlotMetrics[6], m.PlotMetrics[2], m.PlotMetrics[11], Upper.RangeHigh, Lower.RangeHigh);
}

// Works from the same square layout as DrawGraph, monochrome setting included, so that dots, walls
// and ellipses fall on the printed grids.
std::array<PlotFrame, 2> TParticleWindow::PrintedPhaseFrames(const PrinterMetrics& m) const
{
    const SquareLayout l = PrintedSquareLayout(m, model_.Settings.GraphMonochrome);
    const int cy = m.PlotMetrics[2];
    return {SquareFrame(l.LeftX, cy, l.Half, Upper.RangeHigh, Upper.Scale),
            SquareFrame(l.RightX, cy, l.Half, Lower.RangeHigh, Lower.Scale)};
}

std::array<std::string_view, 2> TParticleWindow::PhaseAxisNames(Plane plane) const
{
    using Names = std::array<std::string_view, 2>;
    if (plane == Plane::Horizontal) return Normalised ? Names{"Xn [m1/2]", "X'n [m1/2]"} : Names{"x [m]", "x' [rad]"};
    return Normalised ? Names{"Zn [m1/2]", "Z'n [m1/2]"} : Names{"z [m]", "z' [rad]"};
}

// Conversion uses the Twiss values at the viewed slot, so one stored particle has a different
// normalised position at another slot. In an unnormalised view the coordinate passes through
// unchanged.
Coordinate TParticleWindow::AsShown(const Coordinate& real, Plane plane) const
{
    return Normalised ? RealToNormalisedCoordinates(real, model_.Twiss, plane, ViewSlot()) : real;
}

// A null `right` selects the real-space plot, where each live particle gives one dot at its two
// positions; otherwise it gives one dot in each phase plane. Particles are numbered from 1, and
// `dot` is the side of the mark in device units, whose size also decides between screen and paper
// colours.
void TParticleWindow::DrawParticles(Canvas& canvas, const PlotFrame& left, const PlotFrame* right, int dot) const
{
    const ParticleStore& store = model_.Particles;
    const double h = dot / 2.0;
    for (int i = 1; i <= store.ParticleCount; ++i) {
        // Lost particles keep their place in the store, so the loop must run to ParticleCount and
        // not to LiveCount.
        if (store.Lost(i)) continue;
        const std::uint32_t colour = store.ParticleStates[i].Colour;
        // Printed (the larger marks), the screen's colours give way to colours that show on paper.
        const platform::Brush brush{dot > 3 ? ParticlePrintedColour(colour, model_.Settings.GraphMonochrome)
                                            : ParticleScreenColour(colour)};
        // Centres the mark on the point. For a dot of 3, h is 1.5, and a point at X = 100 gives a
        // left edge of 99 and a right edge of 102. The right edge is the rounded left edge plus
        // `dot`, so the mark keeps its size wherever the point falls. A point that the frame does
        // not map is left out.
        auto put = [&](const PlotFrame& frame, double u, double v) {
            if (const auto at = frame.Map(u, v)) {
                canvas.Fill(Rect{static_cast<int>(at->X - h + 0.5), static_cast<int>(at->Y - h + 0.5),
                                 static_cast<int>(at->X - h + 0.5) + dot, static_cast<int>(at->Y - h + 0.5) + dot},
                            brush);
            }
        };
        if (!right) {
            put(left, store.ParticlesH[i].Position, store.ParticlesV[i].Position);
            continue;
        }
        // Both planes are converted before either dot is drawn, because the test below drops the
        // particle from both plots together. With a horizontal range of 0.02, a particle at x =
        // 0.05 exceeds the limit of 0.04 and its vertical dot disappears as well.
        const Coordinate x = AsShown(store.ParticlesH[i], Plane::Horizontal);
        const Coordinate z = AsShown(store.ParticlesV[i], Plane::Vertical);
        // Far outside the plots a particle is not drawn.
        if (std::abs(x.Position) > 2 * left.RangeHigh || std::abs(x.Angle) > 2 * left.Scale ||
            std::abs(z.Position) > 2 * right->RangeHigh || std::abs(z.Angle) > 2 * right->Scale) {
            continue;
        }
        put(left, x.Position, x.Angle);
        put(*right, z.Position, z.Angle);
    }
}

// Chooses the corner for the panel and hands over to the overload that draws it. The position
// follows the size of the plot on show, so the panel moves when the view is switched.
void TParticleWindow::DrawPanel(Canvas& canvas, bool labels) const
{
    // Right of the real-space plot's upper corner, or under the left phase plane.
    const GraphLayout& g = Layout;
    const int cy = g.UpperBaseY;
    if (DistanceView) {
        const int h = g.LargeSquareHalfSize;
        return DrawPanel(canvas, g.CentreX - LayoutStep100 + h + LayoutStep20, cy - h, labels);
    }
    const int h = g.SquareHalfSize;
    DrawPanel(canvas, g.LeftSquareX - h, cy + h + LayoutStep10, labels);
}

// The values stand in a silver box to the right of the labels. Filling the box first wipes the
// previous numbers, so with `labels` false the values can be renewed without redrawing the text
// beside them.
void TParticleWindow::DrawPanel(Canvas& canvas, int x, int y, bool labels) const
{
    // With space charge the counts are the currents they carry [A], a current of 0 too.
    const std::optional<double> current = MacroParticleCurrent();
    if (labels) {
        DrawTrackingInfoPanel(canvas, x, y, current ? "Current at start[A]" : "Particles at start",
                              current ? "Current left [A]" : "Particles remaining");
    }
    const int left = x + LayoutStep100 + LayoutStep40, width = LayoutStep100 + LayoutStep40;
    canvas.Fill(Rect{left, y, left + width, y + LayoutStep100}, SilverBrush);
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(platform::Rgb(0x000000));
    canvas.SetTransparentText();
    const ParticleStore& store = model_.Particles;
    const int slot = ViewSlot();
    const Lattice& lattice = model_.Lattice;
    // The current is that of one macro-particle, hence the product: 500 particles of 0.002 A each
    // show as 1 A. Without a current the plain number is shown with no decimals.
    const auto count = [current](int n) { return current ? FittedNumber(n * *current, 11, 9) : Fixed(n, 6, 0); };
    std::string remaining = count(store.LiveCount);
    // The transmission through the scatterers is written as a factor behind the count and is not
    // multiplied into it; the count itself holds just the particles that tracking has kept.
    if (model_.Options.ScatterersInBeam) remaining += " x " + FittedNumber(model_.Scattered.Transmission[slot], 6, 4);
    const std::string rows[] = {count(store.ParticleCount), remaining, PositionText(),
                                Trimmed(lattice.UnitName[slot].View()) + "\\" + Trimmed(lattice.UnitType[slot].View()),
                                Fixed(static_cast<double>(Turns()), 5, 0)};
    for (int k = 0; k < 5; ++k) {
        const int top = y + k * LayoutStep20;
        canvas.Text(Rect{left + LayoutStep4, top, left + width - LayoutStep4, top + LayoutStep20}, rows[k],
                    k == 3 ? Align::Centre : Align::Left);
    }
}

// Labels and values share one row pitch, so values[k] stands beside labels[k] and both lists must
// be in the same order. The height of the silver box comes from the labels; values beyond their
// number would be written below the box.
void TParticleWindow::DrawValuePanel(Canvas& canvas, int x, int y, const std::vector<std::string>& labels,
                                     const std::vector<std::string>& values) const
{
    const int width = LayoutStep100 + LayoutStep40;
    canvas.Select(ScreenFont2);
    canvas.SetTransparentText();
    canvas.SetTextColor(platform::Rgb(0xffff00));
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const int top = y + static_cast<int>(k) * LayoutStep20;
        canvas.Text(Rect{x, top, x + width, top + LayoutStep20}, labels[k]);
    }
    canvas.Fill(Rect{x + width, y, x + 2 * width, y + static_cast<int>(labels.size()) * LayoutStep20}, SilverBrush);
    canvas.SetTextColor(platform::Rgb(0x000000));
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int top = y + static_cast<int>(k) * LayoutStep20;
        canvas.Text(Rect{x + width + LayoutStep4, top, x + 2 * width - LayoutStep4, top + LayoutStep20}, values[k]);
    }
}

// The last two rows are tune shifts, the net momentum deviation times the chromaticity of the
// plane: a net value of 0.001 with a chromaticity of −5 shows −0.005.
void TParticleWindow::DrawRampPanel(Canvas& canvas, int x, int y, double momentumRamp, double fieldRamp,
                                    double net) const
{
    DrawValuePanel(canvas, x, y, {"dp/p /turn", "dB/B /turn", "Net eff. dp/p", "Net dQx", "Net dQz"},
                   {FittedNumber(momentumRamp, 12, 10), FittedNumber(fieldRamp, 12, 10), FittedNumber(net, 12, 10),
                    FittedNumber(net * model_.Twiss.ChromaticityX, 12, 10),
                    FittedNumber(net * model_.Twiss.ChromaticityZ, 12, 10)});
}

// The order of drawing is the order of the layers: background, grid, walls, particles, ellipses,
// the additions of a derived window, then the axis texts and the panel. Moving the particles after
// the axis texts would let dots cover the numbers.
void TParticleWindow::Paint(Canvas& canvas)
{
    canvas.Fill(canvas.Bounds(), NavyBrush);
    const GraphLayout& g = Layout;
    const int cy = g.UpperBaseY;
    const SquareLayout l = ScreenSquareLayout();
    canvas.Select(ScreenFont3);
    canvas.SetTextColor(platform::Rgb(0xffffff));
    canvas.SetTransparentText();
    const int slot = ViewSlot();
    const auto stopText = [&](int left, int right, int top) {
        canvas.Select(ScreenFont3);
        canvas.SetTextColor(platform::Rgb(0xffffff));
        canvas.Text(Rect{left, top, right, top + LayoutStep20}, "PRESS RIGHT MOUSE BUTTON TO STOP !", Align::Centre);
    };
    if (DistanceView) {
        const int cx = g.CentreX - LayoutStep100, h = g.LargeSquareHalfSize;
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
        const PlotFrame frame = RealSpaceFrame();
        if (WallsShown) {
            const ClipBox clip = SquareBox(frame);
            canvas.Select(platform::HollowBrush);
            // The aperture of the preceding unit is drawn thin and before the current one, so the
            // wide outline lies on top where the two coincide. It is left out when there is no
            // preceding slot or when it is the viewed slot itself.
            if (const int previous = PreviousSlot(); previous > 0 && previous != slot) {
                canvas.Select(ThinPens.Cyan);
                DrawApertureCrossSection(canvas, model_.Lattice, previous, frame, &clip);
            }
            canvas.Select(WidePens.Cyan);
            DrawApertureCrossSection(canvas, model_.Lattice, slot, frame, &clip);
        }
        DrawParticles(canvas, frame, nullptr, 3);
        // A derived window draws its own marks here, above the particles and beneath the axis
        // texts.
        DrawOverParticles(canvas);
        // The texts of the axes over the particles, on a cleared background.
        DrawSquareAxisTexts(canvas, l, cx, cy, h, PlotRecord{0, Upper.RangeHigh, Lower.RangeHigh},
                            {"Horiz. [m]", "Vert. [m]"});
        DrawPanel(canvas);
        stopText(cx - h, cx + h, cy + h + LayoutStep10);
        return;
    }
    const int h = g.SquareHalfSize;
    // Kept as a table because it is walked twice, once for the grids under the particles and once
    // for the axis texts over them.
    const std::tuple<int, PlotRecord, std::array<std::string_view, 2>> plots[] = {
        {g.LeftSquareX, Upper, PhaseAxisNames(Plane::Horizontal)},
        {g.RightSquareX, Lower, PhaseAxisNames(Plane::Vertical)}};
    for (const auto& [cx, record, names] : plots) {
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
    }
    const std::string_view leftCaption[] = {Normalised ? "Xn-X'n, Horiz., norm." : "x-x', Horizontal", "phase space"};
    const std::string_view rightCaption[] = {Normalised ? "Zn-Z'n, Vert., norm." : "z-z', Vertical", "phase space"};
    DrawCaptionBox(canvas, leftCaption, g.LeftSquareX, cy - h - LayoutStep20, 2);
    DrawCaptionBox(canvas, rightCaption, g.RightSquareX, cy - h - LayoutStep20, 2);
    const auto [left, right] = PhaseFrames();
    if (WallsShown) {
        canvas.Select(WidePens.Cyan);
        DrawPhaseAperture(canvas, model_, slot, Normalised, &left, &right);
    }
    DrawParticles(canvas, left, &right, 3);
    if (fitted_.On || matched_.On || custom_.On) {
        // The store may have changed since the last painting, and the fitted ellipse and the
        // centres of the fitted and matched ones depend on it. DrawEllipses is const and draws
        // what the members hold, so this call must come first; with no ellipse on, the fit is
        // spared.
        UpdateEllipses();
        DrawEllipses(canvas, left, right, {WidePens.Red, WidePens.Green, WidePens.Cyan});
    }
    DrawOverParticles(canvas);
    for (const auto& [cx, record, names] : plots) DrawSquareAxisTexts(canvas, l, cx, cy, h, record, names);
    DrawPanel(canvas);
    stopText(g.LeftSquareX, g.RightSquareX, LayoutStep2);
}

// The paper counterpart of Paint, with the same layers but without background, panel and stop
// text, and with the aperture of the viewed slot alone. It does not call UpdateEllipses, so the
// ellipses are printed as they were last computed.
void TParticleWindow::DrawGraph(Canvas& page, const PrinterMetrics& m)
{
    const SquareLayout l = PrintedSquareLayout(m, model_.Settings.GraphMonochrome);
    const int cy = m.PlotMetrics[2];
    page.SetTextColor(platform::Rgb(0x000000));
    page.SetTransparentText();
    if (DistanceView) {
        const int cx = m.PlotMetrics[6], h = m.PlotMetrics[11];
        DrawGraphGrid(page, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
        page.Select(m.LargeFont);
        page.Text(Rect{cx - h, cy - h - 4 * m.Step100, cx + h, cy - h - m.Step100},
                  "Aperture plot with beam distribution", Align::Centre);
        const PlotFrame frame = PrintedRealSpaceFrame(m);
        if (WallsShown) {
            page.Select(platform::HollowBrush);
            page.Select(m.GraphPens[0]);
            DrawApertureCrossSection(page, model_.Lattice, ViewSlot(), frame);
        }
        // A mark larger than 3 also makes DrawParticles change to the printed colours; a smaller
        // one would bring the screen colours, white included, onto the paper.
        DrawParticles(page, frame, nullptr, 6);
        PrintOverParticles(page, m);
        DrawSquareAxisTexts(page, l, cx, cy, h, PlotRecord{0, Upper.RangeHigh, Lower.RangeHigh},
                            {"Horiz. [m]", "Vert. [m]"});
        return;
    }
    const int h = l.Half, w = m.PlotMetrics[9], top = cy - h - 4 * m.Step100;
    page.Select(m.TableFont);
    page.Text(Rect{l.LeftX - w, top, l.LeftX + w, top + 3 * m.Step100},
              Normalised ? "Xn-Xn', Horiz. norm. phase-space" : "x-x', Horizontal phase space", Align::Centre);
    page.Text(Rect{l.RightX - w, top, l.RightX + w, top + 3 * m.Step100},
              Normalised ? "Zn-Zn', Vert.  norm. phase-space" : "z-z', Vertical phase space", Align::Centre);
    for (const int cx : {l.LeftX, l.RightX}) {
        DrawGraphGrid(page, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
    }
    const auto [left, right] = PrintedPhaseFrames(m);
    if (WallsShown) {
        page.Select(m.GraphPens[0]);
        DrawPhaseAperture(page, model_, ViewSlot(), Normalised, &left, &right);
    }
    DrawParticles(page, left, &right, 6);
    const bool mono = model_.Settings.GraphMonochrome;
    // The pens are in the order fitted, matched, custom, as DrawEllipses expects. In monochrome
    // the three share pen 0, so they no longer differ by pen.
    DrawEllipses(page, left, right, {m.GraphPens[mono ? 0 : 4], m.GraphPens[mono ? 0 : 7], m.GraphPens[mono ? 0 : 8]});
    PrintOverParticles(page, m);
    DrawSquareAxisTexts(page, l, l.LeftX, cy, h, Upper, PhaseAxisNames(Plane::Horizontal));
    DrawSquareAxisTexts(page, l, l.RightX, cy, h, Lower, PhaseAxisNames(Plane::Vertical));
}

// Starts from the record of the base window and overrides what differs for particles. Some fields
// carry other things than their names suggest: LastGraph takes the viewed slot and LastUnit the
// number of track points. PointCount is the full count, lost particles included.
EpsGraph TParticleWindow::MakeEpsGraph()
{
    EpsGraph eps = TGraphWindow::MakeEpsGraph();
    eps.NeedsGraphs = false;
    eps.LastGraph = ViewSlot();
    eps.PointCount = model_.Particles.ParticleCount;
    eps.LastUnit = TrackPoints();
    eps.PlotFlags.fill(true);
    return eps;
}

// With `anyParticle` a store of lost particles alone still counts as a beam, which is enough for
// saving; the fits ask for at least one live particle. The message is shown here, so a caller just
// returns on false.
bool TParticleWindow::HasBeam(std::string_view caption, bool anyParticle)
{
    const ParticleStore& store = model_.Particles;
    if (anyParticle ? store.ParticleCount > 0 : store.LiveCount > 0) return true;
    platform::ShowMessage(*this, caption, "No beam", platform::Icon::Stop);
    return false;
}

// Changes the two scale records in place and repaints only when the dialog reports a new entry.
void TParticleWindow::ScaleAxes()
{
    if (running_) return;
    if (AskParticleViewScales(*this, DistanceView, Upper, Lower)) Invalidate();
}

// Adds a single typed particle, or those of a point file or map file, to what the store already
// holds. `manual` belongs to the caller and keeps the last typed point as the starting value of
// the next entry.
void TParticleWindow::AddPoints(TrackStart& manual)
{
    if (running_) return;
    ParticleStore& store = model_.Particles;
    // Makes sure of room for one particle before asking anything. A file may hold more than still
    // fits; that is found during the read and reported by ShowParticleFileRead.
    if (store.ParticleCount + 1 > MaxParticles) {
        ShowMessageCode(*this, MessageCode::MemoryLimitation);
        return;
    }
    using platform::Radio;
    Dialog dialog{
        "ENTRY OF PARTICLE COORDINATES",
        {platform::Group{120,
                         "",
                         {Radio{121, "Enter a beam particle manually.", true},
                          Radio{122, "Import KESTA point file (*.PNT), or text file with format shown below."},
                          Radio{123, "Import KESTA map file (*.MAP), see Help."}}},
         platform::Note{"A point file holds six numbers for each particle: x, dx/ds, z, dz/ds, dp/p and its colour, "
                        "separated by blanks, tabs or commas."},
         platform::Edit{125, "Momentum deviation for map [dp/p]", "0.0", 12, 12}}};
    const auto choice = AskUntilValid(*this, dialog, [](Input& in) {
        double dpp = 0;
        // The momentum deviation is read for the map file alone, so an unusable text in that field
        // does not stop the other two choices.
        if (in.Checked(123)) {
            dpp = in.Real("dp/p", 125);
            in.Require(IsValidMomentumDeviation(dpp),
                       {.Caption = "FAULT", .Text = "Cannot decipher dp/p value(s)", .Field = 125});
        }
        return std::pair{in.Checked(121) ? 121 : in.Checked(122) ? 122 : 123, dpp};
    });
    if (!choice) return;
    if (choice->first == 121) {
        // Edited as a copy: a cancelled dialog or a refused momentum deviation leaves the caller's
        // values as they were.
        TrackStart point = manual;
        platform::Color colour;
        if (!AskPointCoordinates(*this, point, colour)) return;
        if (!IsValidMomentumDeviation(point.MomentumDeviation)) {
            ShowMessageCode(*this, MessageCode::CannotDecipher, "dp/p");
            return;
        }
        // Remembered before the conversion below, thus in the coordinates the user typed, whereas
        // the store receives real ones. Storing the converted point here would offer real numbers
        // as normalised ones at the next entry.
        manual = point;
        Coordinate x = point.X, z = point.Z;
        if (Normalised) {
            x = NormalisedToRealCoordinates(x, model_.Twiss, Plane::Horizontal, ViewSlot());
            z = NormalisedToRealCoordinates(z, model_.Twiss, Plane::Vertical, ViewSlot());
        }
        store.Append(x, z, {point.MomentumDeviation, ParticleRgb(colour.Red, colour.Green, colour.Blue)});
    } else {
        const bool map = choice->first == 123;
        // A reference into the settings, while the dialog works on the copy `chosen`. The setting
        // is replaced only at the end, so a cancelled, unreadable or refused file does not become
        // the next default.
        std::filesystem::path& path = model_.Settings.FilePaths[map ? FileKind::Map : FileKind::Particles];
        std::filesystem::path chosen = path;
        TFileDialog files{map ? FileTemplate::ReadMap : FileTemplate::ParticlesOpen, chosen};
        if (!files.Run(*this)) return;
        const FileContents contents = ReadWholeFile(chosen);
        if (contents.Result != IoResult::Ok) return ShowFileError(*this, contents.Result, chosen);
        const ParticleFileRead read = map ? ReadMapParticles(store, contents.Bytes, choice->second)
                                          : ReadParticleCoordinates(store, contents.Bytes);
        ShowParticleFileRead(*this, read, map, chosen);
        // A read that merely left out some particles goes on from here: its path is kept and the
        // window is repainted.
        if (Refused(read)) return;
        path = chosen;
    }
    Invalidate();
}

// Asks for the distribution and then for its place, generates the beamlets at the viewed slot and
// returns the request that produced them. The result is empty when the store lacks room for one
// beamlet, when either dialog is cancelled or when the generation fails. The offsets are real
// coordinates, whatever the view.
std::optional<BeamletRequest> TParticleWindow::AddBeam(Coordinate offsetX, Coordinate offsetZ, RandomGenerator& random,
                                                       bool injection)
{
    ParticleStore& store = model_.Particles;
    if (store.ParticleCount + BeamletSize > MaxParticles) {
        ShowMessageCode(*this, MessageCode::MemoryLimitation);
        return std::nullopt;
    }
    const int slot = ViewSlot();
    Beam& beam = model_.Beam;
    const auto entered = AskBeamDistribution(*this,
                                             {.Kind = beamKind_,
                                              .EmittanceH = beam.EmittanceH,
                                              .EmittanceV = beam.EmittanceV,
                                              .MomentumDeviation = beam.MomentumDeviation,
                                              .Beamlets = beamletCount_,
                                              .SigmasH = beam.EnvelopeSigmasH,
                                              .SigmasV = beam.EnvelopeSigmasV,
                                              .Colour = colourCode_,
                                              .At = GetTwissPoint(model_.Twiss, slot)},
                                             injection, MaxParticles - store.ParticleCount);
    if (!entered) return std::nullopt;
    const BeamDistributionEntry& e = *entered;
    // Written back before the second dialog, so these entries remain in the model and in the
    // window even if the user cancels the question about the position.
    beam.EmittanceH = e.EmittanceH;
    beam.EmittanceV = e.EmittanceV;
    beam.MomentumDeviation = e.MomentumDeviation;
    beam.EnvelopeSigmasH = e.SigmasH;
    beam.EnvelopeSigmasV = e.SigmasV;
    beamletCount_ = e.Beamlets;
    colourCode_ = e.Colour;
    beamKind_ = e.Kind;

    // The centre: the orbit offset and the dispersion times the momentum deviation, as the view shows them.
    const double dpp = beam.MomentumDeviation;
    // With an offset of 0.003 m, a dispersion of 2 m and a momentum deviation of 0.001, the centre
    // lies at 0.003 + 2 · 0.001 = 0.005 m. The angle uses the derivative of the dispersion in the
    // same way.
    Coordinate cx{offsetX.Position + e.At.Dx * dpp, offsetX.Angle + e.At.DDx * dpp};
    Coordinate cz{offsetZ.Position + e.At.Dz * dpp, offsetZ.Angle + e.At.DDz * dpp};
    // The sum is formed in real coordinates, where offset and dispersion are given, and converted
    // as a whole afterwards.
    if (Normalised) {
        cx = RealToNormalisedCoordinates(cx, model_.Twiss, Plane::Horizontal, slot);
        cz = RealToNormalisedCoordinates(cz, model_.Twiss, Plane::Vertical, slot);
    }
    BeamletRequest request{.Beamlets = e.Beamlets,
                           .Kind = e.Kind,
                           .MomentumDeviation = e.MomentumDeviation,
                           .EmittanceH = e.EmittanceH,
                           .EmittanceV = e.EmittanceV};
    // An extracted segment is described by its corners and a vertical centre, so the horizontal
    // centre of the request is not set on this path. The corners are remembered as the proposal
    // for the next segment.
    if (request.Kind == BeamDistributionKind::ExtractedSegment) {
        const auto segment = AskExtractedSegment(*this, segmentCorners_, cz, Normalised);
        if (!segment) return std::nullopt;
        segmentCorners_ = request.Corners = segment->first;
        request.CentreZ = segment->second;
    } else {
        // Other kinds ask for a centre in both planes, with cz.Position offered as the final z.
        // The answer is kept for the next call, and its final z goes to paintingEndZ_.
        const auto centre = AskBeamletPosition(*this, {cx, cz, cz.Position}, lastPosition_, Normalised, injection);
        if (!centre) return std::nullopt;
        lastPosition_ = *centre;
        paintingEndZ_ = centre->FinalZ;
        request.CentreX = centre->X, request.CentreZ = centre->Z;
    }
    // Reached only when both dialogs were accepted, so the optics kept for the beam do not change
    // on a cancel. The request below takes its beta and alpha from the same entry.
    beamTwiss_ = e.At;
    request.Colour = ParticleColour(e.Colour);
    request.SigmasH = e.SigmasH, request.SigmasV = e.SigmasV;
    request.Normalised = Normalised;
    request.BetaX = e.At.BetaX, request.AlphaX = e.At.AlphaX, request.BetaZ = e.At.BetaZ, request.AlphaZ = e.At.AlphaZ;
    if (!GenerateBeamlets(store, request, random)) {
        ShowMessageCode(*this, 0);
        return std::nullopt;
    }
    // The sigmas are taken from the request after the generation and must be in the model before
    // StartEllipses, which copies them for the ellipses. The custom ellipse keeps its shape and
    // centre here because the argument is false.
    beam.EnvelopeSigmasH = request.SigmasH;
    beam.EnvelopeSigmasV = request.SigmasV;
    StartEllipses(false);
    Invalidate();
    return request;
}

// The accepted number becomes the proposal of the next dialog. A cancel returns nothing and leaves
// the earlier number; zero and negative entries are rejected inside the dialog.
std::optional<int> TParticleWindow::AskTurnsPerRun()
{
    Dialog dialog{"# OF TURNS",
                  {platform::Edit{101, "Enter number of turns to be tracked", platform::AsInteger(turnsPerRun_), 5, 5,
                                  platform::Holds::WholeNumber},
                   platform::Note{"NOTE:  This number of turns will be added to the turns already tracked from the "
                                  "current position.  The distribution is NOT reset."}}};
    const auto turns = AskUntilValid(*this, dialog, [](Input& in) {
        const int n = in.Integer("# of turns", 101);
        in.RequirePositive("# of turns", n);
        return n;
    });
    if (!turns) return std::nullopt;
    turnsPerRun_ = *turns;
    return turns;
}

// The matrix is computed from the stored, real coordinates, so the view is first brought back from
// normalised ones to agree with the numbers shown. It stays that way after the dialog closes.
void TParticleWindow::FitSigma()
{
    if (running_) return;
    if (!HasBeam("NO ACTION")) return;
    if (Normalised) ToggleNormalised();
    const DistributionSigma s = ComputeDistributionSigmaMatrix(model_.Particles);
    // Converts from metres and radians to millimetres and milliradians, squared: a spread of 1 mm
    // is 1e-6 m² and shows as 1.
    auto moment = [](double value) {
        const double shown = value * 1e6;
        return FittedNumber(shown, 12, 6);
    };
    // A small beam's centroid and emittance lie below the last decimal: scientific notation in the same width.
    auto plain = [](double value) { return FittedNumber(value, 12, 4); };
    using platform::Static;
    const int slot = ViewSlot();
    // The matrix is symmetric, so ten different moments fill sixteen cells. The cells are listed
    // column by column while their numbers run along the rows: 101 to 104 form the top row. The
    // total emittance is a product over two planes and needs the factor 1e6 twice, hence 1e12.
    Dialog dialog{
        "SIGMA MATRIX CALCULATED FROM DISTRIBUTION",
        {Static{117, "Index no.=", Fixed(slot, 4, 0)},
         Static{118, "Name =", Trimmed(model_.Lattice.UnitName[slot].View())},
         platform::Columns{{{Static{101, "<x x>", moment(s.Sxx)}, Static{105, "<x` x>", moment(s.Sxxp)},
                             Static{109, "<z x>", moment(s.Sxz)}, Static{113, "<z` x>", moment(s.Sxzp)}},
                            {Static{102, "<x x`>", moment(s.Sxxp)}, Static{106, "<x` x`>", moment(s.Sxpxp)},
                             Static{110, "<z x`>", moment(s.Szxp)}, Static{114, "<z` x`>", moment(s.Sxpzp)}},
                            {Static{103, "<x z>", moment(s.Sxz)}, Static{107, "<x` z>", moment(s.Szxp)},
                             Static{111, "<z z>", moment(s.Szz)}, Static{115, "<z` z>", moment(s.Szzp)}},
                            {Static{104, "<x z`>", moment(s.Sxzp)}, Static{108, "<x` z`>", moment(s.Sxpzp)},
                             Static{112, "<z z`>", moment(s.Szzp)}, Static{116, "<z` z`>", moment(s.Szpzp)}}}},
         platform::Note{"NOTE: Sigma matrix elements are expressed in [mm]^2, [mrad]^2 and [mm mrad]."},
         Static{120, "Average x-position [m]", plain(s.MeanX)}, Static{121, "Average dx/ds-position", plain(s.MeanXp)},
         Static{122, "Average z-position [m]", plain(s.MeanZ)}, Static{123, "Average dz/ds-position", plain(s.MeanZp)},
         Static{124, "Total, 1-sigma emittance, Ex-z", plain(s.Emittance4D * 1e12)},
         platform::Note{"AND the total emittance is in [Pi mm mrad]^2"}},
        {platform::OkButton}};
    dialog.Run(*this);
}

// The button names what the next press will do: it reads "NoWall" while the walls are shown.
void TParticleWindow::ToggleWalls()
{
    if (running_) return;
    WallsShown = !WallsShown;
    SetCaption(GraphButton::B11, WallsShown ? "NoWall" : "Wall");
    Invalidate();
}

// Normalised coordinates must be dropped before DistanceView is turned on: ToggleNormalised does
// nothing in the real-space view, and the scales would then stay normalised while DrawParticles
// plots real positions.
void TParticleWindow::SwitchView()
{
    if (running_) return;
    if (!DistanceView && Normalised) ToggleNormalised();
    DistanceView = !DistanceView;
    SetCode(ViewCode());
    SetCaption(GraphButton::B12, DistanceView ? "Ph.Sp." : "Re.Sp.");
    SetCaption(GraphButton::B12L, DistanceView ? "" : "Norm");
    // With ranges of 0.02 in Upper and 0.05 in Lower, both end at 0.05. The whole record is
    // copied, its angle scale too, so both phase planes have the same scales when the user
    // switches back.
    if (DistanceView) {
        // Both plots to the larger scale, so that the chamber keeps its true shape.
        if (Lower.RangeHigh <= Upper.RangeHigh) {
            Lower = Upper;
        } else {
            Upper = Lower;
        }
    }
    Invalidate();
}

// Converts the half-widths of both plots along with the view, so the beam keeps about the same
// size in its square. With β = 4 m and α = 0.75 a range of 0.02 becomes 0.02 / 2 = 0.01, and an
// angle scale of 0.005 becomes 0.005 · 2 / 1.25 = 0.008. Converting back applies the reciprocal
// factors, which restores the scales as long as the slot and its Twiss values are the same.
void TParticleWindow::ToggleNormalised()
{
    if (running_ || DistanceView) return;
    const int slot = ViewSlot();
    const Twiss& t = model_.Twiss;
    // A scale is a half-width: a circle of radius X'n reaches x' = X'n·√(1 + α²)/√β, whatever the sign of α.
    auto convert = [&](PlotRecord& r, double beta, double alpha, bool toNormalised) {
        const double root = std::sqrt(beta), spread = std::sqrt(1 + alpha * alpha);
        r.RangeHigh = toNormalised ? r.RangeHigh / root : r.RangeHigh * root;
        r.Scale = toNormalised ? r.Scale * root / spread : r.Scale * spread / root;
    };
    // Flipped first, because the conversions below take the new state as their direction.
    Normalised = !Normalised;
    SetCode(ViewCode());
    convert(Upper, t.BetaX[slot], t.AlphaX[slot], Normalised);
    convert(Lower, t.BetaZ[slot], t.AlphaZ[slot], Normalised);
    SetCaption(GraphButton::B12L, Normalised ? "Unnor" : "Norm");
    Invalidate();
}

// Lost particles do not prevent saving: the check asks for any particle in the store, not for a
// live one.
void TParticleWindow::SaveParticles()
{
    if (running_) return;
    if (!HasBeam("NO ACTION", true)) return;
    std::filesystem::path& path = model_.Settings.FilePaths[FileKind::Particles];
    std::filesystem::path chosen = path;
    TFileDialog files{FileTemplate::SaveParticles, chosen};
    if (!files.Run(*this)) return;
    // When the dialog gives no format, SpaceSeparator stands in. The code is divided by 10.0 and
    // not by 10, so its last digit survives as a fraction: 25 becomes 2.5.
    const double option = static_cast<int>(files.FormatOption().value_or(SpaceSeparator)) / 10.0;
    const IoResult result = WriteWholeFile(chosen, ParticleFileText(model_.Particles, ParticleFileSeparator(option)));
    if (result != IoResult::Ok) return ShowFileError(*this, result, chosen);
    // Kept as the next proposal only after the file has been written.
    path = chosen;
}

// Seeds the ellipses from the beam in the model. With `customToo` the custom ellipse is rebuilt
// from the Twiss values at the viewed slot, centred on the origin; without it just its emittances
// follow, and a shape the user typed survives. The On flags are left alone.
void TParticleWindow::StartEllipses(bool customToo)
{
    const Beam& beam = model_.Beam;
    ellipseSigmasH_ = beam.EnvelopeSigmasH;
    ellipseSigmasV_ = beam.EnvelopeSigmasV;
    // Through scatterers the beam starts with the emittances at the line's start; a new beam keeps those.
    if (!ScatteredBeam()) {
        beamEmittanceH_ = beam.EmittanceH;
        beamEmittanceV_ = beam.EmittanceV;
    } else if (customToo) {
        beamEmittanceH_ = model_.Scattered.ScatteredEmittanceX[1];
        beamEmittanceV_ = model_.Scattered.ScatteredEmittanceZ[1];
    }
    custom_.H.Emittance = beamEmittanceH_;
    custom_.V.Emittance = beamEmittanceV_;
    if (!customToo) return;
    const int slot = ViewSlot();
    const Twiss& t = model_.Twiss;
    custom_.H = {t.BetaX[slot], t.AlphaX[slot], beamEmittanceH_, {}};
    custom_.V = {t.BetaZ[slot], t.AlphaZ[slot], beamEmittanceV_, {}};
}

// Returns whether an ellipse was on before, so a caller can tell if the picture changed. It does
// not repaint by itself.
bool TParticleWindow::ClearEllipses()
{
    const bool shown = fitted_.On || matched_.On || custom_.On;
    fitted_.On = matched_.On = custom_.On = false;
    return shown;
}

// Turns the ellipses off, clears the momentum ramp and its accumulated net value, and resets the
// store. Repainting is left to the caller.
void TParticleWindow::ResetTracking()
{
    ClearEllipses();
    momentumRamp_ = netMomentum_ = 0;
    model_.Particles.Reset();
}

// The fitted ellipse takes shape, emittance and centre from the particles. The matched one takes
// its shape from the Twiss values at the viewed slot and its emittance from the beam, but is
// centred on the particles as well, so the two can be compared directly. The custom ellipse is not
// touched. The results are in real coordinates; DrawEllipses converts them when needed.
void TParticleWindow::UpdateEllipses()
{
    const FittedBeam fit = FitEllipsesToDistribution(model_.Particles);
    const Coordinate centreX{fit.MeanX, fit.MeanXp}, centreZ{fit.MeanZ, fit.MeanZp};
    fitted_.H = {fit.BetaX, fit.AlphaX, fit.EmittanceX, centreX};
    fitted_.V = {fit.BetaZ, fit.AlphaZ, fit.EmittanceZ, centreZ};
    const int slot = ViewSlot();
    const Twiss& t = model_.Twiss;
    matched_.H = {t.BetaX[slot], t.AlphaX[slot], beamEmittanceH_, centreX};
    matched_.V = {t.BetaZ[slot], t.AlphaZ[slot], beamEmittanceV_, centreZ};
}

// Draws each overlay that is on in both phase planes, clipped to the squares. It changes no
// member: the conversion for a normalised view works on a copy of the plane.
void TParticleWindow::DrawEllipses(Canvas& canvas, const PlotFrame& left, const PlotFrame& right,
                                   const std::array<platform::Pen, 3>& pens) const
{
    const int slot = ViewSlot();
    const Twiss& t = model_.Twiss;
    const auto plane = [&](const PlaneBeam& b, double sigmas, const PlotFrame& frame, Plane p) {
        PlaneBeam shown = b;
        if (Normalised) {
            // The same ellipse in normalised coordinates: β/β₀, α − α₀·β/β₀, about the normalised centre.
            const double beta0 = p == Plane::Horizontal ? t.BetaX[slot] : t.BetaZ[slot];
            const double alpha0 = p == Plane::Horizontal ? t.AlphaX[slot] : t.AlphaZ[slot];
            // An ellipse matched to the lattice has β = β₀ and α = α₀, which gives β = 1 and α =
            // 0, a circle. One with β = 2β₀ and α = α₀ gives 2 and −α₀. The emittance is the same
            // in both coordinate systems and is not converted.
            shown.Beta = b.Beta / beta0;
            shown.Alpha = b.Alpha - alpha0 * b.Beta / beta0;
            shown.Centre = AsShown(b.Centre, p);
        }
        // Written as a negation so that NaN is turned away along with zero and negative values; an
        // ellipse without a positive beta has no axes to compute.
        if (!(shown.Beta > 0)) return;
        const EllipseAxes axes = ComputeEllipseAxes(shown.Beta, shown.Alpha, shown.Emittance, sigmas);
        const ClipBox clip = SquareBox(frame);
        if (const auto at = frame.Map(shown.Centre.Position, shown.Centre.Angle)) {
            DrawTiltedEllipse(canvas, axes, frame.RangeHigh, frame.Scale, *at, frame.Width, frame.Height, &clip);
        }
    };
    // The order must match that of the pens: on screen fitted is red, matched green and custom
    // cyan. Later ones are drawn over earlier ones.
    const EllipseOverlay* overlays[] = {&fitted_, &matched_, &custom_};
    for (int k = 0; k < 3; ++k) {
        if (!overlays[k]->On) continue;
        canvas.Select(pens[k]);
        plane(overlays[k]->H, ellipseSigmasH_, left, Plane::Horizontal);
        plane(overlays[k]->V, ellipseSigmasV_, right, Plane::Vertical);
    }
}

namespace {

platform::CheckState State(bool on)
{
    return on ? platform::CheckState::Checked : platform::CheckState::Unchecked;
}

}  // namespace

// The ellipses are entered in real phase-space coordinates, so the window first leaves the
// real-space view and then the normalised one. These switches remain even when the dialog is
// cancelled, whereas the ellipses change only on acceptance.
void TParticleWindow::FitEllipses()
{
    if (running_) return;
    if (!HasBeam("NO ACTION")) return;
    if (DistanceView) SwitchView();
    if (Normalised) ToggleNormalised();
    using platform::AsFixed;
    using platform::Check;
    using platform::Edit;
    // The matched ellipses start from the emittances that the scatterers leave at this unit.
    const bool scattered = ScatteredBeam();
    // With scatterers the proposal depends on the viewed slot, so it may differ from the emittance
    // that the matched ellipse is using at the moment.
    const double startH = scattered ? model_.Scattered.ScatteredEmittanceX[ViewSlot()] : beamEmittanceH_;
    const double startV = scattered ? model_.Scattered.ScatteredEmittanceZ[ViewSlot()] : beamEmittanceV_;
    Dialog dialog{
        "FITTING ELLIPSES",
        {Edit{112, "Enter # of sigma for horiz. ellipse(s)", AsFixed(ellipseSigmasH_, 3), 8, 8},
         Edit{113, "Enter # of sigam for vert. ellipse(s)", AsFixed(ellipseSigmasV_, 3), 8, 8},
         Check{101, "FIT ELLIPSES TO PHASE-SPACE DISTRIBUTIONS (drawn in RED)", State(fitted_.On)},
         Check{102, "DRAW MATCHED ELLIPSES (drawn in GREEN)", State(matched_.On)},
         Edit{104, "Enter 1-sigma, horiz. emittance [Pi mm mrad]", AsFixed(startH, 4)},
         Edit{105, "Enter 1-sigma, vert. emittance [Pi mm mrad]", AsFixed(startV, 4)},
         Check{103, "DRAW USER-CUSTOMISED ELLIPSES (drawn in CYAN)", State(custom_.On)},
         platform::Columns{{{Edit{106, "Enter custom value for beta-x [m]", AsFixed(custom_.H.Beta, 4)},
                             Edit{108, "Enter custom value for alpha-x", AsFixed(custom_.H.Alpha, 4)},
                             Edit{110, "Enter 1-sigma, horiz. emittance [Pi mm mrad]", AsFixed(custom_.H.Emittance, 4)},
                             Edit{114, "Enter x-origin for ellipse [m]", AsFixed(custom_.H.Centre.Position, 4)},
                             Edit{115, "Enter dx/ds-origin for ellipse [rad]", AsFixed(custom_.H.Centre.Angle, 4)}},
                            {Edit{107, "Enter custom value for beta-z [m]", AsFixed(custom_.V.Beta, 4)},
                             Edit{109, "Enter custom value for alpha-z", AsFixed(custom_.V.Alpha, 4)},
                             Edit{111, "Enter 1-sigma, vert. emittance [Pi mm mrad]", AsFixed(custom_.V.Emittance, 4)},
                             Edit{116, "Enter z-origin for ellipse [m]", AsFixed(custom_.V.Centre.Position, 4)},
                             Edit{117, "Enter dz/ds-origin for ellipse [rad]", AsFixed(custom_.V.Centre.Angle, 4)}}}}}};
    // The emittances count only when Matched is set, and H and V only when Custom is set. The code
    // after the dialog copies them under the same conditions, so the zeros of an unticked ellipse
    // do not reach the members.
    struct Choice {
        double SigmasH, SigmasV;
        bool Fitted, Matched, Custom;
        double EmittanceH = 0, EmittanceV = 0;
        PlaneBeam H, V;
    };
    const auto choice = AskUntilValid(*this, dialog, [](Input& in) {
        Choice c{};
        const auto sigmas = in.Reals("# of sigma", 112, 113);
        in.RequirePositive("# of sigma", sigmas[0], sigmas[1]);
        c.SigmasH = sigmas[0], c.SigmasV = sigmas[1];
        c.Fitted = in.Checked(101), c.Matched = in.Checked(102), c.Custom = in.Checked(103);
        // Fields of an ellipse that is not ticked are not read, so an unusable number left there
        // does not block the dialog.
        if (c.Matched) {
            const auto e = in.Reals("emittance", 104, 105);
            in.RequirePositive("Emittance", e[0], e[1]);
            c.EmittanceH = e[0], c.EmittanceV = e[1];
        }
        if (c.Custom) {
            const auto beta = in.Reals("beta", 106, 107);
            in.RequirePositive("Beta", beta[0], beta[1]);
            const auto alpha = in.Reals("alpha", 108, 109);
            const auto e = in.Reals("emittance", 110, 111);
            in.RequirePositive("Emittance", e[0], e[1]);
            // The origins are paired by plane, position then angle, while the pairs above hold the
            // horizontal value first and the vertical one second. Index 1 thus means an angle in
            // ox and oz but the vertical plane in beta, alpha and e.
            const auto ox = in.Reals("origin", 114, 115);
            const auto oz = in.Reals("origin", 116, 117);
            c.H = {beta[0], alpha[0], e[0], {ox[0], ox[1]}};
            c.V = {beta[1], alpha[1], e[1], {oz[0], oz[1]}};
        }
        return c;
    });
    if (!choice) return;
    ellipseSigmasH_ = choice->SigmasH, ellipseSigmasV_ = choice->SigmasV;
    fitted_.On = choice->Fitted;
    matched_.On = choice->Matched;
    // An accepted matched emittance replaces the one kept for the beam, which UpdateEllipses uses
    // at the next painting. Unticking the ellipse leaves the earlier value in place.
    if (choice->Matched) beamEmittanceH_ = choice->EmittanceH, beamEmittanceV_ = choice->EmittanceV;
    custom_.On = choice->Custom;
    if (choice->Custom) custom_.H = choice->H, custom_.V = choice->V;
    Invalidate();
}

// Tabulates the parameters of the ellipses and the share of particles inside each one. It needs a
// live particle and at least one ellipse that is on.
void TParticleWindow::EllipseStatistics()
{
    if (running_) return;
    if (!HasBeam("NO ACTION")) return;
    if (!fitted_.On && !matched_.On && !custom_.On) {
        platform::ShowMessage(*this, "NO ACTION",
                              "To perform statistics, first fit one or more ellipses to particle distribution (see "
                              "upper button).");
        return;
    }
    // Brings the fitted and matched ellipses up to the present particles, so that the shares are
    // counted against the distribution in the store and not against the one last painted.
    UpdateEllipses();
    const ParticleStore& store = model_.Particles;
    std::vector<platform::Control> columns[3];
    const char* labels[] = {"beta-x [m]",     "alpha-x",        "Ex [Pi mm mrad]", "#-sigma-x",
                            "beta-z [m]",     "alpha-z",        "Ez [Pi mm mrad]", "#-sigma-z",
                            "% in x-ellipse", "% in z-ellipse", "% in both ellip."};
    const int decimals[] = {4, 5, 4, 3, 4, 5, 4, 3, 4, 4, 4};
    // The table runs custom, matched, fitted, the reverse of the drawing order. Control numbers
    // are 101 + 11k + i, so the three columns take 101 to 111, 112 to 122 and 123 to 133. The row
    // labels stand in the first column alone.
    const EllipseOverlay* kinds[] = {&custom_, &matched_, &fitted_};
    const char* titles[] = {"USER-CUSTOMISED", "MATCHED", "FITTED"};
    for (int k = 0; k < 3; ++k) {
        const EllipseOverlay& o = *kinds[k];
        std::array<std::string, 11> texts;
        // An ellipse that is off keeps these marks in its eleven rows, which keeps the columns
        // level.
        texts.fill("****");
        if (o.On) {
            // The axes include the number of sigmas, so the count refers to the ellipse at the
            // size it is drawn. Raising the sigmas raises the share inside.
            const auto shape = [](const PlaneBeam& b, double sigmas) {
                const EllipseAxes a = ComputeEllipseAxes(b.Beta, b.Alpha, b.Emittance, sigmas);
                return PlaneEllipse{a.SemiMajor, a.SemiMinor, a.Tilt, b.Centre};
            };
            const EllipseShares shares =
                CountInsideEllipses(store, shape(o.H, ellipseSigmasH_), shape(o.V, ellipseSigmasV_));
            // The order must follow that of `labels` and `decimals`, since the three arrays are
            // read with one index. Entries 2 and 6 are the emittances, whose texts are replaced
            // after the loop.
            const double values[] = {o.H.Beta,   o.H.Alpha,  o.H.Emittance, ellipseSigmasH_,
                                     o.V.Beta,   o.V.Alpha,  o.V.Emittance, ellipseSigmasV_,
                                     shares.InX, shares.InZ, shares.InBoth};
            for (int i = 0; i < 11; ++i) texts[i] = FittedNumber(values[i], 12, decimals[i]);
            // The emittances of an electron beam lie far below their last decimal.
            for (const int i : {2, 6}) texts[i] = FixedOrScientific(values[i], 12, decimals[i]);
        }
        columns[k].push_back(platform::Static{190 + k, "", titles[k]});
        for (int i = 0; i < 11; ++i) {
            columns[k].push_back(platform::Static{101 + 11 * k + i, k == 0 ? labels[i] : "", texts[i]});
        }
    }
    const auto centre = [](bool on, const Coordinate& x, const Coordinate& z) {
        return std::array<std::string, 4>{
            on ? FittedNumber(x.Position, 12, 5) : "****", on ? FittedNumber(x.Angle, 12, 6) : "****",
            on ? FittedNumber(z.Position, 12, 5) : "****", on ? FittedNumber(z.Angle, 12, 6) : "****"};
    };
    const auto user = centre(custom_.On, custom_.H.Centre, custom_.V.Centre);
    // One group serves both ellipses because UpdateEllipses centres them on the same means. It
    // fills fitted_ even when only the matched ellipse is on, so reading the centre from fitted_
    // holds in either case.
    const auto beam = centre(fitted_.On || matched_.On, fitted_.H.Centre, fitted_.V.Centre);
    using platform::Static;
    Dialog dialog{"ELLIPSE STATISTICS",
                  {platform::Columns{{columns[0], columns[1], columns[2]}},
                   platform::Group{150,
                                   "CENTROIDS USER ELLIPSE",
                                   {Static{151, "x0 [m]", user[0]}, Static{152, "x0' [rad]", user[1]},
                                    Static{153, "z0 [m]", user[2]}, Static{154, "z0' [rad]", user[3]}}},
                   platform::Group{160,
                                   "CENTROIDS OF FITTED AND MATCHED ELLIPSES",
                                   {Static{161, "x [m]", beam[0]}, Static{162, "x' [rad]", beam[1]},
                                    Static{163, "z [m]", beam[2]}, Static{164, "z' [rad]", beam[3]}}}},
                  {platform::Button{platform::IdOk, "Finished", true}}};
    dialog.Run(*this);
}

}  // namespace kesta::ui
