/*
 * Paints three fixed pages of text straight onto the canvas it is given. Each painter holds its
 * lines in a table of positions and texts, sets the text colour and transparent background, then
 * walks the table. Nothing is kept between calls, so a page can be painted again at any time.
 */
#include "ui/windows/help_pages.h"

#include <array>

#include "core/model/matching_data.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Rect;

constexpr int S20 = LayoutStep20, S40 = LayoutStep40, S50 = LayoutStep50, S60 = LayoutStep60, S100 = LayoutStep100,
              S200 = LayoutStep200, S500 = LayoutStep500;

// One line of a page; the right edge is left to the painter. A reference cannot stay unset, so an
// array of these must be given exactly as many lines as its size, or it does not compile.
struct PageLine {
    const Font& Face;
    int Left, Top, Bottom;
    const char* Text;
};

}  // namespace

void PaintWelcomePage(platform::Canvas& canvas)
{
    const std::array<PageLine, 4> lines{{
        {ScreenFont5, 0, S20, S60, "Welcome to KESTA"},
        {ScreenFont5, 0, S60, S60 + S40, "for the interactive design"},
        {ScreenFont5, 0, S60 + S40, S60 + 2 * S40, "of Rings and Transfer Lines"},
        {ScreenFont6, 0, S200, S200 + S40, "[THIS IS A DEVELOPMENT VERSION]"},
    }};
    canvas.SetTextColor(Rgb(0x000080));
    canvas.SetTransparentText();
    for (const PageLine& line : lines) {
        canvas.Select(line.Face);
        // Centred over S500 - S50, not over the whole body pane, so the text stays put when that
        // pane grows wider.
        canvas.Text(Rect{line.Left, line.Top, S500 - S50, line.Bottom}, line.Text, Align::Centre);
    }
}

void PaintMatchingHelpPage(platform::Canvas& canvas)
{
    // The page names the limits that the line window and the choice of variables enforce.
    static_assert(MaxMatchUnits == 1000 && MaxMatchVars == 24);
    constexpr int y0 = S100 + S50;
    // Top of row k; a line fills the band from row(k) to row(k + 1). Rows 1, 6 and 8 are left
    // empty as gaps between the paragraphs.
    const auto row = [](int k) { return y0 + k * S20; };
    // The limits stand as plain text in the second line, so a change that trips the assertion
    // above needs that text edited too.
    const std::array<PageLine, 12> lines{{
        {ScreenFont5, 0, S20, S50, "MATCHING BY MINIMISATION"},
        {ScreenFont6, 0, S50 + S20, S50 + 2 * S20, "Max. 1000 lattice units and 24 variables"},
        {ScreenFont6, 0, S50 + 2 * S20, S50 + 3 * S20, "each with 1 linked variable and limits."},
        {ScreenFont6, 0, S50 + 3 * S20, S50 + 4 * S20, "Matching at 2 intermediate points and exit."},
        {ScreenFont6, 0, row(0), row(1), "In \"Minimisation\" Menu select :"},
        {ScreenFont6, S50, row(2), row(3), "1.  \"Choice of variables\""},
        {ScreenFont6, S50, row(3), row(4), "2.  \"Boundary Conditions\""},
        {ScreenFont6, S50, row(4), row(5), "3.  \"Steps\""},
        {ScreenFont6, S50, row(5), row(6), "4.  \"Start Minimisation\""},
        {ScreenFont6, 0, row(7), row(8), "Matching can be stopped at any time for editing."},
        {ScreenFont6, 0, row(9), row(10), "Lattice names and parameters can be edited"},
        {ScreenFont6, 0, row(10), row(11), "in the \"Tables\" Menu (Lattice elements)."},
    }};
    canvas.SetTransparentText();
    canvas.SetTextColor(Rgb(0x000000));
    for (const PageLine& line : lines) {
        canvas.Select(line.Face);
        canvas.Text(Rect{line.Left, line.Top, S500 - S50, line.Bottom}, line.Text);
    }
    // Red is set after the loop so that it colours the warning alone. The warning uses the font
    // that the last table line selected, and row 11 follows directly on that line.
    canvas.SetTextColor(Rgb(0xff0000));
    canvas.Text(Rect{0, row(11), S500 - S50, row(12)}, "WARNING these changes are not checked.");
}

void PaintModuleList(platform::Canvas& canvas)
{
    // Y is the border between the two texts of a module: the name stands in the band above it, the
    // description in the band below.
    struct Module {
        int Y;
        const char* Name;
        const char* Description;
    };
    // The heights are set to stand beside the sketches, which are painted in the body pane at the
    // same time; moving an entry here parts it from its sketch.
    const std::array<Module, 6> modules{{
        {S100 - S20, "DOUBLET", "Varies mux & muz. Shows mismatch"},
        {S100 + S50, "TRIPLET A", "Varies mux & muz. Shows mismatch"},
        {S200 + S20, "TRIPLET B", "Varies s1 & muz. Exact solns"},
        {S200 + S100 - LayoutStep10, "TRIPLET C", "Varies s1. Exact solns"},
        {2 * S200 - S40, "QUADRUPLET A", "Varies g1 & muz. Exact solns"},
        {2 * S200 + S20 + LayoutStep10, "QUADRUPLET B", "Varies g1. Exact solns"},
    }};
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0x000000));
    canvas.SetTransparentText();
    // The width that ModePanes gives to the unit column.
    const int width = S200 + S50;
    for (const Module& module : modules) {
        canvas.Text(Rect{S100, module.Y - S20, width, module.Y}, module.Name);
        canvas.Text(Rect{0, module.Y, width, module.Y + S20}, module.Description);
    }
}

}  // namespace kesta::ui
