/*
 * Carries out the printing, clipboard, page set-up and file-writing commands, as free functions
 * that the mode window's menu methods call with the model and, where a selection matters, the
 * table view. Those that write a file share one path: check the model or ask for choices, ask for
 * a file name, compose the whole text in memory, save it through SaveComposed, and only then store
 * the chosen path in the settings. A cancelled dialog or a failed save returns early, so the steps
 * that record success must stay last.
 */
#include "ui/windows/output_commands.h"

#include <sstream>

#include "base/text_file.h"
#include "core/export/export_file.h"
#include "core/export/mad_file.h"
#include "core/export/peltra_file.h"
#include "core/model/unit_kinds.h"
#include "platform/busy_cursor.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/common/printer_pages.h"
#include "ui/tables/clipboard_text.h"
#include "ui/tables/table_printing.h"
#include "ui/windows/mode_window.h"
#include "ui/windows/results_summary.h"

namespace kesta::ui {
namespace {

using platform::CheckState;
using platform::Icon;

// Shows the notices one after another, in their order in the list; an empty list shows nothing.
void ShowNotices(platform::Owner owner, const std::vector<ExportNotice>& notices)
{
    for (const ExportNotice& notice : notices) {
        platform::ShowMessage(owner, notice.Caption, notice.Text, Icon::Information);
    }
}

/// Puts the composed file beside its target and over it once complete, so that a failure leaves an old file whole.
/// True on success; a failure has been reported by its code.
bool SaveComposed(platform::Owner owner, const std::filesystem::path& path, const std::ostringstream& text)
{
    const IoResult result = WriteWholeFile(path, text.view());
    ShowFileError(owner, result, path);
    return result == IoResult::Ok;
}

/// A file chosen in the dialog of `kind`, proposed from its last path; none on Cancel. The kept path changes only once
/// the file has been written.
std::optional<std::filesystem::path> ChooseFileToWrite(platform::Owner owner, Model& model, FileTemplate dialog,
                                                       FileKind kind, std::string caption = {})
{
    // The dialog works on a local copy, so a Cancel leaves the stored path alone. Callers store
    // the returned path themselves after SaveComposed has succeeded.
    std::filesystem::path path = model.Settings.FilePaths[kind];
    TFileDialog files{dialog, path};
    files.CaptionText = std::move(caption);
    if (!files.Run(owner)) return std::nullopt;
    return path;
}

// The export dialog.

constexpr std::string_view ExportGroupTexts[ExportGroupCount] = {
    "Identifiers: Name and Type",
    "Lattice position: Index, Length, Accumulated distance",
    "Geometry: X-, Y-, Z-coords, Horiz. angle, Tilt, Elevation",
    "TWISS: beta_x, alpha_x, mux, beta_z, alpha_z, muz",
    "Dispersion: Dx, dDx/ds, Dz, dDz/ds,Dnx, dDnx/dmux, Dnz, dDnz/dmuz",
    "Tracking: x-tr, dx-tr/ds, z-tr, dz-tr/ds",
    "Closed orbit: x-C.O., z-C.O.",
    "Beam sizes: Sigma-x, Sigma-z,",
    "Envelopes: -x_total, -x_momentum, +x_momentum, +x_total",
    "Envelopes: -z_total, -z_momentum, +z_momentum, +z_total",
    "Normalised: Xn-tr, dXn-tr/dmux, Zn-tr, dZn-tr/dmuz",
    "Real space track: Xtr, Ytr, Ztr coords.",
    "Basic parameters: H-bend, V-bend, entry edge, exit edge, k, kk",
    "Transfer matrix: hh11,hh12,hv11,hv12,hs11,hs12",
    "Transfer matrix: hh21,hh22,hv21,hv22,hs21,hs22",
    "Transfer matrix: vh11,vh12,vv11,vv12,vs11,vs12",
    "Transfer matrix: vh21,vh22,vv21,vv22,vs21,vs22",
    "Sigma matrix: x_x_, x_xp, x_z_, x_zp",
    "Sigma matrix: xpx_, xpxp, xpz_, xpzp",
    "Sigma matrix: z+x_, z_xp, z_z_, z_zp",
    "Sigma matrix: zpx_, zpxp, zpz_, zpzp",
    "Separatrices, x1,xx1,step,x2,xx2,step,x3,xx3, step, xp1,xxp1,step,etc.",
};

// Control numbers of the group check boxes: group 1 has 101 and group 22 has 122. They must stay
// below 200, where the numbers of the separator controls begin.
constexpr int GroupBox(int group)
{
    return 100 + group;
}
// The loops below that stop before ExportGroupCount cover every group but this one, which holds
// only while the separatrices are the last group.
constexpr int SeparatrixBox = GroupBox(static_cast<int>(ExportGroup::Separatrices));

/// "WRITE  DATA  FILE": the column groups whose data exist, and the separator. None on "Cancel selection".
std::optional<ExportChoice> AskExportColumns(platform::Owner owner, const Model& model)
{
    using namespace platform;
    std::vector<Control> first, second;
    // Groups count from 1, hence the g - 1 into the texts. A group without data is shown greyed,
    // and the first group alone starts out checked, if it is available. Groups 1 to 11 fill the
    // left column and the rest the right one.
    for (int g = 1; g <= ExportGroupCount; ++g) {
        const bool available = IsExportGroupAvailable(model, static_cast<ExportGroup>(g));
        const CheckState state = !available ? CheckState::Greyed : g == 1 ? CheckState::Checked : CheckState::Unchecked;
        (g <= 11 ? first : second).push_back(Check{GroupBox(g), std::string{ExportGroupTexts[g - 1]}, state, true});
    }
    Dialog dialog{
        "WRITE  DATA  FILE",
        {Columns{{std::move(first), std::move(second)}},
         Group{200,
               "Select separator",
               {Radio{201, "Space", true}, Radio{202, "Comma"}, Radio{203, "Tab"}, Note{"Use \"Tab\" for MS-EXCEL"}}}},
        {OkButton, Button{IdCancel, "Cancel selection", true}}};
    // The separatrices go alone.
    for (int g = 1; g < ExportGroupCount; ++g) {
        // Choosing among the ordinary groups drops the separatrices. Only a checked box is
        // cleared, so a box greyed for want of data stays greyed.
        dialog.OnChange(GroupBox(g), [](Dialog& d) {
            if (d.State(SeparatrixBox) == CheckState::Checked) d.SetState(SeparatrixBox, CheckState::Unchecked);
        });
    }
    // The other direction: checking the separatrices clears every other checked group. Unchecking
    // them returns at once and leaves the others as they are.
    dialog.OnChange(SeparatrixBox, [](Dialog& d) {
        if (d.State(SeparatrixBox) != CheckState::Checked) return;
        for (int g = 1; g < ExportGroupCount; ++g) {
            if (d.State(GroupBox(g)) == CheckState::Checked) d.SetState(GroupBox(g), CheckState::Unchecked);
        }
    });
    if (dialog.Run(owner) != IdOk) return std::nullopt;
    ExportChoice choice;
    for (int g = 1; g <= ExportGroupCount; ++g) {
        // A greyed box is not in the Checked state, so a group without data is never chosen.
        choice.Choose(static_cast<ExportGroup>(g), dialog.State(GroupBox(g)) == CheckState::Checked);
    }
    // Space is the fallback when neither Tab nor Comma is selected.
    choice.Separator = dialog.Checked(203) ? '\t' : dialog.Checked(202) ? ',' : ' ';
    return choice;
}

/// The results summary on a page of its own, for the kinds that have one.
void PrintResultsSummary(PrintedPages& pages, const PrinterMetrics& metrics, const Model& model)
{
    using K = DisplayKind;
    constexpr K kinds[] = {
        TableOf(Result::Twiss),        TableOf(Result::Trajectory),         TableOf(Result::ClosedOrbit),
        TableOf(Result::Envelopes),    TableOf(Result::DifferenceCoupling), TableOf(Result::SumCoupling),
        TableOf(Result::MeasuredOrbit)};
    // Other kinds of table have no summary, and the request is passed over without a message.
    if (std::ranges::find(kinds, model.State.DisplayKind) == std::end(kinds)) return;
    const SummaryContent content = ComposeResultsSummary(model, true);
    // Tested before a page is asked for, so that a summary without a single text does not cost a
    // blank sheet.
    if (std::ranges::none_of(content, [](const auto& text) { return text.has_value(); })) return;
    // Without a canvas there is no page to draw on, and the summary is dropped.
    std::optional<platform::Canvas> canvas = pages.NextPage();
    if (!canvas) return;
    canvas->SetTextColor(platform::Rgb(0x000000));
    canvas->Select(metrics.TableFont);
    canvas->Select(metrics.GraphPens[0]);
    canvas->SetTransparentText();
    SummaryBoxes boxes{};
    LayoutSummaryRects(metrics.Steps(), boxes);
    DrawSummaryTexts(*canvas, boxes, content, false);
}

// The page set-up.

std::optional<PageMargins> AskPageSetup(platform::Owner owner, ProgramSettings& settings)
{
    using namespace platform;
    const PageMargins& m = settings.PageMargins;
    // Margins are kept in whole millimetres but shown and typed in centimetres: a stored 25
    // appears as 2.5 cm.
    const auto centimetres = [](int mm) { return AsFixed(mm * 0.1, 2); };
    Dialog dialog{"PAGE  SETUP",
                  {Group{100,
                         "Margins [cm]",
                         {Edit{101, "Left", centimetres(m.Left), 6}, Edit{102, "Right", centimetres(m.Right), 6},
                          Edit{103, "Top", centimetres(m.Top), 6}, Edit{104, "Bottom", centimetres(m.Bottom), 6},
                          Note{"Margins refer to the currently selected paper in the default printer for the current "
                               "orientation."}}},
                   Group{105,
                         "Graphs",
                         {Radio{106, "Colour (or grey-scales) printing", !settings.GraphMonochrome},
                          Radio{107, "Monochrome printing", settings.GraphMonochrome},
                          Note{"[The output will be scaled to fit the available space.]"}}}}};
    // Held outside the lambda so that the settings stay untouched until the whole dialog has been
    // accepted.
    std::optional<bool> monochrome;
    auto margins = AskUntilValid(owner, dialog, [&](Input& in) {
        const auto [left, right, top, bottom] = in.Reals("margin", 101, 102, 103, 104);
        in.RequirePositive("Margins", left, right, top, bottom);
        monochrome = in.Checked(107);
        // Back to millimetres, rounded to the nearest: 1.26 cm is 12.6 mm and becomes 13, where a
        // plain cast would give 12.
        const auto mm = [](double cm) { return static_cast<int>(std::lround(cm * 10)); };
        return PageMargins{mm(left), mm(right), mm(top), mm(bottom)};
    });
    // The graph setting is stored here, while the margins go back to the caller to be stored.
    // Margins exist only if the lambda ran to its end, so monochrome has a value by now; on Cancel
    // neither setting changes.
    if (margins) settings.GraphMonochrome = *monochrome;
    return margins;
}

}  // namespace

// Checks and questions come first, then the print job. The action code is set only once the job
// has begun, so a refusal or Cancel leaves the previous code in place.
void PrintDisplay(platform::Owner owner, Model& model, const TableView& view)
{
    const DisplayKind kind = model.State.DisplayKind;
    // These three kinds are treated as having no table, so they end in the same message as a
    // display without data.
    const bool matching = kind == TableOf(Result::LineTwissInput) || kind == TableOf(Result::MatchTargets) ||
                          kind == TableOf(Result::TwissInputChanged);
    const std::optional<TableKind> table = matching ? std::nullopt : DescribeTable(model);
    if (!table) {
        platform::ShowMessage(owner, "STOP", "There is no data for printing.", Icon::Information);
        return;
    }
    const std::optional<PrintChoice> choice = AskPrintRange(owner, model, view, *table);
    if (!choice) return;
    const PrinterMetrics metrics = PreparePrinterPage(platform::PrinterPageBounds(), model.Settings.PageMargins, "PD");
    // Tested before the job begins, so that margins too wide for the table do not start an empty
    // print job.
    if (!LeavesRoomForTable(metrics)) {
        ShowNoRoomOnPage(owner);
        return;
    }
    std::unique_ptr<PrintedPages> pages = PrintedPages::Begin(owner, "PrintTable");
    if (!pages) return;
    SetActionCode(model.State, "PD");
    platform::BusyCursor busy;
    // The summary follows only if the table pages were printed to the end and the user asked for
    // it. The job is ended below in either case.
    if (PrintTablePages(*pages, metrics, model, *table, *choice) && choice->Summary) {
        PrintResultsSummary(*pages, metrics, model);
    }
    pages->End();
}

void CopySelectionToClipboard(platform::Owner, const Model& model, const TableView& view)
{
    // With no table on show the function returns before it touches the clipboard, which keeps its
    // former contents.
    const std::optional<TableKind> table = DescribeTable(model);
    if (!table) return;
    platform::BusyCursor busy;
    platform::SetClipboardText(ComposeClipboardText(model, *table, view));
}

void PrinterSetup(platform::Window& window)
{
    platform::RunPrinterSetup(window);
}

void PageSetup(platform::Owner owner, Model& model)
{
    // Only the margins remain to be stored here; AskPageSetup has already stored the choice
    // between colour and monochrome.
    if (const std::optional<PageMargins> margins = AskPageSetup(owner, model.Settings)) {
        model.Settings.PageMargins = *margins;
    }
}

// Asks for the columns before the file, and a Cancel at either question ends the command with
// nothing written. The path and the action code are recorded only after a successful save.
void WriteExportFile(platform::Owner owner, Model& model)
{
    const std::optional<ExportChoice> choice = AskExportColumns(owner, model);
    if (!choice) return;
    const auto path = ChooseFileToWrite(owner, model, FileTemplate::DataSaveAs, FileKind::Export);
    if (!path) return;
    std::ostringstream text;
    {
        // The inner block ends the busy cursor before the save, which may have an error to show.
        platform::BusyCursor busy;
        // The dialog lets the separatrices be chosen only alone, so this branch needs nothing from
        // the choice but the separator.
        if (choice->Has(ExportGroup::Separatrices)) {
            const Separatrices& lists = model.Separatrices;
            WriteSeparatrixExport(text, {lists.SeparatrixPoints1.begin(), lists.SeparatrixPoints1.end()},
                                  {lists.SeparatrixPoints2.begin(), lists.SeparatrixPoints2.end()}, choice->Separator);
        } else {
            // The qualifier is needed: inside this namespace the plain name finds the command
            // itself, not the function that composes the text.
            kesta::WriteExportFile(text, model, StudyOf(model.State.ModeName), *choice);
        }
    }
    if (!SaveComposed(owner, *path, text)) return;
    model.Settings.FilePaths[FileKind::Export] = *path;
    SetActionCode(model.State, "WF");
}

void WriteMadFile(platform::Owner owner, Model& model)
{
    if (model.State.LatticeCompressed) {
        platform::ShowMessage(owner, "INFORMATION",
                              "File is compressed.  Please de-compress file in EDIT WINDOW before creating MAD data "
                              "file.",
                              Icon::Information);
        return;
    }
    // Asked before the dialogs, so that the user does not answer questions for a lattice that
    // cannot be written.
    if (const auto refusal = RefuseMadFile(model.Lattice)) {
        ShowNotices(owner, {*refusal});
        return;
    }
    // The signs stay strict, without a question, unless all bends are positive.
    MadSigns signs = MadSigns::Strict;
    if (AllBendsPositive(model.Lattice)) {
        using namespace platform;
        Dialog dialog{"CHOICE OF SIGN CONVENTION IN MAD LATTICE FILE",
                      {Note{"-  This lattice is anticlockwise turning (i.e. positive horizontal bending in KESTA)."},
                       Note{"-  Should the strict survey geometry sign conventions be respected, OR would you prefer "
                            "to create a clockwise turning lattice in MAD (i.e. positive horizontal bending) that "
                            "will yield more familar signs?"},
                       Columns{{{Note{"[Default]"}}, {Note{"[To respect survey geometry]"}}}}},
                      {Button{IdOk, "Normal signs", true}, Button{IdCancel, "Stict signs", true}}};
        // Both buttons go on with the export: anything but OK means strict signs. The user can
        // still give up at the file dialog that follows.
        signs = dialog.Run(owner) == IdOk ? MadSigns::Normal : MadSigns::Strict;
    }
    const auto path = ChooseFileToWrite(owner, model, FileTemplate::SaveMad, FileKind::Mad);
    if (!path) return;
    std::ostringstream text;
    const ExportOutcome outcome = kesta::WriteMadFile(text, model, signs);
    // Composing can refuse as well. Nothing has been written at this point, so an existing file at
    // the chosen path is left as it was, and the notices give the reason.
    if (outcome.Refused) {
        ShowNotices(owner, outcome.Notices);
        return;
    }
    if (!SaveComposed(owner, *path, text)) return;
    model.Settings.FilePaths[FileKind::Mad] = *path;
    // With the file written, the notices are remarks on the finished export and no longer reasons
    // for a refusal.
    ShowNotices(owner, outcome.Notices);
}

// Needs a closed ring and stops with a message otherwise. The user is then told the limits of the
// file before choosing its name.
void WritePeltraDataFile(platform::Owner owner, Model& model)
{
    if (!model.Survey.IsCircularMachine) {
        ShowMessageCode(owner, MessageCode::NotClosedRing);
        return;
    }
    platform::ShowMessage(owner, "INFORMATION",
                          "The file produced is only a basic starting point.  The electrostatic septum and other "
                          "changes must be made by hand.  The file can be edited in any ASCII editor.",
                          Icon::Information);
    // The second half runs only for a lattice with coupling units, so other lattices go on without
    // this question. Any answer but OK abandons the export.
    if (HasCouplingUnits(model.Lattice) &&
        platform::ShowMessage(owner, "WARNING",
                              "PELTRA cannot work with solenoids and coupling lenses.  Make sure they are switched "
                              "off.  In the data file, they will be treated as drifts.",
                              Icon::Information, platform::Buttons::OkCancel) != platform::Answer::Ok) {
        return;
    }
    const double naturalChromaticity = NaturalChromaticityPerTune(model);
    const auto path =
        ChooseFileToWrite(owner, model, FileTemplate::SavePeltra, FileKind::Peltra, "SAVE data file for PELTRA");
    if (!path) return;
    std::ostringstream text;
    const ExportOutcome outcome = kesta::WritePeltraDataFile(text, model, naturalChromaticity);
    // The notices wait until the file is saved; after a failed save only the file error is
    // reported.
    if (!SaveComposed(owner, *path, text)) return;
    model.Settings.FilePaths[FileKind::Peltra] = *path;
    ShowNotices(owner, outcome.Notices);
}

// The Output menu of the mode windows.

void TModeWindow::CMPrintDisplay()
{
    // The view belongs to the session and passes between mode windows, so the print dialog starts
    // from the table position the user sees now.
    PrintDisplay(*this, model(), tableView());
}

void TModeWindow::CMPrinterSetup()
{
    PrinterSetup(*this);
}

void TModeWindow::CMPageSetup()
{
    PageSetup(*this, model());
}

void TModeWindow::CMWriteExportFile()
{
    // Calls the command of this namespace, which asks its questions first, and not the function of
    // the same name in kesta that only composes text.
    WriteExportFile(*this, model());
}

void TModeWindow::CMWriteMadFile()
{
    WriteMadFile(*this, model());
}

void TModeWindow::CMCopyToClipboard()
{
    CopySelectionToClipboard(*this, model(), tableView());
}

}  // namespace kesta::ui
