#include "ui/orbits/orbit_correction_dialog.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/correction_units.h"
#include "platform/answers.h"
#include "ui/graphs/graph_fixtures.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;
using testing::Step;
using testing::Typing;

Step Selecting(int row)
{
    return [row](QWidget& box) { box.findChild<QListWidget*>(QString::number(109))->setCurrentRow(row); };
}

/// The numbers of a line of solutions: its count of correctors, the peak-to-peak, mean and rms of the orbit [m].
std::vector<double> Statistics(const std::string& line)
{
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find('_', start), line.size());
        if (const auto number = ParseReal(line.substr(start, end - start))) numbers.push_back(*number);
        start = end + 1;
    }
    return numbers;
}

std::vector<std::string> Solutions(QWidget& box)
{
    std::vector<std::string> lines;
    const auto* list = box.findChild<QListWidget*>(QString::number(109));
    for (int r = 0; r < list->count(); ++r) lines.push_back(list->item(r)->text().toStdString());
    return lines;
}

/// The example ring with a horizontal and a vertical kick at two correctors, its closed orbit and every monitor and
/// corrector in use.
Model KickedRing()
{
    Model model = test::SolvedRing("fodo");
    model.Orbit.KickArray[7].H = 2e-4;   // CH
    model.Orbit.KickArray[17].V = 1e-4;  // CV
    EXPECT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);
    SetResultValid(model, Result::DipoleKicks);
    SetResultValid(model, Result::ClosedOrbit);
    for (const Plane plane : BothPlanes) {
        InPlane(plane, model.Correction.H, model.Correction.V) = CollectPlaneEquipment(model.Lattice, plane);
    }
    return model;
}

TEST(OrbitCorrectionDialog, TheFirstLineAndOkGiveBackTheOrbitBefore)
{
    Model model = KickedRing();
    const Orbit before = model.Orbit;
    std::vector<std::string> lines;
    testing::Answers answers{
        {Do({Clicking(107), [&](QWidget& box) { lines = Solutions(box); }, Selecting(0), Pressing("OK")})}};
    EXPECT_TRUE(RunOrbitCorrectionDialog(nullptr, model));
    EXPECT_EQ(answers.Captions(), std::vector<std::string>{"CORRECTION  OF  A  CLOSED  ORBIT"});
    // Sixteen correctors are offered, and a solution for each number of them is listed.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[1].substr(0, 11), "   1_______");
    EXPECT_EQ(model.Orbit, before);
}

TEST(OrbitCorrectionDialog, OkWithoutASolutionAndThenCancelChangesNothing)
{
    Model model = KickedRing();
    const Orbit before = model.Orbit;
    testing::Answers answers{
        {Pressing("OK"), Pressing("OK"), Do({Clicking(107), Selecting(-1), Pressing("OK")}), Pressing("Cancel")}};
    EXPECT_FALSE(RunOrbitCorrectionDialog(nullptr, model));
    ASSERT_EQ(answers.Captions().size(), 4u);
    EXPECT_EQ(answers.Captions()[1], "STOP");
    EXPECT_EQ(answers.Texts()[1], "Please select one of the corrections in the List Box.");
    EXPECT_EQ(model.Orbit, before);
}

// Each COMPUTE corrects the orbit on show when the dialog opened, never the last solution of the one before, and
// Cancel leaves no solution in memory.
TEST(OrbitCorrectionDialog, EachComputationStartsFromTheOrbitOnShow)
{
    Model model = KickedRing();
    const Orbit before = model.Orbit;
    std::vector<std::string> first, second;
    testing::Answers answers{
        {Do({Typing(106, "3"), Clicking(107), [&](QWidget& box) { first = Solutions(box); }, Clicking(118),
             Clicking(107), [&](QWidget& box) { second = Solutions(box); }, Pressing("CANCEL")})}};
    EXPECT_FALSE(RunOrbitCorrectionDialog(nullptr, model));
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), first.size());
    // The solvers agree to well within a micron; a corrected orbit's statistics lie at the rounding of the
    // corrected orbit, where they may differ.
    for (std::size_t line = 0; line < first.size(); ++line) {
        const std::vector<double> a = Statistics(first[line]), b = Statistics(second[line]);
        ASSERT_EQ(a.size(), 4u) << first[line];
        ASSERT_EQ(b.size(), 4u) << second[line];
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-12) << first[line];
    }
    EXPECT_EQ(model.Orbit, before);
}

TEST(OrbitCorrectionDialog, AnExtraCorrectorAddsOneSolution)
{
    Model model = KickedRing();
    std::vector<std::string> lines;
    std::string maximum;
    testing::Answers answers{{Do({Clicking(102), Typing(106, "1"), Clicking(107), Clicking(108), Clicking(108),
                                  [&](QWidget& box) {
                                      lines = Solutions(box);
                                      maximum = testing::EditText(box, 106);
                                  },
                                  Selecting(1), Pressing("OK")})}};
    EXPECT_TRUE(RunOrbitCorrectionDialog(nullptr, model));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].substr(0, 4), "   3");
    EXPECT_EQ(maximum, "3");
    // The vertical kick is found and cancelled; the horizontal one is left alone.
    EXPECT_NEAR(model.Orbit.KickArray[17].V, 0, 1e-15);
    EXPECT_EQ(model.Orbit.KickArray[7].H, 2e-4);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) ASSERT_NEAR(model.Orbit.OrbitZ[k].Position, 0, 1e-12) << k;
}

TEST(OrbitCorrectionDialog, WithoutMonitorsOfThePlaneTheQuadrupolesStandIn)
{
    Model model = KickedRing();
    model.Correction.V.Pickups.clear();  // as when the editor removed them all
    std::string monitors;
    bool backup = false;
    testing::Answers answers{{Do({Clicking(102),
                                  [&](QWidget& box) {
                                      monitors =
                                          box.findChild<QWidget*>("112")->property("text").toString().toStdString();
                                      backup = box.findChild<QWidget*>("114")->property("checked").toBool();
                                  },
                                  Pressing("CANCEL")}),
                              Pressing("OK")}};
    EXPECT_FALSE(RunOrbitCorrectionDialog(nullptr, model));
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Texts()[1], "Cannot find monitor types VPU or HVPU. Reverting to backup mode.");
    EXPECT_TRUE(backup);
    EXPECT_EQ(monitors, "   32");
}

// Lists that are too long are refused as they are entered, and COMPUTE does not go on with them.
TEST(OrbitCorrectionDialog, TooManyMonitorsAreRefusedOnOpeningAndStopTheComputation)
{
    Model model = KickedRing();
    model.Correction.H.Pickups.resize(MaxPickups + 1, model.Correction.H.Pickups.front());
    const Orbit before = model.Orbit;
    std::vector<std::string> lines{"unread"};
    testing::Answers answers{{Pressing("OK"),
                              Do({Clicking(107), [&](QWidget& box) { lines = Solutions(box); }, Pressing("OK")}),
                              Pressing("OK"), Pressing("Cancel")}};
    EXPECT_FALSE(RunOrbitCorrectionDialog(nullptr, model));
    const std::string tooMany =
        "Too many monitors found for correction-matrix memory.  Use Button 10 to edit out some units.  Max. =  103";
    ASSERT_GE(answers.Texts().size(), 3u);
    EXPECT_EQ(answers.Texts()[0], tooMany);
    EXPECT_EQ(answers.Texts()[2], tooMany);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(model.Orbit, before);
}

TEST(OrbitCorrectionDialog, HouseholderIsReplacedByGaussJordan)
{
    Model model = KickedRing();
    testing::Answers answers{
        {Do({Clicking(117), Typing(106, "2"), Clicking(107), Pressing("CANCEL")}), Pressing("OK")}};
    EXPECT_FALSE(RunOrbitCorrectionDialog(nullptr, model));
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Texts()[1], "Sorry routine is not ready.  CHANGING to Gauss-Jordan for calculation.");
}

}  // namespace
}  // namespace kesta::ui
