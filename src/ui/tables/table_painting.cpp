/*
 * Paints the panes of a table window from the model, the view and the table description that
 * `DescribeTable` gives for the current kind. A full repaint clears the pane, draws the grid, then
 * the lines with their selected part in highlight colours, and last the cursor cell or block on
 * top. The unit column and the body are separate canvases that read the same anchor, cursor and
 * selection fields of the view, so a block across both is painted half by each. Backgrounds are
 * filled before text, because text is drawn transparent. Screen and printed rows share
 * `PaintTableRows`, which takes its placement from a `RowTarget`.
 */
#include "ui/tables/table_painting.h"

#include <algorithm>

#include "base/number_text.h"
#include "base/text.h"
#include "core/model/unit_search.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Color Black = Rgb(0x000000);
constexpr Color Blue = Rgb(0x0000ff);
constexpr Color Yellow = Rgb(0xffff00);
constexpr Color DarkGreen = Rgb(0x008000);

// Bound by reference, so the coordinates below are worked out from the layout steps as they stand
// when a pane is painted.
constexpr const auto& S = Steps;

/// The font and colours of a normal or a highlighted cell.
struct CellLook {
    Brush Background;
    Color Text;
    Font Face;
    Pen Mark;
};

constexpr CellLook Normal{WhiteBrush, Black, ScreenFont1, WidePens.White};
constexpr CellLook Highlighted{NavyBrush, Yellow, ScreenFont2, WidePens.Red};

const CellLook& LookOf(bool highlight)
{
    return highlight ? Highlighted : Normal;
}

// Sets the font and text colour but paints no background: the caller fills the cell itself, or old
// text would show through the new.
void Use(Canvas& canvas, const CellLook& look)
{
    canvas.Select(look.Face);
    canvas.SetTextColor(look.Text);
    canvas.SetTransparentText();
}

// Display lines count from 1 at the top of the pane. Layout 1 gives the unit column's cells 1 to 3
// and layout 2 the body's value cells from 4 on, so the result is indexed by screen column and not
// from 0.
CellRects RectsOf(int displayLine, int layout, const PrinterSteps& printer = {})
{
    CellRects rects{};
    GetTableCellRects(displayLine, rects, layout, printer);
    return rects;
}

/// A painted value: numbers and letters right-aligned, a ditto mark and texts of centred columns in the middle.
/// The text of a value cell, as many characters of a number as the cell holds, drawn right-aligned.
void DrawCellText(Canvas& canvas, const Rect& cell, const TableKind& table, int line, int column, bool singleCell)
{
    // The font and colour are those that the caller has selected, usually through `Use`; nothing
    // here sets them.
    const Rect box = CellTextBox(cell, S.S2);
    const std::string text = PaintedCellText(table, line, column, singleCell, NumberCharacters(canvas, box, CellWidth));
    const Column* described = table.ColumnAt(column);
    const bool centred = described != nullptr && described->Centred;
    const std::string_view shown = Trim(text);
    if (shown.empty()) return;
    // `shown` is the trimmed text, but the ditto mark is looked for in the text before trimming. A
    // column without a description counts as not centred.
    canvas.Text(box, shown, centred || text == DittoMark ? Align::Centre : Align::Right);
}

bool IsPage(const Model& model)
{
    return !IsTable(model.State.DisplayKind);
}

/// The kinds of the scatterer design, whose body is a picture: their cells are never highlighted.
bool IsPicture(DisplayKind kind)
{
    // A range test on the enumeration: a kind inserted between these two enumerators would count
    // as a picture too.
    return kind >= DisplayKind::ScattererLayout && kind <= DisplayKind::FlatApproximation;
}

/// The line selection in order, or none.
std::optional<std::pair<int, int>> SelectedLines(const TableView& view)
{
    // A first line of 0 stands for no line selection. Otherwise the ends may be stored in either
    // order: 7 and 3 come back as 3 and 7, copied, so that the result does not refer to the view.
    if (view.SelectedFirstLine == 0) return std::nullopt;
    return std::minmax(view.SelectedFirstLine, view.SelectedLastLine);
}

int LastVisibleLine(const TableView& view)
{
    // Inclusive, and based on `ScreenLines`, the same count that sets the height to which the unit
    // column and the body are cleared.
    return view.TopRow + ScreenLines - 1;
}

bool IsScatterer(const Model& model, int line, int slot)
{
    // The line is tested before the slot's kind is asked for. Lines after the last unit therefore
    // keep the plain background, whatever slot they map to.
    return line <= model.Lattice.UnitCount && model.Lattice.Kind(slot) == UnitKind::Scatterer;
}

/// The unit-column cells of one line, with the background of each.
void PaintUnitLine(Canvas& canvas, const Model& model, const TableView& view, const TableKind& table, int line,
                   bool highlight, bool band)
{
    const CellRects cells = RectsOf(line - view.TopRow + 1, 1);
    const CellLook& look = LookOf(highlight);
    const int slot = table.PlaceOf(line).Slot;
    const bool scatterer = !highlight && IsScatterer(model, line, slot);
    // The number cell has its own background, because with rotation planes on it shows the band,
    // green or silver. A highlighted line overrides both the band and the scatterer's cyan.
    Brush number = look.Background;
    if (!highlight && model.Options.RotationPlanesOn) number = band ? GreenBrush : SilverBrush;
    canvas.Fill(cells[1], number);
    canvas.Fill(cells[2], scatterer ? CyanBrush : look.Background);
    canvas.Fill(cells[3], scatterer ? CyanBrush : look.Background);
    Use(canvas, look);
    if (line <= LastTableLine) canvas.Text(cells[1], std::to_string(line), Align::Centre);
    // Lines past the last named one still get their fills and, up to `LastTableLine`, their
    // number. Returning before the fills would leave old names on screen after scrolling.
    if (line > table.LastNamedLine) return;
    canvas.Text(CellTextBox(cells[2], S.S2), table.NameOf(model, line));
    canvas.Text(CellTextBox(cells[3], S.S2), model.Lattice.UnitType[slot].View());
}

/// Whether the line's number cell lies in a green band, for the lines first..last painted from `first` on.
class RotationBands {
public:
    RotationBands(const Model& model, int first) : model_{model}, first_{first}
    {
        if (model.Options.RotationPlanesOn) atFirst_ = ToggleAtRotationPlanes(Planes(), 1, entry_, false, first);
    }
    bool At(int line) const
    {
        if (!model_.Options.RotationPlanesOn) return false;
        // A copy, so that each call starts again from `first_` and lines can be asked for in any
        // order. Passing the member itself would let one call spoil the next.
        int entry = entry_;
        return ToggleAtRotationPlanes(Planes(), first_, entry, atFirst_, line);
    }

private:
    const UnitTable<RotationPlaneRecord>& Planes() const { return model_.Tables.RotationPlaneTable; }
    // Held by reference, so an object must not outlive the model; the painters create one as a
    // local for a single call.
    const Model& model_;
    int first_;
    int entry_ = 1;
    bool atFirst_ = false;
};

void PaintUnitLines(Canvas& canvas, const Model& model, const TableView& view, const TableKind& table, int first,
                    int last, bool highlight)
{
    const RotationBands bands{model, first};
    for (int line = first; line <= last; ++line)
        PaintUnitLine(canvas, model, view, table, line, highlight, bands.At(line));
}

/// Fills the value cells 4 to 40 of visible lines, as a highlighted line shows them.
void FillLines(Canvas& canvas, const TableView& view, int first, int last, const Brush& brush)
{
    for (int line = first; line <= last; ++line) {
        const CellRects cells = RectsOf(line - view.TopRow + 1, 2);
        // One rectangle from the left of cell 4 to the right of cell 40 covers whatever lies
        // between the cells as well, including grid lines drawn earlier.
        canvas.Fill({cells[4].Left, cells[4].Top, cells[40].Right, cells[4].Bottom}, brush);
    }
}

// Draws text over a background that must already be filled. An empty range, with `first` above
// `last`, paints nothing; `PaintTableBody` relies on that when a selection touches the top or
// bottom line.
void PaintBodyLines(Canvas& canvas, const Model& model, const TableView& view, const TableKind& table, int first,
                    int last, bool highlight)
{
    Use(canvas, LookOf(highlight));
    PaintTableRows(canvas, model, table, first, last, ScreenTarget(view));
}

void PaintCell(Canvas& canvas, const TableView& view, const TableKind& table, int row, int column, bool highlight,
               bool markLine)
{
    const CellLook& look = LookOf(highlight);
    // The mark runs under the whole screen row, not just the cell. It is broken into one stretch
    // per value column, S2 short of the column's edges, so that it does not cut the vertical
    // separators.
    const auto mark = [&] {
        if (!markLine) return;
        canvas.Select(look.Mark);
        const int y = row * S.S20 - S.S2;
        for (int i = 1; i <= view.ValueColumns; ++i) {
            const int left = (i - 1) * S.S100;
            canvas.Line({left + S.S2 + 0.0, y + 0.0}, {left + S.S100 - S.S2 + 0.0, y + 0.0});
        }
    };
    // With the cursor in the unit column the body has no cell to paint, just its share of the line
    // mark; `PaintUnitCell` does the same in the opposite case. One call to each with the same row
    // and column thus serves both panes.
    if (markLine && view.CursorColumn < FirstBodyColumn) return mark();
    const Rect cell = RectsOf(row, 2)[column];
    canvas.Fill(cell, look.Background);
    const int line = LineOfRow(view, row);
    const int absolute = ColumnOfScreen(view, column);
    // Below the table's end the cell is still filled, so the cursor shows on empty rows, but there
    // is no value to fetch.
    if (table.HasLine(line)) {
        Use(canvas, look);
        DrawCellText(canvas, cell, table, line, absolute, true);
    }
    // After the fill, so that the cell does not cover its part of the mark.
    mark();
}

void PaintUnitCell(Canvas& canvas, const Model& model, const TableView& view, const TableKind& table, int row,
                   int column, bool highlight, bool markLine)
{
    const CellLook& look = LookOf(highlight);
    const auto mark = [&] {
        if (!markLine) return;
        canvas.Select(look.Mark);
        const double y = row * S.S20 - S.S2;
        // One stretch for each of the three unit cells, stopping S2 short of the separators at S50
        // and S200 − S10.
        const int edges[][2] = {{S.S2, S.S50 - S.S2},
                                {S.S50 + S.S2, S.S200 - S.S10 - S.S2},
                                {S.S200 - S.S10 + S.S2, S.S200 + S.S50 - S.S2}};
        for (const auto& [from, to] : edges) canvas.Line({from + 0.0, y}, {to + 0.0, y});
    };
    if (markLine && view.CursorColumn > TypeColumn) return mark();
    const int line = LineOfRow(view, row);
    const int slot = table.PlaceOf(line).Slot;
    const Rect cell = RectsOf(row, 1)[column];
    // A highlight comes first, then the scatterer's cyan, so that taking the highlight off a name
    // or type cell brings back the colour that `PaintUnitLine` gave it.
    canvas.Fill(cell, highlight ? look.Background : IsScatterer(model, line, slot) ? CyanBrush : look.Background);
    if (column != NumberColumn && line <= table.LastNamedLine) {
        Use(canvas, look);
        canvas.Text(CellTextBox(cell, S.S2),
                    column == NameColumn ? table.NameOf(model, line) : model.Lattice.UnitType[slot].View());
    }
    mark();
}

/// The cells that the cursor, a block or a column selection highlights, over what the lines painted.
void PaintSelection(Canvas& canvas, const TableView& view, const TableKind& table)
{
    // A line selection has been painted with the lines themselves. Of the remaining forms, a
    // column selection goes before the cursor, and a lone cell is the case where anchor and cursor
    // coincide.
    if (view.SelectedFirstLine != 0 || IsPicture(table.DisplayKind)) return;
    if (view.SelectedFirstColumn != 0) {
        const ScreenColumns columns = SelectedScreenColumns(view);
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int c = columns.First; c <= columns.Last; ++c) PaintCell(canvas, view, table, row, c, true, false);
        }
        return;
    }
    if (view.AnchorRow == view.CursorRow && view.AnchorColumn == view.CursorColumn) {
        return PaintCell(canvas, view, table, view.CursorRow, view.CursorColumn, true, true);
    }
    if (view.CursorColumn < FirstBodyColumn) return;
    const auto [top, bottom] = std::minmax(view.AnchorRow, view.CursorRow);
    for (int row = top; row <= bottom; ++row) {
        // The part of a block in the unit column is left to `PaintUnitColumn`: with anchor column
        // 2 and cursor column 6, this paints 4 to 6 and the other pane 2 and 3. Rows are sorted
        // above, but columns are not: the anchor is taken to be the left one.
        for (int c = std::max(view.AnchorColumn, FirstBodyColumn); c <= view.CursorColumn; ++c) {
            PaintCell(canvas, view, table, row, c, true, false);
        }
    }
}

/// The eleven boxes of the title block: five captions, the lattice's header and the table's title. In a block
/// `extra` wider than on the 1024-wide screen, the date and time keep to its right end and the user title runs on.
std::array<Rect, 12> TitleRects(int extra)
{
    const int right = 2 * S.S500 - S.S60 + extra, dates = S.S800 - S.S10 + extra,
              times = S.S800 + S.S50 + S.S20 + extra;
    // Entry 0 is unused, so boxes count from 1. Boxes 1 to 5 hold the captions, 6 to 8 the
    // lattice's name, machine kind and title, 9 the table title, 10 and 11 date and time. With
    // `extra` 200, boxes 4, 5, 10 and 11 move right by 200, box 8 grows by 200 and the others
    // stay.
    return {{{},
             {S.S4, S.S2, S.S100 - S.S20, S.S20},
             {S.S4, S.S20 + 1, S.S100 - S.S20, S.S40 - 1},
             {S.S4, S.S40 - 1, S.S100 - S.S20, S.S60 - S.S4},
             {dates, S.S2, S.S800 + S.S40 + S.S25 + extra, S.S20},
             {dates, S.S20 + 1, S.S800 + S.S40 + S.S25 + extra, S.S40 - 1},
             {S.S100 - S.S20, S.S2, S.S200 - S.S20, S.S20},
             {S.S100 - S.S20, S.S20 + 1, 2 * S.S200, S.S40 - 1},
             {S.S100 - S.S20, S.S40 - 1, right, S.S60 - S.S4},
             {S.S200 - S.S20, S.S2, 3 * S.S200 + S.S50 + S.S20, S.S20},
             {times, S.S2, right, S.S20},
             {times, S.S20 + 1, right, S.S40 - 1}}};
}

/// How much wider than on the 1024-wide screen a pane is, which is the case when the window is wider.
int ExtraWidth(const Canvas& canvas, int width)
{
    // A pane narrower than the standard width gives 0 and not a negative amount, which would pull
    // the date and time leftward over the table title.
    return std::max(0, canvas.Bounds().Width() - width);
}

/// The strip of a solution page of analytic matching, over the headings.
std::string_view PageHeading(DisplayKind kind)
{
    switch (static_cast<int>(kind)) {
        case -30: return "To Compute Go To Calculation Menu";
        case -31: return "Doublet Results Showing Mismatches";
        case -32: return "Triplet_A Results Showing Mismatches";
        case -33: return "Triplet_B Results Showing Lengths";
        case -34: return "Triplet_C Results Showing Lengths";
        case -35: return "Quadruplet_A Results Showing Lengths";
        case -36: return "Quadruplet_B Results Showing Lengths";
        // An empty heading tells `PaintColumnHeadings` to go on with the ordinary column headings.
        default: return {};
    }
}

}  // namespace

RowTarget ScreenTarget(const TableView& view)
{
    return {
        .Layout = 2, .LineOffset = view.TopRow - 1, .ColumnOffset = view.LeftColumn - 1, .Cells = view.ValueColumns};
}

void PaintTableRows(Canvas& canvas, const Model& model, const TableKind& table, int first, int last,
                    const RowTarget& target)
{
    int lineOffset = target.LineOffset;
    // Callers may pass the last line on screen without regard to the table's length; what lies
    // beyond the table is cut off here.
    last = std::min(last, table.LastPaintedLine);
    for (int line = std::max(first, 1); line <= last; ++line) {
        const CellPlace place = table.PlaceOf(line);
        if (target.Filter && UnitFilteredOut(model.Lattice.UnitType[place.Slot], *target.Filter)) {
            ++lineOffset;
            continue;
        }
        const CellRects cells = RectsOf(line - lineOffset, target.Layout, target.Printer);
        // Only the columns on show are looked at, let alone computed.
        for (int cell = FirstBodyColumn; cell < FirstBodyColumn + target.Cells; ++cell) {
            const int column = cell + target.ColumnOffset;
            if (!table.ColumnAt(column)) continue;
            DrawCellText(canvas, cells[cell], table, line, column, false);
        }
    }
}

std::string TableTitle(const Model& model)
{
    // These kinds have fixed titles and are answered before a table description is asked for. Any
    // other kind takes the title of its description, or an empty one if it has none.
    switch (static_cast<int>(model.State.DisplayKind)) {
        case -23: return "COST ESTIMATION FOR CONVENTIONAL MAGNETS";
        case 32: return "BEAM PARAMETERS CALCULATED FOR FLAT SCATTERERS";  // a page with no values
        case -19: return "CALCULATING";
        case -16:
        case -14:
        case -13:
        case -12: return "CHANGING WINDOW";
        default: break;
    }
    const auto table = DescribeTable(model);
    return table ? table->Title : std::string{};
}

void PaintTableTitleBlock(Canvas& canvas, const Model& model)
{
    const DisplayKind kind = model.State.DisplayKind;
    if (kind == DisplayKind::Nothing) return;
    const int extra = ExtraWidth(canvas, 2 * S.S500 - S.S50);
    // The block is drawn again over what it showed before, as after the title dialog: the whole pane is cleared
    // to the window's grey first, for at a fractional scale a title's descenders reach past the white.
    canvas.Fill(canvas.Bounds(), SilverBrush);
    canvas.Fill({0, S.S2, 2 * S.S500 - S.S50 + extra, 3 * S.S2 + S.S50}, WhiteBrush);
    // These two kinds keep the blank white strip, without captions.
    if (kind == DisplayKind::Cleared || kind == DisplayKind::WelcomePage) return;
    const auto boxes = TitleRects(extra);
    canvas.SetTransparentText();
    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Blue);
    constexpr std::string_view captions[] = {
        "File name  :", "Treated as :", "User title :", "Date of run:", "Time of run:"};
    for (int i = 1; i <= 5; ++i) canvas.Text(boxes[i], captions[i - 1]);
    const LatticeHeader& header = model.Header;
    // The header's texts keep a little distance from their captions, which end where they begin.
    const auto indented = [](Rect box) {
        box.Left += LayoutStep4;
        return box;
    };
    // Font and colour stay in force until changed: the title in green comes first, and everything
    // after the switch to black, down to the table title, shares the bold look of `ScreenFont2`'s
    // selection here.
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(DarkGreen);
    canvas.Text(indented(boxes[8]), header.LatticeTitle.View());
    canvas.SetTextColor(Black);
    canvas.Text(indented(boxes[6]), header.LatticeName.View());
    canvas.Text(indented(boxes[7]), header.MachineKind.View());
    canvas.Text(boxes[10], header.LatticeDate.View());
    canvas.Text(boxes[11], header.LatticeTime.View());
    canvas.Text(boxes[9], TableTitle(model), Align::Centre);
}

void PaintCornerCaptions(Canvas& canvas, const Model& model)
{
    if (model.State.DisplayKind == DisplayKind::Nothing) return;
    canvas.Fill({0, 0, S.S200 + S.S50, S.S40}, WhiteBrush);
    if (IsPage(model)) return;
    canvas.Select(ThinPens.Navy);
    // The same three positions as in `DrawUnitColumnGrid`, so that the separators run on from the
    // captions into the pane below. The last is moved in by 1 to stay within the pane's width.
    for (const int x : {S.S50, S.S200 - S.S10, S.S200 + S.S50 - 1}) canvas.Line({x + 0.0, 0.0}, {x + 0.0, S.S40 + 0.0});
    canvas.Line({0.0, S.S40 - S.S2 + 0.0}, {S.S200 + S.S50 + 0.0, S.S40 - S.S2 + 0.0});
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Blue);
    canvas.SetTransparentText();
    // The two caption rows use the cell rectangles of the first two display lines, which keeps
    // them aligned with the unit cells.
    const CellRects first = RectsOf(1, 1), second = RectsOf(2, 1);
    const bool conditions = model.State.DisplayKind == TableOf(Result::MatchTargets);
    canvas.Text(first[1], "Unit", Align::Centre);
    canvas.Text(first[2], conditions ? "Parameter" : "Name", Align::Centre);
    if (!conditions) canvas.Text(first[3], "Type", Align::Centre);
    canvas.Text(second[1], "no.", Align::Centre);
}

void PaintColumnHeadings(Canvas& canvas, const Model& model, const TableView& view)
{
    const DisplayKind kind = model.State.DisplayKind;
    if (kind == DisplayKind::Nothing) return;
    const int width = view.ValueColumns * S.S100;
    // Clears to the wider of the columns and the pane, so that nothing old remains to the right of
    // the last column.
    canvas.Fill({0, 0, std::max(width, canvas.Bounds().Width()), S.S40}, WhiteBrush);
    canvas.SetTransparentText();
    // Has to come before the `IsPage` test: these headings belong to pages, which would otherwise
    // return with an empty strip.
    if (const std::string_view page = PageHeading(kind); !page.empty()) {
        canvas.Select(ScreenFont5);
        canvas.SetTextColor(Black);
        canvas.Text(Rect{0, 0, S.S700, S.S40}, page);
        return;
    }
    if (IsPage(model)) return;
    canvas.Select(ThinPens.Navy);
    for (int i = 0; i <= view.ValueColumns + 1; ++i)
        canvas.Line({i * S.S100 + 0.0, 0.0}, {i * S.S100 + 0.0, S.S40 + 0.0});
    canvas.Line({0.0, S.S40 - S.S2 + 0.0}, {width + 0.0, S.S40 - S.S2 + 0.0});
    const auto table = DescribeTable(model);
    if (!table) return;
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Blue);
    const CellRects top = RectsOf(1, 2), bottom = RectsOf(2, 2);
    // Cells are walked by screen position and turned into absolute columns, so the headings follow
    // horizontal scrolling just as the values do. A column without a description stays blank.
    for (int cell = FirstBodyColumn; cell <= LastBodyColumn(view); ++cell) {
        const Column* column = table->ColumnAt(ColumnOfScreen(view, cell));
        if (!column) continue;
        canvas.Text(top[cell], column->Heading.Top, Align::Centre);
        canvas.Text(bottom[cell], column->Heading.Bottom, Align::Centre);
    }
}

void PaintUnitColumn(Canvas& canvas, const Model& model, const TableView& view)
{
    if (model.State.DisplayKind == DisplayKind::Nothing) return;
    canvas.Fill({0, 0, S.S200 + S.S50, ScreenLines * S.S20}, WhiteBrush);
    if (IsPage(model)) return;
    DrawUnitColumnGrid(canvas, model);
    const auto table = DescribeTable(model);
    if (!table) return;
    const int top = view.TopRow, bottom = LastVisibleLine(view);
    const RotationBands bands{model, top};
    const auto selected = SelectedLines(view);
    for (int line = top; line <= bottom; ++line) {
        const bool highlight = selected && line >= selected->first && line <= selected->second;
        PaintUnitLine(canvas, model, view, *table, line, highlight, bands.At(line));
    }
    // With a line or column selection, or a picture in the body, no single unit cell is
    // highlighted.
    if (selected || view.SelectedFirstColumn != 0 || IsPicture(table->DisplayKind)) return;
    if (view.AnchorRow == view.CursorRow && view.AnchorColumn == view.CursorColumn) {
        // Called even when the cursor is in the body, since the line mark must also run under the
        // unit column; `PaintUnitCell` then draws the mark alone.
        return PaintUnitCell(canvas, model, view, *table, view.CursorRow, view.CursorColumn, true, true);
    }
    // A block that starts in the body does not reach the unit column, as its columns run rightward
    // from the anchor.
    if (view.AnchorColumn > TypeColumn) return;
    const auto [first, last] = std::minmax(view.AnchorRow, view.CursorRow);
    for (int row = first; row <= last; ++row) {
        for (int c = view.AnchorColumn; c <= std::min(view.CursorColumn, TypeColumn); ++c) {
            PaintUnitCell(canvas, model, view, *table, row, c, true, false);
        }
    }
}

void PaintTableBody(Canvas& canvas, const Model& model, const TableView& view, const SummaryPainter& summary)
{
    if (model.State.DisplayKind == DisplayKind::Nothing) return;
    canvas.Fill({0, 0, std::max(view.ValueColumns * S.S100, canvas.Bounds().Width()), ScreenLines * S.S20}, WhiteBrush);
    if (IsPage(model)) return;
    DrawTableGrid(canvas, model, view);
    const auto table = DescribeTable(model);
    if (!table) return;
    const int top = view.TopRow, bottom = LastVisibleLine(view);
    const auto selected = SelectedLines(view);
    // A selection scrolled out of view is treated as none, and all visible lines are painted in
    // one normal run.
    if (!selected || selected->second < top || selected->first > bottom) {
        PaintBodyLines(canvas, model, view, *table, top, bottom, false);
    } else {
        const int first = std::max(top, selected->first), last = std::min(bottom, selected->second);
        FillLines(canvas, view, first, last, NavyBrush);
        PaintBodyLines(canvas, model, view, *table, top, first - 1, false);
        PaintBodyLines(canvas, model, view, *table, first, last, true);
        PaintBodyLines(canvas, model, view, *table, last + 1, bottom, false);
    }
    // The summary goes over the lines, and the selection over the summary, so that the cursor
    // stays visible where it stands on the summary.
    if (summary) summary(canvas);
    PaintSelection(canvas, view, *table);
}

void PaintTableLines(Canvas& canvas, const Model& model, const TableView& view, int first, int last, bool highlight,
                     const SummaryPainter& summary)
{
    const auto table = DescribeTable(model);
    if (!table) return;
    std::tie(first, last) = std::minmax(first, last);
    first = std::max(first, view.TopRow);
    last = std::min(last, LastVisibleLine(view));
    // Nothing of the range is on screen, so neither the lines nor the summary need painting.
    if (first > last) return;
    FillLines(canvas, view, first, last, highlight ? NavyBrush : WhiteBrush);
    PaintBodyLines(canvas, model, view, *table, first, last, highlight);
    // The fill above may have run across the summary, so it is painted again.
    if (summary) summary(canvas);
}

void PaintUnitColumnLines(Canvas& canvas, const Model& model, const TableView& view, int first, int last,
                          bool highlight)
{
    const auto table = DescribeTable(model);
    if (!table) return;
    std::tie(first, last) = std::minmax(first, last);
    first = std::max(first, view.TopRow);
    last = std::min(last, LastVisibleLine(view));
    // No test for an empty range is needed, as the loop over the lines then does not run. The
    // summary lies in the body and is not touched here.
    PaintUnitLines(canvas, model, view, *table, first, last, highlight);
}

void PaintTableCell(Canvas& canvas, const Model& model, const TableView& view, int row, int column, bool highlight,
                    bool markLine)
{
    // Row and column are screen positions and are not checked against the view. A kind without a
    // table paints nothing.
    if (const auto table = DescribeTable(model)) PaintCell(canvas, view, *table, row, column, highlight, markLine);
}

void PaintUnitColumnCell(Canvas& canvas, const Model& model, const TableView& view, int row, int column, bool highlight,
                         bool markLine)
{
    if (const auto table = DescribeTable(model)) {
        PaintUnitCell(canvas, model, view, *table, row, column, highlight, markLine);
    }
}

void DrawUnitColumnGrid(Canvas& canvas, const Model& model)
{
    const double right = S.S200 + S.S50, bottom = ScreenRows * S.S20;
    if (model.Settings.GridOn) {
        canvas.Select(ThinPens.NavyDotted);
        for (int i = 1; i <= ScreenRows; ++i) canvas.Line({0, i * S.S20 + 0.0}, {right, i * S.S20 + 0.0});
    }
    // The solid separators are drawn after the dotted row lines and so lie on top where they
    // cross.
    canvas.Select(ThinPens.Navy);
    for (const int x : {S.S50, S.S200 - S.S10, S.S200 + S.S50 - 1}) canvas.Line({x + 0.0, 0}, {x + 0.0, bottom});
}

void DrawTableGrid(Canvas& canvas, const Model& model, const TableView& view)
{
    const double bottom = ScreenRows * S.S20;
    if (model.Settings.GridOn) {
        canvas.Select(ThinPens.NavyDotted);
        const double right = view.ValueColumns * S.S100;
        for (int i = 1; i <= ScreenRows; ++i) canvas.Line({0, i * S.S20 + 0.0}, {right, i * S.S20 + 0.0});
    }
    canvas.Select(ThinPens.Navy);
    for (int i = 1; i <= view.ValueColumns; ++i) {
        canvas.Line({(i - 1) * S.S100 + 0.0, 0}, {(i - 1) * S.S100 + 0.0, bottom});
    }
    const auto table = DescribeTable(model);
    if (!table || table->SummaryFirstLine == 0) return;
    const int first = table->SummaryFirstLine;
    if (first > view.TopRow + ScreenLines - 1) return;
    const int r = first - view.TopRow + 1;
    canvas.Select(ThinPens.Red);
    canvas.Select(WhiteBrush);
    // Moves the frame to the column where the summary starts. Screen column 5 gives a shift of 0
    // and a left edge at S100, which is where the second value column begins; column 6 gives S100
    // more. The frame is S500 wide, whatever the shift.
    const int shift = (SummaryFirstColumn(view) - FirstBodyColumn - 1) * S.S100;
    canvas.Rectangle({S.S100 + shift, r * S.S20 - S.S10, S.S500 + S.S100 + shift, r * S.S20 + S.S200 + S.S100});
}

void DrawSolutionTableGrid(Canvas& canvas, const Model& model)
{
    const int w = S.S60 + 2 * S.S4, h = S.S20 + S.S2;
    const auto line = [&canvas](int x0, int y0, int x1, int y1) {
        canvas.Line({x0 + 0.0, y0 + 0.0}, {x1 + 0.0, y1 + 0.0});
    };
    canvas.Select(ThinPens.Red);
    // Red lines form the outer frame and set off the last row and, below, the first column. The
    // dotted lines take rows 1 to 8 and columns 2 to 9, the positions that red leaves free.
    for (const int y : {0, 9 * h, 10 * h}) line(0, y, 10 * w, y);
    for (const int x : {0, w, 10 * w}) line(x, 0, x, 10 * h);
    if (!model.Settings.GridOn) return;
    canvas.Select(ThinPens.NavyDotted);
    for (int i = 1; i <= 8; ++i) line(0, i * h, 10 * w, i * h);
    for (int i = 2; i <= 9; ++i) line(i * w, 0, i * w, 10 * h);
}

bool ToggleAtRotationPlanes(const UnitTable<RotationPlaneRecord>& planes, int from, int& entry, bool flag, int to)
{
    for (int line = from + 1; line <= to; ++line) {
        // The bound is tested before the table is read, since `entry` may have moved past the last
        // record. At most one plane is passed per line, so the records must be in ascending order
        // of unit, without repeats, for all of them to count.
        if (entry <= MaxTableEntries && line == planes[entry].UnitIndex + 1) {
            ++entry;
            flag = !flag;
        }
    }
    return flag;
}

}  // namespace kesta::ui
