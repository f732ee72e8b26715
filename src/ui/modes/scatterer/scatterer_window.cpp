/*
 * Drives the design of a scattering nozzle from its menu: dialogs write the beam, geometry and
 * materials into the model, a computation derives the rest, and a table page shows it. The New and
 * Edit commands end in ShowDesign, which computes, displays and then warns if the beam stops.
 * Opening a file goes through DeriveScattererDesign and ShowLayout instead, so the stored
 * thicknesses survive. The field, shape and fit commands refuse to run while the beam stops in the
 * scatterers. Open and Save share one path setting, which the window title reads too.
 */
#include "ui/modes/scatterer/scatterer_window.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/aids/scatterer_design.h"
#include "core/files/scatterer_design_file.h"
#include "core/model/points.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/aids/equaliser_choice.h"
#include "ui/aids/scatterer_fit_window.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/commands.h"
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

/// The message of the dialog that refuses a value beyond that limit.
InputFault DesignLimitFault(DesignLimit limit)
{
    // Such a fault carries a message code and the name of the quantity, and ComposeMessage makes
    // caption, text and icon of the two. The limits with a text of their own set no code, which is
    // how ShowDesignRefusal tells the kinds apart.
    const auto numbered = [](MessageCode code, std::string_view name) {
        return InputFault{.Code = static_cast<int>(code), .Detail = std::string{name}};
    };
    switch (limit) {
        case DesignLimit::Distances: return numbered(MessageCode::MustBePositive, "Distances");
        case DesignLimit::Collimator: return numbered(MessageCode::MustBePositive, "Collimator");
        case DesignLimit::TooShort:
            // Field 101 is the overall length in RunNozzleDialog. A refused design file uses the
            // same fault, but there just the caption, text and mark are read.
            return {.Caption = "STOP",
                    .Text = "Overall length is too short.  Allow at least 1m for the main drift.",
                    .Field = 101};
        case DesignLimit::TooLong:
            return {.Caption = "STOP",
                    .Text = fmt::format("Overall length is too long.  A nozzle is at most {:g} m long.", LongestNozzle),
                    .Field = 101};
        case DesignLimit::Precision:
            return {.Caption = "FAULT", .Text = "Requested precision should be less than 10%.", .Mark = Icon::Warning};
        case DesignLimit::MainDrift:
            return {.Caption = "FAULT",
                    .Text = "The main drift is not the overall length less the units in front of it."};
        case DesignLimit::Beta: return numbered(MessageCode::MustBePositive, "Beta-x/z");
        case DesignLimit::Emittance: return numbered(MessageCode::MustBePositive, "emittance");
        case DesignLimit::Energy: return numbered(MessageCode::MustBePositive, "KE/p");
        case DesignLimit::Mass: return numbered(MessageCode::MustBePositive, "Mass");
        case DesignLimit::Charge: return numbered(MessageCode::MustBeNonZero, "Charge");
        case DesignLimit::Neutrons: return numbered(MessageCode::MustNotBeNegative, "Neutron");
        case DesignLimit::Density: return numbered(MessageCode::MustBePositive, "Density");
        case DesignLimit::Lengths: return numbered(MessageCode::MustNotBeNegative, "Radn/collision lgths");
        case DesignLimit::None: break;
    }
    return {};
}

/// Why a design file was not opened, with the file's name under the cause.
void ShowDesignRefusal(platform::Owner owner, const DesignReadResult& read, const std::filesystem::path& path)
{
    const std::string name = platform::TextOfPath(path).Text;
    if (read.Result != IoResult::Ok) {
        ShowFileError(owner, read.Result, path);
        return;
    }
    std::string caption = "NO ACTION", text;
    Icon icon = Icon::Stop;
    switch (read.Fault) {
        case DesignFileFault::TooOld:
            text = "The file was made by a version of KESTA older than 3.4 and holds no design.";
            break;
        case DesignFileFault::NotANozzle:
            text = "The file does not hold the five units of a nozzle and their scatterers.";
            break;
        case DesignFileFault::OutOfLimits: {
            // A limit broken by the file is reported in the same words as one broken in the
            // dialog. A numbered fault has to be composed first, because ShowMessage below takes
            // finished text.
            const InputFault fault = DesignLimitFault(read.Limit);
            if (fault.Code != 0) {
                const MessageText message = ComposeMessage(fault.Code, fault.Detail);
                caption = message.Caption, text = message.Text, icon = message.Icon;
            } else {
                caption = fault.Caption, text = fault.Text, icon = fault.Mark;
            }
            break;
        }
        // Returning instead of breaking avoids a box that would show the file's name without a
        // cause.
        case DesignFileFault::None: return;
    }
    ShowMessage(owner, caption, text + "\n" + name, icon);
}

/// Told after a design computation whose beam does not reach the main drift.
void WarnIfBeamStops(platform::Owner owner, const Model& model)
{
    if (!BeamStopsInNozzle(model)) return;
    ShowMessage(owner, "WARNING", "The beam stops in the scatterers.  Raise the energy or thin the foils.",
                Icon::Warning);
}

/// A command that needs the field is refused while the beam stops in the scatterers; true if it was.
bool RefusedAsBeamStops(platform::Owner owner, const Model& model, std::string_view what)
{
    if (!BeamStopsInNozzle(model)) return false;
    // The caller's text lands in the middle of the sentence, so it has to be a clause that can
    // follow "so", such as "there is no field to fit".
    ShowMessage(owner, "NO ACTION",
                fmt::format("The beam stops in the scatterers, so {}.  Raise the energy or thin the foils.", what),
                Icon::Stop);
    return true;
}

/// The nozzle's geometry, its collimator and its field; false if cancelled.
bool RunNozzleDialog(platform::Owner owner, Model& model)
{
    ScattererDesign& d = model.Scatterer;
    const Lattice& l = model.Lattice;
    Dialog dialog{"SCATTERER SYSTEM FOR A UNIFORM IRRADIATION FIELD",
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
    // Carries the precision refusal out of the callback, whose normal return ends the dialog as if
    // the input were good. The test after the loop then discards the values. The flag cannot be
    // left over from an earlier attempt, because the attempt that sets it is also the last.
    bool precisionRefused = false;
    const auto read = AskUntilValid(owner, dialog, [&precisionRefused](Input& in) {
        const auto [overall, min, max] = in.Reals("length", 101, 102, 103);
        const auto [flat, shaped] = in.Reals("length", 106, 107);
        const double diameter = in.Real("diameter of field", 104);
        const double uniformity = in.Real("precision", 105);
        const double sigmas = in.Real("collimator", 108);
        // Filled by position, so the order must be that of the members of NozzleGeometry. All
        // eight values are numbers, and two that were swapped would still compile.
        const NozzleGeometry nozzle{overall, min, max, flat, shaped, sigmas, diameter, uniformity};
        // The precision's message ends the dialog; the others let the user retry.
        const DesignLimit limit = CheckNozzleGeometry(nozzle);
        if (limit == DesignLimit::Precision) precisionRefused = true;
        if (limit != DesignLimit::None && limit != DesignLimit::Precision) in.Refuse(DesignLimitFault(limit));
        return nozzle;
    });
    if (!read) return false;
    if (precisionRefused) {
        const InputFault fault = DesignLimitFault(DesignLimit::Precision);
        ShowMessage(owner, fault.Caption, fault.Text, fault.Mark);
        return false;
    }
    Lattice& lattice = model.Lattice;
    // The model is first written here, so a cancel or a precision refusal leaves it as it was. The
    // overall length sits in the slot just past the last nozzle unit.
    lattice.UnitLength[NozzleUnitCount + 1] = read->Overall;
    d.MinScattererSpacing = read->MinSpacing;
    d.MaxScattererSpacing = read->MaxSpacing;
    lattice.UnitLength[FlatFoil] = read->FlatFoil;
    lattice.UnitLength[ShapedFoil] = read->ShapedFoil;
    d.CollimatorRadiusSigmas = read->CollimatorSigmas;
    d.FieldDiameter = read->FieldDiameter;
    d.FieldUniformity = read->FieldUniformity;
    // The drift between the foils starts in the middle of its allowed range: limits of 0.2 m and
    // 0.6 m give 0.4 m. The main drift is what the overall length leaves after the units in front
    // of it, so FitMainDrift has to come after the overall length, both foils and this drift are
    // set.
    lattice.UnitLength[InterDrift] = (read->MinSpacing + read->MaxSpacing) / 2;
    FitMainDrift(lattice);
    return true;
}

/// The Twiss values and emittances of the beam as it enters the nozzle, and the title; false if cancelled. The beam
/// has no dispersion there, and its emittances become the defaults of later beams.
bool RunNozzleTwissDialog(platform::Owner owner, Model& model)
{
    const TwissPoint& t = model.Start.TwissStartValues;
    Dialog dialog{"TWISS PARAMETERS OF BEAM ENTERING NOZZLE",
                  {Edit{100, "Title (69 char. max.) [optional]", std::string{model.Header.LatticeTitle.View()}, 40, 69,
                        platform::Holds::Text},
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
        // Just the two betas are tested; twiss[1] and twiss[3] are the alphas, which may be zero
        // or negative.
        in.RequirePositive("Beta-x/z", twiss[0], twiss[2]);
        const auto [ex, ez] = in.Reals("emittance", 110, 111);
        in.RequirePositive("emittance", ex, ez);
        return Entered{
            in.Text(100), {.BetaX = twiss[0], .AlphaX = twiss[1], .BetaZ = twiss[2], .AlphaZ = twiss[3]}, ex, ez};
    });
    if (!read) return false;
    model.Header.LatticeTitle = read->Title;
    model.Orbit.TrajectoryStartUnit = 1;
    // The point goes into the table at unit 1 and the start values are read back from there, so
    // the two agree. The start unit set below has to name the same unit.
    PutTwissPoint(model.Twiss, 1, read->Point);
    model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
    model.Start.TwissStartUnit = 1;
    Beam& beam = model.Beam;
    beam.EmittanceH = read->EmittanceH;
    beam.EmittanceV = read->EmittanceV;
    Beam& defaults = model.Settings.DefaultBeam;
    defaults.EmittanceH = beam.EmittanceH, defaults.EmittanceV = beam.EmittanceV;
    // The dialog does not ask for the envelope sigmas, but they are copied with the emittances, so
    // the defaults take both from the same beam.
    defaults.EnvelopeSigmasH = beam.EnvelopeSigmasH, defaults.EnvelopeSigmasV = beam.EnvelopeSigmasV;
    return true;
}

/// What the beam dialogs of New change, to be put back when the command is cancelled.
struct NozzleEntry {
    // Copies the values, so it has to be built before the first dialog: RunNozzleTwissDialog
    // writes to the model as soon as it is confirmed. A further value changed by these dialogs
    // would need a member here and a line in RestoreTo, or a cancelled New would leave it altered.
    explicit NozzleEntry(const Model& model)
        : Title{model.Header.LatticeTitle},
          TrajectoryStart{model.Orbit.TrajectoryStartUnit},
          First{GetTwissPoint(model.Twiss, 1)},
          Start{model.Start},
          Beam{model.Beam},
          Defaults{model.Settings.DefaultBeam}
    {
    }
    // Undoes the writes of the beam dialogs. It computes nothing, because CMNew calls it before
    // any design has been computed from the changed beam.
    void RestoreTo(Model& model) const
    {
        model.Header.LatticeTitle = Title;
        model.Orbit.TrajectoryStartUnit = TrajectoryStart;
        PutTwissPoint(model.Twiss, 1, First);
        model.Start = Start;
        model.Beam = Beam;
        model.Settings.DefaultBeam = Defaults;
    }

    decltype(LatticeHeader::LatticeTitle) Title;
    int TrajectoryStart;
    TwissPoint First;
    decltype(Model::Start) Start;
    // The namespace is needed because this struct declares a member called Beam, which hides the
    // type of that name inside the class.
    kesta::Beam Beam, Defaults;
};

}  // namespace

// Built on the first call and shared by later windows of this mode. The constructor installs it,
// and Command hands a chosen id back to it to run the member function in that row. The ids come
// from two enumerations; ui::Command needs its namespace because the member function Command hides
// it here.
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

// The default system has to be in the model before the design is computed from it, and the page
// kind has to be set before the panes are redrawn. ShowDesign is not used, so entering the mode
// sets no action code here and gives no warning.
TScattererDesignWindow::TScattererDesignWindow(Session& session, std::string_view title) : TModeWindow(session, title)
{
    Menu().Install(*this);
    Model& m = model();
    SetDefaultScattererSystem(m);
    ComputeScattererDesign(m);
    m.State.DisplayKind = DisplayKind::ScattererLayout;
    ResetView(tableView());
    RedrawPanes(false);
}

void TScattererDesignWindow::Command(int command)
{
    Menu().Run(*this, command);
}

// The warning comes last, so the layout with the new values is already drawn when the message
// appears. A beam that stops does not keep the page from being shown.
void TScattererDesignWindow::ShowDesign(ActionText code)
{
    ComputeScattererDesign(model());
    ShowLayout(code);
    WarnIfBeamStops(*this, model());
}

void TScattererDesignWindow::ShowLayout(ActionText code)
{
    Model& m = model();
    SetActionCode(m.State, code);
    m.State.DisplayKind = DisplayKind::ScattererLayout;
    ResetView(tableView());
    RedrawPanes(false);
}

// Computes nothing itself, so a caller whose page needs fresh data has to compute it first, as
// CMFieldDistribution does.
void TScattererDesignWindow::ShowPage(DisplayKind kind, ActionText code)
{
    Model& m = model();
    m.State.DisplayKind = kind;
    ResetViewUnlessShown(tableView(), m.Lattice.UnitCount);
    RedrawPanes(false);
    SetActionCode(m.State, code);
}

// Asks nothing about unsaved work, because the design stays in the model; quitting the program
// goes through OfferToSave. The new mode and page are set before Close, so the model already
// describes the main mode when the window goes.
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

// True lets the caller go on. A saved design passes without a question, No goes on without saving,
// and Cancel stops. After Yes, a save that is cancelled or fails leads to a second question, where
// both No and Cancel stop.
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

// Up to the energy dialog a cancel undoes everything. After it the new beam stays: cancelling the
// nozzle dialog merely skips the materials, and the design is still computed from what the model
// holds.
void TScattererDesignWindow::CMNew()
{
    Model& m = model();
    const NozzleEntry before{m};
    if (!RunNozzleTwissDialog(*this, m)) return;
    // Cancel here ends the command with the beam as it was, the Twiss values too.
    if (!RunChangeKineticEnergyDialog(*this, m)) {
        before.RestoreTo(m);
        return;
    }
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
    // A copy, which the file dialog may change. The setting takes it over once the file has been
    // read, so a refused file does not become the target of the next Save.
    std::filesystem::path path = m.Settings.FilePaths[FileKind::ScattererDesign];
    TFileDialog files{FileTemplate::ScattererSystemOpen, path};
    // A file that is not read, whatever the cause, leaves the design in memory as it was.
    if (!files.Run(*this)) return;
    const DesignReadResult read = ReadScattererDesignFile(m, path);
    // A notice, not a refusal: Ok() decides whether the file is accepted, so a newer file can
    // still be opened after this message.
    if (read.NewerVersion) ShowMessageCode(*this, MessageCode::NewerFileVersion);
    if (!read.Ok()) {
        ShowDesignRefusal(*this, read, path);
        return;
    }
    m.Settings.FilePaths[FileKind::ScattererDesign] = path;
    AdoptLatticeName(*this, m, path);
    // The design as it was saved: its thicknesses and scattering law are not computed again.
    DeriveScattererDesign(m);
    ShowLayout("OS");
    RedrawTitle();
    // ShowLayout gives no warning of its own, unlike ShowDesign, and a stored design can stop the
    // beam too.
    WarnIfBeamStops(*this, m);
}

void TScattererDesignWindow::CMEditBeam()
{
    Model& m = model();
    // The Twiss values are in the model once this returns true, so the design is computed again
    // however the energy dialog ends.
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
    // Comes before the test for a cancel, because "Update memory" may have stored materials in a
    // dialog that was then cancelled. The flat foil has to be matched in that case too, although
    // the design is not computed again.
    MatchFlatFoilMaterial(m);
    if (!finished) return;
    ShowDesign("EP");
}

std::filesystem::path TScattererDesignWindow::TitleFile() const
{
    return model().Settings.FilePaths[FileKind::ScattererDesign];
}

// True once the file has been written. The path setting changes after the write, so a cancelled
// dialog or a failed write keeps the old target for Save. The title is redrawn last because
// TitleFile reads that setting.
bool TScattererDesignWindow::SaveDesignAs()
{
    Model& m = model();
    std::filesystem::path path = m.Settings.FilePaths[FileKind::ScattererDesign];
    TFileDialog files{FileTemplate::ScattererSystemSave, path};
    if (!files.Run(*this)) return false;
    const IoResult result = WriteScattererDesignFile(m, path);
    if (result != IoResult::Ok) {
        ShowFileError(*this, result, path);
        return false;
    }
    m.Settings.FilePaths[FileKind::ScattererDesign] = path;
    AdoptLatticeName(*this, m, path);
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
        // SaveDesignAs reports its own errors and sets the path, the action code and the title, so
        // nothing is left to do here.
        SaveDesignAs();
        return;
    }
    const IoResult result = WriteScattererDesignFile(m, path);
    if (result != IoResult::Ok) {
        ShowFileError(*this, result, path);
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
    if (RefusedAsBeamStops(*this, model(), "there is no field to fit")) return;
    OpenScattererFitWindow(*this, session());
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
    if (RefusedAsBeamStops(*this, model(), "there is no field to show")) return;
    {
        // Confined to this block so that the busy cursor ends before the page is drawn. The maps
        // have to be computed before ShowPage, which draws what the model holds.
        const platform::BusyCursor busy;
        ComputeFieldMaps(model());
    }
    ShowPage(DisplayKind::FieldDistribution, "FD");
}

void TScattererDesignWindow::CMScattererShape()
{
    if (RefusedAsBeamStops(*this, model(), "no scatterer can be shaped for it")) return;
    // The page is handed over as a callback, not shown by a following statement, so it waits for
    // the choice of equaliser. The lambda holds this and must not run after the window is gone.
    ChooseEnergyEqualiser(*this, model(), 8, [this] { ShowPage(DisplayKind::ScattererShape, "FS"); });
}

}  // namespace kesta::ui
