// The window of the editing mode: the lattice as numbered lines, with the line commands and their stores, structures,
// renaming and the check that makes the lines a lattice again.
#pragma once

#include <string_view>

#include "core/editor/line_commands.h"
#include "core/editor/subdivision.h"
#include "ui/common/menu_table.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

/// The commands of the editor's menu that the other modes do not have.
enum class EditCommand {
    BackToMain = 403,
    InsertLines = 422,
    DeleteLines = 423,
    UndeleteLine = 424,
    CopyLines = 431,
    CutLines = 432,
    PasteLines = 433,
    GlobalRenaming = 434,
    RepeatStructure = 441,
    InvertStructure = 442,
    ReflectStructure = 443,
    CheckWithDecompression = 450,
    CheckWithoutDecompression = 451,
    SubdivideSelectedUnit = 455,
    SubdivideAllUnits = 456,
    ImportLattice = 457,
    CombineDividedUnits = 458,
    SetGlobalChamber = 460,
    SetDriftChamber = 461,
    SetQuadrupoleChamber = 462,
    SetHorizontalDipoleChamber = 463,
    SetVerticalDipoleChamber = 464,
    SetSextupoleChamber = 465,
    SetGlobalMagnetGap = 466,
    SetQuadrupoleMagnetGap = 467,
    SetDipoleMagnetGap = 468,
    SetSextupoleMagnetGap = 469,
};

class TLatticeEditWindow : public TModeWindow {
public:
    TLatticeEditWindow(Session& session, std::string_view title);

    void CMBackToMain();
    void CMInsertLines();
    void CMDeleteLines();
    void CMUndeleteLine();
    void CMCopyLines();
    void CMCutLines();
    void CMPasteLines();
    void CMGlobalRenaming();
    void CMRepeatStructure();
    void CMInvertStructure();
    void CMReflectStructure();
    void CMCheckWithDecompression();
    void CMCheckWithoutDecompression();
    void CMSubdivideSelectedUnit();
    void CMSubdivideAllUnits();
    void CMCombineDividedUnits();
    void CMImportLattice();
    /// The chamber and gap commands, which differ in their units and headings alone.
    template <EditCommand command>
    void CMSetApertures()
    {
        SetApertures(command);
    }

protected:
    void Command(int command) override;

private:
    static const MenuTable<TLatticeEditWindow>& Menu();

    /// The selected lines, or the current line alone.
    LineRange CommandRange() const;
    int CurrentLine() const;
    /// Clears the selection and shows line `line` with the cursor in the name column.
    void RepositionAt(int line, bool redraw = true);
    /// Refuses a command that found no room, with the lattice as it was.
    void ShowNoRoom();
    /// Tells of the families that came into `page` under a name of their own; `units` names them and their verb.
    void TellRenamed(const LinePage& page, std::string_view units);
    void BracketSelection(int code);
    void SetApertures(EditCommand command);
    /// Checks and, if asked, expands the structures. True when the lattice passed; `quiet` leaves out the closing
    /// question.
    bool CheckLines(bool decompress, bool quiet);
    /// Every way back to editing: the lattice counts as unchecked and all lines are open again.
    void ResumeEditing();
    /// After a cut, whether it failed or not: the lattice is to be checked again.
    void EndCut(const Subdivision& result);

    LineStores stores_;
};

}  // namespace kesta::ui
