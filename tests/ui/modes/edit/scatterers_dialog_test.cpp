#include "ui/modes/edit/scatterers_dialog.h"

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "support/lattices.h"

namespace kesta::ui {
namespace {

/// "Add/Edit" before any unit is chosen asks for one, and leaves the table as it was.
TEST(ScatterersDialog, AddingWithoutAUnitAsksForOne)
{
    Model model = test::LoadExample("line");
    const auto before = model.Tables.ScattererTable;
    testing::Answers answers{
        {testing::Do({testing::Clicking(102), testing::Pressing("Finished")}), testing::Pressing("OK")}};
    EXPECT_FALSE(RunLatticeScatterersDialog(nullptr, model, {}));
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Texts()[1].substr(0, 24), "First select a unit : Ei");
    EXPECT_EQ(model.Tables.ScattererTable, before);
}

}  // namespace
}  // namespace kesta::ui
