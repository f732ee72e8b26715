#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/model/unit_search.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/twiss.h"
#include "core/orbits/tracking_run.h"
#include "graph_fixtures.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/graphs/eps/distance_eps.h"
#include "ui/graphs/eps/eps_writer.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/graph_series.h"
#include "ui/graphs/resonance_lines.h"
#include "ui/graphs/survey_graph.h"
#include "ui/graphs/trajectory_graph.h"

namespace kesta::ui {
namespace {

using platform::Point;
using test::AllStored;

void StoreTwiss(Model& model, GraphMemory& graphs, int count = 1)
{
    for (int k = 1; k <= count; ++k) {
        StoredGraph twiss = CaptureGraph(model, GraphFamily::Twiss, model.Lattice.EndSlot());
        KeepUnitInteriors(twiss, model, GraphFamily::Twiss);
        StoreGraph(graphs, GraphFamily::Twiss, k, std::move(twiss));
    }
}

/// A free betatron oscillation of these amplitudes [√m] in the orbit vectors, from the optics of the model: in
/// normalised coordinates (x/√β, (αx + βx′)/√β) it runs round a circle, (a cos φ, −a sin φ).
void PutBetatronOscillation(Model& model, double ax, double az)
{
    const Twiss& t = model.Twiss;
    for (int i = 1; i <= model.Lattice.EndSlot(); ++i) {
        const auto at = [&](double a, double beta, double alpha, double mu) {
            const double phase = mu + 0.4, root = std::sqrt(beta);
            return Coordinate{a * root * std::cos(phase), -a / root * (alpha * std::cos(phase) + std::sin(phase))};
        };
        model.Orbit.OrbitX[i] = at(ax, t.BetaX[i], t.AlphaX[i], t.MuX[i]);
        model.Orbit.OrbitZ[i] = at(az, t.BetaZ[i], t.AlphaZ[i], t.MuZ[i]);
    }
}

/// Five graphs of each family that the bodies draw, each a little larger than the one before.
void StoreEveryFamily(Model& model, GraphMemory& graphs)
{
    const int end = model.Lattice.EndSlot();
    model.Beam.MomentumSpread = 2e-3;
    for (int k = 1; k <= 5; ++k) {
        const double grow = 1 + 0.05 * k;
        StoreTwiss(model, graphs, k);
        StoredGraph envelope = CaptureGraph(model, GraphFamily::Envelopes, end);
        PutEnvelopeCentres(envelope, model);
        KeepUnitInteriors(envelope, model, GraphFamily::Envelopes);
        for (BeamWidth& w : envelope.WidthX) w.Betatron *= grow;
        StoreGraph(graphs, GraphFamily::Envelopes, k, std::move(envelope));
        for (int i = 1; i <= end; ++i) {
            // W-vectors of some size; their physics is tested elsewhere.
            model.Orbit.OrbitX[i] = {grow * std::sin(0.1 * i), grow * std::cos(0.1 * i)};
            model.Orbit.OrbitZ[i] = {0.5 * std::cos(0.07 * i), 0.5 * std::sin(0.07 * i)};
        }
        StoreGraph(graphs, GraphFamily::WVectors, k, CaptureGraph(model, GraphFamily::WVectors, end));
        for (int i = 1; i <= end; ++i) {
            model.Orbit.OrbitX[i] = {grow * 0.003 * std::sin(0.3 * i), 0};
            model.Orbit.OrbitZ[i] = {-grow * 0.002 * std::cos(0.2 * i), 0};
        }
        StoredGraph orbit = CaptureGraph(model, GraphFamily::ClosedOrbits, end);
        KeepUnitInteriors(orbit, model, GraphFamily::ClosedOrbits);
        StoreGraph(graphs, GraphFamily::ClosedOrbits, k, std::move(orbit));
        for (int i = 1; i <= end; ++i) {
            model.Orbit.OrbitX[i] = {grow * 0.004 * std::cos(0.25 * i), grow * 3e-4 * std::sin(0.25 * i)};
            model.Orbit.OrbitZ[i] = {grow * 0.002 * std::sin(0.15 * i), grow * 2e-4 * std::cos(0.15 * i)};
        }
        StoredGraph track = CaptureTrajectory(model, end);
        KeepUnitInteriors(track, model, GraphFamily::Trajectories);
        StoreGraph(graphs, GraphFamily::Trajectories, k, std::move(track));
        StoredGraph survey = CaptureGraph(model, GraphFamily::Surveys, end);
        survey.GraphFill = k % 2 == 0;
        StoreGraph(graphs, GraphFamily::Surveys, k, std::move(survey));
    }
}

struct Form {
    const char* Code;
    GraphFamily Family;
    const char* Text;  ///< a text the picture must show
    double UpperScale, LowerScale, UpperRange, LowerRange;
    std::vector<int> FlagsOff;  ///< plot choices switched off in a second picture
};

const Form Forms[] = {
    {"GT", GraphFamily::Twiss, "(Betatron amplitude functions [m] versus distance [m]) show", 50, 5, 0, 0, {3}},
    {"TE",
     GraphFamily::Twiss,
     "(Teng-Edwards betatron amplitude functions [m] versus distance [m]) show",
     50,
     5,
     0,
     0,
     {3}},
    {"GE", GraphFamily::Envelopes, "(Horizontal beam envelope [m] versus distance [m]) show", 0.05, 0.05, 0, 0, {2, 5}},
    {"GO",
     GraphFamily::ClosedOrbits,
     "(Vertical closed orbit [m] versus distance [m]) show",
     0.005,
     0.005,
     0,
     0,
     {1, 4}},
    {"GH",
     GraphFamily::Trajectories,
     "(Horizontal beam trajectory [m] versus distance [m]) show",
     0.01,
     0.01,
     0,
     0,
     {2, 5}},
    {"GI", GraphFamily::Trajectories, "(Horizontal phase space) show", 0, 0, 0, 0, {2, 7}},
    {"GJ", GraphFamily::Trajectories, "(Vertical normalised phase space) show", 0, 0, 0, 0, {1, 6}},
    {"DC", GraphFamily::Twiss, "(Vertical normalised dispersion [m1/2] versus distance [m]) show", 1, 1, 0, 0, {1, 4}},
    {"DP", GraphFamily::Twiss, "(Horizontal normalised dispersion) show", 1, 1, 1, 1, {2, 7}},
    {"GC", GraphFamily::WVectors, "(Vertical W-vector, W=b+ja) show", 1.5, 1.5, 1.5, 1.5, {1, 6}},
    {"GQ", GraphFamily::Twiss, "(Horizontal tune) show", 0, 0, 0, 0, {}},
    {"QP", GraphFamily::Twiss, "(Horiz. tune versus momentum deviation) show", 0, 0, 0, 0, {2, 7}},
    {"G1", GraphFamily::Surveys, "(Horizontal plan view [X-Y plane]) show", 0, 0, 0, 0, {}},
    {"G2", GraphFamily::Surveys, "(Side elevation view [X-Z plane]) show", 0, 0, 0, 0, {}},
    {"G3", GraphFamily::Surveys, "(End elevation view [Y-Z plane]) show", 0, 0, 0, 0, {}},
};

/// The survey window's frame about the newest view, as it opens.
void PrepareSurvey(GraphMemory& graphs, EpsGraph& graph, bool gridShown)
{
    const SurveyFrame frame = FittingSurveyFrame(graphs[GraphFamily::Surveys].back(), SurveyViewOf(graph.Code));
    graph.UpperRangeHigh = 10 * frame.GridSpacing;
    graph.LowerRangeHigh = frame.GridSpacing;
    graph.UpperRangeLow = frame.OffsetX;
    graph.LowerRangeLow = frame.OffsetY;
    graph.GridShown = gridShown;
}

/// The tune window of the ring's working points, with all orders of resonance lines.
void PrepareTuneDiagram(Model& model, EpsGraph& graph)
{
    model.State.ModeName = Mode::Ring;
    model.Survey.IsCircularMachine = true;
    const int end = model.Lattice.EndSlot();
    model.OffAxis.EquilibriumOrbitCount = 3;
    for (int k = 1; k <= 3; ++k) {
        const double dpp = 0.0002 * (k - 2);
        model.OffAxis.EquilibriumOrbitStore[k] = {.MomentumDeviation = dpp,
                                                  .PhaseAdvanceX = model.Twiss.MuX[end] * (1 + dpp),
                                                  .PhaseAdvanceZ = model.Twiss.MuZ[end] * (1 - dpp)};
    }
    const TuneWindow w = DefaultTuneWindow(model);
    graph.UpperRangeLow = w.QxMin;
    graph.UpperRangeHigh = w.QxMax;
    graph.LowerRangeLow = w.QzMin;
    graph.LowerRangeHigh = w.QzMax;
    graph.LastGraph = 9;
    graph.NeedsGraphs = false;
}

/// A view into the middle of the graph at a third of its scales, so that the curves run out of their frames: the
/// middle sixth of the units along the distance, the middle of a survey view, and a tune window from 0 to 2000.
void Zoom(const Model& model, EpsGraph& graph)
{
    const std::string_view code = graph.Code.View();
    if (code == "GQ") {
        graph.UpperRangeLow = graph.LowerRangeLow = 0;
        graph.UpperRangeHigh = graph.LowerRangeHigh = 2000;
        return;
    }
    if (code[0] == 'G' && code[1] >= '1' && code[1] <= '3') {
        // The grid a quarter as wide about the same centre.
        const double spacing = graph.LowerRangeHigh;
        graph.UpperRangeLow -= 3.75 * spacing;
        graph.LowerRangeLow -= 3.75 * spacing;
        graph.UpperRangeHigh /= 4;
        graph.LowerRangeHigh /= 4;
        return;
    }
    const int n = model.Lattice.UnitCount;
    graph.FirstUnit = std::max(1, 5 * n / 12);
    graph.LastUnit = std::max(graph.FirstUnit, 7 * n / 12);
    graph.UpperRangeLow = graph.LowerRangeLow = PathLengthBetweenUnits(model.Lattice, 1, graph.FirstUnit);
    graph.UpperScale /= 3;
    graph.LowerScale /= 3;
    if (code == "DP" || code == "GI" || code == "GJ" || code == "GC") {
        graph.UpperRangeHigh /= 3;
        graph.LowerRangeHigh /= 3;
    }
    graph.WallsShown = true;
}

/// Every body, in colour and in black and white, for a small ring and a real machine, with all its plots, with some
/// off, and zoomed: Ghostscript reads it without error and finds all ink inside the declared box.
TEST(EpsBodies, RunThroughGhostscriptWithTheirInkInsideTheBox)
{
    std::vector<Model> models;
    models.push_back(test::SolvedRing("fodo"));
    if (auto machine = test::SolvedMachine()) models.push_back(std::move(*machine));
    const kesta::test::ScratchFolder folder;
    for (Model& model : models) {
        GraphMemory graphs{model};
        StoreEveryFamily(model, graphs);  // more graphs than the distance bodies have colours for
        for (const Form& form : Forms) {
            for (const bool monochrome : {true, false}) {
                for (const auto& [someOff, zoomed] : {std::pair{false, false}, {true, false}, {false, true}}) {
                    model.Settings.GraphMonochrome = monochrome;
                    EpsGraph graph = AllStored(model, graphs, form.Code, form.Family);
                    graph.UpperScale = form.UpperScale;
                    graph.LowerScale = form.LowerScale;
                    if (form.UpperRange > 0) graph.UpperRangeHigh = form.UpperRange;
                    if (form.LowerRange > 0) graph.LowerRangeHigh = form.LowerRange;
                    if (someOff) {
                        for (const int flag : form.FlagsOff) graph.PlotFlags[flag - 1] = false;
                    }
                    // The closed orbits as computed curves, and with a plot off as readings at the monitors. The
                    // flags are set by hand: either result clears the graphs of the other.
                    model.State.ResultValid[Result::ClosedOrbit] = !someOff;
                    model.State.ResultValid[Result::MeasuredOrbit] = someOff;
                    if (std::string_view(form.Code) == "GQ" || std::string_view(form.Code) == "QP") {
                        PrepareTuneDiagram(model, graph);
                    }
                    if (std::string_view(form.Code) == "GQ" && someOff) {
                        // The window moved down with Scale by 0.6 of its height: the working points lie above it,
                        // where their marks would still be on the page but outside the box.
                        const double height = graph.LowerRangeHigh - graph.LowerRangeLow;
                        graph.LowerRangeLow -= 0.6 * height;
                        graph.LowerRangeHigh -= 0.6 * height;
                    }
                    if (std::string_view(form.Code) == "QP") {
                        // dp/p to ±0.005 across, the tunes ±0.05 about the central run's.
                        const Point tune = WorkingPoints(model).front().Tune;
                        graph.UpperRangeHigh = graph.LowerRangeHigh = 0.005;
                        graph.UpperScale = tune.X + 0.05;
                        graph.UpperScaleLow = tune.X - 0.05;
                        graph.LowerScale = tune.Y + 0.05;
                        graph.LowerScaleLow = tune.Y - 0.05;
                    }
                    if (std::string_view(form.Code) == "GI" || std::string_view(form.Code) == "GJ") {
                        // Scales that hold the largest of the stored tracks, which a real machine's lattice
                        // functions make large or small when normalised.
                        const StoredGraph& largest = graphs[form.Family].back();
                        for (const Plane plane : BothPlanes) {
                            const XYSeries series =
                                form.Code[1] == 'J' ? NormalisedOrbitPhase(largest, plane) : OrbitPhase(largest, plane);
                            double across = 0, up = 0;
                            for (const auto& p : series.Values) {
                                if (!p) continue;
                                across = std::max(across, std::abs(p->X));
                                up = std::max(up, std::abs(p->Y));
                            }
                            const bool h = plane == Plane::Horizontal;
                            (h ? graph.UpperRangeHigh : graph.LowerRangeHigh) = 1.1 * across;
                            (h ? graph.UpperScale : graph.LowerScale) = 1.1 * up;
                        }
                    }
                    if (form.Code[0] == 'G' && form.Code[1] >= '1' && form.Code[1] <= '3') {
                        PrepareSurvey(graphs, graph, !someOff);
                    }
                    if (zoomed) Zoom(model, graph);
                    // The envelopes' longer note, of a track by nonlinear optics, with the zoomed view.
                    model.Orbit.EnvelopeOnTrack = zoomed;
                    model.Orbit.LinearOpticsOrbit = !zoomed;
                    const auto path = folder / "graph.eps";
                    const EpsResult result = WriteGraphEps(graph, path);
                    ASSERT_EQ(result.Outcome, EpsOutcome::Written);
                    const std::string text = ReadWholeFile(path).Bytes;
                    const std::string what = std::string(form.Code) + (monochrome ? " b/w" : " colour") +
                                             (someOff ? " with plots off" : "") + (zoomed ? " zoomed" : "");
                    EXPECT_NE(text.find(form.Text), std::string::npos) << what;
                    EXPECT_EQ(text.find("setrgbcolor") == std::string::npos, monochrome) << what;
                    std::string log;
                    const auto ink = test::GhostscriptInk(path, log);
                    ASSERT_TRUE(ink) << what << "\n" << log;
                    const auto box = test::DeclaredBox(text);
                    ASSERT_TRUE(box) << what;
                    EXPECT_GE(ink->Left, box->Left) << what;
                    EXPECT_GE(ink->Bottom, box->Bottom) << what;
                    EXPECT_LE(ink->Right, box->Right) << what;
                    EXPECT_LE(ink->Top, box->Top) << what;
                    EXPECT_GT(ink->Top - ink->Bottom, 100) << what << ": the graph is drawn";
                }
            }
        }
    }
}

/// Particles spread past the plots' ranges, of each colour and some lost; the same as a single particle's track; and
/// separatrices, over a chamber wider than the real-space square.
void FillParticleViews(Model& model, int unit)
{
    ParticleStore& store = model.Particles;
    store.Reset();
    const std::uint32_t colours[] = {YellowParticle,         ParticleRgb(255, 0, 0),   ParticleRgb(0, 255, 255),
                                     ParticleRgb(0, 255, 0), ParticleRgb(255, 0, 255), ParticleRgb(255, 255, 255),
                                     LostParticleColour,     ParticleRgb(10, 20, 30)};
    for (int i = 1; i <= 64; ++i) {
        // Out to 1.5 times the real ranges below, and further normalised.
        const double a = 0.1 * i, r = i / 64.0 * 1.5;
        const Coordinate h{0.02 * r * std::cos(a), 0.002 * r * std::sin(a)};
        const Coordinate v{0.01 * r * std::sin(1.3 * a), 0.001 * r * std::cos(1.3 * a)};
        store.Append(h, v, {.Colour = colours[i % std::size(colours)]});
        store.BeamParticles[i] = {h, v};
    }
    model.Lattice.ChamberWallsH[unit] = {-0.03, 0.025};
    model.Lattice.ChamberWallsV[unit] = {-0.015, 0.012};
    for (int i = 1; i <= 40; ++i) {
        const double a = 0.15 * i;
        model.Separatrices.SeparatrixPoints1[i] = {0.015 * std::cos(a), 0.0015 * std::sin(a)};
        model.Separatrices.SeparatrixPoints2[i] = {0.01 * std::sin(a), 0.001 * std::cos(a)};
        model.Separatrices.SeparatrixPoints3[i] = {0.005 * std::cos(a), 0.0005 * std::sin(a)};
    }
}

/// The particle views of the tracking windows, real and normalised, of a beam, of one particle's track and of the
/// separatrices, in colour and in black and white: all ink inside the declared box, the texts written after every dot,
/// and each text inside a plot on a cleared background.
TEST(EpsBodies, ParticleViewsKeepTheirInkInsideTheBoxAndTheirTextsOverTheDots)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    constexpr int Unit = 3;
    FillParticleViews(model, Unit);
    const struct {
        const char* Code;
        int PointCount;
        bool Separatrices = false;
        int Titles = 2;  ///< the texts above the plots, on no background
    } views[] = {{"D1", 64, false, 1}, {"PO", 1, false, 1}, {"D2", 64}, {"D3", 64}, {"PM", 64, true}, {"PN", 1}};
    const kesta::test::ScratchFolder folder;
    for (const auto& view : views) {
        for (const bool monochrome : {true, false}) {
            model.Settings.GraphMonochrome = monochrome;
            EpsGraph graph{.Code = view.Code, .Model = &model};
            graph.NeedsGraphs = false;
            graph.LastGraph = Unit;
            graph.PointCount = view.PointCount;
            graph.LastUnit = 64;
            graph.WallsShown = true;
            graph.SeparatrixShown = view.Separatrices;
            graph.SeparatrixCount1 = graph.SeparatrixCount2 = 40;
            const bool normalised = view.Code[1] == '3' || view.Code[1] == 'N';
            graph.UpperRangeHigh = normalised ? 0.004 : 0.02;
            graph.UpperScale = normalised ? 0.004 : 0.002;
            graph.LowerRangeHigh = normalised ? 0.004 : 0.01;
            graph.LowerScale = normalised ? 0.004 : 0.001;
            const std::string what = std::string(view.Code) + (monochrome ? " b/w" : " colour");
            const auto path = folder / "particles.eps";
            ASSERT_EQ(WriteGraphEps(graph, path).Outcome, EpsOutcome::Written) << what;
            const std::string text = ReadWholeFile(path).Bytes;
            EXPECT_TRUE(test::InkWithinDeclaredBox(path, text)) << what;
            const std::size_t lastDot = text.rfind("closepath fill");
            ASSERT_NE(lastDot, std::string::npos) << what;
            EXPECT_GT(text.find(") show"), lastDot) << what;
            int shown = 0, cleared = 0;
            for (std::size_t at = text.find(") show"); at != std::string::npos; at = text.find(") show", at + 1)) {
                ++shown;
            }
            for (std::size_t at = text.find("rectfill"); at != std::string::npos; at = text.find("rectfill", at + 1)) {
                ++cleared;
            }
            EXPECT_EQ(cleared, shown - view.Titles) << what;
            EXPECT_GE(shown, view.Titles + 6) << what;
        }
    }
}

// The chamber of the real-space view is a closed path, so that its first corner is a corner, not two loose line
// ends.
TEST(EpsBodies, TheChamberOfTheRealSpaceViewIsAClosedPath)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    constexpr int Unit = 3;
    FillParticleViews(model, Unit);
    const kesta::test::ScratchFolder folder;
    for (const char shape : {'R', 'E', 'S'}) {
        model.Lattice.ApertureShape[Unit] = shape;
        EpsGraph graph{.Code = "D1", .Model = &model};
        graph.NeedsGraphs = false;
        graph.LastGraph = Unit;
        graph.PointCount = 64;
        graph.LastUnit = 64;
        graph.WallsShown = true;
        graph.UpperRangeHigh = graph.LowerRangeHigh = 0.04;
        const auto path = folder / "chamber.eps";
        ASSERT_EQ(WriteGraphEps(graph, path).Outcome, EpsOutcome::Written);
        std::string log;
        const auto strokes = test::GhostscriptStrokes(path, log);
        ASSERT_TRUE(strokes) << log;
        // Every path of more than a line is the chamber's.
        int outlines = 0;
        for (const test::InkStroke& stroke : *strokes) {
            if (stroke.Points <= 2) continue;
            ++outlines;
            EXPECT_TRUE(stroke.Closed) << shape << " from " << stroke.X << " " << stroke.Y;
            EXPECT_GE(stroke.Points, shape == 'R' ? 4 : 64) << shape;
        }
        EXPECT_EQ(outlines, 1) << shape;
        if (shape == 'R') {
            // The inner lower corner: (-0.03, -0.015) m at 220 / 0.04 points per metre about (220, 220).
            EXPECT_EQ(strokes->back().X, 220 - 165) << "the outline starts at its inner lower corner";
            EXPECT_EQ(strokes->back().Y, 220 - 83);
        }
    }
}

// The legend of the colour envelopes was black beside blue curves: its lines take the colour of the first curves.
TEST(EnvelopeEps, TheLegendLinesAreInTheColourOfTheFirstCurves)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    StoreEveryFamily(model, graphs);
    const kesta::test::ScratchFolder folder;
    for (const bool monochrome : {false, true}) {
        model.Settings.GraphMonochrome = monochrome;
        for (const bool lowerShown : {true, false}) {
            EpsGraph graph = AllStored(model, graphs, "GE", GraphFamily::Envelopes);
            graph.UpperScale = graph.LowerScale = 0.05;
            graph.PlotFlags[1] = lowerShown;
            const int row = lowerShown ? -21 : 199;
            const auto path = folder / "envelope.eps";
            ASSERT_EQ(WriteGraphEps(graph, path).Outcome, EpsOutcome::Written);
            std::string log;
            const auto strokes = test::GhostscriptStrokes(path, log);
            ASSERT_TRUE(strokes) << log;
            const auto sample = [&](double x) {
                return std::ranges::find_if(
                    *strokes, [&](const test::InkStroke& s) { return s.X == x && s.Y == row && s.Points == 2; });
            };
            const auto betatron = sample(142), momentum = sample(338);
            ASSERT_NE(betatron, strokes->end());
            ASSERT_NE(momentum, strokes->end());
            ASSERT_NE(momentum + 1, strokes->end());
            const test::InkStroke& curve = *(momentum + 1);  // the first curve follows the legend
            for (const auto& line : {*betatron, *momentum}) {
                EXPECT_EQ(line.Red, curve.Red) << monochrome << lowerShown;
                EXPECT_EQ(line.Green, curve.Green) << monochrome << lowerShown;
                EXPECT_EQ(line.Blue, curve.Blue) << monochrome << lowerShown;
            }
            EXPECT_EQ(curve.Red + curve.Green + curve.Blue > 0, !monochrome);
        }
    }
}

/// The steps of the file's paths, from each point to the next.
struct Segment {
    int X1, Y1, X2, Y2;
};
std::vector<Segment> Segments(const std::string& eps)
{
    // Each path "x y moveto", any "x y lineto", then "x y lineto stroke", as steps from point to point.
    std::vector<Segment> segments;
    static const std::regex point(R"((-?\d+) (-?\d+) (moveto|lineto|lineto stroke)\r\n)");
    bool open = false;  // a path is under way, from (x, y)
    int x = 0, y = 0;
    for (auto it = std::sregex_iterator(eps.begin(), eps.end(), point); it != std::sregex_iterator(); ++it) {
        const int ax = std::stoi((*it)[1]), ay = std::stoi((*it)[2]);
        const std::string op = (*it)[3];
        if (op != "moveto" && open) segments.push_back({x, y, ax, ay});
        open = op != "lineto stroke";
        x = ax;
        y = ay;
    }
    return segments;
}

/// The paths of the file with the numbers in the form of reals, as the curves of stored graphs are written: the points
/// of each "moveto", any "lineto", then "lineto stroke".
std::vector<std::vector<Point>> RealPaths(const std::string& eps)
{
    std::vector<std::vector<Point>> paths;
    static const std::regex point(R"(^ *(\S+) +(\S+) (moveto|lineto|lineto stroke)$)");
    std::istringstream lines(eps);
    bool open = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (!std::regex_match(line, m, point)) continue;
        const auto x = ParseReal(m[1].str()), y = ParseReal(m[2].str());
        if (!x || !y) continue;
        if (m[3] == "moveto" || !open) paths.emplace_back();
        paths.back().push_back({*x, *y});
        open = m[3] != "lineto stroke";
    }
    return paths;
}

/// The same as steps from point to point.
struct RealSegment {
    double X1, Y1, X2, Y2;
};
std::vector<RealSegment> RealSegments(const std::string& eps)
{
    std::vector<RealSegment> segments;
    for (const std::vector<Point>& path : RealPaths(eps)) {
        for (std::size_t k = 1; k < path.size(); ++k) {
            segments.push_back({path[k - 1].X, path[k - 1].Y, path[k].X, path[k].Y});
        }
    }
    return segments;
}

/// One long unit from a waist of β0 in both planes, its curve in the file against the closed form β(s): each point
/// of the file within half a point of it (the rounding to whole points), and each step short enough that its middle
/// is too, so that the curve is no chord. The points are thinned, but not below one a point across.
struct ClosedForm {
    const char* What;
    Unit Element;
    double Scale;  ///< of the upper plot [m]
    double (*BetaX)(double s), (*BetaZ)(double s);
    Kick GradientError{};  ///< a quadrupole kick of the kick memory, a thin lens at the unit's entry [1/m]
};

constexpr double Waist = 2;
constexpr double QuadLength = 3, QuadGradient = 0.12;  // [m], [1/m²]: a horizontally defocusing quadrupole
constexpr Kick QuadError{0.3, -0.2};                   // [1/m]

double DriftBeta(double s)
{
    return Waist + s * s / Waist;
}

/// y'' + k y = 0 from a waist of β0 behind a thin lens y' += h·y: with C and S the cosine-like and sine-like
/// solutions, β = β0 (C + h S)² + S²/β0.
double LensedBeta(double k, double h, double s, double beta0 = Waist)
{
    const double r = std::sqrt(std::abs(k)), phase = r * s;
    const double c = k > 0 ? std::cos(phase) : std::cosh(phase), sn = (k > 0 ? std::sin(phase) : std::sinh(phase)) / r;
    return beta0 * (c + h * sn) * (c + h * sn) + sn * sn / beta0;
}

double FocusedBeta(double k, double s, double beta0 = Waist)
{
    return LensedBeta(k, 0, s, beta0);
}

TEST(TwissEps, ALongUnitFromAWaistFollowsTheClosedForm)
{
    const ClosedForm forms[] = {
        {"10 m drift", kesta::test::Drift("D", 10), 60, DriftBeta, DriftBeta},
        {"thick quadrupole", kesta::test::Quadrupole("Q", QuadLength, QuadGradient), 10,
         [](double s) { return FocusedBeta(-QuadGradient, s); }, [](double s) { return FocusedBeta(QuadGradient, s); }},
        {"quadrupole with a gradient error", kesta::test::Quadrupole("Q", QuadLength, QuadGradient), 10,
         [](double s) { return LensedBeta(-QuadGradient, QuadError.H, s); },
         [](double s) { return LensedBeta(QuadGradient, QuadError.V, s); }, QuadError},
    };
    for (const ClosedForm& form : forms) {
        Model model = kesta::test::ModelOf({form.Element});
        GraphMemory graphs{model};
        model.Start.TwissStartValues = TwissPoint{.BetaX = Waist, .AlphaX = 0, .BetaZ = Waist, .AlphaZ = 0};
        kesta::test::ComputeLineOptics(model);
        SetMode(model.State, Mode::Line);
        if (form.GradientError.H != 0) {
            model.Orbit.KickArray[1] = form.GradientError;
            model.State.ResultValid[Result::QuadrupoleKicks] = true;
            AddGradientErrorLenses(model);
            ASSERT_EQ(PropagateTwiss(model, Study::Line), Status::Ok);
        }
        StoreTwiss(model, graphs);
        EpsGraph graph = AllStored(model, graphs, "GT", GraphFamily::Twiss);
        graph.UpperScale = form.Scale;
        graph.LowerScale = 1;
        const double length = form.Element.UnitLength, perMetre = 220 / form.Scale;
        // The file draws the vertical plane first.
        const std::vector<Segment> segments = Segments(ComposeGraphEps(graph).value());
        std::vector<Segment> curve;
        for (const Segment& s : segments) {
            // Not the grid, whose lines run across the whole frame or upright, nor the sketch's outline back.
            if (s.Y1 > 220 && s.Y2 > 220 && s.X2 > s.X1 && s.X2 - s.X1 < 440) curve.push_back(s);
        }
        int points = 0;
        for (const Segment& s : curve) {
            const bool vertical = &s - curve.data() < std::ssize(curve) / 2;
            const auto beta = vertical ? form.BetaZ : form.BetaX;
            const auto height = [&](double x) { return 220 + perMetre * beta(length * x / 440); };
            EXPECT_NEAR(s.Y1, height(s.X1), 0.5) << form.What << " at x " << s.X1;
            EXPECT_NEAR(s.Y2, height(s.X2), 0.5) << form.What << " at x " << s.X2;
            EXPECT_NEAR((s.Y1 + s.Y2) / 2.0, height((s.X1 + s.X2) / 2.0), 0.5) << form.What << " at x " << s.X1;
            ++points;
        }
        // Both planes, a step about every point across: far more than the one chord of the unit in each.
        EXPECT_GE(points, 2 * 300) << form.What;
        EXPECT_LE(points, 2 * 2 * 440) << form.What;
    }
}

/// The points of the file's paths that lie on a curve inside the plot above the zero line `base`, higher than `above`:
/// not the grid, whose lines run across the whole frame or upright, nor the sketch of the units.
std::vector<Segment> CurveAbove(const std::string& eps, int base, int above, int top)
{
    std::vector<Segment> curve;
    for (const Segment& s : Segments(eps)) {
        const bool inside = std::min(s.Y1, s.Y2) > base + above && std::max(s.Y1, s.Y2) <= top;
        if (inside && s.X2 > s.X1 && s.X2 - s.X1 < 40) curve.push_back(s);
    }
    return curve;
}

constexpr double Tilt = 0.5, FlatX = 6, FlatZ = 1.5;  // [rad], the βs of a flat beam's waist [m]

/// cos²θ βx + sin²θ βz for θ the tilt.
double Tilted(double betaX, double betaZ)
{
    const double c = std::cos(Tilt), s = std::sin(Tilt);
    return c * c * betaX + s * s * betaZ;
}

/// A beam from a waist through a unit that couples the planes: the envelope in the file against the closed form of
/// its width, each point and each step's middle within half a point. In a solenoid the beam turns about the axis at
/// half the rate of the helix and is focused by (Bs/2Bρ)² in that turning frame, where a round beam stays round: its
/// width squared is ε times β in that frame. A skew quadrupole focuses one diagonal and defocuses the other: the width
/// squared is ε times the mean of the two βs. A rotation plane by θ at the entry of an upright unit mixes the planes of
/// a flat beam before it: the width squared is ε (cos²θ β(βx0) + sin²θ β(βz0)), each β carried through the unit's
/// horizontal focusing.
TEST(EnvelopeEps, ABeamThroughACouplingUnitFollowsTheClosedForm)
{
    constexpr double Field = 1.2, Skew = 0.3;  // Bs/Bρ [1/m], [1/m²]
    Unit solenoid = kesta::test::Drift("S", 4);
    solenoid.UnitType = TypeKeyword{UnitKind::Solenoid};
    solenoid.SolenoidStrength = Field;
    Unit skew = kesta::test::Drift("K", 2.5);
    skew.UnitType = TypeKeyword{UnitKind::SkewQuadrupole};
    skew.SkewQuadStrength = Skew;
    const struct {
        const char* What;
        Unit Element;
        double Beta0X, Beta0Z, Scale;     ///< [m] at the waist, of the upper plot
        double (*BetaSquared)(double s);  ///< the width squared over ε [m]
        double Rotation = 0;              ///< [rad] at the unit's entry
    } forms[] = {
        {"solenoid", solenoid, 6, 6, 2.5e-3, [](double s) { return FocusedBeta(Field * Field / 4, s, 6); }},
        {"skew quadrupole", skew, 1, 1, 3.5e-3,
         [](double s) { return (FocusedBeta(Skew, s, 1) + FocusedBeta(-Skew, s, 1)) / 2; }},
        {"drift behind a rotation plane", kesta::test::Drift("D", 8), FlatX, FlatZ, 6e-3,
         [](double s) { return Tilted(FlatX + s * s / FlatX, FlatZ + s * s / FlatZ); }, Tilt},
        {"quadrupole behind a rotation plane", kesta::test::Quadrupole("Q", QuadLength, QuadGradient), FlatX, FlatZ,
         5e-3,
         [](double s) { return Tilted(FocusedBeta(-QuadGradient, s, FlatX), FocusedBeta(-QuadGradient, s, FlatZ)); },
         Tilt},
    };
    for (const auto& form : forms) {
        Model model = kesta::test::ModelOf({form.Element});
        GraphMemory graphs{model};
        model.Start.TwissStartValues = TwissPoint{.BetaX = form.Beta0X, .AlphaX = 0, .BetaZ = form.Beta0Z, .AlphaZ = 0};
        kesta::test::ComputeLineOptics(model);
        SetMode(model.State, Mode::Line);
        if (form.Rotation != 0) {
            model.Tables.RotationPlaneTable[1] = {.UnitIndex = 1, .TiltAngle = form.Rotation};
            model.Options.RotationPlanesOn = true;
            PropagateCoupledDispersion(model, 1, model.Lattice.UnitCount);
        } else {
            model.Options.CoupledOpticsOn = true;
        }
        model.Beam.EmittanceH = model.Beam.EmittanceV = 1;  // [π mm mrad]
        model.Beam.EnvelopeSigmasH = model.Beam.EnvelopeSigmasV = 1;
        model.Beam.MomentumSpread = 0;
        PropagateSigmaMatrixFromTwiss(model);
        StoredGraph envelope = CaptureGraph(model, GraphFamily::Envelopes, model.Lattice.EndSlot());
        PutEnvelopeCentres(envelope, model);
        KeepUnitInteriors(envelope, model, GraphFamily::Envelopes);
        StoreGraph(graphs, GraphFamily::Envelopes, 1, std::move(envelope));
        EpsGraph graph = AllStored(model, graphs, "GE", GraphFamily::Envelopes);
        graph.UpperScale = graph.LowerScale = form.Scale;
        const DistanceAxis axis = MakeDistanceAxis(model.Lattice, 1, 1, 0);
        const PlotFrame frame = EpsUpperFrame(axis, graph.UpperScale, false);
        const double length = form.Element.UnitLength;
        const auto height = [&](double x) {
            const double s = length * x / frame.Width;
            return frame.Map(s, 1e-3 * std::sqrt(form.BetaSquared(s)))->Y;
        };
        // The upper edge of the horizontal envelope, above the sketch of the unit.
        const std::vector<Segment> curve =
            CurveAbove(ComposeGraphEps(graph).value(), static_cast<int>(frame.Base), 15, 400);
        for (const Segment& s : curve) {
            if (s.X1 == 0 && form.Rotation != 0) {
                // The unit's entry shows the width before the rotation plane, as the table does; the curve steps
                // from it to the turned beam.
                EXPECT_NEAR(s.Y1, frame.Map(0, 1e-3 * std::sqrt(form.Beta0X))->Y, 0.5) << form.What << " at the entry";
            } else {
                EXPECT_NEAR(s.Y1, height(s.X1), 0.5) << form.What << " at x " << s.X1;
                EXPECT_NEAR((s.Y1 + s.Y2) / 2.0, height((s.X1 + s.X2) / 2.0), 0.5) << form.What << " at x " << s.X1;
            }
            EXPECT_NEAR(s.Y2, height(s.X2), 0.5) << form.What << " at x " << s.X2;
        }
        EXPECT_GE(std::ssize(curve), 300) << form.What << ": a step about every point across";
    }
}

/// The bound that spares a look inside a unit when a window opens holds wherever the curve is followed, in every
/// quadrupole and bend of a ring with combined-function magnets and pole faces, for β and the dispersion alike.
TEST(TwissSeries, NoPointInsideAUnitExceedsItsBound)
{
    for (const char* example : {"dba", "combfunc", "rbend"}) {
        Model model = test::SolvedRing(example);
        GraphMemory graphs{model};
        StoreTwiss(model, graphs);
        const StoredGraph& graph = graphs[GraphFamily::Twiss].back();
        int bounded = 0;
        for (const Plane plane : BothPlanes) {
            for (const auto value : {&PlaneFunctions::Beta, &PlaneFunctions::D}) {
                const Series series = TwissSeries(graph, plane, value);
                for (int i = 1; i <= model.Lattice.UnitCount; ++i) {
                    const double bound = series.BoundInside(i);
                    if (!std::isfinite(bound)) continue;
                    ++bounded;
                    for (int j = 1; j < 20; ++j) {
                        const auto v = series.Inside(i, j / 20.0);
                        if (v) {
                            EXPECT_LE(std::abs(*v), bound * (1 + 1e-12)) << example << " unit " << i;
                        }
                    }
                }
            }
        }
        EXPECT_GT(bounded, 20) << example;
    }
}

/// A graph draws from what it keeps: once the model's optics and matrices have gone, as after a change of mode, the
/// stored graph draws the same curves inside its units.
TEST(TwissEps, AStoredGraphDrawsTheSameInsideItsUnitsWhenTheModelHasMovedOn)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    StoreTwiss(model, graphs);
    const EpsGraph graph = AllStored(model, graphs, "GT", GraphFamily::Twiss);
    EpsGraph phase = AllStored(model, graphs, "DP", GraphFamily::Twiss);
    phase.UpperRangeHigh = phase.UpperScale = phase.LowerRangeHigh = phase.LowerScale = 0.8;  // [√m]
    const std::string before = *ComposeGraphEps(graph), phaseBefore = *ComposeGraphEps(phase);
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        model.UnitMatrix[k] = Matrix6::Identity();
        model.Twiss.BetaX[k] = model.Twiss.BetaZ[k] = 1;
        model.Twiss.Dx[k] = 0;
    }
    EXPECT_EQ(*ComposeGraphEps(graph), before);
    EXPECT_EQ(*ComposeGraphEps(phase), phaseBefore);
    // And it was drawn inside its units, not from point to point.
    EXPECT_GT(Segments(before).size(), 4u * model.Lattice.UnitCount);
    const std::size_t curves = phaseBefore.find("clip newpath"), end = phaseBefore.find("grestore", curves);
    // A chord for each unit, in the one plane with a dispersion, would be no more steps than units.
    EXPECT_GT(RealSegments(phaseBefore.substr(curves, end - curves)).size(), 1u * model.Lattice.UnitCount);
}

/// Values that are not finite, or absurdly large, never reach the interpreter: the points are left out or brought
/// within reach, and the file still runs.
/// An axis label that its decimals would show as zero reads as itself, with its sign, as on the screen; others keep
/// their decimals in their width.
TEST(EpsNumbers, ShowSmallValuesAndTheirSigns)
{
    struct Case {
        double Value;
        int Width, Decimals;
    };
    for (const Case c : {Case{5e-15, 9, 4}, Case{-5e-15, 9, 4}, Case{-3e-6, 8, 4}, Case{0.08, 8, 4}, Case{-40, 9, 4}}) {
        const std::string text = EpsNumber(c.Value, c.Width, c.Decimals);
        EXPECT_EQ(std::ssize(text), c.Width) << text;
        const std::optional<double> back = ParseReal(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_NEAR(*back, c.Value, std::abs(c.Value) * 0.05) << text;
    }
    EXPECT_EQ(EpsNumber(0.08, 8, 4), "  0.0800");
}

TEST(TwissEps, SkipsWhatIsNotFiniteAndClampsWhatIsFar)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    model.Twiss.BetaX[3] = NAN;
    model.Twiss.BetaZ[4] = 1e300;
    model.Twiss.Dx[5] = -INFINITY;
    StoreTwiss(model, graphs);
    const EpsGraph graph = AllStored(model, graphs, "GT", GraphFamily::Twiss);
    const std::string eps = *ComposeGraphEps(graph);
    EXPECT_EQ(eps.find("nan"), std::string::npos);
    EXPECT_EQ(eps.find("inf"), std::string::npos);
    const kesta::test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "far.eps", eps), IoResult::Ok);
    std::string log;
    EXPECT_TRUE(test::GhostscriptInk(folder / "far.eps", log)) << log;
}

/// A closed-orbit file draws the closed orbits it is given, though a trajectory is in memory too: a flat orbit at
/// 3 mm lies at y 308 + 66 in the upper plot, a trajectory at −3 mm would lie at 242.
TEST(OrbitEps, DrawsTheClosedOrbitWhileATrajectoryExists)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    const int end = model.Lattice.EndSlot();
    for (int i = 1; i <= end; ++i) model.Orbit.OrbitX[i] = {-0.003, 0};
    StoreGraph(graphs, GraphFamily::Trajectories, 1, CaptureGraph(model, GraphFamily::Trajectories, end));
    for (int i = 1; i <= end; ++i) model.Orbit.OrbitX[i] = {0.003, 0};
    StoreGraph(graphs, GraphFamily::ClosedOrbits, 1, CaptureGraph(model, GraphFamily::ClosedOrbits, end));
    SetResultValid(model, Result::Trajectory);
    SetResultValid(model, Result::ClosedOrbit);
    EpsGraph graph = AllStored(model, graphs, "GO", GraphFamily::ClosedOrbits);
    graph.UpperScale = graph.LowerScale = 0.004;
    const std::string eps = *ComposeGraphEps(graph);
    int atOrbit = 0, atTrajectory = 0;
    for (const Segment& s : Segments(eps)) {
        if (s.Y1 != s.Y2 || s.X1 == s.X2) continue;
        atOrbit += s.Y1 == 374;
        atTrajectory += s.Y1 == 242;
    }
    EXPECT_GT(atOrbit, model.Lattice.UnitCount / 2);  // every unit of some length
    EXPECT_EQ(atTrajectory, 0);
    EXPECT_NE(eps.find("(Horizontal closed orbit [m] versus distance [m]) show"), std::string::npos);
}

TEST(EpsWriter, FailsWithoutTouchingTheFileForACodeWithoutEpsOrAMissingGraph)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    StoreTwiss(model, graphs);
    const kesta::test::ScratchFolder folder;
    const auto path = folder / "kept.eps";
    ASSERT_EQ(WriteWholeFile(path, "old"), IoResult::Ok);

    EpsGraph unlisted = AllStored(model, graphs, "ZZ", GraphFamily::Twiss);
    EXPECT_EQ(WriteGraphEps(unlisted, path).Outcome, EpsOutcome::NoEpsForm);
    EpsGraph missing = AllStored(model, graphs, "GT", GraphFamily::Twiss);
    missing.Graphs.back() = nullptr;
    EXPECT_EQ(WriteGraphEps(missing, path).Outcome, EpsOutcome::GraphMissing);
    EpsGraph none = AllStored(model, graphs, "GT", GraphFamily::Envelopes);
    EXPECT_EQ(WriteGraphEps(none, path).Outcome, EpsOutcome::GraphMissing);
    EXPECT_EQ(WriteGraphEps(AllStored(model, graphs, "GO", GraphFamily::ClosedOrbits), path).Outcome,
              EpsOutcome::GraphMissing);
    EXPECT_EQ(ReadWholeFile(path).Bytes, "old");

    EXPECT_EQ(WriteGraphEps(AllStored(model, graphs, "GT", GraphFamily::Twiss), "/dev/full").Outcome,
              EpsOutcome::WriteFailed);
}

TEST(EpsWriter, FramesEveryFileAlikeAndEscapesItsTexts)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    StoreTwiss(model, graphs);
    EpsGraph graph = AllStored(model, graphs, "TE", GraphFamily::Twiss);
    graph.PlotFlags[2] = false;
    const std::string eps = *ComposeGraphEps(graph);
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 60 300 520 570\r\n%%EndComments\r\nnewpath\r\n"
                        "/Helvetica findfont 11 scalefont setfont\r\n70 110 translate\r\n",
                        0),
              0U);
    EXPECT_TRUE(eps.ends_with("showpage\r\n%%EOF\r\n"));
    EXPECT_EQ(eps.find("Dispersion"), std::string::npos);

    EpsDocument document;
    document.Label(1, 2, "a (b) c\\");
    EXPECT_EQ(document.Text(), "1 2 moveto\r\n(a \\(b\\) c\\\\) show\r\n");
}

/// The two ends of the distance axis show the same decimals, as many as the longer distance leaves in 6 characters,
/// in the Twiss plot and in the plots of two planes.
TEST(EpsWriter, WritesBothEndsOfTheDistanceAxisInOneFormat)
{
    const struct {
        Model (*Lattice)();
        const char *First, *Last;
    } cases[] = {{[] { return test::SolvedRing("fodo"); }, "(  0.00) show", "(160.00) show"},
                 {[] { return test::DriftFromWaist(5, 5, 2); }, "( 0.000) show", "( 5.000) show"}};
    for (const auto& c : cases) {
        Model model = c.Lattice();
        GraphMemory graphs{model};
        StoreTwiss(model, graphs);
        for (const char* code : {"GT", "DC"}) {
            const std::string eps = *ComposeGraphEps(AllStored(model, graphs, code, GraphFamily::Twiss));
            EXPECT_NE(eps.find(c.First), std::string::npos) << code << " " << c.First;
            EXPECT_NE(eps.find(c.Last), std::string::npos) << code << " " << c.Last;
        }
    }
}

/// The outline of a ring in its plan view ends where it began, in the file's own whole points.
/// A free betatron oscillation, normalised, runs round a circle of its amplitude: every end of every segment of
/// The resonance lines of the tune diagram grow heavier towards the low orders: 0 from order 9, 1 from order 4 and
/// 2 from order 2, each width written before the colour of the first order that it serves.
TEST(TuneEps, WidensTheResonanceLinesBeforeOrdersFourAndTwo)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    StoreTwiss(model, graphs);
    model.Settings.GraphMonochrome = false;
    EpsGraph graph = AllStored(model, graphs, "GQ", GraphFamily::Twiss);
    PrepareTuneDiagram(model, graph);
    const std::string eps = *ComposeGraphEps(graph);
    const std::size_t from = eps.find("(tune) show"), to = eps.find("gsave", from);
    ASSERT_NE(from, std::string::npos);
    std::vector<std::string> widthsAndColours;
    std::istringstream lines(eps.substr(from, to - from));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.ends_with("setlinewidth") || line.ends_with("setrgbcolor")) widthsAndColours.push_back(line);
    }
    const std::vector<std::string> expected{
        "0 setlinewidth",    "0 1 1 setrgbcolor", "0 1 1 setrgbcolor", "0 1 1 setrgbcolor", "1 0 1 setrgbcolor",
        "1 0 1 setrgbcolor", "1 setlinewidth",    "1 0 1 setrgbcolor", "1 0 0 setrgbcolor", "2 setlinewidth",
        "0 1 0 setrgbcolor", "1 0 0 setrgbcolor", "1 0 0 setrgbcolor"};
    EXPECT_EQ(widthsAndColours, expected);
}

/// Scaled to Qx 4.22999-4.23001 the tune diagram labelled both ends "4.2300", and a tune axis of 24.229999-24.230001
/// against dp/p "24.23000" twice: the ends read apart, the longer vertical ones still left of the diagram's frame and
/// of the name "Qh", which begins at 110 beside the axis.
TEST(TuneEps, TheEndsOfANarrowWindowReadApartOutsideTheFrame)
{
    Model model = test::SolvedRing("fodo");
    GraphMemory graphs{model};
    StoreTwiss(model, graphs);
    EpsGraph diagram = AllStored(model, graphs, "GQ", GraphFamily::Twiss);
    PrepareTuneDiagram(model, diagram);
    diagram.UpperRangeLow = 4.22999;
    diagram.UpperRangeHigh = 4.23001;
    diagram.LowerRangeLow = 12.49999;
    diagram.LowerRangeHigh = 12.50001;
    const EpsGraph againstMomentum{.Code = "QP",
                                   .Model = &model,
                                   .UpperScale = 24.230001,
                                   .LowerScale = 3.5,
                                   .UpperScaleLow = 24.229999,
                                   .LowerScaleLow = 3.0,
                                   .UpperRangeHigh = 0.01,
                                   .LowerRangeHigh = 0.01,
                                   .NeedsGraphs = false};
    const struct {
        const EpsGraph& Graph;
        std::vector<std::string> Across, Up;  ///< below the frame; left of it (the diagram) or beside its axis
        double UpEnd;                         ///< what stands right of the numbers up
    } cases[] = {{diagram, {"4.22999", "4.23001"}, {"12.49999", "12.50001"}, 0},
                 {againstMomentum, {"-0.010000", "0.010000"}, {"24.230001", "24.229999"}, 110}};
    const kesta::test::ScratchFolder folder;
    for (const auto& c : cases) {
        const auto path = folder / "tunes.eps";
        ASSERT_EQ(WriteWholeFile(path, *ComposeGraphEps(c.Graph)), IoResult::Ok);
        std::string log;
        const auto texts = test::GhostscriptTexts(path, log);
        ASSERT_TRUE(texts) << log;
        const auto shown = [&](const std::string& wanted) {
            const auto at = std::ranges::find(*texts, wanted, &test::InkText::Text);
            return at == texts->end() ? std::nullopt : std::optional{*at};
        };
        for (const std::string& end : c.Across) EXPECT_TRUE(shown(end)) << end;
        for (const std::string& end : c.Up) {
            const auto text = shown(end);
            ASSERT_TRUE(text) << end;
            EXPECT_LT(text->Right, c.UpEnd) << end;
        }
    }
}

/// both plots, parsed back, lies on it within the rounding to whole points (half a point each way).
TEST(PairedEps, ANormalisedBetatronOscillationIsACircle)
{
    for (const char* ring : {"fodo", "dba"}) {
        Model model = test::SolvedRing(ring);
        GraphMemory graphs{model};
        constexpr double ax = 0.002, az = 0.001;
        PutBetatronOscillation(model, ax, az);
        StoreGraph(graphs, GraphFamily::Trajectories, 1, CaptureTrajectory(model, model.Lattice.EndSlot()));
        EpsGraph graph = AllStored(model, graphs, "GJ", GraphFamily::Trajectories);
        graph.UpperRangeHigh = graph.UpperScale = 1.25 * ax;
        graph.LowerRangeHigh = graph.LowerScale = 1.25 * az;
        const std::string eps = *ComposeGraphEps(graph);
        int checked = 0;
        const std::size_t curves = eps.find("gsave");  // the grid and labels come first
        ASSERT_NE(curves, std::string::npos);
        for (const RealSegment& s : RealSegments(eps.substr(curves))) {
            const double cx = s.X1 > 220 ? 336 : 105;
            for (const auto& [x, y] : {std::pair{s.X1, s.Y1}, std::pair{s.X2, s.Y2}}) {
                const double r = std::hypot(x - cx, y - 105);
                EXPECT_NEAR(r, 105 / 1.25, std::sqrt(0.5)) << ring << " at " << x << " " << y;
                ++checked;
            }
        }
        EXPECT_GE(checked, 2 * model.Lattice.UnitCount) << ring;
    }
}

/// y'' + k y = 0 through s [m]: the matrix from (y, y') at the entry.
PlaneMatrix UniformFocusing(double k, double s)
{
    const double r = std::sqrt(std::abs(k)), phase = r * s;
    if (k == 0) return {.R12 = s};
    if (k > 0)
        return {
            .R11 = std::cos(phase), .R12 = std::sin(phase) / r, .R21 = -r * std::sin(phase), .R22 = std::cos(phase)};
    return {.R11 = std::cosh(phase), .R12 = std::sinh(phase) / r, .R21 = r * std::sinh(phase), .R22 = std::cosh(phase)};
}

/// A unit from a waist of β0, its phase-space curve in the horizontal plot of the file against the closed form: each
/// point within half a point of it each way (the rounding to whole points), and each step's middle within a point
/// (that rounding, and the half point by which a chord may leave the arc). In real coordinates (y, y') moves through
/// the unit's matrix, on an ellipse in a quadrupole; normalised, (y/√β, (αy + βy′)/√β) takes the lattice functions
/// that the same matrix carries from the waist, and turns on a circle, in a drift from a narrow waist by almost a
/// quarter turn within its first metre. The dispersion without a source moves as a track does.
TEST(PairedEps, APhaseSpaceCurveThroughAUnitFollowsTheClosedForm)
{
    constexpr double Focusing = 0.5, Length = 3;  // [1/m²] horizontally, [m]
    const Unit drift = kesta::test::Drift("D", 10), quadrupole = kesta::test::Quadrupole("Q", Length, -Focusing);
    const struct {
        const char* What;
        ActionText Code;
        Unit Element;
        double K;          ///< the horizontal focusing [1/m²]
        double Beta0;      ///< [m] at the waist
        Coordinate Start;  ///< the track's, or the dispersion's, at the entry
    } forms[] = {
        {"normalised track through a drift from a narrow waist", "GJ", drift, 0, 0.05, {1e-3, 0}},
        {"normalised track through a quadrupole", "GJ", quadrupole, Focusing, 2, {1e-3, 3e-4}},
        {"track through a quadrupole", "GI", quadrupole, Focusing, 2, {1e-3, 3e-4}},
        {"normalised dispersion through a drift from a narrow waist", "DP", drift, 0, 0.05, {0.3, 0.02}},
        {"normalised dispersion through a quadrupole", "DP", quadrupole, Focusing, 2, {0.3, 0.02}},
    };
    for (const auto& form : forms) {
        Model model = kesta::test::ModelOf({form.Element});
        GraphMemory graphs{model};
        const bool dispersion = form.Code == ActionText{"DP"};
        model.Start.TwissStartValues = TwissPoint{.BetaX = form.Beta0, .AlphaX = 0, .BetaZ = form.Beta0, .AlphaZ = 0};
        if (dispersion) {
            model.Start.TwissStartValues.Dx = form.Start.Position;
            model.Start.TwissStartValues.DDx = form.Start.Angle;
        }
        kesta::test::ComputeLineOptics(model);
        SetMode(model.State, Mode::Line);
        const GraphFamily family = dispersion ? GraphFamily::Twiss : GraphFamily::Trajectories;
        if (dispersion) {
            StoreTwiss(model, graphs);
        } else {
            model.Orbit.TrajectoryStartUnit = 1;
            model.Orbit.OrbitX[1] = form.Start;
            model.Orbit.OrbitZ[1] = {1e-3, 0};
            ASSERT_EQ(RunTracking(model).Refusal, TrackingRefusal::None) << form.What;
            StoredGraph track = CaptureTrajectory(model, model.Lattice.EndSlot());
            KeepUnitInteriors(track, model, family);
            StoreGraph(graphs, family, 1, std::move(track));
        }
        // The closed form, finely along the unit, most finely near the waist at its entry.
        const bool normalised = form.Code != ActionText{"GI"};
        std::vector<Point> closed;
        double across = 0, up = 0;
        for (int j = 0; j <= 20000; ++j) {
            const PlaneMatrix m = UniformFocusing(form.K, form.Element.UnitLength * std::pow(j / 20000.0, 3));
            const double y = m.R11 * form.Start.Position + m.R12 * form.Start.Angle;
            const double slope = m.R21 * form.Start.Position + m.R22 * form.Start.Angle;
            const double beta = form.Beta0 * m.R11 * m.R11 + m.R12 * m.R12 / form.Beta0;
            const double alpha = -(form.Beta0 * m.R11 * m.R21 + m.R12 * m.R22 / form.Beta0);
            const Point p =
                normalised ? Point{y / std::sqrt(beta), (alpha * y + beta * slope) / std::sqrt(beta)} : Point{y, slope};
            closed.push_back(p);
            across = std::max(across, std::abs(p.X));
            up = std::max(up, std::abs(p.Y));
        }
        EpsGraph graph = AllStored(model, graphs, form.Code, family);
        graph.UpperRangeHigh = graph.LowerRangeHigh = 1.25 * across;
        graph.UpperScale = graph.LowerScale = 1.25 * up;
        for (Point& p : closed) p = {105 + 105 * p.X / graph.UpperRangeHigh, 105 + 105 * p.Y / graph.UpperScale};
        // How far a point of the page lies from the closed form, each way and straight.
        const auto apart = [&](Point q, bool eachWay) {
            double nearest = INFINITY;
            for (const Point& p : closed) {
                const double dx = std::abs(p.X - q.X), dy = std::abs(p.Y - q.Y);
                nearest = std::min(nearest, eachWay ? std::max(dx, dy) : std::hypot(dx, dy));
            }
            return nearest;
        };
        const std::string eps = *ComposeGraphEps(graph);
        // The curves, inside the squares' clip; the grid comes before them and the labels after.
        const std::size_t curves = eps.find("clip newpath"), end = eps.find("grestore", curves);
        ASSERT_NE(end, std::string::npos);
        int points = 0;
        for (const std::vector<Point>& path : RealPaths(eps.substr(curves, end - curves))) {
            if (path.front().X > 220) continue;  // the vertical plot
            for (std::size_t k = 0; k < path.size(); ++k) {
                // A small step of the closed form on the page, beyond the rounding of the file.
                EXPECT_LE(apart(path[k], true), 0.52) << form.What << " at " << path[k].X << " " << path[k].Y;
                if (k > 0) {
                    const Point middle{(path[k - 1].X + path[k].X) / 2, (path[k - 1].Y + path[k].Y) / 2};
                    EXPECT_LE(apart(middle, false), 1) << form.What << " at " << middle.X << " " << middle.Y;
                }
                ++points;
            }
        }
        // Far more than the chord's two ends, where the curve bends.
        EXPECT_GE(points, 12) << form.What;
    }
}

TEST(SurveyEps, TheOutlineOfARingCloses)
{
    for (const char* ring : {"fodo", "dba"}) {
        Model model = test::SolvedRing(ring);
        GraphMemory graphs{model};
        ASSERT_TRUE(model.Survey.IsCircularMachine) << ring;
        StoreGraph(graphs, GraphFamily::Surveys, 1, CaptureGraph(model, GraphFamily::Surveys, model.Lattice.EndSlot()));
        const StoredGraph& graph = graphs[GraphFamily::Surveys][0];
        const SurveyFrame frame = FittingSurveyFrame(graph, SurveyView::Plan);
        const auto parts = SurveyOutlines(graph, SurveyView::Plan, frame, ShownUnitKinds{});
        ASSERT_FALSE(parts.empty());
        // The first unit's entry and the last unit's exit, as the outline has them.
        const auto ends = [](const OutlinePart& part) {
            return part.Kind == OutlinePart::Line
                       ? std::pair{part.Points.front(), part.Points.back()}
                       : std::pair{platform::Point{0.5 * (part.Points[0].X + part.Points[3].X),
                                                   0.5 * (part.Points[0].Y + part.Points[3].Y)},
                                   platform::Point{0.5 * (part.Points[1].X + part.Points[2].X),
                                                   0.5 * (part.Points[1].Y + part.Points[2].Y)}};
        };
        const platform::Point start = ends(parts.front()).first, end = ends(parts.back()).second;
        const double pointsPerMetre = 44 / frame.GridSpacing;
        EXPECT_LT(std::hypot(start.X - end.X, start.Y - end.Y) * pointsPerMetre, 0.5) << ring;
        // And it fills the square without leaving it.
        for (const OutlinePart& part : parts) {
            for (const platform::Point& p : part.Points) {
                EXPECT_GE((p.X + frame.OffsetX) * pointsPerMetre, -1) << ring;
                EXPECT_LE((p.X + frame.OffsetX) * pointsPerMetre, 441) << ring;
                EXPECT_GE((p.Y + frame.OffsetY) * pointsPerMetre, -1) << ring;
                EXPECT_LE((p.Y + frame.OffsetY) * pointsPerMetre, 441) << ring;
            }
        }
    }
}

}  // namespace
}  // namespace kesta::ui
