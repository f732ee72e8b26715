// The window of the main mode, which the program opens first and to which every other mode returns: it loads and
// purges lattices, holds the options of the lattice as a whole and starts the other modes.
#pragma once

#include <filesystem>
#include <string_view>

#include "ui/common/menu_table.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

class TMainWindow : public TModeWindow {
public:
    TMainWindow(Session& session, std::string_view title);

    void CMNew();
    void CMOpen();
    void CMEditMode();
    void CMEditRotationPlanes();
    void CMEditScatterers();
    void CMXPurge();
    void CMChromaticityFormula();
    void CMFringeFieldCorrections();
    void CMMatrices();
    void CMRingMode();
    void CMLineMode();
    void CMReferences();
    void CMGeometryAndFitting();
    void CMMagnetDesignAid();
    void CMMagnetCostAid();
    void CMCoilDesignAid();
    void CMVacuumDesignAid();
    void CMEddyCurrents();
    void CMScattererDesignMode();
    void CMAnalyticMatchingMode();

    /// Greys and enables the menu by the state of the lattice, and shows that state in the status panel.
    void EnableMainMenu();
    /// The survey from the start values in element 1, then the geometry table; after a fit the matrices and optics
    /// are no longer those of the lattice.
    void FinishGeometry(bool fitted);

protected:
    void Command(int command) override;
    /// The eddy-current window comes back once its field-error graph has closed.
    void OwnedWindowClosed() override;
    void UpdateMenu() override { EnableMainMenu(); }

private:
    static const MenuTable<TMainWindow>& Menu();

    /// Reads a lattice into the memory, which holds none, as Open and the command line do.
    void OpenLatticeFile(const std::filesystem::path& path);
    /// The lattice named on the command line, the first time that a main window opens.
    void ReadCommandLineFile();
    /// The eddy-current window, over the lattice elements; it may leave for the field-error graph of a magnet.
    void RunEddyCurrentWindow();

    bool eddyWindowAfterGraph_ = false;
};

}  // namespace kesta::ui
