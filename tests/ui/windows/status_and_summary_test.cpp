#include <numbers>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/orbits/tracking_run.h"
#include "platform/detail/native.h"
#include "platform/window.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/common/drawing_objects.h"
#include "ui/orbits/statistics_page.h"
#include "ui/tables/cell_text.h"
#include "ui/windows/results_summary.h"
#include "ui/windows/status_panel.h"

namespace kesta::ui {
namespace {

Model Ring(int units = 40)
{
    Model model = test::ModelOf(test::Repeat({test::Drift("D", 1)}, units));
    model.Header.MachineKind = "circular machine";
    model.State.DisplayKind = TableOf(Result::Twiss);
    return model;
}

std::string TextOf(const SummaryContent& content, int box)
{
    return content[box] ? content[box]->Text : "";
}

TEST(StatusPanel, CellsFollowTheFlags)
{
    Model model;
    std::array<std::string, 12> texts = StatusTexts(model);
    EXPECT_EQ(texts[0], "Non-space charge optics");
    EXPECT_EQ(texts[2], "No lattice in memory");
    EXPECT_EQ(texts[3], "");  // geometry, orbit and eddy currents need their results
    EXPECT_EQ(texts[4], "");
    EXPECT_EQ(texts[7], "");

    model = Ring();
    model.SpaceCharge.IncoherentSpaceChargeOn = model.SpaceCharge.CoherentSpaceChargeOn = true;
    model.Options.OffAxisOpticsOn = model.Options.DistortedOrbitOn = true;
    model.Options.RotationPlanesOn = true;
    model.Options.FringeFieldModel = FringeFieldModel::Both;
    model.Beam.Particle.ParticleName = "  12C 6+";
    model.State.ResultValid[Result::Twiss] = model.State.ResultValid[Result::Geometry] = true;
    texts = StatusTexts(model);
    EXPECT_EQ(texts[0], "Coh. space charge");
    EXPECT_EQ(texts[1], "Beam ion:   12C 6+");
    EXPECT_EQ(texts[2], "Lattice data OK");
    EXPECT_EQ(texts[3], "Standard geometry");
    EXPECT_EQ(texts[4], "Distorted orbit");
    EXPECT_EQ(texts[5], "KPW chromaticity eqn");
    EXPECT_EQ(texts[6], "Fringe-field (dip+quad)");
    EXPECT_EQ(texts[7], "Eddy currents Off");
    EXPECT_EQ(texts[8], "Coupled optics");
    EXPECT_EQ(texts[10], "");
    // Space-charge optics accepted far from convergence say so while space charge is on.
    model.SpaceCharge.Unconverged = true;
    EXPECT_EQ(StatusTexts(model)[10], "Sp. ch. not converged");
    model.SpaceCharge.IncoherentSpaceChargeOn = model.SpaceCharge.CoherentSpaceChargeOn = false;
    EXPECT_EQ(StatusTexts(model)[10], "");
    model.SpaceCharge.CoherentSpaceChargeOn = true;

    // The optics cells of row 2 stay empty on the scatterer-design pages.
    model.State.DisplayKind = DisplayKind::FieldDistribution;
    texts = StatusTexts(model);
    EXPECT_EQ(texts[5], "");
    EXPECT_EQ(texts[6], "");
}

TEST(StatusPanel, TheSelectionBoxNamesTheSelection)
{
    Model model = Ring();
    model.State.DisplayKind = TableOf(Result::Lattice);
    TableView view;
    EXPECT_EQ(SelectionText(model, view, "D"), "D");

    // A value shows its first 17 characters; the aperture shape of column 22 is one letter.
    view.CursorColumn = view.AnchorColumn = 10;
    EXPECT_EQ(SelectionText(model, view, "  123456789.0123456789"), "  123456789.01234");
    view.LeftColumn = 13;
    EXPECT_EQ(SelectionText(model, view, "R                "), "R");

    view.AnchorRow = 3;
    view.AnchorColumn = 4;
    view.CursorRow = 1;
    EXPECT_EQ(SelectionText(model, view, ""), "Block:   1,   4 -   3,  10");

    view.SelectedFirstColumn = 12;
    view.SelectedLastColumn = 9;
    EXPECT_EQ(SelectionText(model, view, ""), "Columns    9 -   12");

    view = TableView{.CursorColumn = 1, .AnchorColumn = 1, .SelectedFirstLine = 40, .SelectedLastLine = 5};
    EXPECT_EQ(SelectionText(model, view, ""), "Lines    5 -   40");

    model.State.DisplayKind = DisplayKind::WelcomePage;
    EXPECT_EQ(SelectionText(model, view, "D"), "-----No Data-----");
}

TEST(ResultsSummary, StandsUnderTheLastLineWhenInView)
{
    Model model = Ring(40);
    SummaryBoxes boxes{};
    TableView view{.TopRow = 18};  // the summary starts on line 43, which lies below line 18 + 24
    EXPECT_FALSE(LayoutSummaryRects(model, view, boxes));
    view.TopRow = 20;
    ASSERT_TRUE(LayoutSummaryRects(model, view, boxes));
    EXPECT_EQ(boxes[1].Top, 24 * 20);  // on screen row 24, the line after the summary's first
    model.State.DisplayKind = TableOf(Result::Lattice);
    EXPECT_FALSE(LayoutSummaryRects(model, view, boxes));

    // The boxes that a row shares never overlap, on the screen or on paper.
    model.State.DisplayKind = TableOf(Result::Twiss);
    view.TopRow = 40;
    ASSERT_TRUE(LayoutSummaryRects(model, view, boxes));
    SummaryBoxes paper{};
    LayoutSummaryRects(PrinterSteps{.MarginLeft = 100, .MarginTop = 100, .Step10 = 240, .Step100 = 24}, paper);
    for (const SummaryBoxes* layout : {&boxes, &paper}) {
        for (int a = 3; a <= SummaryBoxCount; ++a) {
            for (int b = a + 1; b <= SummaryBoxCount; ++b) {
                const platform::Rect& p = (*layout)[a];
                const platform::Rect& q = (*layout)[b];
                const bool overlap = p.Left < q.Right && q.Left < p.Right && p.Top < q.Bottom && q.Top < p.Bottom;
                // Column 2 of the grid starts where column 1 ends on paper, as the page's layout has it.
                if (layout == &paper && b - a == 7 && a <= 9) continue;
                EXPECT_FALSE(overlap) << a << " " << b;
            }
        }
    }
}

TEST(ResultsSummary, RingRowsAndGammaTransition)
{
    Model model = Ring();
    model.Twiss.TuneX = 6.28;
    model.Twiss.TuneZ = 5.31;
    model.Twiss.ChromaticityX = -7.5;
    model.Twiss.TransitionGamma = 5.5;
    SummaryContent content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 1), "CENTRAL ORBIT");
    EXPECT_EQ(TextOf(content, 2), "Circular machine");
    EXPECT_EQ(TextOf(content, 3), "Circumference");
    EXPECT_EQ(TextOf(content, 17), "40.0000");
    EXPECT_EQ(TextOf(content, 11), "Qx = ");
    EXPECT_EQ(TextOf(content, 18), "6.280000");
    EXPECT_EQ(TextOf(content, 20), "-7.500");
    EXPECT_EQ(TextOf(content, 22), "5.500");
    EXPECT_EQ(content[24], std::nullopt);

    model.Twiss.TransitionGamma = 0;
    EXPECT_EQ(TextOf(ComposeResultsSummary(model), 8), "Gamma transition is Infinite");
    model.Twiss.TransitionGamma = -1;
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 8), "Gamma transition is Imaginary");
    EXPECT_EQ(content[22], std::nullopt);

    // A Twiss table before any calculation has no summary.
    model.Header.MachineKind = "";
    content = ComposeResultsSummary(model);
    EXPECT_TRUE(std::ranges::none_of(content, [](const auto& text) { return text.has_value(); }));
}

TEST(ResultsSummary, DifferenceCouplingModesKeepTheHarmonic)
{
    Model model = Ring();
    model.State.DisplayKind = TableOf(Result::DifferenceCoupling);
    model.Twiss.TuneX = 6.28;
    model.Twiss.TuneZ = 5.31;
    model.Coupling.DifferenceHarmonic = 1;
    SummaryContent content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 2), "Tunes");
    EXPECT_EQ(TextOf(content, 19), "6.2800");
    EXPECT_EQ(TextOf(content, 20), "5.3100");

    model.Coupling.SummedCoupling = true;
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 17), "6.2800");
    EXPECT_EQ(content[19], std::nullopt);
}

TEST(ResultsSummary, MatchedSectionAndItsEquivalentRing)
{
    Model model = Ring();
    model.Header.MachineKind = "matched section";
    model.Survey.PeriodsPerRing = 12;
    model.Twiss.MuX[41] = std::numbers::pi / 2;
    model.Twiss.MuZ[41] = std::numbers::pi / 3;
    model.Twiss.ChromaticityX = -std::numbers::pi;
    SummaryContent content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 2), "Matched section");
    EXPECT_EQ(TextOf(content, 3), "Length of beam line");
    EXPECT_EQ(TextOf(content, 13), "dmux/dp/p = ");
    EXPECT_EQ(TextOf(content, 24), "  12 periods make a ring");
    EXPECT_EQ(TextOf(content, 27), "Qx =   3.000");
    EXPECT_EQ(TextOf(content, 28), "Qz =   2.000");
    EXPECT_EQ(TextOf(content, 29), "dQx/dp/p =  -6.000");
    EXPECT_TRUE(content[29]->Widened);
    // A value too long for the 8 characters with 3 decimals keeps as many of them as fit there.
    model.Twiss.ChromaticityX = -1234.56789 * 2 * std::numbers::pi / 12;
    EXPECT_EQ(TextOf(ComposeResultsSummary(model), 29), "dQx/dp/p =-1234.57");

    model.SpaceCharge.IncoherentSpaceChargeOn = true;
    content = ComposeResultsSummary(model);
    EXPECT_EQ(content[24], std::nullopt);
    EXPECT_EQ(TextOf(content, 33), "K.E./u [GeV]=    1.000000");
    EXPECT_EQ(TextOf(content, 38), "Uniform 2-D beam");
    EXPECT_EQ(TextOf(content, 36), "No RF cage");
}

TEST(ResultsSummary, TransferLineWithScatterersAndTheOtherTables)
{
    Model model = Ring();
    model.Header.MachineKind = "transfer line";
    model.Options.ScatterersInBeam = true;
    model.Scattered.Transmission[41] = 0.875;
    SummaryContent content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 2), "Transfer line");
    EXPECT_EQ(TextOf(content, 6), "Transmission efficiency");
    EXPECT_EQ(TextOf(content, 20), "0.8750");
    EXPECT_EQ(TextOf(content, 8), "Scatterers in beam");

    model.State.DisplayKind = TableOf(Result::Envelopes);
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 1), "ENVELOPE (with scattering)");
    EXPECT_EQ(content[3], std::nullopt);

    model.State.DisplayKind = TableOf(Result::Trajectory);
    model.Orbit.TrajectoryStartUnit = 7;
    model.Orbit.OrbitX[7] = {0.00123, -0.0004};
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 17), "7");
    EXPECT_EQ(TextOf(content, 18), "0.00123");
    EXPECT_EQ(TextOf(content, 19), "-0.000400");

    model.State.DisplayKind = TableOf(Result::TengEdwards);
    EXPECT_EQ(TextOf(ComposeResultsSummary(model), 5), "Teng-Edwards pahse advances:");
    EXPECT_EQ(TextOf(ComposeResultsSummary(model, true), 5), "");  // not printed
}

// A track lost in its first turn of fifteen holds that turn alone: the summary stands under the loss and says so,
// where it once stood under fifteen turns of empty lines and counted them all.
TEST(ResultsSummary, ALostTrackCountsTheTurnsItHolds)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.State.ModeName = Mode::Ring;
    model.State.DisplayKind = TableOf(Result::Trajectory);
    Orbit& orbit = model.Orbit;
    orbit.MultiTurnDisplay = true;
    orbit.DisplayFirstTurn = 1;
    orbit.DisplayTurnCount = 15;
    orbit.TrajectoryStartUnit = 5;
    orbit.OrbitX[5] = {0.25, 1e-4};
    ASSERT_TRUE(RunTracking(model).Outcome.Lost);
    ASSERT_LT(orbit.TrackLossSlot, model.Lattice.UnitCount);
    EXPECT_EQ(TextOf(ComposeResultsSummary(model), 30), Fixed(1, 7, 0));
    EXPECT_EQ(DescribeTable(model)->SummaryFirstLine, orbit.TrackLossSlot + 2);
}

// An emittance of a low-emittance ring or a weak coupling coefficient shows its digits: where its decimals would show
// a result as zero or with a single digit, a cell writes it in scientific notation, in the width that its fixed form
// takes; zero and larger values stay.
TEST(SmallResults, AreWrittenInScientificNotationInTheirOwnWidth)
{
    const struct {
        const char* Where;
        std::string Text;
        std::string_view Shown;
        std::size_t Width;
    } cases[] = {
        {"cell, coupling modulus", PaintedValueText(2.5e-6, 4), "2.50E-06", CellWidth},
        {"cell, negative part", PaintedValueText(-3e-9, 4), "-3.00E-09", CellWidth},
        {"cell, zero", PaintedValueText(0.0, 4), "0.0000", CellWidth},
        {"cell, two digits", PaintedValueText(0.00123, 4), "0.0012", CellWidth},
        {"statistics, orbit", RealText(4e-8), "4.00000E-08", 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.Text), c.Shown) << c.Where;
        EXPECT_EQ(c.Text.size(), c.Width) << c.Where;
    }
}

/// The texts that the summary paints, with the boxes they were given.
std::vector<platform::detail::PaintedText> PaintedSummary(const Model& model)
{
    platform::Window window{"SUMMARY", 768};
    auto canvas = window.Draw();
    canvas.Select(ScreenFont1);
    SummaryBoxes boxes{};
    EXPECT_TRUE(LayoutSummaryRects(model, {.TopRow = 40}, boxes));
    DrawSummaryTexts(canvas, boxes, ComposeResultsSummary(model), true);
    std::vector<platform::detail::PaintedText> texts = platform::detail::PaintedTexts(window);
    // The values, and the captions that hold one.
    for (auto& painted : texts) {
        const std::string text = platform::detail::ToWindows1252(painted.Text);
        if (text.find_first_of("0123456789") == std::string::npos) continue;
        EXPECT_LE(canvas.TextWidth(text), painted.Box.Width()) << "narrowed: " << text;
    }
    return texts;
}

bool Painted(const std::vector<platform::detail::PaintedText>& texts, std::string_view wanted)
{
    return std::ranges::any_of(texts,
                               [wanted](const auto& t) { return platform::detail::ToWindows1252(t.Text) == wanted; });
}

// Small values were written in 17 characters, "-1.3225806550E-14" or "1.0000000000E-05", and drawn condensed in their
// boxes: they follow the rule of short numbers, in the box's own font, and a value too long for its box, such as a
// circumference of 123456789 m, loses decimals rather than its shape.
TEST(ResultsSummary, ValuesAreShortAndFitTheirBoxesInTheirOwnFont)
{
    Model ring = Ring();
    ring.Twiss.TuneX = 4.229997;
    ring.Twiss.ChromaticityX = -1.3225806550e-14;
    ring.Twiss.ChromaticityZ = 5.1617752018e-15;
    ring.Twiss.TransitionGamma = 3.99;
    auto texts = PaintedSummary(ring);
    for (const std::string_view text : {"4.229997", "-1.3E-14", "5.2E-15", "40.0000", "3.990"}) {
        EXPECT_TRUE(Painted(texts, text)) << text;
    }

    Model track = Ring();
    track.State.DisplayKind = TableOf(Result::Trajectory);
    track.Orbit.TrajectoryStartUnit = 5;
    track.Orbit.OrbitX[5] = {0.003, -7.8661088002e-12};
    track.Beam.MomentumDeviation = 1e-5;
    texts = PaintedSummary(track);
    for (const std::string_view text : {"0.00300", "-7.87E-12", "1.0E-05"}) EXPECT_TRUE(Painted(texts, text)) << text;

    // A huge circumference and a huge beam current: each keeps as many digits as its box holds, and reads back.
    Model large = Ring();
    large.Twiss.TuneX = -123456789.123456;
    large.Lattice.UnitLength[large.Lattice.EndSlot()] = 123456789.1234;
    large.SpaceCharge.IncoherentSpaceChargeOn = true;
    large.Beam.BeamCurrent = 987654321.123456;
    texts = PaintedSummary(large);
    for (const double value : {large.Lattice.TotalLength(), large.Twiss.TuneX, large.Beam.BeamCurrent}) {
        const bool found = std::ranges::any_of(texts, [value](const auto& t) {
            std::string text = platform::detail::ToWindows1252(t.Text);
            text.erase(0, text.find_last_of("= ") == std::string::npos ? 0 : text.find_last_of("= ") + 1);
            const auto read = ParseReal(text);
            return read && std::abs(*read - value) <= 1e-2 * std::abs(value);
        });
        EXPECT_TRUE(found) << value;
    }
}

}  // namespace
}  // namespace kesta::ui
