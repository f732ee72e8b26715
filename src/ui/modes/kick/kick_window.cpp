/*
 * Carries out the commands of the kick window on the kicks held in the shared model. The menu
 * table routes each command to a method, and commands that would lose unsaved kicks ask first,
 * with KicksSaved deciding whether the question is needed. The kick path in the settings changes
 * only after a file was read or written with success, so a cancelled or failed attempt leaves the
 * earlier path in force. The action codes copied at construction are handed back by
 * CMBackToPriorWindow, which also restores the mode that opened the window.
 */
#include "ui/modes/kick/kick_window.h"

#include <filesystem>
#include <optional>

#include "base/random.h"
#include "core/files/kick_file.h"
#include "core/model/kicks.h"
#include "core/orbits/error_generators.h"
#include "core/orbits/kick_editing.h"
#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "ui/common/file_dialog.h"
#include "ui/common/messages.h"
#include "ui/modes/kick/error_dialogs.h"
#include "ui/orbits/statistics_run.h"
#include "ui/tables/table_view.h"
#include "ui/windows/shared_menus.h"

namespace kesta::ui {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::ShowMessage;

/// The generators that fill the table on show; none while no kick table is on show.
std::optional<ErrorKind> ErrorKindShown(DisplayKind kind)
{
    switch (ShownResult(kind)) {
        case Result::DipoleKicks: return ErrorKind::Dipole;
        case Result::QuadrupoleKicks: return ErrorKind::Quadrupole;
        case Result::SkewKicks: return ErrorKind::Skew;
        // AddErrors returns at once on this empty value, so the two distribution commands do
        // nothing while another table is on show.
        default: return std::nullopt;
    }
}

}  // namespace

const MenuTable<TKickWindow>& TKickWindow::Menu()
{
    using T = MenuTable<TKickWindow>;
    using K = KickCommand;
    using W = TKickWindow;
    // Built on the first call and shared by all windows of the class. The items hold member
    // pointers and no window, which is why Install and Run are given the window.
    static const T table{{
        BackOptionsPopup<W>(static_cast<int>(K::BackToPriorWindow), "Back to Prior Window\tF9", "F9",
                            &W::CMBackToPriorWindow),
        T::Popup("KickFile",
                 {
                     T::Item(K::New, "&New...\tCtrl+N", "Ctrl+N", &W::CMNew),
                     T::Item(K::Open, "&Open...\tCtrl+O", "Ctrl+O", &W::CMOpen),
                     T::Separator(),
                     T::Item(K::Save, "&Save\tCtrl+S", "Ctrl+S", &W::CMSave),
                     T::Item(K::SaveAs, "Save&As...\tCrtl+A", "Ctrl+A", &W::CMSaveAs),
                     T::Item(K::XPurge, "&X-purge kicks", "", &W::CMXPurge),
                 }),
        T::Popup("Distributions",
                 JoinedItems<W>({{
                                     T::Item(K::RandomErrors, "Random...", "", &W::CMRandomErrors),
                                     T::Item(K::SystematicErrors, "Systematic...", "", &W::CMSystematicErrors),
                                     T::Separator(),
                                 },
                                 FindItems<W>()})),
        T::Popup("Output", JoinedItems<W>({PrintItems<W>(), {T::Separator(), CopyItem<W>()}})),
        HelpPopup<W>(),
    }};
    return table;
}

// The initialisers copy the action codes before the menu is installed, so no kick command can have
// altered them by then.
TKickWindow::TKickWindow(Session& session, std::string_view title)
    : TModeWindow(session, title),
      keptActionCode_{session.Model.State.ActionCode},
      keptPreviousActionCode_{session.Model.State.PreviousActionCode}
{
    Menu().Install(*this);
    RedrawPanes(false);
}

void TKickWindow::Command(int command)
{
    Menu().Run(*this, command);
    // The command may have closed the window, as CMBackToPriorWindow does, and the status is then
    // left alone.
    if (!IsClosing()) RedrawStatus();
}

bool TKickWindow::OfferToSave(DiscardReason reason)
{
    static constexpr DiscardQuestions Questions{
        .Open = {"Before opening a new file, would you like to save the existing kick file?",
                 "Save was not completed.  Open new kick file anyway?"},
        .New = {"Before creating a new file, would you like to save the existing kick file?",
                "Save was not completed.  Create new kick file anyway?"},
        .Purge = {"Before purging, would you like to save the existing kick file?",
                  "Save was not completed.  Purge kick file anyway?"}};
    // Saved kicks pass without a question. The callback is SaveKicksAs and not CMSave, so the user
    // picks a name here even if the kicks already have a file.
    return model().Orbit.KicksSaved || AskToSaveFirst(Questions.For(reason), [this] { return SaveKicksAs(); });
}

void TKickWindow::Discard()
{
    DiscardKicks(model());
    RedrawPanes(true);
}

void TKickWindow::CMNew()
{
    SaveBeforeDiscard(DiscardReason::New);
}

void TKickWindow::CMXPurge()
{
    SaveBeforeDiscard(DiscardReason::Purge);
}

void TKickWindow::CMOpen()
{
    // The kicks in memory go only once a file that suits the lattice has been read whole.
    if (!OfferToSave(DiscardReason::Open)) return;
    Model& m = model();
    // A local copy for the dialog to work on; the settings get it back only after the file has
    // passed the checks below.
    std::filesystem::path path = m.Settings.FilePaths[FileKind::Kicks];
    TFileDialog files{FileTemplate::KicksOpen, path};
    if (!files.Run(*this)) return;
    // Discard goes in as a callback, which leaves the moment of clearing to the reader; it also
    // redraws the panes.
    const KickReadResult read = ReadKickFile(m, path, [this] { Discard(); });
    // Only a notice: the result and the mismatch below still decide whether the file is taken.
    if (read.NewerVersion) ShowMessageCode(*this, MessageCode::NewerFileVersion);
    if (read.Result != IoResult::Ok) {
        ShowFileError(*this, read.Result, path);
        return;
    }
    // The file is named, as in every refusal of a file.
    const auto refuse = [&](std::string_view text) {
        ShowMessage(*this, "FAULT", std::string{text} + "\n" + platform::TextOfPath(path).Text, Icon::Stop);
    };
    // Examined only after a read without error. Both refusals leave before the path is stored and
    // the kicks are marked as saved.
    switch (read.Mismatch) {
        case KickMismatch::UnitCount: return refuse("Lattice sizes do not match!");
        case KickMismatch::KickKind: return refuse("Incorrect kick type!");
        case KickMismatch::None: break;
    }
    m.Settings.FilePaths[FileKind::Kicks] = path;
    m.Orbit.KicksSaved = true;
    RedrawTitle();
    // The table follows the kind of kicks now valid in the model, which need not be the kind that
    // was on show before; without a valid kind the display stays as it is.
    if (const std::optional<Result> kind = KickKindInForce(m.State.ResultValid)) ShowTable(TableOf(*kind), "");
}

// A cancelled dialog and a failed write both give false and leave the stored path and KicksSaved
// untouched, so callers can treat them alike as a save not completed.
bool TKickWindow::SaveKicksAs()
{
    Model& m = model();
    std::filesystem::path path = m.Settings.FilePaths[FileKind::Kicks];
    TFileDialog files{FileTemplate::KicksSaveAs, path};
    if (!files.Run(*this)) return false;
    const IoResult written = WriteKickFile(m, path);
    if (written != IoResult::Ok) {
        ShowFileError(*this, written, path);
        return false;
    }
    m.Settings.FilePaths[FileKind::Kicks] = path;
    m.Orbit.KicksSaved = true;
    return true;
}

void TKickWindow::CMSaveAs()
{
    SaveKicksAs();
}

void TKickWindow::CMSave()
{
    Model& m = model();
    const std::filesystem::path path = m.Settings.FilePaths[FileKind::Kicks];
    // A mask names no single file that could be written, so the user has to choose a name first.
    if (IsMask(path)) {
        SaveKicksAs();
        return;
    }
    const IoResult written = WriteKickFile(m, path);
    if (written != IoResult::Ok) {
        ShowFileError(*this, written, path);
        return;
    }
    m.Orbit.KicksSaved = true;
}

// The generator is chosen by the table on show, and a cancelled dialog ends the method before any
// kick changes. Systematic errors get the fixed seed 0 in place of the clock's. The call further
// down needs its kesta:: prefix, because inside this class the plain name finds this method and
// hides the function.
void TKickWindow::AddErrors(bool randomErrors)
{
    Model& m = model();
    const std::optional<ErrorKind> kind = ErrorKindShown(m.State.DisplayKind);
    if (!kind) return;
    if (!AskErrorSettings(*this, m.Settings.KickErrorSettings, *kind, randomErrors)) return;
    // Each "Add error" draws from a new seed.
    RandomGenerator random{randomErrors ? platform::ClockSeed() : 0};
    // The kick window holds the kicks of the ring or line that it was opened from.
    kesta::AddErrors(m, StudyOf(m.State.PreviousModeName), *kind, randomErrors, random);
    RedrawPanes(true);
}

void TKickWindow::CMRandomErrors()
{
    AddErrors(true);
}

void TKickWindow::CMSystematicErrors()
{
    AddErrors(false);
}

void TKickWindow::CMBackToPriorWindow()
{
    Model& m = model();
    // The statistics run that the interrupted command asked for, with the errors defined here; a run that makes no
    // data leaves the command unresumed, and the window shows the Twiss table instead.
    if (const std::optional<StatisticsKind> kind = StatisticsKindOf(keptActionCode_.View());
        kind && *kind != StatisticsKind::Coupling && !RunStatistics(*this, m, *kind)) {
        // Reached only when a run was asked for and returned false. A kept code that stands for no
        // statistics, or for coupling, skips the run and is restored unchanged.
        keptActionCode_ = keptPreviousActionCode_ = "SD";
    }
    ProgramState& state = m.State;
    state.ActionCode = keptActionCode_;
    state.PreviousActionCode = keptPreviousActionCode_;
    // Only the main, ring and line windows open the kick window; the mode returned to becomes the previous one too.
    const Mode back = state.PreviousModeName;
    if (back == Mode::Main || back == Mode::Ring || back == Mode::Line) {
        state.ModeName = back;
        SetMode(state, back);
        state.DisplayKind = back == Mode::Main ? TableOf(Result::Lattice) : TableOf(Result::Twiss);
    }
    ResetView(tableView());
    Close();
}

void TKickWindow::CMQuit()
{
    if (!model().Orbit.KicksSaved) {
        const Answer answer =
            ShowMessage(*this, "BEFORE CLOSING", "Save current kick file", Icon::Question, Buttons::YesNoCancel);
        if (answer == Answer::Cancel) return;
        // The tests run from left to right: the second question appears only if Yes was chosen and
        // SaveKicksAs returned false, and anything but Yes to it keeps the window open. An answer
        // of No to the first question goes straight on to closing.
        if (answer == Answer::Yes && !SaveKicksAs() &&
            ShowMessage(*this, "NOT COMPLETED", "Save was not completed.  Purge memory anyway?", Icon::Question,
                        Buttons::YesNo) != Answer::Yes) {
            return;
        }
    }
    TModeWindow::CMQuit();
}

}  // namespace kesta::ui
