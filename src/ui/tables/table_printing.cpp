/*
 * Turns the table on show into printed pages. AskPrintRange builds a dialog to suit the table's
 * kind and reads it back into a PrintChoice; PrintTablePages then packs the lines that LineLeftOut
 * keeps into blocks and draws each block once for each ticked column page. Heights are counted in
 * Step100 from the top margin, and PrintedLinesPerPage, the grid and the line numbers passed to
 * the drawing functions rest on the same plan, so they must change together. The Summary tick is
 * only recorded in the choice; PrintTablePages does not look at it.
 */
#include "ui/tables/table_printing.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/text.h"
#include "core/model/unit_search.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/input.h"
#include "ui/tables/cell_text.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Canvas;
using platform::Rect;

// Kinds with the same pages share one entry. Labels may be fewer than Pages; the rest are then
// empty and PrintDialog shows "**" for them. The field distribution has 6 pages and one label, so
// its pages B to F are marked that way.
struct KindPages {
    std::initializer_list<DisplayKind> Kinds;
    int Pages;
    std::array<std::string_view, ColumnPageCount> Labels;
};

/// What the column pages of each kind show, and how many of them it prints.
const KindPages* FindKindPages(DisplayKind kind)
{
    using K = DisplayKind;
    // Static, because callers keep a pointer into it after the function has returned.
    static const KindPages table[] = {
        {{TableOf(Result::Lattice)}, 3, {"Main lattice", "Other lenses", "Chamber, gap"}},
        {{TableOf(Result::Matrices), TableOf(Result::CondensedMatrices)},
         6,
         {"hh11 .. hh21", "hh22-vh12", "vv11-vv21", "vv22-sv12", "ss11-ss21", "ss22"}},
        {{TableOf(Result::Twiss), TableOf(Result::Envelopes), TableOf(Result::CondensedTwiss)},
         3,
         {"Horizontal", "Horiz.+Vert.", "Vertical"}},
        {{TableOf(Result::Geometry)}, 3, {"Co-ordinates", "Polygon", "Sagitta"}},
        {{TableOf(Result::Trajectory)}, 3, {"Horiz.+Vert.", "Vert.+ Norm.", "Survey coord"}},
        {{TableOf(Result::DipoleKicks)}, 1, {"Dipole kicks"}},
        {{TableOf(Result::ClosedOrbit), TableOf(Result::MeasuredOrbit)}, 2, {"Horiz.+Vert.", "Norm. coord."}},
        {{TableOf(Result::BetatronModulation)}, 2, {"Horiz.+Vert.", "Vertical"}},
        {{TableOf(Result::QuadrupoleKicks)}, 1, {"Quad. kicks"}},
        {{TableOf(Result::OffAxisOrbit)}, 2, {"Horiz.+Vert.", "Horiz.+Vert."}},
        {{TableOf(Result::DistributionTracking)}, 2, {"Walls+Losses", "Walls+Losses"}},
        {{TableOf(Result::WVectors)}, 1, {"a,b,W H & V"}},
        {{TableOf(Result::DifferenceCoupling)}, 2, {"Cr,Ci,|C|...", "Dx, Dz, tilt"}},
        {{TableOf(Result::Maps)}, 3, {"On resonance", "On+Off reson", "Offresonance"}},
        {{TableOf(Result::SkewKicks)}, 1, {"SkewQu kicks"}},
        {{TableOf(Result::DistortedOrbit), TableOf(Result::TengEdwards)}, 1, {"Horiz.+Vert."}},
        {{TableOf(Result::MagnetDesign)}, 1, {"B-pole, NI.."}},
        {{TableOf(Result::SumCoupling)}, 2, {"Kr,Ki,|K|...", "Dx, Dz, tilt"}},
        {{TableOf(Result::DrivingTerms)}, 1, {"Kr,Ki,|K|..."}},
        {{K::SigmaMatrices}, 4, {"L, <x^2>..", "<x'z'>..", "<z'z>..", "Ez statistic"}},
        {{K::ScattererLayout}, 1, {"L,bx,ax..."}},
        {{K::FieldDistribution}, 6, {"L,bx,ax..."}},
    };
    for (const KindPages& entry : table) {
        if (std::ranges::find(entry.Kinds, kind) != entry.Kinds.end()) return &entry;
    }
    // A kind without an entry is no error: the dialog marks its pages "**", and
    // PrintableColumnPages goes by the number of columns alone.
    return nullptr;
}

/// The kinds whose dialog has no choice of units and no summary.
bool PrintsEveryUnit(DisplayKind kind)
{
    using K = DisplayKind;
    return kind == TableOf(Result::CondensedMatrices) || kind == TableOf(Result::CondensedTwiss) ||
           kind == TableOf(Result::Maps) || kind == K::ScattererLayout;
}

// Ties a check box to the filter flag it sets, so that PrintDialog can build the boxes and
// AskPrintRange can read them from one list. A new kind of unit needs one more entry, with an Id
// that no other control of the dialog uses.
struct KindBox {
    int Id;
    std::string_view Label;
    bool UnitKindFilter::*Flag;
};

constexpr KindBox KindBoxes[] = {
    {401, "Horiz. monitors", &UnitKindFilter::HMonitors},
    {402, "Vertical monitors", &UnitKindFilter::VMonitors},
    {403, "Horiz. correctors", &UnitKindFilter::HCorrectors},
    {404, "Vertical correctors", &UnitKindFilter::VCorrectors},
    {405, "RF cavities", &UnitKindFilter::Cavities},
    {406, "Solenoids", &UnitKindFilter::Solenoids},
    {407, "Sextupoles", &UnitKindFilter::Sextupoles},
    {408, "Multipoles", &UnitKindFilter::Multipoles},
    {409, "Quadrupoles", &UnitKindFilter::Quadrupoles},
    {410, "Dipoles", &UnitKindFilter::Dipoles},
    {411, "Skew quadrupoles", &UnitKindFilter::SkewQuadrupoles},
    {412, "Markers", &UnitKindFilter::Markers},
};
constexpr int AllUnitsBox = 400;
constexpr int SummaryBox = 207;

// Builds the dialog with `first` and `last` as the proposed range. AskPrintRange reads the
// controls back by number: 101 and 102 for the range, 201 to 206 for the pages, 207 for the
// summary, 400 to 412 for the kinds of unit. Numbers changed here must change there too.
platform::Dialog PrintDialog(const TableKind& table, bool withFilter, int first, int last)
{
    using namespace platform;
    const KindPages* pages = FindKindPages(table.DisplayKind);
    std::vector<Control> pageBoxes;
    for (int k = 0; k < ColumnPageCount; ++k) {
        // All six pages get a box, even those the kind does not print; "**" marks a page without a
        // label.
        const std::string_view label = pages && !pages->Labels[k].empty() ? pages->Labels[k] : "**";
        pageBoxes.push_back(Columns{{{Check{201 + k, fmt::format("Page {}", char('A' + k)),
                                            k == 0 ? CheckState::Checked : CheckState::Unchecked}},
                                     {Static{301 + k, "", std::string{label}}}}});
    }
    if (withFilter) pageBoxes.push_back(Check{SummaryBox, "Print summary chart if one exists.", CheckState::Checked});
    pageBoxes.push_back(Note{"Default is page A.  All pages list the Index, Name and Type on the lefthand side."});

    std::vector<Control> left = {Group{100,
                                       "SELECT RANGE OF LINES:",
                                       {Edit{101, "Start printing at line number", AsInteger(first), 6},
                                        Edit{102, "End printing at line number", AsInteger(last), 6},
                                        Static{307, "", fmt::format("[ Total no. of lines = {} ]", table.LastLine)},
                                        Note{"[ NOTE: Values are printed at entries to elements ]"}}},
                                 Group{200, "SELECT PAGES:", std::move(pageBoxes)}};
    // Without the filter, boxes 207 and 400 to 412 do not exist, so AskPrintRange must not read
    // them for these kinds.
    if (!withFilter) return Dialog{"PRINT  CURRENT  DISPLAY  TABLE", std::move(left)};

    std::vector<Control> kinds = {Check{AllUnitsBox, "ALL ELEMENTS (dflt)", CheckState::Checked}, Note{"OR ONLY"}};
    for (const KindBox& box : KindBoxes) kinds.push_back(Check{box.Id, std::string{box.Label}});
    Dialog dialog{"CUSTOMISE  PRINTING  OF  CURRENT  DISPLAY  TABLE",
                  {Columns{{std::move(left), {Group{399, "SELECT TYPES OF ELEMENTS:", std::move(kinds)}}}}}};
    dialog.Disable(405);  // the program knows no cavities
    // "ALL ELEMENTS" and the single kinds exclude each other. Both handlers act only when their
    // own box becomes ticked, so the boxes that one of them clears cannot set off the other.
    // Clearing the last single kind does not tick "ALL ELEMENTS" again.
    dialog.OnChange(AllUnitsBox, [](Dialog& d) {
        if (!d.Checked(AllUnitsBox)) return;
        for (const KindBox& box : KindBoxes) d.SetChecked(box.Id, false);
    });
    for (const KindBox& box : KindBoxes) {
        dialog.OnChange(box.Id, [id = box.Id](Dialog& d) {
            if (d.Checked(id)) d.SetChecked(AllUnitsBox, false);
        });
    }
    return dialog;
}

/// Printed line `n` of the page, 2 × `Step100` high, from `left` to `right`.
Rect PrintedLine(const PrinterMetrics& m, int n, int left, int right)
{
    const int top = m.MarginTopPx + 2 * m.Step100 * (n - 1);
    return {left, top, right, top + 2 * m.Step100};
}

void DrawPageHeader(Canvas& canvas, const PrinterMetrics& m, const Model& model, const TableKind& table,
                    std::string_view pageText)
{
    const int ml = m.MarginLeftPx, s10 = m.Step10, s1 = m.Step100, w = m.PrintWidth;
    const LatticeHeader& header = model.Header;
    const int labels = ml, values = ml + s10 + 2 * s1;
    const std::pair<std::string_view, std::string_view> lefts[] = {{"File name  :", header.LatticeName},
                                                                   {"Treated as :", header.MachineKind},
                                                                   {"User title :", header.LatticeTitle}};
    // The first two values share their lines with the texts on the right, and the first also with
    // the table's title, so they get a fifth of the width given to the user title.
    const int valueWidths[] = {2 * s10, 2 * s10, 10 * s10};
    for (int n = 1; n <= 3; ++n) {
        canvas.Text(PrintedLine(m, n, labels, labels + s10 + 2 * s1), lefts[n - 1].first, Align::Left);
        canvas.Text(PrintedLine(m, n, values, values + valueWidths[n - 1]), lefts[n - 1].second, Align::Left);
    }
    // The label boxes are Step10 + 2 × Step100 wide, which is just the distance from `rightLabels`
    // to `farRight`, so labels and values meet without overlapping.
    const int rightLabels = ml + w - 2 * s10 - 4 * s1, farRight = ml + w - s10 - 2 * s1;
    canvas.Text(PrintedLine(m, 1, rightLabels, rightLabels + s10 + 2 * s1), "Page no.   :", Align::Left);
    canvas.Text(PrintedLine(m, 2, rightLabels, rightLabels + s10 + 2 * s1), "Date of run:", Align::Left);
    canvas.Text(PrintedLine(m, 1, farRight, ml + w), pageText, Align::Right);
    canvas.Text(PrintedLine(m, 2, farRight, ml + w), header.LatticeDate, Align::Right);
    canvas.Text(PrintedLine(m, 3, farRight, ml + w), header.LatticeTime, Align::Right);
    const int centre = m.PlotMetrics[6];
    canvas.Text(PrintedLine(m, 1, centre - 4 * s10, centre + 3 * s10), table.Title, Align::Centre);
}

void DrawTableGrid(Canvas& canvas, const PrinterMetrics& m, int top, int bottom)
{
    const int ml = m.MarginLeftPx, s10 = m.Step10, s1 = m.Step100;
    // The heading band is six Step100 high; the lines of the table stand between the second rule
    // and the third.
    for (const int y : {top, top + 6 * s1, bottom})
        canvas.Line({double(ml), double(y)}, {double(ml + m.PrintWidth), double(y)});
    // The last of these rules lies two pixels right of the first one added below, at 3 × Step10,
    // which makes a double rule between the unit's own columns and the values.
    std::vector<int> xs = {ml, ml + s10 - 3 * s1, ml + 2 * s10 + 3 * s1, ml + 3 * s10 + 2};
    // Eight rules, from 3 to 10 × Step10, enclose the seven value columns. This range has to
    // follow PrintedColumns.
    for (int i = 4; i <= 11; ++i) xs.push_back(ml + (i - 1) * s10);
    for (const int x : xs) canvas.Line({double(x), double(top)}, {double(x), double(bottom)});
}

void DrawUnitCaptions(Canvas& canvas, const PrinterMetrics& m, int line)
{
    CellRects cells{};
    GetTableCellRects(line, cells, 3, m.Steps());
    canvas.Text(cells[1], "Unit", Align::Centre);
    canvas.Text(cells[2], "Name", Align::Centre);
    canvas.Text(cells[3], "Type", Align::Centre);
    GetTableCellRects(line + 1, cells, 3, m.Steps());
    // The box is cut to one Step100, half a printed line, which keeps "no." close under "Unit".
    canvas.Text({cells[1].Left, cells[1].Top, cells[1].Right, cells[1].Top + m.Step100}, "no.", Align::Centre);
}

/// About a third of a millimetre between a text and the rules of its cell.
int CellGap(const PrinterMetrics& m)
{
    // The division gives 0 for a Step100 below 6, hence the lower limit of one pixel. A Step100 of
    // 20 gives 3.
    return std::max(1, m.Step100 / 6);
}

/// The two heading lines of the column page's value columns.
void DrawColumnHeadings(Canvas& canvas, const PrinterMetrics& m, const TableKind& table, int firstColumn, int line)
{
    CellRects top{}, bottom{};
    GetTableCellRects(line, top, 3, m.Steps());
    GetTableCellRects(line + 1, bottom, 3, m.Steps());
    // The values' gap from the rules, so that a long heading never meets its neighbour.
    const int gap = CellGap(m);
    for (int i = 0; i < PrintedColumns; ++i) {
        const Column* column = table.ColumnAt(firstColumn + i);
        // No column here means that the table ends before the page does; the cells stay empty
        // between their rules.
        if (!column || column->Role == ColumnRole::Gap) continue;
        canvas.Text(CellTextBox(top[FirstValueColumn + i], gap), column->Heading.Top, Align::Centre);
        canvas.Text(CellTextBox(bottom[FirstValueColumn + i], gap), column->Heading.Bottom, Align::Centre);
    }
}

void DrawTableLine(Canvas& canvas, const PrinterMetrics& m, const Model& model, const TableKind& table, int firstColumn,
                   int line, int printedLine)
{
    CellRects cells{};
    GetTableCellRects(printedLine, cells, 3, m.Steps());
    canvas.Text(cells[1], std::to_string(line), Align::Centre);
    const int gap = CellGap(m);
    canvas.Text(CellTextBox(cells[2], gap), table.NameOf(model, line), Align::Left);
    const bool endRow = std::ranges::find(table.EndRows, line, &EndRow::Line) != table.EndRows.end();
    if (line <= table.LastNamedLine && !endRow) {
        canvas.Text(CellTextBox(cells[3], gap), model.Lattice.UnitType[table.PlaceOf(line).Slot].View(), Align::Centre);
    }
    for (int i = 0; i < PrintedColumns; ++i) {
        const int column = firstColumn + i;
        const Column* description = table.ColumnAt(column);
        if (!description) continue;
        const Rect box = CellTextBox(cells[FirstValueColumn + i], gap);
        // The blanks that pad a value to its field would only narrow it, as the screen knows.
        const std::string text = PaintedCellText(table, line, column, false, NumberCharacters(canvas, box, CellWidth));
        canvas.Text(box, Trim(text), description->Centred ? Align::Centre : Align::Right);
    }
}

}  // namespace

int PrintableColumnPages(const TableKind& table)
{
    const KindPages* pages = FindKindPages(table.DisplayKind);
    const int valueColumns = static_cast<int>(table.Columns.size());
    // Rounds up, so that a page begun counts as a page: the 19 columns of the envelopes, end
    // column included, give (19 + 6) / 7 = 3.
    const int filled = (valueColumns + PrintedColumns - 1) / PrintedColumns;
    // The smaller of the two numbers wins. The distorted orbit has 14 columns, enough for two
    // pages, but its entry allows one. A table without columns still gets page A.
    return std::clamp(std::min(pages ? pages->Pages : ColumnPageCount, filled), 1, ColumnPageCount);
}

std::optional<PrintChoice> AskPrintRange(platform::Owner owner, const Model& model, const TableView& view,
                                         const TableKind& table)
{
    // At least 1 even for an empty table, since the clamp and the index checks below need a range
    // that is not reversed.
    const int last = std::max(1, table.LastLine);
    int first = table.DisplayKind == TableOf(Result::Trajectory) ? model.Orbit.TrajectoryStartUnit : 1, end = last;
    if (view.SelectedFirstLine != 0) {
        // A selection may have been made upwards and may reach past the table: from 120 back to 80
        // in a table of 100 lines, it proposes 80 to 100.
        first = std::min(view.SelectedFirstLine, view.SelectedLastLine);
        end = std::min(std::max(view.SelectedFirstLine, view.SelectedLastLine), last);
    }
    const bool withFilter = !PrintsEveryUnit(table.DisplayKind);
    platform::Dialog dialog = PrintDialog(table, withFilter, std::clamp(first, 1, last), end);
    auto choice = AskUntilValid(owner, dialog, [&](Input& in) {
        PrintChoice c;
        c.FirstLine = in.Integer("index", 101);
        c.LastLine = in.Integer("index", 102);
        in.RequireIndex("Printing", c.FirstLine, 1, last);
        in.RequireIndex("Printing", c.LastLine, 1, last);
        if (c.LastLine < c.FirstLine) std::swap(c.FirstLine, c.LastLine);
        // Ticks beyond the kind's own pages are kept here; PrintTablePages passes over them.
        for (int k = 0; k < ColumnPageCount; ++k) c.ColumnPages[k] = in.Checked(201 + k);
        c.Summary = withFilter && in.Checked(SummaryBox);
        c.Filter.AllUnitsShown = !withFilter || in.Checked(AllUnitsBox);
        if (!c.Filter.AllUnitsShown) {
            for (const KindBox& box : KindBoxes) c.Filter.*box.Flag = in.Checked(box.Id);
        }
        return c;
    });
    return choice;
}

int PrintedLinesPerPage(const PrinterMetrics& m)
{
    // Guards the division below; PrintTablePages turns the 0 into a refusal.
    if (m.Step100 < 1) return 0;
    // The 18 steps are those that PrintTablePages adds to the grid's height, so a full page ends
    // at or above the bottom margin. With VertRes 3300, margins of 150 and Step100 = 25, (3300 -
    // 300 - 450) / 50 gives 51 lines.
    return (m.VertRes - m.MarginTopPx - m.MarginBottomPx - 18 * m.Step100) / (2 * m.Step100);
}

bool LineLeftOut(const Model& model, const TableKind& table, const PrintChoice& choice, int line)
{
    if (choice.Filter.AllUnitsShown) return false;
    return UnitFilteredOut(model.Lattice.UnitType[table.PlaceOf(line).Slot], choice.Filter);
}

bool PrintTablePages(PrintedPages& pages, const PrinterMetrics& m, const Model& model, const TableKind& table,
                     const PrintChoice& choice)
{
    const int perPage = PrintedLinesPerPage(m);
    // With no room for a line, the loop below would break off each block without moving `line` on,
    // and would never end.
    if (perPage < 2) return false;  // the command has refused such margins
    const int columnPages = PrintableColumnPages(table);
    int printed = 0;  // lines printed before the block
    int line = choice.FirstLine;
    for (int block = 1; line <= choice.LastLine; ++block) {
        // The first block gives up a line; left-out units take none.
        std::vector<int> lines;
        for (; line <= choice.LastLine; ++line) {
            const bool leftOut = LineLeftOut(model, table, choice, line);
            // The count runs over all blocks, which is how only the first comes out short. With 50
            // lines a page, block 1 stops at 49 lines, block 2 at 99 in total and block 3 at 149.
            // A left-out line adds nothing and so never closes a block.
            if (printed + static_cast<int>(lines.size()) + (leftOut ? 0 : 1) >= block * perPage) break;
            if (!leftOut) lines.push_back(line);
        }
        printed += static_cast<int>(lines.size());
        // Happens when the filter leaves out all the lines that remain; no page is taken for them.
        if (lines.empty()) continue;
        for (int k = 0; k < columnPages; ++k) {
            if (!choice.ColumnPages[k]) continue;
            std::optional<Canvas> canvas = pages.NextPage();
            // Pages drawn before this one are not taken back.
            if (!canvas) return false;
            canvas->SetTextColor(Rgb(0x000000));
            canvas->Select(m.TableFont);
            canvas->Select(m.GraphPens[0]);
            canvas->SetTransparentText();
            DrawPageHeader(*canvas, m, model, table, fmt::format("{:>3}{}", block, char('A' + k)));
            const int count = static_cast<int>(lines.size());
            // Nine steps down to the grid's top and 18 plus two per line to its bottom: ten lines
            // end 38 steps below the margin. A short last block gets a shorter grid.
            DrawTableGrid(*canvas, m, m.MarginTopPx + 9 * m.Step100, m.MarginTopPx + m.Step100 * (2 * count + 18));
            DrawUnitCaptions(*canvas, m, 6);
            const int firstColumn = FirstValueColumn + PrintedColumns * k;
            DrawColumnHeadings(*canvas, m, table, firstColumn, 6);
            for (int i = 0; i < count; ++i) DrawTableLine(*canvas, m, model, table, firstColumn, lines[i], 9 + i);
        }
    }
    return true;
}

}  // namespace kesta::ui
