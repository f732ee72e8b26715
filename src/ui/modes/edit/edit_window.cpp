/*
 * Runs the commands of the lattice editor's menu. An editing command takes its lines from the
 * selection or the cursor, loads the lattice into a LinePage, changes the page and writes it back
 * with StoreIn, so a command refused before that leaves the model as it was. While editing, the
 * unit count is held at MaxUnits and the checked flags are cleared. CheckLines sets the true count
 * and the flags, which CMBackToMain reads on leaving; a command that goes on editing after a check
 * must call ResumeEditing.
 */
#include "ui/modes/edit/edit_window.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "base/text_file.h"
#include "core/editor/brackets.h"
#include "core/editor/editing.h"
#include "core/editor/expansion.h"
#include "core/editor/import.h"
#include "core/editor/lattice_check.h"
#include "core/editor/recombination.h"
#include "core/files/lattice_format.h"
#include "core/model/family_names.h"
#include "core/model/settings.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/modes/edit/edit_dialogs.h"
#include "ui/windows/shared_menus.h"

namespace kesta::ui {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::ShowMessage;

// RepositionAt and BracketSelection use this to decide whether a line is already in view.
constexpr int ShownRows = 24;  // lines of the table on screen

/// The chamber and gap commands: the units that each sets, and the heading of its dialog after "ALL".
struct ApertureCommand {
    // The key by which both the menu and SetApertures find the row.
    EditCommand Command;
    std::string_view Text;
    UnitGroup Units;
    // True for the commands that set a magnet gap, false for those that set a chamber. It chooses
    // the dialog, the values written and the column shown afterwards.
    bool Gap;
    std::string_view Heading;
};

// One row for each aperture command, giving the menu text as well as the behaviour. A further
// command needs a row here and an ApertureItem in the menu. The first row also serves as the
// fallback of FindApertureCommand.
constexpr ApertureCommand ApertureCommands[] = {
    {EditCommand::SetGlobalChamber, "Set global chamber size (all or selected)...", UnitGroup::AllLines, false,
     "elements."},
    {EditCommand::SetDriftChamber, "Set drift chamber size (all or selected)...", UnitGroup::Drifts, false,
     "drift sections."},
    {EditCommand::SetQuadrupoleChamber, "Set quadrupole chamber size (all or selected) ...", UnitGroup::Quadrupoles,
     false, "quadrupoles."},
    {EditCommand::SetHorizontalDipoleChamber, "Set horiz. bending dipole chamber size (all or selected)...",
     UnitGroup::HorizontalDipoles, false, "horiz. bending dipoles."},
    {EditCommand::SetVerticalDipoleChamber, "Set vert. bending dipole chamber size (all or selected)...",
     UnitGroup::VerticalDipoles, false, "vert. bending dipoles."},
    {EditCommand::SetSextupoleChamber, "Set sextupole chamber size (all or selected)...", UnitGroup::Sextupoles, false,
     "sextupoles."},
    {EditCommand::SetGlobalMagnetGap, "Set global magnet gap (all or selected)...", UnitGroup::AllLines, true,
     "elements."},
    {EditCommand::SetQuadrupoleMagnetGap, "Set quadrupole magnet gap (all or selected)...", UnitGroup::Quadrupoles,
     true, "quadrupoles."},
    {EditCommand::SetDipoleMagnetGap, "Set dipole magnet gap (all or selected)...", UnitGroup::Dipoles, true,
     "dipoles."},
    {EditCommand::SetSextupoleMagnetGap, "Set sextupole magnet gap (all or selected)...", UnitGroup::Sextupoles, true,
     "sextupoles."},
};

/// The notice of a command that gave families which came in names of their own, naming those units as `units`.
std::string RenamedFamiliesText(const std::vector<FamilyRename>& renamed, std::string_view units)
{
    // The text in `units` must bring its own verb, since the sentence continues with "renamed":
    // "pasted units were" gives "so the pasted units were renamed:".
    return fmt::format(
        "Units of one name share all their values, but these names stood for other values in the "
        "lattice or among the units that came in, so the {} renamed:{}",
        units, RenamedFamiliesList(renamed));
}

// Searches the rows in order. A command without a row gets the first one, so the reference
// returned is valid in every case, but a forgotten row would show up as the global chamber command
// and not as an error.
const ApertureCommand& FindApertureCommand(EditCommand command)
{
    for (const ApertureCommand& entry : ApertureCommands) {
        if (entry.Command == command) return entry;
    }
    return ApertureCommands[0];
}

}  // namespace

namespace {

// The command is a template argument so that each menu entry gets a handler function of its own;
// the handler is a plain member pointer and has no room for a parameter.
template <EditCommand command>
MenuTable<TLatticeEditWindow>::Entry ApertureItem()
{
    using T = MenuTable<TLatticeEditWindow>;
    return T::Item(command, std::string{FindApertureCommand(command).Text}, "",
                   &TLatticeEditWindow::CMSetApertures<command>);
}

}  // namespace

const MenuTable<TLatticeEditWindow>& TLatticeEditWindow::Menu()
{
    using T = MenuTable<TLatticeEditWindow>;
    using E = EditCommand;
    using W = TLatticeEditWindow;
    // Built once, at the first call, and then shared by all windows of this class. Where an entry
    // has a key, the key stands both after the tab in the label and as a separate string, so a
    // change of key has to be made in both.
    static const T table{{
        BackOptionsPopup<W>(static_cast<int>(E::BackToMain), "Back to Main Window\tF9", "F9", &W::CMBackToMain),
        T::Popup("Edit", JoinedItems<W>(
                             {{
                                  T::Item(E::InsertLines, "Insert line(s)\tIns", "Ins", &W::CMInsertLines),
                                  T::Item(E::DeleteLines, "Delete line(s)\tDel", "Del", &W::CMDeleteLines),
                                  T::Item(E::UndeleteLine, "Undelete line\tF7", "F7", &W::CMUndeleteLine),
                                  T::Separator(),
                                  T::Item(E::CopyLines, "Copy line(s)\tCtrl+C", "Ctrl+C", &W::CMCopyLines),
                                  T::Item(E::CutLines, "Cut line(s)\tCtrl+X", "Ctrl+X", &W::CMCutLines),
                                  T::Item(E::PasteLines, "Paste line(s)\tCtrl+V", "Ctrl+V", &W::CMPasteLines),
                                  T::Separator(),
                              },
                              FindItems<W>(),
                              {T::Item(E::GlobalRenaming, "Global renaming of units...", "", &W::CMGlobalRenaming)}})),
        T::Popup("Structures",
                 {
                     T::Item(E::RepeatStructure, "Repeat structure 'n' times...", "", &W::CMRepeatStructure),
                     T::Item(E::InvertStructure, "Invert structure", "", &W::CMInvertStructure),
                     T::Item(E::ReflectStructure, "Follow structure with reflection", "", &W::CMReflectStructure),
                     T::Separator(),
                     ApertureItem<E::SetGlobalChamber>(),
                     ApertureItem<E::SetDriftChamber>(),
                     ApertureItem<E::SetQuadrupoleChamber>(),
                     ApertureItem<E::SetHorizontalDipoleChamber>(),
                     ApertureItem<E::SetVerticalDipoleChamber>(),
                     ApertureItem<E::SetSextupoleChamber>(),
                     T::Separator(),
                     ApertureItem<E::SetGlobalMagnetGap>(),
                     ApertureItem<E::SetQuadrupoleMagnetGap>(),
                     ApertureItem<E::SetDipoleMagnetGap>(),
                     ApertureItem<E::SetSextupoleMagnetGap>(),
                 }),
        T::Popup("Check_Data",
                 {
                     T::Item(E::CheckWithDecompression, "Check with decompression (if needed)\tF2", "F2",
                             &W::CMCheckWithDecompression),
                     T::Item(E::CheckWithoutDecompression, "Check without decompression\tF8", "F8",
                             &W::CMCheckWithoutDecompression),
                 }),
        T::Popup(
            "Goodies",
            {
                T::Item(E::SubdivideSelectedUnit, "Sub-divide selected unit...\tF6", "F6", &W::CMSubdivideSelectedUnit),
                T::Item(E::SubdivideAllUnits, "Sub-divide all units...\tF12", "F12", &W::CMSubdivideAllUnits),
                T::Separator(),
                T::Item(E::CombineDividedUnits, "Combine divided units", "", &W::CMCombineDividedUnits),
                T::Separator(),
                T::Item(E::ImportLattice, "Import lattice...\tF10", "F10", &W::CMImportLattice),
            }),
        HelpPopup<W>(),
    }};
    return table;
}

// Opening the window already changes the model: ResumeEditing clears the checked flags, so the
// lattice counts as unchecked until CheckLines passes it again.
TLatticeEditWindow::TLatticeEditWindow(Session& session, std::string_view title) : TModeWindow(session, title)
{
    Menu().Install(*this);
    ResumeEditing();
    // The window is drawn whole as it takes its place on the screen, at its size there.
    FollowView();
}

void TLatticeEditWindow::Command(int command)
{
    Menu().Run(*this, command);
}

int TLatticeEditWindow::CurrentLine() const
{
    const TableView& view = tableView();
    return std::clamp(view.TopRow + view.CursorRow - 1, 1, MaxUnits);
}

// The lines a command works on: the selection if there is one, otherwise the current line alone. A
// first selected line of 0 means no selection.
LineRange TLatticeEditWindow::CommandRange() const
{
    const TableView& view = tableView();
    if (view.SelectedFirstLine == 0) return {CurrentLine(), 1};
    const int first = std::clamp(std::min(view.SelectedFirstLine, view.SelectedLastLine), 1, MaxUnits);
    const int last = std::clamp(std::max(view.SelectedFirstLine, view.SelectedLastLine), 1, MaxUnits);
    return {first, last - first + 1};
}

// Drops the selection and puts the cursor on the name column of the given line. Commands call it
// after storing their changes, because the old selection may no longer mark the same units.
void TLatticeEditWindow::RepositionAt(int line, bool redraw)
{
    TableView& view = tableView();
    view.SelectedFirstLine = view.SelectedLastLine = 0;
    view.CursorColumn = static_cast<int>(UnitField::Name);
    if (line < view.TopRow || line >= view.TopRow + ShownRows) view.TopRow = line > 1 ? line - 1 : line;
    view.CursorRow = line - view.TopRow + 1;
    // The anchor moves with the cursor, so that a selection begun next starts from the new place.
    view.AnchorRow = view.CursorRow;
    view.AnchorColumn = view.CursorColumn;
    if (redraw) RedrawPanes(true);
}

void TLatticeEditWindow::ShowNoRoom()
{
    ShowMessage(*this, "NO ACTION!",
                "There is no room for these lines: the lattice would run beyond line 5001.  Nothing has been changed.",
                Icon::Stop);
}

void TLatticeEditWindow::TellRenamed(const LinePage& page, std::string_view units)
{
    // The page collects the renamed families while a command works, so this is called after the
    // change; with none renamed, no notice appears.
    if (page.Renamed().empty()) return;
    ShowMessage(*this, "NOTICE", RenamedFamiliesText(page.Renamed(), units), Icon::Information);
}

// Puts the model into its editing state. The count is raised to MaxUnits so that the empty lines
// after the lattice can be edited too, and both flags are cleared because an edited lattice is no
// longer a checked one.
void TLatticeEditWindow::ResumeEditing()
{
    Model& m = model();
    m.Lattice.UnitCount = MaxUnits;
    m.State.LatticeCheckedOk = false;
    m.State.LatticeCompressed = false;
    RedrawUnitCount();
}

void TLatticeEditWindow::CMInsertLines()
{
    Model& m = model();
    // As many blank lines are inserted as are selected, so selecting four lines asks for four new
    // ones.
    const LineRange range = CommandRange();
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    // The insertion is tried on the page, and the lattice is written only if it succeeds, which is
    // why the message can say that nothing has been changed.
    if (!InsertLines(page, range)) {
        ShowNoRoom();
        return;
    }
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    RepositionAt(range.First);
}

void TLatticeEditWindow::CMDeleteLines()
{
    Model& m = model();
    const LineRange range = CommandRange();
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    // The deleted lines are handed to the stores, from which CMUndeleteLine takes them back.
    DeleteLines(page, stores_, range);
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    RepositionAt(range.First);
}

void TLatticeEditWindow::CMUndeleteLine()
{
    Model& m = model();
    // Only the first line of a selection matters here: it is the place where the deleted line
    // returns.
    const int line = CommandRange().First;
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    if (!UndeleteLine(page, stores_, line)) {
        ShowNoRoom();
        return;
    }
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    RepositionAt(line);
    // The values of a name may have changed since the line was deleted. The returning unit then
    // gets another name, and the user is told once the table shows it.
    TellRenamed(page, "undeleted line was");
}

void TLatticeEditWindow::CMCopyLines()
{
    Model& m = model();
    const LineRange range = CommandRange();
    // The limit is tested before the stores are touched, so an oversized selection leaves the
    // earlier stored lines available for pasting.
    if (range.Count > MaxStoredLines) {
        ShowMessage(
            *this, "NO ACTION!",
            fmt::format("Selected lines ({:5}) exceeds Copy/Cut & Paste memory ({:5})", range.Count, MaxStoredLines),
            Icon::Stop);
        return;
    }
    // The page is const and is not written back, so copying neither changes the lattice nor marks
    // it as changed; the selection stays too.
    const LinePage page{m.Lattice, BlankUnit(m.Settings)};
    (void)CopyLines(page, stores_, range);
}

void TLatticeEditWindow::CMCutLines()
{
    Model& m = model();
    const LineRange range = CommandRange();
    // The size is tested before any line is removed, as lines that do not fit in the store could
    // not be pasted back.
    if (range.Count > MaxStoredLines) {
        CMCopyLines();  // which refuses with the message
        return;
    }
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    (void)CutLines(page, stores_, range);
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    RepositionAt(range.First);
}

void TLatticeEditWindow::CMPasteLines()
{
    Model& m = model();
    // Tested first, because pasting an empty store over a selection would amount to deleting it.
    if (stores_.PasteStore.empty()) {
        ShowMessage(*this, "NO ACTION!", "There are no lines in store for pasting.", Icon::Information);
        return;
    }
    const TableView& view = tableView();
    // The block goes in the place of the selection, or above the current line.
    const LineRange replaced = view.SelectedFirstLine == 0 ? LineRange{CurrentLine(), 0} : CommandRange();
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    // The old lines and the new are exchanged in one step on the page, so when there is no room
    // the selection has not been lost either.
    if (!PasteLines(page, stores_, replaced)) {
        ShowNoRoom();
        return;
    }
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    RepositionAt(replaced.First);
    TellRenamed(page, "pasted units were");
}

// Renames a whole family, whichever line the cursor is on. The loop is there only for Retry after
// a name that is already taken; every other path returns.
void TLatticeEditWindow::CMGlobalRenaming()
{
    Model& m = model();
    for (;;) {
        // Read again at each pass, so after Retry the dialog opens with the name on the cursor
        // line and not with what was typed before.
        const NameText current = m.Lattice.UnitName[CurrentLine()];
        const std::optional<Renaming> renaming = RunRenamingDialog(*this, current);
        if (!renaming) return;
        // Unnamed units all carry BlankUnitName without being one family, so giving that name a
        // new value would join unrelated units.
        if (renaming->Present == BlankUnitName) {
            ShowMessage(*this, "NO ACTION!", "Unnamed units cannot be named in this way. ", Icon::Information);
            return;
        }
        NameText newName = renaming->New;
        if (newName.IsBlank()) {
            if (ShowMessage(*this, "PLEASE CONFIRM",
                            "The 'new name' is empty.  This will turn a series string into individual unnamed units.",
                            Icon::None, Buttons::OkCancel) != Answer::Ok) {
                return;
            }
            // An empty field stands for the name of unnamed units, so it is replaced by that name
            // before it is written.
            newName = BlankUnitName;
        } else {
            const LinePage page{m.Lattice, BlankUnit(m.Settings)};
            // A name in use belongs to another family: taking it would join the two, and change their optics.
            if (IsNameInUse(page.UsedLines(), newName)) {
                if (ShowMessage(*this, "PLEASE EDIT", "Name already exists.", Icon::Warning, Buttons::RetryCancel) ==
                    Answer::Retry) {
                    continue;
                }
                return;
            }
        }
        LinePage page{m.Lattice, BlankUnit(m.Settings)};
        // The present name is the one typed in the dialog, which need not be the name under the
        // cursor. If no unit carries it the count is 0, the lattice is left unmarked, and the
        // message reports the zero.
        const int count = RenameFamily(page.AllLines(), renaming->Present, newName);
        if (count > 0) {
            page.StoreIn(m.Lattice);
            MarkLatticeChanged("E");
            RedrawPanes(true);
        }
        ShowMessage(*this, "GLOBAL NAME CHANGE", fmt::format("Number of units updated = {:5}", count),
                    Icon::Information);
        return;
    }
}

// Puts a pair of bracket lines around the selected section. The code tells what the brackets do: a
// number from 0 to 99 repeats the section, and InvertCode or MirrorCode turns it round or reflects
// it. Unlike most commands it insists on a selection and does not fall back to the current line.
void TLatticeEditWindow::BracketSelection(int code)
{
    Model& m = model();
    if (tableView().SelectedFirstLine == 0) {
        ShowMessageCode(*this, MessageCode::SelectSectionFirst);
        return;
    }
    const LineRange range = CommandRange();
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    if (!BracketLines(page, range, code)) {
        ShowNoRoom();
        return;
    }
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    // The selection takes in the brackets, so that a further structure command nests around them.
    TableView& view = tableView();
    view.SelectedFirstLine = range.First;
    view.SelectedLastLine = range.Last() + 2;
    // Scrolls by the same rule as RepositionAt, which cannot be used here since it would clear the
    // selection just made.
    if (range.First < view.TopRow || range.First >= view.TopRow + ShownRows) {
        view.TopRow = range.First > 1 ? range.First - 1 : range.First;
    }
    view.CursorRow = range.First - view.TopRow + 1;
    view.AnchorRow = view.CursorRow;
    RedrawPanes(true);
}

// Serves all the chamber and gap commands; the row found for the command supplies the units, the
// dialog and the heading. Every path that ends in Cancel returns before the page is stored.
void TLatticeEditWindow::SetApertures(EditCommand command)
{
    Model& m = model();
    const ApertureCommand& entry = FindApertureCommand(command);
    // The warning comes before the dialog because it concerns which units the command will reach:
    // a dipole without field belongs to both groups, so setting one plane's chambers also sets
    // those units.
    if (entry.Units == UnitGroup::HorizontalDipoles || entry.Units == UnitGroup::VerticalDipoles) {
        ShowMessage(*this, "WARNING",
                    "Dipoles with zero field (bending angle) appear as both horizontal and vertical units.",
                    Icon::Information);
    }
    const bool selected = tableView().SelectedFirstLine != 0;
    const std::string heading = fmt::format("{} to be set in ALL {}{}", entry.Gap ? "Value" : "Values",
                                            selected ? "SELECTED " : "", entry.Heading);
    // Without a selection the scope is the whole used lattice, not just the current line as in
    // CommandRange. The second value is a count, which equals the last used line because the range
    // starts at 1.
    const LineRange scope = selected ? CommandRange() : LineRange{1, FindLastUsedUnit(m.Lattice)};
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    if (entry.Gap) {
        const std::optional<double> gap = RunMagnetGapDialog(*this, m.Settings.DefaultMagnetGap, heading);
        if (!gap) return;
        SetMagnetGaps(page.Lines(scope), entry.Units, *gap);
    } else {
        const Chamber defaults{.WallsH = m.Settings.DefaultChamberWallsH,
                               .WallsV = m.Settings.DefaultChamberWallsV,
                               .Shape = m.Settings.DefaultApertureShape};
        const std::optional<Chamber> chamber = RunChamberDialog(*this, defaults, heading);
        if (!chamber) return;
        SetChambers(page.Lines(scope), entry.Units, *chamber);
    }
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    // The cursor moves to the first column written, on its row.
    const int column = static_cast<int>(entry.Gap ? UnitField::MagnetGap : UnitField::InnerWall);
    // The table is scrolled sideways so that the written column is in view. The cursor column
    // counts from 1 at the left edge, hence the difference plus one.
    tableView().LeftColumn = entry.Gap ? 14 : 13;
    tableView().CursorColumn = tableView().AnchorColumn = column - tableView().LeftColumn + 1;
    RedrawPanes(true);
}

void TLatticeEditWindow::CMRepeatStructure()
{
    // Tested before the dialog so that nobody types a number in vain. BracketSelection tests it
    // again for the commands that reach it directly.
    if (tableView().SelectedFirstLine == 0) {
        ShowMessageCode(*this, MessageCode::SelectSectionFirst);
        return;
    }
    const std::optional<std::string> typed = RunRepeatDialog(*this);
    if (!typed) return;
    const std::optional<int> count = ReadRepeatCount(*typed);
    if (!count) {
        ShowMessage(*this, "NO ACTION!", "The number of repeats of the lattice section should be in the range 0 to 99.",
                    Icon::Stop);
        return;
    }
    // The count itself becomes the bracket's code, which is why it has to stay within the range
    // checked by ReadRepeatCount.
    BracketSelection(*count);
}

void TLatticeEditWindow::CMInvertStructure()
{
    BracketSelection(InvertCode);
}

void TLatticeEditWindow::CMReflectStructure()
{
    BracketSelection(MirrorCode);
}

// Checks the lattice and returns true if it has no fault. A fault is always reported, even when
// `quiet`, and leaves the window editing. After success `quiet` skips the closing question and the
// lattice keeps its true unit count and its flags, so the caller has to call ResumeEditing when it
// is done.
bool TLatticeEditWindow::CheckLines(bool decompress, bool quiet)
{
    Model& m = model();
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    std::optional<LatticeFault> fault;
    bool compressed = false;
    if (decompress) {
        // Checking with decompression works on the page itself and replaces the brackets by the
        // units they stand for. The other check leaves the brackets in and only notes whether
        // there are any.
        fault = CheckAndExpand(page);
    } else {
        const CheckResult result = CheckLattice(page.UsedLines());
        fault = result.Fault;
        compressed = result.FirstPair.has_value();
    }
    // Stored before the fault is looked at, so corrections made up to a fault are kept, and the
    // line number of the fault fits the table as it is then shown.
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    TellRenamed(page, "units of the structures were");
    if (fault) {
        // Editing is resumed before the jump, so the cursor goes to the faulty field in a table
        // that is open for editing over its full length.
        ResumeEditing();
        GoToLine(fault->Line, static_cast<int>(fault->Column));
        RedrawPanes(true);
        // A bracket too long to expand is no fault of the unit's data: the expansion was abandoned there.
        const std::string caption = fault->Kind == FaultKind::ExpansionTooLong
                                        ? std::string{"ABORTED"}
                                        : fmt::format("FAULT IN LATTICE DATA : UNIT{:5}", fault->Line);
        ShowMessage(*this, caption, LatticeFaultText(fault->Kind));
        return false;
    }
    // Ends the editing state: the count falls from MaxUnits to the last used line, which is what
    // the commands that work on a checked lattice rely on.
    m.Lattice.UnitCount = page.LastUsedLine();
    ResetView(tableView());
    // The two flags exclude each other. A lattice that still has brackets is marked compressed and
    // not checked, and CMBackToMain passes that difference on.
    m.State.LatticeCheckedOk = !compressed;
    m.State.LatticeCompressed = compressed;
    RedrawUnitCount();
    RedrawPanes(true);
    if (quiet) return true;
    const Answer answer =
        ShowMessage(*this, "Return to the Main Window?",
                    compressed ? "COMPRESSED LATTICE IS OK.  [Some corrections may have been made automatically]"
                               : "LATTICE DATA IS OK.  [Some corrections may have been made automatically]",
                    Icon::Question, Buttons::YesNo);
    if (answer == Answer::Yes) {
        // The flags set above must still stand at this point, since CMBackToMain reads the state
        // from them. The other branch clears them.
        CMBackToMain();
    } else {
        ResumeEditing();
        RedrawPanes(true);
    }
    return true;
}

void TLatticeEditWindow::CMCheckWithDecompression()
{
    (void)CheckLines(true, false);
}

void TLatticeEditWindow::CMCheckWithoutDecompression()
{
    (void)CheckLines(false, false);
}

// The common end of both subdivision commands. It explains a refusal, if there was one, and in
// every case returns to editing with the view at the start, because the number of lines may have
// changed.
void TLatticeEditWindow::EndCut(const Subdivision& result)
{
    if (result == SubdivisionResult::TooManySlices) {
        ShowMessage(*this, "RESETTING",
                    "There are too many slices for the memory.  The original values will be reset.");
    } else if (result == SubdivisionResult::NoUniqueName) {
        ShowMessage(*this, "RESETTING",
                    "Problem:  A unique name cannot be created.  An SBEND has probably been repeatedly subdivided.  "
                    "Original values will be reset.");
    } else if (result == SubdivisionResult::NamesMeet) {
        ShowMessage(*this, "RESETTING",
                    fmt::format("Problem:  A unique name cannot be created.  {}  Original values will be reset.",
                                SliceNamesMeetText(result)));
    }
    ResumeEditing();
    ResetView(tableView());
    RedrawPanes(true);
}

void TLatticeEditWindow::CMSubdivideAllUnits()
{
    Model& m = model();
    // A copy, not a reference: CheckLines resets the view when it succeeds, and the user should
    // see the same place again behind the dialog.
    const TableView view = tableView();
    if (!CheckLines(false, true)) return;
    tableView() = view;
    RedrawPanes(true);
    const std::optional<double> limit = RunSliceLengthDialog(*this);
    if (!limit) {
        // Cancel has to undo the end of editing that the quiet check brought about, or the table
        // would stay cut to the used lines.
        ResumeEditing();
        return;
    }
    EndCut(SubdivideUnits(m, *limit));
}

void TLatticeEditWindow::CMSubdivideSelectedUnit()
{
    Model& m = model();
    const TableView view = tableView();
    // The line is fixed before the check, because a successful check resets the view, and with it
    // the cursor and the selection it is derived from.
    const int line = view.SelectedFirstLine != 0 ? CommandRange().First : CurrentLine();
    if (!CheckLines(false, true)) return;
    tableView() = view;
    RedrawPanes(true);
    // The unit count is the true one after the check, so this also catches a cursor on an empty
    // line beyond the lattice. Units of zero length cannot be cut.
    if (line > m.Lattice.UnitCount || m.Lattice.UnitLength[line] == 0) {
        ResumeEditing();
        ShowMessage(*this, "NO ACTION!", "This unit has zero length and it cannot be subdivided.", Icon::Information);
        return;
    }
    const std::optional<int> count = RunSliceCountDialog(*this);
    // A single slice is the unit as it stands, so it is treated like Cancel.
    if (!count || *count == 1) {
        ResumeEditing();
        return;
    }
    // The whole family of the unit is divided, as units of one name share their values.
    EndCut(SubdivideFamily(m, line, *count));
}

void TLatticeEditWindow::CMCombineDividedUnits()
{
    Model& m = model();
    // The brackets are expanded first, so that the pieces of a divided unit lie on consecutive
    // lines where they can be compared.
    if (!CheckLines(true, true)) return;
    // A new page is needed because the check has stored its own result in the lattice. The check
    // has also marked the lattice as changed, so this command does not mark it again.
    LinePage page{m.Lattice, BlankUnit(m.Settings)};
    CombineDividedUnits(page);
    page.StoreIn(m.Lattice);
    ResumeEditing();
    RepositionAt(1);
    TellRenamed(page, "combined units were");
}

void TLatticeEditWindow::CMImportLattice()
{
    Model& m = model();
    // A local copy that gives the dialog its starting place, so choosing a file does not by itself
    // alter the path in the settings.
    std::filesystem::path path = m.Settings.FilePaths[FileKind::Lattice];
    TFileDialog files{FileTemplate::LatticeOpen, path};
    if (!files.Run(*this)) return;
    // The file is read whole before a line moves, so that a file that cannot be read changes nothing.
    const FileContents file = ReadWholeFile(path);
    if (file.Result != IoResult::Ok) {
        ShowFileError(*this, file.Result, path);
        return;
    }
    const Unit blank = BlankUnit(m.Settings);
    LatticeDocument document;
    // The units go into a separate document, so a file that breaks off in the middle leaves the
    // lattice alone. A file of a newer version only brings a notice, and reading goes on if the
    // result is good.
    const LatticeReadResult read = ParseLatticeUnits(file.Bytes, document, blank);
    if (read.NewerVersion) ShowMessageCode(*this, MessageCode::NewerFileVersion);
    if (read.Result != IoResult::Ok) {
        ShowFileError(*this, read.Result, path);
        return;
    }
    const int line = CurrentLine();
    LinePage page{m.Lattice, blank};
    // Works out in advance what would be pushed beyond the last line. Existing units and imported
    // ones may both be lost, and each loss is asked about separately; one refusal ends the command
    // with the lattice unchanged.
    const ImportPlan plan = PlanImport(page, line, static_cast<int>(document.Units.size()));
    const auto agreed = [this](std::string_view text) {
        return ShowMessage(*this, "WARNING", text, Icon::None, Buttons::OkCancel) == Answer::Ok;
    };
    if (plan.LosesUnits && !agreed("There is insufficient space for both lattices and some units will be lost .")) {
        return;
    }
    if (plan.LosesImportedUnits &&
        !agreed("There is insufficient space for both lattices and part of the imported lattice will be lost.")) {
        return;
    }
    ImportLattice(page, line, document);
    page.StoreIn(m.Lattice);
    MarkLatticeChanged("E");
    ResumeEditing();
    RedrawPanes(true);
    // Two different notices, both given after the table shows the result: the first concerns names
    // separated while the file was read, the second families renamed to fit beside those already
    // in the lattice.
    ShowSeparatedNames(*this, read.Separated, path);
    TellRenamed(page, "imported units were");
}

void TLatticeEditWindow::CMBackToMain()
{
    Model& m = model();
    // The state is taken from the flags that CheckLines left. If ResumeEditing has run since, both
    // are clear and the lattice goes back as unchecked.
    const CheckState state = m.State.LatticeCheckedOk    ? CheckState::Checked
                             : m.State.LatticeCompressed ? CheckState::Compressed
                                                         : CheckState::Unchecked;
    EndEditing(m, state);
    ResetView(tableView());  // the main window shows the new lattice from its first line
    Close();
}

}  // namespace kesta::ui
