#include "ui/modes/scatterer/scatterer_window.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/aids/scatterer_design.h"
#include "core/files/scatterer_design_file.h"
#include "core/model/points.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/aids/equaliser_choice.h"
#include "ui/aids/scatterer_fit_window.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/modes/scatterer/design_scatterers_dialog.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

using platform::Answer;
using platform::AsFixed;
using platform::Buttons;
using platform::Edit;
using platform::Group;
using platform::Icon;
using platform::Note;
using platform::ShowMessage;

/// The nozzle's geometry, its collimator and its field; false if cancelled.
bool RunNozzleDialog(platform::Owner owner, Model& model)
{
    ScattererDesign& d = model.Scatterer;
    const Lattice& l = model.Lattice;
    Dialog dialog{"Dialog_163",
                  "SCATTERER SYSTEM FOR A UNIFORM IRRADIATION FIELD",
                  {Group{109,
                         "GEOMETRY OF NOZZLE:",
                         {Edit{101, "Overall length of system [m]", AsFixed(l.UnitLength[NozzleUnitCount + 1], 8), 12},
                          Edit{102, "Min. inter-scatterer distance [m]", AsFixed(d.MinScattererSpacing, 8), 12},
                          Edit{103, "Max. inter-scatterer distance [m]", AsFixed(d.MaxScattererSpacing, 8), 12},
                          Edit{106, "Initial thickness of 1st foil (flat) [m]", AsFixed(l.UnitLength[FlatFoil], 8), 12},
                          Edit{107, "Initial thickness on the central axis of the 2nd foil (shaped) [m]",
                               AsFixed(l.UnitLength[ShapedFoil], 8), 12}}},
                   Group{110,
                         "COLLIMATOR HOLDING SHAPED FOIL:",
                         {Edit{108, "Aperture (radius) expressed as no. of rms of the incident beam",
                               AsFixed(d.CollimatorRadiusSigmas, 8), 12}}},
                   Group{111,
                         "IRRADIATION FIELD:",
                         {Edit{104, "Diameter of irradiation field [m]", AsFixed(d.FieldDiameter, 8), 12},
                          Edit{105, "Desired uniformity of field [+/- %]", AsFixed(d.FieldUniformity, 3), 6}}},
                   Note{"The minimisation program keeps the total foil thickness constant on the centre line.  To get "
                        "a high efficiency try to reduce the total thickness."}}};
    struct Nozzle {
        double Overall, Min, Max, Flat, Shaped, Sigmas, Diameter, Uniformity;
    };
    bool precisionRefused = false;
    const auto read = AskUntilValid(owner, dialog, [&precisionRefused](Input& in) {
        const auto [overall, min, max] = in.Reals("length", 101, 102, 103);
        const auto [flat, shaped] = in.Reals("length", 106, 107);
        const double diameter = in.Real("diameter of field", 104);
        const double uniformity = in.Real("precision", 105);
        const double sigmas = in.Real("collimator", 108);
        // Lengths, spacings and field that are not above 0, and foils thinner than nothing, share one message.
        in.Require(overall > 0 && min > 0 && max > 0 && diameter > 0 && flat >= 0 && shaped >= 0,
                   {.Code = static_cast<int>(MessageCode::MustBePositive), .Detail = "Distances"});
        in.RequirePositive("Collimator", sigmas);
        in.Require(1 + flat + max + shaped < overall,
                   {.Caption = "STOP",
                    .Text = "Overall length is too short.  Allow at least 1m for the main drift.",
                    .Field = 101});
        if (std::abs(uniformity) > 10) precisionRefused = true;
        return Nozzle{overall, min, max, flat, shaped, sigmas, diameter, uniformity};
    });
    if (!read) return false;
    if (precisionRefused) {
        ShowMessage(owner, "FAULT", "Requested precision should be less than 10%.", Icon::Warning);
        return false;
    }
    Lattice& lattice = model.Lattice;
    lattice.UnitLength[NozzleUnitCount + 1] = read->Overall;
    d.MinScattererSpacing = read->Min;
    d.MaxScattererSpacing = read->Max;
    lattice.UnitLength[FlatFoil] = read->Flat;
    lattice.UnitLength[ShapedFoil] = read->Shaped;
    d.CollimatorRadiusSigmas = read->Sigmas;
    d.FieldDiameter = read->Diameter;
    d.FieldUniformity = read->Uniformity;
    lattice.UnitLength[InterDrift] = (read->Min + read->Max) / 2;
    FitMainDrift(lattice);
    return true;
}

/// The Twiss values and emittances of the beam as it enters the nozzle, and the title; false if cancelled. The beam
/// has no dispersion there, and its emittances become the defaults of later beams.
bool RunNozzleTwissDialog(platform::Owner owner, Model& model)
{
    const TwissPoint& t = model.Start.TwissStartValues;
    Dialog dialog{"Dialog_164",
                  "TWISS PARAMETERS OF BEAM ENTERING NOZZLE",
                  {Edit{100, "Title (69 char. max.) [optional]", std::string{model.Header.LatticeTitle.View()}, 40, 69},
                   Edit{102, "Beta_x [m]", AsFixed(t.BetaX, 6), 12}, Edit{103, "Alpha_x", AsFixed(t.AlphaX, 6), 12},
                   Edit{104, "Beta_z [m]", AsFixed(t.BetaZ, 6), 12}, Edit{105, "Alpha_z", AsFixed(t.AlphaZ, 6), 12},
                   Edit{110, "Ex_rms [Pi mm mrad]", AsFixed(model.Beam.EmittanceH, 6), 12},
                   Edit{111, "Ez_rms [Pi mm mrad]", AsFixed(model.Beam.EmittanceV, 6), 12},
                   Note{"THE DISPERSION IS ASSUMED TO BE ZERO AT ENTRY TO THE NOZZLE"}}};
    struct Entered {
        std::string Title;
        TwissPoint Point;
        double EmittanceH, EmittanceV;
    };
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const auto twiss = in.Reals("Twiss", 102, 103, 104, 105);
        in.RequirePositive("Beta-x/z", twiss[0], twiss[2]);
        const auto [ex, ez] = in.Reals("emittance", 110, 111);
        in.RequirePositive("emittance", ex, ez);
        return Entered{
            in.Text(100), {.BetaX = twiss[0], .AlphaX = twiss[1], .BetaZ = twiss[2], .AlphaZ = twiss[3]}, ex, ez};
    });
    if (!read) return false;
    model.Header.LatticeTitle = read->Title;
    model.Orbit.TrajectoryStartUnit = 1;
    PutTwissPoint(model.Twiss, 1, read->Point);
    model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
    model.Start.TwissStartUnit = 1;
    Beam& beam = model.Beam;
    beam.EmittanceH = read->EmittanceH;
    beam.EmittanceV = read->EmittanceV;
    Beam& defaults = model.Settings.DefaultBeam;
    defaults.EmittanceH = beam.EmittanceH, defaults.EmittanceV = beam.EmittanceV;
    defaults.EnvelopeSigmasH = beam.EnvelopeSigmasH, defaults.EnvelopeSigmasV = beam.EnvelopeSigmasV;
    return true;
}

}  // namespace

const MenuTable<TScattererDesignWindow>& TScattererDesignWindow::Menu()
{
    using T = MenuTable<TScattererDesignWindow>;
    using S = ScattererCommand;
    using C = ui::Command;
    using W = TScattererDesignWindow;
    // The mode has no keys of its own: those that the texts name are not bound.
    static const T table{{
        T::Popup("&Options",
                 {
                     T::Item(S::BackToMain, "Back to Main Window\tF9", "", &W::CMBackToMain),
                     T::Item(C::Quit, "&Quit KESTA\tCrtl+Q", "", &W::CMQuitDesign),
                 }),
        T::Popup("&File",
                 {
                     T::Item(S::New, "&New...\tCtrl+N", "", &W::CMNew),
                     T::Item(S::Open, "&Open...\tCtrl+O", "", &W::CMOpen),
                     T::Item(S::EditBeam, "Edit input beam...", "", &W::CMEditBeam),
                     T::Item(S::EditNozzle, "Edit nozzle...", "", &W::CMEditNozzle),
                     T::Item(S::EditScatterers, "Edit scatterers...", "", &W::CMEditScatterers),
                     T::Item(S::Save, "&Save\tCtrl+S", "", &W::CMSave),
                     T::Item(S::SaveAs, "Save&As...\tCrtl+A", "", &W::CMSaveAs),
                     T::Item(S::XPurge, "&X-purge", "", nullptr),
                 }),
        T::Popup("&Calculations",
                 {
                     T::Item(S::AdaptShape, "Adapt scatterer shape (semi-analytic, thin scatterer formula)", "",
                             &W::CMAdaptShape),
                     T::Item(S::ThickCheck, "Check scatterer with thick scatterer formula", "", &W::CMThickCheck),
                     T::Item(S::MonteCarlo, "Check scatterer by Monte Carlo tracking", "", &W::CMMonteCarlo),
                 }),
        T::Popup("&Tables",
                 {
                     T::Item(S::Layout, "Layout and basic parameters", "", &W::CMLayout),
                     T::Item(S::FlatApproximation, "Approx. parameters calculated as if scatterers were flat", "",
                             &W::CMFlatApproximation),
                 }),
        T::Popup("&Graphs",
                 {
                     T::Item(S::FieldDistribution, "Field distribution", "", &W::CMFieldDistribution),
                     T::Item(S::ScattererShape, "Scatterer shape", "", &W::CMScattererShape),
                 }),
        T::Popup("O&utput",
                 {
                     T::Item(C::PrintDisplay, "&Print display\tCtrl+P", "", &W::CMPrintDisplay),
                     T::Item(C::PrinterSetup, "Printer setup...", "", &W::CMPrinterSetup),
                     T::Item(C::PageSetup, "Page setup...", "", &W::CMPageSetup),
                     T::Item(S::WriteExport, "&Write export file...\tCtrl+W", "", nullptr),
                 }),
        T::Popup("&Help",
                 {
                     T::Item(C::HelpContents, "Contents\tF1", "", &W::CMHelpContents),
                 }),
    }};
    return table;
}

TScattererDesignWindow::TScattererDesignWindow(Session& session, std::string_view title) : TModeWindow(session, title)
{
    Menu().Install(*this);
    Model& m = model();
    SetDefaultScattererSystem(m);
    ComputeScattererDesign(m);
    m.State.DisplayKind = DisplayKind::ScattererLayout;
    ResetView(m.View);
    RedrawPanes(false);
}

void TScattererDesignWindow::Command(int command)
{
    Menu().Run(*this, command);
}

void TScattererDesignWindow::ShowDesign(ActionText code)
{
    Model& m = model();
    ComputeScattererDesign(m);
    SetActionCode(m.State, code);
    m.State.DisplayKind = DisplayKind::ScattererLayout;
    ResetView(m.View);
    RedrawPanes(false);
}

void TScattererDesignWindow::ShowPage(DisplayKind kind, ActionText code)
{
    Model& m = model();
    m.State.DisplayKind = kind;
    ResetViewUnlessShown(m.View, m.Lattice.UnitCount);
    RedrawPanes(false);
    SetActionCode(m.State, code);
}

void TScattererDesignWindow::CMBackToMain()
{
    Model& m = model();
    SetMode(m.State, Mode::Main);
    SetActionCode(m.State, "DS");
    m.State.DisplayKind = DisplayKind::WelcomePage;
    Close();
}

void TScattererDesignWindow::CMQuitDesign()
{
    if (!OfferToSave(DiscardReason::Purge)) return;
    model().State.ModeName = Mode::Quit;
    Close();
}

bool TScattererDesignWindow::OfferToSave(DiscardReason reason)
{
    const Model& m = model();
    if (IsLatticeSaved(m.State)) return true;
    const char* first = reason == DiscardReason::Open
                            ? "Before opening a new file, would you like to save the existing design?"
                            : "Before purging the memory, would you like to save the existing design?";
    const Answer answer = ShowMessage(*this, "SAVE FIRST", first, Icon::Question, Buttons::YesNoCancel);
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::Yes && !SaveDesignAs()) {
        return ShowMessage(*this, "NOT COMPLETED", "Save was not completed.  Go on anyway?", Icon::Question,
                           Buttons::YesNoCancel) == Answer::Yes;
    }
    return true;
}

void TScattererDesignWindow::CMNew()
{
    Model& m = model();
    if (!RunNozzleTwissDialog(*this, m)) return;
    if (!RunChangeKineticEnergyDialog(*this, m)) return;
    if (RunNozzleDialog(*this, m)) {
        RunDesignScatterersDialog(*this, m);
        MatchFlatFoilMaterial(m);
    }
    ShowDesign("NS");
    m.State.ResultValid[Result::Lattice] = true;
    m.State.LatticeCheckedOk = true;
}

void TScattererDesignWindow::CMOpen()
{
    Model& m = model();
    if (!SaveBeforeDiscard(DiscardReason::Open)) return;
    std::filesystem::path path = m.Settings.FilePaths[FileKind::ScattererDesign];
    TFileDialog files{FileTemplate::ScattererSystemOpen, path};
    bool opened = false;
    if (files.Run(*this)) {
        const DesignReadResult read = ReadScattererDesignFile(m, path);
        if (read.NewerVersion) ShowMessageCode(*this, MessageCode::NewerFileVersion);
        if (read.Fault == DesignFileFault::TooOld) {
            ShowMessage(*this, "NO ACTION",
                        "The file was made by a version of KESTA older than 3.4 and holds no design.", Icon::Stop);
        } else if (read.Fault == DesignFileFault::NotANozzle) {
            ShowMessage(*this, "NO ACTION", "The file does not hold the five units of a nozzle and their scatterers.",
                        Icon::Stop);
        } else if (read.Result != IoResult::Ok) {
            ShowFileError(*this, read.Result);
        } else {
            opened = true;
            m.Settings.FilePaths[FileKind::ScattererDesign] = path;
            m.Header.LatticeName = path.stem().string().substr(0, 8);
        }
    }
    // Without a design read, the mode starts again from its defaults.
    if (!opened) SetDefaultScattererSystem(m);
    ShowDesign(opened ? "OS" : "X");
}

void TScattererDesignWindow::CMEditBeam()
{
    Model& m = model();
    if (!RunNozzleTwissDialog(*this, m)) return;
    RunChangeKineticEnergyDialog(*this, m);
    ShowDesign("EB");
}

void TScattererDesignWindow::CMEditNozzle()
{
    if (!RunNozzleDialog(*this, model())) return;
    ShowDesign("EN");
}

void TScattererDesignWindow::CMEditScatterers()
{
    Model& m = model();
    const bool finished = RunDesignScatterersDialog(*this, m);
    MatchFlatFoilMaterial(m);
    if (!finished) return;
    ShowDesign("EP");
}

bool TScattererDesignWindow::SaveDesignAs()
{
    Model& m = model();
    std::filesystem::path path = m.Settings.FilePaths[FileKind::ScattererDesign];
    TFileDialog files{FileTemplate::ScattererSystemSave, path};
    if (!files.Run(*this)) return false;
    const IoResult result = WriteScattererDesignFile(m, path);
    if (result != IoResult::Ok) {
        ShowFileError(*this, result);
        return false;
    }
    m.Settings.FilePaths[FileKind::ScattererDesign] = path;
    m.Header.LatticeName = path.stem().string().substr(0, 8);
    // "S", not a code of its own: a design just written counts as saved, so quitting or opening asks nothing.
    SetActionCode(m.State, "S");
    RedrawTitle();
    return true;
}

void TScattererDesignWindow::CMSaveAs()
{
    SaveDesignAs();
}

void TScattererDesignWindow::CMSave()
{
    Model& m = model();
    const std::filesystem::path& path = m.Settings.FilePaths[FileKind::ScattererDesign];
    // Before any file was chosen the path is the mask.
    if (path.empty() || path.filename().string().find('*') != std::string::npos) {
        SaveDesignAs();
        return;
    }
    const IoResult result = WriteScattererDesignFile(m, path);
    if (result != IoResult::Ok) {
        ShowFileError(*this, result);
        return;
    }
    SetActionCode(m.State, "S");
}

void TScattererDesignWindow::CMThickCheck()
{
    ShowMessage(*this, "INFO", "Sorry, this routine is not available.", Icon::Information);
}

void TScattererDesignWindow::CMMonteCarlo()
{
    SetActionCode(model().State, "TS");
}

void TScattererDesignWindow::CMAdaptShape()
{
    SetActionCode(model().State, "XS");
    OpenScattererFitWindow(*this, model());
}

void TScattererDesignWindow::CMLayout()
{
    ShowPage(DisplayKind::ScattererLayout, "LY");
}

void TScattererDesignWindow::CMFlatApproximation()
{
    ShowPage(DisplayKind::FlatApproximation, "CL");
}

void TScattererDesignWindow::CMFieldDistribution()
{
    {
        const platform::BusyCursor busy;
        ComputeFieldMaps(model());
    }
    ShowPage(DisplayKind::FieldDistribution, "FD");
}

void TScattererDesignWindow::CMScattererShape()
{
    ChooseEnergyEqualiser(*this, model(), 8, [this] { ShowPage(DisplayKind::ScattererShape, "FS"); });
}

}  // namespace kesta::ui
