// The ring window's coupling and driving-term commands, from their dialogs to their tables: the coefficient of one
// weak skew lens on the difference resonance against the split of the eigen-tunes, and two sextupoles that cancel
// their third-integer term.
#include <numbers>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "base/text.h"
#include "core/fits/driving_terms.h"
#include "core/studies/study_entry.h"
#include "platform/answers.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/study_window.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_models.h"

namespace kesta::ui {
namespace {

using std::numbers::pi;
using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

/// The number in the cell of the column headed `heading` in the table on show.
double CellNumber(const Model& model, int line, std::string_view heading)
{
    const TableKind table = *DescribeTable(model);
    return std::stod(std::string{Trim(CellText(model, table, line, test::ColumnHeaded(table, heading)))});
}

/// Solves f(x) = 0 by secants from x0, x1.
template <class F>
double Secant(F f, double x0, double x1)
{
    double f0 = f(x0);
    for (int i = 0; i < 40; ++i) {
        const double f1 = f(x1);
        if (std::abs(f1) < 1e-13) break;
        const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        x0 = x1, f0 = f1, x1 = x2;
    }
    return x1;
}

double TotalPhase(const Model& model, Plane plane)
{
    const int end = model.Lattice.EndSlot();
    return plane == Plane::Horizontal ? model.Twiss.MuX[end] : model.Twiss.MuZ[end];
}

/// The fodo example with its defocusing quadrupoles set so that both tunes are equal, in the ring window.
Model EqualTuneRing()
{
    Model model = test::LoadExample("fodo");
    const int n = model.Lattice.UnitCount;
    const double qd = model.Lattice.QuadGradient[11];
    Secant(
        [&](double gradient) {
            for (int k = 1; k <= n; ++k) {
                if (model.Lattice.UnitName[k] == "QD") model.Lattice.QuadGradient[k] = gradient;
            }
            test::ComputeRingOptics(model);
            SetMode(model.State, Mode::Ring);
            return TotalPhase(model, Plane::Horizontal) - TotalPhase(model, Plane::Vertical);
        },
        qd, qd * 1.01);
    test::ScriptedDialogs dialogs{model};
    EXPECT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    return model;
}

/// |Q1 − Q2| of the one-turn matrix with a thin skew kick x' += k·z, z' += k·x at the entry of unit `unit`.
double EigenTuneSplit(const Model& model, int unit, double k)
{
    Eigen::Matrix4d turn = Eigen::Matrix4d::Identity();
    for (int u = 1; u <= model.Lattice.UnitCount; ++u) {
        Eigen::Matrix4d m;
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 4; ++j) m(i - 1, j - 1) = model.UnitMatrix[u](i, j);
        }
        if (u == unit) {
            Eigen::Matrix4d kick = Eigen::Matrix4d::Identity();
            kick(1, 2) = kick(3, 0) = k;
            m = m * kick;
        }
        turn = m * turn;
    }
    // The solver outlives the loop: its eigenvalues are a member that a temporary would take with it.
    const Eigen::EigenSolver<Eigen::Matrix4d> solver{turn};
    std::vector<double> tunes;
    for (const auto& lambda : solver.eigenvalues()) {
        if (lambda.imag() > 0) tunes.push_back(std::arg(lambda) / (2 * pi));
    }
    EXPECT_EQ(tunes.size(), 2u);
    return std::abs(tunes.at(0) - tunes.at(1));
}

TEST(CouplingCommand, OnTheDifferenceResonanceTheModulusOfCIsTheSplitOfTheEigenTunes)
{
    Model model = EqualTuneRing();
    ASSERT_NEAR(TotalPhase(model, Plane::Horizontal), TotalPhase(model, Plane::Vertical), 1e-12);
    constexpr int Unit = 40;
    constexpr double K = 2e-3;
    model.Orbit.KickArray[Unit] = {K, K};
    SetResultValid(model, Result::SkewKicks);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};

    // No slicing, the skew kicks in memory, the single difference resonance proposed.
    testing::Answers answers{{Pressing("OK"), Pressing("OK"), Pressing("OK")}};
    window.CMCouplingDrivingTerms();
    ASSERT_EQ(answers.Captions().size(), 3u);
    EXPECT_EQ(answers.Captions()[0], "SUB-DIVISION OF LATTICE");
    EXPECT_EQ(answers.Captions()[1], "SKEW QUADRUPOLE KICKS");
    EXPECT_EQ(answers.Captions()[2], "2ND ORDER SUM AND DIFF. COUPLING RESONANCES");
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::DifferenceCoupling));
    EXPECT_TRUE(model.State.ActionCode == "JR");
    EXPECT_TRUE(model.State.ResultValid[Result::DifferenceCoupling]);
    EXPECT_TRUE(model.State.ResultValid[Result::SumCoupling]);
    EXPECT_EQ(model.Coupling.DifferenceHarmonic, 0);

    const double split = EigenTuneSplit(model, Unit, K);
    ASSERT_GT(split, 1e-4);
    EXPECT_NEAR(std::abs(model.Coupling.FitSettings.C), split, 1e-3 * split);
    const int n = model.Lattice.UnitCount;
    for (const int line : {1, 17, n + 1})
        EXPECT_NEAR(CellNumber(model, line, "Modulus C"), split, 1e-3 * split) << line;
    // The kick carries the horizontal dispersion into the vertical plane: at the kick, Dz' = k·Dx.
    EXPECT_GT(std::abs(CellNumber(model, Unit + 1, "Delta Dz")), 1e-4);
    EXPECT_EQ(CellNumber(model, Unit, "Delta Dx"), 0);  // the ring has no vertical dispersion to carry back
}

TEST(CouplingCommand, ARingWithoutSkewLensesIsReportedAndCancelGoesBack)
{
    Model model = test::LoadExample("fodo");
    test::ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    {
        testing::Answers answers{{Pressing("OK"), Pressing("OK"), Pressing("OK"), Pressing("OK")}};
        window.CMCouplingDrivingTerms();
        ASSERT_EQ(answers.Captions().size(), 4u);
        EXPECT_EQ(answers.Captions()[3], "NO ACTION!");
        EXPECT_EQ(answers.Texts()[3], "No skew quadrupole or solenoid excitation has been found in this lattice.");
        EXPECT_FALSE(model.State.ResultValid[Result::DifferenceCoupling]);
        EXPECT_TRUE(model.State.ActionCode == "JR");  // the command's code stays, as after a detour
    }
    // Cancel in the resonance question puts back the code of before; in the kick question nothing was set.
    SetActionCode(model.State, "SD");
    {
        testing::Answers answers{{Pressing("OK"), Pressing("OK"), Pressing("Cancel")}};
        window.CMCouplingDrivingTerms();
        EXPECT_TRUE(model.State.ActionCode == "SD");
    }
    {
        testing::Answers answers{{Pressing("OK"), Pressing("Cancel")}};
        window.CMCouplingDrivingTerms();
        EXPECT_TRUE(model.State.ActionCode == "SD");
    }
}

/// Seven FODO cells with two bends each; the horizontal phase advance of a cell is π/3. A short sextupole follows
/// the focusing lens of each cell, powered in the cells named.
Model SextupoleRing(std::initializer_list<int> powered)
{
    const auto build = [&](double focusing) {
        std::vector<Unit> units;
        for (int cell = 0; cell < 7; ++cell) {
            const bool on = std::find(powered.begin(), powered.end(), cell) != powered.end();
            const Unit sextupole{.UnitName = "S",
                                 .UnitType = UnitKind::Sextupole,
                                 .UnitLength = 0.1,
                                 .SextupoleStrength = on ? 10.0 : 0.0};
            units.insert(units.end(), {test::ThinLens("F", -focusing), sextupole, test::Drift("L", 0.9),
                                       test::SectorBend("B", 2, pi / 7), test::Drift("L", 1), test::ThinLens("D", 0.25),
                                       test::Drift("L", 1), test::SectorBend("B", 2, pi / 7), test::Drift("L", 1)});
        }
        return test::ModelOf(units);
    };
    const double focusing = Secant(
        [&](double f) {
            Model trial = build(f);
            test::ComputeRingOptics(trial);
            SetMode(trial.State, Mode::Ring);
            return TotalPhase(trial, Plane::Horizontal) - 7 * pi / 3;
        },
        0.25, 0.26);
    Model model = build(focusing);
    test::ScriptedDialogs dialogs{model};
    EXPECT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    return model;
}

TEST(DrivingTermCommand, TwoEqualSextupolesAThirdOfPiApartCancelTheThirdIntegerTerm)
{
    Model model = SextupoleRing({0, 1});
    ASSERT_NEAR(model.Twiss.MuX[11] - model.Twiss.MuX[2], pi / 3, 1e-12);
    const Model alone = SextupoleRing({0});
    const double single = std::abs(ComputeResonanceTerms(alone, 3, 0, 0, true).Terms[0]);
    ASSERT_GT(single, 1e-3);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};

    testing::Answers answers{{Do({Typing(101, "3"), Typing(102, "0"), Clicking(105), Pressing("OK")})}};
    window.CMResonanceDrivingTerms();
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::DrivingTerms));
    EXPECT_TRUE(model.State.ActionCode == "AT");
    EXPECT_TRUE(model.State.ResultValid[Result::DrivingTerms]);
    const TableKind table = *DescribeTable(model);
    EXPECT_EQ(table.Title, "DRIVING TERM SUMMED OVER ALL \"p\" FOR  3*Qx + 0*Qz= p");
    // Seen from between them (units 3 to 11) the upstream one is met a turn later, 3·2πQx = 7π further on.
    for (const int line : {1, 2, 12, 30, model.Lattice.EndSlot()}) {
        EXPECT_LT(CellNumber(model, line, "Modulus KA"), 1e-9 * single) << line;
    }
    EXPECT_GT(CellNumber(model, 5, "Modulus KA"), single);
}

struct DialogCase {
    const char* Name;
    std::vector<Step> Typed;
    const char* Caption;  ///< of the fault; none if accepted
    const char* Text;
};

TEST(DrivingTermCommand, RefusesWhatIsNoResonanceOfTheSecondToTheFifthOrder)
{
    const std::vector<DialogCase> cases{
        {"untouched", {}, "FAULT", "Cannot decipher index value(s)"},
        {"negative nx", {Typing(101, "-1"), Typing(102, "2")}, "FAULT", "nx value(s) must not be <0"},
        {"sixth order", {Typing(101, "3"), Typing(102, "-3")}, "INFORMATION", "Max. value of |nx|+|nz|=5"},
        {"none", {Typing(101, "0"), Typing(102, "0")}, "INFORMATION", "nx and nz cannot both be zero."},
        {"no harmonic",
         {Typing(101, "2"), Typing(102, "0"), Typing(103, "x")},
         "FAULT",
         "Cannot decipher index value(s)"},
        {"negative harmonic",
         {Typing(101, "2"), Typing(102, "0"), Typing(103, "-1")},
         "FAULT",
         "p value(s) must not be <0"},
        {"summed, harmonic unread",
         {Typing(101, "0"), Typing(102, "2"), Typing(103, "x"), Clicking(105)},
         nullptr,
         nullptr},
    };
    Model model = SextupoleRing({0});
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetResultValid(model, Result::DrivingTerms, false);
        std::vector<Step> typed = c.Typed;
        typed.push_back(Pressing("OK"));
        testing::Answers answers{{Do(typed), Pressing("Cancel")}};
        window.CMResonanceDrivingTerms();
        if (c.Caption == nullptr) {
            EXPECT_EQ(answers.Captions().size(), 1u);
            EXPECT_TRUE(model.State.ResultValid[Result::DrivingTerms]);
            EXPECT_EQ(model.Coupling.DrivingTermNz, 2);
            continue;
        }
        ASSERT_EQ(answers.Captions().size(), 2u);
        EXPECT_EQ(answers.Captions()[1], c.Caption);
        EXPECT_EQ(answers.Texts()[1], c.Text);
        EXPECT_FALSE(model.State.ResultValid[Result::DrivingTerms]);
    }
}

TEST(DrivingTermCommand, DipoleKicksAreNoSkewLensesOfTheCouplingResonances)
{
    Model model = SextupoleRing({0});
    model.Orbit.KickArray[5] = {1e-3, 1e-3};
    SetResultValid(model, Result::DipoleKicks);
    Session session{.Model = model};
    TStudyWindow window{session, "RINGS AND MATCHED SECTIONS"};

    testing::Answers answers{
        {Do({Typing(101, "1"), Typing(102, "-1"), Clicking(105), Pressing("OK")}), Pressing("OK")}};
    window.CMResonanceDrivingTerms();
    ASSERT_EQ(answers.Captions().size(), 2u);
    EXPECT_EQ(answers.Texts()[1], "The lattice has no elements that drive this resonance.");
    EXPECT_FALSE(model.State.ResultValid[Result::DrivingTerms]);
    EXPECT_EQ(model.Orbit.KickArray[5], (Kick{1e-3, 1e-3}));  // kept for what they are
    EXPECT_TRUE(model.State.ResultValid[Result::DipoleKicks]);

    // Skew kicks drive them.
    SetResultValid(model, Result::SkewKicks);
    model.Orbit.KickArray[5] = {1e-3, 1e-3};
    testing::Answers skew{{Do({Typing(101, "1"), Typing(102, "-1"), Clicking(105), Pressing("OK")})}};
    window.CMResonanceDrivingTerms();
    EXPECT_TRUE(model.State.ResultValid[Result::DrivingTerms]);
    EXPECT_GT(std::abs(model.Coupling.DrivingTerms[1]), 1e-5);
}

}  // namespace
}  // namespace kesta::ui
