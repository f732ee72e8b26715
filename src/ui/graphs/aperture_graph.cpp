/*
 * Shows the beam of one display point at a time against the chamber walls, in real space or in
 * phase space. Setup works out an ApertureBeam for each display point into beams_, and from then
 * on the timer, the step buttons and GoTo move CurrentUnit and ask for a repaint, with the beams
 * read back as stored. CurrentUnit counts from 1, so its beam is beams_[CurrentUnit - 1]; over
 * several turns it is a point of the display, while the beam's Unit is the lattice unit behind it.
 * Paint and DrawGraph choose layout and pens for screen and printer and share DrawRealSpace and
 * DrawPhaseSpace.
 */
#include "ui/graphs/aperture_graph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/number_text.h"
#include "core/model/beam_sizes.h"
#include "core/model/plot_limits.h"
#include "core/model/unit_search.h"
#include "platform/dialog.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"
#include "ui/graphs/envelope_graph.h"
#include "ui/graphs/plotting.h"
#include "ui/graphs/square_graphs.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Point;
using platform::Rect;

namespace {

constexpr int WalkTimer = 1;
// Four beats a second: a walk over 200 points takes 50 s.
constexpr int WalkPeriod = 250;  // [ms]

/// The phase ellipse of the beam whose betatron half-width at this unit is `half` [m]: the emittance that gives that
/// width, so that both views show the same beam, also where scattering has grown it or coupling mixes the planes.
std::optional<EllipseAxes> PhaseEllipse(const Model& model, Plane plane, int unit, double half)
{
    // The optics arrays are indexed by lattice unit, so a point of a multi-turn display has to be
    // folded to its unit first, as ApertureBeamAt does.
    const double beta = InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ)[unit];
    const double alpha = InPlane(plane, model.Twiss.AlphaX, model.Twiss.AlphaZ)[unit];
    // Written as !(beta > 0) so that a NaN is turned away too; beta <= 0 would let it through.
    if (!(beta > 0) || !std::isfinite(alpha) || !std::isfinite(half)) return std::nullopt;
    const double sigmas = InPlane(plane, model.Beam.EnvelopeSigmasH, model.Beam.EnvelopeSigmasV);
    if (!(sigmas > 0)) return std::nullopt;
    // The half-width is sigmas · sqrt(emittance · beta), solved here for the emittance. With half
    // = 0.01 m, 2 sigmas and beta = 5 m, oneSigma is 5 mm and the emittance 25 / 5 = 5 mm²/m,
    // which is 5 mm·mrad.
    const double oneSigma = 1000 * half / sigmas;  // [mm]
    return ComputeEllipseAxes(beta, alpha, oneSigma * oneSigma / beta, sigmas);
}

// A point that the frame cannot map is left out, so the result may be shorter than the input and
// the line then runs straight from the point before the gap to the one after it.
std::vector<Point> Mapped(const std::vector<Point>& points, const PlotFrame& frame)
{
    std::vector<Point> mapped;
    mapped.reserve(points.size());
    for (const Point& p : points) {
        if (const auto at = frame.Map(p.X, p.Y)) mapped.push_back(*at);
    }
    return mapped;
}

/// The line that joins the centres of the two shifted copies, drawn thick: once two pixels lower, once through them.
void JoinCentres(Canvas& canvas, std::optional<Point> a, std::optional<Point> b, const ClipBox& clip)
{
    // If either centre has no place in the frame there is no line at all, rather than half of one.
    if (!a || !b) return;
    const Point lower[] = {{a->X, a->Y + LayoutStep2}, {b->X, b->Y + LayoutStep2}};
    const Point through[] = {*a, *b};
    DrawClippedPolyline(canvas, lower, clip);
    DrawClippedPolyline(canvas, through, clip);
}

/// The point of a square frame of the window's scales.
PlotFrame SquareFrame(double cx, double cy, double half, const PlotRecord& record)
{
    // The origin of both scales lies at the centre of the square, and half a side stands for
    // RangeHigh across and Scale upwards. With half = 200 and RangeHigh = 0.05 m, a position of
    // 0.025 m lies 100 to the right of cx.
    return {cx, half, cy, half, 0, record.RangeHigh, record.Scale};
}

}  // namespace

// Widths, dispersion and ellipses are taken at the unit, but the centre at the display point
// itself: on a track the centre can differ from turn to turn at a unit whose optics stay the same.
ApertureBeam ApertureBeamAt(const Model& model, int point)
{
    ApertureBeam beam;
    const Orbit& orbit = model.Orbit;
    beam.Unit = orbit.MultiTurnDisplay ? UnitOfPoint(point, model.Lattice.UnitCount) : point;
    const int u = beam.Unit;
    const auto widths = [&](Plane plane) {
        const double half = GetScaledBeamHalfSize(model, plane, u);
        // Along the dispersion of the plane: an off-momentum particle moves by D·δ, so the copies stand at ±D·δ/2 with
        // the sign of D in each plane, not mirrored.
        const double dispersion = InPlane(plane, model.Twiss.Dx, model.Twiss.Dz)[u];
        // The size gives the length and D the sign. With D negative horizontally and positive
        // vertically, Momentum is (-, +), and the two copies lie on the falling diagonal instead
        // of the rising one.
        const double momentum = std::copysign(GetDispersionSize(model, plane, u), dispersion);
        // A shift that is not finite becomes 0, which OffMomentum reads as no copies; a NaN would
        // compare unequal to 0 and ask for them. The half-width is passed on as it is, and
        // PhaseEllipse gives no ellipse if it is not finite.
        return std::pair{half, std::isfinite(momentum) ? momentum : 0.0};
    };
    const auto [hx, mx] = widths(Plane::Horizontal);
    const auto [hz, mz] = widths(Plane::Vertical);
    beam.Centre = {EnvelopeCentre(model, Plane::Horizontal, point), EnvelopeCentre(model, Plane::Vertical, point)};
    beam.Half = {hx, hz};
    beam.Momentum = {mx, mz};
    beam.EllipseX = PhaseEllipse(model, Plane::Horizontal, u, hx);
    beam.EllipseZ = PhaseEllipse(model, Plane::Vertical, u, hz);
    return beam;
}

std::vector<Point> BeamCrossSection(Point centre, Point half, bool elliptical)
{
    if (!elliptical) {
        const double l = centre.X - half.X, r = centre.X + half.X, b = centre.Y - half.Y, t = centre.Y + half.Y;
        // The first corner is repeated at the end because the shape is drawn as an open polyline
        // and needs its fourth side.
        return {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    }
    // A multiple of four, so that the points k = 0, 24, 48 and 72 fall on the ends of the two axes
    // and the polygon reaches the full half-widths. One piece spans 3.75 degrees.
    constexpr int Pieces = 96;
    std::vector<Point> points;
    points.reserve(Pieces + 1);
    // The bound is inclusive: 97 points make 96 pieces, and the last point, at 2π, closes the
    // outline.
    for (int k = 0; k <= Pieces; ++k) {
        const double t = 2 * std::numbers::pi * k / Pieces;
        points.push_back({centre.X + half.X * std::cos(t), centre.Y + half.Y * std::sin(t)});
    }
    return points;
}

TApertureGraphWindow::TApertureGraphWindow(platform::Window& owner, Session& session, std::string_view title,
                                           ActionText code, std::optional<GraphFamily> family)
    : TGraphWindow(owner, session, title, code, family)
{
}

void TApertureGraphWindow::Setup()
{
    // The base class goes first, so that the captions, flags and scales below override what it
    // sets. PointCount is not set in this method and has to be right before the beams are worked
    // out.
    TGraphWindow::Setup();
    using B = GraphButton;
    // The buttons given an empty caption here fall to the default case of Respond and do nothing.
    // To bring one back takes both a caption here and a case there.
    static constexpr std::pair<GraphButton, std::string_view> captions[] = {
        {B::B2, "Run"},    {B::B3, "Step+"},  {B::B3L, "Step-"}, {B::B5, "Beam"}, {B::B12, "Ph.Sp."},
        {B::B13, "Reset"}, {B::B13L, "GoTo"}, {B::B7, ""},       {B::B8, ""},     {B::B9, ""},
        {B::B10, ""},      {B::B10L, ""},     {B::B11, ""},      {B::B14, ""},    {B::B15L, ""}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
    KVBeam = true;
    running_ = false;
    WallsShown = true;
    Normalised = false;
    DistanceView = true;

    // Emptied first, so that a second Setup replaces the beams instead of adding another set
    // behind them, which would leave the old ones at the front where CurrentUnit looks.
    beams_.clear();
    beams_.reserve(PointCount);
    for (int p = 1; p <= PointCount; ++p) beams_.push_back(ApertureBeamAt(model_, p));

    // Both planes to the farthest wall, so that the chamber keeps its true shape.
    double farthest =
        std::max(ChamberApertureExtrema(model_, Plane::Horizontal), ChamberApertureExtrema(model_, Plane::Vertical));
    // Without a usable wall the scale falls back to 5 cm, since a range of zero or NaN would leave
    // the frames nothing to map with.
    if (!(farthest > 0) || !std::isfinite(farthest)) farthest = 0.05;
    // RangeHigh is a position in metres and Scale, a tenth of its number, an angle in radians. A
    // farthest wall at 0.04 m gives axes to 0.04 m and 0.004 rad in phase space. Real space uses
    // the two RangeHigh values alone, Upper's across and Lower's upwards.
    Upper = Lower = PlotRecord{0, farthest, 0.1 * farthest};

    // A track's own start, if the envelope was put on a track that starts within the points shown.
    const int trackStart = model_.Orbit.TrajectoryStartUnit;
    // A start outside 1 to PointCount, such as 0, becomes point 1. The choice is kept in start_
    // because Reset comes back to it.
    start_ = model_.Orbit.EnvelopeOnTrack && trackStart >= 1 && trackStart <= PointCount ? trackStart : 1;
    CurrentUnit = start_;
    // The timer beats from the opening on, whether or not the walk runs; Tick ignores the beats
    // until Run sets running_.
    StartTimer(WalkTimer, WalkPeriod);
}

void TApertureGraphWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    switch (button) {
        case B::B1: return ScaleViews();
        case B::B2: return Run();
        case B::B3: return StepBy(1);
        case B::B3L: return StepBy(-1);
        case B::B5: return BeamShape();
        case B::B12: return SwitchView();
        case B::B13: return Reset();
        case B::B13L: return GoTo();
        // The timer is stopped before the base class gets the button, so that no later beat moves
        // the point or asks for a repaint.
        case B::B16: Stop(); return TGraphWindow::Respond(button);
        case B::B14L:
        case B::B15: return TGraphWindow::Respond(button);
        default: return;  // the graph memory's buttons mean nothing here
    }
}

// Ends the walk together with its timer, unlike Run, which pauses by clearing the flag and leaves
// the timer beating. The timer is started in Setup, so Run cannot bring the walk back after this.
void TApertureGraphWindow::Stop()
{
    running_ = false;
    StopTimer(WalkTimer);
}

void TApertureGraphWindow::Run()
{
    // One button both starts and stops. The first step comes with the next beat, up to 250 ms
    // later, and until the walk stops the step, reset, scale, shape and GoTo commands return at
    // once.
    running_ = !running_;
    SetCaption(GraphButton::B2, running_ ? "Stop" : "Run");
    Invalidate();
}

void TApertureGraphWindow::Timer(int id)
{
    if (id == WalkTimer) Tick();
}

// Moves by one display point and wraps after the last. With 3 points a ring goes 1, 2, 3, 1, 2 and
// so on.
void TApertureGraphWindow::Tick()
{
    if (!running_ || PointCount < 1) return;
    if (CurrentUnit < PointCount) {
        ++CurrentUnit;
    } else {
        // The wrap goes to point 1 and not to start_, so a walk that began at a track's start also
        // covers the points before it on the next round. A line is left showing its first point
        // when it stops.
        CurrentUnit = 1;
        // A line is walked once; a ring goes round until stopped.
        if (model_.State.ModeName == Mode::Line) {
            running_ = false;
            SetCaption(GraphButton::B2, "Run");
        }
    }
    Invalidate();
}

void TApertureGraphWindow::StepBy(int step)
{
    // Besides keeping out of a running walk, this guards the remainder below from a division by
    // zero.
    if (running_ || PointCount < 1) return;
    // The point is shifted to count from 0, and PointCount is added so that the remainder cannot
    // be negative. With 10 points, a step of -1 from 1 gives (0 - 1 + 10) % 10 + 1 = 10, and a
    // step of +1 from 10 gives 20 % 10 + 1 = 1.
    CurrentUnit = (CurrentUnit - 1 + step + PointCount) % PointCount + 1;
    Invalidate();
}

void TApertureGraphWindow::Reset()
{
    // Brings back the point alone; the scales, the view and the beam shape stay as the user left
    // them.
    if (running_) return;
    CurrentUnit = start_;
    Invalidate();
}

void TApertureGraphWindow::GoTo()
{
    if (running_) return;
    Dialog dialog{"GO  TO  LINE / ELEMENT",
                  {platform::Edit{101, "Enter line/element number", "1", 6, 4, platform::Holds::WholeNumber}}};
    const auto point = AskUntilValid(*this, dialog, [](Input& in) { return in.Integer("line #", 101); });
    if (!point) return;
    // The number counts display points, so over several turns it can exceed the number of units.
    // With 80 points, 500 becomes 80 and 0 becomes 1. The inner max keeps the upper bound at 1 or
    // more, as std::clamp needs bounds in order.
    CurrentUnit = std::clamp(*point, 1, std::max(PointCount, 1));
    Invalidate();
}

void TApertureGraphWindow::SwitchView()
{
    // Allowed during a walk, since it touches neither the point nor running_. The caption names
    // the view that the button leads to, not the one shown, and the code follows the view. Upper
    // and Lower are shared, so a position range set in one view carries over to the other.
    DistanceView = !DistanceView;
    SetCaption(GraphButton::B12, DistanceView ? "Ph.Sp." : "Re.Sp.");
    SetCode(DistanceView ? "GA" : "GP");
    Invalidate();
}

void TApertureGraphWindow::BeamShape()
{
    if (running_) return;
    using platform::Note;
    using platform::Radio;
    Dialog dialog{"REAL-SPACE  BEAM  SHAPES",
                  {platform::Group{103,
                                   "BEAM CHARACTERISTICS:",
                                   {Radio{101, "No correlation, rectangular in real space.", !KVBeam},
                                    Radio{102, "KV beam, elliptical in real space.", KVBeam}}},
                   Note{"If there is no correlation between the horizontal and vertical motions, then some particles "
                        "will have maximum amplitudes in both planes and the beam will have a rectangular "
                        "cross-section in real space."},
                   Note{"A correlation such as, Ex+Ez=constant [KV beam], leads to an elliptical beam cross-section "
                        "in real space."},
                   Note{"NOTE: To change the emittances and momentum spread, quit \"Apertures\" and return to "
                        "\"Envelopes\" in the \"Calculation\" menu."}},
                  {platform::OkButton}};
    // KVBeam changes on OK alone, and it affects just the real-space outline: DrawPhaseSpace does
    // not consult it.
    if (dialog.Run(*this) == platform::IdOk) KVBeam = dialog.Checked(102);
    Invalidate();
}

void TApertureGraphWindow::ScaleViews()
{
    if (running_) return;
    // In real space the same scale in both planes keeps the chamber's true shape.
    if (!AskParticleViewScales(*this, DistanceView, Upper, Lower)) return;
    SetCode(DistanceView ? "GA" : "GP");
    Invalidate();
}

std::string TApertureGraphWindow::Note() const
{
    return EnvelopeNote(model_);
}

void TApertureGraphWindow::DrawRealSpace(Canvas& canvas, const Pens& pens, const PlotFrame& frame) const
{
    // beams_ is empty until Setup has run, and CurrentUnit stays at 1 when there are no points, so
    // the index is checked before it is used.
    if (CurrentUnit < 1 || CurrentUnit > std::ssize(beams_)) return;
    const ApertureBeam& beam = beams_[CurrentUnit - 1];
    // What a small scale leaves outside the square is not drawn.
    const ClipBox clip = SquareBox(frame);
    // The hollow brush keeps a closed outline from covering the grid and the shapes drawn before
    // it.
    canvas.Select(platform::HollowBrush);
    canvas.Select(pens.Aperture);
    DrawApertureCrossSection(canvas, model_.Lattice, beam.Unit, frame, &clip);
    canvas.Select(pens.Beam);
    // The copies share the half-widths of the beam and differ in their centre alone. The lambda
    // draws with the pen in force, so pens.Beam has to stay selected until the last copy is done.
    const auto shape = [&](Point centre) {
        DrawClippedPolyline(canvas, Mapped(BeamCrossSection(centre, beam.Half, KVBeam), frame), clip);
    };
    shape(beam.Centre);
    if (!beam.OffMomentum()) return;
    // Low and high name the two sides of the momentum shift, not positions. With the centre at 0
    // and Momentum = (0.004, -0.001), low is (-0.004, 0.001) and high is (0.004, -0.001).
    const Point low{beam.Centre.X - beam.Momentum.X, beam.Centre.Y - beam.Momentum.Y};
    const Point high{beam.Centre.X + beam.Momentum.X, beam.Centre.Y + beam.Momentum.Y};
    shape(low);
    shape(high);
    canvas.Select(pens.Dispersion);
    JoinCentres(canvas, frame.Map(low.X, low.Y), frame.Map(high.X, high.Y), clip);
}

void TApertureGraphWindow::DrawPhaseSpace(Canvas& canvas, const Pens& pens, const PlotFrame& left,
                                          const PlotFrame& right) const
{
    if (CurrentUnit < 1 || CurrentUnit > std::ssize(beams_)) return;
    const ApertureBeam& beam = beams_[CurrentUnit - 1];
    canvas.Select(platform::HollowBrush);
    canvas.Select(pens.Aperture);
    DrawPhaseAperture(canvas, model_, beam.Unit, Normalised, &left, &right);
    const auto plane = [&](const std::optional<EllipseAxes>& ellipse, double centre, double momentum,
                           const PlotFrame& frame) {
        // A plane without an ellipse gets neither copies nor a joining line, while its walls,
        // drawn above for both planes, remain.
        if (!ellipse) return;
        const ClipBox clip = SquareBox(frame);
        const auto draw = [&](double x) {
            // The centre carries no angle, so the ellipses stand on the line x′ = 0, and the line
            // that joins the copies is horizontal.
            if (const auto at = frame.Map(x, 0)) {
                DrawTiltedEllipse(canvas, *ellipse, frame.RangeHigh, frame.Scale, *at, frame.Width, frame.Height,
                                  &clip);
            }
        };
        canvas.Select(pens.Beam);
        draw(centre);
        // Tested for this plane alone, unlike OffMomentum: with dispersion in the horizontal plane
        // only, the left plot shows three ellipses and the right one a single one.
        if (momentum == 0) return;
        draw(centre - momentum);
        draw(centre + momentum);
        canvas.Select(pens.Dispersion);
        JoinCentres(canvas, frame.Map(centre - momentum, 0), frame.Map(centre + momentum, 0), clip);
    };
    plane(beam.EllipseX, beam.Centre.X, beam.Momentum.X, left);
    plane(beam.EllipseZ, beam.Centre.Y, beam.Momentum.Y, right);
}

void TApertureGraphWindow::DrawUnitValues(Canvas& canvas, int x, int y) const
{
    const int left = x + LayoutStep100 + LayoutStep40, width = LayoutStep100 + LayoutStep40;
    // Filled before the check of the point, so that old values vanish even when there is nothing
    // to write.
    canvas.Fill(Rect{left, y, left + width, y + LayoutStep100}, SilverBrush);
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0x000000));
    canvas.SetTransparentText();
    if (CurrentUnit < 1 || CurrentUnit > std::ssize(beams_)) return;
    const Orbit& orbit = model_.Orbit;
    const int u = beams_[CurrentUnit - 1].Unit;
    // Full turns completed before this point. With 100 units, point 100 gives 99 / 100 = 0, point
    // 101 gives 1 and point 250 gives 2. The max avoids a division by zero in an empty lattice.
    const int turns = orbit.MultiTurnDisplay ? (CurrentUnit - 1) / std::max(model_.Lattice.UnitCount, 1) : 0;
    const auto trimmed = [](std::string_view text) {
        // Names may be padded with blanks at the end. For "QF  " the last other character is at 1,
        // so two characters are kept; a text of blanks alone finds nothing and becomes empty.
        const auto end = text.find_last_not_of(' ');
        return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
    };
    const Lattice& lattice = model_.Lattice;
    // The order has to match the rows of the panel: turns displayed, unit, name and type, turns
    // completed. The first is left blank in a single-turn display, so that the others keep their
    // places.
    const std::string rows[] = {
        orbit.MultiTurnDisplay ? Fixed(orbit.DisplayTurnCount, 6, 0) : std::string(), Fixed(u, 6, 0),
        trimmed(lattice.UnitName[u].View()) + "\\" + trimmed(lattice.UnitType[u].View()), Fixed(turns, 6, 0)};
    for (int k = 0; k < 4; ++k) {
        // The k + 1 leaves the top row of the box free.
        const int top = y + (k + 1) * LayoutStep20;
        const Rect row{left + LayoutStep4, top, left + width - LayoutStep4, top + LayoutStep20};
        canvas.Text(row, rows[k], k == 2 ? Align::Centre : Align::Left);
    }
}

void TApertureGraphWindow::Paint(Canvas& canvas)
{
    canvas.Fill(canvas.Bounds(), NavyBrush);
    const GraphLayout& g = Layout;
    const int cy = g.UpperBaseY;
    canvas.Select(ScreenFont3);
    canvas.SetTextColor(Rgb(0xc0c0c0));
    canvas.SetTransparentText();
    const int noteTop = cy + g.LargeSquareHalfSize + LayoutStep10;
    canvas.Text(Rect{g.CentreX, noteTop, g.CentreX + LayoutStep500 - LayoutStep10, noteTop + LayoutStep20}, Note(),
                Align::Right);
    const SquareLayout l = ScreenSquareLayout();
    const Pens pens{WidePens.Cyan, ThinPens.Yellow, WidePens.Magenta};
    int panelX = 0, panelY = 0;
    if (DistanceView) {
        const int cx = g.CentreX - LayoutStep100, h = g.LargeSquareHalfSize;
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
        panelX = g.CentreX + h - 2 * LayoutStep40;
        panelY = cy - h;
        DrawTrackingInfoPanel(canvas, panelX, panelY, "Multi-turn track", "Number of turns");
        // The vertical range is Lower.RangeHigh, not Upper.Scale, because Scale holds an angle for
        // the phase-space view. DrawGraph builds the same record, so screen and page agree.
        DrawRealSpace(canvas, pens, SquareFrame(cx, cy, h, PlotRecord{0, Upper.RangeHigh, Lower.RangeHigh}));
        // The texts of the axes over the beam, on a cleared background.
        DrawSquareAxisTexts(canvas, l, cx, cy, h, PlotRecord{0, Upper.RangeHigh, Lower.RangeHigh},
                            {"Horiz. [m]", "Vert. [m]"});
    } else {
        const int h = g.SquareHalfSize;
        const std::tuple<int, PlotRecord, std::array<std::string_view, 2>> plots[] = {
            {g.LeftSquareX, Upper, {"x [m]", "x' [rad]"}}, {g.RightSquareX, Lower, {"z [m]", "z' [rad]"}}};
        // The grids come before the beam and the axis texts after it, which is why the plots are
        // gone through twice.
        for (const auto& [cx, record, names] : plots) {
            DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
        }
        const std::string_view left[] = {"x-x', Horizontal", "phase space"};
        const std::string_view right[] = {"z-z', Vertical", "phase space"};
        DrawCaptionBox(canvas, left, g.LeftSquareX, cy - h - LayoutStep20, 2);
        DrawCaptionBox(canvas, right, g.RightSquareX, cy - h - LayoutStep20, 2);
        panelX = g.LeftSquareX - h;
        panelY = cy + h + LayoutStep10;
        DrawTrackingInfoPanel(canvas, panelX, panelY, "Multi-turn track", "Number of turns");
        DrawPhaseSpace(canvas, pens, SquareFrame(g.LeftSquareX, cy, h, Upper),
                       SquareFrame(g.RightSquareX, cy, h, Lower));
        for (const auto& [cx, record, names] : plots) DrawSquareAxisTexts(canvas, l, cx, cy, h, record, names);
    }
    // Written after the panel that the branch above has drawn, at the corner it stored, since the
    // value box lies on top of the panel.
    DrawUnitValues(canvas, panelX, panelY);
}

// Prints the view, scales and point that the window shows at that moment. The box of unit values
// is left to the screen; the page carries the note beneath the plot.
void TApertureGraphWindow::DrawGraph(Canvas& page, const PrinterMetrics& m)
{
    const SquareLayout l = PrintedSquareLayout(m, model_.Settings.GraphMonochrome);
    const bool monochrome = model_.Settings.GraphMonochrome;
    // The printer pens: chamber cyan, beam and dispersion red, or all black.
    const Pens pens{m.GraphPens[monochrome ? 0 : 8], m.GraphPens[monochrome ? 0 : 4], m.GraphPens[monochrome ? 0 : 4]};
    const int p10 = m.Step10, p = m.Step100, left = m.MarginLeftPx, cy = m.PlotMetrics[2];
    page.SetTextColor(Rgb(0x000000));
    page.SetTransparentText();
    int bottom = 0;
    if (DistanceView) {
        const int cx = m.PlotMetrics[6], h = m.PlotMetrics[11];
        DrawGraphGrid(page, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
        page.Select(m.LargeFont);
        page.Text(Rect{cx - h, cy - h - 4 * p, cx + h, cy - h - p}, "Aperture plot with beam ellipses", Align::Centre);
        const PlotRecord record{0, Upper.RangeHigh, Lower.RangeHigh};
        DrawRealSpace(page, pens, SquareFrame(cx, cy, h, record));
        DrawSquareAxisTexts(page, l, cx, cy, h, record, {"Horiz. [m]", "Vert. [m]"});
        bottom = cy + h;
    } else {
        const int h = l.Half, w = m.PlotMetrics[9];
        const int top = cy - h - 4 * p;
        page.Select(m.TableFont);
        page.SetTextColor(Rgb(0x000000));
        page.Text(Rect{l.LeftX - w, top, l.LeftX + w, top + 3 * p}, "x-x', Horizontal phase space", Align::Centre);
        page.Text(Rect{l.RightX - w, top, l.RightX + w, top + 3 * p}, "z-z', Vertical phase space", Align::Centre);
        const std::tuple<int, PlotRecord, std::array<std::string_view, 2>> plots[] = {
            {l.LeftX, Upper, {"x [m]", "x' [rad]"}}, {l.RightX, Lower, {"z [m]", "z' [rad]"}}};
        for (const auto& [cx, record, names] : plots) {
            DrawGraphGrid(page, l.GridPen, l.AxisPen, false, false, {cx, cy, h, h, h, h, 10, 10});
        }
        DrawPhaseSpace(page, pens, SquareFrame(l.LeftX, cy, h, Upper), SquareFrame(l.RightX, cy, h, Lower));
        for (const auto& [cx, record, names] : plots) DrawSquareAxisTexts(page, l, cx, cy, h, record, names);
        bottom = cy + h;
    }
    page.Select(m.TableFont);
    page.SetTextColor(Rgb(0x000000));
    // Each branch sets bottom to the lower edge of its own squares, so the note follows whichever
    // size was printed.
    page.Text(Rect{left + p, bottom + p, left + p + 6 * p10, bottom + 3 * p}, Note());
}

void OpenApertureGraph(platform::Window& owner, Session& session)
{
    // No graph family is given because the window draws from beams_ and not from stored graphs.
    // "GA" matches the real-space view that Setup selects.
    OpenGraphWindow<TApertureGraphWindow>(owner, session, "BEAM APERTURES IN x-y SPACE", "GA", std::nullopt);
}

}  // namespace kesta::ui
