// The fit dialogs as a user answers them: whatever the Computes did, Reset and Cancel give the lattice back bit for
// bit, and OK keeps what the last Compute left.
#include "ui/fits/fit_dialogs.h"

#include <QLabel>
#include <functional>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "core/optics/chromaticity.h"
#include "core/optics/survey.h"
#include "platform/answers.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/fits/geometry_fit_dialogs.h"

namespace kesta::ui {
namespace {

using testing::Do;
using testing::Pressing;
using testing::Typing;

/// The ring as the ring window holds it: its fits study a ring.
Model FodoRing()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    ComputeChromaticity(model, Study::Ring);
    SetMode(model.State, Mode::Ring);
    return model;
}

/// The two units of fodo's quadrupole families and the wanted tunes.
testing::Step TypedTuneFit(const char* qx, const char* qz)
{
    return Do({Typing(120, qx), Typing(121, qz), Typing(122, "1"), Typing(123, "11")});
}

TEST(TuneFitDialog, KeepsTheFittedTunesOnOk)
{
    Model model = FodoRing();
    testing::Answers answers{{Do({TypedTuneFit("4.30", "3.25"), Pressing("(Re-) Compute"), Pressing("OK")})}};
    RunTuneFit(nullptr, model);
    EXPECT_TRUE(answers.AllTaken());
    EXPECT_NEAR(model.Twiss.TuneX, 4.30, 1e-6);
    EXPECT_NEAR(model.Twiss.TuneZ, 3.25, 1e-6);
    EXPECT_NEAR(model.Lattice.QuadGradient[1], -0.57151046, 1e-6);
}

TEST(TuneFitDialog, ResetAfterComputesThatConvergedAndFailedGivesTheLatticeBack)
{
    Model model = FodoRing();
    const Lattice original = model.Lattice;
    const Twiss optics = model.Twiss;
    // A converged Compute, then one whose targets lie beyond the stable range, then a best fit of one unit named
    // twice.
    testing::Answers answers{{Do({TypedTuneFit("4.30", "3.25"), Pressing("(Re-) Compute"), Typing(120, "9"),
                                  Typing(121, "9"), Pressing("(Re-) Compute"), Typing(120, "4.30"), Typing(121, "3.25"),
                                  Typing(123, "1"), Pressing("(Re-) Compute"), Pressing("Reset")}),
                              Pressing("OK"), Pressing("OK")}};
    RunTuneFit(nullptr, model);
    EXPECT_TRUE(answers.AllTaken());
    ASSERT_EQ(answers.Captions().size(), 3u);
    EXPECT_EQ(answers.Captions()[1].rfind("UNSTABLE", 0), 0u) << answers.Captions()[1];
    EXPECT_EQ(answers.Captions()[2], "DEGENERATE");
    EXPECT_EQ(model.Lattice, original);
    EXPECT_EQ(model.Twiss.TuneX, optics.TuneX);
    EXPECT_EQ(model.Twiss.ChromaticityX, optics.ChromaticityX);
}

TEST(TuneFitDialog, CancelInAnInputMessageResetsAndNamesTheFault)
{
    Model model = FodoRing();
    const Lattice original = model.Lattice;
    // Unit 2 is a drift, which has no gradient to vary.
    testing::Answers answers{
        {Do({TypedTuneFit("4.30", "3.25"), Pressing("(Re-) Compute"), Typing(123, "2"), Pressing("(Re-) Compute")}),
         Pressing("Cancel")}};
    RunTuneFit(nullptr, model);
    EXPECT_TRUE(answers.AllTaken());
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Captions()[1], "STOP");
    EXPECT_EQ(answers.Texts()[1], "2nd unit has no gradient variable");
    EXPECT_EQ(model.Lattice, original);
}

TEST(TuneFitDialog, RefusesAWantedTuneOfZeroBeforeReadingTheUnits)
{
    Model model = FodoRing();
    testing::Answers answers{{Do({Typing(120, "0"), Pressing("(Re-) Compute"), Pressing("OK")}), Pressing("Retry")}};
    RunTuneFit(nullptr, model);
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Texts()[1], "Tune/phase value(s) must be >0");
}

TEST(TunesDispersionFitDialog, LeavingTheIndexShowsThePresentDispersionThereAndRefusesOnePastTheEnd)
{
    Model model = FodoRing();
    const Lattice original = model.Lattice;
    const int end = model.Lattice.EndSlot();
    std::vector<std::string> wanted;
    const auto wantedDx = [&](QWidget& box) { wanted.push_back(testing::EditText(box, 122)); };
    // Typing alone changes nothing; leaving the edit for the next one refills the wanted dispersion.
    testing::Answers answers{
        {Do({Typing(119, "9"), wantedDx, Typing(120, "4.30"), wantedDx, Typing(119, std::to_string(end)),
             Typing(121, "3.25"), wantedDx, Typing(119, std::to_string(end + 1)), Typing(120, "4.30")}),
         Pressing("Cancel")}};
    RunTunesDispersionFit(nullptr, model, false);
    EXPECT_TRUE(answers.AllTaken());
    ASSERT_EQ(wanted.size(), 3u);
    EXPECT_EQ(wanted[0], fmt::format("{:.6f}", model.Twiss.Dx[1]));
    EXPECT_EQ(wanted[1], fmt::format("{:.6f}", model.Twiss.Dx[9]));
    EXPECT_EQ(wanted[2], fmt::format("{:.6f}", model.Twiss.Dx[end]));
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Texts()[1], "Index index is outside lattice");
    EXPECT_EQ(model.Lattice, original);
}

TEST(CouplingFitDialogs, AnUnreadableWantedCoefficientIsNamedUnsummedWhateverItsLabel)
{
    Model model = test::LoadExample("coupled");
    test::ComputeRingOptics(model);
    const Lattice original = model.Lattice;
    // Summed resonances label their fields "CA-..." and "KA-...".
    const CouplingObservation where{.Observer = 1, .DifferenceSummed = true, .SumSummed = true};
    for (const auto& [withSum, field, name] :
         {std::tuple{false, 120, "C-real"}, {false, 121, "C-imag"}, {true, 122, "K-real"}, {true, 123, "K-imag"}}) {
        testing::Answers answers{{Do({Typing(field, "x"), Pressing("(Re-) Compute")}), Pressing("Cancel")}};
        EXPECT_EQ(RunCouplingFit(nullptr, model, where, withSum), FitResult::Reset);
        ASSERT_EQ(answers.Texts().size(), 2u) << name;
        EXPECT_EQ(answers.Texts()[1], std::string{"Cannot decipher "} + name + " value(s)");
        EXPECT_EQ(model.Lattice, original);
    }
}

/// The rectangular-bend example with its survey, and an end point that a horizontal rectangular bend reaches by
/// turning 0.05 rad more.
struct BendFit {
    Model Ring = test::LoadExample("rbend");
    Lattice Original;
    int Bend = 0;
    int End = 0;
    GeometryTargets Targets;

    BendFit()
    {
        ComputeSurveyGeometry(Ring);
        Original = Ring.Lattice;
        for (int k = Ring.Lattice.UnitCount; k >= 1; --k) {
            if (Ring.Lattice.Kind(k) == UnitKind::RectangularBend && Ring.Lattice.BendAngleV[k] == 0) Bend = k;
        }
        End = Ring.Lattice.EndSlot();
        Targets = {.X = Ring.Survey.SurveyX[End].Position,
                   .Y = Ring.Survey.SurveyY[End].Position,
                   .Z = Ring.Survey.SurveyZ[End].Position,
                   .HorizontalAngle = Ring.Survey.SurveyX[End].Angle + 0.05,
                   .Elevation = Ring.Survey.SurveyZ[End].Angle};
    }
};

TEST(GeometryFitDialogs, SkipAndResetGiveBackRectangularBendsWithTheirEdges)
{
    BendFit fit;
    ASSERT_NE(fit.Bend, 0);
    const std::string index = std::to_string(fit.Bend);
    const auto fitTheBend = Do({Typing(122, index), Pressing("(Re-) Compute")});
    for (const char* last : {"Skip", "Reset"}) {
        testing::Answers answers{
            {Pressing("Skip"), Do({fitTheBend, Pressing(last)}), Pressing("Skip"), Pressing("Skip")}};
        RunEndPointFitting(nullptr, fit.Ring, fit.Targets, false);
        EXPECT_EQ(fit.Ring.Lattice, fit.Original) << last;
        EXPECT_NEAR(fit.Ring.Survey.SurveyX[fit.End].Angle, fit.Targets.HorizontalAngle - 0.05, 1e-12) << last;
    }
    // Kept, the bend takes edges of half its angle.
    testing::Answers answers{{Pressing("Skip"), Do({fitTheBend, Pressing("OK")}), Pressing("Skip"), Pressing("Skip")}};
    RunEndPointFitting(nullptr, fit.Ring, fit.Targets, false);
    EXPECT_NEAR(fit.Ring.Survey.SurveyX[fit.End].Angle, fit.Targets.HorizontalAngle, 1e-9);
    EXPECT_EQ(fit.Ring.Lattice.EdgeAngle1[fit.Bend], 0.5 * std::abs(fit.Ring.Lattice.BendAngleH[fit.Bend]));
}

TEST(FitDialogs, EnterComputesFromAField)
{
    // An unreadable index is refused by the Compute alone: OK would end the dialog without a word.
    Model coupled = test::LoadExample("coupled");
    test::ComputeRingOptics(coupled);
    ComputeChromaticity(coupled, Study::Ring);
    SetMode(coupled.State, Mode::Ring);
    const CouplingObservation where{.Observer = 1};
    const struct {
        const char* Name;
        std::function<void(Model&)> Run;
        int FirstIndex;
    } fits[] = {
        {"tunes", [](Model& m) { RunTuneFit(nullptr, m); }, 122},
        {"tunes and Dx", [](Model& m) { RunTunesDispersionFit(nullptr, m, false); }, 124},
        {"tunes, Dx and dDx/ds", [](Model& m) { RunTunesDispersionFit(nullptr, m, true); }, 124},
        {"chromaticities", [](Model& m) { RunChromaticityFit(nullptr, m); }, 122},
        {"C", [&](Model& m) { EXPECT_EQ(RunCouplingFit(nullptr, m, where, false), FitResult::Reset); }, 122},
        {"C and K", [&](Model& m) { EXPECT_EQ(RunCouplingFit(nullptr, m, where, true), FitResult::Reset); }, 124},
        {"C, K and tunes", [&](Model& m) { EXPECT_EQ(RunCouplingWithTunesFit(nullptr, m, where), FitResult::Reset); },
         124},
        // A decoupling tells only whether the optics were found again, here those of the lattice as it was.
        {"decoupling", [](Model& m) { EXPECT_NE(RunDecouplingFit(nullptr, m, 1), FitResult::Failed); }, 124},
        {"decoupling and tunes",
         [](Model& m) { EXPECT_NE(RunDecouplingWithTunesFit(nullptr, m, 1), FitResult::Failed); }, 124},
    };
    for (const auto& fit : fits) {
        SCOPED_TRACE(fit.Name);
        Model model = coupled;
        testing::Answers answers{
            {Do({Typing(fit.FirstIndex, "x"), testing::Keying(Qt::Key_Return), Pressing("Reset")}), Pressing("Retry")}};
        fit.Run(model);
        EXPECT_TRUE(answers.AllTaken());
        EXPECT_EQ(answers.Texts().size(), 2u);  // the first fault that the Compute finds
        EXPECT_EQ(model.Lattice, coupled.Lattice);
    }
}

TEST(FitDialogs, OneFamilyInBothSlotsIsABestFitOfTheFirstAlone)
{
    // The note says so; the same index twice and two units of the family give one lattice, the first unit's
    // correction kept.
    Model fodo = FodoRing();
    const Lattice& lattice = fodo.Lattice;
    int sf = 1;
    while (Trim(lattice.UnitName[sf].View()) != "SF") ++sf;
    int next = sf + 1;
    while (lattice.UnitName[next] != lattice.UnitName[sf]) ++next;
    std::optional<Lattice> fitted;
    for (const int second : {sf, next}) {
        Model model = fodo;
        bool noted = false;
        const testing::Step readNotes = [&noted](QWidget& box) {
            for (const QLabel* label : box.findChildren<QLabel*>())
                noted = noted || label->text().contains("enter the same index for both units.");
        };
        testing::Answers answers{
            {Do({readNotes, Typing(120, "1"), Typing(121, "1"), Typing(122, std::to_string(sf)),
                 Typing(123, std::to_string(second)), Pressing("(Re-) Compute"), Pressing("OK- accept")}),
             Pressing("OK")}};
        RunChromaticityFit(nullptr, model);
        EXPECT_TRUE(answers.AllTaken());
        ASSERT_EQ(answers.Captions().size(), 2u);
        EXPECT_EQ(answers.Captions()[1], "DEGENERATE");
        EXPECT_EQ(answers.Texts()[1], "A \"best\" fit will be made using the first variable only.");
        EXPECT_TRUE(noted);
        EXPECT_NE(model.Lattice.SextupoleStrength[sf], fodo.Lattice.SextupoleStrength[sf]);
        if (fitted) {
            EXPECT_EQ(model.Lattice, *fitted);
        }
        fitted = model.Lattice;
    }
}

TEST(GeometryFitDialogs, EnterSkipsTheStage)
{
    BendFit fit;
    ASSERT_NE(fit.Bend, 0);
    // A Compute changes the bend; Enter from the index field, which has the focus after it, gives it back.
    const auto enter = testing::Keying(Qt::Key_Return);
    testing::Answers answers{
        {enter, Do({Typing(122, std::to_string(fit.Bend)), Pressing("(Re-) Compute"), enter}), enter, enter}};
    RunEndPointFitting(nullptr, fit.Ring, fit.Targets, false);
    EXPECT_TRUE(answers.AllTaken());
    EXPECT_EQ(fit.Ring.Lattice, fit.Original);
}

}  // namespace
}  // namespace kesta::ui
