/*
 * Solves the optics of each stored reference lattice and compares the model with the numbers kept
 * for it. The test checks the unit count and the values for the whole lattice first, then passes
 * the stored rows one by one to ExpectRow, which reads the arrays of the same model at the slot
 * that the row names.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "support/reference.h"

namespace kesta {
namespace {

// The expected files hold 11 digits.
constexpr double BetaTolerance = 1e-7;  // relative
// This and the next tolerance are absolute differences, unlike the one for the beta functions.
constexpr double TuneTolerance = 1e-7;
constexpr double Tolerance = 1e-6;

void ExpectRow(const Model& model, const test::NamedValues& row)
{
    // Slots count from 1, and the position is the sum of the k - 1 lengths before the slot: 0 at
    // slot 1, two lengths at slot 3. An index of 0 would put the end of the sum before its start.
    const int k = static_cast<int>(row.at("index"));
    const Twiss& twiss = model.Twiss;
    const double* lengths = model.Lattice.UnitLength.begin();
    const std::pair<const char*, double> values[] = {{"s", std::accumulate(lengths, lengths + k - 1, 0.0)},
                                                     {"alfx", twiss.AlphaX[k]},
                                                     {"mux", twiss.MuX[k]},
                                                     {"dx", twiss.Dx[k]},
                                                     {"ddx", twiss.DDx[k]},
                                                     {"alfz", twiss.AlphaZ[k]},
                                                     {"muz", twiss.MuZ[k]},
                                                     {"dz", twiss.Dz[k]},
                                                     {"ddz", twiss.DDz[k]},
                                                     {"X", model.Survey.SurveyX[k].Position},
                                                     {"Y", model.Survey.SurveyY[k].Position},
                                                     {"Z", model.Survey.SurveyZ[k].Position}};
    for (const auto& [column, value] : values) ASSERT_NEAR(value, row.at(column), Tolerance) << column << " of " << k;
    // Dividing by the stored value makes the error relative, so large and small beta functions are
    // held to the same number of digits.
    ASSERT_NEAR(twiss.BetaX[k] / row.at("betx"), 1, BetaTolerance) << k;
    ASSERT_NEAR(twiss.BetaZ[k] / row.at("betz"), 1, BetaTolerance) << k;
}

TEST(ReferenceOptics, TwissFunctionsTunesAndSurveyAgree)
{
    for (const test::Reference& reference : test::AllReferences()) {
        SCOPED_TRACE(reference.Name);
        const Model model = test::SolvedModel(reference);
        const bool ring = reference.IsRing();
        const test::NamedValues& summary = reference.Summary;
        ASSERT_EQ(model.Lattice.UnitCount, summary.at("units"));
        EXPECT_NEAR(model.Lattice.TotalLength(), summary.at("length"), Tolerance);
        EXPECT_EQ(model.Survey.IsCircularMachine, ring);
        EXPECT_NEAR(model.Twiss.TuneX, summary.at(ring ? "tune_x" : "phase_x"), TuneTolerance);
        EXPECT_NEAR(model.Twiss.TuneZ, summary.at(ring ? "tune_z" : "phase_z"), TuneTolerance);
        // A failed ASSERT only leaves ExpectRow, so the wrapper is needed to end the test at the
        // first bad row instead of repeating the failure for the rows after it.
        for (const test::NamedValues& row : reference.Rows) ASSERT_NO_FATAL_FAILURE(ExpectRow(model, row));
    }
}

}  // namespace
}  // namespace kesta
