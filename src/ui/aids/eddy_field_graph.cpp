/*
 * Plots how eddy currents distort a magnet's field while it ramps, and lets the user change the
 * ramp, scales, times and contributions. Respond sends button presses to Run, Step or an edit
 * method; Run arms the animation and Timer then adds a curve per tick. Both ways of stepping meet
 * in PlotFieldError, which stores a profile from ProfileAt in curves_ and invalidates the window,
 * so DrawPicture works from stored data for screen and printer alike. A curve's moment is
 * startTime_ plus its index times timeStep_, so code that changes these or the ramp also clears
 * curves_.
 */
#include "ui/aids/eddy_field_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "base/number_text.h"
#include "core/model/plot_limits.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Point;
using B = GraphButton;

constexpr int CurveTimer = 1, CurvePeriod = 250;

// The picture on the program's screen: the field error on the left, the ramp on the right, the notes beside.
constexpr int LeftCentreX = 210, AxisY = 300, HalfWidth = 180, HalfHeight = 200;
// The ramp box shares its edges with the left plot: the base is 300 + 200 = 500 and the top 500 -
// 400 = 100, which is also where the panel starts. Moving AxisY or HalfHeight therefore moves all
// three parts together.
constexpr int RampLeft = 470, RampWidth = 330, RampBase = AxisY + HalfHeight, RampHeight = 2 * HalfHeight;
constexpr int PanelX = 840, PanelY = AxisY - HalfHeight;

}  // namespace

// The study is copied, so edits made in this window do not reach the caller's EddyStudy; they are
// handed on through the eddy current table instead.
TEddyFieldGraphWindow::TEddyFieldGraphWindow(platform::Window& owner, Session& session, std::string_view title,
                                             ActionText code, std::optional<GraphFamily> family, const EddyStudy& study)
    : TGraphWindow(owner, session, title, code, family), study_{study}
{
}

// The order matters here: FitErrorScale computes a profile, so isDipole_, chamberOn_ and yokeOn_
// must be set before it is called.
void TEddyFieldGraphWindow::Setup()
{
    TGraphWindow::Setup();
    const EddyCurrentRecord& entry = model_.Tables.EddyCurrentTable[study_.Entry];
    pipeValid_ = entry.PipeDataValid;
    yokeValid_ = entry.YokeDataValid;
    solid_ = entry.SolidYoke;
    // A button with an empty caption here falls through to the default cases of Respond. B14L, B15
    // and B16 are not in the list, so their captions are left to the base class.
    static constexpr std::pair<GraphButton, std::string_view> captions[] = {
        {B::B1, "Scale"},  {B::B2, "Run"}, {B::B3, "Step+"}, {B::B3L, ""},     {B::B4, ""},
        {B::B6, ""},       {B::B7, ""},    {B::B8, ""},      {B::B9, ""},      {B::B10, ""},
        {B::B10L, ""},     {B::B11, ""},   {B::B11L, ""},    {B::B12, "Ramp"}, {B::B12L, ""},
        {B::B13, "Reset"}, {B::B13L, ""},  {B::B14, ""},     {B::B15L, ""}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
    // Switching needs data for both the chamber and the yoke. EditOptions tests the same
    // condition, so the two must be kept in step.
    SetCaption(B::B5, pipeValid_ && yokeValid_ ? "Options" : "");
    const Lattice& lattice = model_.Lattice;
    isDipole_ = IsBend(lattice.Kind(study_.Unit));
    chamberOn_ = pipeValid_;
    yokeOn_ = yokeValid_;
    running_ = false;
    // A unit with a vertical bend angle is studied across its vertical chamber walls, any other
    // across the horizontal ones.
    const Walls& walls =
        lattice.BendAngleV[study_.Unit] != 0 ? lattice.ChamberWallsV[study_.Unit] : lattice.ChamberWallsH[study_.Unit];
    // The axis is symmetric about zero, so the farther wall sets it: walls at -0.04 and 0.06 give
    // 0.06.
    xMax_ = std::max(std::abs(walls.Low), std::abs(walls.High));
    FitErrorScale();
    FitRampScales();
    // The fixed step holds for ramps of 0.005 s or longer. A ramp of 0.004 s gets 0.04 * 0.004 =
    // 0.00016 s, so that the 24 steps between 25 curves still end within the ramp, at 0.96 of it.
    timeStep_ = std::min(0.0002, 0.04 * study_.RampTime);
    startTime_ = 0;
    stepIndex_ = 0;
    curves_.clear();
    // The timer ticks from here until B16 stops it, whether or not a run is on; running_ decides
    // if a tick draws anything.
    StartTimer(CurveTimer, CurvePeriod);
}

EddyFieldProfile TEddyFieldGraphWindow::ProfileAt(double t) const
{
    // The entry is a copy that takes the ramp from study_, so computing a profile leaves the table
    // unchanged. Pipe and yoke data still come from the table.
    EddyCurrentRecord entry = model_.Tables.EddyCurrentTable[study_.Entry];
    entry.RampFieldMin = study_.RampFieldMin;
    entry.RampFieldMax = study_.RampFieldMax;
    entry.RampTime = study_.RampTime;
    return ComputeEddyFieldError(model_.Lattice, study_.Unit, entry,
                                 {.Time = t, .RampUp = study_.RampUp, .ChamberOn = chamberOn_, .YokeOn = yokeOn_},
                                 isDipole_);
}

void TEddyFieldGraphWindow::FitErrorScale()
{
    // The largest error, at the end of the ramp: at the centre of a dipole, at the wall of a quadrupole.
    const EddyFieldProfile end = ProfileAt(study_.RampTime);
    // Depends on the ramp and on the chamber and yoke switches, so it must follow a change of the
    // switches. It overwrites a limit typed in EditScales.
    yMax_ = NiceScaleLimit(std::abs(end.FieldErrors[isDipole_ ? 10 : 0]));
}

void TEddyFieldGraphWindow::FitRampScales()
{
    // The extra fifth shows the field held after the ramp. With the six columns of the grid each
    // column is 0.2 ramp times, so the ramp ends on the fifth line from the left edge: 1.0 s of
    // 1.2 s.
    tMax_ = 1.2 * study_.RampTime;
    bMax_ = NiceScaleLimit(study_.RampFieldMax);
}

// Works in two passes: the first switch holds the buttons that also act during a run, the second
// those that would alter the scales, times or curves while Timer is adding to them.
void TEddyFieldGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        case B::B2: return Run();
        case B::B14L:
        case B::B15: return TGraphWindow::Respond(button);
        case B::B16: {
            // The ramp studied stays with the magnet.
            StopTimer(CurveTimer);
            EddyCurrentRecord& entry = model_.Tables.EddyCurrentTable[study_.Entry];
            entry.RampFieldMin = study_.RampFieldMin;
            entry.RampFieldMax = study_.RampFieldMax;
            entry.RampTime = study_.RampTime;
            return Back();
        }
        default: break;
    }
    // The dialogs and steps wait while the curves are drawn.
    if (running_) return;
    switch (button) {
        case B::B1: return EditScales();
        case B::B3: return Step();
        case B::B5: return EditOptions();
        case B::B12: return EditRamp();
        case B::B13: return ResetTimes();
        default: return;
    }
}

// Acts as a toggle. Stopping keeps the curves and stepIndex_, so the picture stays and the next
// run can work out where to continue.
void TEddyFieldGraphWindow::Run()
{
    if (running_) {
        running_ = false;
        SetCaption(B::B2, "Run");
        return;
    }
    // A new run goes on from where the last one ended.
    startTime_ += stepIndex_ * timeStep_;
    // Timer increments the index before it plots, so -1 makes the first tick draw curve 0 at
    // startTime_.
    stepIndex_ = -1;
    curves_.clear();
    SetCaption(B::B2, "Stop");
    running_ = true;
    Invalidate();
}

void TEddyFieldGraphWindow::Timer(int id)
{
    if (id != CurveTimer || !running_) return;
    // Indices 0 to 24 draw the 25 curves. The tick after them ends the run and puts the index back
    // to 24, so that TimeOf(stepIndex_) still names the last curve.
    if (++stepIndex_ >= CurveCount) {
        running_ = false;
        stepIndex_ = CurveCount - 1;
        SetCaption(B::B2, "Run");
        return;
    }
    PlotFieldError();
}

void TEddyFieldGraphWindow::Step()
{
    // The test looks at the curve already shown, so the next one may lie up to one step past the
    // limit: with a ramp of 1 s and a step of 0.05 s, a curve at 1.19 s can still be followed by
    // one at 1.24 s.
    if (TimeOf(stepIndex_) > 1.2 * study_.RampTime) return;
    if (++stepIndex_ >= CurveCount) {
        // A full set starts afresh with its last moment as the new curve 0, so the sequence
        // continues without a gap. startTime_ must move before the index is reset, because TimeOf
        // combines both.
        startTime_ += (CurveCount - 1) * timeStep_;
        stepIndex_ = 0;
        curves_.clear();
    }
    PlotFieldError();
}

// Needs stepIndex_ to be 0 or more. The resize keeps the earlier curves, and plotting an index
// again replaces its curve.
void TEddyFieldGraphWindow::PlotFieldError()
{
    const double t = TimeOf(stepIndex_);
    curves_.resize(stepIndex_ + 1);
    curves_[stepIndex_] = {ProfileAt(t), t};
    Invalidate();
}

void TEddyFieldGraphWindow::EditScales()
{
    Dialog dialog{"AXES  FOR  GRAPHS",
                  {platform::Edit{101, "Max. value on horiz-axis (left)", AsFixed(xMax_, 4), 12},
                   platform::Edit{102, "Max. value on vert-axis (left)", AsFixed(yMax_, 6), 12},
                   platform::Edit{103, "Max. value on horiz-axis (right)", AsFixed(tMax_, 4), 12},
                   platform::Edit{104, "Max. value on vert-axis (right)", AsFixed(bMax_, 6), 12}}};
    const auto scales = AskUntilValid(*this, dialog, [](Input& in) {
        const auto values = in.Reals("scale", 101, 102, 103, 104);
        in.RequirePositive("Scale", values[0], values[1], values[2], values[3]);  // each divides the plot
        return values;
    });
    if (!scales) return;
    std::tie(xMax_, yMax_, tMax_, bMax_) = std::tuple{(*scales)[0], (*scales)[1], (*scales)[2], (*scales)[3]};
    // The curves are stored in physical units and scaled while painting, so new limits need a
    // repaint but no new calculation.
    Invalidate();
}

void TEddyFieldGraphWindow::EditOptions()
{
    if (!pipeValid_ || !yokeValid_) return;
    Dialog dialog{"OPTIONS",
                  {platform::Group{101,
                                   "SWITCH EDDY CURRENTS:",
                                   {platform::Radio{102, "Chamber and yoke both ON", chamberOn_ && yokeOn_},
                                    platform::Radio{103, "Chamber ON and yoke OFF", chamberOn_ && !yokeOn_},
                                    platform::Radio{104, "Chamber OFF and yoke ON", !chamberOn_ && yokeOn_}}}}};
    if (dialog.Run(*this) != platform::IdOk) return;
    // The two tests cover the three choices: 102 leaves both on, 103 turns the yoke off and 104
    // the chamber. Both off cannot result.
    chamberOn_ = !dialog.Checked(104);
    yokeOn_ = !dialog.Checked(103);
    FitErrorScale();
    FitRampScales();
    // The plot restarts at the moment last shown, so the effect of the switch is seen there: from
    // start 0, index 10 and step 0.0002 s the new start is 0.002 s. The old curves go, as they
    // belong to the former switches.
    startTime_ += stepIndex_ * timeStep_;
    stepIndex_ = 0;
    curves_.clear();
    PlotFieldError();
}

bool RunFieldRampDialog(platform::Owner owner, EddyStudy& study, std::string_view equalCaption)
{
    // Equal fields count as no ramp given yet, and the dialog then offers 0.2 T, 1.2 T and 1.0 s.
    const bool given = study.RampFieldMax - study.RampFieldMin != 0;
    const auto shown = [given](double value, std::string_view fallback) {
        return given ? platform::FieldText{AsFixed(value, 7)} : platform::FieldText{fallback};
    };
    Dialog dialog{
        "RAMP  DATA",
        {platform::Group{
             104,
             "ENTER RAMPING DATA:",
             {platform::Edit{101, "Minimum field on pole  [T]", shown(study.RampFieldMin, "0.2"), 10},
              platform::Edit{102, "Maximum field on pole  [T]", shown(study.RampFieldMax, "1.2"), 10},
              platform::Edit{103, "Ramping time  [s]", shown(study.RampTime, "1.0"), 10},
              platform::Radio{105, "Ramp Up", study.RampUp}, platform::Radio{106, "Ramp Down", !study.RampUp}}},
         platform::Note{"- A linear ramp is assumed."},
         platform::Note{"- B-min and B-max are the d.c. fields on the pole."},
         platform::Note{"The use of the pole-tip field allows the dipoles and quadrupoles to be treated in "
                        "the same way."}}};
    const auto ramp = AskUntilValid(owner, dialog, [equalCaption](Input& in) {
        const auto [low, high] = in.Reals("field", 101, 102);
        const double time = in.Real("ramp", 103);
        in.Require(low != high, {.Caption = std::string{equalCaption}, .Text = "Bmin=Bmax", .Field = 101});
        in.RequirePositive("Ramp", time);
        // The fields are sorted, so typing 1.2 and then 0.2 still gives a minimum of 0.2. The
        // direction comes from the radio button alone, not from the order of entry.
        return EddyStudy{.RampFieldMin = std::min(low, high),
                         .RampFieldMax = std::max(low, high),
                         .RampTime = time,
                         .RampUp = in.Checked(105)};
    });
    if (!ramp) return false;
    // Copied field by field because the result of the dialog holds default values for Unit and
    // Entry; assigning it whole would lose the magnet being studied.
    study.RampFieldMin = ramp->RampFieldMin;
    study.RampFieldMax = ramp->RampFieldMax;
    study.RampTime = ramp->RampTime;
    study.RampUp = ramp->RampUp;
    return true;
}

void TEddyFieldGraphWindow::EditRamp()
{
    if (!RunFieldRampDialog(*this, study_, "NO ACTION")) return;
    // The table is updated at once, so the new ramp is kept there before the window is left.
    EddyCurrentRecord& entry = model_.Tables.EddyCurrentTable[study_.Entry];
    entry.RampFieldMin = study_.RampFieldMin;
    entry.RampFieldMax = study_.RampFieldMax;
    entry.RampTime = study_.RampTime;
    // The field errors keep their scale, which the user may have set.
    FitRampScales();
    stepIndex_ = 0;
    curves_.clear();
    PlotFieldError();
}

void TEddyFieldGraphWindow::ResetTimes()
{
    Dialog dialog{
        "DATA  FOR  RAMPING  FIELD  PLOT",
        {platform::Edit{101, "Enter time after start of ramp at which plot should start", AsFixed(startTime_, 7), 10},
         platform::Edit{102, "Enter time step for plot field error curves [s]", AsFixed(timeStep_, 7), 10},
         platform::Note{"- The eddy currents and field distortion are calculated for 25 steps."},
         platform::Note{"- The default step is 0.2 ms or 0.04*T_ramp (whichever is smaller)."},
         platform::Note{"- The starting time can be zero, or any value within the ramping time."}}};
    const double ramp = study_.RampTime;
    const auto times = AskUntilValid(*this, dialog, [ramp](Input& in) {
        const double start = in.Real("start time", 101);
        const double step = in.Real("step", 102);
        in.Require(start >= 0 && start <= ramp,
                   {.Caption = "FAULT",
                    .Text = "The starting time must lie within the duration of the ramp i.e. 0 <= T_start <= T_ramp.",
                    .Field = 101});
        // The limit matches the fitted time axis: from start 0 the longest step puts the last
        // curve at 24 * 0.05 = 1.2 ramp times, the right edge of the ramp plot.
        in.Require(step > 0 && step <= 0.05 * ramp,
                   {.Caption = "FAULT",
                    .Text = "Time step is either negative, zero or too large.  The time step must lie in the range 0 "
                            "< T_step <= 0.05*T_ramp.",
                    .Field = 102});
        return std::pair{start, step};
    });
    if (!times) return;
    stepIndex_ = 0;
    std::tie(startTime_, timeStep_) = *times;
    running_ = false;
    SetCaption(B::B2, "Run");
    curves_.clear();
    PlotFieldError();
}

void TEddyFieldGraphWindow::Paint(platform::Canvas& canvas)
{
    canvas.Fill(canvas.Bounds(), NavyBrush);
    DrawPicture(canvas, {0, 0}, 1, true);
}

void TEddyFieldGraphWindow::DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics)
{
    // The picture is laid out for a width of 1024 units, which is stretched to the printable
    // width: a PrintWidth of 2048 gives a scale of 2 and puts the panel 1680 to the right of the
    // margin.
    DrawPicture(page, {metrics.MarginLeftPx + 0.0, metrics.MarginTopPx + 0.0}, metrics.PrintWidth / 1024.0, false);
}

void TEddyFieldGraphWindow::DrawPicture(platform::Canvas& canvas, Point origin, double k, bool screen) const
{
    // Everything below is given in layout units and passes through this mapping, so one layout
    // serves both outputs. Pen widths are not scaled by k and are chosen per output instead.
    const auto at = [&](double x, double y) { return Point{origin.X + k * x, origin.Y + k * y}; };
    const platform::Color ink = screen ? platform::Rgb(0xffffff) : platform::Rgb(0x000000);
    const platform::Pen frame{ink, 0}, grid{screen ? platform::Rgb(0xc0c0c0) : platform::Rgb(0x808080), 0};
    const platform::Pen curve{screen ? platform::Rgb(0x00ffff) : platform::Rgb(0x000000), screen ? 2 : 3};
    const platform::Pen ramp{screen ? platform::Rgb(0xffff00) : platform::Rgb(0x000000), screen ? 2 : 3};
    platform::Font font = ScreenFont4;
    font.Height = static_cast<int>(font.Height * k + 0.5);
    canvas.Select(font);
    canvas.SetTextColor(ink);
    canvas.SetTransparentText();
    const auto text = [&](double x, double y, std::string_view s) { canvas.Text(at(x, y), s); };
    const auto line = [&](double x1, double y1, double x2, double y2) { canvas.Line(at(x1, y1), at(x2, y2)); };
    const auto outline = [&](double l, double t, double r, double b) {
        const Point corners[] = {at(l, t), at(r, t), at(r, b), at(l, b), at(l, t)};
        canvas.Polyline(corners);
    };

    // The field error across the chamber.
    canvas.Select(grid);
    for (int i = -4; i <= 4; ++i)
        line(LeftCentreX + i * HalfWidth / 4.0, AxisY - HalfHeight, LeftCentreX + i * HalfWidth / 4.0,
             AxisY + HalfHeight);
    for (int i = -4; i <= 4; ++i)
        line(LeftCentreX - HalfWidth, AxisY + i * HalfHeight / 4.0, LeftCentreX + HalfWidth,
             AxisY + i * HalfHeight / 4.0);
    canvas.Select(frame);
    outline(LeftCentreX - HalfWidth, AxisY - HalfHeight, LeftCentreX + HalfWidth, AxisY + HalfHeight);
    line(LeftCentreX - HalfWidth, AxisY, LeftCentreX + HalfWidth, AxisY);
    text(LeftCentreX - HalfWidth, AxisY - HalfHeight - 45, screen ? "Axially integrated" : "Integrated field error");
    if (screen) text(LeftCentreX - HalfWidth, AxisY - HalfHeight - 25, "field error");
    text(LeftCentreX + HalfWidth - 100, AxisY - HalfHeight - 25, "Delta BL [Tm]");
    // The ends of an axis read apart, and a small one as itself.
    const std::vector<std::string> across = FittedNumbersApart(std::array{-xMax_, xMax_}, 8, 4);
    text(LeftCentreX - HalfWidth, AxisY + HalfHeight + 5, across[0]);
    text(LeftCentreX + HalfWidth - 70, AxisY + HalfHeight + 5, across[1]);
    text(LeftCentreX - 20, AxisY + HalfHeight + 5, "x [m]");
    text(LeftCentreX - HalfWidth + 4, AxisY - HalfHeight + 4, Scientific(yMax_, 2));
    const auto fieldPoint = [&](double x, double error) {
        // A limit of 0, as for walls both at 0, puts the point on the axis instead of dividing by
        // zero. Half of yMax_ lands at 300 - 100 = 200, and values beyond 1.5 times a limit are
        // held there, so a small typed scale cannot throw points far away.
        const double u = xMax_ > 0 ? x / xMax_ : 0, v = yMax_ > 0 ? error / yMax_ : 0;
        return at(LeftCentreX + HalfWidth * std::clamp(u, -1.5, 1.5), AxisY - HalfHeight * std::clamp(v, -1.5, 1.5));
    };
    // The ramp, with a mark at each moment drawn.
    canvas.Select(grid);
    for (int i = 0; i <= 6; ++i)
        line(RampLeft + i * RampWidth / 6.0, RampBase - RampHeight, RampLeft + i * RampWidth / 6.0, RampBase);
    canvas.Select(frame);
    outline(RampLeft, RampBase - RampHeight, RampLeft + RampWidth, RampBase);
    text(RampLeft, RampBase - RampHeight - 45, "Linear ramp");
    if (screen) text(RampLeft, RampBase - RampHeight - 25, "(field on pole)");
    text(RampLeft, RampBase + 5, "0");
    text(RampLeft + RampWidth - 70, RampBase + 5, FittedNumbersApart(std::array{0.0, tMax_}, 8, 4)[1]);
    text(RampLeft + RampWidth / 2.0 - 30, RampBase + 5, "Time [s]");
    const auto rampPoint = [&](double t, double b) {
        // Times are held inside the box, while fields may pass it by a tenth. With limits of 1.2 s
        // and 2 T, the point at 1 s and 0.2 T lies at x = 745, y = 460.
        const double u = tMax_ > 0 ? t / tMax_ : 0, v = bMax_ > 0 ? b / bMax_ : 0;
        return at(RampLeft + RampWidth * std::clamp(u, 0.0, 1.0), RampBase - RampHeight * std::clamp(v, -0.1, 1.1));
    };
    const double start = study_.RampUp ? study_.RampFieldMin : study_.RampFieldMax;
    // This is the field at the end of the ramp, so for a down ramp it is the minimum. The line
    // then stays at it up to tMax_.
    const double top = study_.RampUp ? study_.RampFieldMax : study_.RampFieldMin;
    canvas.Select(ramp);
    const Point rampLine[] = {rampPoint(0, start), rampPoint(study_.RampTime, top), rampPoint(tMax_, top)};
    canvas.Polyline(rampLine);
    text(RampLeft + 10, RampBase - RampHeight + 10, study_.RampUp ? "Up ramp" : "Down ramp");
    const std::vector<std::string> levels =
        FittedNumbersApart(std::array{study_.RampFieldMax, study_.RampFieldMin}, 6, 3);
    for (const auto& [label, level, shown] :
         {std::tuple{"B-max=", study_.RampFieldMax, levels[0]}, std::tuple{"B-min=", study_.RampFieldMin, levels[1]}}) {
        // A level above the scale gets no label, since rampPoint would hold it near the top edge
        // and the label would mark a wrong height.
        if (level <= bMax_) {
            const Point p = rampPoint(0, level);
            canvas.Text(Point{p.X + 4 * k, p.Y - 20 * k}, label + shown);
        }
    }
    // The curves and their marks.
    for (const Curve& c : curves_) {
        canvas.Select(curve);
        std::array<Point, EddyFieldProfileSize> points;
        for (int i = 0; i < EddyFieldProfileSize; ++i)
            points[i] = fieldPoint(c.Profile.Positions[i], c.Profile.FieldErrors[i]);
        canvas.Polyline(points);
        double field = 0;
        const double t = c.Time, rise = study_.RampFieldMax - study_.RampFieldMin;
        // Within the ramp the field is linear in time: from 0.2 T to 1.2 T in 1 s, a quarter of a
        // second gives 0.45 T going up and 0.95 T going down. The division relies on the dialog's
        // demand for a positive ramp time.
        if (t <= study_.RampTime) {
            field = study_.RampUp ? study_.RampFieldMin + rise * t / study_.RampTime
                                  : study_.RampFieldMax - rise * t / study_.RampTime;
        } else {
            field = top + c.Profile.FieldErrors[10];
        }
        // A moment outside the scales gets no mark, because a clamped one would show a false time
        // or field on the edge.
        if (t <= tMax_ && std::abs(field) <= bMax_) {
            const Point p = rampPoint(t, field);
            canvas.Fill({static_cast<int>(p.X - 3 * k), static_cast<int>(p.Y - 3 * k),
                         static_cast<int>(p.X + 3 * k + 1), static_cast<int>(p.Y + 3 * k + 1)},
                        platform::Brush{ink});
        }
    }
    // The information panel.
    const std::string yes = "Yes", no = "No";
    // Between the start of a run and its first tick the index is -1, which would show a time one
    // step before the start.
    const int last = std::max(stepIndex_, 0);
    const std::pair<std::string, std::string> rows[] = {
        {"Unit:", std::string{model_.Lattice.UnitName[study_.Unit].View()}},
        {"Vacuum pipe", chamberOn_ ? yes : no},
        {"Yoke", yokeOn_ ? yes : no},
        {"Laminated yoke", !yokeOn_ ? std::string{"-"}
                           : solid_ ? no
                                    : yes},
        {"Start time [s]", Fixed(startTime_, 10, 6)},
        {"Step [s]", Fixed(timeStep_, 10, 6)},
        {"Last curve [s]", Fixed(TimeOf(last), 10, 6)},
        {"# of steps", std::to_string(curves_.size())}};
    // Each row takes 48 units, with the value 20 below its label, so the eighth value is written
    // at 100 + 7 * 48 + 20 = 456, above the base of the plots at 500.
    double y = PanelY;
    for (const auto& [label, value] : rows) {
        text(PanelX, y, label);
        text(PanelX, y + 20, value);
        y += 48;
    }
}

void OpenEddyFieldGraph(platform::Window& owner, Session& session, const EddyStudy& study)
{
    OpenGraphWindow<TEddyFieldGraphWindow>(owner, session, "EDDY CURRENT FIELD DISTORTION", "GE", std::nullopt, study);
}

}  // namespace kesta::ui
