/*
 * Checks the entry into ring and line studies, and the way back, by driving a Model with scripted
 * dialog answers and inspecting what is left in it. A test builds or loads a lattice, binds a
 * ScriptedDialogs to the model, sets the answers, and then calls the entry function, which changes
 * the model in place. The outcome is read from the returned StudyFollowUp, the optics from the
 * model, and the messages shown from the dialogs. Numbers are compared with reference files, with
 * a second calculation inside the test, or with a control model entered another way. Answers and
 * options must be set before the entry, because it uses them while it runs.
 */
#include "core/studies/study_entry.h"

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/files/snapshots.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/matrix_products.h"
#include "core/studies/line_studies.h"
#include "support/aids.h"
#include "support/lattices.h"
#include "support/matrices.h"
#include "support/reference.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

using test::ScriptedDialogs;

// The expected files hold 11 digits.
constexpr double BetaTolerance = 1e-7, TuneTolerance = 1e-7, ChromaticityTolerance = 1e-5;

// Any mode other than Ring takes the line entry, so table-driven tests can hold the mode as data
// and pass only Ring or Line.
StudyFollowUp Enter(Model& model, Mode mode, ScriptedDialogs& dialogs)
{
    return mode == Mode::Ring ? EnterRingMode(model, dialogs) : EnterLineMode(model, dialogs);
}

// Loads a reference lattice and enters the study that suits it, returning the model afterwards for
// inspection. The check inside is an EXPECT because GoogleTest's fatal ASSERT macros return
// without a value and do not compile in a function that returns a Model.
Model EnteredReference(const test::Reference& reference, CouplingTreatment coupling)
{
    Model model = test::LoadLattice(reference.LatticePath);
    // The formula has to be chosen before the entry, since the entry itself calculates the
    // chromaticities that are later compared with the reference.
    model.Options.ChromaticityFormula = ChromaticityFormula::Kpw;
    ScriptedDialogs dialogs{model};
    dialogs.Coupling = coupling;
    // The study window's table starts afresh, a ring's with the cursor on its first values.
    const bool ring = reference.IsRing();
    EXPECT_EQ(Enter(model, ring ? Mode::Ring : Mode::Line, dialogs),
              (StudyFollowUp{StudyOutcome::Entered, ring ? FreshTableOnValues : FreshTable}));
    return model;
}

// Runs rings and lines through the same checks, with the reference name traced so that a failure
// shows its lattice. A failed ASSERT in the loop ends the whole test, so the lattices after it are
// then not examined.
TEST(StudyEntry, FindsTheReferenceOpticsOfEveryLattice)
{
    for (const test::Reference& reference : test::AllReferences()) {
        SCOPED_TRACE(reference.Name);
        const test::NamedValues& expected = reference.Summary;
        const bool ring = reference.IsRing();
        const Model model = EnteredReference(reference, CouplingTreatment::Perturbation);
        const Twiss& twiss = model.Twiss;
        EXPECT_EQ(model.State.ModeName, ring ? Mode::Ring : Mode::Line);
        EXPECT_EQ(model.State.ActionCode, ring ? "R" : "L");
        EXPECT_EQ(model.Header.MachineKind, ring ? "circular machine" : "transfer line");
        EXPECT_TRUE(model.State.ResultValid[Result::Twiss]);
        // For a line, the tune fields hold the phase advance from start to end, which is why the
        // expected key changes with the kind of machine while the field stays the same.
        EXPECT_NEAR(twiss.TuneX, expected.at(ring ? "tune_x" : "phase_x"), TuneTolerance);
        EXPECT_NEAR(twiss.TuneZ, expected.at(ring ? "tune_z" : "phase_z"), TuneTolerance);
        if (ring) {
            EXPECT_NEAR(twiss.ChromaticityX, expected.at("chrom_x"), ChromaticityTolerance);
            EXPECT_NEAR(twiss.ChromaticityZ, expected.at("chrom_z"), ChromaticityTolerance);
            // Dividing by the expected value makes the tolerance relative: with 1e-7, an expected
            // 10 may be missed by 1e-6. The tunes and chromaticities above use absolute tolerances
            // instead.
            EXPECT_NEAR(twiss.TransitionGamma / expected.at("gamma_tr"), 1, BetaTolerance);
        }
        for (const test::NamedValues& row : reference.Rows) {
            // The index in the file is used directly as the slot in the Twiss arrays, whose first
            // used slot is 1.
            const int k = static_cast<int>(row.at("index"));
            ASSERT_NEAR(twiss.BetaX[k] / row.at("betx"), 1, BetaTolerance) << k;
            ASSERT_NEAR(twiss.BetaZ[k] / row.at("betz"), 1, BetaTolerance) << k;
        }

        // What the window relies on: the central lattice, the one run stored, and its phase advances.
        EXPECT_TRUE(model.Snapshots.Snapshots.contains(Snapshot::MainWindow));
        EXPECT_TRUE(model.Snapshots.Snapshots.contains(Snapshot::Study));
        EXPECT_EQ(model.Snapshots.RunRecordCount, 1);
        EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 1);
        // Exact equality is intended here and in the checks below: the stored values must be the
        // ones already in the Twiss arrays, not the result of a second calculation that could
        // differ by rounding.
        EXPECT_EQ(model.OffAxis.EquilibriumOrbitStore[1].PhaseAdvanceX, twiss.MuX[model.Lattice.EndSlot()]);
        ASSERT_EQ(std::ssize(model.OffAxis.ReferenceTwiss), model.Lattice.EndSlot());
        EXPECT_EQ(model.OffAxis.ReferenceTwiss.back(), GetTwissPoint(twiss, model.Lattice.EndSlot()));
        EXPECT_EQ(model.Start.TwissStartValues, GetTwissPoint(twiss, 1));
    }
}

TEST(StudyEntry, TheExactTreatmentOfACoupledRingGivesItsNormalModes)
{
    // Counts the references that were really tested. Without the final check above zero, a set of
    // files lacking the eigen-tune key would skip every pass and the test would succeed without
    // testing anything.
    int coupled = 0;
    for (const test::Reference& reference : test::AllReferences()) {
        const test::NamedValues& expected = reference.Summary;
        if (!expected.contains("eigen_tune_1")) continue;
        SCOPED_TRACE(reference.Name);
        ++coupled;
        const Model model = EnteredReference(reference, CouplingTreatment::Exact);
        const Twiss& twiss = model.Twiss;
        EXPECT_TRUE(model.Options.CoupledOpticsOn);
        EXPECT_EQ(model.State.DisplayKind, DisplayKind::SigmaMatrices);
        EXPECT_TRUE(model.State.ResultValid[Result::TengEdwards]);
        // The exact treatment makes the normal-mode result valid in place of the ordinary Twiss
        // result, so exactly one of the two flags is set. The perturbation entry further down must
        // show the reverse for the coupled optics.
        EXPECT_FALSE(model.State.ResultValid[Result::Twiss]);
        EXPECT_NEAR(twiss.NormalModeTune1, expected.at("eigen_tune_1"), TuneTolerance);
        EXPECT_NEAR(twiss.NormalModeTune2, expected.at("eigen_tune_2"), TuneTolerance);
        EXPECT_NEAR(twiss.BetaX[1] / expected.at("eigen_beta_1"), 1, BetaTolerance);
        // The beam that repeats after one turn has the four-dimensional emittance asked for, εH·εV = 1·1.
        for (const int k : {1, 40, model.Lattice.EndSlot()}) EXPECT_NEAR(Determinant(model.Sigma[k]), 1, 1e-9) << k;

        // The same lattice is entered again from a freshly loaded model, so nothing set by the
        // exact treatment can carry over into this check.
        const Model perturbed = EnteredReference(reference, CouplingTreatment::Perturbation);
        EXPECT_FALSE(perturbed.Options.CoupledOpticsOn);
        EXPECT_EQ(perturbed.State.DisplayKind, TableOf(Result::Twiss));
        EXPECT_FALSE(perturbed.State.ResultValid[Result::TengEdwards]);
    }
    EXPECT_GT(coupled, 0);
}

/// A FODO ring of 12 cells; quadrupoles of `strength` [1/m] make it unstable above 4/L = 0.8.
std::vector<Unit> FodoRingUnits(double strength)
{
    const Unit f = test::ThinLens("F", -strength), d = test::ThinLens("D", strength);
    const Unit bend = test::SectorBend("B", 5, TwoPi / 24);
    return test::Repeat({f, bend, d, bend}, 12);
}

Model FodoRing(double strength)
{
    return test::ModelOf(FodoRingUnits(strength));
}

TEST(StudyEntry, AnUnstableRingStaysInTheMainWindowWithItsTraces)
{
    // Vertically the bends act as drifts of 5 m, so one cell has the trace 2 − (0.9·5)² = −18.25.
    // Its size is above 2, hence no periodic solution exists.
    Model model = FodoRing(0.9);
    // A display other than the Twiss table is chosen first, so that the later check can tell
    // whether the abandoned entry left the display as it was.
    model.State.DisplayKind = TableOf(Result::Lattice);
    ScriptedDialogs dialogs{model};
    EXPECT_EQ(EnterRingMode(model, dialogs), StudyFollowUp{StudyOutcome::Abandoned});
    EXPECT_EQ(model.State.ModeName, Mode::Main);
    EXPECT_EQ(model.State.ActionCode, "M");
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Lattice));
    EXPECT_FALSE(model.State.TwissSolutionValid);
    EXPECT_TRUE(model.State.ResultValid[Result::Matrices] && model.State.ResultValid[Result::Geometry]);
    EXPECT_TRUE(model.Snapshots.Snapshots.empty());

    ASSERT_TRUE(dialogs.UnstableRingShown);
    // The one-turn matrix is multiplied again from the unit matrices, which must therefore still
    // be valid after the abandoned entry. For each plane the trace of its 2×2 block is 2·cos μ,
    // the value the dialog was given in halves.
    const Matrix6 turn = MultiplyUnitMatrices(model, 1, model.Lattice.UnitCount);
    EXPECT_NEAR(2 * dialogs.UnstableRingShown->CosMuX, turn(1, 1) + turn(2, 2), 1e-9);
    EXPECT_NEAR(2 * dialogs.UnstableRingShown->CosMuZ, turn(3, 3) + turn(4, 4), 1e-9);
    // At least one plane must have a cosine of size 1 or more. Requiring it of both would be too
    // strict, because one unstable plane is enough to abandon the entry.
    EXPECT_FALSE(std::abs(dialogs.UnstableRingShown->CosMuX) < 1 && std::abs(dialogs.UnstableRingShown->CosMuZ) < 1);
}

/// Eight cells of a bend of π/4, a drift, a solenoid and a drift. Without its solenoids the ring is a drift
/// vertically, with the trace 2; with them the full one-turn map has two stable normal modes.
std::vector<Unit> RingHeldBySolenoids(double strength)
{
    const Unit solenoid{.UnitName = "S", .UnitType = UnitKind::Solenoid, .UnitLength = 1, .SolenoidStrength = strength};
    const Unit drift = test::Drift("D", 1);
    return test::Repeat({test::SectorBend("B", 2, Pi / 4), drift, solenoid, drift}, 8);
}

TEST(StudyEntry, ARingStableOnlyThroughItsCouplingIsStudiedWithTheExactCoupledOptics)
{
    Model model = test::ModelOf(RingHeldBySolenoids(0.8));
    ScriptedDialogs dialogs{model};
    dialogs.Coupling = CouplingTreatment::Neither;  // the choice, if it were offered, would abandon the entry
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    EXPECT_EQ(dialogs.Told, std::vector{StudyMessage::StableOnlyThroughCoupling});
    EXPECT_FALSE(dialogs.UnstableRingShown);
    EXPECT_EQ(model.State.ModeName, Mode::Ring);
    EXPECT_EQ(model.State.ActionCode, "R");
    EXPECT_TRUE(model.State.TwissSolutionValid);
    EXPECT_TRUE(model.Options.CoupledOpticsOn);
    EXPECT_EQ(model.State.DisplayKind, DisplayKind::SigmaMatrices);
    EXPECT_TRUE(model.State.ResultValid[Result::TengEdwards]);
    EXPECT_FALSE(model.State.ResultValid[Result::Twiss]);
    EXPECT_EQ(model.Header.MachineKind, "circular machine");
    EXPECT_TRUE(model.Snapshots.Snapshots.contains(Snapshot::Study));

    // The uncoupled one-turn matrix, solenoids as drifts, is unstable; the full one has its four eigenvalues on the
    // unit circle, at ±2π times the normal-mode tunes.
    const Matrix6& uncoupled = model.UnitMatrix[UncoupledProductSlot(model.Lattice)];
    // One cell has the horizontal trace 2·cos(π/4) − 3·sin(π/4)/ρ with ρ = 2/(π/4) = 2.546, which
    // is 0.581. That is a phase of 1.276 per cell, and eight cells give 2·cos(10.208) = −1.4178.
    // The horizontal plane is thus stable alone, and the vertical one, with its trace of 2, is
    // what fails.
    EXPECT_NEAR(uncoupled(1, 1) + uncoupled(2, 2), -1.41778, 5e-6);
    EXPECT_NEAR(uncoupled(3, 3) + uncoupled(4, 4), 2, 1e-12);
    const Eigen::Matrix4d turn = test::ToEigen(Block<4>(model.UnitMatrix[FullProductSlot(model.Lattice)]));
    std::vector<double> eigenTunes;
    // The solver is a named object because eigenvalues() returns a reference into it. Calling it
    // on a temporary in the loop header could leave the loop reading a destroyed object.
    const Eigen::EigenSolver<Eigen::Matrix4d> solver{turn};
    for (const std::complex<double>& lambda : solver.eigenvalues()) {
        EXPECT_NEAR(std::abs(lambda), 1, 1e-9);
        // Eigenvalues of a real matrix come in conjugate pairs, and both members of a pair
        // describe the same mode. Keeping the one with a positive imaginary part leaves one tune
        // per mode, between 0 and 0.5.
        if (lambda.imag() > 0) eigenTunes.push_back(std::arg(lambda) / TwoPi);
    }
    ASSERT_EQ(eigenTunes.size(), 2);
    // Folds a tune onto the range 0 to 0.5, because the eigenvalues kept above cannot tell a tune
    // from its mirror image. For example 0.8957 becomes 0.1043, while 0.2202 stays as it is.
    const auto fractional = [](double tune) {
        const double part = tune - std::floor(tune);
        return std::min(part, 1 - part);
    };
    std::array modeTunes{fractional(model.Twiss.NormalModeTune1), fractional(model.Twiss.NormalModeTune2)};
    // Neither the solver's order nor folding keeps the modes in a known order, so both lists are
    // sorted before they are compared pair by pair. Here the order becomes 0.1043, 0.2202.
    std::ranges::sort(eigenTunes);
    std::ranges::sort(modeTunes);
    EXPECT_NEAR(modeTunes[0], eigenTunes[0], 1e-9);
    EXPECT_NEAR(modeTunes[1], eigenTunes[1], 1e-9);
    // The folded comparison would also accept 0.1043 for the second mode. These two checks fix the
    // side of the half-integer on which each tune lies, and which mode is numbered first.
    EXPECT_NEAR(model.Twiss.NormalModeTune1 - std::floor(model.Twiss.NormalModeTune1), 0.2202, 5e-5);
    EXPECT_NEAR(model.Twiss.NormalModeTune2 - std::floor(model.Twiss.NormalModeTune2), 0.8957, 5e-5);
    // The beam repeats after one turn with the four-dimensional emittance asked for, εH·εV = 1·1.
    for (const int k : {1, 13, model.Lattice.EndSlot()}) EXPECT_NEAR(Determinant(model.Sigma[k]), 1, 1e-9) << k;
    // The momentum compaction is that of the coupled closed dispersion D = (I − M)⁻¹·M₆: l, positive ahead, falls
    // by the path that it adds less C/γ², the lead of a faster particle.
    const Matrix6& full = model.UnitMatrix[FullProductSlot(model.Lattice)];
    // The inverse exists as long as the one-turn block has no eigenvalue 1, that is, no mode with
    // a whole-number tune. The tunes checked above, 0.2202 and 0.8957, keep clear of that.
    const Matrix4 closure = *InvertMatrix(Matrix4::Identity() - Block<4>(full));
    // Applies row 5 of the one-turn matrix to the closed dispersion with a momentum deviation of
    // 1: element (5, 6) is the direct part, and the double sum adds row 5 times D.
    double lead = full(5, 6);
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) lead += full(5, i) * closure(i, j) * full(j, 6);
    }
    const double circumference = model.Lattice.TotalLength();
    const double compaction = (circumference / Square(model.Beam.Particle.RelativisticGamma) - lead) / circumference;
    // The transition gamma is 1/√α for the compaction α, so the product must be 1. This needs a
    // positive α, since the root would otherwise be NaN and the check would fail.
    EXPECT_NEAR(model.Twiss.TransitionGamma * std::sqrt(compaction), 1, 1e-9);
    // No uncoupled tunes or chromaticities exist, and none is left from an earlier lattice.
    EXPECT_EQ(model.Twiss.TuneX, 0);
    EXPECT_EQ(model.Twiss.ChromaticityZ, 0);
}

// Covers two different reasons for staying in the main window. A ring that is unstable even with
// its coupling shows its traces and gives no message; one that coupling would hold gives the
// message, but is abandoned when the emittances are not supplied.
TEST(StudyEntry, ARingStableOnlyThroughItsCouplingWithoutCoupledOpticsStaysInTheMainWindow)
{
    struct Case {
        const char* name;
        std::vector<Unit> units;
        std::optional<EmittanceInput> emittances;
        std::vector<StudyMessage> told;
        bool tracesShown;
    };
    // The thin lenses already give a vertical trace of −18.25 per cell, and the weak solenoid
    // added at the end does not make the full map stable. The unit is there so that the ring
    // counts as coupled.
    std::vector<Unit> overfocused = FodoRingUnits(0.9);
    overfocused.push_back({.UnitName = "S", .UnitType = UnitKind::Solenoid, .UnitLength = 1, .SolenoidStrength = 0.1});
    const Case cases[] = {
        {"unstable either way", overfocused, EmittanceInput{}, {}, true},
        {"emittances cancelled",
         RingHeldBySolenoids(0.8),
         std::nullopt,
         {StudyMessage::StableOnlyThroughCoupling},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = test::ModelOf(c.units);
        model.State.DisplayKind = TableOf(Result::Lattice);
        ScriptedDialogs dialogs{model};
        dialogs.Emittances = c.emittances;
        EXPECT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Abandoned);
        EXPECT_EQ(dialogs.Told, c.told);
        EXPECT_EQ(dialogs.UnstableRingShown.has_value(), c.tracesShown);
        EXPECT_EQ(model.State.ModeName, Mode::Main);
        EXPECT_EQ(model.State.ActionCode, "M");
        EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Lattice));
        EXPECT_FALSE(model.State.TwissSolutionValid);
        EXPECT_FALSE(model.Options.CoupledOpticsOn);
        EXPECT_TRUE(model.Snapshots.Snapshots.empty());
    }
}

TEST(StudyEntry, ACoupledRingWithoutNormalModesIsStudiedWithItsCouplingAsAPerturbation)
{
    // Both planes are stable alone; the skew lens drives them apart near the sum resonance 3.45 + 3.24.
    const Unit f = test::ThinLens("F", -0.3), d = test::ThinLens("D", 0.3), bend = test::SectorBend("B", 5, TwoPi / 24);
    // Vertically a cell has the trace 2 − (0.3·5)² = −0.25, hence cos μ = −0.125 and a phase of
    // 0.27 of a turn. Twelve cells give the 3.24 named above.
    std::vector<Unit> units = test::Repeat({f, bend, d, bend}, 12);
    units.insert(units.begin(), Unit{.UnitType = UnitKind::Multipole, .MultipoleStrength = 0.2, .MultipoleOrder = -2});
    Model model = test::ModelOf(units);
    // The control is entered on a copy because an entry changes its model, and the second entry
    // must begin from the same untouched lattice.
    const Model perturbed = [&] {
        Model copy = model;
        ScriptedDialogs dialogs{copy};
        EXPECT_EQ(EnterRingMode(copy, dialogs).Outcome, StudyOutcome::Entered);
        return copy;
    }();
    ScriptedDialogs dialogs{model};
    dialogs.Coupling = CouplingTreatment::Exact;
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    EXPECT_EQ(dialogs.Told, std::vector{StudyMessage::SigmaMatrixDiverging});
    EXPECT_EQ(model.State.ModeName, Mode::Ring);
    EXPECT_FALSE(model.Options.CoupledOpticsOn);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Twiss));
    EXPECT_TRUE(model.State.ResultValid[Result::Twiss]);
    EXPECT_FALSE(model.State.ResultValid[Result::TengEdwards]);
    for (const int k : {1, 20, model.Lattice.EndSlot()}) {
        // The values must agree bit for bit: after the exact treatment fails, the model has to
        // hold what a plain perturbation entry gives, with nothing left over from the failed
        // attempt.
        EXPECT_EQ(model.Twiss.BetaX[k], perturbed.Twiss.BetaX[k]);
        EXPECT_EQ(model.Sigma[k], perturbed.Sigma[k]);
    }
}

TEST(StudyEntry, RefusalsAndCancelsChangeNothing)
{
    struct Case {
        const char* name;
        Mode mode;
        // A plain function pointer suffices because the lambdas in the table capture nothing. Each
        // receives the model and the dialogs, so a case can spoil the state, script an answer, or
        // do both.
        void (*prepare)(Model&, ScriptedDialogs&);
        std::optional<StudyMessage> message;
    };
    const Case cases[] = {
        {"unchecked", Mode::Ring, [](Model& m, ScriptedDialogs&) { m.State.LatticeCheckedOk = false; },
         StudyMessage::LatticeMayHaveErrors},
        {"compressed", Mode::Line, [](Model& m, ScriptedDialogs&) { m.State.LatticeCompressed = true; },
         StudyMessage::LatticeIsCompressed},
        {"was a line", Mode::Ring,
         [](Model& m, ScriptedDialogs& d) {
             m.Header.MachineKind = "transfer line";
             d.MachineKindChange = false;
         },
         std::nullopt},
        {"was a ring", Mode::Line,
         [](Model& m, ScriptedDialogs& d) {
             m.Header.MachineKind = "matched section";
             d.MachineKindChange = false;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = FodoRing(0.3);
        ScriptedDialogs dialogs{model};
        c.prepare(model, dialogs);
        // The state is copied after the preparation, so a flag that the case itself changed
        // belongs to the baseline, and only changes made by the entry count.
        const ProgramState before = model.State;
        EXPECT_EQ(Enter(model, c.mode, dialogs), StudyFollowUp{StudyOutcome::Unchanged});
        EXPECT_EQ(model.State.ResultValid, before.ResultValid);
        EXPECT_EQ(model.State.ModeName, Mode::Main);
        EXPECT_EQ(model.State.ActionCode, before.ActionCode);
        EXPECT_EQ(dialogs.ClosureReports, 0);
        // The two cases without a message are refused by the answer to the question about the
        // machine kind, so nothing may be told in them.
        EXPECT_EQ(dialogs.Told, c.message ? std::vector{*c.message} : std::vector<StudyMessage>{});
    }
}

TEST(StudyEntry, ARingEntryAfterALineRenewsTheSurveyAndAnOpenRingIsAMatchedSection)
{
    Model model = FodoRing(0.3);
    std::vector<Unit> half = GetUnits(model.Lattice);
    // The full ring has 12·4 = 48 units, so 24 of them are six cells with twelve bends. They turn
    // the beam by 12·2π/24 = π, which is half a ring and gives the two periods expected below.
    half.resize(24);
    model = test::ModelOf(half);
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    EXPECT_EQ(model.Header.MachineKind, "matched section");
    EXPECT_EQ(model.Survey.PeriodsPerRing, 2);
    EXPECT_EQ(model.Twiss.TransitionGamma, 0);  // only a closed ring has one

    (void)ReturnToMainWindow(model, Study::Ring, dialogs);
    ASSERT_EQ(EnterLineMode(model, dialogs).Outcome, StudyOutcome::Entered);
    (void)ReturnToMainWindow(model, Study::Line, dialogs);
    // The closure is emptied while the geometry is still flagged as valid. An entry relying on the
    // flag would keep the empty closure; one that surveys again finds errors that are not zero,
    // since a half ring does not end where it starts.
    model.Survey.SurveyClosure = {};  // a survey that the ring entry must not trust
    model.State.ResultValid[Result::Geometry] = true;
    dialogs.MachineKindChange = true;
    ASSERT_EQ(EnterRingMode(model, dialogs, true).Outcome, StudyOutcome::Entered);
    EXPECT_NE(model.Survey.SurveyClosure, ClosureErrors{});
}

// The decision rests on the strengths and not on the type: a drift with a solenoid strength
// counts, and a skew quadrupole without strength does not. For multipoles the sign of the order
// matters as well, −2 being a coupling one and 2 not.
TEST(StudyEntry, CouplingUnitsArePoweredOnesOfAnyType)
{
    struct Case {
        Unit unit;
        bool powered;
    };
    const Case cases[] = {
        {{.UnitType = UnitKind::SkewQuadrupole, .UnitLength = 1}, false},
        {{.UnitType = UnitKind::SkewQuadrupole, .UnitLength = 1, .SkewQuadStrength = 0.1}, true},
        {{.UnitType = UnitKind::Multipole, .MultipoleStrength = 0.1, .MultipoleOrder = -2}, true},
        {{.UnitType = UnitKind::Multipole, .MultipoleStrength = 0.1, .MultipoleOrder = 2}, false},
        {{.UnitType = UnitKind::Multipole, .MultipoleOrder = -2}, false},
        {{.UnitType = UnitKind::Solenoid, .UnitLength = 1, .SolenoidStrength = 0.2}, true},
        {{.UnitType = UnitKind::Drift, .UnitLength = 1, .SolenoidStrength = 0.2}, true},
    };
    for (const Case& c : cases) {
        const Model model = test::ModelOf({test::Drift("D", 1), c.unit});
        // The unit under test is number 2, behind a plain drift that is never powered. The answer
        // for the whole lattice must therefore equal the answer for this one unit.
        EXPECT_EQ(IsPoweredCouplingUnit(model.Lattice, 2), c.powered) << c.unit.UnitType.View();
        EXPECT_EQ(HasPoweredCouplingUnits(model.Lattice), c.powered);
    }
}

/// The example line, with water in the drift spaces called `name`.
Model LineWithScatterer(std::string_view name)
{
    Model model = test::LoadExample("line");
    const Lattice& lattice = model.Lattice;
    // The search has no end condition of its own, so `name` must occur in the lattice. It stops at
    // the first unit with that name, though later units may share it.
    int unit = 1;
    while (lattice.UnitName[unit] != NameText{name}) ++unit;
    model.Tables.ScattererTable[1] = test::WaterScatterer(unit, lattice.UnitName[unit].View());
    model.Tables.ScattererTable[1].UnitType = UnitKind::Drift;
    return model;
}

// Gives the name of the first drift with a length above zero, or an empty view if there is none.
// The view refers to the lattice's text, so it must be used or copied before the lattice is
// destroyed; the callers here do so within the same full expression.
std::string_view FirstDriftName(const Lattice& lattice)
{
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.Kind(k) == UnitKind::Drift && lattice.UnitLength[k] > 0) return lattice.UnitName[k].View();
    }
    return {};
}

TEST(StudyEntry, AnAbandonedLineLeavesNoScatterersForTheNextRing)
{
    const std::string name{FirstDriftName(test::LoadExample("line").Lattice)};
    const auto ringAfter = [&](bool electrons) {
        Model model = LineWithScatterer(name);
        const std::vector<Unit> units = GetUnits(model.Lattice);
        if (electrons) model.Beam.Particle = {.ParticleName = "electron", .ParticleItem = 2, .RestMass = 0.000511004};
        // The relativistic data depend on the particle, so they are calculated after it may have
        // been replaced and before the entry uses them.
        ComputeRelativisticData(model);
        ScriptedDialogs dialogs{model};
        dialogs.CancelLineStart = true;
        EXPECT_EQ(EnterLineMode(model, dialogs).Outcome, StudyOutcome::Abandoned);
        EXPECT_EQ(dialogs.WasTold(StudyMessage::ScatterersNeedHeavyParticles), electrons);
        // With electrons the entry ends at the message, before the start values are asked for.
        // With the heavier particle it gets as far as that question, and the scripted cancel ends
        // it there, so both ways out are tested.
        EXPECT_EQ(dialogs.LineStartsAsked,
                  electrons ? std::vector<LineStartKind>{} : std::vector{LineStartKind::Scattering});
        EXPECT_FALSE(model.Options.ScatterersInBeam);
        EXPECT_FALSE(model.State.ResultValid[Result::Geometry]);
        EXPECT_TRUE(GetUnits(model.Lattice) == units);  // no "SCATR" is left behind

        // The line is no ring, but its periodic optics is what the scatterer must not touch.
        ScriptedDialogs ringDialogs{model};
        model.Header.MachineKind = "";
        (void)EnterRingMode(model, ringDialogs);
        return model;
    };
    for (const bool electrons : {false, true}) {
        SCOPED_TRACE(electrons);
        const Model scattered = ringAfter(electrons);
        Model plain = test::LoadExample("line");
        // The control receives the whole particle, including the relativistic data calculated for
        // it, so that the two models can differ only through traces of the abandoned line.
        plain.Beam.Particle = scattered.Beam.Particle;
        ScriptedDialogs dialogs{plain};
        (void)EnterRingMode(plain, dialogs);
        // The line may or may not have a periodic solution, and the test needs neither. It only
        // requires that both models agree, here and then exactly in each slot.
        ASSERT_EQ(scattered.State.TwissSolutionValid, plain.State.TwissSolutionValid);
        for (int k = 1; k <= plain.Lattice.EndSlot(); ++k) {
            ASSERT_EQ(scattered.Twiss.BetaX[k], plain.Twiss.BetaX[k]) << k;
            ASSERT_EQ(scattered.Sigma[k], plain.Sigma[k]) << k;
        }
    }
}

TEST(StudyEntry, AScatteringLineMarksItsScatterersUntilItGoesBack)
{
    Model model = LineWithScatterer(FirstDriftName(test::LoadExample("line").Lattice));
    const std::vector<Unit> units = GetUnits(model.Lattice);
    const NameText name = model.Tables.ScattererTable[1].UnitName;
    // A momentum spread is set so that the check after the entry can see it being reset to zero
    // for a line with scatterers.
    model.Beam.MomentumSpread = 0.01;
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterLineMode(model, dialogs).Outcome, StudyOutcome::Entered);
    EXPECT_TRUE(model.Options.ScatterersInBeam);
    EXPECT_EQ(model.Beam.MomentumSpread, 0);
    int marked = 0;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        // The equality works in both directions: all units bearing the name must have become
        // scatterers, and no other unit may have. The count that follows makes sure that the name
        // was found at all.
        EXPECT_EQ(model.Lattice.Kind(k) == UnitKind::Scatterer, model.Lattice.UnitName[k] == name) << k;
        marked += model.Lattice.Kind(k) == UnitKind::Scatterer;
    }
    EXPECT_GT(marked, 0);
    // The upper bound also rejects an infinite value or NaN, as a comparison with NaN is false.
    // The next check then requires real growth over the initial emittance.
    EXPECT_LT(model.Scattered.ScatteredEmittanceX[model.Lattice.EndSlot()], 1e9);
    EXPECT_GT(model.Scattered.ScatteredEmittanceX[model.Lattice.EndSlot()], model.Beam.EmittanceH);

    EXPECT_EQ(ReturnToMainWindow(model, Study::Line, dialogs), (StudyFollowUp{StudyOutcome::LeftForMain, FreshTable}));
    EXPECT_FALSE(model.Options.ScatterersInBeam);
    EXPECT_TRUE(GetUnits(model.Lattice) == units);
}

TEST(StudyEntry, ALineStartedFromItsExitValuesBackwardsReturnsToItsStart)
{
    Model forward = test::LoadExample("line");
    ScriptedDialogs forwardDialogs{forward};
    ASSERT_EQ(EnterLineMode(forward, forwardDialogs).Outcome, StudyOutcome::Entered);
    const int exit = forward.Lattice.EndSlot();

    Model backward = test::LoadExample("line");
    ScriptedDialogs backwardDialogs{backward};
    // The start is given as a slot with its Twiss values, here the exit slot and the forward
    // result there. The entry has to carry these back to unit 1, so its stored start unit is 1
    // even though the input named the exit.
    backwardDialogs.LineStart = std::pair{exit, GetTwissPoint(forward.Twiss, exit)};
    ASSERT_EQ(EnterLineMode(backward, backwardDialogs).Outcome, StudyOutcome::Entered);
    EXPECT_LT(TwissPointMismatch(backward.Start.TwissStartValues, forward.Start.TwissStartValues), 1e-12);
    EXPECT_EQ(backward.Start.TwissStartUnit, 1);
    for (int k = 1; k <= exit; ++k) {
        ASSERT_LT(TwissPointMismatch(GetTwissPoint(backward.Twiss, k), GetTwissPoint(forward.Twiss, k)), 1e-12) << k;
    }
    EXPECT_NEAR(backward.Twiss.TuneX, forward.Twiss.TuneX, 1e-12);

    // The same through "Change Twiss input for line...", which then opens with the values at unit 1.
    backwardDialogs.LineStart = std::pair{exit, GetTwissPoint(forward.Twiss, exit)};
    // The β at unit 1 is spoilt on purpose. If the new start values were taken from this array
    // instead of being carried back from the exit, the 1 would appear in the comparison.
    backward.Twiss.BetaX[1] = 1;
    EXPECT_EQ(ChangeLineTwissInput(backward, backwardDialogs).Outcome, StudyOutcome::ShowTwissTable);
    EXPECT_LT(TwissPointMismatch(backward.Start.TwissStartValues, forward.Start.TwissStartValues), 1e-12);
}

/// det Σ of each plane's block at every unit end: the emittance squared, since the matrices are symplectic.
void ExpectBlocksHoldTheEmittances(const Model& model, double emittanceH, double emittanceV)
{
    // For one plane det Σ = ε²·(βγ − α²) = ε², so an emittance of 0.03 gives 0.0009. Dividing by
    // it makes the tolerance relative. The vertical block begins at row and column 3. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        ASSERT_NEAR(Determinant(Block<2>(model.Sigma[k], 1, 1)) / Square(emittanceH), 1, 1e-9) << k;
        ASSERT_NEAR(Determinant(Block<2>(model.Sigma[k], 3, 3)) / Square(emittanceV), 1, 1e-9) << k;
    }
}

TEST(StudyEntry, EachSigmaBlockHoldsItsEmittance)
{
    Model ring = test::LoadExample("dba");
    // The two planes get different emittances, so that exchanged blocks or a single value used for
    // both would be noticed.
    ring.Beam.EmittanceH = 0.03;
    ring.Beam.EmittanceV = 0.002;
    ScriptedDialogs ringDialogs{ring};
    ASSERT_EQ(EnterRingMode(ring, ringDialogs).Outcome, StudyOutcome::Entered);
    ExpectBlocksHoldTheEmittances(ring, 0.03, 0.002);

    Model line = test::LoadExample("line");
    line.Beam.EmittanceH = 2.5;
    line.Beam.EmittanceV = 7;
    ScriptedDialogs lineDialogs{line};
    ASSERT_EQ(EnterLineMode(line, lineDialogs).Outcome, StudyOutcome::Entered);
    ExpectBlocksHoldTheEmittances(line, 2.5, 7);
    EXPECT_EQ(line.Settings.DefaultBeam.EmittanceV, 7);
}

TEST(StudyEntry, GoingBackPutsTheLatticeOfTheMainWindowBack)
{
    Model model = test::LoadExample("fodo");
    const std::vector<Unit> units = GetUnits(model.Lattice);
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    // Altering a gradient during the study makes the later comparison meaningful: the units can
    // match the saved list only if the return really restores the lattice.
    model.Lattice.QuadGradient[2] *= 1.1;  // as a rebuilt lattice would be
    model.Options.OffAxisOpticsOn = model.SpaceCharge.IncoherentSpaceChargeOn = true;

    EXPECT_EQ(ReturnToMainWindow(model, Study::Ring, dialogs).Outcome, StudyOutcome::LeftForMain);
    EXPECT_TRUE(GetUnits(model.Lattice) == units);
    EXPECT_EQ(model.State.ModeName, Mode::Main);
    EXPECT_EQ(model.State.PreviousModeName, Mode::Ring);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::Lattice));
    EXPECT_TRUE(model.State.LatticeCheckedOk);
    EXPECT_FALSE(model.Options.OffAxisOpticsOn || model.SpaceCharge.IncoherentSpaceChargeOn);
    EXPECT_FALSE(model.State.ResultValid[Result::Twiss]);
    EXPECT_TRUE(model.OffAxis.ReferenceTwiss.empty());
    EXPECT_EQ(model.State.Breaks.StudyExits, 1);
    EXPECT_EQ(model.Snapshots.RunRecordCount, 0);
    EXPECT_TRUE(dialogs.Told.empty());
}

TEST(StudyEntry, ALatticeThatCannotBeReadBackIsLeftUnchecked)
{
    Model model = test::LoadExample("fodo");
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    // Removing the stored study lattice makes the reading on return fail. The return still leads
    // to the main window, but the lattice loses its checked mark, and that mark is what makes the
    // next entry refuse.
    EraseTempLattice(model, Snapshot::Study);
    EXPECT_EQ(ReturnToMainWindow(model, Study::Ring, dialogs).Outcome, StudyOutcome::LeftForMain);
    EXPECT_EQ(dialogs.Told, std::vector{StudyMessage::StudyLatticeUnreadable});
    EXPECT_FALSE(model.State.LatticeCheckedOk);
    EXPECT_EQ(model.State.ModeName, Mode::Main);
    ScriptedDialogs again{model};
    EXPECT_EQ(EnterRingMode(model, again).Outcome, StudyOutcome::Unchanged);
}

}  // namespace
}  // namespace kesta
