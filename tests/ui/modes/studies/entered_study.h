// The model of a ring or line window as the user has just entered it, answering as one who agrees to everything.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {

inline Model Entered(std::string_view example, Mode mode)
{
    Model model = kesta::test::LoadExample(example);
    kesta::test::ScriptedDialogs dialogs{model};
    EXPECT_EQ(mode == Mode::Ring ? EnterRingMode(model, dialogs) : EnterLineMode(model, dialogs),
              StudyOutcome::Entered);
    return model;
}

}  // namespace kesta::ui
