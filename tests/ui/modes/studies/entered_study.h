// The model of a ring or line window as the user has just entered it, answering as one who agrees to everything.
#pragma once

#include <QCoreApplication>
#include <memory>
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
    EXPECT_EQ(mode == Mode::Ring ? EnterRingMode(model, dialogs).Outcome : EnterLineMode(model, dialogs).Outcome,
              StudyOutcome::Entered);
    return model;
}

/// A ring or line window as the mode loop shows it: a command that kick editing interrupted has gone on by the
/// time it returns. The window stays open until the test closes it or the next test's first window goes.
class ShownStudyWindow {
public:
    explicit ShownStudyWindow(Session& session)
        : window_{platform::Open(std::make_unique<TStudyWindow>(session, "RINGS AND MATCHED SECTIONS"))}
    {
        QCoreApplication::processEvents();
    }
    ShownStudyWindow(const ShownStudyWindow&) = delete;
    ShownStudyWindow& operator=(const ShownStudyWindow&) = delete;
    ~ShownStudyWindow()
    {
        window_.Close();
        QCoreApplication::processEvents();
    }
    TStudyWindow& operator*() const { return window_; }
    TStudyWindow* operator->() const { return &window_; }

private:
    TStudyWindow& window_;
};

}  // namespace kesta::ui
