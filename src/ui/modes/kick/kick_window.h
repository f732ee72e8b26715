// The window of the kick mode: the kicks of one kind, edited cell by cell, filled with random or systematic errors,
// read from and written to kick files; it returns to the mode that opened it.
#pragma once

#include <string_view>

#include "ui/common/menu_table.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

/// The commands of the kick window's menu that the other modes do not have.
enum class KickCommand {
    BackToPriorWindow = 500,
    New = 501,
    Open = 502,
    Save = 506,
    SaveAs = 507,
    XPurge = 508,
    RandomErrors = 520,
    SystematicErrors = 521,
};

/// "KICK FILE EDITING". The kicks have a saved state of their own, so nothing here changes the lattice's: the
/// window keeps the action codes of its creation and the previous mode gets them back.
class TKickWindow : public TModeWindow {
public:
    TKickWindow(Session& session, std::string_view title);

    void CMBackToPriorWindow();
    void CMNew();
    void CMOpen();
    void CMSave();
    void CMSaveAs();
    void CMXPurge();
    void CMRandomErrors();
    void CMSystematicErrors();
    void CMQuit();

    /// Offers to save unsaved kicks. False when the user stopped.
    bool OfferToSave(DiscardReason reason) override;
    /// Clears the kicks and the error settings.
    void Discard() override;

protected:
    void Command(int command) override;

private:
    static const MenuTable<TKickWindow>& Menu();

    /// Writes the kicks under a name that the user chooses; true when the file was written.
    bool SaveKicksAs();
    void AddErrors(bool randomErrors);

    ActionText keptActionCode_;
    ActionText keptPreviousActionCode_;
};

}  // namespace kesta::ui
