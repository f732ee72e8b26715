/*
 * Runs the main window: one table ties menu commands to handlers, and flags in the model decide
 * which items are greyed. Handlers work on the session's model; those that change an input clear
 * the results that depended on it, then refresh the menus and show a table that still holds.
 * Opening a lattice parses it into a trial document first, replaces the model only if that
 * succeeds, and reports afterwards what was renamed or would not pass the check. The edit, ring
 * and line modes are entered by preparing the model and closing this window.
 */
#include "ui/modes/main/main_window.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/editor/editing.h"
#include "core/files/lattice_file.h"
#include "core/optics/lattice_matrices.h"
#include "core/studies/study_entry.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/file_dialog.h"
#include "ui/common/messages.h"
#include "ui/modes/edit/rotation_planes_dialog.h"
#include "ui/modes/edit/scatterers_dialog.h"
#include "ui/modes/main/fringe_field_dialog.h"
#include "ui/modes/studies/study_answers.h"
#include "ui/windows/shared_menus.h"

namespace kesta::ui {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Dialog;
using platform::Icon;
using platform::ShowMessage;

/// The default particle takes the place of one that a file describes incompletely.
bool IsIncomplete(const BeamParticle& particle)
{
    // Written as `!(x > 0)` rather than `x <= 0` so that a NaN, for which both comparisons are
    // false, also counts as incomplete. One bad field is enough to reject the whole particle.
    return !(particle.RestMass > 0) || !(particle.KineticEnergy > 0) || particle.ChargeState == 0 ||
           particle.ParticleItem < 1 || particle.ParticleItem > 102;
}

// Replaces the six fields together, so that a mass from the file is never paired with a default
// charge or name. ComputeRelativisticData has to run afterwards, as it does in OpenLatticeFile.
void InstallDefaultParticle(Model& model)
{
    const BeamParticle& fallback = model.Settings.DefaultBeam.Particle;
    BeamParticle& particle = model.Beam.Particle;
    particle.RestMass = fallback.RestMass;
    particle.KineticEnergy = fallback.KineticEnergy;
    particle.ChargeState = fallback.ChargeState;
    particle.NeutronNumber = fallback.NeutronNumber;
    particle.ParticleName = fallback.ParticleName;
    particle.ParticleItem = fallback.ParticleItem;
}

bool HasLatExtension(const std::string& path)
{
    // A shorter path would make the subtraction below wrap round, as size() is unsigned, and
    // substr would then throw.
    if (path.size() < 3) return false;
    std::string last = path.substr(path.size() - 3);
    // The characters go in as unsigned char because toupper is undefined for negative values,
    // which a plain char can hold for letters outside ASCII. "ring.lat" and "RING.LAT" both end as
    // "LAT".
    std::ranges::transform(last, last.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return last == "LAT";
}

// Units are numbered from 1 to UnitCount inclusive. A gap entered on an element that is not a bend
// does not count, and one bend with a gap is enough for true.
bool AnyDipoleGap(const Lattice& lattice)
{
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (IsBend(lattice.Kind(k)) && lattice.MagnetGap[k] != 0) return true;
    }
    return false;
}

}  // namespace

// The table is a local static, built on the first call and shared from then on. It therefore holds
// pointers to member functions and no window; Install, Run and Enable are each given the window to
// act on. An item's command id is what links it to EnableMainMenu and to the Perform calls below,
// so an id must stay the same in all of these.
const MenuTable<TMainWindow>& TMainWindow::Menu()
{
    using T = MenuTable<TMainWindow>;
    using C = ui::Command;
    using W = TMainWindow;
    // Items without a handler belong to windows and calculations that are not part of the program yet; they stay
    // greyed until they are.
    static const T table{{
        T::Popup(
            "&Options",
            {
                T::Item(C::SelectBeamParticle, "Select Beam Particle...", "", &W::CMSelectBeamParticle),
                T::Item(C::ChangeKineticEnergy, "Change kinetic energy/momentum...", "", &W::CMChangeKineticEnergy),
                T::Item(C::ChromaticityFormula, "Chromaticity formula...", "", &W::CMChromaticityFormula),
                T::Item(C::FringeFieldCorrections, "Fringe field corrections...", "", &W::CMFringeFieldCorrections),
                T::Separator(),
                T::Item(C::Quit, "&Quit KESTA\tCtrl+Q", "Ctrl+Q", &W::CMQuit),
            }),
        T::Popup("&File",
                 {
                     T::Item(C::New, "&New...\tCtrl+N", "Ctrl+N", &W::CMNew),
                     T::Item(C::Open, "&Open...\tCtrl+O", "Ctrl+O", &W::CMOpen),
                     T::Item(C::EditMode, "&Edit...\tCtrl+E", "Ctrl+E", &W::CMEditMode),
                     T::Item(C::Save, "&Save", "", &W::CMSave),
                     T::Item(C::SaveAs, "Save&As...\tCrtl+A", "Ctrl+A", &W::CMSaveAs),
                     T::Item(C::XPurge, "&X-purge\tCtrl+X", "", &W::CMXPurge),
                     T::Separator(),
                     T::Popup("Edit and enter kicks",
                              {
                                  T::Item(C::EditDipoleKicks, "Dipole...", "", &W::CMEditDipoleKicks),
                                  T::Item(C::EditQuadrupoleKicks, "Quadrupole...", "", &W::CMEditQuadrupoleKicks),
                                  T::Item(C::EditSkewQuadrupoleKicks, "Skew quadrupole...", "",
                                          &W::CMEditSkewQuadrupoleKicks),
                              }),
                     // The editors of the lattice's tables.
                     T::Item(C::EditScatterers, "Edit and enter scatterers...", "", &W::CMEditScatterers),
                     T::Item(C::EditRotationPlanes, "Edit and enter rotation planes...", "", &W::CMEditRotationPlanes),
                 }),
        T::Popup("&Calculations",
                 {
                     // The ring and line windows.
                     T::Item(C::RingMode, "&Ring or matched section\tCtrl+R", "Ctrl+R", &W::CMRingMode),
                     T::Item(C::LineMode, "Transfer &Line...\tCtrl+L", "Ctrl+L", &W::CMLineMode),
                     T::Item(C::GeometryAndFitting, "&Geometry and fitting...\tCtrl+G", "Ctrl+G",
                             &TMainWindow::CMGeometryAndFitting),
                     T::Item(C::Matrices, "&Matrices\tCtrl+M", "Ctrl+M", &W::CMMatrices),
                     T::Separator(),
                     // The design aids.
                     T::Item(C::MagnetDesignAid, "Conventional magnet design aid", "", &W::CMMagnetDesignAid),
                     T::Item(C::MagnetCostAid, "Conventional magnet cost aid", "", &W::CMMagnetCostAid),
                     T::Item(C::CoilDesignAid, "Water-cooled coil design aid...", "", &W::CMCoilDesignAid),
                     T::Item(C::VacuumDesignAid, "Vacuum design aid...", "", &W::CMVacuumDesignAid),
                     T::Item(C::EddyCurrents, "Eddy currents...", "", &W::CMEddyCurrents),
                     T::Separator(),
                     T::Item(C::ScattererDesignMode, "Scatterer design...", "", &W::CMScattererDesignMode),
                     T::Item(C::AnalyticMatchingMode, "Analytic matching...", "", &W::CMAnalyticMatchingMode),
                 }),
        T::Popup("&Tables",
                 {
                     T::Item(C::TableLatticeElements, "Lattice elements", "", &W::CMTableLatticeElements),
                     T::Item(C::TableMatrices, "Matrices", "", &W::CMTableMatrices),
                     T::Item(C::TableGeometry, "Geometry", "", &W::CMTableGeometry),
                     T::Item(C::TableDipoleKicks, "Dipole kicks", "", &W::CMTableDipoleKicks),
                     T::Item(C::TableQuadrupoleKicks, "Quadrupole kicks", "", &W::CMTableQuadrupoleKicks),
                     T::Item(C::TableSkewQuadrupoleKicks, "Skew quadrupole kicks", "", &W::CMTableSkewQuadrupoleKicks),
                     T::Item(C::RelativisticData, "Relativistic data...", "", &W::CMRelativisticData),
                     T::Separator(),
                     T::Item(C::Inventories, "&Inventories...", "", &W::CMInventories),
                     T::Item(C::GoToLine, "Go to line...\tF3", "F3", &W::CMGoToLine),
                     T::Item(C::FindAndCount, "Find and count...", "", &W::CMFindAndCount),
                 }),
        T::Popup("&Graphs",
                 {
                     // The graph windows.
                     T::Item(C::PlanView, "Plan view geometry (X,Y)\tCtrl+Y", "Ctrl+Y", &W::CMPlanView),
                     T::Item(C::ElevationView, "Elevation view geometry (X,Z)", "", &W::CMElevationView),
                     T::Item(C::SideElevationView, "Side-elevation view geometry (Y,Z)", "", &W::CMSideElevationView),
                     T::Item(C::TuneDiagram, "Blank tune diagrams  and resonance pattern", "", &W::CMTuneDiagram),
                 }),
        T::Popup("O&utput", OutputMenuItems<W>(OutputMenuOf::Main)),
        T::Popup("&Help",
                 {
                     T::Item(C::HelpContents, "Contents\tF1", "F1", &W::CMHelpContents),
                     T::Item(C::References, "References", "", &W::CMReferences),
                     T::Item(C::About, "About KESTA", "", &W::CMAbout),
                 }),
    }};
    return table;
}

// The menu is installed before the command line file is read, because opening a file performs a
// command and refreshes the menu items. The last call sets the items when no file was opened.
TMainWindow::TMainWindow(Session& session, std::string_view title) : TModeWindow(session, title)
{
    Menu().Install(*this);
    ReadCommandLineFile();
    EnableMainMenu();
}

void TMainWindow::Command(int command)
{
    Menu().Run(*this, command);
    // Some handlers, such as CMEditMode and CMRingMode, close the window; its menus and status
    // line must then be left alone.
    if (!IsClosing()) EnableMainMenu();
}

// Derives the state of the items from the model each time, keeping none of its own, so it can be
// called as often as wanted. It has to be called after the flags are set, or the menus show the
// state before the change. Items not named here are not touched.
void TMainWindow::EnableMainMenu()
{
    using C = ui::Command;
    const Model& m = model();
    const ResultFlags& valid = m.State.ResultValid;
    const auto enable = [&](std::initializer_list<C> commands, bool on) {
        for (const C command : commands) Menu().Enable(*this, command, on);
    };
    // These need only a lattice that has been read, checked or not. CMMatrices and
    // CMGeometryAndFitting therefore test LatticeCheckedOk themselves and explain the refusal,
    // which a greyed item could not do.
    enable({C::EditMode, C::Save, C::SaveAs, C::TableLatticeElements, C::PrintDisplay, C::GoToLine, C::FindAndCount,
            C::WriteExportFile, C::RingMode, C::LineMode, C::GeometryAndFitting, C::Matrices, C::EditDipoleKicks,
            C::EditQuadrupoleKicks},
           valid[Result::Lattice]);
    // These are greyed until the check has passed, so a lattice opened as not checked leaves them
    // out of reach while the group above stays open.
    enable({C::Inventories, C::MagnetDesignAid, C::EddyCurrents, C::EditScatterers, C::EditRotationPlanes,
            C::WriteMadFile},
           m.State.LatticeCheckedOk);
    enable({C::TableMatrices}, valid[Result::Matrices]);
    enable({C::TableGeometry, C::PlanView, C::ElevationView, C::SideElevationView}, valid[Result::Geometry]);
    enable({C::TableDipoleKicks}, valid[Result::DipoleKicks]);
    enable({C::TableQuadrupoleKicks}, valid[Result::QuadrupoleKicks]);
    enable({C::TableSkewQuadrupoleKicks}, valid[Result::SkewKicks]);
    RedrawStatus();
    RedrawUnitCount();
}

namespace {

/// A file that claims to be checked, with a unit that the check would refuse, opens as not checked: the user is told
/// which unit, and why, before any study reads it.
void ShowOpenedUnchecked(platform::Owner owner, const Lattice& lattice, const LatticeFault& fault)
{
    // The line is used as an index only in the last branch of the conditional below; for the two
    // faults of the whole lattice the unit arrays are not read.
    const int k = fault.Line;
    // No length and too many units are faults of the whole lattice.
    const std::string failing =
        fault.Kind == FaultKind::NoLength || fault.Kind == FaultKind::TooManyUnits
            ? std::string{"the lattice"}
            : fmt::format("unit {} ({} {})", k, Trim(lattice.UnitName[k].View()), Trim(lattice.UnitType[k].View()));
    ShowMessage(owner, "OPENED AS NOT CHECKED",
                fmt::format("The file is marked as checked, but {} fails the check: {}\n\nThe lattice is opened as "
                            "not checked. Check it in the editor (F8) before studying it.",
                            failing, LatticeFaultText(fault.Kind)),
                Icon::Warning);
}

/// A value of a field as the lattice table shows it.
template <class T>
std::string ValueText(const T& value, int decimals)
{
    // The branch is chosen at compile time because the last one calls View(), which numbers do not
    // have; an ordinary `if` would not compile for them. A char is tested before the integers,
    // since it is an integral type as well. Text is trimmed of its padding.
    if constexpr (std::is_same_v<T, double>) {
        return ShownNumber(value, decimals);
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<T>) {
        return fmt::format("{}", value);
    } else {
        return std::string{Trim(value.View())};
    }
}

/// What the check would do to one field of the unit `before`, which it would leave as `change.Normalised`.
std::string CheckChangeText(const Unit& before, const CheckedChange& change, FieldChange field)
{
    const FieldFacts& facts = FactsOf(field.Field);
    std::string from, to;
    // The visitor hands over the declaration of the field, whose type differs from field to field,
    // hence the generic lambda. The same place is read from both units with the same number of
    // decimals, so the two texts can be compared by eye.
    VisitUnitField(field.Field, [&](const auto& declared) {
        from = ValueText(Of(before, declared.Place), facts.Decimals);
        to = ValueText(Of(change.Normalised, declared.Place), facts.Decimals);
    });
    // The type is taken from the normalised unit, so the message names the keyword as the check
    // would write it even when the file spells it otherwise.
    const std::string_view kind = Trim(change.Normalised.UnitType.View());
    // There is no default case: a kind of change without its own case falls through to the empty
    // text at the end, and the list would show the unit with nothing after the colon.
    switch (field.Change) {
        case CheckChange::KeywordNormalised: return fmt::format("the type {} would be written {}", from, to);
        case CheckChange::ShapeNormalised: return fmt::format("the aperture shape {} would become {}", from, to);
        case CheckChange::ChamberReset:
            return fmt::format("the {} {} would become {}, as a chamber of no width takes the default walls",
                               facts.InFile, from, to);
        case CheckChange::UnusedZeroed:
            return fmt::format("the {} {} would be set to 0, as a {} does not use it", facts.InFile, from, kind);
        case CheckChange::EdgeFromBend:
            return fmt::format("the {} {} would become {}, half the bend, as in every {}", facts.InFile, from, to,
                               kind);
        case CheckChange::EndFlagCleared:
            return fmt::format("the {} {} would become {}, as an end flag is 1, -1 or -999", facts.InFile, from, to);
    }
    return {};
}

/// A file that claims to be checked, holding units that the check would change, opens as not checked and as it
/// stands: the user is told of each change, before any study reads the lattice, and F8 makes them.
void ShowCheckWouldChange(platform::Owner owner, const Lattice& lattice, const std::vector<CheckedChange>& changed)
{
    // The list is cut to keep the box readable, but the count runs on: 13 changes give ten lines
    // and "and 3 more.". This is why the inner loop uses `continue` and not `break`. Changes are
    // counted by field, so one unit can take several of the ten lines.
    constexpr std::size_t Listed = 10;
    std::string text = "The file is marked as checked, but the check (F8) would change what it holds:";
    std::size_t count = 0;
    for (const CheckedChange& change : changed) {
        const int k = change.Line;
        // The unit is fetched as the lattice holds it, which gives the "before" side of each text.
        // Nothing is written back here.
        const Unit unit = GetUnit(lattice, k);
        for (const FieldChange& field : change.Changes) {
            if (++count > Listed) continue;
            text += fmt::format("\nunit {} ({} {}): {}", k, Trim(unit.UnitName.View()), Trim(unit.UnitType.View()),
                                CheckChangeText(unit, change, field));
        }
    }
    if (count > Listed) text += fmt::format("\nand {} more.", count - Listed);
    text +=
        "\n\nThe lattice is opened as not checked, as the file has it. Check it in the editor (F8) before "
        "studying it.";
    ShowMessage(owner, "OPENED AS NOT CHECKED", text, Icon::Warning);
}

}  // namespace

void TMainWindow::ReadCommandLineFile()
{
    Session& s = session();
    // The flag lives in the session and not in the window, so a main window made later in the same
    // session does not read the file again over the work in hand. It is cleared before the tests
    // below, so a missing argument or a refusal also uses up the one attempt.
    if (!s.FirstStart) return;
    s.FirstStart = false;
    if (s.Arguments.empty()) return;
    const std::string path = s.Arguments.front();
    if (!HasLatExtension(path) &&
        ShowMessage(*this, "",
                    "The argument does not have the expected lattice file  extension  \"LAT\".  Try to read file "
                    "anyway?",
                    Icon::Warning, Buttons::YesNo) != Answer::Yes) {
        return;
    }
    OpenLatticeFile(path);
}

// Replaces the lattice in memory without asking; a caller with unsaved work at stake must offer to
// save first, as CMOpen does. The file's bytes are read once, and both parses use that copy, so a
// change on disk in between cannot make them differ.
void TMainWindow::OpenLatticeFile(const std::filesystem::path& path)
{
    Model& m = model();
    // The whole file is read and checked before the memory is cleared for it: one that cannot be read changes nothing.
    const FileContents file = ReadWholeFile(path);
    LatticeDocument trial;
    // A failed read is wrapped as a parse result, so that one test below serves both kinds of
    // failure and the bytes are not parsed in that case.
    const LatticeReadResult checked =
        file.Result == IoResult::Ok ? ParseLattice(file.Bytes, trial) : LatticeReadResult{file.Result};
    // Told before the result is tested, so a file of a newer version that also fails to parse
    // gives both messages, with the likely reason first.
    if (checked.NewerVersion) ShowMessageCode(*this, MessageCode::NewerFileVersion);
    if (checked.Result != IoResult::Ok) {
        ShowFileError(*this, checked.Result, path);
        return;
    }
    // From here the old lattice is gone; each return that should leave it untouched has to come
    // before this line.
    Discard();
    const LatticeReadResult read = ReadLattice(m, file.Bytes);
    if (read.Result != IoResult::Ok) {
        ShowFileError(*this, read.Result, path);  // not reached: the same bytes have just been read
        return;
    }
    // The particle is made complete before the relativistic data are computed, since those follow
    // from its mass, energy and charge.
    if (IsIncomplete(m.Beam.Particle)) InstallDefaultParticle(m);
    ComputeRelativisticData(m);
    m.Settings.FilePaths[FileKind::Lattice] = path;
    AdoptLatticeName(*this, m, path);
    SetActionCode(m.State, "O");
    tableView().TopRow = 0;
    Perform(ui::Command::TableLatticeElements);
    // The notices come after the table is shown, so the user sees the opened lattice behind them.
    // They are independent of each other, and one file can bring up more than one.
    ShowSeparatedNames(*this, read.Separated, path);
    ShowRenamedFamilies(*this, read.Renamed, path);
    if (read.Unchecked) ShowOpenedUnchecked(*this, m.Lattice, *read.Unchecked);
    if (!read.CheckWouldChange.empty()) ShowCheckWouldChange(*this, m.Lattice, read.CheckWouldChange);
}

void TMainWindow::CMOpen()
{
    // Only offers to save: the lattice stays in memory until OpenLatticeFile has parsed the new
    // file, so a cancel in the file dialog or an unreadable file loses nothing.
    if (!OfferToSave(DiscardReason::Open)) return;
    // A copy, which the dialog starts from and changes. The stored path is replaced only once a
    // file has been opened.
    std::filesystem::path path = model().Settings.FilePaths[FileKind::Lattice];
    TFileDialog files{FileTemplate::LatticeOpen, path};
    if (!files.Run(*this)) return;
    OpenLatticeFile(path);
}

void TMainWindow::CMNew()
{
    if (!SaveBeforeDiscard(DiscardReason::New)) return;
    // The code "N" has to be set before the command is performed: CMEditMode reads it to tell a
    // new lattice from one being edited, and asks for a title only then.
    SetActionCode(model().State, "N");
    Perform(ui::Command::EditMode);
}

void TMainWindow::CMEditMode()
{
    Model& m = model();
    // The page changes at once, before the title box opens over it; the old kind is kept so that a
    // cancel can restore the display.
    const DisplayKind shown = m.State.DisplayKind;
    m.State.DisplayKind = DisplayKind::EditPage;
    RedrawPanes(false);
    if (m.State.ActionCode == "N") {
        // A new lattice may be given a title first.
        Dialog dialog{"OPTIONAL USER TITLE (69 char max.)",
                      {platform::Edit{401, "Title", m.Header.LatticeTitle.String(), 50,
                                      decltype(m.Header.LatticeTitle)::MaxLength, platform::Holds::Text}}};
        dialog.Focus(401);
        if (dialog.Run(*this) != platform::IdOk) {
            // A cancel leaves before BeginEditing, so the window stays open and no editing session
            // is started. The action code remains "N".
            m.State.DisplayKind = shown;
            RedrawPanes(false);
            return;
        }
        m.Header.LatticeTitle = dialog.Text(401);
    }
    BeginEditing(m);
    // The editor opens at the first line with the cursor on the lengths.
    ResetView(tableView(), static_cast<int>(UnitField::Length));
    // Comes last, after the model and the view are ready. The menus are not refreshed after it, as
    // Command finds the window closing.
    Close();
}

void TMainWindow::CMEditRotationPlanes()
{
    Model& m = model();
    // The test comes before the dialog opens, so the planes cannot be changed while the option
    // that applies them is on.
    if (m.Options.RotationPlanesOn) {
        ShowMessage(*this, "BEFORE EDITING",
                    "Switch off the rotation planes (In Options Menu) before editing the rotation plane data base.");
        return;
    }
    // The planes are part of the lattice file: a change leaves the lattice unsaved.
    if (RunRotationPlanesDialog(*this, m, tableView())) MarkLatticeChanged("EP");
    // Done whether or not something was changed, as the dialog is also handed the table view. The
    // welcome page has no lattice panes to bring up to date.
    if (m.State.DisplayKind != DisplayKind::WelcomePage) RedrawPanes(false);
}

void TMainWindow::CMEditScatterers()
{
    Model& m = model();
    // The scatterers are part of the lattice file: a change leaves the lattice unsaved.
    if (RunLatticeScatterersDialog(*this, m, tableView())) MarkLatticeChanged("ES");
    if (m.State.DisplayKind != DisplayKind::WelcomePage) RedrawPanes(false);
}

void TMainWindow::CMXPurge()
{
    // A false answer ends the command with the action code as it was.
    if (!SaveBeforeDiscard(DiscardReason::Purge)) return;
    SetActionCode(model().State, "X");
}

void TMainWindow::CMChromaticityFormula()
{
    Model& m = model();
    // Two radios stand for the option, and exactly one must start ticked, hence the negation for
    // the second. A stored value other than ThinLens shows as KPW.
    const bool thinLens = m.Options.ChromaticityFormula == ChromaticityFormula::ThinLens;
    Dialog dialog{"CHROMATICITY",
                  {platform::Group{101,
                                   "Formula",
                                   {platform::Radio{102, "Thin-lens chromaticity", thinLens},
                                    platform::Radio{103, "KPW chromaticity formula", !thinLens}}}}};
    if (dialog.Run(*this) != platform::IdOk) return;
    m.Options.ChromaticityFormula = dialog.Checked(102) ? ChromaticityFormula::ThinLens : ChromaticityFormula::Kpw;
    // Only the Twiss result is cleared: the formula does not enter the matrices, so they stay
    // valid, unlike after a change of the fringe fields. It is cleared even if the same formula
    // was chosen again.
    m.State.ResultValid[Result::Twiss] = false;
    EnableMainMenu();
    // Goes back to the lattice table, since the one on display may show results just cleared.
    if (m.State.DisplayKind != DisplayKind::WelcomePage) Perform(ui::Command::TableLatticeElements);
}

void TMainWindow::CMFringeFieldCorrections()
{
    Model& m = model();
    const std::optional<FringeFieldChoice> chosen = RunFringeFieldDialog(*this, m.Options.FringeFieldIntegral);
    if (!chosen) return;
    FringeFieldModel fringe = chosen->Model;
    // Stored before the gaps are looked at, so the integral entered is kept for the next time even
    // when the dipole model is refused below.
    m.Options.FringeFieldIntegral = chosen->Integral;
    // The dipole model needs a gap in at least one bend. Without it only that model is taken out:
    // a choice of both (3) becomes the quadrupole alone (2), and the dipole alone (1) becomes none
    // (0).
    if (Includes(fringe, FringeFieldModel::Dipole) && !AnyDipoleGap(m.Lattice)) {
        ShowMessage(*this, "NO ACTION", "Lattice file has no data for the dipole magnet (half) gaps.",
                    Icon::Information);
        fringe = Includes(fringe, FringeFieldModel::Quadrupole) ? FringeFieldModel::Quadrupole : FringeFieldModel::None;
    }
    m.Options.FringeFieldModel = fringe;
    // The matrices were built with the old models and must not be shown or used again. This has to
    // come before EnableMainMenu, which greys their table by this flag.
    SetResultValid(m, Result::Matrices, false);
    EnableMainMenu();
    if (m.State.DisplayKind != DisplayKind::WelcomePage) Perform(ui::Command::TableLatticeElements);
}

void TMainWindow::CMMatrices()
{
    Model& m = model();
    // Needed although the menu greys items, because this one is open for a lattice that has been
    // read but not checked.
    if (!m.State.LatticeCheckedOk) {
        ShowLatticeMayHaveErrors(*this);
        return;
    }
    // Switched off before the matrices are built, so that they describe the lattice without space
    // charge. The setting is not put back afterwards.
    m.SpaceCharge.IncoherentSpaceChargeOn = false;
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    BuildAllUnitMatrices(m);
    // Marked valid only after the build and before EnableMainMenu, so the matrices table is open
    // by the time it is performed below.
    SetResultValid(m, Result::Matrices);
    EnableMainMenu();
    SetActionCode(m.State, "M");
    tableView().TopRow = 0;
    Perform(ui::Command::TableMatrices);
}

void TMainWindow::CMReferences()
{
    using platform::Note;
    // A box of notes with OK as its one button, so the result of Run has nothing to tell and is
    // dropped.
    Dialog dialog{
        "REFERENCES",
        {Note{"E.D. Courant and H.S. Snyder, Theory of the alternating-gradient synchrotron, Annals of Physics 3 "
              "(1958) 1-48."},
         Note{"D.A. Edwards and L.C. Teng, Parametrization of linear coupled motion in periodic systems, IEEE Trans. "
              "Nucl. Sci. NS-20 (1973) 885."},
         Note{"K.L. Brown, A first- and second-order matrix theory for the design of beam transport systems and "
              "charged particle spectrometers, SLAC Report 75 (1982)."},
         Note{"M. Sands, The physics of electron storage rings: an introduction, SLAC Report 121 (1970)."},
         Note{"CERN Accelerator School, General accelerator physics, CERN 85-19 (1985)."},
         Note{"D.A. Edwards and M.J. Syphers, An Introduction to the Physics of High Energy Accelerators, Wiley "
              "(1993)."},
         Note{"P.J. Bryant and K. Johnsen, The Principles of Circular Accelerators and Storage Rings, Cambridge "
              "University Press (1993)."},
         Note{"S.Y. Lee, Accelerator Physics, World Scientific."},
         Note{"H. Wiedemann, Particle Accelerator Physics, Springer."},
         Note{"H. Grote and F.C. Iselin, The MAD program, user's reference manual, CERN/SL/90-13 (AP)."}},
        {platform::OkButton}};
    dialog.Run(*this);
}

void TMainWindow::CMRingMode()
{
    // The study code asks its questions through this object, which ties it to the window and the
    // model and gives it a way to redraw the panes between dialogs. The callback captures `this`,
    // so it must not outlive the call.
    WindowStudyDialogs dialogs{*this, model(), [this] { RedrawPanes(false); }};
    // Tells the entry routine whether the line mode was the one used before; it is read before
    // that routine is given the model to work on.
    const bool afterLine = model().State.PreviousModeName == Mode::Line;
    const StudyFollowUp entry = EnterRingMode(model(), dialogs, afterLine);
    // The table view is reset as the answer asks whatever the outcome, while the window closes
    // only if the mode was entered. After a cancel or refusal the user stays in this window.
    ApplyTableReset(tableView(), entry.Table);
    if (entry.Outcome == StudyOutcome::Entered) Close();
}

void TMainWindow::CMLineMode()
{
    WindowStudyDialogs dialogs{*this, model(), [this] { RedrawPanes(false); }};
    // Follows the same steps as the ring mode, but the entry routine takes no word of the mode
    // used before.
    const StudyFollowUp entry = EnterLineMode(model(), dialogs);
    ApplyTableReset(tableView(), entry.Table);
    if (entry.Outcome == StudyOutcome::Entered) Close();
}

}  // namespace kesta::ui
