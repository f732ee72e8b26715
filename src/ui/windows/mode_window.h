// The base of every mode's window: the status strip, the title block, the table of up to 5002 lines shown 24 lines
// and seven value columns at a time (more in a wide window), two scroll bars and a column of small buttons; the keys
// and the mouse in the table; and the commands that every mode shares.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/lattice_format.h"
#include "platform/owner.h"
#include "platform/window.h"
#include "ui/common/session.h"
#include "ui/windows/mode_panes.h"
#include "ui/windows/table_controller.h"

namespace kesta::ui {

/// The numbers of the commands that several windows share, in `ui/common/commands.h`: only the sources that name one
/// include it, so that a new number rebuilds those alone.
enum class Command;

/// The lattice must have passed the editor's check for this command: the way there.
void ShowLatticeMayHaveErrors(platform::Owner owner);

/// Why the lattice is about to be discarded, which the question names.
enum class DiscardReason { Open = 'O', New = 'N', Purge = 'X' };

/// What a window asks before a discard: whether to save first, and whether to go on after a save that was not done.
struct SaveQuestions {
    const char* First;
    const char* Again;
};

/// The questions of each reason for a discard.
struct DiscardQuestions {
    SaveQuestions Open, New, Purge;

    const SaveQuestions& For(DiscardReason reason) const
    {
        return reason == DiscardReason::Open ? Open : reason == DiscardReason::New ? New : Purge;
    }
};

class TModeWindow : public platform::Window, protected TableWindow {
public:
    /// A mode window is as wide as the program's screen, with a client area below its menu of this height.
    static constexpr int ClientHeight = 690;

    TModeWindow(Session& session, std::string_view title);
    ~TModeWindow() override;

    Model& model() const { return session_.Model; }
    Session& session() const { return session_; }
    /// Where the table stands, which passes from one mode window to the next.
    TableView& tableView() const { return session_.View; }

    // The operations that the modes may extend.
    /// Repaints the panes from the model: all of them, or only the table when `partial` (and the column headings
    /// only if the columns moved).
    virtual void RedrawPanes(bool partial) override;
    /// What the panes follow of the table's view without drawing them, the title and the scroll bars, for a window
    /// that is drawn whole before it is first seen.
    void FollowView();
    /// Offers to save the lattice and then clears the memory. False when the user cancelled; nothing changed then.
    bool SaveBeforeDiscard(DiscardReason reason);
    /// The first half of that: offers to save what would be lost. False when the user cancelled.
    virtual bool OfferToSave(DiscardReason reason);
    /// The second half: clears what a new or opened file replaces.
    virtual void Discard();
    virtual void ShowChromaticTable() {}
    virtual void ShowChromaticGraph() {}
    virtual void ShowSurveyTrajectoryGraph() {}
    /// Whether the program may end: an unsaved lattice is offered for saving first.
    bool CanClose();

    /// Moves the cursor cell and leaves one cell selected.
    void MoveCursor(int deltaColumn, int deltaRow) { controller_.MoveCursor(deltaColumn, deltaRow); }
    /// The message form of "Go to line...": shows a line with the cursor on an absolute column, as the Top and End
    /// buttons and the search do.
    void GoToLine(int line, int column);
    /// The cursor cell's text into the selection box.
    void ShowCurrentCell() override;
    /// The graph of the table on show.
    void ShowTableGraph();

    // Commands that every mode shares.
    void CMGraphTwiss();
    void CMTuneDiagram();
    void CMPlanView();
    void CMElevationView();
    void CMSideElevationView();
    void CMSave();
    void CMSaveAs();
    void CMAbout();
    void CMQuit();
    void CMHelpContents();
    void CMSelectBeamParticle();
    void CMChangeKineticEnergy();
    void CMEpsEditor();
    void CMPrintDisplay();
    void CMPrinterSetup();
    void CMPageSetup();
    void CMWriteExportFile();
    void CMWriteMadFile();
    void CMCopyToClipboard();
    void CMTableLatticeElements();
    void CMTableMatrices();
    void CMTableGeometry();
    void CMTableDipoleKicks();
    void CMTableQuadrupoleKicks();
    void CMTableSkewQuadrupoleKicks();
    /// Enter the kick window on the kicks of that kind, which are kept if they are in memory already.
    void CMEditDipoleKicks();
    void CMEditQuadrupoleKicks();
    void CMEditSkewQuadrupoleKicks();
    void CMTableTwiss();
    void CMTableTengEdwards();
    void CMTableSigmaMatrices();
    void CMTableTracking();
    void CMTableLosses();
    void CMTableClosedOrbits();
    void CMTableBetatronModulation();
    void CMTableBeamEnvelopes();
    void CMTableCondensedMatrices();
    void CMTableCondensedTwiss();
    void CMTableEquilibriumOrbit();
    void CMTableDifferenceCoupling();
    void CMTableSumCoupling();
    void CMTableDrivingTerms();
    void CMTableSeparatrices();
    void CMOtherDerivedData();
    void CMRelativisticData();
    void CMInventories();
    void CMGoToLine();
    void CMFindAndCount();

    /// Runs a command as if the user had chosen it.
    void Perform(ui::Command command) { this->Command(static_cast<int>(command)); }

    /// Edits the cursor cell in place, where the mode lets the user.
    void EditCell();
    /// The user's title of the lattice.
    void EditTitle();
    /// The unit counter shows the unit count again.
    void RedrawUnitCount();
    void RedrawStatus();
    void RedrawTitle();
    /// A change to a lattice in memory that a save has not yet kept, such as a new title, particle or energy.
    void MarkLatticeChanged(ActionText code);
    /// The window's title: the mode's caption, the name of the lattice's file as it is called now when a lattice is
    /// in memory, and the program. The name keeps its own letters, which the caption's Windows-1252 may not hold.
    struct TitleParts {
        std::string Before;
        std::filesystem::path FileName;
        std::string After;
    };
    TitleParts WindowTitle() const;
    /// The file of what the window holds, which its title names: the lattice's, while one is in memory.
    virtual std::filesystem::path TitleFile() const;

protected:
    void KeyDown(const platform::KeyEvent& key) override;
    void CloseBox() override;
    /// The table takes the extra width of a wide window in whole value columns, as many as fit with the window drawn
    /// up to an eighth smaller; the rest stays on both sides.
    int LayoutWidth(int available) const override;
    void Resized() override;
    /// A graph window hands its newest orbit back as it closes: the table shows what memory now holds.
    void OwnedWindowClosed() override { RedrawPanes(false); }
    /// After every command: the menu's greying and the status panel follow the model.
    virtual void UpdateMenu() {}

    /// What Save As writes the tables as: empty while an off-axis optics or eddy-current multipoles are in force.
    bool SaveAs();
    /// Asks whether to save first and, if so, saves through `saveAs`, which answers whether it saved; after a save
    /// that was not done, asks whether to go on. False when the user cancelled.
    bool AskToSaveFirst(const SaveQuestions& asked, const std::function<bool()>& saveAs);
    /// Shows a table kind, keeping the view where it was if that is still on the table, or from its first line.
    void ShowTable(DisplayKind kind, std::string_view actionCode, bool fromTop = false);

    // TableWindow
    void PaintCell(int row, int column, bool highlight, bool framed) override;
    void PaintLines(int first, int last, bool highlight) override;
    void Scrolled(bool columnsMoved) override;
    void DoubleClick(TablePane pane, bool right) override;
    void StartAutoScroll(TablePane pane) override;
    void StopAutoScroll(TablePane pane) override;

private:
    friend class ModePanes;

    /// Before a save that leaves the beam data of an unchecked lattice out: says what the file will not hold, and
    /// checks the lattice first, saves anyway or cancels, as the user chooses. False when nothing is to be written.
    bool AgreeToBeamDataLeftOut(FileLayout layout);

    ModePane::Behaviour StatusBehaviour();
    ModePane::Behaviour TitleBehaviour();
    ModePane::Behaviour CornerBehaviour();
    ModePane::Behaviour TableBehaviour(TablePane pane);
    std::vector<ButtonFace> ButtonFaces();
    void ColumnBarMoved();
    void RowBarMoved();

    void PaintTablePane(platform::Canvas& canvas, TablePane pane);
    void TableMouse(TablePane pane, const platform::MouseEvent& event);
    std::string CursorCellText() const;
    void TitlePressed(int x, int y);
    void TopOrEnd(bool end);
    void SelectAllLines();
    void AskAccessCode();
    void ShowDebugWatches();

    /// The title bar follows the file in memory.
    void RefreshTitle();

    Session& session_;
    std::string caption_;
    TableController controller_;
    std::unique_ptr<ModePanes> panes_;
    std::string cellText_;
};

}  // namespace kesta::ui
