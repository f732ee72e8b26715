/*
 * Opens the incoherent space-charge dialog with off-axis optics on, clicks the choice that is
 * refused there, and reads the widgets back while the box is still open. The values are copied
 * into locals because the checks run after Cancel has closed it.
 */
#include <QLabel>
#include <QRadioButton>
#include <string>

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "ui/modes/studies/study_answers.h"

namespace kesta::ui {
namespace {

using testing::Clicking;
using testing::Do;
using testing::Pressing;

// Off the central orbit the images cannot be had: "Yes" is refused, "No" stays chosen and nothing of the cage shows.
TEST(IncoherentSpaceChargeData, RefusesImageForcesOffAxis)
{
    Model model;
    model.Options.OffAxisOpticsOn = true;
    // Each flag starts at the opposite of what is expected, so the checks fail if the reading step
    // never runs.
    bool imagesChosen = true, noChosen = false, cageShown = true;
    std::string refusal;
    testing::Answers answers{{Do({Clicking(109),
                                  [&](QWidget& box) {
                                      imagesChosen = box.findChild<QRadioButton*>("109")->isChecked();
                                      noChosen = box.findChild<QRadioButton*>("110")->isChecked();
                                      cageShown = box.findChild<QRadioButton*>("112")->isVisible();
                                      refusal = box.findChild<QLabel*>("119")->text().toStdString();
                                  },
                                  Pressing("Cancel")})}};
    WindowStudyDialogs dialogs{nullptr, model, [] {}};
    EXPECT_FALSE(dialogs.EditSpaceChargeData(SpaceChargeKind::Incoherent));
    EXPECT_FALSE(imagesChosen);
    EXPECT_TRUE(noChosen);
    EXPECT_FALSE(cageShown);
    EXPECT_EQ(refusal, "Sorry.  Cannot include image forces when off-axis.");
    // The refusal appears in a label of the dialog itself, not in a box of its own.
    EXPECT_EQ(answers.Unexpected(), 0);
}

}  // namespace
}  // namespace kesta::ui
