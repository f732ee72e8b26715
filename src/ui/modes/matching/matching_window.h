// The window of the numerical-matching mode: the variables and links chosen in the table, the boundary conditions
// and the steps, the minimisation window, and the way back to the line window.
#pragma once

#include <memory>
#include <string_view>

#include "ui/common/menu_table.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

/// The commands of the matching window's menu that the other modes do not have.
enum class MatchingCommand {
    BackToLine = 600,
    ChooseVariables = 621,
    BoundaryConditions = 622,
    Steps = 623,
    StartMinimisation = 624,
    ShowLinks = 625,
};

class TMatchPrompt;

/// What the prompt's button ends: the choice of variables or the entry of the wanted values.
enum class MatchPrompted { Variables, Targets };

/// "NUMERICAL MATCHING". While variables are chosen or boundary conditions typed, a small "Params" strip with
/// "Press when finished" stands over the window and the matching commands are greyed.
class TNumericalMatchingWindow : public TModeWindow {
public:
    TNumericalMatchingWindow(Session& session, std::string_view title);
    ~TNumericalMatchingWindow() override;

    void CMBackToLine();
    void CMChooseVariables();
    void CMBoundaryConditions();
    void CMSteps();
    void CMStartMinimisation();
    void CMShowLinks();
    void CMGraphNormalisedDispersion();

    /// The prompt's button: the choice or the table is taken, and the window shows its page again.
    void PromptFinished();
    bool PromptOpen() const { return prompt_ != nullptr; }

protected:
    void Command(int command) override;
    void DoubleClick(TablePane pane, bool right) override;
    void UpdateMenu() override { EnableCommands(prompt_ == nullptr); }

private:
    static const MenuTable<TNumericalMatchingWindow>& Menu();

    void EnableCommands(bool enabled);
    void OpenPrompt(MatchPrompted purpose);
    /// What the prompt stands for is taken (the variables collected or the wanted values read back) and the prompt
    /// closes; false while a variable outside its limits keeps it open.
    bool TakePrompted();
    /// The variables from the table, each inside its limits or brought there; false when the user would not.
    bool CollectVariables();
    void VariableCellAction(int line, int column);
    void LinkCellAction(int line, int column);
    void BoundaryCellAction(int line, int column);
    void ShowMatchingPage();

    std::unique_ptr<TMatchPrompt> prompt_;
};

}  // namespace kesta::ui
