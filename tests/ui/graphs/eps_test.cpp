#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "core/files/graph_store.h"
#include "graph_fixtures.h"
#include "support/files.h"
#include "ui/graphs/eps/eps_writer.h"

namespace kesta::ui {
namespace {

using test::AllStored;

void StoreTwiss(Model& model, int count = 1)
{
    for (int k = 1; k <= count; ++k) {
        StoreGraph(model.Graphs, GraphFamily::Twiss, k,
                   CaptureGraph(model, GraphFamily::Twiss, model.Lattice.EndSlot()));
    }
}

struct Form {
    const char* Code;
    GraphFamily Family;
    const char* Text;  ///< a text the picture must show
    int FlagOff;       ///< a plot choice to switch off in a second picture, 0 for none
};

const Form Forms[] = {
    {"GT", GraphFamily::Twiss, "(Betatron amplitude functions [m] versus distance [m]) show", 3},
    {"TE", GraphFamily::Twiss, "(Teng-Edwards betatron amplitude functions [m] versus distance [m]) show", 3},
};

/// Every body, in colour and in black and white, for a small ring and a real machine, with and without its
/// optional plot: Ghostscript reads it without error and finds all ink inside the declared box.
TEST(EpsBodies, RunThroughGhostscriptWithTheirInkInsideTheBox)
{
    std::vector<Model> models;
    models.push_back(test::SolvedRing("fodo"));
    if (auto machine = test::SolvedMachine()) models.push_back(std::move(*machine));
    const kesta::test::ScratchFolder folder;
    for (Model& model : models) {
        StoreTwiss(model, 5);  // more graphs than the bodies have colours for
        for (const Form& form : Forms) {
            for (const bool monochrome : {true, false}) {
                for (const bool optionalOff : {false, true}) {
                    model.Settings.GraphMonochrome = monochrome;
                    EpsGraph graph = AllStored(model, form.Code, form.Family);
                    graph.UpperScale = 50;
                    graph.LowerScale = 5;
                    if (optionalOff && form.FlagOff > 0) graph.PlotFlags[form.FlagOff - 1] = false;
                    const auto path = folder / "graph.eps";
                    const EpsResult result = WriteGraphEps(graph, path);
                    ASSERT_EQ(result.Outcome, EpsOutcome::Written);
                    const std::string text = ReadWholeFile(path).Bytes;
                    const std::string what = std::string(form.Code) + (monochrome ? " b/w" : " colour") +
                                             (optionalOff ? " without its optional plot" : "");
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

/// Segments "x1 y1 moveto" / "x2 y2 lineto stroke" of the file.
struct Segment {
    int X1, Y1, X2, Y2;
};
std::vector<Segment> Segments(const std::string& eps)
{
    std::vector<Segment> segments;
    static const std::regex pair(R"((-?\d+) (-?\d+) moveto\r\n(-?\d+) (-?\d+) lineto stroke\r\n)");
    for (auto it = std::sregex_iterator(eps.begin(), eps.end(), pair); it != std::sregex_iterator(); ++it) {
        segments.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    }
    return segments;
}

/// A drift from a waist: β = β0 + s²/β0. Parsed back from the file, each curve point lies within half a point of
/// it (the rounding to whole points), in both planes.
TEST(TwissEps, OfADriftFromAWaistFollowsTheClosedForm)
{
    constexpr double length = 4.4, beta0 = 2;
    constexpr int slices = 44;  // 10 points a slice across the 440-point frame
    Model model = test::DriftFromWaist(length, slices, beta0);
    StoreTwiss(model);
    EpsGraph graph = AllStored(model, "GT", GraphFamily::Twiss);
    graph.UpperScale = 15;
    graph.LowerScale = 1;
    const std::string eps = *ComposeGraphEps(graph);
    const double perMetre = 220 / graph.UpperScale;
    int checked = 0;
    for (const Segment& s : Segments(eps)) {
        if (s.X2 - s.X1 != 10 || s.Y1 < 220) continue;  // grid lines and the dispersion's zero line
        for (const auto& [x, y] : {std::pair{s.X1, s.Y1}, std::pair{s.X2, s.Y2}}) {
            const double at = length * x / 440.0;
            const double beta = beta0 + at * at / beta0;
            EXPECT_NEAR(y, 220 + perMetre * beta, 0.5) << "at s = " << at;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * 2 * slices);  // both planes, both ends of each slice
}

/// Values that are not finite, or absurdly large, never reach the interpreter: the points are left out or brought
/// within reach, and the file still runs.
TEST(TwissEps, SkipsWhatIsNotFiniteAndClampsWhatIsFar)
{
    Model model = test::SolvedRing("fodo");
    model.Twiss.BetaX[3] = NAN;
    model.Twiss.BetaZ[4] = 1e300;
    model.Twiss.Dx[5] = -INFINITY;
    StoreTwiss(model);
    const EpsGraph graph = AllStored(model, "GT", GraphFamily::Twiss);
    const std::string eps = *ComposeGraphEps(graph);
    EXPECT_EQ(eps.find("nan"), std::string::npos);
    EXPECT_EQ(eps.find("inf"), std::string::npos);
    const kesta::test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "far.eps", eps), IoResult::Ok);
    std::string log;
    EXPECT_TRUE(test::GhostscriptInk(folder / "far.eps", log)) << log;
}

TEST(EpsWriter, FailsWithoutTouchingTheFileForACodeWithoutEpsOrAMissingGraph)
{
    Model model = test::SolvedRing("fodo");
    StoreTwiss(model);
    const kesta::test::ScratchFolder folder;
    const auto path = folder / "kept.eps";
    ASSERT_EQ(WriteWholeFile(path, "old"), IoResult::Ok);

    EpsGraph unlisted = AllStored(model, "ZZ", GraphFamily::Twiss);
    EXPECT_EQ(WriteGraphEps(unlisted, path).Outcome, EpsOutcome::NoEpsForm);
    EpsGraph missing = AllStored(model, "GT", GraphFamily::Twiss);
    missing.Graphs.back() = nullptr;
    EXPECT_EQ(WriteGraphEps(missing, path).Outcome, EpsOutcome::GraphMissing);
    EpsGraph none = AllStored(model, "GT", GraphFamily::Envelopes);
    EXPECT_EQ(WriteGraphEps(none, path).Outcome, EpsOutcome::GraphMissing);
    EXPECT_EQ(ReadWholeFile(path).Bytes, "old");

    EXPECT_EQ(WriteGraphEps(AllStored(model, "GT", GraphFamily::Twiss), "/dev/full").Outcome, EpsOutcome::WriteFailed);
}

TEST(EpsWriter, FramesEveryFileAlikeAndEscapesItsTexts)
{
    Model model = test::SolvedRing("fodo");
    StoreTwiss(model);
    EpsGraph graph = AllStored(model, "TE", GraphFamily::Twiss);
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

}  // namespace
}  // namespace kesta::ui
