/*
 * Computes where table cells lie, from the shared Steps on the screen and from a job's
 * PrinterSteps on paper, and how many digits a box can hold.
 */
#include "ui/common/cell_layout.h"

#include <algorithm>

#include "platform/canvas.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {

using platform::Rect;

void GetTableCellRects(int row, CellRects& rects, int layout, const PrinterSteps& printer)
{
    const auto& s = Steps;
    const int c = row - 1;
    switch (layout) {
        case 1: {
            // Rows follow one another at S20, but a cell is S2 lower in height, which leaves a
            // strip free between rows.
            const int top = c * s.S20 + 1, bottom = top + s.S20 - s.S2;
            const int second = s.S50 + s.S2, third = second + s.S100 + s.S40;
            rects[1] = {s.S2, top, s.S50 - s.S2, bottom};
            rects[2] = {second, top, second + s.S100 + s.S40 - s.S4, bottom};
            rects[3] = {third, top, third + 3 * s.S20 - s.S4, bottom};
            return;
        }
        case 2: {
            const int top = c * s.S20 + 1, bottom = top + s.S20 - s.S2;
            for (int d = 4; d <= 40; ++d) {
                // Cell 4 is the first value cell, so cell 6 starts two columns of S100 further
                // right.
                const int left = (d - 4) * s.S100 + s.S2;
                rects[d] = {left, top, left + s.S100 - s.S4, bottom};
            }
            return;
        }
        case -1: {
            const int w = 2 * s.S4 + s.S60, h = s.S20 + s.S2;
            const int top = c * h + 1;
            for (int i = 1; i <= 10; ++i) {
                const int left = (i - 1) * w + 1;
                rects[i] = {left, top, left + w - s.S2, top + s.S20};
            }
            return;
        }
        case 3:
        case 10:
        case 17:
        case 24:
        case 31:
        case 38: {
            const int l = printer.MarginLeft, p10 = printer.Step10, p100 = printer.Step100;
            const int top = 2 * c * p100 + printer.MarginTop, bottom = top + 2 * p100;
            rects[1] = {l, top, l + p10 - 3 * p100 - 4, bottom};
            const int second = l + p10 - 3 * p100 + 2;
            rects[2] = {second, top, second + p10 + 7 * p100 - 4, bottom};
            const int third = l + 2 * p10 + 3 * p100 + 2;
            rects[3] = {third, top, third + p10 - 3 * p100 - 4, bottom};
            for (int i = 4; i <= 10; ++i) {
                // Cell i fills the i-th tenth of the printable width, less 2 pixels at either
                // side. With a margin of 0 and Step10 = 100, cell 4 runs from 302 to 398.
                const int left = (i - 1) * p10 + l + 2;
                rects[i] = {left, top, left + p10 - 4, bottom};
            }
            return;
        }
        default: return;
    }
}

int NumberCharacters(const platform::Canvas& canvas, const platform::Rect& box, int most)
{
    // The digits are the widest characters of a number; its sign and point are narrower.
    const double digit = canvas.TextWidth("0");
    // Written this way round so that a NaN width is caught along with 0 and negative ones.
    if (!(digit > 0)) return most;
    // A box 50 wide with digits of 8 gives 6, and one narrower than a digit still gives 1. `most`
    // must be at least 1, as std::clamp needs its bounds in order.
    return std::clamp(static_cast<int>((box.Right - box.Left) / digit), 1, most);
}

}  // namespace kesta::ui
