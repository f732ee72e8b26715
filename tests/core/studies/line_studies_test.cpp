/*
 * Drives the studies that change a line or ring already entered: switching rotation planes, taking
 * new start values and returning to the central orbit. The tests enter the mode, keep a copy or a
 * few values of the entered state, disturb the model and then compare what the study leaves behind
 * with what was kept. They also check the follow-up each study returns, which tells the window
 * what to show and how to reset its table, and that a refused or cancelled study leaves the
 * results alone.
 */
#include "core/studies/line_studies.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/files/snapshots.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/studies/central_optics.h"
#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

using test::ScriptedDialogs;

// The dialogs used for entering end with this function, so each test makes its own for the model
// it receives.
Model EnteredLine()
{
    Model model = test::LoadExample("line");
    ScriptedDialogs dialogs{model};
    EXPECT_EQ(EnterLineMode(model, dialogs).Outcome, StudyOutcome::Entered);
    return model;
}

// Expects a lattice with at least one bend, which is what ends the search. Units count from 1.
int FirstBend(const Lattice& lattice)
{
    int k = 1;
    while (!IsBend(lattice.Kind(k))) ++k;
    return k;
}

TEST(LineStudies, RotationPlanesTurnTheDispersionAndOffGivesItBack)
{
    Model model = EnteredLine();
    // Taken before anything is switched; both the turned optics and the restored ones are measured
    // against it.
    const Model entered = model;
    ScriptedDialogs dialogs{model};
    // The table has no entry yet, so there is nothing to switch on: the user is told and the
    // option stays off.
    EXPECT_EQ(SwitchRotationPlanesOn(model, dialogs).Outcome, StudyOutcome::Unchanged);
    EXPECT_EQ(dialogs.Told, std::vector{StudyMessage::NoRotationPlanes});
    EXPECT_FALSE(model.Options.RotationPlanesOn);

    // A quarter turn behind the first bend makes its horizontal dispersion a vertical one.
    const int turned = FirstBend(model.Lattice) + 1;
    // With hardly any dispersion at this point the checks of the turn would pass without showing
    // anything.
    ASSERT_GT(std::abs(entered.Twiss.Dx[turned]), 0.01);
    // Index, name and type all come from the same unit, so the entry agrees with the lattice it
    // refers to.
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = turned,
                                          .UnitName = model.Lattice.UnitName[turned],
                                          .UnitType = model.Lattice.UnitType[turned],
                                          .TiltAngle = Pi / 2};
    // Both are set by hand so that the checks below can show the switch clearing them.
    model.Options.GeometryOverrideMode = true;
    model.State.ResultValid[Result::ClosedOrbit] = true;
    // The table of the rotated line starts afresh.
    EXPECT_EQ(SwitchRotationPlanesOn(model, dialogs), (StudyFollowUp{StudyOutcome::Done, FreshTable}));
    EXPECT_TRUE(model.Options.RotationPlanesOn);
    EXPECT_FALSE(model.Options.GeometryOverrideMode);
    EXPECT_FALSE(model.State.ResultValid[Result::ClosedOrbit]);
    EXPECT_EQ(model.State.DisplayKind, DisplayKind::SigmaMatrices);
    // With cos = 0 and sin = 1 the turned axes give Dx' = Dz and Dz' = −Dx, which is why only the
    // vertical value changes its sign.
    EXPECT_NEAR(model.Twiss.Dz[turned], -entered.Twiss.Dx[turned], 1e-12);
    EXPECT_NEAR(model.Twiss.Dx[turned], entered.Twiss.Dz[turned], 1e-12);
    // The rotation has to enter the matrix of the whole line, not just the functions at single
    // points.
    EXPECT_NE(model.UnitMatrix[FullProductSlot(model.Lattice)], entered.UnitMatrix[FullProductSlot(model.Lattice)]);

    EXPECT_EQ(SwitchRotationPlanesOff(model), (StudyFollowUp{StudyOutcome::Done, FreshTable}));
    EXPECT_FALSE(model.Options.RotationPlanesOn);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Twiss));
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        // The functions may differ by rounding, while the sigma matrices and the full product must
        // return exactly.
        ASSERT_LT(TwissPointMismatch(GetTwissPoint(model.Twiss, k), GetTwissPoint(entered.Twiss, k)), 1e-18) << k;
        ASSERT_EQ(model.Sigma[k], entered.Sigma[k]) << k;
    }
    EXPECT_EQ(model.UnitMatrix[FullProductSlot(model.Lattice)], entered.UnitMatrix[FullProductSlot(model.Lattice)]);
    // Switching off a second time finds nothing to do, so no fresh table is asked for either.
    EXPECT_EQ(SwitchRotationPlanesOff(model), StudyFollowUp{StudyOutcome::Unchanged});
}

// New start values switch the rotation planes off, and the table's view starts afresh for that even when the new
// values are cancelled; the table of the new optics then starts with its first line.
TEST(LineStudies, NewStartValuesTakeTheFreshViewOfTheRotationPlanesGoingOff)
{
    struct Case {
        bool Cancelled;
        StudyFollowUp Expected;
    };
    const Case cases[] = {
        {false, {StudyOutcome::ShowTwissTable, {.View = TableReset::Fresh::CursorOnName, .FromTop = true}}},
        {true, {StudyOutcome::Unchanged, FreshTable}},
    };
    for (const auto& [cancelled, expected] : cases) {
        Model model = EnteredLine();
        ScriptedDialogs dialogs{model};
        model.Tables.RotationPlaneTable[1] = {.UnitIndex = 2,
                                              .UnitName = model.Lattice.UnitName[2],
                                              .UnitType = model.Lattice.UnitType[2],
                                              .TiltAngle = 0.1};
        ASSERT_EQ(SwitchRotationPlanesOn(model, dialogs).Outcome, StudyOutcome::Done);
        // The values offered are those already in force, so the two cases differ only in whether
        // the dialog is cancelled.
        dialogs.LineStart = std::pair{1, model.Start.TwissStartValues};
        dialogs.CancelLineStart = cancelled;
        EXPECT_EQ(ChangeLineTwissInput(model, dialogs), expected) << cancelled;
        EXPECT_FALSE(model.Options.RotationPlanesOn);
    }
}

TEST(LineStudies, NewStartValuesKeepTheMatchingTablesAndTheCentralRecord)
{
    Model model = EnteredLine();
    // Read before the lattice is altered, as the reference for the central record.
    const double centralPhase = model.OffAxis.EquilibriumOrbitStore[1].PhaseAdvanceX;
    ScriptedDialogs dialogs{model};

    // A line rebuilt round an off-axis orbit: the new start values belong to the central one.
    model.Lattice.ThinQuadStrength.Fill(0);
    BuildAllUnitMatrices(model);
    model.Options.OffAxisOpticsOn = true;
    model.OffAxis.EquilibriumOrbitCurrent = 2;
    model.State.ResultValid[Result::LineTwissInput] = true;
    model.State.ResultValid[Result::Envelopes] = true;
    model.State.ResultValid[Result::TengEdwards] = true;
    TwissPoint start = model.Start.TwissStartValues;
    dialogs.LineStart = std::pair{1, start};

    EXPECT_EQ(ChangeLineTwissInput(model, dialogs), (StudyFollowUp{StudyOutcome::ShowTwissTable, TableFromTop}));
    EXPECT_FALSE(model.Options.OffAxisOpticsOn);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 1);
    // Record 1 must still carry the phase advance of the line as entered, not that of the line
    // whose thin quadrupoles were set to zero.
    EXPECT_NEAR(model.OffAxis.EquilibriumOrbitStore[1].PhaseAdvanceX, centralPhase, 1e-12);
    EXPECT_TRUE(model.State.ResultValid[Result::LineTwissInput]);
    // These two results were flagged valid for the old functions, so new start values must outdate
    // them, while the Twiss result itself is valid again.
    EXPECT_FALSE(model.State.ResultValid[Result::Envelopes] || model.State.ResultValid[Result::TengEdwards]);
    EXPECT_TRUE(model.State.ResultValid[Result::Twiss]);
    EXPECT_EQ(model.State.ActionCode, "L");

    // Cancel changes nothing.
    const ResultFlags flags = model.State.ResultValid;
    dialogs.CancelLineStart = true;
    // The functions in force no longer match the start values, and a cancelled dialog must still
    // report no change and leave the flags as they were.
    model.Twiss.BetaX[1] *= 2;
    EXPECT_EQ(ChangeLineTwissInput(model, dialogs), StudyFollowUp{StudyOutcome::Unchanged});
    EXPECT_EQ(model.State.ResultValid, flags);
}

TEST(LineStudies, ResettingTheCentralOrbitOfARingRecomputesItsOptics)
{
    Model model = test::LoadExample("fodo");
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    const Model entered = model;
    // Straight after entering, the orbit is the central one, so the request is refused with a
    // message.
    EXPECT_EQ(ReturnToCentralOrbit(model, Study::Ring, dialogs).Outcome, StudyOutcome::Unchanged);
    EXPECT_EQ(dialogs.Told, std::vector{StudyMessage::CentralOrbitAlreadySet});

    // Puts the model into a consistent state off the central lattice. The order matters: the
    // matrices follow from the gradients, the periodic solution from the matrices, and the
    // functions along the ring from that solution.
    model.Lattice.QuadGradient[2] *= 1.05;
    model.Options.DistortedOrbitOn = true;
    BuildAllUnitMatrices(model);
    ComputePeriodicTwiss(model);
    ASSERT_EQ(PropagateTwiss(model, Study::Ring), Status::Ok);
    // The table of the central optics keeps its place.
    EXPECT_EQ(ReturnToCentralOrbit(model, Study::Ring, dialogs), StudyFollowUp{StudyOutcome::ShowTwissTable});
    // The refused request above has not been counted.
    EXPECT_EQ(model.State.Breaks.CentralOrbitReturns, 1);
    EXPECT_FALSE(model.Options.DistortedOrbitOn);
    EXPECT_TRUE(GetUnits(model.Lattice) == GetUnits(entered.Lattice));
    // Exact equality is meant: the same units put through the same computation give the same
    // tunes.
    EXPECT_EQ(model.Twiss.TuneX, entered.Twiss.TuneX);
    EXPECT_EQ(model.Twiss.ChromaticityZ, entered.Twiss.ChromaticityZ);
    EXPECT_EQ(model.State.ActionCode, "R");

    // A central lattice that has become unstable sends the window back to the main window.
    model.Options.OffAxisOpticsOn = true;
    // The return takes its units from this snapshot, so the gradients are scaled here and not in
    // the lattice in force.
    for (Unit& unit : model.Snapshots.Snapshots[Snapshot::Study].Units) unit.QuadGradient *= 30;
    EXPECT_EQ(ReturnToCentralOrbit(model, Study::Ring, dialogs),
              (StudyFollowUp{StudyOutcome::LeftForMain, FreshTable}));
    EXPECT_TRUE(dialogs.WasTold(StudyMessage::UnstableReturningToMain));
    EXPECT_EQ(model.State.ModeName, Mode::Main);
    // The failed return counts as leaving the study, not as another return to the central orbit.
    EXPECT_EQ(model.State.Breaks.CentralOrbitReturns, 1);
    EXPECT_EQ(model.State.Breaks.StudyExits, 1);
}

}  // namespace
}  // namespace kesta
