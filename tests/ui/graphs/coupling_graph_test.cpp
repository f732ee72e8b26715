#include "ui/graphs/coupling_graph.h"

#include <QCoreApplication>
#include <QWidget>
#include <regex>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/numbers.h"
#include "core/fits/coupling_coefficients.h"
#include "core/model/plot_limits.h"
#include "graph_fixtures.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using B = GraphButton;
using Complex = std::complex<double>;

using test::OwnerWindow;

/// The coupled example with its coefficients at unit 3 in the record, as the coupling commands leave them.
Model CoupledRing()
{
    Model model = test::SolvedRing("coupled");
    model.Coupling.DifferenceHarmonic = RoundToInt(model.Twiss.TuneX - model.Twiss.TuneZ);
    model.Coupling.SumHarmonic = RoundToInt(model.Twiss.TuneX + model.Twiss.TuneZ);
    model.Coupling.FitSettings.ObserverUnit = 3;
    EXPECT_EQ(ComputeRingCoupling(model), Status::Ok);
    model.State.DisplayKind = TableOf(Result::DifferenceCoupling);
    SetActionCode(model.State, "JR");
    return model;
}

/// A fit of all six units whose contributions undo C and K in steps.
void LeaveSixUnitFit(Model& model)
{
    CouplingFitSettings& fit = model.Coupling.FitSettings;
    for (int i = 0; i < 6; ++i) {
        fit.CorrectorContributionC[i] = -fit.C / 6.0 * Complex{1, 0.3 * (i - 2)};
        fit.CorrectorContributionK[i] = -fit.K / 6.0 * Complex{1, -0.2 * (i - 2)};
    }
    fit.CorrectorUnit = {2, 5, 7, 9};
    model.Coupling.CouplingCorrectorShown[0] = model.Coupling.CouplingCorrectorShown[1] = true;
    model.Coupling.CouplingCorrectorShown[2] = true;
}

std::unique_ptr<TCouplingGraphWindow> CouplingWindow(platform::Window& owner, Session& session)
{
    auto window = std::make_unique<TCouplingGraphWindow>(owner, session, "LINEAR COUPLING", "JR", std::nullopt);
    window->Setup();
    return window;
}

/// The window scales both diagrams to the larger modulus (twice it with a fit's chains); without a fit it steps
/// and goes to observers, wrapping and clamping, and reads C and K there as the coefficients give them; Back and
/// Write hand the observer last chosen to the model.
TEST(CouplingGraph, ScalesStepsAndHandsBackTheObserver)
{
    Model model = CoupledRing();
    const Lattice lattice = model.Lattice;
    const Twiss twiss = model.Twiss;
    const int n = model.Lattice.UnitCount;
    OwnerWindow owner;
    Session session{.Model = model};
    {
        auto window = CouplingWindow(owner, session);
        const double largest = std::max(std::abs(model.Coupling.FitSettings.C), std::abs(model.Coupling.FitSettings.K));
        ASSERT_GT(largest, 0);
        EXPECT_DOUBLE_EQ(window->Upper.Scale, NiceScaleLimit(largest));
        EXPECT_DOUBLE_EQ(window->Lower.RangeHigh, window->Upper.Scale);
        EXPECT_EQ(window->Caption(B::B2), "Step");
        EXPECT_EQ(window->Caption(B::B8), "GoTo");
        EXPECT_EQ(window->Caption(B::B4), "");
        EXPECT_EQ(window->Caption(B::B7), "");
        EXPECT_EQ(window->Caption(B::B13), "");

        window->Respond(B::B2);
        EXPECT_EQ(window->ShownSettings().ObserverUnit, 4);
        const CouplingCoefficients at4 = ComputeCouplingCoefficients(model, model.Coupling.DifferenceHarmonic,
                                                                     model.Coupling.SumHarmonic, {4, 4, true, true});
        EXPECT_EQ(window->ShownSettings().C, at4.At(4).C);
        EXPECT_EQ(window->ShownSettings().K, at4.At(4).K);
        const double scale = window->Upper.Scale;
        {
            const testing::Answers answers{{testing::Do({testing::Typing(101, "99999"), testing::Pressing("OK")})}};
            window->Respond(B::B8);
        }
        EXPECT_EQ(window->ShownSettings().ObserverUnit, n);
        EXPECT_EQ(window->Upper.Scale, scale);  // the scales stay
        window->Respond(B::B2);
        EXPECT_EQ(window->ShownSettings().ObserverUnit, 1);
        {
            const testing::Answers answers{{testing::Do({testing::Typing(101, "-4"), testing::Pressing("OK")})}};
            window->Respond(B::B8);
        }
        EXPECT_EQ(window->ShownSettings().ObserverUnit, 1);
        {
            // Not a number: message 500 with Retry, then a number.
            const testing::Answers answers{{testing::Do({testing::Typing(101, "x"), testing::Pressing("OK")}),
                                            testing::Pressing("Retry"),
                                            testing::Do({testing::Typing(101, "7"), testing::Pressing("OK")})}};
            window->Respond(B::B8);
            ASSERT_EQ(answers.Texts().size(), 3U);
            EXPECT_EQ(answers.Texts()[1], "Cannot decipher line # value(s)");
        }
        EXPECT_EQ(window->ShownSettings().ObserverUnit, 7);
        EXPECT_EQ(model.Coupling.FitSettings.ObserverUnit, 3);  // the copy only, until Back
        {
            const testing::Answers answers{
                {testing::Do({testing::Typing(101, "0"), testing::Pressing("OK")}), testing::Pressing("Retry"),
                 testing::Do({testing::Typing(101, "0.02"), testing::Typing(102, "0.5"), testing::Pressing("OK")})}};
            window->Respond(B::B1);
            ASSERT_EQ(answers.Texts().size(), 3U);
            EXPECT_EQ(answers.Texts()[1], "Scale value(s) must be >0");
        }
        EXPECT_EQ(window->Upper.Scale, 0.02);
        EXPECT_EQ(window->Upper.RangeHigh, 0.02);
        EXPECT_EQ(window->Lower.Scale, 0.5);
        const testing::Answers none{{}};
        for (const B b : {B::B3, B::B3L, B::B4, B::B5, B::B7, B::B9, B::B11, B::B13, B::B14}) window->Respond(b);
        EXPECT_EQ(none.Unexpected(), 0);
        window->Respond(B::B16);
    }
    EXPECT_EQ(model.Coupling.FitSettings.ObserverUnit, 7);
    EXPECT_TRUE(model.Lattice == lattice);
    EXPECT_TRUE(model.Twiss == twiss);
}

/// With a fit shown the observer stays that of the fit, Tag switches the numbers and the scale is doubled.
TEST(CouplingGraph, AFitKeepsItsObserverAndTagsItsChains)
{
    Model model = CoupledRing();
    LeaveSixUnitFit(model);
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = CouplingWindow(owner, session);
    const double largest = std::max(std::abs(model.Coupling.FitSettings.C), std::abs(model.Coupling.FitSettings.K));
    EXPECT_DOUBLE_EQ(window->Upper.Scale, NiceScaleLimit(2 * largest));
    EXPECT_EQ(window->Caption(B::B2), "");
    EXPECT_EQ(window->Caption(B::B8), "");
    EXPECT_EQ(window->Caption(B::B4), "Tag");
    const testing::Answers none{{}};
    window->Respond(B::B2);
    window->Respond(B::B8);
    EXPECT_EQ(none.Unexpected(), 0);
    EXPECT_EQ(window->ShownSettings().ObserverUnit, 3);
    EXPECT_FALSE(window->ShownSettings().TagsShown);
    window->Respond(B::B4);
    EXPECT_TRUE(window->ShownSettings().TagsShown);
    EXPECT_EQ(window->Caption(B::B4), "NoTag");
    window->Respond(B::B4);
    EXPECT_EQ(window->Caption(B::B4), "Tag");
}

/// After a good fit the coefficients are tiny and the units' contributions, which work against one another, reach far
/// beyond them: both diagrams open on a scale that holds every link of the chains.
TEST(CouplingGraph, AFitsChainsStayInView)
{
    Model model = CoupledRing();
    LeaveSixUnitFit(model);
    CouplingFitSettings& fit = model.Coupling.FitSettings;
    fit.C = {5e-16, -1e-16};
    fit.K = {-2e-16, 3e-16};
    fit.CorrectorContributionC = {Complex{4e-15, 1e-15},  Complex{-4e-15, -1e-15}, Complex{1e-15, -3e-15},
                                  Complex{-1e-15, 3e-15}, Complex{2e-16, 0},       Complex{-2e-16, 0}};
    fit.CorrectorContributionK = {Complex{-1e-15, 6e-15}, Complex{1e-15, -6e-15}, Complex{0, 0},
                                  Complex{0, 0},          Complex{0, 0},          Complex{0, 0}};
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = CouplingWindow(owner, session);
    // The farthest point: K + the first contribution to K, of modulus about 6.3e-15.
    const double farthest = std::abs(fit.K + fit.CorrectorContributionK[0]);
    EXPECT_DOUBLE_EQ(window->Upper.Scale, NiceScaleLimit(farthest));
    EXPECT_GE(window->Upper.Scale, farthest);
    EXPECT_EQ(window->Lower.Scale, window->Upper.Scale);
    EXPECT_EQ(window->Upper.RangeHigh, window->Upper.Scale);
}

/// The lines "X Y moveto" and "X Y lineto stroke" of the body's segments, as written.
/// The EPS of the fit's vectors, with both graphs drawn to the same scale and range.
EpsGraph FitVectorsAtScale(const Model& model, double scale)
{
    return EpsGraph{.Code = "EJ",
                    .Model = &model,
                    .UpperScale = scale,
                    .LowerScale = scale,
                    .UpperRangeHigh = scale,
                    .LowerRangeHigh = scale,
                    .NeedsGraphs = false};
}

std::vector<std::pair<double, double>> SegmentEnds(const std::string& text)
{
    static const std::regex point{R"(([-0-9.]+E[-+0-9]+) +([-0-9.]+E[-+0-9]+) (moveto|lineto stroke)\r\n)"};
    std::vector<std::pair<double, double>> ends;
    // From the vectors' "gsave" to the labels, which follow them, each on its cleared box.
    const std::size_t body = text.find("gsave"), labels = text.find("gsave 1 setgray", body);
    const auto end = labels == std::string::npos ? text.end() : text.begin() + static_cast<long>(labels);
    for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(body), end, point);
         it != std::sregex_iterator(); ++it) {
        ends.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return ends;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

/// Each stage of a fit, in colour and in black and white, with and without numbers: Ghostscript reads the file and
/// finds its ink in the box, the chains run from the tips of the vectors through the exact sums, and the colours and
/// numbers are those of the stage.
TEST(CouplingEps, ChainsOfEveryFitRunThroughGhostscript)
{
    const kesta::test::ScratchFolder folder;
    struct Stage {
        bool Difference, Sum, Tunes;
        int SegmentsC, SegmentsK;
    };
    const Stage stages[] = {
        {false, false, false, 0, 0}, {true, false, false, 2, 0}, {true, true, false, 4, 4}, {true, true, true, 6, 6}};
    for (const Stage& stage : stages) {
        for (const bool monochrome : {false, true}) {
            for (const bool tags : {false, true}) {
                Model model = CoupledRing();
                LeaveSixUnitFit(model);
                Coupling& coupling = model.Coupling;
                coupling.CouplingCorrectorShown[0] = stage.Difference;
                coupling.CouplingCorrectorShown[1] = stage.Sum;
                coupling.CouplingCorrectorShown[2] = stage.Tunes;
                coupling.FitSettings.TagsShown = tags;
                model.Settings.GraphMonochrome = monochrome;
                const double s =
                    NiceScaleLimit(2 * std::max(std::abs(coupling.FitSettings.C), std::abs(coupling.FitSettings.K)));
                const EpsGraph graph = FitVectorsAtScale(model, s);
                const auto path = folder / "coupling.eps";
                ASSERT_EQ(WriteGraphEps(graph, path).Outcome, EpsOutcome::Written);
                const std::string text = ReadWholeFile(path).Bytes;
                const std::string what =
                    std::to_string(stage.SegmentsC) + (monochrome ? " b/w" : " colour") + (tags ? " tagged" : "");
                EXPECT_NE(text.find("%%BoundingBox: 60 80 520 345\r\n"), std::string::npos) << what;
                EXPECT_NE(text.find("(C-real v C-imag) show"), std::string::npos) << what;
                EXPECT_EQ(text.find("setrgbcolor") == std::string::npos, monochrome) << what;
                EXPECT_EQ(Count(text, " 0 setgray\r\n"), monochrome ? (stage.Tunes ? 2 : 1) : 0) << what;
                EXPECT_EQ(Count(text, "0 0 1 setrgbcolor"), !monochrome && stage.Difference ? 1 : 0) << what;
                const int segments = 2 + stage.SegmentsC + stage.SegmentsK;
                EXPECT_EQ(Count(text, "(1) show"), tags ? (stage.Difference ? 1 : 0) + (stage.Sum ? 1 : 0) : 0) << what;
                EXPECT_EQ(Count(text, "(6) show"), tags && stage.Tunes ? 2 : 0) << what;

                // The ends, from the exact sums: the vectors from the centres (105, 105) and (336, 105), then the
                // chains from their tips.
                const auto ends = SegmentEnds(text);
                ASSERT_EQ(std::ssize(ends), 2 * segments) << what;
                const double f = 105 / s;
                const auto at = [&](double cx, Complex z) {
                    return std::pair{std::round(f * z.real()) + cx, std::round(f * z.imag()) + 105};
                };
                EXPECT_EQ(ends[0], (std::pair{105.0, 105.0}));
                EXPECT_EQ(ends[1], at(105, coupling.FitSettings.C));
                EXPECT_EQ(ends[3], at(336, coupling.FitSettings.K));
                Complex tip = coupling.FitSettings.C;
                for (int i = 0; i < stage.SegmentsC && i < 4; ++i) {
                    tip += coupling.FitSettings.CorrectorContributionC[i];
                    EXPECT_EQ(ends[5 + 2 * i], at(105, tip)) << what << " segment " << i + 1;
                }

                EXPECT_TRUE(test::InkWithinDeclaredBox(path, text)) << what;
            }
        }
    }
}

/// A scale far below the coefficients keeps every segment in its frame: the vectors end on its edge, in the direction
/// of the values.
TEST(CouplingEps, ASmallScaleClipsTheVectorsAtTheirFrames)
{
    Model model = CoupledRing();
    LeaveSixUnitFit(model);
    const CouplingFitSettings& fit = model.Coupling.FitSettings;
    const double s = 1e-3 * std::max(std::abs(fit.C), std::abs(fit.K));
    const EpsGraph graph = FitVectorsAtScale(model, s);
    const std::string text = ComposeGraphEps(graph).value();
    const auto ends = SegmentEnds(text);
    ASSERT_GE(ends.size(), 4U);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const double centre = i < 2 || (i >= 4 && i < 4 + 2 * 4) ? 105 : 336;
        EXPECT_GE(ends[i].first, centre - 105 - 1e-9) << i;
        EXPECT_LE(ends[i].first, centre + 105 + 1e-9) << i;
        EXPECT_GE(ends[i].second, -1e-9) << i;
        EXPECT_LE(ends[i].second, 210 + 1e-9) << i;
    }
    EXPECT_NE(text.find("(C-real v C-imag) show"), std::string::npos);
    // The vector of C leaves the centre towards C and stops on the frame.
    const auto [x, y] = ends[1];
    EXPECT_NEAR(std::max(std::abs(x - 105), std::abs(y - 105)), 105, 1e-9);
    EXPECT_NEAR(std::atan2(y - 105, x - 105), std::arg(fit.C), 0.02);
    // Both axes of a plot show their numbers alike, none of the small scale as a zero: in scientific notation where
    // the decimals would hide it.
    const std::regex number(R"re(\((-? *[0-9]+\.([0-9]+)(E[-+][0-9]+)?)\) show)re");
    int numbers = 0;
    std::size_t decimals = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        if (numbers == 0) decimals = (*it)[2].length();
        EXPECT_EQ((*it)[2].length(), decimals) << (*it)[1];
        EXPECT_NE(std::stod((*it)[1]), 0) << (*it)[1];
        ++numbers;
    }
    EXPECT_EQ(numbers, 8);

    // Summed coefficients are named CA and KA.
    model.Coupling.SummedCoupling = model.Coupling.SummedSumCoupling = true;
    const std::string summed = ComposeGraphEps(graph).value();
    for (const char* label :
         {"(CA-real v CA-imag) show", "(KA-real v KA-imag) show", "(Re. CA) show", "(Im. KA) show"}) {
        EXPECT_NE(summed.find(label), std::string::npos) << label;
    }
}

// A scale of 123456789.123 was labelled "123456789.12300" on the screen, drawn condensed, and "123456789" in the
// EPS, where it ran over "Im. K", past the frame and onto its line: one short label each, whole in its box on the
// screen and in the 8 characters that the file has room for.
TEST(CouplingGraph, ALargeScaleIsOneShortLabel)
{
    constexpr double Large = 123456789.123;
    Model model = CoupledRing();
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = CouplingWindow(owner, session);
    window->Upper = window->Lower = PlotRecord{0, Large, Large};
    QWidget* widget = platform::detail::NativeWidget(window.get());
    widget->setGeometry(0, 0, 1366, 768);
    widget->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    auto canvas = window->Draw();
    canvas.Select(ScreenFont2);
    int labels = 0;
    for (const auto& painted : platform::detail::PaintedTexts(*window)) {
        const std::string text = platform::detail::ToWindows1252(painted.Text);
        const auto value = ParseReal(text);
        if (!value || std::abs(*value) < 1e6) continue;
        ++labels;
        EXPECT_NEAR(std::abs(*value), Large, 0.05 * Large) << text;
        EXPECT_LE(canvas.TextWidth(text), painted.Box.Width()) << "narrowed: " << text;
    }
    EXPECT_EQ(labels, 8);

    const EpsGraph graph = FitVectorsAtScale(model, Large);
    const std::string text = ComposeGraphEps(graph).value();
    const std::regex number(R"re(\(( *-?[0-9][0-9.E+-]*)\) show)re");
    labels = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string label = (*it)[1];
        EXPECT_LE(label.size(), 8u) << label;
        EXPECT_NEAR(std::abs(*ParseReal(label)), Large, 0.05 * Large) << label;
        ++labels;
    }
    EXPECT_EQ(labels, 8);
}

}  // namespace
}  // namespace kesta::ui
