#include "core/matching/boundary_table.h"

#include <gtest/gtest.h>

#include "core/matching/matched_optics.h"
#include "core/matching/mismatch.h"
#include "core/model/points.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using Q = MatchQuantity;

/// line.lat in matching, its first inner point at unit 20.
Model Line()
{
    Model model = test::LoadExample("line");
    test::ComputeLineOptics(model);
    model.Matching.MatchMid1Unit = 20;
    return model;
}

TEST(BoundaryTable, AFirstFillProposesTheOpticsAndLaterOnesKeepWhatWasTyped)
{
    Model model = Line();
    const auto& rows = model.Matching.MatchTargetRows;
    const Twiss& t = model.Twiss;
    const int end = model.Lattice.EndSlot();
    FillMatchTargetTable(model);
    // Columns: entry, inner point 1, inner point 2 (unit 1 while unused), exit.
    EXPECT_EQ(rows[1], (MatchTargetRow{t.BetaX[1], t.BetaX[20], t.BetaX[1], t.BetaX[end]}));
    EXPECT_EQ(rows[2], rows[1]);
    EXPECT_EQ(rows[12], (MatchTargetRow{0, 10, 10, 10}));  // alpha-z's weights; none at the entry
    EXPECT_EQ(rows[25], (MatchTargetRow{0, t.MuX[20], t.MuX[1], t.MuX[end]}));
    EXPECT_EQ(rows[29], rows[28]);

    // The user types a wanted exit beta, a weight and a new entry beta; the line then changes.
    model.State.ResultValid[Result::MatchTargets] = true;
    auto& typed = model.Matching.MatchTargetRows;
    typed[2][3] = 4.5;
    typed[3][3] = 7;
    typed[2][0] = 9;
    model.Lattice.QuadGradient[11] += 0.1;
    ASSERT_EQ(RecomputeMatchedOptics(model), Status::Ok);
    const double exitBeta = t.BetaX[end];
    FillMatchTargetTable(model);
    EXPECT_EQ(rows[1][3], exitBeta);
    EXPECT_EQ(rows[2][3], 4.5);
    EXPECT_EQ(rows[3][3], 7);

    // Read back: the entry values start the line and its start record, which Save and the line's resets use.
    ReadMatchTargetTable(model);
    EXPECT_EQ(t.BetaX[MatchTargetSlot(model.Lattice, MatchPoint::Out)], 4.5);
    EXPECT_EQ(model.Matching.MatchWeights(MatchPoint::Out, Q::BetaX), 7);
    EXPECT_EQ(t.BetaX[1], 9);
    EXPECT_EQ(model.Start.TwissStartValues.BetaX, 9);
    EXPECT_EQ(model.Start.TwissStartValues, GetTwissPoint(t, 1));
    EXPECT_EQ(model.Start.TwissStartUnit, 1);
    EXPECT_NE(t.BetaX[end], exitBeta);  // propagated from the new start
}

TEST(BoundaryTable, RowsThatComeToHoldAnotherQuantityOfferItsPresentValues)
{
    // The phases fill rows 25 to 30 first; with scatterers in the beam and the emittances matched they hold the
    // emittances, whose wanted values and weights must then be those of the emittances, not the phases'. The
    // entry's wanted emittance, which the table does not let the user edit, becomes the beam's.
    Model model = Line();
    model.Beam.EmittanceH = 3;
    model.Beam.EmittanceV = 0.5;
    FillMatchTargetTable(model);
    model.State.ResultValid[Result::MatchTargets] = true;
    model.Matching.MatchWeights(MatchPoint::Out, Q::EmittanceX) = 2;
    model.Options.ScatterersInBeam = true;
    model.Matching.Conditions.Emittances = true;
    test::ComputeLineOptics(model);
    FillMatchTargetTable(model);
    const auto& rows = model.Matching.MatchTargetRows;
    const BeamAlongLine& b = model.Scattered;
    const int end = model.Lattice.EndSlot();
    EXPECT_EQ(rows[25], (MatchTargetRow{3, b.ScatteredEmittanceX[20], 3, b.ScatteredEmittanceX[end]}));
    EXPECT_EQ(rows[26], rows[25]);
    EXPECT_EQ(rows[27][3], 2);
    EXPECT_EQ(rows[29], (MatchTargetRow{0.5, 0.5, 0.5, 0.5}));
    ReadMatchTargetTable(model);
    EXPECT_EQ(model.Beam.EmittanceH, 3);
    EXPECT_EQ(model.Beam.EmittanceV, 0.5);
    EXPECT_EQ(MismatchFactor(model), 0);  // every wanted value is the present one
}

}  // namespace
}  // namespace kesta
