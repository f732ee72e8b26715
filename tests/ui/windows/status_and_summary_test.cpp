#include <numbers>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/orbits/tracking_run.h"
#include "support/lattices.h"
#include "support/optics.h"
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
    model.State.DisplayKind = DisplayKind::Twiss;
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
    model.State.DisplayKind = DisplayKind::LatticeElements;
    TableView& view = model.View;
    EXPECT_EQ(SelectionText(model, "D"), "D");

    // A value shows its first 17 characters; the aperture shape of column 22 is one letter.
    view.CursorColumn = view.AnchorColumn = 10;
    EXPECT_EQ(SelectionText(model, "  123456789.0123456789"), "  123456789.01234");
    view.LeftColumn = 13;
    EXPECT_EQ(SelectionText(model, "R                "), "R");

    view.AnchorRow = 3;
    view.AnchorColumn = 4;
    view.CursorRow = 1;
    EXPECT_EQ(SelectionText(model, ""), "Block:   1,   4 -   3,  10");

    view.SelectedFirstColumn = 12;
    view.SelectedLastColumn = 9;
    EXPECT_EQ(SelectionText(model, ""), "Columns    9 -   12");

    view = TableView{.CursorColumn = 1, .AnchorColumn = 1, .SelectedFirstLine = 40, .SelectedLastLine = 5};
    EXPECT_EQ(SelectionText(model, ""), "Lines    5 -   40");

    model.State.DisplayKind = DisplayKind::WelcomePage;
    EXPECT_EQ(SelectionText(model, "D"), "-----No Data-----");
}

TEST(ResultsSummary, StandsUnderTheLastLineWhenInView)
{
    Model model = Ring(40);
    SummaryBoxes boxes{};
    model.View.TopRow = 18;  // the summary starts on line 43, which lies below line 18 + 24
    EXPECT_FALSE(LayoutSummaryRects(model, boxes));
    model.View.TopRow = 20;
    ASSERT_TRUE(LayoutSummaryRects(model, boxes));
    EXPECT_EQ(boxes[1].Top, 24 * 20);  // on screen row 24, the line after the summary's first
    model.State.DisplayKind = DisplayKind::LatticeElements;
    EXPECT_FALSE(LayoutSummaryRects(model, boxes));

    // The boxes that a row shares never overlap, on the screen or on paper.
    model.State.DisplayKind = DisplayKind::Twiss;
    model.View.TopRow = 40;
    ASSERT_TRUE(LayoutSummaryRects(model, boxes));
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
    EXPECT_EQ(TextOf(content, 17), Fixed(40, 17, 4));
    EXPECT_EQ(TextOf(content, 11), "Qx = ");
    EXPECT_EQ(TextOf(content, 18), Fixed(6.28, 17, 6));
    EXPECT_EQ(TextOf(content, 20), Fixed(-7.5, 17, 3));
    EXPECT_EQ(TextOf(content, 22), Fixed(5.5, 17, 3));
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
    model.State.DisplayKind = DisplayKind::DifferenceCoupling;
    model.Twiss.TuneX = 6.28;
    model.Twiss.TuneZ = 5.31;
    model.Coupling.DifferenceHarmonic = 1;
    SummaryContent content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 2), "Tunes");
    EXPECT_EQ(TextOf(content, 19), Fixed(6.28, 17, 4));
    EXPECT_EQ(TextOf(content, 20), Fixed(5.31, 17, 4));

    model.Coupling.SummedCoupling = true;
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 17), Fixed(6.28, 17, 4));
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
    EXPECT_EQ(TextOf(content, 20), Fixed(0.875, 17, 4));
    EXPECT_EQ(TextOf(content, 8), "Scatterers in beam");

    model.State.DisplayKind = DisplayKind::Envelopes;
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 1), "ENVELOPE (with scattering)");
    EXPECT_EQ(content[3], std::nullopt);

    model.State.DisplayKind = DisplayKind::Trajectory;
    model.Orbit.TrajectoryStartUnit = 7;
    model.Orbit.OrbitX[7] = {0.00123, -0.0004};
    content = ComposeResultsSummary(model);
    EXPECT_EQ(TextOf(content, 17), "    7");
    EXPECT_EQ(TextOf(content, 18), Fixed(0.00123, 17, 5));
    EXPECT_EQ(TextOf(content, 19), Fixed(-0.0004, 17, 6));

    model.State.DisplayKind = DisplayKind::TengEdwards;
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
    model.State.DisplayKind = DisplayKind::Trajectory;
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

// An emittance of a low-emittance ring or a weak coupling coefficient used to show as zeros: where its decimals would
// show a result as zero or with a single digit, it is written in scientific notation, in the width that its fixed
// form takes; zero and larger values stay.
TEST(SmallResults, AreWrittenInScientificNotationInTheirOwnWidth)
{
    Model model = Ring();
    model.State.DisplayKind = DisplayKind::Envelopes;
    const auto summary = [&model](double emittance) {
        model.Beam.EmittanceH = emittance;
        return TextOf(ComposeResultsSummary(model), 17);
    };
    const struct {
        const char* Where;
        std::string Text;
        std::string_view Shown;
        std::size_t Width;
    } cases[] = {
        {"summary, emittance", summary(5.2e-5), "5.2000000000E-05", 17},
        {"summary, zero emittance", summary(0), "0.0000", 17},
        {"summary, proton emittance", summary(2.5), "2.5000", 17},
        {"summary, a single digit", summary(6e-4), "6.0000000000E-04", 17},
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

}  // namespace
}  // namespace kesta::ui
