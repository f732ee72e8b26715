// The window of the scatterer-design mode: a passive beam-spreading nozzle with its beam, scatterers and design files,
// its layout, field and scatterer-shape pages, and the fit of the shaped scatterer.
#pragma once

#include <string_view>

#include "ui/common/menu_table.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

enum class ScattererCommand {
    BackToMain = 800,
    New = 801,
    Open = 802,
    EditBeam = 803,
    EditNozzle = 804,
    EditScatterers = 805,
    Save = 806,
    SaveAs = 807,
    XPurge = 808,
    AdaptShape = 822,
    ThickCheck = 823,
    MonteCarlo = 824,
    Layout = 831,
    FlatApproximation = 833,
    FieldDistribution = 865,
    ScattererShape = 866,
    WriteExport = 886,
};

/// "UNIFORM SCATTERER DESIGN". The design lives in the model and stays there when the mode ends.
class TScattererDesignWindow : public TModeWindow {
public:
    TScattererDesignWindow(Session& session, std::string_view title);

    void CMBackToMain();
    void CMNew();
    void CMOpen();
    void CMEditBeam();
    void CMEditNozzle();
    void CMEditScatterers();
    void CMAdaptShape();
    void CMSave();
    void CMSaveAs();
    void CMThickCheck();
    void CMMonteCarlo();
    void CMLayout();
    void CMFlatApproximation();
    void CMFieldDistribution();
    void CMScattererShape();
    void CMQuitDesign();

    /// The question before a design is replaced saves the design, not a lattice.
    bool OfferToSave(DiscardReason reason) override;
    /// The design that follows is built in place; the mode stays.
    void Discard() override {}
    /// The title names the design's file once the design has been opened or saved.
    std::filesystem::path TitleFile() const override;

protected:
    void Command(int command) override;

private:
    static const MenuTable<TScattererDesignWindow>& Menu();
    bool SaveDesignAs();
    /// The design computed anew and shown on the layout page, from its first line.
    void ShowDesign(ActionText code);
    /// The layout page of the design as it stands, from its first line.
    void ShowLayout(ActionText code);
    void ShowPage(DisplayKind kind, ActionText code);
};

}  // namespace kesta::ui
