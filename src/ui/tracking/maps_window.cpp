/*
 * Draws phase-space and real-space maps by carrying particles turn after turn through a condensed
 * lattice, and searches for the separatrices of a resonance with the same map. OpenMapsWindow must
 * first build the condensed lattice in the model; Setup then makes map_, which single steps, runs
 * and the separatrix search share. Button presses come in through Respond; the turns change the
 * particles in model_, and painting or printing reads them back from there. trace_ holds dots for
 * the screen only, while separatrix points stay in the model and the window keeps just their
 * counts. running_ bars most commands while a run or search is under way.
 */
#include "ui/tracking/maps_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "core/model/reset.h"
#include "core/optics/chromaticity.h"
#include "core/tracking/condensed_lattice.h"
#include "core/tracking/particle_files.h"
#include "core/tracking/septum_crossing.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/long_run.h"
#include "platform/message_box.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/graphs/plotting.h"
#include "ui/graphs/square_graphs.h"
#include "ui/orbits/closure_loss.h"

namespace kesta::ui {

// Only stores the map position and the kind of map. map_ stays empty until Setup, so nothing that
// steps or gives back may run before it.
TMapsGraphWindow::TMapsGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                                   std::optional<GraphFamily> family, int mapPositionUnit, bool distortedOrbitMap)
    : TParticleWindow(owner, session, title, code, family),
      mapPositionUnit_{mapPositionUnit},
      distortedOrbitMap_{distortedOrbitMap}
{
}

TMapsGraphWindow::~TMapsGraphWindow() = default;

// Starts from an empty state: the momentum deviation, the particles and the recorded track in the
// model are cleared before the map is built from that model. The lattice must already be
// condensed, because ViewSlot and the Twiss values read below come from it.
void TMapsGraphWindow::Setup()
{
    TGraphWindow::Setup();
    using B = GraphButton;
    // B7 and B11L get empty captions, and Respond has no case for them. The caption of B13L
    // changes later, as Trace is switched on and off.
    const std::pair<GraphButton, std::string_view> captions[] = {
        {B::B2, "Step"},    {B::B3, "Run"},     {B::B3L, "Run #"}, {B::B4, "Points"},  {B::B5, "Beam"},
        {B::B6, "Ramp"},    {B::B7, ""},        {B::B8, "Sptrx"},  {B::B9, "FitSig"},  {B::B10, "FitEll"},
        {B::B10L, "Stats"}, {B::B11, "NoWall"}, {B::B11L, ""},     {B::B12, "Re.Sp."}, {B::B12L, "Norm"},
        {B::B13, "Reset"},  {B::B13L, "Trace"}, {B::B14, "Save"}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
    DistanceView = false;
    Normalised = false;
    WallsShown = true;
    model_.Beam.MomentumDeviation = 0;
    model_.Particles.Reset();
    model_.Particles.BeamParticles.Fill({});
    map_ =
        std::make_unique<PhaseSpaceMap>(model_, StudyOf(model_.State.ModeName), mapPositionUnit_, distortedOrbitMap_);
    StartEllipses(true);

    // The axes reach the chamber of the map position in each plane: its half aperture, and the angle of a particle
    // of that normalised amplitude.
    const Lattice& lattice = model_.Lattice;
    // Takes the wider side of a chamber that need not be centred: walls at -0.03 and 0.05 give
    // 0.05. Where both walls are 0 it answers 0.05, so that an axis never has zero length.
    auto half = [](const Walls& walls) {
        const double h = std::max(std::abs(walls.Low), std::abs(walls.High));
        return h > 0 ? h : 0.05;
    };
    const int f = ViewSlot();
    const Twiss& t = model_.Twiss;
    const double hx = half(lattice.ChamberWallsH[mapPositionUnit_]), hz = half(lattice.ChamberWallsV[mapPositionUnit_]);
    // The largest angle on an ellipse whose largest position is h is h * sqrt(1 + alpha^2) / beta.
    // With h = 0.05, alpha = 0.75 and beta = 10 that is 0.05 * 1.25 / 10 = 0.00625.
    Upper = PlotRecord{0, hx, hx * std::sqrt(1 + t.AlphaX[f] * t.AlphaX[f]) / t.BetaX[f]};
    Lower = PlotRecord{0, hz, hz * std::sqrt(1 + t.AlphaZ[f] * t.AlphaZ[f]) / t.BetaZ[f]};
}

ActionText TMapsGraphWindow::ViewCode() const
{
    // The distance view is tested first, so "PO" is answered there even when Normalised is also
    // set.
    return DistanceView ? "PO" : Normalised ? "PN" : "PM";
}

// The index into the Twiss arrays that belongs to the map position: the first slot of the
// condensed lattice, not mapPositionUnit_, which counts units of the full lattice.
int TMapsGraphWindow::ViewSlot() const
{
    return model_.Condensed.CondensedFirstSlot;
}

std::string TMapsGraphWindow::PositionText() const
{
    return Fixed(mapPositionUnit_, 6, 0);
}

// The callbacks through which the map computation and the separatrix search speak to the user.
// Both capture this, so the answer must not be kept longer than the window lives.
MapQuestions TMapsGraphWindow::Questions()
{
    return {.WarnCoupledUnits =
                [this] {
                    platform::ShowMessage(*this, "WARNING",
                                          "This version of SPTRX cannot calculate separatrices with solenoids or skew "
                                          "lenses in the lattices.  These will be replaced by drifts. ",
                                          platform::Icon::Information);
                },
            .ImproveClosure =
                [this](const TurnClosure& closure) {
                    using platform::Static;
                    std::vector<platform::Control> controls{
                        Static{101, "Offset in x-coordinate, [m] =", FittedNumber(closure.X.Position, 11, 5)},
                        Static{102, "Offset in z-coordinate, [m] =", FittedNumber(closure.Z.Position, 11, 5)},
                        Static{103, "Offset in dx/ds, [rad] =", FittedNumber(closure.X.Angle, 11, 5)},
                        Static{104, "Offset in dz/ds, [rad] =", FittedNumber(closure.Z.Angle, 11, 5)},
                        Static{105, "", "Closure poor"}};
                    // The note on losses is added only when there is something to say; otherwise
                    // the dialog shows the four offsets alone.
                    if (const std::string loss = ClosureLossText(model_.Lattice, closure); !loss.empty()) {
                        controls.push_back(platform::Note{loss});
                    }
                    Dialog dialog{"CLOSED ORBIT CLOSURE",
                                  std::move(controls),
                                  {platform::Button{2, "AUTO improve closure", true},
                                   platform::Button{platform::IdOk, "Continue if good closure, cancel if poor", true}}};
                    if (dialog.Run(*this) == 2) return true;
                    platform::ShowMessage(*this, "PROBLEM",
                                          "Cannot find a stable closed orbit for this momentum error.  Aborting and "
                                          "resetting.",
                                          platform::Icon::Information);
                    return false;
                }};
}

void TMapsGraphWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    // These commands change the particles or the kind of view, so separatrices on show are taken
    // down first, even if the command itself then does nothing because a run is on. B12L is not
    // among them: the separatrix points pass through AsShown when drawn, so they can follow a
    // change of normalisation.
    switch (button) {
        case B::B2:
        case B::B3:
        case B::B4:
        case B::B5:
        case B::B11:
        case B::B12:
        case B::B13:
        case B::B13L:
            if (separatrixShown_) Invalidate();
            separatrixShown_ = false;
            break;
        default: break;
    }
    switch (button) {
        case B::B1: return ScaleAxes();
        case B::B2:
            if (running_) return;
            ClearEllipses();
            Step();
            return;
        case B::B3: return Run(0);
        case B::B3L: return RunTurns();
        case B::B4: AddPoints(manual_); return;
        case B::B5:
            if (!running_) {
                RandomGenerator random{platform::ClockSeed()};
                AddBeam({}, {}, random);
            }
            return;
        case B::B6: return Ramp();
        case B::B8: return Separatrices();
        case B::B9: return FitSigma();
        case B::B10: return FitEllipses();
        case B::B10L: return EllipseStatistics();
        case B::B11: return ToggleWalls();
        case B::B12: return SwitchView();
        case B::B12L: return ToggleNormalised();
        case B::B13: return Reset();
        case B::B13L: return Trace();
        case B::B14: return Save();
        case B::B15:
            if (running_) return;
            // HasBeam is asked last, so it is consulted only when there is neither a single
            // particle nor a separatrix, the two things PrintOverParticles can draw by itself.
            if (model_.Particles.ParticleCount == 1 || separatrixShown_ || HasBeam("NO ACTION!"))
                TGraphWindow::Respond(button);
            return;
        case B::B15L: return TGraphWindow::Write();
        case B::B16: return GiveBack();
        case B::B14L: return TGraphWindow::Respond(button);
        default: return;
    }
}

// Makes up to `turns` turns in one call and answers true only when the result is Done, which is
// what keeps Run going. The trace gets the positions before the turns, one set of dots a call
// however many turns are asked for.
bool TMapsGraphWindow::Step(int turns)
{
    if (traceOn_) KeepTrace();
    const long before = turnCount_;
    const MapTurnResult result = ComputeMapTurns(model_, *map_, turnCount_, turns,
                                                 {.WallsOn = WallsShown, .MomentumRamp = momentumRamp_}, Questions());
    // Credits the ramp by the turns really made, not those asked for: if 10 are asked for at a
    // ramp of 1e-6 and turnCount_ rises by 7, the net dp/p grows by 7e-6.
    netMomentum_ += static_cast<double>(turnCount_ - before) * momentumRamp_;
    Invalidate();
    if (result == MapTurnResult::NoBeam) {
        platform::ShowMessage(*this, "NO ACTION!", "No beam", platform::Icon::Stop);
        return false;
    }
    return result == MapTurnResult::Done;
}

// With `turns` at 0 it runs until stopped or until Step fails; otherwise it ends after exactly
// that many turns at the latest. running_ is set for the whole loop, so that a command arriving
// meanwhile returns at its own check. The inner block ends the LongRun before running_ is cleared.
void TMapsGraphWindow::Run(long turns)
{
    if (running_) return;
    ClearEllipses();
    running_ = true;
    {
        platform::LongRun run{*this};
        // As many turns between two looks as take about a frame, so that the dots move some 30 times a second. A
        // look shows them once 33 ms have passed since the last showing, so the time from look to look, the showing
        // included, is held a little above that: every look then shows them.
        using Seconds = std::chrono::duration<double>;
        constexpr Seconds LookToLook = std::chrono::milliseconds(36);
        int batch = 1;
        auto lastLook = std::chrono::steady_clock::now();
        for (long done = 0; turns == 0 || done < turns;) {
            // With the trace on, every turn leaves its dots.
            const int now = traceOn_ ? 1 : static_cast<int>(turns == 0 ? batch : std::min<long>(batch, turns - done));
            if (!Step(now)) break;
            done += now;
            Invalidate();
            if (run.StopRequested()) break;
            const auto look = std::chrono::steady_clock::now();
            // A batch of 20 that took 18 ms gives 36 / 18 = 2 and becomes 40; one that took 144 ms
            // gives 0.25, held at 0.5, and becomes 10. The limits keep one odd look, or a time
            // near zero, from throwing the batch far off.
            const double scale = std::clamp(LookToLook / Seconds(look - lastLook), 0.5, 2.0);
            // The product is cut to a whole number, so a batch of 1 grows only at the full factor
            // of 2, and the lower limit stops it from falling to 0, which would let the loop run
            // without making a turn.
            batch = std::clamp(static_cast<int>(batch * scale), 1, 4096);
            lastLook = look;
        }
    }
    running_ = false;
    Invalidate();
}

void TMapsGraphWindow::RunTurns()
{
    if (running_) return;
    if (const auto turns = AskTurnsPerRun()) Run(*turns);
}

// The ramp is a relative momentum change for one turn and takes effect with the next Step. Turns
// already made keep what they were credited: 5 turns at 1e-6 and then 5 at 2e-6 add up to 1.5e-5.
// Without a valid answer the old ramp stays.
void TMapsGraphWindow::Ramp()
{
    if (running_) return;
    Dialog dialog{"MOMENTUM  RAMP  RATE",
                  {platform::Edit{101, "Relative momentum ramp/turn", platform::AsFixed(momentumRamp_, 10), 12, 12},
                   platform::Note{"[(dp/p)/dt     [dt = one turn]"}}};
    const auto ramp = AskUntilValid(*this, dialog, [](Input& in) { return in.Real("dp/dt", 101); });
    if (!ramp) return;
    momentumRamp_ = *ramp;
    Invalidate();
}

// Clears the turn count, the trace dots and the recorded track together, since all three describe
// the same particles. Whether tracing is on is left alone, and so are the separatrices: for the
// Reset button, Respond has hidden them already.
void TMapsGraphWindow::Reset()
{
    if (running_) return;
    turnCount_ = 0;
    trace_.clear();
    ResetTracking();
    model_.Particles.BeamParticles.Fill({});
    Invalidate();
}

// Switching either way drops the dots kept so far, so a new trace never continues an old one. The
// caption names what the next press will do.
void TMapsGraphWindow::Trace()
{
    if (running_) return;
    traceOn_ = !traceOn_;
    trace_.clear();
    SetCaption(GraphButton::B13L, traceOn_ ? "No Tr" : "Trace");
}

void TMapsGraphWindow::KeepTrace()
{
    const ParticleStore& store = model_.Particles;
    // Particles count from 1, and lost ones leave no dot. Once MostTraceDots is reached the oldest
    // dots stay and new ones are no longer kept, which bounds the memory of an endless run.
    for (int i = 1; i <= store.ParticleCount && trace_.size() < MostTraceDots; ++i) {
        if (!store.Lost(i))
            trace_.push_back({store.ParticlesH[i], store.ParticlesV[i], store.ParticleStates[i].Colour});
    }
}

void TMapsGraphWindow::Save()
{
    if (running_) return;
    const ParticleStore& store = model_.Particles;
    if (!HasBeam("NO ACTION!", true)) return;
    // Several particles are saved as a set of particles; only a single one has its turn-by-turn
    // track written by the code below.
    if (store.ParticleCount != 1) return SaveParticles();
    std::filesystem::path& path = model_.Settings.FilePaths[FileKind::Map];
    // The dialog works on a copy. The remembered path changes only at the end, after a successful
    // write, so cancelling or a failed write leaves it as it was.
    std::filesystem::path chosen = path;
    TFileDialog files{FileTemplate::SaveMapTrack, chosen};
    if (!files.Run(*this)) return;
    const double option = static_cast<int>(files.FormatOption().value_or(SpaceSeparator)) / 10.0;
    const int f = ViewSlot();
    const Twiss& t = model_.Twiss;
    const TwissPoint at{.BetaX = t.BetaX[f], .AlphaX = t.AlphaX[f], .BetaZ = t.BetaZ[f], .AlphaZ = t.AlphaZ[f]};
    // Limits the file to MaxTrackPoints - 1 points however long the run was. Taking the minimum as
    // long first also keeps the cast to int within range.
    const int points = static_cast<int>(std::min<long>(turnCount_, MaxTrackPoints - 1));
    const IoResult result = WriteWholeFile(chosen, MapFileText(store, points, at, ParticleFileSeparator(option)));
    if (result != IoResult::Ok) return ShowFileError(*this, result, chosen);
    path = chosen;
}

// The nominal state has to be restored first, because the chromaticity is then worked out from the
// model and must belong to that state and not to the one used for the map.
void TMapsGraphWindow::GiveBack()
{
    if (running_) return;
    map_->RestoreNominal();
    ComputeChromaticity(model_, StudyOf(model_.State.ModeName));
    TGraphWindow::Back();
}

void TMapsGraphWindow::Paint(platform::Canvas& canvas)
{
    TParticleWindow::Paint(canvas);
    // The ramp panel belongs to ring mode only. Its place depends on the view, since the distance
    // view has one large square and the phase-space view two smaller ones.
    if (model_.State.ModeName == Mode::Ring) {
        const GraphLayout& g = Layout;
        const int cy = g.UpperBaseY;
        const double net = netMomentum_;
        if (DistanceView) {
            DrawRampPanel(canvas, g.CentreX - LayoutStep100 + g.LargeSquareHalfSize + LayoutStep20,
                          cy - LayoutStep100 - LayoutStep20, momentumRamp_, 0, net);
        } else {
            const int h = g.SquareHalfSize;
            DrawRampPanel(canvas, g.RightSquareX - h - LayoutStep100 - LayoutStep60, cy + h + LayoutStep10,
                          momentumRamp_, 0, net);
        }
    }
}

// The whole trace is drawn again from dot 0 at each paint. Separatrix points are pairs of position
// and angle, so they have no place in the distance view.
void TMapsGraphWindow::DrawOverParticles(platform::Canvas& canvas)
{
    DrawTrace(canvas, 0);
    if (separatrixShown_ && !DistanceView) DrawSeparatrices(canvas);
}

namespace {

/// A square dot of `size` pixels about the point of (u, v) in `frame`.
void DrawDot(platform::Canvas& canvas, const PlotFrame& frame, double u, double v, int size, platform::Color colour)
{
    // A point that the frame cannot map gives no position, and nothing is drawn.
    if (const auto at = frame.Map(u, v)) {
        // For a size of 3 the square runs from 1 pixel before the point to 2 after it; for the 6
        // used in print, from 3 before to 3 after.
        const int low = size / 2;
        canvas.Fill(
            platform::Rect{int(at->X) - low, int(at->Y) - low, int(at->X) - low + size, int(at->Y) - low + size},
            platform::Brush{colour});
    }
}

bool Inside(const PlotFrame& frame, double u, double v)
{
    // Takes both axes as symmetric about 0 and counts the edge as inside. With RangeHigh 0.05 and
    // Scale 0.005, the point (-0.05, 0.002) is in and (0.051, 0) is out.
    return std::abs(u) <= frame.RangeHigh && std::abs(v) <= frame.Scale;
}

}  // namespace

// Draws the dots from index `first` on, so a caller can add only the new ones to what is already
// on the screen, as the separatrix search does, or pass 0 for all of them.
void TMapsGraphWindow::DrawTrace(platform::Canvas& canvas, std::size_t first) const
{
    // Needed before subspan, which must not be given an offset beyond the end.
    if (first >= trace_.size()) return;
    // Only inside its plot, where the dots of a long track would otherwise run over the panels.
    const auto dot = [&](const PlotFrame& frame, double u, double v, std::uint32_t colour) {
        if (Inside(frame, u, v)) DrawDot(canvas, frame, u, v, 3, ParticleScreenColour(colour));
    };
    const auto dots = std::span{trace_}.subspan(first);
    if (DistanceView) {
        const PlotFrame frame = RealSpaceFrame();
        for (const TraceDot& d : dots) dot(frame, d.X.Position, d.Z.Position, d.Colour);
        return;
    }
    const auto [left, right] = PhaseFrames();
    for (const TraceDot& d : dots) {
        // Dots are converted to the shown coordinates before the test against the plot, so after a
        // change to normalised view the same stored dots are tested afresh.
        const Coordinate x = AsShown(d.X, Plane::Horizontal), z = AsShown(d.Z, Plane::Vertical);
        dot(left, x.Position, x.Angle, d.Colour);
        dot(right, z.Position, z.Angle, d.Colour);
    }
}

// The one walk over the separatrix points, shared by screen and print so that both show the same
// selection. `dot` gets the stored coordinates, which the caller still has to pass through
// AsShown; its last argument is true for points of the first set and false for the paired sets.
void TMapsGraphWindow::ForEachSeparatrixDot(const PlotFrame& left, const PlotFrame& right,
                                            const std::function<void(const Coordinate&, Plane, bool)>& dot) const
{
    // Each point only when its stored, real coordinates lie within the scales of its plot.
    const kesta::Separatrices& s = model_.Separatrices;
    const auto inside = [](const Coordinate& c, const PlotFrame& f) { return Inside(f, c.Position, c.Angle); };
    for (int i = 1; i <= separatrixCount1_; ++i) {
        if (inside(s.SeparatrixPoints1[i], left)) dot(s.SeparatrixPoints1[i], Plane::Horizontal, true);
    }
    const auto pair = [&](int i) {
        // The two planes of a pair stand or fall together: if the horizontal point lies outside
        // the left plot, the vertical one is not drawn either, even if it would fit.
        if (!inside(s.SeparatrixPoints2[i], left) || !inside(s.SeparatrixPoints3[i], right)) return;
        dot(s.SeparatrixPoints2[i], Plane::Horizontal, false);
        dot(s.SeparatrixPoints3[i], Plane::Vertical, false);
    };
    for (int i = 1; i <= separatrixCount2_; ++i) pair(i);
    // This second stretch, 251 pairs from slot 1001, is walked whatever separatrixCount2_ is.
    for (int i = 1001; i <= 1251; ++i) pair(i);
}

// The distance view prints a track only for a single particle. In phase space, separatrices on
// show take the place of the track. The dots of trace_ are not printed here.
void TMapsGraphWindow::PrintOverParticles(platform::Canvas& page, const PrinterMetrics& m)
{
    // The single particle's track, or the separatrices, under the texts of the axes.
    const ParticleStore& store = model_.Particles;
    const bool mono = model_.Settings.GraphMonochrome;
    const auto square = [&](const PlotFrame& frame, const Coordinate& c, platform::Color colour) {
        DrawDot(page, frame, c.Position, c.Angle, 6, colour);
    };
    if (DistanceView) {
        if (store.ParticleCount != 1) return;
        const PlotFrame frame = PrintedRealSpaceFrame(m);
        for (int t = 1; t <= TrackPoints(); ++t) {
            const TrackPoint& p = store.BeamParticles[t];
            square(frame, {p.X.Position, p.Z.Position}, ParticlePrintedColour(YellowParticle, mono));
        }
        return;
    }
    const auto [left, right] = PrintedPhaseFrames(m);
    if (separatrixShown_) {
        const platform::Color first = mono ? platform::Rgb(0) : platform::Rgb(0xff0000);
        const platform::Color second = mono ? platform::Rgb(0) : platform::Rgb(0x0000ff);
        // The frames are structured bindings, so the lambda takes copies of them by init capture
        // under the same names.
        ForEachSeparatrixDot(
            left, right, [&, left = left, right = right](const Coordinate& c, Plane plane, bool spiral) {
                square(plane == Plane::Horizontal ? left : right, AsShown(c, plane), spiral ? first : second);
            });
        return;
    }
    if (store.ParticleCount != 1) return;
    for (int t = 1; t <= TrackPoints(); ++t) {
        const TrackPoint& p = store.BeamParticles[t];
        square(left, AsShown(p.X, Plane::Horizontal), ParticlePrintedColour(YellowParticle, mono));
        square(right, AsShown(p.Z, Plane::Vertical), ParticlePrintedColour(YellowParticle, mono));
    }
}

void TMapsGraphWindow::DrawSeparatrices(platform::Canvas& canvas) const
{
    const auto [left, right] = PhaseFrames();
    ForEachSeparatrixDot(left, right, [&, left = left, right = right](const Coordinate& c, Plane plane, bool spiral) {
        const Coordinate shown = AsShown(c, plane);
        DrawDot(canvas, plane == Plane::Horizontal ? left : right, shown.Position, shown.Angle, 3,
                platform::Rgb(spiral ? 0xffff00 : 0xffffff));
    });
}

// Adds only the flag and the two counts to what the base class supplies; a reader needs the counts
// to know how many slots of the first two stretches are filled.
EpsGraph TMapsGraphWindow::MakeEpsGraph()
{
    EpsGraph eps = TParticleWindow::MakeEpsGraph();
    eps.SeparatrixShown = separatrixShown_;
    eps.SeparatrixCount1 = separatrixCount1_;
    eps.SeparatrixCount2 = separatrixCount2_;
    return eps;
}

// Resets the particles, goes to the unnormalised phase-space view, asks for the input, runs the
// search and then reports. The reset and the change of view come before the first check, so they
// stand even if the user cancels.
void TMapsGraphWindow::Separatrices()
{
    if (running_) return;
    Reset();
    // Both commands are toggles, hence the test before each. Going through Respond does the same
    // as a press of the button, including taking down an older separatrix for B12.
    if (DistanceView) Respond(GraphButton::B12);
    if (Normalised) Respond(GraphButton::B12L);
    // The tune moves in proportion to chromaticity times momentum deviation, so with a
    // chromaticity near zero no reasonable dp/p would bring the beam to the resonance. The sign
    // does not matter.
    if (std::abs(model_.Twiss.ChromaticityX) < 0.01) {
        platform::ShowMessage(*this, "NO ACTION!",
                              "The chromaticity is too small to create a large enough tune shift to find resonance.",
                              platform::Icon::Information);
        return;
    }
    using platform::AsFixed;
    using platform::Edit;
    Dialog dialog{
        "CALCULATION OF SEPARATRICES",
        {Edit{101, "- Enter momentum spread (dp/p) to be extracted or momentum deviation from the resonance =",
              "0.00100", 9, 9},
         Edit{102, "Vertical position of test particle [m]", "0.00000", 9, 9},
         Edit{103, "Vertical angle of test particle", "0.00000", 9, 9},
         Edit{104, "Horizontal half-aperture at position of map [m] =", "0.08000", 9, 9}}};
    const auto input = AskUntilValid(*this, dialog, [](Input& in) {
        const InputFault unreadable{.Code = 500, .Detail = "input"};
        SeparatrixInput entered{.MomentumSpread = in.Real(101, unreadable),
                                .VerticalPosition = in.Real(102, unreadable),
                                .VerticalAngle = in.Real(103, unreadable),
                                .HalfAperture = in.Real(104, unreadable)};
        // A half aperture of exactly 0.01 is accepted; 0.005 is refused, with the message tied to
        // field 104.
        in.Require(std::abs(entered.HalfAperture) >= 0.01,
                   {.Caption = "INCREASE",
                    .Text = "The half aperture is too small (minimum is 0.01m).",
                    .Field = 104,
                    .Mark = platform::Icon::Information});
        return entered;
    });
    if (!input) return;
    SeparatrixResult result;
    running_ = true;
    {
        platform::LongRun run{*this};
        // The search leaves the dot of every turn on the screen, in the colour of its phase, until the window is
        // painted afresh at its end; the dots are drawn at each look, those of many turns at once.
        std::size_t drawn = 0;
        // Draws only what was added since the last look: with `drawn` at 400 and 650 dots kept, it
        // draws indexes 400 to 649 and sets `drawn` to 650.
        const auto draw = [&] {
            platform::Canvas canvas = Draw();
            DrawTrace(canvas, drawn);
            drawn = trace_.size();
            DrawPanel(canvas);
        };
        // The callbacks refer to locals of this block, among them `run` and `drawn`, so the watch
        // is good only for the call below.
        SeparatrixWatch watch{.StopRequested =
                                  [&] {
                                      draw();
                                      return run.StopRequested();
                                  },
                              .Turned =
                                  [&](const Coordinate& x, const Coordinate& z, std::uint32_t colour) {
                                      // When the trace is full no more dots are kept, but the
                                      // turns go on being counted.
                                      if (trace_.size() < MostTraceDots) trace_.push_back({x, z, colour});
                                      ++turnCount_;
                                  },
                              .Ask = Questions()};
        result = ComputeSeparatrices(model_, *map_, *input, watch);
    }
    // The dots only showed progress, so they go whatever the outcome. The count, the ramp and the
    // net dp/p return to 0 too, so a ramp entered before the search has to be entered again.
    trace_.clear();
    running_ = false;
    turnCount_ = 0;
    momentumRamp_ = 0;
    netMomentum_ = 0;
    // What is shown depends on Recorded and not on the outcome, so recorded points appear even
    // when one of the messages below ends the command. Without a record the earlier counts are
    // left untouched.
    if (result.Recorded) {
        separatrixCount1_ = result.Count1;
        separatrixCount2_ = result.Count2;
        separatrixShown_ = true;
        model_.State.ResultValid[Result::Maps] = true;
    }
    Invalidate();
    using O = SeparatrixOutcome;
    const auto tell = [&](std::string_view caption, std::string_view text, platform::Icon icon) {
        platform::ShowMessage(*this, caption, text, icon);
    };
    const platform::Icon info = platform::Icon::Information;
    // Only Done goes on to the results. Each other outcome named here is explained by a message,
    // and one that is not listed ends the command silently.
    switch (result.Outcome) {
        case O::ResonanceTooFar:
            return tell("ABORTING",
                        "The resonance is too far away (dp/p>0.007) from central orbit.  Make a tune shift and "
                        "restart.",
                        platform::Icon::Stop);
        case O::NotLocalised: return tell("ABORTING", "Cannot localise resonance.", info);
        case O::StableWithinAperture: return tell("ABORTING", "The beam is stable within the given aperture.", info);
        case O::OnResonanceShort:
            return tell("PROBLEM", "Relax aperture.  On-resonance particles have not reached septum.", info);
        case O::OffResonanceShort:
            return tell("PROBLEM", "Relax aperture.  Off-resonance particles have not reached septum.", info);
        case O::Done: break;
        default: return;
    }
    // SeptumReachedLast is a marker stored in place of a step length. It brings a warning but does
    // not stop the output, which shows stars for the values that depend on it.
    if (result.StepOn == SeptumReachedLast) {
        tell("PROBLEM",
             "Problem with on-resonance particle.  Two steps are needed after the septum for interpolation.  Try "
             "relaxing the aperture.",
             info);
    }
    if (result.StepOff == SeptumReachedLast) {
        tell("PROBLEM",
             "Problem with off--resonance particle.  Two steps needed after septum for interpolation.  Try relaxing "
             "aperture.",
             info);
    }
    ShowSeparatrixOutput(result, *input);
}

void TMapsGraphWindow::ShowSeparatrixOutput(const SeparatrixResult& r, const SeparatrixInput& input)
{
    const auto number = [](double v) { return FittedNumber(v, 10, 6).substr(0, 10); };
    const std::string stars = "**********";
    // Stars stand for values that could not be found. The marker in the step hides the step, the
    // far edge and the far angle; a far point not reached hides the far angle alone.
    const bool lastOn = r.StepOn == SeptumReachedLast, lastOff = r.StepOff == SeptumReachedLast;
    using platform::Static;
    Dialog dialog{
        "SEPARATRIX  OUTPUT",
        {Static{101, "Mom. spread dp/p to be extracted (input data]", number(input.MomentumSpread)},
         Static{115, "Absolute dp/p of resonance (lattice)", number(r.ResonanceDeviation)},
         Static{116, "Absolute. dp/p for off-resonance beam", number(r.OffResonanceDeviation)},
         Static{102, "Emittance of the waiting beam [Pi mm mrad]", number(r.Emittance)},
         Static{103, "Equilibrium orbit position for resonance [m]", number(r.FixedPoint.Position)},
         Static{104, "Angle of equilibrium orbit for resonance [rad]", number(r.FixedPoint.Angle)},
         Static{105, "Spiral step (on-resonance) [m] =", lastOn ? stars : number(r.StepOn)},
         platform::Columns{{{Static{106, "Extracted beam positions (on-res.) [m] =", number(r.Septum)},
                             Static{107, "Extracted beam angles (on-res.) [rad] =", number(r.AngleOn)}},
                            {Static{111, "to", lastOn ? stars : number(r.FarEdgeOn)},
                             Static{112, "to", lastOn || !r.FarOnReached ? stars : number(r.FarAngleOn)}}}},
         Static{108, "Spiral step (off-resonance) [m] =", lastOff ? stars : number(r.StepOff)},
         platform::Columns{{{Static{109, "Extracted beam positions (off-res.) [m] =", number(r.Septum)},
                             Static{110, "Extracted beam angles (of-res.) [rad] =", number(r.AngleOff)}},
                            {Static{113, "to", lastOff ? stars : number(r.FarEdgeOff)},
                             Static{114, "to", lastOff || !r.FarOffReached ? stars : number(r.FarAngleOff)}}}}},
        {platform::OkButton}};
    dialog.Run(*this);
}

// Answers the chosen unit and precision, or nothing when no valid answer was given. The unit is
// held to 1 up to UnitCount, which matters later because the window uses it as an index into the
// chamber walls.
std::optional<PoincareMapChoice> RunPoincareMapDialog(platform::Owner owner, const Model& model, int unit)
{
    using platform::Note;
    using platform::Radio;
    Dialog dialog{
        "POINCARRE  MAP",
        {platform::Edit{101, "Enter index of element, at whose entry the Poincarre map is to be made",
                        platform::AsInteger(unit), 5, 4, platform::Holds::WholeNumber},
         platform::Group{104,
                         "",
                         {Radio{105, "Normal precision"},
                          Radio{106, "High precision (solenoids and coupling lenses not included)", true}}},
         Note{"Linear units in the lattice will be grouped into single matrices to form a new 'reduced' lattice for "
              "faster tracking.  Both lattice versions will be kept in memory.  "},
         Note{"KESTA can track with multipoles up to decapole.  For sextupoles and above there is coupling between "
              "the transverse planes.  To suppress this coupling, set the particle's position and angle to zero in "
              "the other plane."},
         Note{"By default, the plot starts with unnormalised phase-space coordinates, but can be changed to "
              "normalised phase-space coordinates inside the routine."},
         Note{"The dipole kick file that is held in memory is ignored for maps."},
         Note{"Use normal precision if there are solenoids or skew quadrupoles.  Normal precision is also quicker if "
              "there are many momenta."}}};
    const int units = model.Lattice.UnitCount;
    return AskUntilValid(owner, dialog, [units](Input& in) {
        const InputFault unreadable{.Caption = "INPUT ERROR", .Text = "Cannot decipher index of Observation point."};
        const int index = in.Integer(101, unreadable);
        in.Require(index >= 1 && index <= units,
                   {.Caption = "INPUT ERROR", .Text = "Observation point is outside lattice.", .Field = 101});
        // High precision is read as "normal is not checked", so it is also the result if neither
        // radio button is set.
        return PoincareMapChoice{index, !in.Checked(105)};
    });
}

// Condenses the lattice about the chosen unit and opens the window on it. choice.Unit must lie
// within the lattice, as the dialog ensures. If condensing fails, a message is shown, no window
// opens and the result flags stay as they were.
bool OpenMapsWindow(platform::Window& owner, Session& session, const PoincareMapChoice& choice)
{
    Model& model = session.Model;
    // Clears from the third slot after the last unit, so with 120 units slots 121 and 122 are kept
    // and clearing starts at 123.
    ClearUnitsFrom(model, model.Lattice.UnitCount + 3);
    if (!BuildCondensedLattice(model, choice.Unit)) {
        ShowMessageCode(owner, MessageCode::MemoryLimitation);
        return false;
    }
    ResultFlags& valid = model.State.ResultValid;
    // The flags are set only once the condensed lattice exists and before the window opens, whose
    // Setup already relies on it.
    valid[Result::CondensedMatrices] = valid[Result::CondensedTwiss] = valid[Result::Maps] = true;
    // HighPrecision arrives in the constructor as distortedOrbitMap, so the user's choice of
    // precision decides which kind of map Setup builds.
    OpenGraphWindow<TMapsGraphWindow>(owner, session, "Phase-space & Real-space Maps", "PM", std::nullopt, choice.Unit,
                                      choice.HighPrecision);
    return true;
}

}  // namespace kesta::ui
