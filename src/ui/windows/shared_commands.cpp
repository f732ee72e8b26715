// The commands that every mode window answers alike: saving, quitting, help, the beam, the tables and the search.
#include <fmt/format.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/editor/editing.h"
#include "core/files/lattice_file.h"
#include "core/model/reset.h"
#include "core/studies/lattice_averages.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/tables/table_navigation.h"
#include "ui/tables/table_view.h"
#include "ui/windows/inventory_window.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Dialog;
using platform::Icon;
using platform::ShowMessage;

/// What a window asks before it discards an unsaved lattice.
constexpr DiscardQuestions LatticeQuestions{
    .Open = {"Before opening a new file, would you like to save the existing lattice?",
             "Save was not completed.  Input new lattice file anyway?"},
    .New = {"Before creating a new file, would you like to save the existing lattice?",
            "Save was not completed.  Create new lattice file anyway?"},
    .Purge = {"Before purging the memory, would you like to save the existing lattice?",
              "Save was not completed.  Purge memory anyway?"}};

/// The layout 2.0 keeps seven characters of each name, so names that differ only after it become one: the user is
/// told which before anything is written, and may cancel.
bool AgreeToMergedNames(platform::Owner owner, const NamesMerged& merged)
{
    if (merged.None()) return true;
    constexpr std::size_t Listed = 10;
    std::string text = fmt::format(
        "The layout 2.0 keeps {} characters of each name, so these names become one when the file is read, and units "
        "of the same values under them one family (those with other values take names of their own):",
        NameLengthV20);
    for (std::size_t k = 0; k < merged.Cut.size() && k < Listed; ++k) {
        std::string names;
        for (const NameText& name : merged.Cut[k]) names += fmt::format("{}{}", names.empty() ? "" : ", ", Trim(name));
        text += fmt::format("\n{}  as  {}", names, Trim(merged.Cut[k].front().View().substr(0, NameLengthV20)));
    }
    if (merged.Cut.size() > Listed) text += fmt::format("\nand {} more.", merged.Cut.size() - Listed);
    text += "\nSave anyway?";
    return ShowMessage(owner, "WARNING", text, Icon::Warning, Buttons::OkCancel) == Answer::Ok;
}

/// The parts of the beam data that a save leaves out, one a line.
std::string BeamDataLines(const BeamDataLeftOut& left, const Model& model)
{
    const BeamParticle& particle = model.Beam.Particle;
    std::string lines;
    const auto add = [&lines](std::string_view line) { lines.append("\n  - ").append(line); };
    if (left.Particle) {
        const BeamParticle& fallback = left.OpenedParticle;
        add(fmt::format("the beam particle and its energy: {} of {} GeV/u, which open as {} of {} GeV/u",
                        Trim(particle.ParticleName.View()), Trim(FittedNumber(particle.KineticEnergy, 12, 6)),
                        Trim(fallback.ParticleName.View()), Trim(FittedNumber(fallback.KineticEnergy, 12, 6))));
    }
    if (left.StartValues) add("the start values of the Twiss functions and of the survey");
    if (left.Emittances) add("the emittances and envelope sigmas");
    if (left.Momentum) add("the momentum deviation and spread, the beam current and the form factor");
    const auto count = [&add](int n, std::string_view one, std::string_view many) {
        if (n > 0) add(fmt::format("{} {}", n, n == 1 ? one : many));
    };
    count(left.RotationPlanes, "rotation plane", "rotation planes");
    count(left.Scatterers, "lattice scatterer", "lattice scatterers");
    count(left.EddyCurrents, "eddy-current entry", "eddy-current entries");
    return lines;
}

/// A save that failed; one refused for a number names the unit and the field that hold it, or the beam's field, so
/// that the user can mend it.
void ShowSaveError(platform::Owner owner, const Model& model, IoResult result, const std::filesystem::path& path,
                   FileLayout layout, bool tablesEmpty)
{
    const std::string place =
        result == IoResult::InvalidNumber ? UnwritableValuePlace(model, layout, tablesEmpty) : std::string{};
    if (place.empty()) return ShowFileError(owner, result, path);
    ShowMessage(owner, "FAULT",
                fmt::format("Invalid numeric format: {} cannot be written as a number that reads back.  The lattice "
                            "was not saved.\n{}",
                            place, platform::TextOfPath(path).Text),
                Icon::Stop);
}

}  // namespace

// Saving and quitting.

bool TModeWindow::AgreeToBeamDataLeftOut(FileLayout layout)
{
    Model& m = model();
    const BeamDataLeftOut left = BeamDataLeftOutBy(m, layout);
    if (!left.Any()) return true;
    constexpr int CheckFirst = 3, SaveAnyway = 4;
    Dialog question{
        "BEAM  DATA  NOT  SAVED",
        {platform::Note{fmt::format("The lattice is not checked, and a lattice file holds the beam data only for a "
                                    "checked lattice. The file will not hold:{}",
                                    BeamDataLines(left, m))},
         platform::Note{"Opened again, the lattice has the program's defaults in their place. Check the lattice "
                        "first (as F2 does in the editor) to save it with them, or save it without them."}},
        {platform::Button{CheckFirst, "Check the lattice first", true},
         platform::Button{SaveAnyway, "Save anyway", true}, platform::CancelButton}};
    const int answer = question.Run(*this);
    if (answer == SaveAnyway) return true;
    if (answer != CheckFirst) return false;
    if (const std::optional<LatticeFault> fault = CheckAfterEditing(m)) {
        ShowMessage(*this, fmt::format("FAULT IN LATTICE DATA : UNIT{:5}", fault->Line),
                    fmt::format("{}\n\nNothing has been saved. Correct the unit in the editor (Ctrl+E).",
                                LatticeFaultText(fault->Kind)),
                    Icon::Stop);
        return false;
    }
    RedrawPanes(false);
    return true;
}

bool TModeWindow::SaveAs()
{
    Model& m = model();
    std::filesystem::path path = m.Settings.FilePaths[FileKind::Lattice];
    TFileDialog files{FileTemplate::LatticeSaveAs, path};
    files.LoadedFileVersion = m.Header.LoadedFileVersion;
    if (!files.Run(*this)) return false;
    const auto layout = static_cast<FileLayout>(files.FormatOption().value_or(FileOption::V35));
    if (!AgreeToMergedNames(*this, NamesMergedByLayout(m, layout))) return false;
    if (const int unit = UnitOfOrderNotHeld(m.Lattice, layout)) {
        ShowMessage(*this, "NO ACTION!",
                    fmt::format("Unit {} ({}) is a multipole of order 0, which the layout {:.1f} cannot hold: it "
                                "stores the orders 1 to 5 as 0 to 4, and the unit would read back as a dipole of "
                                "order 1. Nothing has been written.",
                                unit, Trim(m.Lattice.UnitName[unit].View()), static_cast<int>(layout) / 10.0),
                    Icon::Stop);
        return false;
    }
    if (!AgreeToBeamDataLeftOut(layout)) return false;
    // Lattices rebuilt with pseudo-units have shifted the units that the tables refer to.
    const bool tablesEmpty = m.Options.EddyCurrentsOn || m.Options.OffAxisOpticsOn || m.Options.DistortedOrbitOn;
    const IoResult result = WriteLatticeFile(m, path, layout, tablesEmpty);
    if (result != IoResult::Ok) {
        ShowSaveError(*this, m, result, path, layout, tablesEmpty);
        return false;
    }
    m.Settings.FilePaths[FileKind::Lattice] = path;
    AdoptLatticeName(*this, m, path);
    SetActionCode(m.State, "S");
    RedrawTitle();
    return true;
}

void TModeWindow::CMSaveAs()
{
    SaveAs();
}

void TModeWindow::CMSave()
{
    Model& m = model();
    const std::filesystem::path path = m.Settings.FilePaths[FileKind::Lattice];
    if (IsMask(path)) {
        SaveAs();
        return;
    }
    if (!AgreeToBeamDataLeftOut(FileLayout::V35)) return;
    const IoResult result = WriteLatticeFile(m, path, FileLayout::V35, false);
    if (result != IoResult::Ok) {
        ShowSaveError(*this, m, result, path, FileLayout::V35, false);
        return;
    }
    SetActionCode(m.State, "S");
}

bool TModeWindow::CanClose()
{
    const ProgramState& state = model().State;
    return !state.ResultValid[Result::Lattice] || IsLatticeSaved(state) ||
           AskToSaveFirst(LatticeQuestions.Purge, [this] { return SaveAs(); });
}

bool TModeWindow::SaveBeforeDiscard(DiscardReason reason)
{
    if (!OfferToSave(reason)) return false;
    Discard();
    return true;
}

bool TModeWindow::OfferToSave(DiscardReason reason)
{
    return IsLatticeSaved(model().State) || AskToSaveFirst(LatticeQuestions.For(reason), [this] { return SaveAs(); });
}

bool TModeWindow::AskToSaveFirst(const SaveQuestions& asked, const std::function<bool()>& saveAs)
{
    const Answer answer = ShowMessage(*this, "SAVE FIRST", asked.First, Icon::Question, Buttons::YesNoCancel);
    if (answer == Answer::Cancel) return false;
    // A Save As that the user cancelled has saved nothing.
    return answer != Answer::Yes || saveAs() ||
           ShowMessage(*this, "NOT COMPLETED", asked.Again, Icon::Question, Buttons::YesNoCancel) == Answer::Yes;
}

void TModeWindow::Discard()
{
    Model& m = model();
    if (m.State.ActionCode != "X") {
        ResetMemory(m);
        session().SketchedUnits = {};
        ResetView(tableView());  // as wide as the window that shows it
        session().Graphs.KeepSurveysOnly();
        m.State.DisplayKind = DisplayKind::Cleared;
        RedrawPanes(false);
        SetActionCode(m.State, "X");
    }
}

void TModeWindow::CMQuit()
{
    if (!CanClose()) return;
    // Snapshots and stored graphs live in memory and go with it; the run's folder goes when the program ends.
    model().State.ModeName = Mode::Quit;
    Close();
}

// Help.

void TModeWindow::CMHelpContents()
{
    platform::ShowHelp(*this);
}

void TModeWindow::CMAbout()
{
    using platform::Note;
    Dialog dialog{"ABOUT KESTA",
                  {Note{fmt::format("KESTA  Version {:.1f}", 3.5)},
                   Note{"For the interactive design of rings, matched sections and transfer lines."},
                   Note{"Users should note that :"}, Note{"No guarantees can be given for its accuracy and"},
                   Note{"no responsibility can be taken for the consequences of its use. The user is asked to check "
                        "every result that matters by an independent calculation."},
                   Note{"KESTA is distributed with its source code, its user's guide (F1) and example lattices."}},
                  {platform::OkButton}};
    dialog.Run(*this);
}

void ShowLatticeMayHaveErrors(platform::Owner owner)
{
    Dialog notice{
        "LATTICE  DATA  MAY  HAVE  ERRORS !",
        {platform::Note{"PLEASE:"},
         platform::Note{"1.  Select 'Edit' in the 'File Menu', which will call the 'Edit Window'."},
         platform::Note{"2. Select 'Check Data and Decompress' in the 'Data_Check Menu'."},
         platform::Note{"- This will both decompress the lattice (if needed) and check for possible errors. "}},
        {platform::OkButton}};
    notice.Run(owner);
}

void TModeWindow::CMEpsEditor()
{
    ShowMessage(*this, "INFO", "Sorry, this routine is not available.");
}

// The beam.

void TModeWindow::CMSelectBeamParticle()
{
    if (RunSelectParticleDialog(*this, model())) MarkLatticeChanged("BP");
    UpdateMenu();
}

void TModeWindow::CMChangeKineticEnergy()
{
    if (RunChangeKineticEnergyDialog(*this, model())) MarkLatticeChanged("BE");
    UpdateMenu();
}

void TModeWindow::CMRelativisticData()
{
    RunRelativisticDataDialog(*this, model());
    SetActionCode(model().State, "SR");
    UpdateMenu();
}

// Tables.

void TModeWindow::ShowTable(DisplayKind kind, std::string_view actionCode, bool fromTop)
{
    Model& m = model();
    if (fromTop)
        ResetView(tableView());
    else
        ResetViewUnlessShown(tableView(), m.Lattice.UnitCount);
    m.State.DisplayKind = kind;
    RedrawPanes(false);
    if (!actionCode.empty()) SetActionCode(m.State, actionCode);
}

void TModeWindow::CMTableLatticeElements()
{
    ShowTable(TableOf(Result::Lattice), "SU");
}

void TModeWindow::CMTableMatrices()
{
    ShowTable(TableOf(Result::Matrices), "SM");
}

void TModeWindow::CMTableGeometry()
{
    ShowTable(TableOf(Result::Geometry), "SG");
}

void TModeWindow::CMTableDipoleKicks()
{
    ShowTable(TableOf(Result::DipoleKicks), "DK");
}

void TModeWindow::CMTableQuadrupoleKicks()
{
    ShowTable(TableOf(Result::QuadrupoleKicks), "QK");
}

void TModeWindow::CMTableSkewQuadrupoleKicks()
{
    ShowTable(TableOf(Result::SkewKicks), "SK");
}

void TModeWindow::CMTableTwiss()
{
    ShowTable(TableOf(Result::Twiss), "SD");
}

void TModeWindow::CMTableTengEdwards()
{
    ShowTable(TableOf(Result::TengEdwards), "ST");
}

void TModeWindow::CMTableSigmaMatrices()
{
    ShowTable(DisplayKind::SigmaMatrices, "SI");
}

void TModeWindow::CMTableTracking()
{
    ShowTable(TableOf(Result::Trajectory), "SH");
}

void TModeWindow::CMTableLosses()
{
    ShowTable(TableOf(Result::DistributionTracking), "SL");
}

void TModeWindow::CMTableClosedOrbits()
{
    const bool computed = model().State.ResultValid[Result::ClosedOrbit];
    ShowTable(computed ? TableOf(Result::ClosedOrbit) : TableOf(Result::MeasuredOrbit), "SO");
}

void TModeWindow::CMTableBetatronModulation()
{
    ShowTable(TableOf(Result::BetatronModulation), "SB");
}

void TModeWindow::CMTableBeamEnvelopes()
{
    ShowTable(TableOf(Result::Envelopes), "SE");
}

void TModeWindow::CMTableCondensedMatrices()
{
    ShowTable(TableOf(Result::CondensedMatrices), "", true);
}

void TModeWindow::CMTableCondensedTwiss()
{
    ShowTable(TableOf(Result::CondensedTwiss), "", true);
}

void TModeWindow::CMTableEquilibriumOrbit()
{
    const ResultFlags& valid = model().State.ResultValid;
    if (valid[Result::OffAxisOrbit])
        ShowTable(TableOf(Result::OffAxisOrbit), "", true);
    else if (valid[Result::DistortedOrbit])
        ShowTable(TableOf(Result::DistortedOrbit), "", true);
}

void TModeWindow::CMTableDifferenceCoupling()
{
    ShowTable(TableOf(Result::DifferenceCoupling), "");
}

void TModeWindow::CMTableSumCoupling()
{
    ShowTable(TableOf(Result::SumCoupling), "");
}

void TModeWindow::CMTableDrivingTerms()
{
    ShowTable(TableOf(Result::DrivingTerms), "");
}

void TModeWindow::CMTableSeparatrices()
{
    ShowTable(TableOf(Result::Maps), "SX", true);
}

void TModeWindow::CMOtherDerivedData()
{
    const LatticeAverages averages = ComputeLatticeAverages(model());
    if (averages.Length == 0) {
        ShowMessage(*this, "STOP", "Averages cannot be determined as lattice has zero length.", Icon::Question);
        return;
    }
    using platform::Static;
    const auto value = [](double v) { return FittedNumber(v, 12, 6); };
    Dialog dialog{
        "OTHER  BASIC  DATA",
        {Static{101, "Average beta-x", value(averages.BetaX)}, Static{102, "Average beta-z", value(averages.BetaZ)},
         Static{103, "Average Dx", value(averages.Dx)}, Static{104, "Average Dz", value(averages.Dz)},
         Static{105, "Maximum beta-x", value(averages.MaximumBetaX)},
         Static{106, "Maximum beta-z", value(averages.MaximumBetaZ)},
         Static{107, "Maximum Dx", value(averages.MaximumDx)}, Static{108, "Maximum Dz", value(averages.MaximumDz)},
         Static{109, "Minimum Dx", value(averages.MinimumDx)}, Static{110, "Minimum Dz", value(averages.MinimumDz)},
         Static{111, "Average of root beta-x", value(averages.RootBetaX)},
         Static{112, "Average of root beta-z", value(averages.RootBetaZ)},
         Static{113, "Circumference/Length", value(averages.Length)},
         platform::Note{"NOTE: Max. and min. values are found from the listing.  Differences may occur after "
                        "sub-dividing elements."}},
        {platform::OkButton}};
    if (dialog.Run(*this) == platform::IdOk) SetActionCode(model().State, "SO");
}

// The search.

void TModeWindow::CMGoToLine()
{
    Dialog dialog{"GO  TO  LINE / ELEMENT",
                  {platform::Edit{101, "Enter line/element number", "1", 6, 5, platform::Holds::WholeNumber}}};
    dialog.Focus(101);
    // A number beyond the 16-bit range lies above the last line as any other such number does, and goes there.
    const auto line = AskUntilValid(*this, dialog, [](Input& in) {
        const auto typed = ParseSaturatedInteger(in.Text(101));
        in.Require(typed.has_value(),
                   {.Code = static_cast<int>(MessageCode::CannotDecipher), .Detail = "line #", .Field = 101});
        return *typed;
    });
    if (!line) return;
    GoToSelectedLine(tableView(), *line);
    RedrawPanes(true);
    ShowCurrentCell();
}

void TModeWindow::CMFindAndCount()
{
    Model& m = model();
    const int unit = UnitAtCursor(tableView(), m.Lattice, m.Orbit);
    const std::string name = unit > 0 ? m.Lattice.UnitName[unit].String() : "";
    Dialog dialog{
        "FIND  NAMED  ELEMENTS",
        {platform::Edit{101, "Name of element(s) to be found [max. 12 chars]", name, 13, 12, platform::Holds::Text},
         platform::Note{"The wild card \"?\" can be used, and the search is case-sensitive."}}};
    dialog.Focus(101);
    if (dialog.Run(*this) != platform::IdOk) return;
    const std::string pattern = dialog.Text(101).substr(0, 12);

    int count = 0;
    for (int line = FindNamedUnit(m.Lattice, m.Orbit, pattern, 1); line > 0;
         line = FindNamedUnit(m.Lattice, m.Orbit, pattern, line + 1)) {
        GoToLine(line, 0);
        RedrawPanes(true);
        ++count;
        if (ShowMessage(*this, "FIND NEXT " + pattern, fmt::format("# so far ={:5}", count), Icon::Question,
                        Buttons::YesNo) != Answer::Yes) {
            return;
        }
    }
    ShowMessage(*this, "UNITS WITH NAME: " + pattern, fmt::format("# found = {:5}", count), Icon::Information);
}

void TModeWindow::CMInventories()
{
    OpenInventoryWindow(*this, model(), tableView());
}

}  // namespace kesta::ui
